// A payment dialog made with the main window and kept, which no window opens: the amount
// due, the amount paid and the change, with the payment method.
#pragma once
#include <QDialog>
#include <QObject>
#include <memory>

class QLineEdit;

namespace Ui {
class TFrmfukuan;
}

// The keys a number field of these dialogs takes: digits, the stop (a full-width stop
// becomes "."), Backspace, Delete and Enter (which confirms through `confirm`), Esc (which
// cancels through `cancel`, when given), and the paste keys.
class FukuanNumberKeys : public QObject {
public:
    FukuanNumberKeys(QLineEdit *edit, std::function<void()> confirm, std::function<void()> cancel = {});

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_edit;
    std::function<void()> m_confirm, m_cancel;
};

class TFrmfukuan : public QDialog {
    Q_OBJECT
public:
    explicit TFrmfukuan(QWidget *parent = nullptr);
    ~TFrmfukuan() override;

    const Ui::TFrmfukuan &form() const { return *ui; }

    // After a merchant scan: the wallet that took the payment ("wx" or "zfb").
    QString ScanWallet;

    void setDue(const QString &due);
    void setMethod(int method);
    int method() const;

    void prepare(); // as shown
    void amountChanged();
    void SBSureClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void focusForMethod();
    std::unique_ptr<Ui::TFrmfukuan> ui;
};
