/*
 * Adds up the totals of the issued lines of ypck, by month or day and by operator or customer, and
 * turns a page's year and month texts into a date range. The monthly and daily figures share
 * trendRows and differ in their ranges and decimals. Sums are rounded to 4 decimals first, and the
 * nets and shares are worked out from rounded amounts. The functions keep no state between calls.
 */
#include "sales/salesstatistics.h"

#include "platform/database.h"
#include "platform/dbcursor.h"
#include "platform/errors.h"
#include "platform/numbers.h"

#include <QDate>
#include <QSqlQuery>

namespace {

QString dayText(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// One range sum per period on the date index, all in one statement: the sales and the returns
// of the issued lines between each pair of bound dates.
QList<salesstats::TrendRow> trendRows(const QList<QPair<QDate, QDate>> &ranges, int decimals)
{
    // An empty table gives no rows at all, while a period without lines in a filled table gives a
    // row of zeros: an aggregate without GROUP BY yields one row even when nothing matches.
    if (!db::scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM ypck)")).toBool())
        return {};
    QStringList parts;
    QVariantList values;
    for (int i = 0; i < ranges.size(); ++i) {
        // The upper bound is outside the range: January 2024 runs from 2024-01-01 to before
        // 2024-02-01, so a stored text with a time on the 31st still counts.
        parts << QStringLiteral("SELECT %1, sum(CASE WHEN 出库数量 >= 0 THEN 合计 END), sum(CASE WHEN 出库数量 < 0 THEN 合计 END) "
                                "FROM ypck WHERE 出库日期 >= ? AND 出库日期 < ? AND 是否出库 <> 0")
                     .arg(i + 1);
        values << dayText(ranges[i].first) << dayText(ranges[i].second);
    }
    QSqlQuery q = db::exec(parts.join(QStringLiteral(" UNION ALL ")), values);
    QList<salesstats::TrendRow> rows(ranges.size());
    while (q.next()) {
        // The period number selects the slot, as UNION ALL promises no order of its rows.
        const int key = q.value(0).toInt();
        salesstats::TrendRow &r = rows[key - 1];
        r.key = key;
        // Each part as the page shows it: the sum to 4 decimals, then to the page's own.
        r.sales = Numbers::roundTo(Numbers::roundTo(q.value(1).toDouble(), 4), decimals) + 0.0;
        // Adding 0.0 turns a negative zero into a plain 0; a null sum reads as 0.
        r.returns = Numbers::roundTo(Numbers::roundTo(q.value(2).toDouble(), 4), decimals) + 0.0;
        r.net = Numbers::roundTo(r.sales + r.returns, decimals) + 0.0;
    }
    return rows;
}

}

int salesstats::daysOfMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

QList<salesstats::TrendRow> salesstats::monthlyRows(int year)
{
    QList<QPair<QDate, QDate>> ranges;
    for (int m = 1; m <= 12; ++m) {
        const QDate first(year, m, 1);
        ranges << qMakePair(first, first.addMonths(1));
    }
    return trendRows(ranges, 2);
}

QList<salesstats::TrendRow> salesstats::dailyRows(int year, int month)
{
    QList<QPair<QDate, QDate>> ranges;
    const int n = daysOfMonth(year, month);
    for (int d = 1; d <= n; ++d) {
        const QDate day(year, month, d);
        ranges << qMakePair(day, day.addDays(1));
    }
    return trendRows(ranges, 3);
}

QStringList salesstats::yearsOf(const QString &table, const QString &column)
{
    const QString sql = QStringLiteral("SELECT min(%1) FROM %2 WHERE %1 >= ?").arg(db::quoteName(column), db::quoteName(table));
    QStringList years;
    QString from = QStringLiteral("0");
    // Each pass asks for the smallest text not below `from`. With 2021-03-05 found, 2021 is kept
    // and the next search starts at 2022, past the rest of that year; null ends the loop. Years
    // under 1000 take the other branch, as their number without leading zeros would sort too far
    // ahead.
    for (;;) {
        const QVariant first = db::scalar(sql, {from});
        if (first.isNull())
            break;
        const QString text = first.toString();
        bool ok = false;
        const int year = text.left(4).toInt(&ok);
        if (ok && text.size() >= 4 && year >= 1000) {
            years << text.left(4);
            // The text 10000 sorts before 9999, so going on would find the same year again.
            if (year >= 9999)
                break;
            from = QString::number(year + 1);
        } else {
            // Not a date: seek past every text that begins like it.
            from = text.left(4) + QChar(0xFFFF);
        }
    }
    return years;
}

QStringList salesstats::salesYears() { return yearsOf(QStringLiteral("ypck"), QStringLiteral("出库日期")); }

QString salesstats::shareText(double amount, double total)
{
    // With returns among the amounts a share can leave the range 0 to 100: 150 and -50 of a total
    // of 100 give 150.00% and -50.00%.
    const double share = total == 0 ? 1.0 : amount / total;
    return Numbers::formatFixed(share * 100, 2) + QLatin1Char('%');
}

QList<salesstats::PersonRow> salesstats::personRows(Person kind, const period::DateRange &range)
{
    const QString column = kind == Person::Staff ? QStringLiteral("出库人") : QStringLiteral("客户");
    SqlCondition where{QStringLiteral("是否出库 <> 0"), {}};
    where = range.condition(QStringLiteral("出库日期")) & where;
    // Read straight from the engine: a shop has tens of thousands of customers.
    db::Cursor q(QStringLiteral("SELECT %1, sum(合计) FROM ypck%2 GROUP BY %1").arg(column, where.whereClause()), where.values);
    // Lines without a person, NULL or "", make one group where the first of the two comes
    // (the database groups them apart).
    QList<PersonRow> rows;
    QList<double> sums;
    // Index of the group without a person, -1 until one comes; a second such group is added to it.
    qsizetype empty = -1;
    double total = 0;
    while (q.next()) {
        const QString person = q.text(0);
        const double sum = q.number(1);
        total += sum;
        if (person.isEmpty() && empty >= 0) {
            sums[empty] += sum;
            continue;
        }
        if (person.isEmpty())
            empty = rows.size();
        rows << PersonRow{person, 0, {}};
        sums << sum;
    }
    // Shares need the whole total, so they follow in a second pass over the rows.
    total = Numbers::roundTo(total, 4);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        rows[i].amount = Numbers::roundTo(sums[i], 4) + 0.0;
        rows[i].share = shareText(rows[i].amount, total);
    }
    return rows;
}

period::DateRange salesstats::personPeriod(const QString &yearText, const QString &monthText)
{
    const QString y = yearText.trimmed();
    const QString m = monthText.trimmed();
    // The month text is not read here, so a wrong one raises no error with all years chosen.
    if (y == AllYears)
        return period::DateRange::all();
    const int year = period::parseYear(y);
    if (m == AllMonths)
        return period::DateRange::year(year);
    return period::DateRange::month(year, period::parseMonth(m));
}
