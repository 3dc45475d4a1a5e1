// What each card's bills come to, kept beside them: a row per card in `ypckfb_card` with its
// number of bills and the sums of the bills' amount columns, kept up to date by triggers on
// `ypckfb` as each bill is inserted, deleted or changed. A trigger runs inside the statement
// that wrote the bill, so the card's row is always in the same transaction as its bills,
// whoever writes them (the checkout, a bill edit or delete, a repayment, a card rename, a new
// accounting period). A card's count and sums are then one row to read instead of a pass over
// its bills, however many it has.
//
// Each sum is kept as a sum and its carry (the compensated sum of db::CompensatedSum, in SQL),
// so that hundreds of thousands of bills added and taken away leave the same figure as adding
// the bills up afresh. An amount stored as text is not added but counted apart: while a card
// has any, its figures are read from its bills (where such a text counts as the lists count it).
#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace cardtotals {

// The table, and the amount columns of `ypckfb` whose sums it keeps.
inline constexpr const char *Table = "ypckfb_card";
const QStringList &summedColumns();

// Makes the table and its triggers when they are missing or not as this version makes them,
// and then fills the table from the bills (a new file, an older one, one whose triggers were
// dropped). Nothing happens when they are in place. One transaction; DbError when it fails.
void ensure();
// Fills the table afresh from the bills (within the caller's transaction, if any).
void rebuild();
// Deletes every bill header and every card's row at once, within the caller's transaction (a
// new accounting period): the rows are emptied, not taken down bill by bill.
void deleteEveryBill();

// A statement that gives, in one row, a card's number of bills and then the sum of each of
// `sums` (columns of summedColumns(), as ctotal() adds them up) over the bills whose 客户 is
// `card` (compared as the bills' column compares). Read from the card's kept row; from its
// bills while the kept row has amounts that are not numbers.
struct Statement {
    QString sql;
    QVariantList values;
};
Statement of(const QString &card, const QStringList &sums);
// The card's kept row as it stands: its bills, how many of their amounts are not numbers, then
// the kept sum of each of `sums`; no row when the card has no bills.
Statement keptRow(const QString &card, const QStringList &sums);

}
