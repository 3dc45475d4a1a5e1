// The fixed-style sale receipt: one model of what a receipt shows, filled from a stored
// bill (its header, its lines and its member), and its layouts for a serial receipt
// printer, a printer on a parallel port (GBK bytes, 58 or 76 mm paper) and a printer
// driven through the system's printing (texts at places on the page). Two kinds exist:
// the receipt of a bill just settled at the checkout and the reprint of a stored bill;
// they differ in a few lines.
#pragma once
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

class IniFile;

namespace receipts {

// The payment dialog's methods, numbered as it numbers them.
enum class Method { Cash = 0, StoredValue = 1, CustomerScanWx = 2, CustomerScanAli = 3, MerchantScan = 4, BankCard = 5, Combined = 6 };

struct ReceiptLine {
    QString name;
    double quantity = 0;  // negative on a return line of a settled bill; a reprint shows absolute values
    double listPrice = 0; // 出库单价, before discount
    double price = 0;     // 折后单价
    double total = 0;     // 合计
};

// One amount column of a stored bill, as the reprint names it ("现金", "储值卡", "银行", …).
struct PaidColumn {
    QString name;
    double amount = 0;
};

struct SaleReceipt {
    bool reprint = false;
    bool isReturn = false;
    QString cashier;
    QString billNumber;
    QDate billDate;
    QDateTime printedAt;
    // The member: card, the price multiplier of the member's level, name, level, stored
    // value and points, as texts.
    QString card, discount, memberName, level, balance, memberPoints;
    QString billPoints;
    QList<ReceiptLine> lines; // newest first
    // The amount on the total line: what was paid or refunded (settled bill), the bill's
    // total (reprint). The settled bill's as the checkout form shows it in `amountText`.
    double amount = 0;
    QString amountText;

    // How a settled bill was paid, as the payment dialog showed it at OK.
    Method method = Method::Cash;
    QString tendered;   // cash: the amount handed over (edfkje)
    QString change;     // cash: the change (Edzlje); combined: the change (LHEDZLJE)
    QString storedPart; // combined: the stored-value part (LHEDCZKJZ)
    QString cashPart;   // combined: the cash part (LHEDXJJZ)
    QString wallet;     // merchant scan: "wx" or "zfb"

    // A reprint's amount columns in the reprint's order (those the bill holds a value in).
    QList<PaidColumn> columns;
};

// What the checkout form and the payment dialog show of a bill just settled: the member's
// labels (card, discount, name, level), the bill's points label, the paid box and the
// payment dialog's boxes, all as texts. The receipt prints them as they read.
struct CheckoutShown {
    QString card;       // Lhykh
    QString discount;   // lblhyzk: the member's discount (empty: the one of the member's level)
    QString memberName; // lhyxm (empty: the member's stored name)
    QString level;      // lhydj (empty: the member's stored level)
    QString billPoints; // labjf (empty: the bill's stored points)
    QString amount;     // Edhjje: what was paid or refunded (empty: the bill's stored amount)
    Method method = Method::Cash;
    QString wallet;     // merchant scan
    QString tendered, change;                   // cash: edfkje, Edzlje
    QString storedPart, cashPart, combinedChange; // combined: LHEDCZKJZ, LHEDXJJZ, LHEDZLJE
};

// The receipt settings of section [Sys], read afresh for every receipt.
struct ReceiptSettings {
    QString title1, title2;   // topdj1, topdj2
    QString footer1, footer2; // topdj3, topdj4
    bool stampGap = false;    // topdj6: blank space at the top for an invoice stamp
    bool wide = false;        // topdj9 other than 0: 76 mm paper, else 58 mm
    bool listPrices = false;  // topdj12: list prices and the cumulative saving
    static ReceiptSettings read(const IniFile &ini);
    static ReceiptSettings read();
};

// The receipt of a bill just settled, after its commit: the header and lines as stored
// (lines newest first, signed), the member's stored value and points as stored now, and
// everything else as the checkout showed it. AppError when the bill has no header.
SaleReceipt settledBillReceipt(const QString &billNumber, const CheckoutShown &shown);
// The reprint of a stored bill: absolute line values, the bill's date, total, points and
// amount columns, the member as stored now. AppError when the bill has no header.
SaleReceipt reprintReceipt(const QString &billNumber);

// The cumulative saving of a settled sale: the line totals at list price (their sum divided
// by the multiplier) less the amount paid, as shortest decimal text. Empty when the
// multiplier is 0, empty or no number: no saving is printed then.
QString cumulativeSaving(const SaleReceipt &r);

// The layouts. A serial receipt is a list of pieces, each sent on its own; a parallel one
// is the bytes of the port file; a drawn one is texts at (x, y) on a grid of 203 units per
// inch, 30 units a row.
QList<QByteArray> serialPieces(const SaleReceipt &r, const ReceiptSettings &s);
QByteArray parallelBytes(const SaleReceipt &r, const ReceiptSettings &s);
struct DrawnText {
    int x = 0;
    int y = 0;
    QString text;
};
QList<DrawnText> drawnTexts(const SaleReceipt &r, const ReceiptSettings &s);

}
