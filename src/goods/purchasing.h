// Single purchase and purchase-return lines, the suppliers they name, what the shop owes each
// supplier, and the repayment of those debts line by line; the rules the purchase page's
// entry and list share: typed amounts, signs, offsets, and what the list shows for a period.
#pragma once
#include "goods/linelists.h"
#include "goods/stock.h"
#include "platform/money.h"
#include "platform/numbers.h"
#include "widgets/sqlcondition.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <type_traits>

class QLineEdit;

namespace purchasing {

// The word that marks a supplier row of the repayment log.
inline constexpr const char *SupplierRepaymentKind = "还供货商款";
// The longest note a purchase line (ypRk.备注) and a repayment row (hkjl.bz) keep.
inline constexpr int NoteLength = 50;
inline constexpr int RepaymentNoteLength = 50;

// ---- suppliers -------------------------------------------------------------------------

// The registered suppliers (KhGHS rows of type "2"), in the order they were added.
QStringList supplierNames();
// The registered suppliers whose name contains `text`.
QStringList supplierNamesContaining(const QString &text);
// Adds a supplier row (name and type only) unless one of that name exists. Returns whether
// it added. Call inside the transaction of the line that names the supplier.
bool ensureSupplier(const QString &name);

// What the shop owes the supplier: the sum of the debts of its lines as stored (returns lower
// it), to every decimal they hold; 0 for a supplier without lines.
double supplierDebt(const QString &supplier);
// The same without one line (the line being edited).
double supplierDebtWithout(const QString &supplier, qint64 lineId);
// Whether any supplier's lines leave a debt other than 0.
bool anySupplierOwed();

// The unit price of the latest purchase (not return) of the goods: from this supplier,
// else from lines without supplier, else from any supplier. None when never purchased.
std::optional<double> lastPurchasePrice(const QString &code, const QString &spec, const QString &supplier);

// ---- lines -------------------------------------------------------------------------------

// A line as stored: a return carries negative quantity, total, paid and debt and a positive
// unit price.
struct Line : stock::GoodsKey {
    double unitPrice = 0;
    double quantity = 0;
    double total = 0;
    double paid = 0;
    double debt = 0;
    QString supplier;
    QString purchaser;
    QDate date;
    // The date as a stored line holds it, written in place of `date` when not empty: a line
    // rewritten with its day unchanged keeps its stored date and time.
    QString storedDate;
    QString note;
};

// Adds the supplier when new and appends the line, in one transaction. Returns the line's id.
qint64 addLine(const Line &line);
// Adds the supplier when new and rewrites the line (its bill number stays), in one
// transaction. AppError when the line no longer exists; nothing is written then.
void updateLine(qint64 id, const Line &line);
// Deletes the lines in one transaction.
void deleteLines(const QList<qint64> &ids);

// The stored goods, quantity, debt and supplier of a line; none when it no longer exists.
struct Stored {
    QString code, spec;
    double quantity = 0;
    double debt = 0;
    QString supplier;
};
std::optional<Stored> storedLine(qint64 id);

// ---- entering a line -------------------------------------------------------------------

// An amount typed into the purchase or sales entry: a number as the counter staff type it
// (full-width stops and digits count), never below 0, within what a money box takes and with
// no more than `decimals` decimals (Numbers::parseMoney; the purchase side keeps six). None
// for anything else.
std::optional<double> enteredAmount(const QString &text, int decimals = Numbers::MoneyDecimals);
// The amount a box of an entry stands for: the stored one while the box still shows it (an
// amount of 0 or above within the rule, whatever its decimals), else enteredAmount of its text.
// A box that gets none tells it with Numbers::amountRefusal.
std::optional<double> boxAmount(const QLineEdit *box, int decimals = Numbers::MoneyDecimals);
// A quantity while it is typed into the purchase or sales entry: a number of 0 or more within
// what a money box takes, with the decimals it is typed with (the save checks its range).
std::optional<double> enteredCount(const QString &text);
// Whether a typed amount is only begun ("" or a lone stop): no number yet, not a wrong one.
bool stillTyping(const QString &text);
// A debt as the page shows it: as summed from the stored debts, in plain digits.
QString debtText(double debt);

// A line entered with positive amounts as it is stored: a return negates quantity, total,
// paid and debt; the unit price stays positive.
Line signedLine(Line entered, bool isReturn);

// What the supplier refunds of a returned total when the return offsets what the shop owes
// him (above 0): the total above the debt, nothing when the debt takes it all. Both count as
// they stand, the debt to every decimal it is stored with: 30.37035 against 30 refunds
// 0.37035, 30 against 10.0000006 refunds 19.9999994.
ExactAmount refundAfterOffset(double total, double owed);

// ---- the purchase list --------------------------------------------------------------------

// What the list shows: purchases only (Entries), purchases and returns together (both in
// purchase mode), or returns only (return mode).
using ListKind = linelists::Kind;
// "采购进货记录", "采购进货和退货记录", "采购退货记录".
QString listKindWord(ListKind kind);

// The list's statement: the columns under the names the entry reads a clicked row back by
// (a return list shows quantities and totals as positive numbers beside the stored ones),
// the lines of the kind that pass `filter`, newest first. Its values are `filter`'s.
QString listStatement(ListKind kind, const SqlCondition &filter);


// ---- repayment ---------------------------------------------------------------------------

// A ticked line in the order the operator sees it, and the part of a repayment it takes: the
// debts as stored, to every decimal they hold, so that a line or bill paid whole owes exactly
// nothing after (the suppliers' lines and the members' bills repay alike).
template <class Amount> struct Owing {
    qint64 id = 0;
    Amount debt;
};
template <class Amount> struct Part {
    qint64 id = 0;
    Amount amount;
};
using Owed = Owing<ExactAmount>;
using Payment = Part<ExactAmount>;

// Spreads `amount` over the lines in order: a line whose debt the rest covers is paid in
// full, the line where the rest runs out is paid in part, lines with a negative debt
// (returns) are passed over. The parts add up to the amount while the lines owe that much.
template <class Amount> QList<Part<Amount>> spread(const QList<Owing<Amount>> &lines, std::type_identity_t<Amount> amount)
{
    QList<Part<Amount>> out;
    Amount rest = amount;
    for (const Owing<Amount> &line : lines) {
        if (rest == Amount())
            break;
        if (line.debt <= Amount())
            continue; // a return lowers the total ticked but takes no payment
        if (rest >= line.debt) {
            out << Part<Amount>{line.id, line.debt};
            rest -= line.debt;
        } else {
            out << Part<Amount>{line.id, rest};
            rest = Amount();
        }
    }
    return out;
}

// Moves each payment from the line's debt to its paid amount, clears its tick and logs it
// as a supplier row of the repayment log (the amount applied), all in one transaction.
struct RepaymentInfo {
    QDate date;
    QString handler;
    QString note;
};
void repay(const QList<Payment> &payments, const RepaymentInfo &info);

// Clears the repayment ticks of every purchase line (the ticked ones are found through their
// own index).
void clearTicks();
void setTick(qint64 lineId, bool ticked);
// Ticks or clears many lines through one prepared statement, in one transaction.
void setTicks(const QList<qint64> &lineIds, bool ticked);

}
