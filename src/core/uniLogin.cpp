/*
 * Carries the program from start to end around one dialog: the constructor starts it through
 * startup::programStart(), an accepted login hides the dialog and shows the main window, and
 * closing either window ends the run. Esc, the second button, reject() and the main window's
 * closed signal all lead to close(), whose closeEvent() calls startup::programEnd(). The flag
 * m_ended keeps that to one call, shared with the destructor. Without a ready database the list
 * holds one built-in name and a login stops at a message.
 */
#include "core/uniLogin.h"
#include "ui_uniLogin.h"

#include "core/startup.h"
#include "core/tillwick.h"
#include "platform/database.h"
#include "widgets/guard.h"
#include "widgets/uiservices.h"

#include <QCloseEvent>
#include <QCompleter>
#include <QKeyEvent>
#include <QSqlQuery>

namespace {
const QString SuperUser = QStringLiteral("超级用户");
}

Tfrmhylogin::Tfrmhylogin(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::Tfrmhylogin>())
{
    ui->setupUi(this);
    setWindowTitle(startup::programTitle());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // A typed name is completed from the list as it is typed.
    ui->Com_user->completer()->setCompletionMode(QCompleter::InlineCompletion);

    connect(ui->Button_in, &QPushButton::clicked, this, guarded([this] { Button_inClick(); }));
    connect(ui->spSkinButton2, &QPushButton::clicked, this, guarded([this] { close(); }));
    // Enter logs in and Esc ends the program from every control.
    for (QWidget *w : std::initializer_list<QWidget *>{ui->Com_user, ui->Edit_Password, ui->Button_in, ui->spSkinButton2})
        w->installEventFilter(this);
    ui->Com_user->lineEdit()->installEventFilter(this);

    m_databaseReady = startup::programStart().databaseReady;
}

Tfrmhylogin::~Tfrmhylogin()
{
    // The main window is created without a parent, so Qt deletes it for no one and it has to go
    // here.
    delete m_main;
    if (!m_ended) {
        m_ended = true;
        startup::programEnd();
    }
}

QString Tfrmhylogin::loginId() const { return ui->Com_user->currentText().trimmed(); }

void Tfrmhylogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    guard::run([this] { FormShow(); });
}

void Tfrmhylogin::FormShow()
{
    ui->Com_user->clear();
    ui->Com_user->addItem(SuperUser);
    if (m_databaseReady) {
        QSqlQuery q = db::exec(QStringLiteral("SELECT userId FROM userinfo"));
        while (q.next())
            ui->Com_user->addItem(q.value(0).toString());
    }
    ui->Com_user->setCurrentIndex(0);
    ui->Button_in->setFocus();
}

void Tfrmhylogin::Button_inClick()
{
    if (!m_databaseReady) {
        ui::showMessage(QStringLiteral("数据库打开出错!"));
        return;
    }
    const QString name = loginId();
    const QString password = ui->Edit_Password->text().trimmed();
    // Both texts compare without regard to case (the columns are NOCASE).
    const bool found = db::count(QStringLiteral("SELECT 1 FROM userinfo WHERE userId = ? AND userPass = ?"),
                                 {name, password}) > 0;
    if (!found && !(name == SuperUser && password.isEmpty())) {
        ui::showMessage(QStringLiteral("用户名或密码不正确!请核实后再输入"), startup::programTitle(), this);
        return;
    }
    // Hidden, not closed: a close would run closeEvent() and end the program.
    hide();
    if (!m_main) {
        m_main = new TFrm_shopmanage(name);
        connect(m_main, &TFrm_shopmanage::closed, this, [this] { close(); });
    }
    m_main->show();
}

bool Tfrmhylogin::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        // The key is consumed, so Enter logs in even with the focus on spSkinButton2 and the
        // dialog's default button is not pressed as well.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            guard::run([this] { Button_inClick(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tfrmhylogin::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

// QDialog::reject() would hide the dialog without a close event, and programEnd() would not run.
void Tfrmhylogin::reject() { close(); }

void Tfrmhylogin::closeEvent(QCloseEvent *event)
{
    // QDialog::closeEvent() is left out on purpose: it calls reject(), which here calls close()
    // again.
    event->accept();
    if (m_main && m_main->isVisible())
        m_main->hide();
    if (!m_ended) {
        m_ended = true;
        startup::programEnd();
        Q_EMIT programEnded();
    }
}
