// Common SMS texts: the shop's ready-made texts, kept and picked for the mass SMS window.
#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TFrmCYDX;
}

class TFrmCYDX : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCYDX(QWidget *parent = nullptr);
    ~TFrmCYDX() override;

    const Ui::TFrmCYDX &form() const { return *ui; }

    // Shows the window modally and returns the text picked with "选中" (empty when it was
    // closed otherwise).
    static QString pick(QWidget *parent);

    void FormShow();
    void rowClick(int row);
    void cButton_inClick();
    void BtnEditCKClick();
    void cButton_delClick();
    void sbxzClick();

    QString currentId() const { return m_id; }
    QString picked() const { return m_picked; }

private:
    bool checkText(QString &text);
    void forgetRow();

    std::unique_ptr<Ui::TFrmCYDX> ui;
    QString m_id;     // the row last clicked, empty when none
    QString m_picked; // the text picked at this showing
};
