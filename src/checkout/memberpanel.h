// What the member consumption window shows of a member: the member's row, the discount of
// its level, its total spending and debt, and whether it may buy now.
#pragma once
#include "platform/money.h"
#include "platform/sqlextensions.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

namespace memberpanel {

// "不可用" once the expiry is set and its day has begun (an expiry set without a date counts
// as long past); otherwise the stored status.
QString EffectiveMemberStatus(bool expires, const QVariant &expiryDate, const QString &storedStatus);
QString EffectiveMemberStatus(bool expires, const QVariant &expiryDate, const QString &storedStatus, const QDateTime &now);

// The price multiplier of a level as text; "1" (no discount) when the level has no row.
QString discountOf(const QString &level);

struct Totals {
    QString spent;   // round(sum(总金额), 3) of the member's bills; empty when there is none
    double debt = 0; // sum(欠款金额) of the member's bills, to every decimal they hold
    // What they come from, so that a bill written changes them by its own amounts.
    qint64 bills = 0;
    db::CompensatedSum total;
    ExactAmount debts;
};
// The card's kept bill count and spending (one row, see cardtotals.h) and its debt.
Totals totalsOf(const QString &card);
// The sum of the debts of the card's bills as stored, to every decimal they hold (0 when it has
// none), read from its open bills alone.
ExactAmount debtOf(const QString &card);
// The totals after bills were written: each bill's old amounts out when it was the card's,
// its new ones in when it is now; no other bill is read.
void addBill(Totals &totals, double total, double debt);
void removeBill(Totals &totals, double total, double debt);
// Sets `spent` and `debt` from the sums.
void settle(Totals &totals);

struct Member {
    QString card, name, level, discount, points, stored, status, joined;
    QString tel, mobile, email, company, address, memo;
    QString password; // empty: the member has none
    Totals totals;
};
// The member with this card (compared as stored, without regard to letter case), or nothing.
std::optional<Member> load(const QString &card);

}
