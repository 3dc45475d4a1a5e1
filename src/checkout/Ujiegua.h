// A held-bill dialog made with the main window and kept, which no window opens: the held
// bills to pick one from, and to delete.
#pragma once
#include <QDialog>
#include <QVariantList>
#include <memory>

namespace Ui {
class TFrmjiegua;
}

class TFrmjiegua : public QDialog {
    Q_OBJECT
public:
    explicit TFrmjiegua(QWidget *parent = nullptr);
    ~TFrmjiegua() override;

    const Ui::TFrmjiegua &form() const { return *ui; }

    // Set by an opener: the wide layout of four columns, else three.
    bool WideColumns = false;
    // The held bills, set by an opener; the first column is the key and stays hidden.
    void setBills(const QStringList &fields, const QList<QVariantList> &rows);
    QList<QVariantList> bills() const { return m_rows; }

    void prepare(); // as shown
    void deleteClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fill();
    std::unique_ptr<Ui::TFrmjiegua> ui;
    QStringList m_fields;
    QList<QVariantList> m_rows;
};
