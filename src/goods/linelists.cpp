/*
 * Turns a choice of line kind and period into the SQL text, date range and caption of a list. A
 * period travels as two texts: menuPeriod writes them, and range and caption decode them with the
 * same sequence of tests, so a new form of period has to be added to both.
 */
#include "goods/linelists.h"

#include "widgets/periodfilter.h"

QString linelists::kindWord(Kind kind, const KindWords &words)
{
    switch (kind) {
    case Kind::Entries:
        return words.entries;
    case Kind::EntriesAndReturns:
        return words.entriesAndReturns;
    case Kind::Returns:
        break;
    }
    return words.returns;
}

QString linelists::statement(const ListColumns &columns, Kind kind, const SqlCondition &filter)
{
    SqlCondition where;
    // Only this kind needs a sign test, because its columns text also serves the list that
    // includes returns. The term has no placeholder, so the filter's values keep their positions.
    if (kind == Kind::Entries)
        where = {columns.quantity + QStringLiteral(" >= 0"), {}};
    where &= filter;
    // The date decides only between rows of equal ID.
    return (kind == Kind::Returns ? columns.returns : columns.entries) + where.andClause() + QStringLiteral(" ORDER BY ID DESC, ") +
           columns.date + QStringLiteral(" DESC");
}

linelists::Period linelists::menuPeriod(int item, const QDate &today)
{
    const QString year = QString::number(today.year());
    const QString lastYear = QString::number(today.year() - 1);
    switch (item) {
    case 1:
        return {year, QString::number(today.month()) + QLatin1Char('-') + QString::number(today.day())};
    case 2:
        return {year, QString::number(today.month())};
    case 3:
        return {year, QStringLiteral("0")};
    case 4:
        // In January 2024 this gives "2023" and "12"; subtracting one would give month "0", which
        // means the whole year.
        if (today.month() == 1)
            return {lastYear, QStringLiteral("12")};
        return {year, QString::number(today.month() - 1)};
    case 5:
        return {lastYear, QStringLiteral("0")};
    default:
        return {};
    }
}

period::DateRange linelists::range(const Period &p)
{
    // Tested before the month, since an all-time period also has month "0" and would otherwise be
    // read as the year 0.
    if (p.year == QLatin1String("0"))
        return period::DateRange::all();
    const int year = p.year.toInt();
    if (p.month == QLatin1String("0"))
        return period::DateRange::year(year);
    // "3-5" splits at the hyphen into month 3 and day 5.
    if (p.month.contains(QLatin1Char('-')))
        return period::DateRange::day(
            QDate(year, p.month.section(QLatin1Char('-'), 0, 0).toInt(), p.month.section(QLatin1Char('-'), 1, 1).toInt()));
    return period::DateRange::month(year, p.month.toInt());
}

QString linelists::caption(const Period &p, const QString &kindWord)
{
    const QString tail = kindWord + QStringLiteral("合计");
    if (p.year == QLatin1String("0"))
        return QStringLiteral("全部") + tail;
    if (p.month == QLatin1String("0"))
        return p.year + QStringLiteral("年") + tail;
    // Going through a number drops leading zeros, so "03-05" would read 3月5日; a plain month below
    // is shown as it stands.
    if (p.month.contains(QLatin1Char('-')))
        return p.year + QStringLiteral("年") + QString::number(p.month.section(QLatin1Char('-'), 0, 0).toInt()) + QStringLiteral("月") +
               QString::number(p.month.section(QLatin1Char('-'), 1, 1).toInt()) + QStringLiteral("日") + tail;
    return p.year + QStringLiteral("年") + p.month + QStringLiteral("月") + tail;
}
