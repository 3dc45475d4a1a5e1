#include "core/uniLogin.h"

#include "core/startup.h"
#include "core/tillwick.h"
#include "platform/database.h"
#include "widgets/guard.h"
#include "widgets/uiservices.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {
const QString SuperUser = QStringLiteral("超级用户");
}

Tfrmhylogin::Tfrmhylogin(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmhylogin"));
    setWindowTitle(startup::programTitle());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    spSkinStdLabel1 = new QLabel(QStringLiteral("[ 初始用户：超级用户  不需要密码直接登录]"), this);
    spSkinStdLabel1->setObjectName(QStringLiteral("spSkinStdLabel1"));
    spSkinLabel1 = new QLabel(QStringLiteral("用户名"), this);
    spSkinLabel1->setObjectName(QStringLiteral("spSkinLabel1"));
    Com_user = new QComboBox(this);
    Com_user->setObjectName(QStringLiteral("Com_user"));
    Com_user->setEditable(true);
    Com_user->setInsertPolicy(QComboBox::NoInsert);
    Com_user->completer()->setCompletionMode(QCompleter::InlineCompletion);
    spSkinLabel2 = new QLabel(QStringLiteral("密码"), this);
    spSkinLabel2->setObjectName(QStringLiteral("spSkinLabel2"));
    Edit_Password = new QLineEdit(this);
    Edit_Password->setObjectName(QStringLiteral("Edit_Password"));
    Edit_Password->setEchoMode(QLineEdit::Password);
    Button_in = new QPushButton(QStringLiteral("确认（Enter）"), this);
    Button_in->setObjectName(QStringLiteral("Button_in"));
    spSkinButton2 = new QPushButton(QStringLiteral("取消(Esc)"), this);
    spSkinButton2->setObjectName(QStringLiteral("spSkinButton2"));
    for (QPushButton *b : {Button_in, spSkinButton2}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto *grid = new QGridLayout;
    grid->addWidget(spSkinLabel1, 0, 0);
    grid->addWidget(Com_user, 0, 1);
    grid->addWidget(spSkinLabel2, 1, 0);
    grid->addWidget(Edit_Password, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button_in);
    buttons->addWidget(spSkinButton2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(spSkinStdLabel1);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    setMinimumWidth(360);

    connect(Button_in, &QPushButton::clicked, this, guarded([this] { Button_inClick(); }));
    connect(spSkinButton2, &QPushButton::clicked, this, guarded([this] { close(); }));
    for (QWidget *w : {static_cast<QWidget *>(Com_user), static_cast<QWidget *>(Edit_Password),
                       static_cast<QWidget *>(Button_in), static_cast<QWidget *>(spSkinButton2)})
        w->installEventFilter(this);
    Com_user->lineEdit()->installEventFilter(this);

    m_databaseReady = startup::programStart().databaseReady;
}

Tfrmhylogin::~Tfrmhylogin()
{
    delete m_main;
    if (!m_ended) {
        m_ended = true;
        startup::programEnd();
    }
}

QString Tfrmhylogin::loginId() const { return Com_user->currentText().trimmed(); }

void Tfrmhylogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    guard::run([this] { FormShow(); });
}

void Tfrmhylogin::FormShow()
{
    Com_user->clear();
    Com_user->addItem(SuperUser);
    if (m_databaseReady) {
        QSqlQuery q = db::exec(QStringLiteral("SELECT userId FROM userinfo"));
        while (q.next())
            Com_user->addItem(q.value(0).toString());
    }
    Com_user->setCurrentIndex(0);
    Button_in->setFocus();
}

void Tfrmhylogin::Button_inClick()
{
    if (!m_databaseReady) {
        ui::showMessage(QStringLiteral("数据库打开出错!"));
        return;
    }
    const QString name = loginId();
    const QString password = Edit_Password->text().trimmed();
    // Both texts compare without regard to case (the columns are NOCASE).
    const bool found = db::count(QStringLiteral("SELECT 1 FROM userinfo WHERE userId = ? AND userPass = ?"),
                                 {name, password}) > 0;
    if (!found && !(name == SuperUser && password.isEmpty())) {
        ui::showMessage(QStringLiteral("用户名或密码不正确!请核实后再输入"), startup::programTitle(), this);
        return;
    }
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

void Tfrmhylogin::reject() { close(); }

void Tfrmhylogin::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (m_main && m_main->isVisible())
        m_main->hide();
    if (!m_ended) {
        m_ended = true;
        startup::programEnd();
        Q_EMIT programEnded();
    }
}
