#include "core/schema.h"
#include "goods/stock.h"
#include "platform/database.h"
#include "platform/dbcursor.h"
#include "platform/numbers.h"
#include "support/fixture.h"
#include "support/statementtrace.h"

#include <QSqlQuery>
#include <sqlite3.h>

using stock::GoodsKey;

namespace {

class StockTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        createDatabase();
    }

    static void catalogue(const GoodsKey &k)
    {
        db::exec("INSERT INTO spxx (商品大类, 商品名称, 商品规格, 商品编码) VALUES (?, ?, ?, ?)", {k.category, k.name, k.spec, k.code});
    }
    static void purchase(const GoodsKey &k, double qty, const QString &bill = {})
    {
        db::exec("INSERT INTO ypRk (商品大类, 商品名称, 商品规格, 商品编码, 入库数量, 单据号) VALUES (?, ?, ?, ?, ?, ?)",
                 {k.category, k.name, k.spec, k.code, qty, bill.isEmpty() ? QVariant() : QVariant(bill)});
    }
    static void sale(const GoodsKey &k, double qty, bool issued, const QString &bill = "202612120001A")
    {
        db::exec("INSERT INTO ypck (商品大类, 商品名称, 商品规格, 商品编码, 出库数量, 是否出库, 单据号) VALUES (?, ?, ?, ?, ?, ?, ?)",
                 {k.category, k.name, k.spec, k.code, qty, issued, bill});
    }
    static void gift(const GoodsKey &k, double qty)
    {
        db::exec("INSERT INTO hysdzpb (spDL, spmc, spgg, spbm, ZSSL, PeoHYcode) VALUES (?, ?, ?, ?, ?, '001')",
                 {k.category, k.name, k.spec, k.code, qty});
    }
    static void staged(const GoodsKey &k, double qty, const QString &bill)
    {
        db::exec("INSERT INTO ypRktemp (商品大类, 商品名称, 商品规格, 商品编码, 入库数量, 单据号) VALUES (?, ?, ?, ?, ?, ?)",
                 {k.category, k.name, k.spec, k.code, qty, bill});
    }
};

const GoodsKey tea{"饮料", "乌龙茶", "500ML", "6901000000017"};
const GoodsKey coffee{"饮料", "咖啡", "罐", "6901000000024"};

}

TEST_F(StockTest, PurchasesLessIssuedSalesAndGiftsReturnsNegative)
{
    catalogue(tea);
    purchase(tea, 10);
    purchase(tea, 5);
    purchase(tea, -2);                            // purchase return
    sale(tea, 3, true);
    sale(tea, -1, true);                          // sales return
    sale(tea, 4, false, "202612120002B");         // open bill, not issued yet
    gift(tea, 1);
    purchase(coffee, 7);                          // another item counts nowhere here
    sale(coffee, 2, true);

    EXPECT_DOUBLE_EQ(stock::StockOnHand(tea), 10.0);
    EXPECT_EQ(stock::StockOnHand(tea.code, tea.spec), 10.0);
    EXPECT_EQ(stock::PurchasePageStock(tea.code, tea.spec), 10.0);
    EXPECT_EQ(stock::CheckoutSpecStock(tea.code, tea.spec), 10.0);
    // The checkout also takes off the open bill's pending lines, and only that bill's.
    EXPECT_EQ(stock::CheckoutStock(tea.code, tea.spec, "202612120002B"), 6.0);
    EXPECT_EQ(stock::CheckoutStock(tea.code, tea.spec, "202612120009Z"), 10.0);
    // The sales page leaves gifts out.
    EXPECT_EQ(stock::SalesPageStock(tea.code, tea.spec), 11.0);

    // Goods not in the catalogue have no figure; goods without records have none.
    EXPECT_FALSE(stock::StockOnHand("0000", tea.spec).has_value());
    EXPECT_FALSE(stock::PurchasePageStock(tea.code, "1L").has_value());
    EXPECT_DOUBLE_EQ(stock::StockOnHand(GoodsKey{"饮料", "无此商品", "", "1"}), 0.0);
}

TEST_F(StockTest, EachFigureRoundsItsTermsItsOwnWay)
{
    catalogue(tea);
    purchase(tea, 1.006);
    sale(tea, 0.004, true);
    sale(tea, 0.5, false, "B1");
    gift(tea, -2); // a negative gift sum is not counted

    EXPECT_NEAR(stock::StockOnHand(tea), 1.002, 1e-12);
    EXPECT_EQ(stock::PurchasePageStock(tea.code, tea.spec), 1.01); // 1.01 - 0.00
    EXPECT_EQ(stock::CheckoutSpecStock(tea.code, tea.spec), 1.0);  // round(1.002, 2)
    EXPECT_EQ(stock::CheckoutStock(tea.code, tea.spec, "B1"), 0.51);
    EXPECT_EQ(stock::SalesPageStock(tea.code, tea.spec), 1.0);
}

