/*
 * Checks the unit costs and stock figures against small histories whose results can be worked out
 * by hand. The helpers insert rows straight into the purchase, sales, gift and catalogue tables;
 * figuresOfAll then gathers the sums per goods item, and the cost and stock functions work on
 * those sums without being given the tables. A table of cases covers the choice of purchases a
 * cost is taken from. The other tests look at the cost table used in joins and at the statements
 * sent to the database.
 */
#include "sales/costs.h"
#include "platform/database.h"
#include "platform/dbcursor.h"
#include "support/fixture.h"
#include "support/statementtrace.h"

#include <QSqlQuery>
#include <sqlite3.h>

#include <functional>

using costs::GoodsFigures;
using period::DateRange;
using stock::GoodsKey;

namespace {

// An item is known by all four fields together, not by its code alone.
const GoodsKey tea{"饮料", "乌龙茶", "500ML", "6901000000017"};
const GoodsKey cola{"饮料", "可乐", "罐", "6901000000024"};

void purchase(const GoodsKey &k, double qty, double amount, const QString &date)
{
    db::exec("INSERT INTO ypRk (商品大类, 商品名称, 商品规格, 商品编码, 入库数量, 合计, 入库日期) VALUES (?, ?, ?, ?, ?, ?, ?)",
             {k.category, k.name, k.spec, k.code, qty, amount, date});
}
// The defaults describe a plain issued sale; the tests give card, handler or issued only where the
// filter or the issue mark matters.
void sale(const GoodsKey &k, double qty, double amount, const QString &date, const QString &card = "000",
          const QString &handler = "超级用户", bool issued = true)
{
    db::exec("INSERT INTO ypck (商品大类, 商品名称, 商品规格, 商品编码, 出库数量, 合计, 出库日期, 是否出库, 客户, 出库人, 单据号) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'B1')",
             {k.category, k.name, k.spec, k.code, qty, amount, date, issued, card, handler});
}
void gift(const GoodsKey &k, double qty, const QString &date, const QString &card = "001", const QString &handler = "小王")
{
    db::exec("INSERT INTO hysdzpb (spDL, spmc, spgg, spbm, ZSSL, zsrq, PeoHYcode, JBR) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
             {k.category, k.name, k.spec, k.code, qty, date, card, handler});
}
// The price is a QVariant so that a case can store an item without one.
void catalogue(const GoodsKey &k, const QVariant &price)
{
    db::exec("INSERT INTO spxx (商品大类, 商品名称, 商品规格, 商品编码, 采购单价) VALUES (?, ?, ?, ?, ?)",
             {k.category, k.name, k.spec, k.code, price});
}

const DateRange december = DateRange::month(2026, 12);

// One history with its expected figures. The records are a function, so they are inserted only
// when their turn comes and the tables are empty.
struct Case {
    const char *name;
    std::function<void()> records;
    DateRange period;
    costs::PersonFilter filter;
    double periodCost;
    double allTimeCost;
    double stock;
    double stockAtEnd;
    // Empty when the period has no sale that passes the filter, which is not the same as a sum of
    // 0.
    costs::Sum periodSalesQty; // filtered
    costs::SumRounding rounding = costs::SumRounding::FourDecimals;
};

class CostsTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        createDatabase();
    }

    // Returns a pointer into the given vector, valid only as long as that vector lives, or null
    // when the item has no figures.
    static const GoodsFigures *find(const std::vector<GoodsFigures> &all, const GoodsKey &k)
    {
        for (const GoodsFigures &f : all)
            if (f.key == k)
                return &f;
        return nullptr;
    }
};

}

