// The real program as a second process beside a copy running in this test.
#include "core/startup.h"
#include "core/tillwick.h"
#include "core/uniLogin.h"
#include "ui_uniLogin.h"
#include "platform/database.h"
#include "platform/dbfile.h"
#include "platform/singleinstance.h"
#include "support/fixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <csignal>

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

    // Starts the real program on this program folder; its messages go to a log file.
    void start(QProcess &p)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("SHOPMANAGE_HOME", folder.path());
        env.insert("SHOPMANAGE_UI_LOG", file("ui.log"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start(programPath(), {});
        ASSERT_TRUE(p.waitForStarted(10000));
    }

    // Lets this process answer the other one while waiting for it to end.
    bool waitForEnd(QProcess &p, int ms = 20000)
    {
        QDeadlineTimer deadline(ms);
        while (p.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            p.waitForFinished(10);
        }
        return p.state() == QProcess::NotRunning;
    }

    QString uiLog() const
    {
        QFile f(file("ui.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    }
};

TEST_F(InstanceTest, ASecondCopyBesideALoginWindowIsRefusedAndTouchesNothing)
{
    SingleInstance instance(startup::programTitle());
    ASSERT_TRUE(instance.acquire());
    Tfrmhylogin login;
    login.show();
    const QByteArray before = fileHash(dbfile::databasePath());

    QProcess second;
    start(second);
    ASSERT_TRUE(waitForEnd(second));
    EXPECT_EQ(uiLog(), QStringLiteral("message\t提示\t程序已经运行!"));
    EXPECT_EQ(fileHash(dbfile::databasePath()), before);
    EXPECT_FALSE(QFile::exists(dbfile::tempPath()));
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
    const QByteArray before = fileHash(dbfile::databasePath());

    QProcess second;
    start(second);
    ASSERT_TRUE(waitForEnd(second));
    EXPECT_EQ(uiLog(), QStringLiteral("message\t运行\t该程序已经有一个在运行中！"));
    EXPECT_EQ(fileHash(dbfile::databasePath()), before);
    login.mainWindow()->close();
    EXPECT_EQ(fileStart(dbfile::databasePath()), dbfile::fileMagic());
}

TEST_F(InstanceTest, AKilledCopyLeavesDataThatTheNextStartOpens)
{
    QProcess first;
    start(first);
    // Wait until the running copy holds its database (header restored).
    QDeadlineTimer deadline(20000);
    while (fileStart(dbfile::databasePath()) != dbfile::databaseHeader() && !deadline.hasExpired())
        QThread::msleep(20);
    ASSERT_EQ(fileStart(dbfile::databasePath()), dbfile::databaseHeader());
    QThread::msleep(200);
    ::kill(pid_t(first.processId()), SIGKILL);
    ASSERT_TRUE(first.waitForFinished(10000));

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
    QDeadlineTimer deadline(20000);
    while (fileStart(dbfile::databasePath()) != dbfile::databaseHeader() && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_EQ(fileStart(dbfile::databasePath()), dbfile::databaseHeader());
    EXPECT_FALSE(QFile::exists(dbfile::tempPath()));
    program.terminate(); // closes the windows like a log-off would
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(fileStart(dbfile::databasePath()), dbfile::fileMagic());
    EXPECT_FALSE(QFile::exists(dbfile::tempPath()));
}