TEST_F(StockTest, AllGoodsAgreeWithEachItem)
{
    const GoodsKey giftOnly{"赠品", "购物袋", "", "BAG"};
    const GoodsKey pendingOnly{"饮料", "可乐", "330ML", "6901000000031"};
    purchase(tea, 12.5);
    sale(tea, 2.25, true);
    gift(tea, 0.25);
    purchase(coffee, 3);
    sale(coffee, 5, true);
    gift(giftOnly, 4);
    sale(pendingOnly, 1, false);

    const QHash<GoodsKey, double> all = stock::StockOnHandOfAll();
    EXPECT_EQ(all.size(), 3); // the pending line alone makes no stock
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        EXPECT_DOUBLE_EQ(it.value(), stock::StockOnHand(it.key())) << it.key().name.toStdString();
    EXPECT_DOUBLE_EQ(all.value(tea), 10.0);
    EXPECT_DOUBLE_EQ(all.value(coffee), -2.0);
    EXPECT_DOUBLE_EQ(all.value(giftOnly), -4.0);

    const auto moves = stock::movementsOfAll();
    EXPECT_TRUE(moves.value(tea).moved());
    EXPECT_FALSE(moves.value(giftOnly).moved()); // given away but never bought or sold
}

TEST_F(StockTest, GoodsKeysCompareAsTheDatabaseDoes)
{
    const GoodsKey upper{"Wine", "Red Star", "750ML", "AB-01"};
    const GoodsKey lower{"wine", "red star", "750ml", "ab-01"};
    const GoodsKey wideUpper{"酒", "ＡＢＣ", "", "W1"};
    const GoodsKey wideLower{"酒", "ａｂｃ", QString(), "w1"};
    catalogue(lower);
    purchase(upper, 10);
    sale(lower, 3, true);
    gift(GoodsKey{"WINE", "Red star", "750Ml", "Ab-01"}, 2);
    // Full-width letters are different texts to the database, and so are they here; an
    // empty spec and a missing one are the same.
    purchase(wideUpper, 4);
    purchase(wideLower, 6);
    db::exec("UPDATE ypRk SET 商品规格 = NULL WHERE 商品编码 = 'w1' AND 商品名称 = 'ａｂｃ'");
    sale(GoodsKey{"酒", "ａｂｃ", "", "W1"}, 1, true);

    EXPECT_TRUE(upper == lower);
    EXPECT_EQ(qHash(upper), qHash(lower));
    EXPECT_FALSE(wideUpper == wideLower);

    const QHash<GoodsKey, double> all = stock::StockOnHandOfAll();
    EXPECT_EQ(all.size(), 3);
    EXPECT_DOUBLE_EQ(all.value(upper), 5.0);
    EXPECT_DOUBLE_EQ(all.value(wideUpper), 4.0);
    EXPECT_DOUBLE_EQ(all.value(wideLower), 5.0);
    EXPECT_DOUBLE_EQ(stock::StockOnHand(upper), 5.0);
    EXPECT_DOUBLE_EQ(stock::StockOnHand(lower), 5.0);
    EXPECT_DOUBLE_EQ(stock::StockOnHand(wideLower), 5.0);
    EXPECT_EQ(stock::StockOnHand("AB-01", "750ML"), 5.0);
}

TEST_F(StockTest, BatchBillCountsItsStagedLinesOnce)
{
    const QString bill = "CG202612120001";
    purchase(tea, 10);
    sale(tea, 3, true);
    gift(tea, 1);
    staged(tea, 2, bill);
    staged(tea, -1, "CG202612110009"); // another bill's staged line
    EXPECT_EQ(stock::BillStockOnHand(tea.code, tea.spec, tea.category, bill), 8.0);

    // Editing a committed bill: its lines are in both tables and count once.
    purchase(tea, 2, bill);
    EXPECT_EQ(stock::BillStockOnHand(tea.code, tea.spec, tea.category, bill), 8.0);
    EXPECT_DOUBLE_EQ(stock::BillStockOfAll(bill).value(tea), 8.0);

    // Goods named by no purchase or sales line have no figure.
    EXPECT_FALSE(stock::BillStockOnHand(coffee.code, coffee.spec, coffee.category, bill).has_value());
    EXPECT_FALSE(stock::BillStockOnHand(tea.code, tea.spec, "酒", bill).has_value());
}

