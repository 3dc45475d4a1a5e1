// The rows of the stock and profit page: one per goods item that was ever bought or sold, with
// its purchase, sales, gift, cost, profit and stock figures over all time and for the period,
// worked out by the cost engine and kept in a temporary table that the page's list reads.
#pragma once
#include "sales/costs.h"
#include "widgets/sqlcondition.h"

#include <QString>
#include <QStringList>

namespace stockprofit {

// The temporary table the rows are kept in (temp.库存利润), and its columns in the list's order.
QString table();
const QStringList &columns();

struct Query {
    period::DateRange period;
    // Narrows the sales and gift sums only (dropped for the all-goods shortcuts).
    costs::PersonFilter person;
    // The all-goods shortcuts: no goods filter, no activity restriction, no person filter.
    bool allGoods = false;
    // The stock boxes: stock above, equal to, below 0 (rounded to 3). None ticked: no stock
    // filter, and only goods with activity in the period are listed.
    bool stockAbove = false, stockZero = false, stockBelow = false;
};

// The figures of one goods item as the page shows them (columns()); empty variants where a
// set has no rows.
QVariantList rowOf(const costs::GoodsFigures &f);
// The margin text: the all-time profit over the all-time sales amount, in per cent with one
// blank before a value that is not negative ("  25%" is " 25%").
QString marginText(const costs::GoodsFigures &f);

// Works the rows out into table(); returns how many there are.
int fill(const Query &query);
// The statement listing table() narrowed by the goods filter, in the page's order.
SqlCondition listCondition(const Query &query, const SqlCondition &goods);
QString listStatement(const SqlCondition &where);

}
