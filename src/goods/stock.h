// Stock on hand, never stored: worked out from the purchase lines, the issued sales lines and
// the goods given for points each time it is asked for, one grouped statement per table.
#pragma once
#include <QHash>
#include <QString>
#include <optional>

namespace stock {

// A goods item as every record names it: 商品大类, 商品名称, 商品规格, 商品编码 (in the gift
// records spDL, spmc, spgg, spbm). Two keys name the same goods when their texts are equal
// without regard to the case of Latin letters, as the database compares them; an empty text
// and a missing one are the same.
struct GoodsKey {
    QString category;
    QString name;
    QString spec;
    QString code;
};
bool operator==(const GoodsKey &a, const GoodsKey &b);
size_t qHash(const GoodsKey &key, size_t seed = 0);

// Which records beside the plain history take part in the sums.
struct Scope {
    // A batch purchase bill being entered: its committed purchase lines are left out of
    // `purchased` and its lines in the staging table are summed into `staged`.
    QString batchBill;
    // An open checkout bill: its lines not issued yet are summed into `pending`.
    QString openBill;
};

// The movements of one goods item, each the plain sum over its rows (returns count negative).
struct Movements {
    double purchased = 0; // 入库数量 of the purchase lines
    double issued = 0;    // 出库数量 of the issued sales lines
    double given = 0;     // ZSSL of the goods given for points
    double staged = 0;    // 入库数量 of the batch bill's staged lines (Scope::batchBill)
    double pending = 0;   // 出库数量 of the open bill's lines not yet issued (Scope::openBill)
    bool bought = false;  // a purchase line counts in `purchased`
    bool sold = false;    // an issued sales line counts in `issued`

    // The stock on hand: purchases and issued sales each rounded to 4 decimals, the gifts
    // counted only when their sum is above 0.
    double onHand() const;
    // Bought or sold at all: the goods the stock lists and the new period carry.
    bool moved() const { return bought || sold; }
};

Movements movementsOf(const GoodsKey &key, const Scope &scope = {});
// Every goods item that has a purchase line, an issued sales line, a gift (or, with a scope,
// a staged or pending line).
QHash<GoodsKey, Movements> movementsOfAll(const Scope &scope = {});

// The stock on hand of one goods item, unrounded; 0 for goods without records.
double StockOnHand(const GoodsKey &key);
// The stock on hand of every goods item with records (see Movements::moved to keep only
// those bought or sold).
QHash<GoodsKey, double> StockOnHandOfAll();

// The goods row of the catalogue with this code and spec (the first one entered).
std::optional<GoodsKey> catalogueGoods(const QString &code, const QString &spec);
// StockOnHand of the catalogue goods with this code and spec; none without such a row.
std::optional<double> StockOnHand(const QString &code, const QString &spec);

// The figures the windows show, each rounding its terms its own way. Each gives no figure
// where its window shows none.

// Purchase page: purchases, issued sales and gifts (when above 0) each rounded to 2, the
// difference rounded to 2; none without a catalogue row for code and spec.
std::optional<double> PurchasePageStock(const QString &code, const QString &spec);

// Checkout: as the purchase page, less the open bill's pending lines (rounded to 2).
std::optional<double> CheckoutStock(const QString &code, const QString &spec, const QString &openBill);
// Checkout after a change of spec: the unrounded terms without the open bill, rounded to 2.
std::optional<double> CheckoutSpecStock(const QString &code, const QString &spec);

// Batch purchase bill: the stock as if the bill were committed: purchases outside the bill,
// issued sales and the bill's staged lines each rounded to 4, gifts rounded to 2 and counted
// when above 0, the figure rounded to 4. The goods are found among the purchase and sales
// lines by code, spec and category; none when no line names them.
std::optional<double> BillStockOnHand(const QString &code, const QString &spec, const QString &category,
                                      const QString &batchBill);
// The same terms for every goods item with records, the figure rounded to 3 (the goods
// lookup's stock column; catalogue goods without records have 0).
QHash<GoodsKey, double> BillStockOfAll(const QString &batchBill);

// Sales page note: purchases (rounded to 4) less issued sales, rounded to 2, of the first
// goods with this code and spec among the purchase lines; gifts are not subtracted. None when
// the goods have no purchases or their purchases add up to 0.
std::optional<double> SalesPageStock(const QString &code, const QString &spec);

// Rounds as the number texts do (half away from zero on the 15-digit decimal form), fast.
double roundQuantity(double value, int decimals);

}
