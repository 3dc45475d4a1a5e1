// The reminder table `tx` and the rule by which a reminder is due in a given second.
// Time texts: "HH:mm:ss" alone (每天), followed by a blank and "yyyy-MM-dd" (一次性, 每年),
// by a blank and "星期一" … "星期天" with `week` "2" … "7", "1" (每周), or by " 每月", the
// day without a leading zero and "号" (每月).
#pragma once
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

namespace reminders {

struct Reminder {
    qint64 id = 0;
    QString kind;    // 提醒类型
    QString time;    // 提醒时间
    QString content; // 提醒内容
};

// The texts a reminder's time is written and compared in.
QString timeText(const QTime &time);   // "09:30:00"
QString dateText(const QDate &date);   // "2026-12-24"
// The weekday as `week` holds it: 1 Sunday … 7 Saturday.
int weekdayNumber(const QDate &date);

// The reminders due in the second `moment`:
// a daily row whose time text is that time; a row whose text is that time and that date;
// a row whose text contains that time and whose `week` is that weekday; a row whose text
// is that time, " 每月", that day of the month and "号".
QList<Reminder> dueAt(const QDateTime &moment);
// The reminders due in any second after `after` up to and including `upTo`, each once, in
// the order they fell due.
QList<Reminder> dueBetween(const QDateTime &after, const QDateTime &upTo);
// The events of a day, whatever their time: rows whose text holds that date, weekly rows
// of that weekday, every daily row, and monthly rows of that day.
QList<Reminder> eventsOf(const QDate &day);

}
