// The lines of the bill open at the checkout: the checks a line passes before it is stored,
// the line as it is written (negative on a return), its insert, rewrite and deletion, the
// bill's total, and the copy of the bill's lines taken when the checkout opens so that
// leaving without settling can put them back. Every line is stored at once, pending
// (是否出库 0) until the bill is settled.
#pragma once
#include "platform/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

namespace checkoutlines {

enum class Mode { Sale = 1, Return = 2 };

// The entry boxes as the cashier left them.
struct Entry {
    QString code;       // the goods code being entered (a scale bar code's goods part)
    QString spec;       // the spec chosen
    QString quantity;   // possl
    QString listPrice;  // EdYJ
    QString discount;   // EDZK
    QString discounted; // Edzhdj (empty counts "0")
    QString handler;    // Com_chr
    QDate date;         // cEdit_Date; an invalid date counts as none
    QString card;       // the member's card
    QString billNumber; // posdjh
};

// ---- refusals, each the message shown, none when the step may go on --------------------

// A new sale line beyond stock (only while selling beyond stock is refused): the stock
// figure shown (empty: the goods are unknown) against the quantity typed. The quantity is
// read as a number before it is compared.
std::optional<QString> addStockRefusal(const QString &stockText, const QString &quantity);
// An edited sale line may take the stock and the line's own quantity.
std::optional<QString> editStockRefusal(const QString &stockText, const QString &quantity, double lineQuantity);

// The goods of the catalogue with this code and spec: category and name.
struct Goods {
    QString category;
    QString name;
};
std::optional<Goods> catalogueGoods(const QString &code, const QString &spec);

// Date, quantity, discounted price, list price and discount, in this order.
std::optional<QString> entryRefusal(const Entry &entry, Mode mode);

// ---- the line as stored ----------------------------------------------------------------

struct Line {
    QString category, name, spec, code;
    QString billNumber;
    double listPrice = 0;  // 出库单价
    double discount = 0;   // 折扣率
    double discounted = 0; // 折后单价
    double quantity = 0;   // 出库数量, negative on a return line
    double total = 0;      // 合计 = 折后单价 × 出库数量
    QString handler;
    QDate date;
    QString card;
    bool returnLine = false; // fagth
};
// The line an entry that passed entryRefusal makes.
Line makeLine(const Entry &entry, const Goods &goods, Mode mode);

// Appends the line, pending; its id.
qint64 insertLine(const Line &line);
// Rewrites a line of the bill with the entry's values (it stays pending).
void updateLine(qint64 id, const Line &line);

// A stored line as the points and the edit see it.
struct StoredLine {
    qint64 id = 0;
    QString code;
    QString spec;
    double quantity = 0;
    double total = 0;
};
std::optional<StoredLine> storedLine(qint64 id);
// Deletes the lines, all or none.
void deleteLines(const QList<qint64> &ids);

// The sum of the bill's line totals as they are stored, to every decimal they hold (negative
// for a return): what the totals boxes show.
ExactAmount billTotal(const QString &billNumber);

// ---- the bill as it was when the checkout opened ----------------------------------------

// Every column of every line of the bill (without the id), in the list's order.
struct Snapshot {
    QStringList columns;
    QList<QVariantList> rows;
};
Snapshot takeSnapshot(const QString &billNumber);
// The columns of a line a snapshot holds, in its order.
const QStringList &snapshotColumns();
// Deletes the bill's lines and inserts the snapshot's again, in one transaction.
void restoreSnapshot(const QString &billNumber, const Snapshot &snapshot);

}
