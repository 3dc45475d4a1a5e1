#include "goods/purchaseslip.h"

#include "core/Udjdy.h"
#include "goods/batchbill.h"
#include "goods/listprints.h"
#include "goods/purchasing.h"
#include "platform/database.h"
#include "platform/numbers.h"
#include "platform/report.h"
#include "widgets/sqlcondition.h"

namespace {

// The expressions of a purchase price or amount, in the slips and the list reports of the
// purchase page (in the shipped templates the objects Memo4, Memo19, Memo27, Memo3, hjdx, hj,
// Memo7, Memo23 and the return report's paid and owed columns hold them).
const char *const HiddenExpressions[] = {
    "[RMDBDataSet1.\"进货单价\"]",
    "[RMDBDataSet1.\"退货单价\"]",
    "[RMDBDataSet1.\"合计\"]",
    "[RMDBDataSet1.\"退货合计\"]",
    "[RMDBDataSet1.\"已付金额\"]",
    "[RMDBDataSet1.\"欠款金额\"]",
    "[CurrToBigNum(Sum(RMDBDataSet1.\"合计\",MasterData1))]",
    "[Sum(RMDBDataSet1.\"合计\",MasterData1)]",
    "[CurrToBigNum(Sum(RMDBDataSet1.\"退货合计\",MasterData1))]",
    "[Sum(RMDBDataSet1.\"退货合计\",MasterData1)]",
    "[Sum(RMDBDataSet1.\"已付金额\",MasterData1)]",
    "[Sum(RMDBDataSet1.\"欠款金额\",MasterData1)]",
};

}

void purchaseslip::hidePurchasePrices(report::Report &report)
{
    // By what an object shows, so an object renamed in the designer stays hidden.
    for (const report::ReportObject &o : report.design().objects)
        for (const char *e : HiddenExpressions)
            if (report.text(o.name).trimmed() == QString::fromUtf8(e))
                report.setText(o.name, QStringLiteral("-"));
}

bool purchaseslip::PrintBillSlip(const BillSlip &slip)
{
    Tfpreview &host = fpreview();
    host.PurchaseMode = slip.returns ? 2 : 1;
    host.SalesMode = 0;
    // The lines under the names of the purchase list, with their bill number for the header.
    const SqlCondition bill = SqlCondition::equals(QStringLiteral("单据号"), slip.bill);
    const QString lines = slip.returns
        ? purchasing::listStatement(purchasing::ListKind::Returns, bill)
        : QStringLiteral("SELECT ID AS id, 商品大类, 商品名称, 商品规格, 商品编码, 入库日期 AS 进货日期, 入库数量 AS 进货数量, "
                         "入库单价 AS 进货单价, 合计, 已付金额, 欠款金额, 供货商, 入库人 AS 进货人, 单据号, 备注 FROM ypRk "
                         "WHERE 入库数量 >= 0") + bill.andClause() + QStringLiteral(" ORDER BY ID");
    host.RMDBDataSet1 = report::DataSet::fromSql(lines, bill.values);
    host.RMDBDataSet1.table = QStringLiteral("ypRk");
    host.RMDBDataSet2 = report::DataSet::fromSql(QStringLiteral("SELECT * FROM KhGHS WHERE PeoType = '2'"));

    report::Report &r = host.RMReport1;
    if (!host.LoadReport(r, slip.returns ? QStringLiteral("CGTHDJ.chm") : QStringLiteral("CGDJ.chm")))
        return false;
    if (r.hasObject(QStringLiteral("mwqqk")))
        r.setText(QStringLiteral("mwqqk"),
                  db::exactSum(QStringLiteral("SELECT 欠款金额 FROM ypRk WHERE 供货商 = ? AND (单据号 <> ? OR 单据号 IS NULL)"),
                                      {slip.supplier, slip.bill})
                      .toText());
    if (r.hasObject(QStringLiteral("Mljqk")))
        r.setText(QStringLiteral("Mljqk"),
                  db::exactSum(QStringLiteral("SELECT 欠款金额 FROM ypRk WHERE 供货商 = ?"), {slip.supplier}).toText());
    host.FillCheckoutHeader(r, slip.operatorName);
    if (slip.hidePurchasePrices)
        hidePurchasePrices(r);
    host.BillNo = slip.bill;
    host.ShowReport(r);
    return true;
}
