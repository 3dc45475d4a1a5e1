// A stored-value recharge as it is saved: the record in hycz and the amount on the balance
// of the same card, together or not at all.
//
//     recharge::Record r{date, card, amount, handler, word, note};
//     const ExactAmount balance = recharge::save(r).balance;   // its own transaction
//
//     db::Transaction tx;                                      // or inside a larger save
//     … other statements (a new member row, a scan order marked recorded) …
//     recharge::write(r);
//     tx.commit();
#pragma once
#include "platform/money.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace recharge {

struct Record {
    QDate date;
    QString card;  // as shown in the dialog at OK, trimmed
    Money amount;  // read once from the amount box: recorded, booked and printed as it is
    QString handler;
    QString word;  // the payment word
    QString note;
};

// What a saved recharge left: its record and the card's balance after it (as it stood plus
// the amount, to every decimal either holds).
struct Saved {
    Record record;
    ExactAmount balance;
};

// The amount typed, exactly: nothing when the text is no number, beyond what a money box
// takes or has more decimals than the books keep (Numbers::parseMoney).
std::optional<Money> amountOf(const QString &typed);
// Why the dialog refuses a typed amount amountOf does not take: the amount's message, or
// the decimals it takes (Numbers::moneyRefusal).
QString amountRefusal(const QString &typed);

// The card's stored balance; 0 for a card without a member row.
double storedBalance(const QString &card);
// What a stored balance allows of a recharge: it fits, the balance stands beyond what a
// money box takes already (an older file may hold one; it is mended in the member editor),
// or the recharge would take it there.
enum class Fit { Fits, BalanceBeyond, SumBeyond };
Fit fits(double balance, Money amount);
// The refusals of those two, the balance as stored in the first.
QString balanceBeyondText(double balance);
QString sumBeyondText();

// Appends the hycz row and adds the amount to the card's stored balance, in the caller's
// transaction. Returns the new balance. AppError when no member has the card or the balance
// would not fit (fits()).
ExactAmount write(const Record &r);

// write() in one transaction of its own; `more` runs inside it after the record (another
// statement that belongs to the same save).
Saved save(const Record &r, const std::function<void(const Saved &)> &more = {});

}
