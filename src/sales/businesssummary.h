// The business summary of a period: the journal's operating income and expenses, the money
// paid for purchases and their returns, the money received for sales and their returns, the
// goods profit (sales less their cost at the period's unit cost), and what follows from them.
// Items of the types 日常收入, 日常支出, 银行存入 and 银行支出 take no part.
#pragma once
#include "widgets/periodfilter.h"

#include <QStringList>
#include <QVariantList>

namespace businesssummary {

struct Summary {
    double income = 0;          // 经营收入
    double expense = 0;         // 经营支出 (positive)
    double purchases = 0;       // 采购进货: paid for purchases
    double purchaseReturns = 0; // 采购退货 (positive)
    double sales = 0;           // 销售出货: paid for sales bills
    double salesReturns = 0;    // 销售退货 (positive)
    double goodsProfit = 0;     // 商品利润
    double operatingProfit = 0; // 经营利润 = 商品利润 + 经营收入 − 经营支出
    double totalIncome = 0;     // 累计收入 = 经营收入 + 销售出货 + 采购退货
    double totalExpense = 0;    // 累计支出 = 经营支出 + 采购进货 + 销售退货
    double result = 0;          // 最终收益 = 累计收入 − 累计支出

    // The row as the grid shows it, in the order of columns().
    QVariantList row() const;
};

// 经营收入, 经营支出, 采购进货, 采购退货, 销售出货, 销售退货, 商品利润, 经营利润, 累计收入, 累计支出, 最终收益.
QStringList columns();

// The goods profit of the period: per goods item with a purchase or an issued sales line in
// the period, its sales amount less PeriodUnitCost × (sold quantity + goods given for points,
// when above 0), rounded to 2 decimals; summed.
double goodsProfit(const period::DateRange &range);

// Every value rounded to 4 decimals; a missing sum counts 0.
Summary compute(const period::DateRange &range);

}
