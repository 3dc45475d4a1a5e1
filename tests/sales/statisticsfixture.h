// The main window with the statistics pages and the income and expense page in place, and
// small helpers for sales lines, bills, purchases and journal entries.
#pragma once
#include "core/mainwindow_fixture.h"
#include "goods/registration_catalogue.h"
#include "sales/registration_statistics.h"
#include "platform/database.h"

#include <QCoreApplication>

class StatisticsTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        goods::registerCatalogueWindows();
        sales::registerStatisticsWindows();
        sales::registerLedgerWindows();
    }

    // A sales line; `issued` false for a line of a bill still open.
    static void sale(const QString &when, double quantity, double total, const QString &handler = QStringLiteral("超级用户"),
                     const QString &customer = QStringLiteral("000"), bool issued = true, const QString &code = QStringLiteral("C1"))
    {
        db::exec(QStringLiteral("INSERT INTO ypck (商品大类, 商品名称, 商品规格, 商品编码, 出库数量, 合计, 客户, 出库人, 出库日期, 是否出库) "
                                "VALUES ('饮料', '绿茶', '500ml', ?, ?, ?, ?, ?, ?, ?)"),
                 {code, quantity, total, customer, handler, when, issued ? 1 : 0});
    }
    static void bill(const QString &when, double total, double paid)
    {
        db::exec(QStringLiteral("INSERT INTO ypckfb (单据号, 日期, 总金额, 已付金额) VALUES ('X', ?, ?, ?)"), {when, total, paid});
    }
    static void purchase(const QString &when, double quantity, double total, double paid, const QString &code = QStringLiteral("C1"))
    {
        db::exec(QStringLiteral("INSERT INTO ypRk (商品大类, 商品名称, 商品规格, 商品编码, 入库数量, 合计, 已付金额, 欠款金额, 入库日期) "
                                "VALUES ('饮料', '绿茶', '500ml', ?, ?, ?, ?, ?, ?)"),
                 {code, quantity, total, paid, total - paid, when});
    }
    static void entry(const QString &when, const QString &item, double stored, const QString &handler = QStringLiteral("超级用户"))
    {
        db::exec(QStringLiteral("INSERT INTO zjsz (日期, 活动名称, 往来单位, 金额, 经手人, 备注) VALUES (?, ?, '', ?, ?, '')"),
                 {when, item, stored, handler});
    }

    // The main window of `login` on the page an entry opens.
    TFrm_shopmanage &openOn(const char *handler, const QString &login = QStringLiteral("超级用户"))
    {
        TFrm_shopmanage &w = open(login);
        w.trigger(QString::fromUtf8(handler));
        QCoreApplication::processEvents();
        return w;
    }
};
