// The main window with the sales page in place, a clock the test sets, and small helpers for
// sales lines.
#pragma once
#include "goods/linepagefixture.h"
#include "goods/registration_purchasing.h"
#include "platform/clock.h"
#include "sales/registration_salespage.h"
#include "sales/salesentry.h"
#include "sales/saleslist.h"
#include "sales/salespage.h"
#include "ui_salesentry.h"
#include "ui_saleslist.h"
#include "ui_salespage.h"
#include "widgets/listgrid.h"
#include "widgets/staffcombo.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

// Seed goods: 清心绿茶 6908221421234 (internal code 00002, sale price 3).
inline const QString TeaCode = QStringLiteral("6908221421234");

class SalesPageTest : public LinePageTest<SalesPage> {
protected:
    SalesPageTest() : LinePageTest("SBXschClick", "MenuItem4Click") {}

    void SetUp() override
    {
        MainWindowTest::SetUp();
        goods::registerPurchasingWindows(); // the print commands
        sales::registerSalesPage();
        Clock::setNow(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
    }

    // The sales page of `login`, opened as the toolbar button opens it.
    SalesPage &openSales(const QString &login = QStringLiteral("超级用户")) { return openPage(login); }

    // Types goods, price, quantity and rate as the operator does.
    static void enter(SalesPage &p, const QString &code, const QString &price, const QString &quantity, const QString &rate,
                      const QString &customer = {}, const QString &paid = {})
    {
        // The customer first: a change of customer brings the catalogue's price back.
        entry(p).Com_Kh->setEditText(customer);
        entry(p).Edit_productNumber->setEditText(code);
        entry(p).CEdit_productmoney->setText(price);
        entry(p).CEdit_productcount->setText(quantity);
        entry(p).Edzk->setText(rate);
        if (!paid.isEmpty())
            entry(p).CEdit_sumhj->setText(paid);
    }

    // A sales line written straight into the table.
    static qint64 line(const QString &customer, double quantity, double total, double debt, const QString &bill = {},
                       const QString &shipper = "超级用户", const QString &date = "2026-12-01")
    {
        QSqlQuery q = db::exec("INSERT INTO ypck (商品大类, 商品名称, 商品规格, 商品编码, 出库单价, 出库数量, 合计, 欠款金额, 客户, 出库人, "
                               "出库日期, 单据号, 是否出库, 折扣率, 折后单价) "
                               "SELECT 商品大类, 商品名称, 商品规格, 商品编码, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1, ? FROM spxx WHERE 商品编码 = ?",
                               {qAbs(total / quantity), quantity, total, debt, customer, shipper, date, bill.isEmpty() ? QVariant() : bill,
                                qAbs(total / quantity), TeaCode});
        return q.lastInsertId().toLongLong();
    }
    static qint64 lastLineId() { return db::scalar("SELECT max(ID) FROM ypck").toLongLong(); }
};
