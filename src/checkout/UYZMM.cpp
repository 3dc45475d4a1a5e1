/*
 * Asks for a password and closes with OK only when the typed text matches CardPassword.
 * askPassword hands the expected password to the shared dialog and runs it modally; the event
 * filter sends Enter and Esc in the field to the same outcomes as the buttons.
 */
#include "checkout/UYZMM.h"

#include "ui_UYZMM.h"

#include "widgets/guard.h"
#include "widgets/instances.h"
#include "widgets/uiservices.h"

#include <QKeyEvent>
#include <QShowEvent>

TFYZMM::TFYZMM(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFYZMM>())
{
    ui->setupUi(this);
    ui->Edit_Password->installEventFilter(this);
    connect(ui->Button_in, &QPushButton::clicked, this, guarded([this] { Button_inClick(); }));
    connect(ui->spSkinButton2, &QPushButton::clicked, this, &QDialog::reject);
}

TFYZMM::~TFYZMM() = default;

TFYZMM &TFYZMM::instance() { return instances::get<TFYZMM>(); }

bool TFYZMM::askPassword(const QString &password, QWidget *parent)
{
    TFYZMM &d = instance();
    // Must precede runModal, since Button_inClick compares with this member while the dialog is
    // open.
    d.CardPassword = password;
    return ui::runModal(d) == QDialog::Accepted;
}

void TFYZMM::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

bool TFYZMM::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->Edit_Password && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Clicking the button, not calling the handler, keeps the guarded connection around
            // the check.
            ui->Button_in->click();
            return true;
        case Qt::Key_Escape:
            reject();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFYZMM::FormShow()
{
    // The dialog is reused, so the previous entry would otherwise still be in the field.
    ui->Edit_Password->clear();
    ui->Edit_Password->setFocus();
}

void TFYZMM::Button_inClick()
{
    // Spaces around the typed text are ignored. On a mismatch the dialog stays open for another
    // try.
    if (ui->Edit_Password->text().trimmed() == CardPassword) {
        accept();
        return;
    }
    ui::showMessage(QStringLiteral("密码输入错误，请重新输入！"), QString(), this);
    ui->Edit_Password->setFocus();
}
