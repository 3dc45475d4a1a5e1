// The customer-profit and staff-performance reports, and the staff commission: the issued
// sales lines and the goods given for points (read as sales of amount 0) of a period, each
// costed at its goods item's period unit cost, summed per member card or per handler. The
// sums are worked out in one aggregate pass into a temporary table the list reads; the
// single lines behind one card or handler are read when that row is opened.
#pragma once
#include "sales/costs.h"
#include "widgets/sqlcondition.h"

#include <QString>
#include <QVariant>

namespace profitreport {

enum class GroupBy { Customer, Staff };

struct Query {
    GroupBy by = GroupBy::Customer;
    period::DateRange period;
    // The goods boxes (class, name and code always take part, the spec only when given).
    QString category, name, spec, code;
    bool goodsFilter = true;
    // The member card (客户 of sales lines, PeoHYcode of gifts): equal when `exactCard`,
    // else containing the text; the handler (出库人, JBR) containing the text. Empty: all.
    QString card;
    bool exactCard = false;
    QString handler;
};

// The temporary tables of the master rows.
QString masterTable(GroupBy by);
// The master rows, in the report's order.
QString masterStatement(GroupBy by);
// The column the master rows are keyed by: "会员卡号" or "员工".
QString keyColumn(GroupBy by);

// Costs the period and sums the report rows into masterTable(); returns the number of rows.
int fillMaster(const Query &query);
// The report rows behind one master row (its key as masterStatement lists it), costed with
// the costs of the last fillMaster, newest first.
SqlCondition detailRows(const Query &query, const QVariant &key);
QString detailStatement(const Query &query, const QVariant &key, QVariantList &values);
// Every report row of the last query (for printing the report with its details).
QString allDetailStatement(const Query &query, QVariantList &values);

// The staff commission: per handler over all goods and customers of the period, the costs
// taken from unrounded quantity sums. base: 0 sales amount, 1 profit, 2 quantity.
QString commissionTable();
int fillCommission(const period::DateRange &period, int base, double rate);

}
