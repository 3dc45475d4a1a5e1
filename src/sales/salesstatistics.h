// The sales figures of the statistics pages: the net, sold and returned amounts of the issued
// sales lines per month of a year or per day of a month, and the amount and share of each
// operator or customer over a period. Only issued lines (是否出库) count; a line's kind is
// its quantity's sign (a return has a negative quantity and total).
#pragma once
#include "widgets/periodfilter.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace salesstats {

// The days of a month of a year (Gregorian leap years).
int daysOfMonth(int year, int month);

// One month or day: the amounts each rounded as the page shows them (2 decimals for a month,
// 3 for a day, after the sums were rounded to 4), the net being the two parts added after
// rounding.
struct TrendRow {
    int key = 0; // month 1..12 or day 1..31
    double net = 0;
    double sales = 0;
    double returns = 0; // 0 or negative
};

// The twelve months of a year, or nothing while no sales line exists at all.
QList<TrendRow> monthlyRows(int year);
// Every day of a month of a year, or nothing while no sales line exists at all.
QList<TrendRow> dailyRows(int year, int month);

// The years of the sales lines ("yyyy", ascending), issued or not.
QStringList salesYears();
// The years ("yyyy", ascending) of a date column that leads an index: one seek per year, so a
// long history is never read through for its handful of years.
QStringList yearsOf(const QString &table, const QString &column);

// The staff page sums per operator (出库人), the member page per customer (客户).
enum class Person { Staff, Member };

struct PersonRow {
    QString person;   // as stored; empty for lines without one
    double amount = 0; // rounded to 4
    QString share;    // "75.00%"; "100.00%" on every row when the total is 0
};

// The persons' sums over a period (DateRange::all() for all time), by person.
QList<PersonRow> personRows(Person kind, const period::DateRange &range);

// amount / total as "###0.00%" (two decimals, the value times 100), or 1 so when total is 0.
QString shareText(double amount, double total);

// The period of the year and month boxes of the staff and member pages: "所有年" for all
// time, "所有月份" for the whole year; AppError with a message for a year or month that is no
// number (or a month outside 1 to 12).
period::DateRange personPeriod(const QString &yearText, const QString &monthText);

inline const QString AllYears = QStringLiteral("所有年");
inline const QString AllMonths = QStringLiteral("所有月份");

}