TEST_F(StockTest, SalesPageNoteNeedsPurchasesThatDoNotCancelOut)
{
    sale(tea, 2, true);
    EXPECT_FALSE(stock::SalesPageStock(tea.code, tea.spec).has_value());
    purchase(tea, 5);
    purchase(tea, -5);
    EXPECT_FALSE(stock::SalesPageStock(tea.code, tea.spec).has_value());
    purchase(tea, 3);
    EXPECT_EQ(stock::SalesPageStock(tea.code, tea.spec), 1.0);
    EXPECT_EQ(stock::SalesPageStock(tea.code, "500ml"), 1.0);
    // Neighbours in the order of the goods keys are other goods: a longer code, a spec that
    // begins the same.
    purchase(GoodsKey{tea.category, tea.name, tea.spec, tea.code + "9"}, 50);
    purchase(GoodsKey{tea.category, tea.name, "500", tea.code}, 40);
    EXPECT_EQ(stock::SalesPageStock(tea.code, tea.spec), 1.0);
    EXPECT_EQ(stock::SalesPageStock(tea.code, "500"), 40.0);
    EXPECT_EQ(stock::BillStockOnHand(tea.code, "500", tea.category, "CG1"), 40.0);
    EXPECT_FALSE(stock::BillStockOnHand(tea.code.left(5), tea.spec, tea.category, "CG1").has_value());
}

TEST(StockRounding, AgreesWithTheNumberTexts)
{
    const double values[] = {2.675, 1.005, -2.675, 0.125, 0.30000000000000004, 1234.56785, -0.00005, 99.99999, 1e15 + 0.5};
    for (double v : values)
        for (int d : {2, 3, 4})
            EXPECT_EQ(stock::roundQuantity(v, d), Numbers::roundTo(v, d)) << v << " to " << d;
}

TEST_F(StockTest, AnOlderFileGainsTheIndexesOnUpgrade)
{
    const QString names = "SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE type = 'index' "
                          "AND name LIKE 'ix_%' ORDER BY name)";
    const QString created = db::scalar(names).toString();
    // Every index the schema declares, and no other.
    QStringList declared = schema::indexNames();
    declared.sort();
    EXPECT_EQ(created, declared.join(','));
    for (const QString &ix : created.split(','))
        db::exec("DROP INDEX " + ix);
    // The stock indexes of the version before, on the four key columns, give way to the new.
    db::exec("CREATE INDEX ix_ypck_goods ON ypck (商品编码, 商品规格, 商品大类, 商品名称, 是否出库, 出库数量)");
    db::exec("CREATE INDEX ix_ypRk_goods ON ypRk (商品编码, 商品规格, 商品大类, 商品名称, 入库数量, 单据号)");
    db::exec("CREATE INDEX ix_hysdzpb_goods ON hysdzpb (spbm, spgg, spDL, spmc, ZSSL)");
    // So do the operators' and customers' sums of the version before, without 是否出库.
    db::exec("CREATE INDEX ix_ypck_sales_staff ON ypck (出库人, 合计) WHERE 是否出库 <> 0");
    db::exec("CREATE INDEX ix_ypck_sales_customer ON ypck (客户, 合计) WHERE 是否出库 <> 0");
    schema::UpgradeSchema();
    EXPECT_EQ(db::scalar(names).toString(), created);
}

TEST_F(StockTest, TheSumsAreReadFromCoveringIndexesAlone)
{
    purchase(tea, 10);
    sale(tea, 3, true);
    gift(tea, 1);
    // Every statement the stock of one item and of all goods runs, as the engine got it.
    StatementTrace trace;
    EXPECT_EQ(stock::StockOnHandOfAll().value(tea), 6);
    EXPECT_EQ(stock::StockOnHand(tea), 6);
    const QStringList statements = trace.stop();
    ASSERT_EQ(statements.size(), 2);
    for (const QString &sql : statements) {
        QSqlQuery plan = db::exec("EXPLAIN QUERY PLAN " + sql);
        int reads = 0;
        while (plan.next()) {
            const QString step = plan.value(3).toString();
            if (step.startsWith("SCAN") || step.startsWith("SEARCH")) {
                ++reads;
                EXPECT_TRUE(step.contains("USING COVERING INDEX")) << step.toStdString();
            }
        }
        EXPECT_EQ(reads, 3) << sql.toStdString(); // purchases, issued sales, gifts
    }
}
