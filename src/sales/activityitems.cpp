/*
 * Reads and writes the items in table hdmc. ofType() and named() only build a statement with its
 * values for the caller to run, while the other queries run at once. The two writers trim the
 * name, check the lengths and turn a DbError into one message for the user; removal and the
 * readers let database errors pass.
 */
#include "sales/activityitems.h"

#include "platform/database.h"
#include "platform/errors.h"
#include "widgets/sqlcondition.h"
#include "widgets/textlimit.h"

#include <QSqlQuery>

namespace {

const QString Columns = QStringLiteral("SELECT id, 活动名称, 活动类型, 备注 FROM hdmc");
const QString Failed = QStringLiteral("数据处理失败！");

void checkLengths(const QString &name, const QString &note)
{
    if (!textlimit::fits(name, activityitems::NameLength) || !textlimit::fits(note, activityitems::NoteLength))
        throw AppError(Failed);
}

}

QStringList activityitems::types()
{
    return {QStringLiteral("经营支出"), QStringLiteral("经营收入"), QStringLiteral("日常支出"),
            QStringLiteral("日常收入"), QStringLiteral("银行支出"), QStringLiteral("银行存入")};
}

activityitems::List activityitems::ofType(const QString &type)
{
    // A text outside the six types, such as AllTypes, lists everything rather than nothing.
    if (!types().contains(type))
        return {Columns + QStringLiteral(" ORDER BY id"), {}};
    return {Columns + QStringLiteral(" WHERE 活动类型 = ? ORDER BY id"), {type}};
}

activityitems::List activityitems::named(const QString &search)
{
    if (search.isEmpty())
        return {Columns + QStringLiteral(" ORDER BY id"), {}};
    const SqlCondition c = SqlCondition::contains(QStringLiteral("活动名称"), search);
    return {Columns + c.whereClause() + QStringLiteral(" ORDER BY id"), c.values};
}

// The name is compared as passed, without the trimming that add() and update() do, so a name with
// outer blanks misses the stored item.
bool activityitems::exists(const QString &name, const QString &type)
{
    return db::scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM hdmc WHERE 活动名称 = ? AND 活动类型 = ?)"), {name, type}).toBool();
}

qint64 activityitems::add(const QString &type, const QString &name, const QString &note)
{
    const QString n = name.trimmed();
    // Measured after trimming, so blanks around the name cost no length; the note is checked and
    // stored as given.
    checkLengths(n, note);
    try {
        QSqlQuery q = db::exec(QStringLiteral("INSERT INTO hdmc (活动类型, 活动名称, 备注) VALUES (?, ?, ?)"), {type, n, note});
        return q.lastInsertId().toLongLong();
    } catch (const DbError &) {
        throw AppError(Failed);
    }
}

void activityitems::update(qint64 id, const QString &type, const QString &name, const QString &note)
{
    const QString n = name.trimmed();
    checkLengths(n, note);
    try {
        db::exec(QStringLiteral("UPDATE hdmc SET 活动类型 = ?, 活动名称 = ?, 备注 = ? WHERE id = ?"), {type, n, note, id});
    } catch (const DbError &) {
        throw AppError(Failed);
    }
}

void activityitems::remove(const QList<qint64> &ids)
{
    db::Transaction t;
    for (qint64 id : ids)
        db::exec(QStringLiteral("DELETE FROM hdmc WHERE id = ?"), {id});
    // A failed delete throws before this line, so the removals made until then do not stay.
    t.commit();
}

QStringList activityitems::pickTexts()
{
    QStringList out;
    // The type is column 0 and the name column 1: 日常支出 and 房租 give "房租(日常支出)". The business
    // summary looks for 经营收入 and 经营支出 in the journal's item text.
    QSqlQuery q = db::exec(QStringLiteral("SELECT 活动类型, 活动名称 FROM hdmc ORDER BY id"));
    while (q.next())
        out << q.value(1).toString() + QLatin1Char('(') + q.value(0).toString() + QLatin1Char(')');
    return out;
}

QStringList activityitems::typesInUse()
{
    QStringList out;
    QSqlQuery q = db::exec(QStringLiteral("SELECT 活动类型 FROM hdmc WHERE 活动类型 IS NOT NULL GROUP BY 活动类型"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}
