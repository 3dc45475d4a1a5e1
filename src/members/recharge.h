// A stored-value recharge as it is saved: the record in hycz and the amount on the balance
// of the same card, together or not at all.
//
//     recharge::Record r{date, card, amount, handler, word, note};
//     const Money balance = recharge::save(r);                 // its own transaction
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

// What a saved recharge left: its record and the card's balance after it.
struct Saved {
    Record record;
    Money balance;
};

// The amount typed, to four decimals with ties to even; nothing when the text is no number
// or beyond the money type.
std::optional<Money> amountOf(const QString &typed);

// Whether the card's stored balance with `amount` added stays within the money type (a card
// without a member row counts as 0).
bool fits(const QString &card, Money amount);

// Appends the hycz row and adds the amount to the card's stored balance, in the caller's
// transaction. Returns the new balance. AppError when no member has the card or the balance
// would leave the money type.
Money write(const Record &r);

// write() in one transaction of its own; `more` runs inside it after the record (another
// statement that belongs to the same save).
Saved save(const Record &r, const std::function<void(const Saved &)> &more = {});

}
