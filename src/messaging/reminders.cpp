#include "messaging/reminders.h"

#include "platform/database.h"

#include <QSet>

QString reminders::timeText(const QTime &time) { return time.toString(QStringLiteral("HH:mm:ss")); }

QString reminders::dateText(const QDate &date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

int reminders::weekdayNumber(const QDate &date) { return date.dayOfWeek() % 7 + 1; }

namespace {

QList<reminders::Reminder> read(QSqlQuery &q)
{
    QList<reminders::Reminder> out;
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return out;
}

}

QList<reminders::Reminder> reminders::dueAt(const QDateTime &moment)
{
    const QString t = timeText(moment.time());
    const QDate day = moment.date();
    // Each term can use an index, so the check stays small however many reminders there are.
    QSqlQuery q = db::exec(
        QStringLiteral("SELECT ID, TXLX, TXSJ, bz FROM tx WHERE (TXSJ = ? AND TXLX = '每天') OR TXSJ = ? "
                       "OR (week = ? AND instr(TXSJ, ?) > 0) OR TXSJ = ? ORDER BY ID"),
        {t, QString(t + QLatin1Char(' ') + dateText(day)), QString::number(weekdayNumber(day)), t,
         QString(t + QStringLiteral(" 每月") + QString::number(day.day()) + QStringLiteral("号"))});
    return read(q);
}

QList<reminders::Reminder> reminders::dueBetween(const QDateTime &after, const QDateTime &upTo)
{
    QList<Reminder> out;
    QSet<qint64> seen;
    for (QDateTime second = after.addSecs(1); second <= upTo; second = second.addSecs(1))
        for (const Reminder &r : dueAt(second))
            if (!seen.contains(r.id)) {
                seen.insert(r.id);
                out.append(r);
            }
    return out;
}

QList<reminders::Reminder> reminders::eventsOf(const QDate &day)
{
    QSqlQuery q = db::exec(
        QStringLiteral("SELECT ID, TXLX, TXSJ, bz FROM tx WHERE instr(TXSJ, ?) > 0 OR week = ? OR TXLX = '每天' "
                       "OR instr(TXSJ, ?) > 0 ORDER BY ID"),
        {dateText(day), QString::number(weekdayNumber(day)),
         QString(QStringLiteral("每月") + QString::number(day.day()) + QStringLiteral("号"))});
    return read(q);
}
