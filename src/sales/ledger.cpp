/*
 * Writes, changes and deletes rows of zjsz and builds the SQL by which they are listed, searched
 * or summed. An entry to be saved first goes through prepared, which checks and trims it; then one
 * transaction adds a missing counterpart and writes the row, with the sign set by storedAmount. In
 * the writing functions a DbError becomes an AppError with one general message. The statement
 * builders run nothing: their text holds placeholders, so the caller must pass the condition's
 * values along with it.
 */
#include "sales/ledger.h"

#include "platform/database.h"
#include "platform/errors.h"
#include "platform/numbers.h"
#include "widgets/textlimit.h"

#include <QSqlQuery>

namespace {

const QString Failed = QStringLiteral("数据处理失败！");

QStringList column(const QString &sql)
{
    QStringList out;
    QSqlQuery q = db::exec(sql);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

struct Trimmed {
    QString item, counterpart, handler, note;
    double amount;
};

// Limits are measured after trimming, so blanks around a text do not count. The amount keeps the
// sign it was typed with. Both callers run this before they open a transaction, so a refused entry
// has touched no table.
Trimmed prepared(const ledger::Entry &e)
{
    const double typed = ledger::checkEntry(e);
    Trimmed t{e.item.trimmed(), e.counterpart.trimmed(), e.handler.trimmed(), e.note.trimmed(), typed};
    // The database of old refused a text longer than its column.
    if (!textlimit::fits(t.item, ledger::ItemLength) || !textlimit::fits(t.counterpart, ledger::CounterpartLength) ||
        !textlimit::fits(t.handler, ledger::HandlerLength) || !textlimit::fits(t.note, ledger::NoteLength))
        throw AppError(Failed);
    return t;
}

// Adds the counterpart to the partners when it is not one yet.
void addCounterpart(const QString &name)
{
    // An entry may be saved without a counterpart; it then adds no partner.
    if (name.isEmpty())
        return;
    if (db::scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM KhGHS WHERE Peocode = ? AND Peotype = '3')"), {name}).toBool())
        return;
    // This limit is tighter than the journal's and applies only to a new partner: a new name of
    // length 25 passes prepared but is refused here, before the commit.
    if (!textlimit::fits(name, ledger::PartnerLength))
        throw AppError(Failed);
    db::exec(QStringLiteral("INSERT INTO KhGHS (Peocode, Peotype) VALUES (?, '3')"), {name});
}

}

bool ledger::isExpense(const QString &item) { return item.trimmed().contains(QStringLiteral("支出")); }

// The item alone decides the sign: with "支出" in it, 50 typed is stored as -50; with other items 50
// stays 50.
double ledger::storedAmount(const QString &item, double typed) { return isExpense(item) ? -typed : typed; }

double ledger::shownAmount(const QString &item, double stored) { return isExpense(item) ? -stored : stored; }

double ledger::checkEntry(const Entry &e)
{
    if (e.item.trimmed().isEmpty())
        throw AppError(QStringLiteral("活动名称不能为空！"));
    if (!e.date.isValid())
        throw AppError(QStringLiteral("日期不能为空！"));
    // A stored amount skips the parsing and the test for negatives below, so an entry whose shown
    // amount is negative can still be saved unchanged.
    if (e.storedAmount)
        return *e.storedAmount;
    const std::optional<double> amount = Numbers::parseMoney(e.amount);
    if (!amount || *amount < 0)
        throw AppError(Numbers::amountRefusal(e.amount, QStringLiteral("金额有误,应为数字！")));
    return *amount;
}

qint64 ledger::add(const Entry &e)
{
    const Trimmed t = prepared(e);
    try {
        db::Transaction tx;
        addCounterpart(t.counterpart);
        QSqlQuery q = db::exec(QStringLiteral("INSERT INTO zjsz (日期, 活动名称, 往来单位, 金额, 经手人, 备注) VALUES (?, ?, ?, ?, ?, ?)"),
                               {e.date.toString(QStringLiteral("yyyy-MM-dd")), t.item, t.counterpart, storedAmount(t.item, t.amount),
                                t.handler, t.note});
        const qint64 id = q.lastInsertId().toLongLong();
        tx.commit();
        return id;
    } catch (const DbError &) {
        throw AppError(Failed);
    }
}

void ledger::update(qint64 id, const Entry &e)
{
    const Trimmed t = prepared(e);
    try {
        db::Transaction tx;
        addCounterpart(t.counterpart);
        // The sign is worked out again from the new item: changing an income item to an expense
        // turns a stored 50 into -50.
        db::exec(QStringLiteral("UPDATE zjsz SET 日期 = ?, 活动名称 = ?, 往来单位 = ?, 金额 = ?, 经手人 = ?, 备注 = ? WHERE ID = ?"),
                 {e.date.toString(QStringLiteral("yyyy-MM-dd")), t.item, t.counterpart, storedAmount(t.item, t.amount), t.handler,
                  t.note, id});
        tx.commit();
    } catch (const DbError &) {
        throw AppError(Failed);
    }
}

void ledger::remove(const QList<qint64> &ids)
{
    try {
        db::Transaction tx;
        for (qint64 id : ids)
            db::exec(QStringLiteral("DELETE FROM zjsz WHERE ID = ?"), {id});
        tx.commit();
    } catch (const DbError &) {
        throw AppError(Failed);
    }
}

QStringList ledger::counterparts()
{
    return column(QStringLiteral("SELECT Peocode FROM KhGHS WHERE Peotype = '3' AND Peocode IS NOT NULL ORDER BY PeoId"));
}

QStringList ledger::counterpartsWithJournal()
{
    // UNION drops a name that occurs in both tables.
    return column(QStringLiteral("SELECT Peocode FROM KhGHS WHERE Peotype = '3' AND Peocode IS NOT NULL "
                                 "UNION SELECT 往来单位 FROM zjsz WHERE 往来单位 IS NOT NULL AND 往来单位 <> '' GROUP BY 往来单位"));
}

SqlCondition ledger::ownRecords(const QString &ownerName)
{
    return ownerName.isEmpty() ? SqlCondition() : SqlCondition::equals(QStringLiteral("经手人"), ownerName);
}

QString ledger::listStatement(const SqlCondition &where)
{
    // ID decides first, so a row with a higher ID stands above the others even if its date is
    // earlier.
    return ListColumns + where.whereClause() + QStringLiteral(" ORDER BY ID DESC, 日期 DESC");
}

SqlCondition ledger::searchCondition(const Search &s)
{
    SqlCondition where = s.range.condition(QStringLiteral("日期"));
    where &= SqlCondition::containsIfGiven(QStringLiteral("往来单位"), s.counterpart);
    where &= SqlCondition::containsIfGiven(QStringLiteral("经手人"), s.handler);
    const QString item = QStringLiteral("活动名称");
    switch (s.kind) {
    case Kind::Income: {
        // The brackets hold the OR together; without them the date, counterpart and handler
        // conditions joined by AND would bind to one side only. The values follow the order of the
        // placeholders.
        const SqlCondition income = SqlCondition::contains(item, QStringLiteral("收入"));
        const SqlCondition deposit = SqlCondition::contains(item, QStringLiteral("存入"));
        where &= SqlCondition{QStringLiteral("(") + income.sql + QStringLiteral(" OR ") + deposit.sql + QStringLiteral(")"),
                              income.values + deposit.values};
        break;
    }
    case Kind::Expense:
        where &= SqlCondition::contains(item, QStringLiteral("支出"));
        break;
    case Kind::Both:
        break;
    case Kind::Item:
        where &= SqlCondition::contains(item, s.item.trimmed());
        break;
    case Kind::Type:
        // The type is matched inside the item text.
        where &= SqlCondition::contains(item, s.type.trimmed());
        break;
    }
    where &= ownRecords(s.ownerName);
    return where;
}

QString ledger::groupedStatement(const SqlCondition &where)
{
    // The stored amounts are summed, so an expense item comes out negative: 50 and 30 typed give
    // -80.
    return QStringLiteral("SELECT 活动名称, sum(金额) AS 金额 FROM zjsz") + where.whereClause() + QStringLiteral(" GROUP BY 活动名称");
}
