/*
 * Converts reminder schedules to and from the text kept in TXSJ and builds the queries that find
 * reminders, birthdays and lapsed customers. A schedule text starts with an eight-character time,
 * followed by a blank and a date, weekday or day of the month, depending on the kind. timeTextOf()
 * writes that form, readSchedule() parses it, and dueAt() and eventsStatement() compare it by
 * position and substring, so a change of format has to be made in all of them. Each statement
 * function has its values built separately, in the order of its placeholders.
 */
#include "messaging/reminders.h"

#include "platform/database.h"

#include <QSet>

// The positions are used as case numbers in timeTextOf() and readSchedule() and as kinds()[2] for
// weekly, and the queries hold the same words, so neither order nor wording can change alone.
const QStringList &reminders::kinds()
{
    static const QStringList k{QStringLiteral("一次性"), QStringLiteral("每天"), QStringLiteral("每周"),
                               QStringLiteral("每月"), QStringLiteral("每年")};
    return k;
}

// Monday is index 0 and Sunday 6, the order that weekOf() and the character lookup in
// readSchedule() rely on.
const QStringList &reminders::weekdays()
{
    static const QStringList w{QStringLiteral("星期一"), QStringLiteral("星期二"), QStringLiteral("星期三"),
                               QStringLiteral("星期四"), QStringLiteral("星期五"), QStringLiteral("星期六"),
                               QStringLiteral("星期天")};
    return w;
}

QString reminders::timeText(const QTime &time) { return time.toString(QStringLiteral("HH:mm:ss")); }

