// A helper writing journal entries with new counterparts is killed (SIGKILL, as a power cut) at
// random moments; after every kill the file is sound and each entry has its partner and each
// new partner its entry.
#include "platform/database.h"
#include "platform/dbfile.h"
#include "support/fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <csignal>

class LedgerCrashTest : public ProgramFolderTest {};

TEST_F(LedgerCrashTest, AKilledEntryLeavesTheEntryWithItsNewCounterpartOrNeither)
{
    createDatabase();
    db::close();
    const QString helper = QDir(QCoreApplication::applicationDirPath()).filePath("ledgerloop");
    const int runs = qMax(40, qEnvironmentVariableIntValue("LEDGER_CRASH_RUNS"));
    QRandomGenerator random(20261212);
    int saved = 0, grew = 0;
    for (int run = 0; run < runs; ++run) {
        QProcess p;
        p.start(helper, {folder.path()});
        ASSERT_TRUE(p.waitForStarted(10000));
        ASSERT_TRUE(p.waitForReadyRead(10000)) << "run " << run << p.readAllStandardError().toStdString();
        ASSERT_EQ(p.readLine().trimmed(), "ready");
        QThread::usleep(random.bounded(60000));
        ::kill(p.processId(), SIGKILL);
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit) << p.readAllStandardError().toStdString();
        ASSERT_TRUE(db::open(dbfile::databasePath()));
        EXPECT_EQ(db::scalar("PRAGMA integrity_check").toString(), "ok");
        const int entries = db::scalar("SELECT count(*) FROM zjsz").toInt();
        EXPECT_EQ(db::scalar("SELECT count(*) FROM KhGHS WHERE Peotype = '3'").toInt(), entries) << "run " << run;
        EXPECT_EQ(db::scalar("SELECT count(*) FROM zjsz z WHERE NOT EXISTS "
                             "(SELECT 1 FROM KhGHS k WHERE k.Peocode = z.往来单位 AND k.Peotype = '3')").toInt(), 0);
        EXPECT_EQ(db::scalar("SELECT count(*) FROM zjsz WHERE 金额 <> -10").toInt(), 0);
        db::close();
        if (HasFailure())
            FAIL() << "after run " << run;
        grew += entries > saved;
        saved = entries;
    }
    EXPECT_GT(grew, runs / 3) << "the kills fell while the helper was working";
    std::printf("%d runs, %d entries saved\n", runs, saved);
}