TEST_F(CostsTest, UnitCostsStockAndFiltersOverSmallHistories)
{
    const Case cases[] = {
        {"period purchases cover the period's sales",
         [] {
             // December bought 10 and sold 5, so its own purchases set the cost: 30 / 10 = 3. Over
             // all time it is 50 / 20 = 2.5.
             purchase(tea, 10, 20, "2026-11-05 10:00:00");
             purchase(tea, 10, 30, "2026-12-03 10:00:00");
             sale(tea, 5, 40, "2026-12-05 11:00:00");
         },
         december, {}, 3, 2.5, 15, 15, 5},
        {"period purchases fewer than the sales: purchases to the period end",
         [] {
             // The 2 pieces bought in December do not cover the 5 sold, so all purchases up to the
             // end of December count: 26 / 12.
             purchase(tea, 10, 20, "2026-11-05");
             purchase(tea, 2, 6, "2026-12-03");
             sale(tea, 5, 40, "2026-12-05 11:00:00");
         },
         december, {}, 26.0 / 12, 26.0 / 12, 7, 7, 5},
        {"those fewer too: all purchases; December ends before 1 January",
         [] {
             // Up to the end of December only 3 were bought against 5 sold, so even the January
             // purchase is taken in: 47 / 13. The stock at the period's end leaves it out and is 3
             // - 5 = -2.
             purchase(tea, 2, 4, "2026-11-05");
             purchase(tea, 1, 3, "2026-12-03");
             purchase(tea, 10, 40, "2027-01-01 00:00:00");
             sale(tea, 5, 40, "2026-12-31 23:59:59"); // a time on the last day counts on that day
         },
         december, {}, 47.0 / 13, 47.0 / 13, 8, -2, 5},
        {"no purchase with a quantity: the catalogue price",
         [] {
             // A purchase of quantity 0 gives nothing to divide by, so its amount of 9 is passed
             // over and the catalogue price used.
             catalogue(tea, 7.5);
             purchase(tea, 0, 9, "2026-12-02");
             sale(tea, 2, 20, "2026-12-05");
         },
         december, {}, 7.5, 7.5, -2, -2, 2},
        {"no catalogue price: 0",
         [] {
             catalogue(tea, QVariant());
             sale(tea, 2, 20, "2026-12-05");
         },
         december, {}, 0, 0, -2, -2, 2},
        {"only purchase returns in the period and no sales: the period average",
         [] {
             // The return has a negative quantity and amount, and -6 / -2 is still a price of 3.
             purchase(tea, 10, 20, "2026-11-05");
             purchase(tea, -2, -6, "2026-12-03");
         },
         december, {}, 3, 14.0 / 8, 8, 8, std::nullopt},
        {"gifts lower the stock only when their sum is above 0",
         [] {
             // The gifts add up to -2, which would raise the stock to 12 if it were subtracted; it
             // stays at 10.
             purchase(tea, 10, 20, "2026-11-05");
             gift(tea, 3, "2026-12-03");
             gift(tea, -5, "2026-10-03");
         },
         december, {}, 2, 2, 10, 10, std::nullopt},
        {"the person filter narrows only the filtered sums",
         [] {
             // The filtered sales are 2, but the cost is chosen against all 4 issued sales.
             // December's 3 do not cover those, so the cost is 56 / 13; measured against the
             // filtered 2 it would have been 2.
             purchase(tea, 3, 6, "2026-12-01");
             purchase(tea, 10, 50, "2026-11-01");
             sale(tea, 2, 10, "2026-12-05", "001", "小王");
             sale(tea, 2, 10, "2026-12-05", "0012", "小李");
             sale(tea, 9, 90, "2026-12-06", "001", "小王", false); // not issued: counts nowhere
         },
         december, {"001", true, "小王"}, 56.0 / 13, 56.0 / 13, 9, 9, 2},
        {"a card not found filters by containing the text",
         [] {
             // With the card not found, its text is searched for within the card numbers: 001 and
             // 0012 both contain it, 002 does not, so 2 + 3 = 5.
             purchase(tea, 10, 50, "2026-12-01");
             sale(tea, 2, 10, "2026-12-05", "001");
             sale(tea, 3, 10, "2026-12-05", "0012");
             sale(tea, 4, 10, "2026-12-05", "002");
         },
         december, {"001", false, ""}, 5, 5, 1, 1, 5},
        {"all time: the period sums take zero-quantity lines too",
         [] {
             // Over the same dates the two costs differ: the period sum includes the 5 paid for no
             // quantity, 25 / 10, and the all-time cost leaves it out, 20 / 10.
             purchase(tea, 10, 20, "2026-11-05");
             purchase(tea, 0, 5, "2026-11-06");
             sale(tea, 4, 40, "2026-12-05");
         },
         DateRange::all(), {}, 2.5, 2, 6, 6, 4},
        {"quantities rounded to 4 decimals before the tests",
         [] {
             // 0.00004 becomes 0 at 4 decimals, so December counts as having no purchase, yet the
             // amount of 1 still goes into the wider sum: 21 / 10.
             purchase(tea, 10, 20, "2026-11-05");
             purchase(tea, 0.00004, 1, "2026-12-02");
         },
         december, {}, 2.1, 2.1, 10, 10, std::nullopt},
        {"the commission's variant: not rounded",
         [] {
             // The same records without rounding: the tiny quantity now counts, and 1 / 0.00004
             // gives 25000.
             purchase(tea, 10, 20, "2026-11-05");
             purchase(tea, 0.00004, 1, "2026-12-02");
         },
         december, {}, 25000, 21 / 10.00004, 10, 10, std::nullopt, costs::SumRounding::None},
        {"a day and a range hold their ends",
         [] {
             // Only the purchase of 5 December is in the period, and it covers the 3 sold late
             // that day: 8 / 4 = 2. The next day's purchase shows in the all-time cost of 24 / 8
             // and in the stock of 5.
             purchase(tea, 4, 8, "2026-12-05 08:00:00");
             purchase(tea, 4, 16, "2026-12-06 08:00:00");
             sale(tea, 3, 30, "2026-12-05 23:00:00");
         },
         DateRange::day(QDate(2026, 12, 5)), {}, 2, 3, 5, 1, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so the four tables are emptied before each of them.
        db::exec("DELETE FROM ypRk");
        db::exec("DELETE FROM ypck");
        db::exec("DELETE FROM hysdzpb");
        db::exec("DELETE FROM spxx");
        purchase(cola, 1, 1, "2026-12-01"); // another item changes nothing
        sale(cola, 5, 5, "2026-12-01");
        c.records();
        const auto all = costs::figuresOfAll(c.period, c.filter);
        const GoodsFigures *f = find(all, tea);
        ASSERT_NE(f, nullptr);
        EXPECT_NEAR(costs::PeriodUnitCost(*f, c.rounding), c.periodCost, 1e-9);
        EXPECT_NEAR(costs::AllTimeUnitCost(*f, c.rounding), c.allTimeCost, 1e-9);
        EXPECT_NEAR(costs::StockOnHand(*f), c.stock, 1e-9);
        EXPECT_NEAR(costs::StockAtPeriodEnd(*f), c.stockAtEnd, 1e-9);
        // Whether there is a sum at all is compared first, so that an empty value is not taken for
        // 0.
        EXPECT_EQ(f->periodSalesQty.has_value(), c.periodSalesQty.has_value());
        if (c.periodSalesQty && f->periodSalesQty) {
            EXPECT_NEAR(*f->periodSalesQty, *c.periodSalesQty, 1e-9);
        }
        // The stock module's own figure is the same.
        EXPECT_NEAR(costs::StockOnHand(*f), stock::StockOnHand(tea), 1e-9);
    }
}

TEST_F(CostsTest, GoodsOnlyGivenHaveNoCostRowAndTheCostTableJoinsOnTheKey)
{
    purchase(tea, 10, 20, "2026-12-01");
    sale(cola, 1, 3, "2026-11-01");
    gift(GoodsKey{"礼品", "杯子", "", "B01"}, 2, "2026-12-02");
    const auto costs = costs::periodUnitCosts(december);
    ASSERT_EQ(costs.size(), 1u); // cola sold outside the period, the cup only given
    EXPECT_EQ(costs[0].key, tea);
    EXPECT_DOUBLE_EQ(costs[0].cost, 2);

    costs::fillUnitCostTable("成本测试", december);
    costs::fillUnitCostTable("成本测试", december); // replaced, not added to
    // This spec differs from the purchased one only in its letter case, so the join has to fold it
    // to find the cost.
    sale(GoodsKey{"饮料", "乌龙茶", "500ml", "6901000000017"}, 1, 5, "2026-12-03"); // case folded as the database does
    EXPECT_EQ(db::scalar("SELECT count(*) FROM temp.成本测试").toInt(), 1);
    // The key joins code, spec, category and name in this order, in lower case and with nulls as
    // empty texts. The x'1f' between them keeps neighbouring fields from running together, as "ab"
    // + "c" and "a" + "bc" would. Only the tea sale finds a cost row, so the sum is 1 times 2.
    EXPECT_DOUBLE_EQ(db::scalar("SELECT sum(y.出库数量 * k.单件成本) FROM ypck y JOIN temp.成本测试 k ON k.键 = "
                                "lower(ifnull(y.商品编码,'')||x'1f'||ifnull(y.商品规格,'')||x'1f'||ifnull(y.商品大类,'')||x'1f'||ifnull(y.商品名称,''))")
                         .toDouble(),
                     2);
}

TEST_F(CostsTest, OneGroupedPassPerTableOnCoveringIndexes)
{
    // With 30 items, a query per item would show at once in the number of statements.
    for (int i = 0; i < 30; ++i) {
        const GoodsKey k{"饮料", "茶" + QString::number(i), "", QString::number(1000 + i)};
        purchase(k, 10, 20, "2026-12-01");
        sale(k, 1, 3, "2026-12-02", "001", "小王");
        gift(k, 1, "2026-12-03");
    }
    // Started after the records are in, so the inserts are not counted.
    StatementTrace trace;
    EXPECT_EQ(costs::figuresOfAll(december, {"001", true, "小王"}).size(), 30u);
    const QStringList statements = trace.stop();
    ASSERT_EQ(statements.size(), 4); // purchases, sales, gifts, catalogue: not one per goods item
    // Only the first three statements, the purchases, sales and gifts, are held to an index, so
    // this relies on the order in which they are sent.
    for (int i = 0; i < 3; ++i) {
        QSqlQuery plan = db::exec("EXPLAIN QUERY PLAN " + statements[i]);
        while (plan.next()) {
            // Column 3 of the plan holds the text of the step. Steps that neither scan nor search
            // are passed over; the others have to be answered from an index alone, without going
            // to the table's rows.
            const QString step = plan.value(3).toString();
            if (step.startsWith("SCAN") || step.startsWith("SEARCH"))
                EXPECT_TRUE(step.contains("USING COVERING INDEX ix_")) << step.toStdString() << "\n" << statements[i].toStdString();
        }
    }
}
