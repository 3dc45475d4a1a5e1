// The super user's password, asked before the new accounting period.
#include "sales/Upassword.h"

#include "ui_Upassword.h"

#include "platform/database.h"
#include "widgets/guard.h"
#include "widgets/uiservices.h"

#include <QShowEvent>

TFrmpassword::TFrmpassword(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmpassword>())
{
    ui->setupUi(this);
    // Enter in the password field presses this button.
    ui->Button_in->setDefault(true);
    connect(ui->Button_in, &QPushButton::clicked, this, guarded([this] { Button_inClick(); }));
    connect(ui->spSkinButton2, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here, where the Ui class is complete: the header only declares it, and unique_ptr cannot
// delete an incomplete type.
TFrmpassword::~TFrmpassword() = default;

void TFrmpassword::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, such as restoring the minimised window;
    // skipping it keeps what the user has typed.
    if (!event->spontaneous())
        guard::run([this] { FormShow(); });
}

void TFrmpassword::FormShow()
{
    // Read at each showing, so a password set meanwhile counts.
    m_password = db::scalar(QStringLiteral("SELECT pwd FROM cjyhpwd")).toString();
    ui->Edit_Password->clear();
    ui->Edit_Password->setFocus();
}

void TFrmpassword::Button_inClick()
{
    if (ui->Edit_Password->text().trimmed() == m_password) {
        accept();
        return;
    }
    // The dialog stays open and keeps m_password, so the next try needs no new read.
    ui::showMessage(QStringLiteral("您输入的超级用户密码不正确,请重新输入"), QString(), this);
}
