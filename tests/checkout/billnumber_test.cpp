#include "checkout/salesrecords.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/errors.h"
#include "support/fixture.h"

namespace {

class BillNumberTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        createDatabase();
        Random::setSource([this](int bound) {
            EXPECT_EQ(bound, 26);
            return letter++ % bound;
        });
    }
    static void line(const QString &bill, bool issued = false)
    {
        db::exec("INSERT INTO ypck (商品名称, 出库数量, 单据号, 是否出库) VALUES ('绿茶', 1, ?, ?)", {bill, issued});
    }
    static void today(int y, int m, int d) { Clock::setNow(QDateTime(QDate(y, m, d), QTime(10, 0))); }
    int letter = 0;
};

}

TEST_F(BillNumberTest, DailySequenceContinuesTheLargestNumberOfTheDay)
{
    today(2026, 12, 12);
    EXPECT_EQ(salesrecords::BillNumber(), "202612120001A");
    // A bill opened and left without a line takes no number.
    EXPECT_EQ(salesrecords::BillNumber(), "202612120001B");

    line("202612120001B");
    line("202612120001B");
    EXPECT_EQ(salesrecords::BillNumber(), "202612120002C"); // whatever the letter of the last one

    line("202612120007Q", true);
    line("202612110042Z", true);  // another day
    line("20261212-0099", true);  // a number written in another format is passed over
    EXPECT_EQ(salesrecords::BillNumber(), "202612120008D");

    // A stored header counts even when its lines are gone.
    db::exec("INSERT INTO ypckfb (单据号, 客户) VALUES ('202612120011K', '001')");
    EXPECT_EQ(salesrecords::BillNumber(), "202612120012E");

    // The next day starts again at 0001.
    today(2026, 12, 13);
    EXPECT_EQ(salesrecords::BillNumber(), "202612130001F");
}

TEST_F(BillNumberTest, TheTenThousandthBillOfADayIsTheLastAndNoNumberIsGivenTwice)
{
    today(2026, 12, 31);
    line("202612319999X");
    // The date and the sequence count up as one number.
    const QString tenThousandth = salesrecords::BillNumber();
    EXPECT_EQ(tenThousandth, "202612320000A");
    line(tenThousandth);

    try {
        salesrecords::BillNumber();
        FAIL() << "a further bill of the day was numbered";
    } catch (const AppError &e) {
        EXPECT_EQ(e.text(), "今天的销售单据号已经用完（每天最多10000张单据），请明天再开单！");
    }
    // The next day is free again.
    today(2027, 1, 1);
    EXPECT_EQ(salesrecords::BillNumber(), "202701010001C");
}
