// A helper process writes the bills of three cards in every way the program writes them
// (sales with part owed, returns, edits, repayments, deletions) and is killed (SIGKILL, as a
// power cut) at random moments; after every kill each card's kept bill count and sums are
// those of its bills added up afresh.
#include "platform/database.h"
#include "support/cardtotalscheck.h"
#include "support/crashloop.h"
#include "support/fixture.h"

namespace {

class CardTotalsCrashTest : public ProgramFolderTest {};

}

TEST_F(CardTotalsCrashTest, AfterEveryKillTheKeptTotalsAreTheBills)
{
    createDatabase();
    db::exec("INSERT INTO HYXX (PeoHYcode, PeoHYname, PeoHYdj, PeoHYzt, PeoHYjf, PeoHYczje) VALUES ('C01', '周青', '普通会员', '可用', 0, 1e9)");
    db::exec("INSERT INTO HYXX (PeoHYcode, PeoHYname, PeoHYdj, PeoHYzt, PeoHYjf, PeoHYczje) VALUES ('C02', '吴白', '普通会员', '可用', 0, 0)");
    db::exec("INSERT INTO spxx (商品大类, 商品名称, 商品规格, 商品编码, 销售单价, 折扣率) VALUES ('饮料', '橙汁', '1L', 'J001', 10, 0)");
    db::close();

    const int runs = qMax(100, qEnvironmentVariableIntValue("CARDTOTALS_CRASH_RUNS"));
    int cards = 0;
    // What was written in all: every bill made and every repayment (neither number goes back).
    const auto written = [] {
        return db::scalar("SELECT ifnull((SELECT seq FROM sqlite_sequence WHERE name = 'ypckfb'), 0)").toInt() +
               db::scalar("SELECT count(*) FROM hkjl").toInt();
    };
    const crashloop::Runs r = crashloop::killRepeatedly("cardbillsloop", {folder.path()}, runs, 20261214, [&] {
        cards = std::max(cards, cardtotalscheck::expectKeptTotalsAgree());
        return written();
    });
    EXPECT_EQ(r.kills, runs);
    // The kills fell inside the helper's writes as well as after them, and its bills reached
    // every card.
    EXPECT_GT(r.inside, runs / 4);
    EXPECT_GT(r.grew, runs / 2);
    EXPECT_EQ(cards, 3);
    std::printf("%d runs, %d inside a write, %d after a save: %d bills and repayments written\n", r.kills, r.inside, r.grew, r.saved);
}
