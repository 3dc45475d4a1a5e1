#include "core/startup.h"

#include "core/schema.h"
#include "core/uniLogin.h"
#include "platform/database.h"
#include "platform/dbfile.h"
#include "platform/errors.h"
#include "platform/programfolder.h"
#include "platform/settings.h"
#include "platform/shell.h"
#include "platform/singleinstance.h"
#include "platform/termination.h"
#include "platform/vectorunit.h"
#include "widgets/guard.h"
#include "widgets/startprogress.h"
#include "widgets/sortarrows.h"
#include "widgets/uiservices.h"

#include <cstdio>

#include <QAbstractEventDispatcher>
#include <QFont>
#include <QIcon>

QString startup::programTitle() { return QStringLiteral("小铺会员管家"); }

namespace {
bool restartRequested = false;

QList<std::pair<QString, startup::StartStep>> &startSteps()
{
    static QList<std::pair<QString, startup::StartStep>> steps;
    return steps;
}
}

void startup::addStartStep(const QString &name, StartStep step)
{
    for (auto &s : startSteps())
        if (s.first == name) {
            s.second = std::move(step);
            return;
        }
    startSteps().append({name, std::move(step)});
}

void startup::clearStartSteps() { startSteps().clear(); }

void startup::restartWhenEnded() { restartRequested = true; }

namespace {

void logDetail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "shopmanage: %s: %s\n", what, detail.toLocal8Bit().constData());
}

// The database file ready and the connection open on it; the message for the operator
// when that fails (empty when it worked).
struct Prepared {
    bool created = false;
    QString failure;
    QString caption;
};

Prepared prepareDatabase()
{
    Prepared out;
    // Long work (a new file, indexes over a large one, an older file brought up to date)
    // shows a small moving window instead of an empty screen.
    StartProgress progress(startup::programTitle());
    db::setProgressHandler([&progress] { progress.tick(); });
    struct NoProgressAfter {
        ~NoProgressAfter() { db::setProgressHandler({}); }
    } noProgressAfter;

    QString error;
    out.created = dbfile::EnsureDatabaseFile(&error, [] { schema::CreateSchema(); });
    if (!out.created && !dbfile::DatabaseExists()) {
        out.failure = QStringLiteral("无法在程序文件夹中建立数据库文件：\n%1\n请确认该文件夹可以写入。").arg(dbfile::databasePath());
        return out;
    }
    // The header goes back in place before the engine sees the file.
    dbfile::RestoreDatabaseHeader(dbfile::databasePath());
    if (!db::open(dbfile::databasePath(), &error)) {
        logDetail("open", error);
        db::close();
        out.failure = QStringLiteral("数据库打开出错!");
        return out;
    }
    // A new file has its schema already; an existing one is brought up to date.
    if (!out.created) {
        try {
            progress.setWork(QStringLiteral("正在检查和升级数据，请稍候……"));
            schema::UpgradeSchema();
        } catch (const AppError &e) {
            logDetail("upgrade", e.text());
            db::close();
            out.failure = QStringLiteral("数据处理失败！");
            out.caption = startup::programTitle();
            return out;
        }
    }
    startup::runStartSteps();
    return out;
}

}

void startup::runStartSteps()
{
    for (const auto &[name, step] : startSteps()) {
        try {
            step();
        } catch (const AppError &e) {
            logDetail(qPrintable(QStringLiteral("start step ") + name), e.text());
        }
    }
}

startup::StartResult startup::programStart()
{
    StartResult result;
    IniFile::protectProgramFile(); // it holds the payment keys
    dbfile::RemoveLeftoverTemp();
    const Prepared prepared = prepareDatabase(); // the progress window has gone again
    if (!prepared.failure.isEmpty()) {
        ui::showMessage(prepared.failure, prepared.caption);
        return result;
    }
    result.created = prepared.created;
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
    ui::loadQtTranslations();
    sortarrows::install();
    // Whatever a library left in the vector unit is cleared each time the program wakes for an
    // event, so the work the event brings runs at full speed (see platform/vectorunit.h).
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [] { cpu::settleVectorUnit(); });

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
