#include "platform/database.h"
#include "platform/dbfile.h"
#include "platform/money.h"
#include "platform/numbers.h"
#include "platform/settings.h"
#include "support/crashloop.h"
#include "support/fixture.h"

namespace {

// More decimals than a recharge takes, so that a balance rounded on the way shows.
constexpr double StartingBalance = 1000.00001;

// A helper process recharges or adds members through the dialogs and is killed (SIGKILL, as
// a power cut) at random moments; after every kill the file is sound and the books agree.
class RechargeCrashTest : public ProgramFolderTest {
protected:
    // Runs the helper in `mode` and checks the books after each kill; the kills must fall
    // inside saves as well as after them.
    void killRepeatedly(const QString &mode, const std::function<int()> &checkBooks)
    {
        const int runs = qMax(50, qEnvironmentVariableIntValue("RECHARGE_CRASH_RUNS"));
        const crashloop::Runs r = crashloop::killRepeatedly("rechargeloop", {folder.path(), mode}, runs, 20261212, checkBooks);
        EXPECT_GT(r.inside, runs / 4);
        EXPECT_GT(r.grew, runs / 2);
        std::printf("%s: %d runs, %d inside a save, %d after a save: %d saved\n", qPrintable(mode), r.kills, r.inside, r.grew, r.saved);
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
        const int records = db::scalar("SELECT count(*) FROM hycz WHERE 会员卡号 = 'R01' AND 充值金额 = 10.0001").toInt();
        EXPECT_EQ(db::scalar("SELECT count(*) FROM hycz").toInt(), records);
        // As it stood plus every recharge, to the last decimal.
        EXPECT_EQ(Numbers::plainText(db::scalar("SELECT PeoHYczje FROM HYXX WHERE PeoHYcode = 'R01'").toDouble()),
                  (ExactAmount::fromDouble(StartingBalance) + *ExactAmount::fromText("10.0001") * ExactAmount::fromDouble(records)).toText());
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
