// The reminder table `tx` and the rule by which a reminder is due in a given second.
// Time texts: "HH:mm:ss" alone (每天), followed by a blank and "yyyy-MM-dd" (一次性, 每年),
// by a blank and "星期一" … "星期天" with `week` "2" … "7", "1" (每周), or by " 每月", the
// day without a leading zero and "号" (每月). Only weekly rows carry a `week`.
#pragma once
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariantList>

namespace reminders {

struct Reminder {
    qint64 id = 0;
    QString kind;    // 提醒类型
    QString time;    // 提醒时间
    QString content; // 提醒内容
};

// The five kinds, in the editor's order.
const QStringList &kinds(); // 一次性 每天 每周 每月 每年
// The weekdays of a weekly reminder, in the editor's order: 星期一 … 星期六, 星期天.
const QStringList &weekdays();

// The texts a reminder's time is written and compared in.
QString timeText(const QTime &time);   // "09:30:00"
QString dateText(const QDate &date);   // "2026-12-24"
// The weekday as `week` holds it: 1 Sunday … 7 Saturday.
int weekdayNumber(const QDate &date);
// `week` of the weekday at `index` in weekdays(): "2" for 星期一 … "7" for 星期六, "1" for 星期天.
QString weekOf(int index);

// A reminder's time as the editor's panels hold it.
struct Schedule {
    QString kind;      // one of kinds()
    QString time;      // "HH:mm:ss"
    QDate date;        // 一次性, 每年
    int weekday = 0;   // 每周: index in weekdays()
    QString day;       // 每月: "1" … "31"
};
// `TXSJ` and `week` of a schedule (`week` empty except for weekly reminders).
QString timeTextOf(const Schedule &s);
QString weekTextOf(const Schedule &s);
// Reads a stored row back into a schedule; false for a kind that is not one of the five
// (the schedule is then left as it was). The time reads hours, minutes and seconds from
// characters 1-2, 4-5 and 7-8 (blanks count as 0); a time that does not read gives 00:00:00.
bool readSchedule(const QString &kind, const QString &timeText, Schedule &s);
// "HH:mm:ss" of a typed time text as readSchedule reads it.
QString normalisedTime(const QString &text);

// The reminders due in the second `moment`:
// a daily row whose time text is that time; a one-off row whose text is that time and that
// date; a yearly row of that time on its month and day in any year from its stored date on
// (29 February falls on 28 February in other years); a weekly row whose text contains that
// time and whose `week` is that weekday; a row whose text is that time, " 每月", that day of
// the month and "号".
QList<Reminder> dueAt(const QDateTime &moment);
// The reminders due in any second after `after` up to and including `upTo`, each once, in
// the order they fell due.
QList<Reminder> dueBetween(const QDateTime &after, const QDateTime &upTo);

// The events of a day, whatever their time: one-off rows of that date, yearly rows of that
// month and day (from their stored date on), weekly rows of that weekday, every daily row,
// and monthly rows of that day. The statement's columns: 提醒类型, 提醒时间, 提醒内容.
QString eventsStatement();
QVariantList eventsValues(const QDate &day);
QList<Reminder> eventsOf(const QDate &day);

// Members whose birthday (set) falls on the day's month and day.
QString birthdaysStatement();
QVariantList birthdaysValues(const QDate &day);

// Members who bought nothing since the cut-off, or never bought.
QString lapsedStatement();
// The date `months` months before `today` (the month's last day when that month is shorter).
QDate lapsedCutoff(const QDate &today, int months);

}
