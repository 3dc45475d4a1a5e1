/*
 * Builds the temporary table behind the stock and profit lists. fill gets the figures of all
 * goods, drops those that active or stockPasses turns away, and inserts what rowOf makes of the
 * rest; the list statement then reads the table, so fill must run first. The column order is
 * shared by columns(), rowOf and the page's grid, and has to change in all of them together.
 */
#include "sales/stockprofitrows.h"

#include "platform/database.h"
#include "platform/dbcursor.h"
#include "platform/numbers.h"

#include <sqlite3.h>

namespace stockprofit {

namespace {

using costs::Sum;

// A sum that is absent stays NULL, so the list can tell no entries from a total of 0.
QVariant rounded(const Sum &v, int decimals)
{
    if (!v)
        return QVariant();
    return stock::roundQuantity(*v, decimals);
}

double r3(double v) { return stock::roundQuantity(v, 3); }

// A goods key column: NULL stays NULL (an empty filter box does not match it), "" stays "".
QVariant keyText(const QString &text) { return text.isNull() ? QVariant() : QVariant(text); }

// An absent sum and a sum of 0 both count as no movement; a negative one counts as movement.
bool nonZero(const Sum &v) { return v && *v != 0; }

// Whether the goods item moved in the period as the list asks.
bool active(const costs::GoodsFigures &f, const Query &q)
{
    // For all goods, or when the stock is asked about, goods without movement are wanted too.
    if (q.allGoods || q.stockAbove || q.stockZero || q.stockBelow)
        return true;
    const bool sold = nonZero(costs::quantity(f.periodSalesQty)) || nonZero(f.periodSalesAmount);
    // With a person chosen, purchases and gifts alone do not list an item.
    if (!q.person.isEmpty())
        return sold;
    return nonZero(costs::quantity(f.periodPurchaseQty)) || nonZero(f.periodPurchaseAmount) || sold
        || nonZero(costs::giftSum(f.periodGiftQty));
}

bool stockPasses(const costs::GoodsFigures &f, const Query &q)
{
    if (!q.stockAbove && !q.stockZero && !q.stockBelow)
        return true;
    // Rounded before comparing, as the list shows it: 0.0004 counts as zero, not as above. This is
    // the current stock, not the one at the period's end.
    const double s = r3(costs::StockOnHand(f));
    return (q.stockAbove && s > 0) || (q.stockZero && s == 0) || (q.stockBelow && s < 0);
}

}

// The temp schema belongs to one SQLite connection, so the list has to be read through the
// connection that filled it.
QString table() { return QStringLiteral("temp.库存利润"); }

const QStringList &columns()
{
    static const QStringList c{
        "商品大类", "商品名称", "商品规格", "商品编码", "累计进货数量", "进货数量", "累计进货金额", "进货金额", "累计出货数量", "出货数量",
        "累计出货金额", "出货金额", "累计赠送数量", "赠送数量", "累计销售成本", "销售成本", "累计利润", "利润", "利润率", "当前库存数",
        "库存数", "当前库存金额", "库存金额"};
    return c;
}

QString marginText(const costs::GoodsFigures &f)
{
    const double amount = f.allSalesAmount.value_or(0);
    double r = 0;
    // Without a sales amount there is nothing to divide by and the margin is 0%.
    if (amount != 0) {
        const double qty = costs::quantity(f.allSalesQty).value_or(0);
        // Gifts add to the cost but not to the amount. Sold 8 for 200 and given 2 at a unit cost
        // of 10: the cost is 100, the margin 50%.
        const double cost = costs::AllTimeUnitCost(f) * (qty + costs::giftSum(f.allGiftQty).value_or(0));
        // When the quantities cancel out the cost is left aside, which gives 100% or -100% by the
        // sign of the amount.
        const double x = qty == 0 ? amount : amount - cost;
        // Dividing by the absolute amount keeps the sign of the profit when returns outweigh
        // sales. Three decimals of the ratio make one of the percentage: 0.1234 becomes 12.3%.
        r = Numbers::roundTo(x / std::abs(amount), 3) * 100;
    }
    // Adding 0.0 turns a negative zero, left by rounding a tiny loss, into a plain 0.
    const QString text = Numbers::floatToText(r + 0.0);
    return (r >= 0 ? QStringLiteral(" ") : QString()) + text + QStringLiteral("%");
}

QVariantList rowOf(const costs::GoodsFigures &f)
{
    const double allTime = costs::AllTimeUnitCost(f);
    const double inPeriod = costs::PeriodUnitCost(f);
    const double allQty = costs::quantity(f.allSalesQty).value_or(0) + costs::giftSum(f.allGiftQty).value_or(0);
    const double periodQty = costs::quantity(f.periodSalesQty).value_or(0) + costs::giftSum(f.periodGiftQty).value_or(0);
    // Costs and profits stay unrounded; the page formats them. An absent quantity counts as 0
    // here, so these columns are not NULL.
    const double allCost = allTime * allQty;
    const double periodCost = inPeriod * periodQty;
    const double onHand = costs::StockOnHand(f);
    const double atEnd = costs::StockAtPeriodEnd(f);
    return {keyText(f.key.category),
            keyText(f.key.name),
            keyText(f.key.spec),
            keyText(f.key.code),
            rounded(costs::quantity(f.allPurchaseQty), 3),
            rounded(costs::quantity(f.periodPurchaseQty), 3),
            rounded(f.allPurchaseAmount, 2),
            rounded(f.periodPurchaseAmount, 2),
            rounded(costs::quantity(f.allSalesQty), 3),
            rounded(costs::quantity(f.periodSalesQty), 3),
            rounded(f.allSalesAmount, 2),
            rounded(f.periodSalesAmount, 2),
            rounded(costs::giftSum(f.allGiftQty), 3),
            rounded(costs::giftSum(f.periodGiftQty), 3),
            allCost,
            periodCost,
            f.allSalesAmount.value_or(0) - allCost,
            f.periodSalesAmount.value_or(0) - periodCost,
            marginText(f),
            r3(onHand),
            r3(atEnd),
            stock::roundQuantity(onHand * allTime, 2),
            stock::roundQuantity(atEnd * inPeriod, 2)};
}

int fill(const Query &query)
{
    // For all goods the person is dropped, so the sales of everybody are summed.
    costs::PersonFilter person = query.allGoods ? costs::PersonFilter() : query.person;
    Query q = query;
    q.person = person;
    const std::vector<costs::GoodsFigures> all = costs::figuresOfAll(query.period, person);

    QStringList defs, marks;
    for (int i = 0; i < columns().size(); ++i) {
        // Numbers get REAL columns so that they sort by value; the margin is text because of its
        // percent sign.
        const bool text = i < 4 || columns()[i] == QStringLiteral("利润率");
        defs << columns()[i] + (text ? QStringLiteral(" TEXT") : QStringLiteral(" REAL"));
        marks << QStringLiteral("?");
    }
    db::Transaction t;
    db::exec(QStringLiteral("DROP TABLE IF EXISTS ") + table());
    db::exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table(), defs.join(QStringLiteral(", "))));
    // Ten thousand rows at a time: bound straight on the engine's statement.
    sqlite3 *engine = db::engine();
    sqlite3_stmt *insert = nullptr;
    const QByteArray sql = QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table(), marks.join(QStringLiteral(","))).toUtf8();
    if (sqlite3_prepare_v2(engine, sql.constData(), int(sql.size()), &insert, nullptr) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(engine)));
    // Frees the statement on every way out, also when a row throws.
    struct Finalize {
        sqlite3_stmt *s;
        ~Finalize() { sqlite3_finalize(s); }
    } finalize{insert};
    int rows = 0;
    for (const costs::GoodsFigures &f : all) {
        if (!f.bought && !f.sold)
            continue; // goods only ever given are not listed
        if (!active(f, q) || !stockPasses(f, q))
            continue;
        const QVariantList values = rowOf(f);
        for (int i = 0; i < values.size(); ++i) {
            const QVariant &v = values[i];
            if (v.isNull()) {
                sqlite3_bind_null(insert, i + 1);
            } else if (v.typeId() == QMetaType::QString) {
                const QByteArray text = v.toString().toUtf8();
                // SQLite must take its own copy, as the bytes are gone before the step runs.
                sqlite3_bind_text(insert, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_double(insert, i + 1, v.toDouble());
            }
        }
        if (sqlite3_step(insert) != SQLITE_DONE)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(engine)));
        // A stepped statement must be reset before it can be bound again. Old bindings do no harm,
        // since each parameter is bound anew for every row.
        sqlite3_reset(insert);
        ++rows;
    }
    t.commit();
    return rows;
}

// For all goods, choices left in the goods boxes are ignored.
SqlCondition listCondition(const Query &query, const SqlCondition &goods) { return query.allGoods ? SqlCondition() : goods; }

QString listStatement(const SqlCondition &where)
{
    return QStringLiteral("SELECT * FROM ") + table() + where.whereClause()
        + QStringLiteral(" ORDER BY 商品大类, 商品名称, 商品规格");
}

}
