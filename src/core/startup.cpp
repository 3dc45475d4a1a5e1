#include "core/startup.h"

#include "core/schema.h"
#include "core/uniLogin.h"
#include "platform/database.h"
#include "platform/dbfile.h"
#include "platform/errors.h"
#include "platform/programfolder.h"
#include "platform/shell.h"
#include "platform/singleinstance.h"
#include "platform/termination.h"
#include "widgets/guard.h"
#include "widgets/uiservices.h"

#include <QFont>
#include <QIcon>

QString startup::programTitle() { return QStringLiteral("小铺会员管家"); }

namespace {
bool restartRequested = false;
}

void startup::restartWhenEnded() { restartRequested = true; }

startup::StartResult startup::programStart()
{
    StartResult result;
    dbfile::RemoveLeftoverTemp();
    QString error;
    const bool created = dbfile::EnsureDatabaseFile(&error);
    if (!created && !error.isEmpty()) {
        ui::showMessage(QStringLiteral("无法在程序文件夹中建立数据库文件：\n%1\n请确认该文件夹可以写入。\n(%2)")
                            .arg(dbfile::databasePath(), error));
        return result;
    }
    // The header goes back in place before the engine sees the file.
    dbfile::RestoreDatabaseHeader(dbfile::databasePath());
    if (!db::open(dbfile::databasePath(), &error)) {
        db::close();
        ui::showMessage(QStringLiteral("数据库打开出错!"));
        return result;
    }
    try {
        if (created)
            schema::CreateSchema();
        else
            schema::UpgradeSchema();
    } catch (const AppError &e) {
        ui::showMessage(e.text(), programTitle());
        db::close();
        return result;
    }
    result.created = created;
    result.databaseReady = true;
    return result;
}

void startup::programEnd()
{
    db::close();
    dbfile::StampFileMagic(dbfile::databasePath());
    dbfile::RemoveLeftoverTemp();
}

int startup::runProgram(int argc, char **argv)
{
    GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("shopmanage"));
    QApplication::setApplicationDisplayName(programTitle());
    QApplication::setQuitOnLastWindowClosed(false);

    SingleInstance instance(programTitle());
    // A running copy that shows its main window.
    if (instance.runningPeer() == SingleInstance::Peer::MainWindow) {
        ui::showMessage(QStringLiteral("该程序已经有一个在运行中！"), QStringLiteral("运行"));
        return 0;
    }
    // A running copy still at its login.
    if (!instance.acquire()) {
        ui::showMessage(QStringLiteral("程序已经运行!"), QStringLiteral("提示"));
        return 0;
    }
    termination::quitOnSignals();
    int code = 0;
    {
        Tfrmhylogin login;
        QObject::connect(&login, &Tfrmhylogin::programEnded, &app, &QCoreApplication::quit, Qt::QueuedConnection);
        login.show();
        code = app.exec();
    }
    instance.release();
    if (restartRequested)
        shell::startProgram(QCoreApplication::applicationFilePath());
    return code;
}
