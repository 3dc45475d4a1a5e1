/*
 * Works out one summary row for a date range from three money queries and the cost engine. Each
 * query sums two opposite flows in one pass, split by the item text or by the sign of the bill
 * total, and sums() turns its first row into numbers. compute() rounds these, adds the goods
 * profit from the cost figures and derives the totals; row() lays the result out for the grid.
 */
#include "sales/businesssummary.h"

#include "platform/database.h"
#include "platform/numbers.h"
#include "sales/costs.h"

#include <QSqlQuery>
#include <cmath>

namespace {

// Adding 0.0 turns a negative zero into a plain one: -0.00001 rounds to -0.0, which could
// otherwise be shown with a minus sign.
double round4(double v) { return Numbers::roundTo(v, 4) + 0.0; }

// The sums of one statement's first row (0 for a missing sum).
QList<double> sums(const QString &sql, const QVariantList &values, int count)
{
    QSqlQuery q = db::exec(sql, values);
    QList<double> out(count, 0.0);
    if (q.next())
        for (int i = 0; i < count; ++i)
            out[i] = q.value(i).toDouble();
    return out;
}

}

QStringList businesssummary::columns()
{
    return {QStringLiteral("经营收入"), QStringLiteral("经营支出"), QStringLiteral("采购进货"), QStringLiteral("采购退货"),
            QStringLiteral("销售出货"), QStringLiteral("销售退货"), QStringLiteral("商品利润"), QStringLiteral("经营利润"),
            QStringLiteral("累计收入"), QStringLiteral("累计支出"), QStringLiteral("最终收益")};
}

QVariantList businesssummary::Summary::row() const
{
    // Paired with columns() by position alone, so both must change together.
    return {income, expense, purchases, purchaseReturns, sales, salesReturns, goodsProfit, operatingProfit, totalIncome, totalExpense, result};
}

double businesssummary::goodsProfit(const period::DateRange &range)
{
    double total = 0;
    for (const costs::GoodsFigures &f : costs::figuresOfAll(range)) {
        // Gifts alone bring no goods in.
        if (!f.purchasedInPeriod && !f.soldInPeriod)
            continue;
        const double sold = costs::quantity(f.periodSalesQty).value_or(0);
        const double amount = f.periodSalesAmount.value_or(0);
        const double given = costs::giftSum(f.periodGiftQty).value_or(0);
        // With sales of 100, 10 sold, 2 given and a unit cost of 6, the profit is 100 - 6 × 12 =
        // 28: gifts add cost but no sales.
        total += Numbers::roundTo(amount - costs::PeriodUnitCost(f) * (sold + given), 2);
    }
    return total;
}

businesssummary::Summary businesssummary::compute(const period::DateRange &range)
{
    Summary s;
    // The journal: operating income and expenses by the words in the item text.
    const SqlCondition journal = range.condition(QStringLiteral("日期"));
    const SqlCondition income = SqlCondition::contains(QStringLiteral("活动名称"), QStringLiteral("经营收入"));
    const SqlCondition expense = SqlCondition::contains(QStringLiteral("活动名称"), QStringLiteral("经营支出"));
    // The values follow the placeholders: both CASE conditions stand before the WHERE clause. The
    // three-argument arg() fills all places in one pass, so a percent sign inside a condition is
    // not taken for a place.
    const QList<double> j = sums(QStringLiteral("SELECT sum(CASE WHEN %1 THEN 金额 END), sum(CASE WHEN %2 THEN 金额 END) FROM zjsz%3")
                                     .arg(income.sql, expense.sql, journal.whereClause()),
                                 income.values + expense.values + journal.values, 2);
    s.income = round4(j[0]);
    s.expense = round4(std::abs(j[1]));

    // Paid for purchases and their returns.
    const SqlCondition purchases = range.condition(QStringLiteral("入库日期"));
    // The sign of 合计 decides the side, not that of 已付金额; a row whose 合计 is NULL passes neither
    // test.
    const QList<double> p = sums(QStringLiteral("SELECT sum(CASE WHEN 合计 >= 0 THEN 已付金额 END), sum(CASE WHEN 合计 < 0 THEN 已付金额 END) "
                                                "FROM ypRk%1")
                                     .arg(purchases.whereClause()),
                                 purchases.values, 2);
    s.purchases = round4(p[0]);
    s.purchaseReturns = round4(std::abs(p[1]));

    // Received for sales bills and paid back for returns.
    const QList<double> b = sums(QStringLiteral("SELECT sum(CASE WHEN 总金额 >= 0 THEN 已付金额 END), sum(CASE WHEN 总金额 < 0 THEN 已付金额 END) "
                                                "FROM ypckfb%1")
                                     .arg(journal.whereClause()),
                                 journal.values, 2);
    s.sales = round4(b[0]);
    s.salesReturns = round4(std::abs(b[1]));

    const double goods = goodsProfit(range);
    s.goodsProfit = round4(goods);
    s.operatingProfit = round4(goods + s.income - s.expense);
    s.totalIncome = round4(s.income + s.sales + s.purchaseReturns);
    s.totalExpense = round4(s.expense + s.purchases + s.salesReturns);
    // Income 500, sales 1000 and purchase returns 50, less expense 200, purchases 600 and sales
    // returns 30, give 1550 - 830 = 720. The goods profit takes no part.
    s.result = round4(s.income + s.sales + s.purchaseReturns - s.expense - s.purchases - s.salesReturns);
    return s;
}
