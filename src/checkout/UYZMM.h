// The card password prompt "请会员输入会员卡密码": the member types the card's password
// before a sale, a return or a gift exchange. Only the right password closes it with OK.
//
//     if (!TFYZMM::askPassword(member.password, this)) return;   // cancelled
#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TFYZMM;
}

class TFYZMM : public QDialog {
    Q_OBJECT
public:
    explicit TFYZMM(QWidget *parent = nullptr);
    ~TFYZMM() override;

    // The one prompt, made on first use.
    static TFYZMM &instance();

    // Shows the prompt for this password; true when the member typed it.
    static bool askPassword(const QString &password, QWidget *parent = nullptr);

    const Ui::TFYZMM &form() const { return *ui; }

    // The card's password as stored (compared exactly, letter case included).
    QString CardPassword;

    void FormShow();
    void Button_inClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::TFYZMM> ui;
};
