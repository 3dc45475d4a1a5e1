#include "platform/database.h"
#include "platform/dbfile.h"
#include "platform/settings.h"
#include "support/fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QThread>

#include <csignal>

namespace {

constexpr double StartingBalance = 1000;

// A helper process recharges or adds members through the dialogs and is killed (SIGKILL, as
// a power cut) at random moments; after every kill the file is sound and the books agree.
class RechargeCrashTest : public ProgramFolderTest {
protected:
    // Runs the helper in `mode` `runs` times, each killed 0 to 80 ms after its first save (so
    // that a slow start on a busy machine still ends with kills in the middle of the work),
    // and checks the books after each kill; returns how many runs saved something.
    int killRepeatedly(const QString &mode, const std::function<int()> &checkBooks)
    {
        const QString helper = QDir(QCoreApplication::applicationDirPath()).filePath("rechargeloop");
        const int runs = qMax(50, qEnvironmentVariableIntValue("RECHARGE_CRASH_RUNS"));
        QRandomGenerator random(20261212);
        int saved = 0, grew = 0;
        for (int run = 0; run < runs; ++run) {
            QProcess p;
            p.start(helper, {folder.path(), mode});
            [&] {
                ASSERT_TRUE(p.waitForStarted(10000));
                ASSERT_TRUE(p.waitForReadyRead(10000)) << "run " << run << p.readAllStandardError().toStdString();
                ASSERT_EQ(p.readLine().trimmed(), "ready");
                while (!p.canReadLine())
                    ASSERT_TRUE(p.waitForReadyRead(10000)) << "run " << run << " saved nothing";
                ASSERT_EQ(p.readLine().trimmed(), "saved");
            }();
            if (HasFatalFailure())
                return grew;
            QThread::usleep(random.bounded(80000));
            ::kill(p.processId(), SIGKILL);
            EXPECT_TRUE(p.waitForFinished(10000));
            EXPECT_EQ(p.exitStatus(), QProcess::CrashExit) << "run " << run << ": " << p.readAllStandardError().toStdString();
            EXPECT_TRUE(db::open(dbfile::databasePath()));
            EXPECT_EQ(db::scalar("PRAGMA integrity_check").toString(), "ok");
            const int now = checkBooks();
            db::close();
            if (HasFailure()) {
                ADD_FAILURE() << "after run " << run;
                return grew;
            }
            grew += now > saved;
            saved = now;
        }
        EXPECT_EQ(grew, runs) << "every run saved before it was killed";
        std::printf("%s: %d runs, %d saved\n", qPrintable(mode), runs, saved);
        return grew;
    }
};

}

TEST_F(RechargeCrashTest, AKilledRechargeLeavesBothTheRecordAndTheBalanceOrNeither)
{
    createDatabase();
    db::exec("INSERT INTO HYXX (PeoHYcode, PeoHYname, PeoHYdj, PeoHYzt, PeoHYjf, PeoHYczje) VALUES ('R01', '周青', '普通会员', '可用', 0, ?)",
             {StartingBalance});
    db::close();
    killRepeatedly("recharge", [] {
        const int records = db::scalar("SELECT count(*) FROM hycz WHERE 会员卡号 = 'R01' AND 充值金额 = 10").toInt();
        EXPECT_EQ(db::scalar("SELECT count(*) FROM hycz").toInt(), records);
        EXPECT_EQ(db::scalar("SELECT PeoHYczje FROM HYXX WHERE PeoHYcode = 'R01'").toDouble(), StartingBalance + 10.0 * records);
        return records;
    });
}

TEST_F(RechargeCrashTest, AKilledAddLeavesTheWholeMemberWithRechargeAndBonusOrNothing)
{
    createDatabase();
    db::exec("INSERT INTO HYXX (PeoHYcode, PeoHYname, PeoHYdj, PeoHYzt, PeoHYjf, PeoHYczje) VALUES ('J01', '介绍人', '普通会员', '可用', 0, 0)");
    db::close();
    IniFile ini;
    ini.writeBool("hyjf", "ckjsrjf", true);
    ini.writeString("hyjf", "edjsrjf", "10");
    ini.sync();
    killRepeatedly("add", [] {
        const int added = db::scalar("SELECT count(*) FROM HYXX WHERE PeoHYcode LIKE 'N%'").toInt();
        // Each new member: its row at 200, its first journal row and its one recharge.
        EXPECT_EQ(db::scalar("SELECT count(*) FROM HYXX m WHERE m.PeoHYcode LIKE 'N%' AND m.PeoHYczje = 200 "
                             "AND (SELECT count(*) FROM JFZC j WHERE j.会员卡号 = m.PeoHYcode) = 1 "
                             "AND (SELECT count(*) FROM hycz c WHERE c.会员卡号 = m.PeoHYcode AND c.充值金额 = 200) = 1")
                      .toInt(),
                  added);
        EXPECT_EQ(db::scalar("SELECT count(*) FROM hycz").toInt(), added) << "a recharge without its member";
        EXPECT_EQ(db::scalar("SELECT count(*) FROM JFZC WHERE 会员卡号 LIKE 'N%'").toInt(), added);
        // The introducer's points are its journal's last row and ten per member added.
        EXPECT_EQ(db::scalar("SELECT PeoHYjf FROM HYXX WHERE PeoHYcode = 'J01'").toDouble(), 10.0 * added);
        EXPECT_EQ(db::scalar("SELECT count(*) FROM JFZC WHERE 会员卡号 = 'J01'").toInt(), added);
        EXPECT_EQ(db::scalar("SELECT ifnull((SELECT 操作后会员积分 FROM JFZC WHERE 会员卡号 = 'J01' ORDER BY ID DESC LIMIT 1), '0')").toString(),
                  QString::number(10 * added));
        return added;
    });
}
