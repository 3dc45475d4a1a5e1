/*
 * Keeps running sums of the bills in ypckfb, one row per card, so that a card's totals can be read
 * without adding up its bills. Triggers on the bills table carry each insert, delete and update
 * into that row; ensure() creates table and triggers and has rebuild() fill them. keptRow() and
 * of() only build a statement with its values for the caller to run. summedColumns() shapes the
 * table, the triggers and the refill, so a changed list makes ensure() build everything anew.
 */
#include "core/cardtotals.h"

#include "platform/database.h"

#include <QMap>
#include <QSqlQuery>

namespace cardtotals {
namespace {

const QString Bills = QStringLiteral("ypckfb");

QString table() { return QString::fromLatin1(Table); }
QString q(const QString &name) { return db::quoteName(name); }
QString carry(const QString &column) { return q(column + QStringLiteral("_carry")); }

// A bill's amount as the kept sum adds it: a number as it is, anything else (no value, a text)
// nothing.
QString amount(const QString &row, const QString &column)
{
    const QString v = row + QLatin1Char('.') + q(column);
    return QStringLiteral("CASE WHEN typeof(%1) IN ('real', 'integer') THEN %1 ELSE 0.0 END").arg(v);
}

// How many of a bill's amounts are neither a number nor empty.
QString oddAmounts(const QString &row)
{
    QStringList terms;
    // Each typeof test yields 0 or 1, so the joined terms add up to a count.
    for (const QString &c : summedColumns())
        terms << QStringLiteral("(typeof(%1.%2) IN ('text', 'blob'))").arg(row, q(c));
    return terms.join(QStringLiteral(" + "));
}

// Adds (sign +) or takes away (sign -) one bill to its card's row, the row made when missing.
// Each sum goes on as db::CompensatedSum::add does: the rounding error of the addition, which
// the carry keeps, is worked out from the sum before it.
QString apply(const QString &row, QChar sign)
{
    QStringList columns{QStringLiteral("客户"), QStringLiteral("bills"), QStringLiteral("odd")};
    // The sign goes into the values, so the update always adds: taking a bill away sends -1, and
    // bills = bills + -1.
    QStringList values{row + QStringLiteral(".客户"), sign + QStringLiteral("1"), sign + QStringLiteral("(") + oddAmounts(row) + QLatin1Char(')')};
    QStringList sets{QStringLiteral("bills = bills + excluded.bills"), QStringLiteral("odd = odd + excluded.odd")};
    for (const QString &c : summedColumns()) {
        columns << q(c) << carry(c);
        values << sign + QStringLiteral("(") + amount(row, c) + QLatin1Char(')') << QStringLiteral("0.0");
        const QString s = q(c), x = QStringLiteral("excluded.") + q(c);
        // The right sides in DO UPDATE read the row as it was before the update, so the carry
        // still sees the old sum although the sum is set first. With a sum of 1e16 and an amount
        // of 1, the new sum rounds back to 1e16 and the carry gains the lost 1.
        sets << QStringLiteral("%1 = %1 + %2").arg(s, x);
        sets << QStringLiteral("%3 = %3 + CASE WHEN abs(%1) >= abs(%2) THEN (%1 - (%1 + %2)) + %2 ELSE (%2 - (%1 + %2)) + %1 END")
                    .arg(s, x, carry(c));
    }
    // Bills without a card are passed over; the primary key of a WITHOUT ROWID table takes no
    // NULL, and the failed trigger would make the bill's own write fail.
    return QStringLiteral("INSERT INTO %1 (%2) SELECT %3 WHERE %4.客户 IS NOT NULL ON CONFLICT (客户) DO UPDATE SET %5; ")
        .arg(table(), columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), row, sets.join(QStringLiteral(", ")));
}

// A card left without bills loses its row.
QString dropEmpty(const QString &row)
{
    return QStringLiteral("DELETE FROM %1 WHERE 客户 = %2.客户 AND bills <= 0; ").arg(table(), row);
}

// The table and its triggers, by name, as this version makes them.
QMap<QString, QString> declarations()
{
    QStringList defs{QStringLiteral("客户 TEXT COLLATE NOCASE PRIMARY KEY"), QStringLiteral("bills INTEGER NOT NULL"),
                     QStringLiteral("odd INTEGER NOT NULL")};
    QStringList watched{QStringLiteral("客户")};
    for (const QString &c : summedColumns()) {
        defs << q(c) + QStringLiteral(" REAL NOT NULL") << carry(c) + QStringLiteral(" REAL NOT NULL");
        watched << q(c);
    }
    QMap<QString, QString> out;
    // SQLite keeps the CREATE text in sqlite_master and ensure() compares it with these strings,
    // so even a changed space here leads to a full rebuild.
    out.insert(table(), QStringLiteral("CREATE TABLE %1 (%2) WITHOUT ROWID").arg(table(), defs.join(QStringLiteral(", "))));
    const QString trigger = QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 BEGIN %4END");
    out.insert(table() + QStringLiteral("_insert"),
               trigger.arg(table() + QStringLiteral("_insert"), QStringLiteral("INSERT"), Bills, apply(QStringLiteral("NEW"), QLatin1Char('+'))));
    out.insert(table() + QStringLiteral("_delete"),
               trigger.arg(table() + QStringLiteral("_delete"), QStringLiteral("DELETE"), Bills,
                           apply(QStringLiteral("OLD"), QLatin1Char('-')) + dropEmpty(QStringLiteral("OLD"))));
    // Fires only when the card or a summed column is named in the UPDATE. The old amounts go out,
    // the new ones come in, and the empty row is dropped last: a card with one bill goes from 1 to
    // 0 to 1 and keeps its row, while a bill moved to another card can leave its old card at 0.
    out.insert(table() + QStringLiteral("_update"),
               trigger.arg(table() + QStringLiteral("_update"), QStringLiteral("UPDATE OF ") + watched.join(QStringLiteral(", ")), Bills,
                           apply(QStringLiteral("OLD"), QLatin1Char('-')) + apply(QStringLiteral("NEW"), QLatin1Char('+')) +
                               dropEmpty(QStringLiteral("OLD"))));
    return out;
}

}

