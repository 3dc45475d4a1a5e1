// The real program as a second process beside a copy running in this test.
#include "core/startup.h"
#include "core/tillwick.h"
#include "core/uniLogin.h"
#include "ui_uniLogin.h"
#include "platform/database.h"
#include "platform/dbfile.h"
#include "platform/programfolder.h"
#include "platform/singleinstance.h"
#include "support/events.h"
#include "support/fixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <tuple>

namespace {

QString programPath()
{
    const QString env = qEnvironmentVariable("SHOPMANAGE_PROGRAM");
    return env.isEmpty() ? QStringLiteral(SHOPMANAGE_PROGRAM_PATH) : env;
}

QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

}

class InstanceTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        ASSERT_FALSE(programPath().isEmpty()) ;
        SingleInstance::announce(SingleInstance::Peer::AtLogin);
    }
    void TearDown() override
    {
        SingleInstance::announce(SingleInstance::Peer::AtLogin);
        ProgramFolderTest::TearDown();
    }

    // Starts the real program on this program folder (or `home`), with its own temp folder
    // when `tmp` is given; its messages go to a log file.
    void start(QProcess &p, const QString &home = {}, const QString &tmp = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("SHOPMANAGE_HOME", home.isEmpty() ? folder.path() : home);
        env.insert("SHOPMANAGE_UI_LOG", file("ui.log"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        if (!tmp.isEmpty())
            env.insert("TMPDIR", tmp);
        p.setProcessEnvironment(env);
        p.start(programPath(), {});
        ASSERT_TRUE(p.waitForStarted(events::PatienceMs));
    }

    // Lets this process answer the other one while waiting for it to end.
    bool waitForEnd(QProcess &p)
    {
        QDeadlineTimer deadline(events::PatienceMs);
        while (p.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            p.waitForFinished(10);
        }
        return p.state() == QProcess::NotRunning;
    }

    // The member levels in a database file left by a killed copy, read from a copy of it.
    int levelsIn(const QString &path)
    {
        const QString scratch = file(QStringLiteral("scratch.db"));
        QFile::remove(scratch);
        if (!QFile::copy(path, scratch))
            return -1;
        dbfile::RestoreDatabaseHeader(scratch);
        int levels = -1;
        {
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("left"));
            c.setDatabaseName(scratch);
            if (c.open()) {
                QSqlQuery q(c);
                if (q.exec(QStringLiteral("SELECT count(*) FROM hydjsz")) && q.next())
                    levels = q.value(0).toInt();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("left"));
        return levels;
    }

    // Waits until the copy running on the program folder answers a second copy's question,
    // as it does once its login window is up.
    static bool answersAtLogin()
    {
        const SingleInstance probe(startup::programTitle());
        QDeadlineTimer deadline(events::PatienceMs);
        while (probe.runningPeer() != SingleInstance::Peer::AtLogin)
            if (deadline.hasExpired())
                return false;
            else
                QThread::msleep(20);
        return true;
    }

    QString uiLog() const
    {
        QFile f(file("ui.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    }

    // A second copy started with this process's temp folder and with one of its own: both
    // find the running copy and say `expected`, touching nothing.
    void expectSecondCopyRefused(const QString &expected)
    {
        const QByteArray before = fileHash(dbfile::databasePath());
        QTemporaryDir otherTmp;
        for (const QString &tmp : {QString(), otherTmp.path()}) {
            QFile::remove(file("ui.log"));
            QProcess second;
            start(second, {}, tmp);
            ASSERT_TRUE(waitForEnd(second));
            EXPECT_EQ(uiLog(), expected) << "TMPDIR " << tmp.toStdString();
            EXPECT_EQ(fileHash(dbfile::databasePath()), before);
            EXPECT_FALSE(QFile::exists(dbfile::tempPath()));
        }
    }
};

TEST_F(InstanceTest, ASecondCopyBesideALoginWindowIsRefusedAndTouchesNothing)
{
    SingleInstance instance(startup::programTitle());
    ASSERT_TRUE(instance.acquire());
    Tfrmhylogin login;
    login.show();
    expectSecondCopyRefused(QStringLiteral("message\t提示\t程序已经运行!"));
    login.close();
}

TEST_F(InstanceTest, ASecondCopyBesideAMainWindowIsToldItIsRunning)
{
    SingleInstance instance(startup::programTitle());
    ASSERT_TRUE(instance.acquire());
    Tfrmhylogin login;
    login.show();
    login.form().Com_user->setEditText(QStringLiteral("超级用户"));
    QTest::keyClick(login.form().Edit_Password, Qt::Key_Return);
    ASSERT_TRUE(login.mainWindow() && login.mainWindow()->isVisible());
    expectSecondCopyRefused(QStringLiteral("message\t运行\t该程序已经有一个在运行中！"));
    login.mainWindow()->close();
    EXPECT_EQ(fileStart(dbfile::databasePath()), dbfile::fileMagic());
}

TEST_F(InstanceTest, AKilledCopyLeavesDataThatTheNextStartOpens)
{
    QProcess first;
    start(first);
    // Wait until the running copy holds its database (header restored).
    QDeadlineTimer deadline(events::PatienceMs);
    while (fileStart(dbfile::databasePath()) != dbfile::databaseHeader() && !deadline.hasExpired())
        QThread::msleep(20);
    ASSERT_EQ(fileStart(dbfile::databasePath()), dbfile::databaseHeader());
    // and until it answers a second copy from its login window, its start over.
    ASSERT_TRUE(answersAtLogin());
    ::kill(pid_t(first.processId()), SIGKILL);
    ASSERT_TRUE(first.waitForFinished(events::PatienceMs));

    // The lock of the killed copy is stale: this copy starts as the only one.
    SingleInstance instance(startup::programTitle());
    ASSERT_TRUE(instance.acquire());
    {
        Tfrmhylogin login;
        ASSERT_TRUE(login.databaseReady());
        EXPECT_EQ(db::scalar("SELECT count(*) FROM HYXX").toInt(), 2);
        EXPECT_EQ(db::scalar("SELECT count(*) FROM hydjsz").toInt(), 6);
        login.close();
    }
    EXPECT_EQ(fileStart(dbfile::databasePath()), dbfile::fileMagic());
    EXPECT_TRUE(ui->shown.isEmpty());
}

TEST_F(InstanceTest, TheRealProgramEndsWithTheMagicAndNoTempFile)
{
    // A temp.db from an older version is removed at start.
    QFile leftover(dbfile::tempPath());
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.write("half a copy");
    leftover.close();

    QProcess program;
    start(program);
    QDeadlineTimer deadline(events::PatienceMs);
    while (fileStart(dbfile::databasePath()) != dbfile::databaseHeader() && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_EQ(fileStart(dbfile::databasePath()), dbfile::databaseHeader());
    EXPECT_FALSE(QFile::exists(dbfile::tempPath()));
    program.terminate(); // closes the windows like a log-off would
    ASSERT_TRUE(program.waitForFinished(events::PatienceMs));
    EXPECT_EQ(fileStart(dbfile::databasePath()), dbfile::fileMagic());
    EXPECT_FALSE(QFile::exists(dbfile::tempPath()));
}

TEST_F(InstanceTest, AFirstStartKilledAtAnyMomentLeavesNoShopWithoutItsSeedRows)
{
    // The program on an empty folder, once whole and then cut off before one write of the
    // database engine after another (every write near the start and the end of the build, where
    // the file appears, and others spread between), each on a folder of its own.
    const QString peer = QCoreApplication::applicationDirPath() + QStringLiteral("/killedprogram");
    int writes = 0;
    QList<int> moments = {0};
    for (int i = 0; i < moments.size(); ++i) {
        const int moment = moments[i];
        const QString home = file(QStringLiteral("shop%1").arg(moment));
        ASSERT_TRUE(QDir().mkpath(home));
        QFile::remove(file("ui.log"));
        QProcess first;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("SHOPMANAGE_HOME", home);
        env.insert("SHOPMANAGE_UI_LOG", file("ui.log"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        first.setProcessEnvironment(env);
        first.start(peer, {QString::number(moment)});
        ASSERT_TRUE(first.waitForFinished(events::PatienceMs));
        if (moment == 0) {
            // Whole: it says how many writes a first start makes.
            ASSERT_EQ(first.exitStatus(), QProcess::NormalExit) << first.readAllStandardError().toStdString();
            ASSERT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
            const QByteArray said = first.readAllStandardOutput().trimmed();
            ASSERT_TRUE(said.startsWith("writes ")) << said.toStdString();
            writes = said.mid(7).toInt();
            ASSERT_GT(writes, 20) << "a new database is written more than a few times";
            for (int w = 1; w <= writes; ++w)
                if (w <= 5 || w > writes - 5 || w % (writes / 12) == 0)
                    moments << w;
        } else {
            EXPECT_EQ(first.exitStatus(), QProcess::CrashExit) << "ended before write " << moment << " of " << writes;
        }
        EXPECT_EQ(uiLog(), QString()) << "cut before write " << moment;

        // Either no database yet, or a whole one.
        const QString left = home + QStringLiteral("/dbOffice.db");
        if (QFileInfo(left).size() > 0) {
            EXPECT_EQ(levelsIn(left), 6) << "cut before write " << moment;
        }

        // Whatever it left, the next start opens a shop with its seed rows.
        ProgramFolder::setPath(home);
        {
            Tfrmhylogin login;
            ASSERT_TRUE(login.databaseReady()) << "cut before write " << moment;
            const struct {
                const char *table;
                int rows;
            } seeds[] = {{"HYXX", 2}, {"hydjsz", 6}, {"spdlxx", 4}, {"spxx", 4}, {"hdmc", 13}, {"cydx", 2}};
            for (const auto &seed : seeds)
                EXPECT_EQ(db::scalar(QStringLiteral("SELECT count(*) FROM ") + seed.table).toInt(), seed.rows)
                    << seed.table << " after a cut before write " << moment;
            login.close();
        }
        EXPECT_FALSE(QFile::exists(home + QStringLiteral("/dbOffice.db.new")));
    }
    EXPECT_TRUE(ui->shown.isEmpty()) << ui->lastText().toStdString();
}

TEST_F(InstanceTest, ANewDatabaseCutOffWhileItIsBuiltNeverAppearsHalfMade)
{
    // Cut off after more and more of the engine's work, until the build finishes first.
    const QString peer = QCoreApplication::applicationDirPath() + QStringLiteral("/killedstart");
    bool finished = false;
    for (int moment = 1, previous = 1; !finished && moment < 100000; std::tie(moment, previous) = std::pair(moment + previous, moment)) {
        const QString home = file(QStringLiteral("cut%1").arg(moment));
        ASSERT_TRUE(QDir().mkpath(home));
        QProcess cut;
        cut.start(peer, {home, QString::number(moment)});
        ASSERT_TRUE(cut.waitForFinished(events::PatienceMs));
        finished = cut.exitStatus() == QProcess::NormalExit;
        if (finished) {
            EXPECT_EQ(cut.exitCode(), 0);
            EXPECT_EQ(levelsIn(home + QStringLiteral("/dbOffice.db")), 6);
            continue;
        }
        EXPECT_FALSE(QFileInfo(home + QStringLiteral("/dbOffice.db")).size() > 0) << "cut after " << moment << " ticks";

        ProgramFolder::setPath(home);
        Tfrmhylogin login;
        ASSERT_TRUE(login.databaseReady());
        EXPECT_EQ(db::scalar("SELECT count(*) FROM hydjsz").toInt(), 6);
        EXPECT_EQ(db::scalar("SELECT count(*) FROM spxx").toInt(), 4);
        EXPECT_FALSE(QFile::exists(home + QStringLiteral("/dbOffice.db.new")));
        login.close();
    }
    EXPECT_TRUE(finished);
}
