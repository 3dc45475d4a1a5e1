// A member card given a new number: every record that names the card follows it, so the
// member keeps its sales, bills, recharges, points journal, gifts, reminders, repayments and
// the members it introduced. Supplier rows of the repayment log ("还供货商款") name a
// supplier, not a card, and never change.
#pragma once
#include <QString>

namespace cardrename {

// Moves every record of the card `from` onto `to`. The member's own HYXX row is the
// caller's to change, inside the same transaction: run this within the caller's
// db::Transaction (on its own it is one transaction too). Throws DbError when the database
// refuses; nothing is changed then.
void renameCard(const QString &from, const QString &to);

}
