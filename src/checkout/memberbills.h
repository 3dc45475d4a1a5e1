// The member's bills as the consumption window lists them: the periods of the bill list,
// its statements, and the deletion of bills with everything they did to their member put
// back (points, stored value, last purchase date, level and the introducer's share).
#pragma once
#include "widgets/listmodel.h"
#include "widgets/sqlcondition.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace memberbills {

// The period entries of the bill list's menu, by index; 6 opens the default-period dialog.
enum PeriodItem { All = 0, Today = 1, ThisMonth = 2, ThisYear = 3, LastMonth = 4, LastYear = 5, ChooseDefault = 6 };
inline constexpr int PeriodCount = 6;

// The stored default period [Sys] XSCHJL as a period entry: anything outside 0..5 counts as
// all bills (so a stray value never opens the dialog at every showing, nor fails).
int defaultPeriodItem(int stored);

// A period as two texts: year "0" all bills; otherwise period "0" the whole year, a month
// number that month, "m-d" that day (month and day without leading zeros).
struct Period {
    QString year = QStringLiteral("0");
    QString period = QStringLiteral("0");
};
// The period an entry stands for on the given day (last month of January is December of
// the year before).
Period periodOf(int item, const QDate &today);

// What the bill list shows for a member and a period: its caption, and the statement with
// its values (the member's bills in the period, newest first). Over all dates, the count and
// the footer sums (积分 … 银行) come from the card's kept totals (`totals`, see cardtotals.h).
struct BillList {
    QString caption;
    QString sql;
    QVariantList values;
    ListModel::Totals totals;
};
// AppError when the period texts are not a year, month or day.
BillList billList(const QString &card, const Period &period, const QDate &today);

// The issued lines of a bill, return lines shown as positive amounts, newest first.
QString lineListSql();

// Deletes the bills with these IDs in one transaction: for each bill, its member (the
// bill's own 客户, whatever card is on screen) loses the bill's points and gets back the
// stored value the bill took (a return bill the other way round), the points journal, the
// automatic level and the introducer's share follow, and the bill's lines and header go.
// A member whose last purchase date was the day of a deleted bill gets the date of his
// newest bill left, or none. AppError/DbError when anything fails: then nothing changed.
void deleteBills(const QStringList &ids, const QString &operatorName);

}
