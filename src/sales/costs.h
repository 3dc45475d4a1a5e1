// The cost engine of the profit reports: for every goods item, the purchase, sales and gift
// sums over all time, over a period and up to the period's end, and from them the unit cost
// of the goods in that period (`PeriodUnitCost`) and over all time (`AllTimeUnitCost`). One
// grouped pass per table with conditional sums, merged here; never one query per goods item.
#pragma once
#include "goods/stock.h"
#include "widgets/periodfilter.h"

#include <QString>
#include <optional>
#include <vector>

namespace costs {

// Who the filtered sales and gift sums are narrowed to (the member and operator filters of
// the reports). They narrow nothing else: costs and stock ignore them.
struct PersonFilter {
    QString card;           // 客户 of sales lines, PeoHYcode of gifts; empty: every card
    bool exactCard = false; // equal to the card (a known member), else containing the text
    QString handler;        // 出库人 of sales lines, JBR of gifts, containing the text; empty: all

    bool isEmpty() const { return card.isEmpty() && handler.isEmpty(); }
};

// A sum that may be missing: no rows (or no values) in its set.
using Sum = std::optional<double>;

// The sums of one goods item. Quantities are kept unrounded; the rules below round them.
struct GoodsFigures {
    stock::GoodsKey key;
    QByteArray keyText; // the goods key as the database writes it (schema::goodsKey)

    bool bought = false;          // has a purchase line
    bool sold = false;            // has an issued sales line
    bool purchasedInPeriod = false; // has a purchase line inside the period
    bool soldInPeriod = false;      // has an issued sales line inside the period

    // Purchases (入库数量 and 合计 of ypRk).
    Sum allPurchaseQty, allPurchaseAmount;       // lines with 入库数量 <> 0
    Sum periodPurchaseQty, periodPurchaseAmount; // lines inside the period (all lines for all time)
    Sum endPurchaseQty, endPurchaseAmount;       // lines up to the period's end
    // Issued sales lines (出库数量 and 合计 of ypck with 是否出库).
    Sum allSalesQty, allSalesAmount;
    Sum periodSalesQty, periodSalesAmount;       // inside the period, narrowed by the person filter
    Sum unfilteredPeriodSalesQty;                // inside the period, no person filter
    Sum endSalesQty;                             // up to the period's end
    // Goods given for points (ZSSL of hysdzpb): plain sums; giftSum() keeps them above 0.
    Sum allGiftQty;
    Sum periodGiftQty;                           // inside the period, narrowed by the person filter
    Sum endGiftQty;
    // The catalogue's purchase price (spxx.采购单价 of the goods' first catalogue row).
    Sum cataloguePrice;
};

// Whether the purchase and sales quantity sums are rounded to 4 decimals before the cost
// rule tests and divides them (the reports), or taken as they are (the staff commission).
enum class SumRounding { FourDecimals, None };

// A quantity sum as the cost rule reads it.
Sum quantity(const Sum &sum, SumRounding rounding = SumRounding::FourDecimals);
// A gift sum: kept only when above 0, else missing.
Sum giftSum(const Sum &sum);

// The unit cost over all time: all purchase amount ÷ all purchase quantity; the catalogue
// price (0 when empty) when there is no purchase quantity.
double AllTimeUnitCost(const GoodsFigures &f, SumRounding rounding = SumRounding::FourDecimals);
// The unit cost for the period: the period's purchases when they cover the period's sales
// (all of them, whoever sold), else the purchases up to the period end when they do, else
// AllTimeUnitCost.
double PeriodUnitCost(const GoodsFigures &f, SumRounding rounding = SumRounding::FourDecimals);
// The stock on hand, unrounded (the stock module's rule: purchases and sales each rounded to
// 4 decimals, gifts only when above 0).
double StockOnHand(const GoodsFigures &f);
// Purchases less sales less gifts up to the period end (each rounded as above), unrounded.
double StockAtPeriodEnd(const GoodsFigures &f);

// The figures of every goods item that has a purchase line, an issued sales line or a gift,
// in the order of the goods key text. `period` bounds the period sums (all time: every row).
std::vector<GoodsFigures> figuresOfAll(const period::DateRange &period, const PersonFilter &filter = {});

// Only the goods a report takes a cost for: a purchase line or an issued sales line inside the
// period. Their unit costs, by goods key text (schema::goodsKey).
struct UnitCost {
    QByteArray keyText;
    stock::GoodsKey key;
    double cost = 0;
};
std::vector<UnitCost> periodUnitCosts(const period::DateRange &period, SumRounding rounding = SumRounding::FourDecimals);

// The period's unit costs put into the temporary table temp.<table> (goods key text 键,
// 单件成本), replaced on each call, for the reports to join their rows to it on the goods
// key. Goods without purchases or issued sales in the period have no row there.
void fillUnitCostTable(const QString &table, const period::DateRange &period,
                       SumRounding rounding = SumRounding::FourDecimals);

}
