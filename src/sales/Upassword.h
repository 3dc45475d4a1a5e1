// The super user's password, asked before the new accounting period.
#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TFrmpassword;
}

class TFrmpassword : public QDialog {
    Q_OBJECT
public:
    explicit TFrmpassword(QWidget *parent = nullptr);
    ~TFrmpassword() override;

    const Ui::TFrmpassword &form() const { return *ui; }

    void FormShow();
    void Button_inClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TFrmpassword> ui;
    QString m_password;
};
