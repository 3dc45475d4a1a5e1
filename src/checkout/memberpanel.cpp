/*
 * Loads what the consumption window shows of one member and keeps its bill totals current. load()
 * reads the HYXX row, then takes the discount of the row's level and the totals of its card. After
 * a bill is written, removeBill() and addBill() move the running sums by that bill's amounts
 * without a new query over the bills. They leave `spent` and `debt` stale, so settle() has to
 * follow before those are shown; totalsOf() calls it itself.
 */
#include "checkout/memberpanel.h"

#include "core/cardtotals.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/numbers.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QDate storedDate(const QVariant &value)
{
    // The first ten characters are read as the date, so a time behind it is ignored. Shorter or
    // unreadable text gives an invalid date.
    const QString text = value.toString().trimmed();
    return text.size() >= 10 ? QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")) : QDate();
}

}

QString memberpanel::EffectiveMemberStatus(bool expires, const QVariant &expiryDate, const QString &storedStatus)
{
    return EffectiveMemberStatus(expires, expiryDate, storedStatus, Clock::now());
}

QString memberpanel::EffectiveMemberStatus(bool expires, const QVariant &expiryDate, const QString &storedStatus, const QDateTime &now)
{
    if (expires) {
        const QDate day = storedDate(expiryDate);
        // The expiry day itself no longer counts: with 2024-05-01 stored, the member is
        // unavailable from 00:00 of that day.
        if (!day.isValid() || now >= QDateTime(day, QTime(0, 0)))
            return QStringLiteral("不可用");
    }
    return storedStatus.trimmed();
}

QString memberpanel::discountOf(const QString &level)
{
    const QVariant rate = db::scalar(QStringLiteral("SELECT 折扣率 FROM hydjsz WHERE 会员等级 = ?"), {level.trimmed()});
    // A level row whose 折扣率 is NULL is treated like a missing row.
    return rate.isValid() && !rate.isNull() ? Numbers::plainText(rate.toDouble()) : QStringLiteral("1");
}

memberpanel::Totals memberpanel::totalsOf(const QString &card)
{
    const cardtotals::Statement kept = cardtotals::of(card, {QStringLiteral("总金额")});
    QSqlQuery q = db::exec(kept.sql, kept.values);
    Totals t;
    if (q.next()) {
        t.bills = q.value(0).toLongLong();
        t.total.add(q.value(1).toDouble());
    }
    // Without bills the debt query is spared and `debts` keeps its initial zero.
    if (t.bills > 0)
        t.debts = debtOf(card);
    settle(t);
    return t;
}

ExactAmount memberpanel::debtOf(const QString &card)
{
    // A settled bill adds nothing, so the open bills alone, through their index.
    return db::exactSum(QStringLiteral("SELECT 欠款金额 FROM ypckfb WHERE 客户 = ? AND 欠款金额 <> 0"), {card});
}

void memberpanel::addBill(Totals &totals, double total, double debt)
{
    ++totals.bills;
    totals.total.add(total);
    totals.debts += ExactAmount::fromDouble(debt);
}

void memberpanel::removeBill(Totals &totals, double total, double debt)
{
    // The amounts must be those the bill was counted with, or the sums drift from the stored
    // bills.
    --totals.bills;
    totals.total.add(-total);
    totals.debts -= ExactAmount::fromDouble(debt);
}

void memberpanel::settle(Totals &totals)
{
    // The spending rounded as the database rounds; the debt as the exact sum of the stored debts,
    // whatever order they were added in.
    QSqlQuery q = db::exec(QStringLiteral("SELECT round(?, 3)"), {totals.total.result()});
    q.next();
    totals.spent = totals.bills > 0 ? Numbers::plainText(q.value(0).toDouble()) : QString();
    totals.debt = totals.bills > 0 ? totals.debts.toDouble() : 0;
}

std::optional<memberpanel::Member> memberpanel::load(const QString &card)
{
    QSqlQuery q = db::exec(QStringLiteral("SELECT * FROM HYXX WHERE PeoHYcode = ?"), {card});
    if (!q.next())
        return std::nullopt;
    const QSqlRecord r = q.record();
    const auto text = [&r](const char *column) { return r.value(QString::fromLatin1(column)).toString(); };
    Member m;
    m.card = text("PeoHYcode");
    m.name = text("PeoHYname");
    m.level = text("PeoHYdj");
    m.points = Numbers::plainText(r.value(QStringLiteral("PeoHYjf")).toDouble());
    m.stored = Numbers::plainText(r.value(QStringLiteral("PeoHYczje")).toDouble());
    m.status = EffectiveMemberStatus(r.value(QStringLiteral("PeoHYissx")).toInt() != 0, r.value(QStringLiteral("PeoHYsxrq")),
                                     text("PeoHYzt"));
    m.joined = text("PeoHYJRRQ").left(10);
    m.tel = text("PeoTel");
    m.mobile = text("Peomobil");
    m.email = text("PeoEmail");
    m.company = text("PeoCompanyname");
    m.address = text("PeoAddr");
    m.memo = text("PeoMemo").trimmed();
    m.password = text("PeoHYmm");
    m.discount = discountOf(m.level);
    // Uses the card as the row stores it, which may differ in letter case from the argument.
    m.totals = totalsOf(m.card);
    return m;
}
