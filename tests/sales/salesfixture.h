// The main window with the stock and profit pages registered, and small helpers that write
// purchase lines, issued sales lines and gifts straight into their tables.
#pragma once
#include "core/mainwindow_fixture.h"
#include "goods/stock.h"
#include "platform/database.h"
#include "sales/registration_profit.h"

#include <QVariant>

using stock::GoodsKey;

inline const GoodsKey Tea{"饮料", "乌龙茶", "500ML", "6901000000017"};
inline const GoodsKey Cola{"饮料", "可乐", "罐", "6901000000024"};
inline const GoodsKey Cup{"礼品", "杯子", "", "B01"};

// The goods in the goods list.
inline void catalogue(const GoodsKey &k)
{
    db::exec("INSERT INTO spxx (商品大类, 商品名称, 商品规格, 商品编码) VALUES (?, ?, ?, ?)", {k.category, k.name, k.spec, k.code});
}
inline void purchase(const GoodsKey &k, double qty, double amount, const QString &date)
{
    // The unit price is worked back from the amount, so 10 for 25 stores 2.5, and a quantity of 0
    // stores price 0 instead of dividing by zero. The paid column takes the whole amount and the
    // debt is 0: such a purchase owes nothing.
    db::exec("INSERT INTO ypRk (商品大类, 商品名称, 商品规格, 商品编码, 入库数量, 入库单价, 合计, 已付金额, 欠款金额, 入库日期) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?)",
             {k.category, k.name, k.spec, k.code, qty, qty == 0 ? 0 : amount / qty, amount, amount, date});
}
// A return is written by passing a negative quantity and a negative amount: -2 and -20 still give
// a positive unit price of 10. The line is marked as issued (是否出库 = 1), while its paid and debt
// columns are left to the table's defaults.
inline void sale(const GoodsKey &k, double qty, double amount, const QString &date, const QString &card = "000",
                 const QString &handler = "超级用户", const QString &bill = "B1")
{
    db::exec("INSERT INTO ypck (商品大类, 商品名称, 商品规格, 商品编码, 出库数量, 出库单价, 合计, 出库日期, 是否出库, 客户, 出库人, 单据号) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?)",
             {k.category, k.name, k.spec, k.code, qty, qty == 0 ? 0 : amount / qty, amount, date, card, handler, bill});
}
inline void gift(const GoodsKey &k, double qty, const QString &date, const QString &card = "001", const QString &handler = "小王")
{
    db::exec("INSERT INTO hysdzpb (spDL, spmc, spgg, spbm, ZSSL, zsrq, PeoHYcode, JBR) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
             {k.category, k.name, k.spec, k.code, qty, date, card, handler});
}

class SalesTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first; the profit windows are registered on top of it before
        // the test body runs.
        MainWindowTest::SetUp();
        sales::registerProfitWindows();
    }
};
