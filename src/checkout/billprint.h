// Printing stored checkout bills in the style the print settings choose: through the report
// engine as a sales bill (HYXSDJ.chm, walk-in HYXSDJWK.chm) or as a custom receipt
// (HYSJDJ.chm, walk-in HYSJDJWK.chm), or as the fixed receipt on the receipt printer. The
// settlement prints a bill just committed, the consumption window reprints a listed bill and
// batch-prints a member's bills or everyone's. Nothing here writes: the data are committed
// before anything prints, and a printer failure never touches them.
#pragma once
#include "checkout/receipt.h"

#include <QString>
#include <QStringList>

class IniFile;
class QWidget;

namespace report {
class Report;
}

namespace billprint {

// The print style [Sys] topdyfs; when the key is missing, the style box of the print and
// device settings dialog (empty until that dialog was first shown).
QString printStyle(const IniFile &ini);
// Copies per print run, [Sys] topdysl (default 1; 0 or less prints nothing; a count beyond
// what the print settings take, or no whole number, one).
int printCopies(const IniFile &ini);

// A style without "小票" prints the sales bill, one with "小票" and "自定义" the custom
// receipt, any other the fixed receipt.
enum class Style { SalesBill, CustomReceipt, FixedReceipt };
Style styleOf(const QString &style);

// A report of the print host printed at once without a dialog when [Sys] topzjdy is set,
// else shown in the preview, from which the operator prints. False when nothing could print.
bool outputReport(report::Report &report, const IniFile &ini, QWidget *parent = nullptr);

// Which receipt a fixed-style print makes of the bill.
enum class BillPrintKind {
    Settled, // just settled at the checkout: its payment method, change and discount
    Reprint, // a stored bill printed again: its amount columns
};

// The order of the bill's lines on the report: a column of the bill's line list (id,
// 商品名称, 数量, 合计, 出货日期 …) as the list shows it sorted; empty: newest line first.
struct LineOrder {
    QString column;
    bool descending = true;
};

struct BillPrint {
    QString billNumber;
    BillPrintKind kind = BillPrintKind::Settled;
    QString operatorName; // the bill's "开单人"
    // A settled bill's fixed receipt: what the checkout form and the payment dialog showed.
    receipts::CheckoutShown shown;
    LineOrder order;
};

// Prints the bill `copies` times in the configured style. A missing template is named in a
// message and nothing prints; a failed copy ends the run, so its message shows once.
void PrintBill(const BillPrint &bill, int copies, QWidget *parent = nullptr);
// The same with [Sys] topdysl copies.
void PrintBill(const BillPrint &bill, QWidget *parent = nullptr);

// One bill through the report engine: every line of the bill (issued or not), its header and
// member, the shop's name, phone and address, the customer's debt on his other bills
// (mwqqk) and in all (Mljqk), the operator (mkdr). False when nothing printed.
bool PrintSaleBill(const BillPrint &bill, QWidget *parent = nullptr);
bool PrintCustomReceipt(const BillPrint &bill, QWidget *parent = nullptr);

// Batch prints: every issued line of one member, or of every customer, in one run of the
// batch report (a page per bill); the fixed style prints the fixed receipt of each bill of
// `listedBills` (the bills the window lists, in their order) instead.
enum class BatchScope { Member, Everyone };
struct BatchPrint {
    BatchScope scope = BatchScope::Member;
    QString card; // the member shown (Member scope)
    QStringList listedBills;
    QString operatorName;
};
// "请先选择会员，再批量打印！" and false when the member scope has no card; else prints
// [Sys] topdysl copies in the configured style and returns true.
bool PrintBatch(const BatchPrint &batch, QWidget *parent = nullptr);
bool PrintSaleBillBatch(const BatchPrint &batch, QWidget *parent = nullptr);
bool PrintCustomReceiptBatch(const BatchPrint &batch, QWidget *parent = nullptr);

}