const QStringList &summedColumns()
{
    // The bill list's footer sums (which hold the member panel's total and debt).
    static const QStringList columns{QStringLiteral("消费积分"),   QStringLiteral("总金额"),       QStringLiteral("已付金额"),
                                     QStringLiteral("欠款金额"),   QStringLiteral("现金结帐"),     QStringLiteral("储值卡结帐"),
                                     QStringLiteral("微信结帐"),   QStringLiteral("支付宝结帐"),   QStringLiteral("商家扫码微信"),
                                     QStringLiteral("商家扫码支付宝"), QStringLiteral("银行卡结帐")};
    return columns;
}

void ensure()
{
    const QMap<QString, QString> wanted = declarations();
    QMap<QString, QString> found;
    // The four marks stand for the table and its three triggers; another declaration needs another
    // mark.
    QSqlQuery existing = db::exec(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE name IN (?, ?, ?, ?)"),
                                  QVariantList(wanted.keyBegin(), wanted.keyEnd()));
    while (existing.next())
        found.insert(existing.value(0).toString(), existing.value(1).toString());
    // Ends the read before the DROP statements below, which SQLite can refuse while a query is
    // still open.
    existing.finish();
    if (found == wanted)
        return;
    db::Transaction tx;
    // The triggers belong to the bills table, so dropping the kept table would not remove them.
    // Dropping, creating and filling share one transaction, and a failure on the way leaves the
    // earlier state.
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
        if (it.key() != table())
            db::exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + q(it.key()));
    db::exec(QStringLiteral("DROP TABLE IF EXISTS ") + q(table()));
    db::exec(wanted.value(table()));
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
        if (it.key() != table())
            db::exec(it.value());
    // rebuild() opens its own db::Transaction inside this one, so that class has to allow nesting.
    rebuild();
    tx.commit();
}

void rebuild()
{
    QStringList columns{QStringLiteral("客户"), QStringLiteral("bills"), QStringLiteral("odd")};
    QStringList values{QStringLiteral("b.客户"), QStringLiteral("count(*)"), QStringLiteral("sum(") + oddAmounts(QStringLiteral("b")) + QLatin1Char(')')};
    for (const QString &c : summedColumns()) {
        columns << q(c) << carry(c);
        // The grouped sum goes in whole and the carry starts at 0.0; the triggers go on from
        // there.
        values << QStringLiteral("ctotal(") + amount(QStringLiteral("b"), c) + QLatin1Char(')') << QStringLiteral("0.0");
    }
    db::Transaction tx;
    db::exec(QStringLiteral("DELETE FROM ") + table());
    db::exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 AS b WHERE b.客户 IS NOT NULL GROUP BY b.客户")
                 .arg(table(), columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), Bills));
    tx.commit();
}

void deleteEveryBill()
{
    // Without its delete trigger the bills table is emptied in one go instead of updating a card's
    // row for each bill. The trigger comes back from the same declaration, so ensure() still finds
    // the text it expects.
    const QString trigger = table() + QStringLiteral("_delete");
    db::Transaction tx;
    db::exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + q(trigger));
    db::exec(QStringLiteral("DELETE FROM ") + Bills);
    db::exec(QStringLiteral("DELETE FROM ") + table());
    db::exec(declarations().value(trigger));
    tx.commit();
}

// The result columns are bills, odd, then the sums in the order asked, each as sum plus carry. The
// names must come from summedColumns(), as others have no kept column. A card without a row gives
// no result, and the caller has to judge odd itself.
Statement keptRow(const QString &card, const QStringList &sums)
{
    QStringList kept{QStringLiteral("bills"), QStringLiteral("odd")};
    for (const QString &c : sums)
        kept << QStringLiteral("%1 + %2 + 0.0").arg(q(c), carry(c));
    return {QStringLiteral("SELECT %1 FROM %2 WHERE 客户 = ?").arg(kept.join(QStringLiteral(", ")), table()), {card}};
}

Statement of(const QString &card, const QStringList &sums)
{
    QStringList kept{QStringLiteral("bills")}, added{QStringLiteral("count(*)")};
    for (const QString &c : sums) {
        kept << QStringLiteral("%1 + %2 + 0.0").arg(q(c), carry(c));
        added << QStringLiteral("ctotal(%1)").arg(q(c));
    }
    // The kept row when its sums stand for every amount; else the bills added up.
    const QString usable = QStringLiteral("SELECT 1 FROM %1 WHERE 客户 = ? AND odd = 0").arg(table());
    Statement s;
    // The second arm is an aggregate without GROUP BY, so it gives a row even when NOT EXISTS
    // rules out every bill; LIMIT 1 cuts that extra row off behind the kept one. A card without
    // bills therefore still gets one row, with a count of 0.
    s.sql = QStringLiteral("SELECT %1 FROM %2 WHERE 客户 = ? AND odd = 0 UNION ALL SELECT %3 FROM %4 WHERE 客户 = ? AND NOT EXISTS (%5) LIMIT 1")
                .arg(kept.join(QStringLiteral(", ")), table(), added.join(QStringLiteral(", ")), Bills, usable);
    // One card for each ?: the kept row, the bills, and the NOT EXISTS test.
    s.values = {card, card, card};
    return s;
}

}
