/*
 * Reads and writes the member levels and answers whether a change to them is allowed. Checks and
 * writes are separate: addLevel, changeLevel and deleteLevels check nothing themselves, so a
 * caller asks nameTaken, bandRefusal or deleteRefusal first. Members hold their level as plain
 * name text, which is why a rename touches two tables and why a deletion looks the name up among
 * the members.
 */
#include "members/levels.h"

#include "platform/database.h"

#include <QSqlQuery>

QString levels::walkInLevel() { return QStringLiteral("无卡客户"); }

std::optional<levels::Level> levels::levelById(qint64 id)
{
    QSqlQuery q = db::exec(QStringLiteral("SELECT 会员等级, 积分下限, 积分上限, 折扣率 FROM hydjsz WHERE ID = ?"), {id});
    if (!q.next())
        return std::nullopt;
    return Level{q.value(0).toString(), q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble()};
}

std::optional<QString> levels::FirstLevelForPoints(double points)
{
    const QVariant name = db::scalar(QStringLiteral("SELECT 会员等级 FROM hydjsz WHERE 积分下限 <= ? AND ? <= 积分上限 "
                                                    "ORDER BY ID LIMIT 1"),
                                     {points, points});
    if (!name.isValid())
        return std::nullopt;
    return name.toString();
}

bool levels::nameTaken(const QString &name)
{
    return db::scalar(QStringLiteral("SELECT 1 FROM hydjsz WHERE 会员等级 = ? LIMIT 1"), {name}).isValid();
}

QString levels::bandRefusal(double low, double high, const QString &exceptName)
{
    QString sql = QStringLiteral("SELECT 积分下限, 积分上限 FROM hydjsz WHERE 会员等级 <> ?");
    QVariantList values{walkInLevel()};
    if (!exceptName.isEmpty()) {
        sql += QStringLiteral(" AND 会员等级 <> ?");
        values << exceptName;
    }
    QSqlQuery q = db::exec(sql + QStringLiteral(" ORDER BY ID"), values);
    while (q.next()) {
        // Tested inside the loop, so 0 to 0 is refused only when a level remains after the
        // exclusions above; otherwise it passes.
        if (low == 0 && high == 0)
            return QStringLiteral("该积分区间已经存在，请输入新的积分区间！");
        const double l = q.value(0).toDouble();
        const double u = q.value(1).toDouble();
        // Both ends count: beside a band 0 to 100, a new 100 to 200 is refused because 100 <= 100,
        // while 101 to 200 passes this test.
        if ((l <= low && low <= u) || (l <= high && high <= u))
            return QStringLiteral("其他已登记的积分区间已经包含了您新录入的积分区间，请重新输入！");
    }
    return QString();
}

qint64 levels::addLevel(const Level &level)
{
    QSqlQuery q = db::exec(QStringLiteral("INSERT INTO hydjsz (会员等级, 积分上限, 积分下限, 折扣率) VALUES (?, ?, ?, ?)"),
                           {level.name, level.high, level.low, level.rate});
    return q.lastInsertId().toLongLong();
}

void levels::changeLevel(qint64 id, const QString &oldName, const Level &level)
{
    db::Transaction tx;
    db::exec(QStringLiteral("UPDATE hydjsz SET 会员等级 = ?, 积分上限 = ?, 积分下限 = ?, 折扣率 = ? WHERE ID = ?"),
             {level.name, level.high, level.low, level.rate, id});
    // In the same transaction as the level row, so a failure between the two cannot leave members
    // under the old name.
    if (level.name != oldName)
        db::exec(QStringLiteral("UPDATE HYXX SET PeoHYdj = ? WHERE PeoHYdj = ?"), {level.name, oldName});
    tx.commit();
}

QString levels::deleteRefusal(const QStringList &names)
{
    for (const QString &name : names)
        if (name.trimmed() == walkInLevel())
            return QStringLiteral("该等级为系统默认，不能删除");
    for (const QString &name : names)
        if (db::scalar(QStringLiteral("SELECT 1 FROM HYXX WHERE PeoHYdj = ? LIMIT 1"), {name.trimmed()}).isValid())
            return QStringLiteral("该会员等级已有会员在使用，不能删除");
    return QString();
}

void levels::deleteLevels(const QList<qint64> &ids)
{
    db::Transaction tx;
    for (qint64 id : ids)
        db::exec(QStringLiteral("DELETE FROM hydjsz WHERE ID = ?"), {id});
    tx.commit();
}
