// Whole purchase and purchase-return bills entered line by line: the bill numbers, the lines
// staged in ypRktemp while a bill is entered, the totals and the return offset the batch form
// keeps in step, and the commit that moves a finished bill into the purchase lines at once.
#pragma once
#include "platform/money.h"

#include <QList>
#include <QString>
#include <optional>

namespace batchbill {

// The category of the hint row the form keeps at the end of a bill's lines. The row lives in
// the form only; staged lines never carry it, and every reader passes it over all the same.
inline constexpr const char *Placeholder = "下拉选择商品";

// ---- bill numbers -----------------------------------------------------------------------

// The text shown when the day's numbers are used up.
QString numbersUsedUpText();

// The next purchase bill number: today's date "yyyyMMdd" (the injectable clock), a daily
// sequence of four digits from "0001" over the numbers of ypRk and ypRktemp (so a bill still
// being entered or abandoned keeps its number), and a random capital letter. The 9999th
// bill is the day's last: a further one raises AppError(numbersUsedUpText()). Numbers of the
// day in another form are passed over.
QString NextBillNumber();

// ---- staged lines -----------------------------------------------------------------------

// A line of a bill as staged (a return carries negative quantity and total, a positive price).
struct Line {
    qint64 id = 0;
    QString category, name, spec, code;
    QString date; // "yyyy-MM-dd"
    double quantity = 0;
    double price = 0;
    double total = 0;
    double paid = 0;
    double debt = 0;
    QString supplier, purchaser, bill, note;
};

// The staged lines of a bill in the order they were staged: the purchase lines (quantity 0
// or more) or the return lines.
QList<Line> stagedLines(const QString &bill, bool returns);
// Appends a line and returns its id; updates a line in place (its id given).
qint64 stageLine(const Line &line);
void restageLine(const Line &line);
// Deletes staged lines in one transaction.
void unstageLines(const QList<qint64> &ids);
// The stored lines of a bill become its staged lines, in one transaction; a stale staged copy
// of the same number is dropped first.
void stageStoredBill(const QString &bill);

// Gives a purchase line entered singly (without a bill number) a number, or takes it back
// (an empty number).
void setLineBillNumber(qint64 lineId, const QString &bill);
// A number given to a single line for an edit that was cancelled: the line has none again and
// the staged copy made under it goes too (no one could reach it again), in one transaction.
void takeNumberBack(qint64 lineId, const QString &bill);

// What the shop owes the supplier outside this bill: the debts of its purchase lines whose
// number is another (or none), as stored, to every decimal they hold.
double supplierDebtOutside(const QString &supplier, const QString &bill);

// ---- totals and checks --------------------------------------------------------------------

// A bill's amounts count to the six decimals the purchase side keeps (Money6): a total or a
// paid amount is booked as it is typed, and the lines' parts add up to it.

// A return against a supplier owed `debt`: the supplier refunds only what exceeds the debt,
// the rest offsets it. Both count to six decimals, the debt cut to the millionth below it (a
// stored 10.0000006 offsets 10); a debt of 0 or less offsets nothing.
struct ReturnSplit {
    double refund = 0;
    double offset = 0;
};
ReturnSplit applyReturnOffset(double total, double debt);

// The bill's debt from the total and the paid amount: the difference when the paid amount is
// below the total, else 0.
double debtOf(double total, double paid);

// The three lines of the supplier's debt label, joined by "\r".
QString debtLabel(bool returns, double debtBase, double billDebt);

// A typed total below the lines' sum is taken off the first lines in list order: each line it
// covers drops to 0, the first it does not cover drops by the rest (a return's magnitude
// drops). Quantities and prices stay. `totals` are the lines' stored totals; the result the
// totals after the cut. None when the typed total exceeds the sum (the form refuses it).
std::optional<QList<double>> cutToTypedTotal(const QList<double> &totals, double typedTotal, bool returns);

// The paid amount spread over the lines in list order: a bill paid in full pays every line;
// otherwise each line the rest covers is paid in full, the line where it runs out in part
// and every later line is owed (a return's lines are refunded, then offset).
struct Payment {
    Money6 paid;
    Money6 debt;
};
QList<Payment> spreadPaid(const QList<double> &totals, double paid, bool partlyPaid, bool returns);

// ---- the commit ---------------------------------------------------------------------------

// What the form collected: the lines of its mode in list order with their final totals, the
// paid (refunded) amount, the supplier and the remark.
struct Bill {
    QString number;
    bool returns = false;
    bool edit = false;    // a stored bill is replaced
    QList<Line> lines;    // ids, quantities and totals as the form holds them
    double paid = 0;
    bool partlyPaid = false;
    QString supplier;
    QString note;
};

// Moves the bill into ypRk in one transaction: the lines of the form's mode signed, with the
// supplier, the remark and their share of the paid amount; the lines of the other mode as
// staged; an edited bill's stored lines replaced; a new supplier registered; the staged lines
// cleared. A failure leaves ypRk and ypRktemp as they were.
void commit(const Bill &bill);

}