QString reminders::dateText(const QDate &date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

// Qt counts Monday as 1 and Sunday as 7; the remainder turns this into Sunday 1, Monday 2, up to
// Saturday 7.
int reminders::weekdayNumber(const QDate &date) { return date.dayOfWeek() % 7 + 1; }

// Gives the numbering of weekdayNumber() from a list index: 0 (Monday) becomes 2, 5 becomes 7 and
// 6 (Sunday) becomes 1. The two must agree, as the queries compare the week column with
// weekdayNumber().
QString reminders::weekOf(int index) { return index == 6 ? QStringLiteral("1") : QString::number(index + 2); }

QString reminders::timeTextOf(const Schedule &s)
{
    const QString blank = QStringLiteral(" ");
    switch (kinds().indexOf(s.kind)) {
    case 0:
    case 4:
        return s.time + blank + dateText(s.date);
    case 1:
        return s.time;
    case 2:
        return s.time + blank + weekdays().value(s.weekday);
    case 3:
        // Gives for example "08:30:00 每月5号". The queries build the day without a leading zero, so
        // s.day has to come without one to match.
        return s.time + blank + QStringLiteral("每月") + s.day + QStringLiteral("号");
    default:
        return s.time;
    }
}

QString reminders::weekTextOf(const Schedule &s) { return s.kind == kinds()[2] ? weekOf(s.weekday) : QString(); }

// Reads two characters at positions 0, 3 and 6 and does not look at the separators. Blanks count
// as zeros and missing parts as 0, so " 8: 5:  " becomes "08:05:00". Anything that is no valid
// time, such as hour 25, becomes midnight.
QString reminders::normalisedTime(const QString &text)
{
    const auto part = [&](int from, bool &ok) {
        QString p = text.mid(from, 2);
        p.replace(QLatin1Char(' '), QLatin1Char('0'));
        if (p.isEmpty())
            p = QStringLiteral("0");
        bool read = false;
        const int v = p.toInt(&read);
        ok = ok && read;
        return v;
    };
    bool ok = true;
    const int h = part(0, ok), m = part(3, ok), s = part(6, ok);
    const QTime t(h, m, s);
    return ok && t.isValid() ? timeText(t) : QStringLiteral("00:00:00");
}

// Returns false only for an unknown kind, and then leaves `s` untouched. Otherwise the time is
// always set, while a date, weekday or day that cannot be read keeps the value `s` came with, so
// callers should fill in defaults first.
bool reminders::readSchedule(const QString &kind, const QString &text, Schedule &s)
{
    const int k = kinds().indexOf(kind.trimmed());
    if (k < 0)
        return false;
    s.kind = kinds()[k];
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    const QString before = blank < 0 ? text : text.left(blank);
    const QString after = blank < 0 ? QString() : text.mid(blank + 1);
    switch (k) {
    case 0:
    case 4: {
        s.time = normalisedTime(before);
        const QDate d = QDate::fromString(after.trimmed(), QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            s.date = d;
        break;
    }
    case 1:
        s.time = normalisedTime(text);
        break;
    case 2: {
        s.time = normalisedTime(before);
        // Looks at the character after "期": in "星期三" that is "三", found at index 2, the index of
        // Wednesday in weekdays().
        const qsizetype p = text.indexOf(QStringLiteral("期"));
        if (p >= 0 && p + 1 < text.size()) {
            const int i = QStringLiteral("一二三四五六天").indexOf(text.at(p + 1));
            if (i >= 0)
                s.weekday = i;
        }
        break;
    }
    case 3: {
        s.time = normalisedTime(before);
        const qsizetype m = text.indexOf(QStringLiteral("月"));
        const qsizetype h = text.indexOf(QStringLiteral("号"));
        // Takes what stands between the two marks, so "每月15号" gives "15". The text is not checked
        // to be a number.
        if (m >= 0 && h > m)
            s.day = text.mid(m + 1, h - m - 1);
        break;
    }
    }
    return true;
}

namespace {

// Reads by position: id, kind, time, content. Each query passed in has to select its columns in
// that order.
QList<reminders::Reminder> read(QSqlQuery &q)
{
    QList<reminders::Reminder> out;
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return out;
}

// The "-MM-dd" a yearly row's stored date must end in to fall on `day`, and a second one for
// 29 February on 28 February of a year without it (else the same).
QPair<QString, QString> yearlyEnds(const QDate &day)
{
    // The leading dash belongs to the compared piece: nine characters of time and blank and four
    // of the year put it at position 14, where the queries cut with substr.
    const QString own = day.toString(QStringLiteral("-MM-dd"));
    if (day.month() == 2 && day.day() == 28 && !QDate::isLeapYear(day.year()))
        return {own, QStringLiteral("-02-29")};
    return {own, own};
}

}

QList<reminders::Reminder> reminders::dueAt(const QDateTime &moment)
{
    // The match is exact to the second, so a reminder is found only when asked for its very
    // second; dueBetween() therefore asks for each one. The yearly term also compares the stored
    // date with `day`, as text in year-month-day order, so that a yearly reminder does not fall
    // due before its first date.
    const QString t = timeText(moment.time());
    const QDate day = moment.date();
    const QString d = dateText(day);
    const auto [end1, end2] = yearlyEnds(day);
    // Each term can use an index (the time text, or the weekday), so the check stays small
    // however many reminders there are. A yearly row's text begins with its time: the range
    // [T + " ", T + "!") holds exactly the texts that begin so.
    QSqlQuery q = db::exec(
        QStringLiteral("SELECT ID, TXLX, TXSJ, bz FROM tx WHERE (TXSJ = ? AND TXLX = '每天') "
                       "OR (TXSJ = ? AND TXLX <> '每年') "
                       "OR (TXSJ >= ? AND TXSJ < ? AND TXLX = '每年' AND substr(TXSJ, 14) IN (?, ?) "
                       "AND substr(TXSJ, 10, 10) <= ?) "
                       "OR (week = ? AND TXLX = '每周' AND instr(TXSJ, ?) > 0) OR TXSJ = ? ORDER BY ID"),
        {t, QString(t + QLatin1Char(' ') + d), QString(t + QLatin1Char(' ')), QString(t + QLatin1Char('!')), end1, end2, d,
         QString::number(weekdayNumber(day)), t,
         QString(t + QStringLiteral(" 每月") + QString::number(day.day()) + QStringLiteral("号"))});
    return read(q);
}

QList<reminders::Reminder> reminders::dueBetween(const QDateTime &after, const QDateTime &upTo)
{
    QList<Reminder> out;
    QSet<qint64> seen;
    // Excludes `after` and includes `upTo`, so spans that follow on from each other neither miss
    // nor repeat a second. Each second costs one query, 60 for a minute. The ids in `seen` keep a
    // daily reminder from appearing twice in a span longer than a day.
    for (QDateTime second = after.addSecs(1); second <= upTo; second = second.addSecs(1))
        for (const Reminder &r : dueAt(second))
            if (!seen.contains(r.id)) {
                seen.insert(r.id);
                out.append(r);
            }
    return out;
}

// Selects by day alone, leaving the time out. Its six placeholders are filled in order by
// eventsValues(). The monthly text is searched with both its marks, so "每月1号" does not also find
// "每月15号".
QString reminders::eventsStatement()
{
    return QStringLiteral(
        "SELECT TXLX AS 提醒类型, TXSJ AS 提醒时间, bz AS 提醒内容 FROM tx WHERE "
        "(TXLX <> '每年' AND instr(TXSJ, ?) > 0) "
        "OR (TXLX = '每年' AND substr(TXSJ, 14) IN (?, ?) AND substr(TXSJ, 10, 10) <= ?) "
        "OR (TXLX = '每周' AND week = ?) OR TXLX = '每天' OR instr(TXSJ, ?) > 0 ORDER BY ID");
}

QVariantList reminders::eventsValues(const QDate &day)
{
    const auto [end1, end2] = yearlyEnds(day);
    return {dateText(day), end1, end2, dateText(day), QString::number(weekdayNumber(day)),
            QString(QStringLiteral("每月") + QString::number(day.day()) + QStringLiteral("号"))};
}

QList<reminders::Reminder> reminders::eventsOf(const QDate &day)
{
    // The statement selects no ID, so a constant 0 fills the first column that read() expects; the
    // ids returned here identify nothing.
    QSqlQuery q = db::exec(QStringLiteral("SELECT 0, * FROM (") + eventsStatement() + QStringLiteral(")"), eventsValues(day));
    return read(q);
}

QString reminders::birthdaysStatement()
{
    // Cuts the month and day out of a year-month-day text, the "MM-dd" that birthdaysValues()
    // supplies, so the year of birth plays no part.
    return QStringLiteral("SELECT PeoHYcode AS 会员卡号, PeoHYname AS 会员姓名, PeoHYcsrq AS 出生日期, PeoTel AS 会员电话, "
                          "Peomobil AS 会员手机 FROM HYXX WHERE PeoHYiscsrq <> 0 AND substr(PeoHYcsrq, 6, 5) = ?");
}

QVariantList reminders::birthdaysValues(const QDate &day) { return {day.toString(QStringLiteral("MM-dd"))}; }

QString reminders::lapsedStatement()
{
    // A last purchase exactly on the cutoff does not count as lapsed. Members without a purchase
    // date are listed whatever the cutoff, since a comparison with NULL would not find them.
    return QStringLiteral("SELECT PeoHYcode AS 会员卡号, PeoHYname AS 会员姓名, Peolastxfrq AS 上次消费日期, PeoTel AS 会员电话, "
                          "Peomobil AS 会员手机, PeoQQ AS QQ, PeoEmail AS 电子邮箱, PeoAddr AS 会员地址, "
                          "PeoCompanyname AS 单位 FROM HYXX WHERE Peolastxfrq < ? OR Peolastxfrq IS NULL");
}

// addMonths() falls back to the last day of a shorter month: 31 August less six months gives the
// end of February.
QDate reminders::lapsedCutoff(const QDate &today, int months) { return today.addMonths(-months); }
