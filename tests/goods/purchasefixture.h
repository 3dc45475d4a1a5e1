// The main window with the purchase page and the supplier debt windows in place, a clock
// the test sets, and small helpers for purchase lines.
#pragma once
#include "linepagefixture.h"
#include "goods/USPXXXX.h"
#include "goods/purchaseentry.h"
#include "goods/purchaselist.h"
#include "goods/purchasepage.h"
#include "goods/registration_purchasing.h"
#include "goods/purchasing.h"
#include "platform/clock.h"
#include "platform/settings.h"
#include "widgets/goodscascade.h"
#include "widgets/listgrid.h"
#include "widgets/periodfilter.h"
#include "widgets/staffcombo.h"
#include "ui_purchaseentry.h"
#include "ui_purchaselist.h"
#include "ui_purchasepage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

// Seed goods: 青山老窖 6901263792834 (price 250), 清心绿茶 6908221421234 (1.8).
inline const QString Liquor = QStringLiteral("6901263792834");
inline const QString Tea = QStringLiteral("6908221421234");

class PurchaseTest : public LinePageTest<PurchasePage> {
protected:
    PurchaseTest() : LinePageTest("SBCgjhClick", "MenuItem2Click") {}

    void SetUp() override
    {
        MainWindowTest::SetUp();
        goods::registerPurchasingWindows();
    }
    void TearDown() override
    {
        TFrmSPXXXX::resetInstance();
        MainWindowTest::TearDown();
    }

    // Types the goods, quantity, price and supplier as the operator does; paid stays as the
    // page fills it unless given.
    static void enter(PurchasePage &p, const QString &code, const QString &quantity, const QString &price,
                      const QString &supplier = {}, const QString &paid = {})
    {
        entry(p).Com_number->setEditText(code);
        entry(p).Com_Ghs->setEditText(supplier);
        entry(p).Edit_productcount->setText(quantity);
        entry(p).Edit_productmoney->setText(price);
        if (!paid.isEmpty())
            entry(p).Edit_sumYF->setText(paid);
    }

    // A purchase line written straight into the table.
    static qint64 line(const QString &supplier, double quantity, double total, double paid, const QString &date = "2026-12-01",
                       const QString &code = Tea, const QString &purchaser = "超级用户")
    {
        QSqlQuery q = db::exec("INSERT INTO ypRk (商品大类, 商品名称, 商品规格, 商品编码, 入库单价, 入库数量, 合计, 已付金额, 欠款金额, "
                               "供货商, 入库人, 入库日期) SELECT 商品大类, 商品名称, 商品规格, 商品编码, ?, ?, ?, ?, ?, ?, ?, ? "
                               "FROM spxx WHERE 商品编码 = ?",
                               {quantity == 0 ? 0.0 : qAbs(total / quantity), quantity, total, paid, total - paid, supplier, purchaser,
                                date, code});
        return q.lastInsertId().toLongLong();
    }

    // 入库数量, 入库单价, 合计, 已付金额, 欠款金额, 供货商 of a line.
    static QVariantList stored(qint64 id)
    {
        QSqlQuery q = db::exec("SELECT 入库数量, 入库单价, 合计, 已付金额, 欠款金额, 供货商 FROM ypRk WHERE ID = ?", {id});
        if (!q.next())
            return {};
        return {q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble(), q.value(4).toDouble(),
                q.value(5).toString()};
    }
    static qint64 lastLineId() { return db::scalar("SELECT max(ID) FROM ypRk").toLongLong(); }
};
