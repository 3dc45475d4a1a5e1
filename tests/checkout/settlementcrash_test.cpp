#include "platform/database.h"
#include "platform/dbfile.h"
#include "platform/money.h"
#include "platform/numbers.h"
#include "support/cardtotalscheck.h"
#include "support/crashloop.h"
#include "support/fixture.h"

#include <QSqlQuery>

namespace {

// The member's stored value and points to start with: more decimals than a bill moves, so that a
// figure rounded on the way shows.
constexpr double StartingBalance = 1000000.00001;
constexpr double StartingPoints = 0.00001;

// What one settled bill of the helper writes: 60 on three lines, 20.0001 of it from stored
// value, 30 points and a journal row.
struct Books {
    int settled = 0, open = 0;
};

// Every bill is settled in full or still open, and the member's balance, points and
// journal agree with the settled headers. Failures are recorded on the test.
Books checkBooks()
{
    Books b;
    QSqlQuery q = db::exec(
        "SELECT l.单据号, count(*), sum(l.是否出库 = 1), sum(l.出库日期 = '2026-12-12'), "
        "(SELECT count(*) FROM ypckfb h WHERE h.单据号 = l.单据号) FROM ypck l GROUP BY l.单据号");
    while (q.next()) {
        const QString number = q.value(0).toString();
        const int lines = q.value(1).toInt(), issued = q.value(2).toInt(), headers = q.value(4).toInt();
        if (headers == 1 && issued == lines && lines == 3)
            ++b.settled;
        else if (headers == 0 && issued == 0 && lines <= 3)
            ++b.open;
        else
            ADD_FAILURE() << number.toStdString() << ": " << lines << " lines, " << issued << " issued, " << headers << " headers";
    }
    EXPECT_EQ(db::scalar("SELECT count(*) FROM ypckfb").toInt(), b.settled) << "a header without its lines";
    QSqlQuery m = db::exec("SELECT PeoHYczje, PeoHYjf, Peolastxfrq FROM HYXX WHERE PeoHYcode = 'C01'");
    EXPECT_TRUE(m.next());
    // As they stood plus what the settled bills moved, to the last decimal.
    EXPECT_EQ(Numbers::plainText(m.value(0).toDouble()),
              (ExactAmount::fromDouble(StartingBalance) - *ExactAmount::fromText("20.0001") * ExactAmount::fromDouble(b.settled)).toText());
    EXPECT_EQ(Numbers::plainText(m.value(1).toDouble()),
              (ExactAmount::fromDouble(StartingPoints) + ExactAmount::fromDouble(30.0 * b.settled)).toText());
    if (b.settled > 0) {
        EXPECT_EQ(m.value(2).toString(), "2026-12-12");
    }
    EXPECT_EQ(db::scalar("SELECT count(*) FROM JFZC WHERE 会员卡号 = 'C01'").toInt(), b.settled);
    EXPECT_EQ(db::scalar("SELECT count(*) FROM ypckfb WHERE 储值卡结帐 = 20.0001 AND 现金结帐 = 39.9999 AND 消费积分 = 30 AND 已付金额 = 60").toInt(),
              b.settled);
    cardtotalscheck::expectKeptTotalsAgree();
    return b;
}

class SettlementCrashTest : public ProgramFolderTest {};

}

// A helper process settles bills in a loop and is killed (SIGKILL, as a power cut) at a
// random moment; after every kill the file is sound and no bill is half settled.
TEST_F(SettlementCrashTest, KilledAtRandomMomentsEveryBillIsSettledInFullOrStillOpen)
{
    createDatabase();
    db::exec("INSERT INTO HYXX (PeoHYcode, PeoHYname, PeoHYdj, PeoHYzt, PeoHYjf, PeoHYczje) "
             "VALUES ('C01', '周青', '普通会员', '可用', ?, ?)",
             {StartingPoints, StartingBalance});
    db::close();

    const int runs = qMax(100, qEnvironmentVariableIntValue("SETTLE_CRASH_RUNS"));
    Books books;
    const crashloop::Runs r = crashloop::killRepeatedly("settleloop", {folder.path()}, runs, 20261212, [&] {
        books = checkBooks();
        return books.settled;
    });
    ASSERT_EQ(r.kills, runs);
    // The kills fell inside settlements as well as after them, and left bills open.
    EXPECT_GT(r.inside, runs / 4);
    EXPECT_GT(r.grew, runs / 2);
    EXPECT_GT(books.settled, runs / 2);
    EXPECT_GT(books.open, 0);
    std::printf("%d runs, %d inside a settlement, %d after a save: %d bills settled, %d left open\n", runs, r.inside, r.grew, books.settled, books.open);
}
