/*
 * Prints stored bills either through the report host or as fixed receipts, one bill at a time or
 * in a batch. PrintBill and PrintBatch read the style and copy count from the settings, then call
 * the matching printer once per copy until one fails. The report paths fill the host's three data
 * sets with lines, members and bill headers, load a template, set the header texts and hand the
 * report to outputReport. The fixed style bypasses the host and builds its receipt in the receipts
 * code.
 */
#include "checkout/billprint.h"

#include "checkout/receiptprint.h"
#include "core/Udjdy.h"
#include "core/Udysz.h"
#include "core/printcopies.h"
#include "platform/database.h"
#include "platform/money.h"
#include "platform/settings.h"
#include "widgets/instances.h"
#include "widgets/uiservices.h"

#include <QComboBox>

namespace billprint {
namespace {

const QString Sys = QStringLiteral("Sys");
const QString WalkIn = QStringLiteral("000");

// The bill's line list as the reports read it.
const QString LineColumns = QStringLiteral(
    "SELECT id, 单据号, 是否出库, 商品大类, 商品名称, 商品规格, 商品编码, 出库单价 AS 单价, 折扣率, 折后单价, "
    "出库数量 AS 数量, 合计, 出库日期 AS 出货日期, 客户, 出库人 AS 出货人, 备注, fagth FROM ypck ");
// The column names a caller may sort by. They must match the names and aliases that LineColumns
// selects, so a column added there is sortable only once it is listed here too.
const QStringList Orderable = {QStringLiteral("id"),     QStringLiteral("单据号"),   QStringLiteral("是否出库"), QStringLiteral("商品大类"),
                               QStringLiteral("商品名称"), QStringLiteral("商品规格"), QStringLiteral("商品编码"), QStringLiteral("单价"),
                               QStringLiteral("折扣率"),   QStringLiteral("折后单价"), QStringLiteral("数量"),     QStringLiteral("合计"),
                               QStringLiteral("出货日期"), QStringLiteral("客户"),     QStringLiteral("出货人"),   QStringLiteral("备注"),
                               QStringLiteral("fagth")};

// A column name can't be bound as a parameter, so the caller's text is only compared with
// Orderable and the listed name goes into the SQL. A column of " ID " with descending false sorts
// by id ascending. For other columns, the trailing id DESC puts the newest line first among equal
// values.
QString orderBy(const LineOrder &order)
{
    for (const QString &c : Orderable)
        if (c.compare(order.column.trimmed(), Qt::CaseInsensitive) == 0)
            return QStringLiteral(" ORDER BY ") + db::quoteName(c) + (order.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC")) +
                   QStringLiteral(", id DESC");
    // Reached when the column is empty or not in Orderable.
    return QStringLiteral(" ORDER BY id DESC");
}

// The template of a bill: the walk-in variant when the customer is the walk-in card.
QString templateFor(bool custom, const QString &customer)
{
    const bool walkIn = customer.trimmed() == WalkIn;
    if (custom)
        return walkIn ? QStringLiteral("HYSJDJWK.chm") : QStringLiteral("HYSJDJ.chm");
    return walkIn ? QStringLiteral("HYXSDJWK.chm") : QStringLiteral("HYXSDJ.chm");
}

bool printOneBill(const BillPrint &bill, bool custom, QWidget *parent)
{
    const IniFile ini;
    const QString number = bill.billNumber.trimmed();
    Tfpreview &host = fpreview();
    // The host object outlives this call, so both modes are set on each print instead of relying
    // on what an earlier one left.
    host.PurchaseMode = 0;
    host.SalesMode = 0;
    host.RMDBDataSet1 = report::DataSet::fromSql(LineColumns + QStringLiteral("WHERE 单据号 = ?") + orderBy(bill.order), {number});
    QString customer = host.RMDBDataSet1.value(0, QStringLiteral("客户")).toString();
    // A bill without lines has no customer in the first data set, so the customer is taken from
    // the bill's header. The member data, the template choice and the debt sums below all depend
    // on it.
    if (host.RMDBDataSet1.rowCount() == 0)
        customer = db::scalar(QStringLiteral("SELECT 客户 FROM ypckfb WHERE 单据号 = ? ORDER BY ID LIMIT 1"), {number}).toString();
    host.RMDBDataSet2 = report::DataSet::fromSql(QStringLiteral("SELECT * FROM HYXX WHERE PeoHYcode = ?"), {customer});
    host.RMDBDataSet3 = report::DataSet::fromSql(QStringLiteral("SELECT * FROM ypckfb WHERE 单据号 = ?"), {number});

    report::Report &r = host.RMReport1;
    // The template has to be loaded before any text is set, because the header and debt fields
    // filled below belong to it.
    if (!host.LoadReport(r, templateFor(custom, customer)))
        return false;
    host.FillCheckoutHeader(r, bill.operatorName, custom);
    // The customer's debt on his other bills, and in all, as the exact sums of the stored debts.
    // Only bills that owe count, so both sums read the open bills' index instead of every bill
    // of the card (the walk-in card has hundreds of thousands); the total is empty, as a sum
    // over no bill, for a card without any.
    r.setText(QStringLiteral("mwqqk"),
              db::exactSum(QStringLiteral("SELECT 欠款金额 FROM ypckfb WHERE 客户 = ? AND 欠款金额 <> 0 AND 单据号 <> ?"), {customer, number})
                  .toText());
    const bool anyBill = db::scalar(QStringLiteral("SELECT 1 FROM ypckfb WHERE 客户 = ? LIMIT 1"), {customer}).isValid();
    // With 30 owed on this bill and 20 on another, mwqqk shows 20 and Mljqk shows 50.
    r.setText(QStringLiteral("Mljqk"),
              anyBill ? db::exactSum(QStringLiteral("SELECT 欠款金额 FROM ypckfb WHERE 客户 = ? AND 欠款金额 <> 0"), {customer}).toText()
                      : QString());
    return outputReport(r, ini, parent);
}

bool printBatch(const BatchPrint &batch, bool custom, QWidget *parent)
{
    IniFile ini;
    Tfpreview &host = fpreview();
    host.PurchaseMode = 0;
    host.SalesMode = 0;
    host.IniFile = &ini; // the batch title's shop name; the host forgets it after the print
    // The lines of one bill stay together, so each bill comes out on pages of its own.
    if (batch.scope == BatchScope::Member) {
        // The three data sets are limited to the same card. Only lines with 是否出库 = 1 are read,
        // unlike the single bill print, which takes every line of its bill.
        const QString card = batch.card.trimmed();
        host.RMDBDataSet1 = report::DataSet::fromSql(
            LineColumns + QStringLiteral("WHERE 客户 = ? AND 是否出库 = 1 ORDER BY 出货日期 DESC, 单据号 DESC, id DESC"), {card});
        host.RMDBDataSet2 = report::DataSet::fromSql(QStringLiteral("SELECT * FROM HYXX WHERE PeoHYcode = ?"), {card});
        host.RMDBDataSet3 = report::DataSet::fromSql(QStringLiteral("SELECT * FROM ypckfb WHERE 客户 = ?"), {card});
    } else {
        host.RMDBDataSet1 = report::DataSet::fromSql(
            LineColumns + QStringLiteral("WHERE 是否出库 = 1 ORDER BY 客户 DESC, 出货日期 DESC, 单据号 DESC, id DESC"));
        host.RMDBDataSet2 = report::DataSet::fromSql(QStringLiteral("SELECT * FROM HYXX"));
        host.RMDBDataSet3 = report::DataSet::fromSql(QStringLiteral("SELECT * FROM ypckfb"));
    }
    // One template serves the whole run, chosen by the customer of the first row. For everyone,
    // the rows are sorted by 客户 descending, so with lines of cards "000" and "8001" the first row
    // is "8001" and the member template is loaded.
    const QString customer = host.RMDBDataSet1.value(0, QStringLiteral("客户")).toString();
    report::Report &r = host.RMReport3;
    if (!host.LoadReport(r, templateFor(custom, customer))) {
        // ini is a local variable, so the host must not keep its address once this function
        // returns.
        host.IniFile = nullptr;
        return false;
    }
    host.FillCheckoutHeader(r, batch.operatorName, false);
    return outputReport(r, ini, parent);
}

bool printFixed(const BillPrint &bill, QWidget *parent)
{
    // Only the settled receipt uses bill.shown; a reprint is built from the bill number alone. The
    // line order in bill.order has no effect on either.
    const receipts::SaleReceipt r = bill.kind == BillPrintKind::Settled
                                        ? receipts::settledBillReceipt(bill.billNumber, bill.shown)
                                        : receipts::reprintReceipt(bill.billNumber);
    return receipts::PrintSaleReceipt(r, parent);
}

}

QString printStyle(const IniFile &ini)
{
    QString box;
    // existing() is used so that reading the style does not create the dialog. The box is found by
    // its object name, so renaming comdyfs in the form would silently leave the fallback empty.
    if (TFrmDysz *settings = instances::existing<TFrmDysz>())
        if (auto *styles = settings->findChild<QComboBox *>(QStringLiteral("comdyfs")))
            box = styles->currentText();
    return ini.readString(Sys, QStringLiteral("topdyfs"), box);
}

int printCopies(const IniFile &ini) { return printcopies::fromStored(ini.readString(Sys, QStringLiteral("topdysl"), QStringLiteral("1"))); }

Style styleOf(const QString &style)
{
    // 小票 is tested first, so a style that holds 自定义 without 小票 still prints the sales bill.
    if (!style.contains(QStringLiteral("小票")))
        return Style::SalesBill;
    if (style.contains(QStringLiteral("自定义")))
        return Style::CustomReceipt;
    return Style::FixedReceipt;
}

bool outputReport(report::Report &report, const IniFile &ini, QWidget *parent)
{
    Tfpreview &host = fpreview();
    if (ini.readBool(Sys, QStringLiteral("topzjdy"), false))
        return host.PrintReport(report);
    // After a preview the result is true whether or not the operator printed from it, so a run of
    // several copies goes on to the next one.
    host.ShowReport(report);
    return true;
}

bool PrintSaleBill(const BillPrint &bill, QWidget *parent) { return printOneBill(bill, false, parent); }

bool PrintCustomReceipt(const BillPrint &bill, QWidget *parent) { return printOneBill(bill, true, parent); }

void PrintBill(const BillPrint &bill, int copies, QWidget *parent)
{
    // The style is read once, so all copies of a run come out alike even if the settings change
    // meanwhile.
    const Style style = styleOf(printStyle(IniFile()));
    for (int i = 0; i < copies; ++i) {
        bool printed = false;
        switch (style) {
        case Style::SalesBill:
            printed = PrintSaleBill(bill, parent);
            break;
        case Style::CustomReceipt:
            printed = PrintCustomReceipt(bill, parent);
            break;
        case Style::FixedReceipt:
            printed = printFixed(bill, parent);
            break;
        }
        if (!printed)
            break;
    }
}

void PrintBill(const BillPrint &bill, QWidget *parent) { PrintBill(bill, printCopies(IniFile()), parent); }

bool PrintSaleBillBatch(const BatchPrint &batch, QWidget *parent) { return printBatch(batch, false, parent); }

bool PrintCustomReceiptBatch(const BatchPrint &batch, QWidget *parent) { return printBatch(batch, true, parent); }

bool PrintBatch(const BatchPrint &batch, QWidget *parent)
{
    if (batch.scope == BatchScope::Member && batch.card.trimmed().isEmpty()) {
        ui::showMessage(QStringLiteral("请先选择会员，再批量打印！"), QString(), parent);
        return false;
    }
    const IniFile ini;
    const Style style = styleOf(printStyle(ini));
    const int copies = printCopies(ini);
    for (int i = 0; i < copies; ++i) {
        // Starts as true because the fixed style may have no listed bills, which is not a failure.
        bool printed = true;
        switch (style) {
        case Style::SalesBill:
            printed = PrintSaleBillBatch(batch, parent);
            break;
        case Style::CustomReceipt:
            printed = PrintCustomReceiptBatch(batch, parent);
            break;
        case Style::FixedReceipt:
            // Each copy runs through the whole list: bills A and B with two copies print as A, B,
            // A, B. A failed receipt ends this loop, and the check after the switch then ends the
            // run.
            for (const QString &number : batch.listedBills)
                if (!(printed = receipts::PrintSaleReceipt(receipts::reprintReceipt(number), parent)))
                    break;
            break;
        }
        if (!printed)
            break;
    }
    // True means the run was started, even if a copy failed; only a missing card returns false.
    return true;
}

}
