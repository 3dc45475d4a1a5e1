/*
 * Builds one GoodsFigures record per goods item and derives unit costs and stock from it.
 * collect() runs one grouped query per table, and Merge joins the rows by the goods key text in
 * column 0; the catalogue pass then adds a price to records already there. The cost and stock
 * rules read only these records, never the database. figuresOfAll() hands the records out, while
 * periodUnitCosts() reduces them to the costs that fillUnitCostTable() writes to a temporary
 * table.
 */
#include "sales/costs.h"

#include "core/schema.h"
#include "platform/database.h"
#include "platform/dbcursor.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>

namespace costs {

namespace {

// A statement written piece by piece with its values bound in the order they appear.
struct Statement {
    QString sql;
    QVariantList values;

    Statement &operator<<(const QString &text)
    {
        sql += text;
        return *this;
    }
    Statement &operator<<(const SqlCondition &c)
    {
        // Text and values go in together, which keeps each value in step with its placeholder.
        sql += c.sql;
        values += c.values;
        return *this;
    }
};

// "CASE WHEN <cond> THEN <value> END": the value only for the rows that pass; a missing
// condition passes every row.
void sumIf(Statement &s, const SqlCondition &cond, const QString &value)
{
    // An empty condition has no text, and CASE WHEN without one is not valid SQL.
    if (cond.isEmpty()) {
        s << QStringLiteral(", sum(") << value << QStringLiteral(")");
        return;
    }
    s << QStringLiteral(", sum(CASE WHEN ") << cond << QStringLiteral(" THEN ") << value << QStringLiteral(" END)");
}
void countIf(Statement &s, const SqlCondition &cond)
{
    if (cond.isEmpty()) {
        s << QStringLiteral(", count(*)");
        return;
    }
    s << QStringLiteral(", count(CASE WHEN ") << cond << QStringLiteral(" THEN 1 END)");
}

// The person filter on a table's card and handler columns.
SqlCondition personCondition(const PersonFilter &f, const QString &cardColumn, const QString &handlerColumn)
{
    SqlCondition c;
    if (!f.card.isEmpty())
        c &= f.exactCard ? SqlCondition::equals(cardColumn, f.card) : SqlCondition::contains(cardColumn, f.card);
    if (!f.handler.isEmpty())
        c &= SqlCondition::contains(handlerColumn, f.handler);
    return c;
}

Sum sumAt(const db::Cursor &c, int column)
{
    // SQL sum() gives NULL when no row passes or all values are NULL; this becomes a missing sum,
    // not 0.
    if (c.isNull(column))
        return std::nullopt;
    return c.number(column);
}

QString keyExpr(const char *code, const char *spec, const char *category, const char *name)
{
    return schema::goodsKey(QString::fromUtf8(code), QString::fromUtf8(spec), QString::fromUtf8(category),
                            QString::fromUtf8(name));
}

// Both keys go through keyExpr() in the same field order, so a goods item yields the same key text
// from purchases, sales, gifts and the catalogue.
const QString LineKey = keyExpr("商品编码", "商品规格", "商品大类", "商品名称");
const QString GiftKey = keyExpr("spbm", "spgg", "spDL", "spmc");
// The goods key's four columns of a group: a column is NULL only when no row of the goods
// item fills it (the key counts NULL and "" alike; the lists keep them apart).
const QString LineKeyColumns = QStringLiteral(", max(商品编码), max(商品规格), max(商品大类), max(商品名称)");
// Same column order as LineKeyColumns, because Merge::at() reads columns 1 to 4 by position.
const QString GiftKeyColumns = QStringLiteral(", max(spbm), max(spgg), max(spDL), max(spmc)");

// A text column as read, NULL kept apart from "": a null QString for NULL.
QString textOrNull(const db::Cursor &c, int column)
{
    if (c.isNull(column))
        return QString();
    const QString text = c.text(column);
    return text.isNull() ? QStringLiteral("") : text;
}

// The figures by key text, created on first sight.
class Merge {
public:
    // Returns the record for the row's key, adding one if it is new. The reference points into
    // m_all, and a later call that adds a record may move the vector's contents, so use it only
    // until the next call.
    GoodsFigures &at(const db::Cursor &c)
    {
        const QByteArrayView key = c.utf8(0);
        // Columns 1-4: code, spec, category, name.
        const stock::GoodsKey read{textOrNull(c, 3), textOrNull(c, 4), textOrNull(c, 2), textOrNull(c, 1)};
        auto it = m_index.constFind(key.toByteArray());
        if (it != m_index.constEnd()) {
            // A column one table leaves empty and another fills is filled.
            stock::GoodsKey &k = m_all[*it].key;
            // Only null fields are filled: a NULL spec from purchases becomes "" when the sales
            // rows hold "", and a field once set stays.
            for (auto field : {&stock::GoodsKey::category, &stock::GoodsKey::name, &stock::GoodsKey::spec, &stock::GoodsKey::code})
                if ((k.*field).isNull())
                    k.*field = read.*field;
            return m_all[*it];
        }
        GoodsFigures f;
        f.keyText = key.toByteArray();
        f.key = read;
        m_index.insert(f.keyText, int(m_all.size()));
        m_all.push_back(std::move(f));
        return m_all.back();
    }
    // Gives null for an unknown key and never adds a record, so goods found only in the catalogue
    // stay out of the result.
    GoodsFigures *find(const QByteArray &key)
    {
        auto it = m_index.constFind(key);
        return it == m_index.constEnd() ? nullptr : &m_all[*it];
    }
    std::vector<GoodsFigures> take()
    {
        // Sorting leaves the positions in m_index out of date, and the return moves m_all away, so
        // take() must be the last call.
        std::sort(m_all.begin(), m_all.end(),
                  [](const GoodsFigures &a, const GoodsFigures &b) { return a.keyText < b.keyText; });
        return std::move(m_all);
    }

private:
    std::vector<GoodsFigures> m_all;
    QHash<QByteArray, int> m_index;
};

enum class Needs { Everything, CostsOnly };

// Sums are read back by column number: 0 is the key, 1 to 4 its fields, and the sums and counts
// start at 5 in the order they were added. Inserting a sumIf() or countIf() shifts every number
// after it in that query's reading loop.
std::vector<GoodsFigures> collect(const period::DateRange &range, const PersonFilter &filter, Needs needs)
{
    Merge merge;

    // Purchases: all lines with a quantity, the period's lines, the lines up to its end.
    {
        // Keeps the amounts of zero-quantity lines out of the all-time cost; the period and
        // period-end sums include them.
        const SqlCondition nonZero{QStringLiteral("入库数量 <> 0"), {}};
        const SqlCondition inPeriod = range.condition(QStringLiteral("入库日期"));
        const SqlCondition toEnd = range.upToEnd(QStringLiteral("入库日期"));
        Statement s;
        s << QStringLiteral("SELECT ") << LineKey << LineKeyColumns;
        sumIf(s, nonZero, QStringLiteral("入库数量"));
        sumIf(s, nonZero, QStringLiteral("合计"));
        sumIf(s, inPeriod, QStringLiteral("入库数量"));
        sumIf(s, inPeriod, QStringLiteral("合计"));
        // Counts lines, not quantity: lines of 5 and -5 sum to 0, yet the goods still count as
        // purchased in the period.
        countIf(s, inPeriod);
        sumIf(s, toEnd, QStringLiteral("入库数量"));
        sumIf(s, toEnd, QStringLiteral("合计"));
        s << QStringLiteral(" FROM ypRk GROUP BY ") << LineKey;
        db::Cursor c(s.sql, s.values);
        while (c.next()) {
            GoodsFigures &f = merge.at(c);
            f.bought = true;
            f.allPurchaseQty = sumAt(c, 5);
            f.allPurchaseAmount = sumAt(c, 6);
            f.periodPurchaseQty = sumAt(c, 7);
            f.periodPurchaseAmount = sumAt(c, 8);
            f.purchasedInPeriod = c.integer(9) > 0;
            f.endPurchaseQty = sumAt(c, 10);
            f.endPurchaseAmount = sumAt(c, 11);
        }
    }

    // Issued sales lines: all, the period's (filtered and not), up to the period's end.
    {
        const SqlCondition inPeriod = range.condition(QStringLiteral("出库日期"));
        const SqlCondition person = personCondition(filter, QStringLiteral("客户"), QStringLiteral("出库人"));
        // Used for the period's sales quantity and amount only; the sums on inPeriod alone stay
        // unfiltered, as the unit cost must not change with the chosen member or operator.
        const SqlCondition filtered = inPeriod & person;
        const SqlCondition toEnd = range.upToEnd(QStringLiteral("出库日期"));
        Statement s;
        s << QStringLiteral("SELECT ") << LineKey << LineKeyColumns;
        sumIf(s, {}, QStringLiteral("出库数量"));
        sumIf(s, {}, QStringLiteral("合计"));
        sumIf(s, inPeriod, QStringLiteral("出库数量"));
        countIf(s, inPeriod);
        sumIf(s, filtered, QStringLiteral("出库数量"));
        sumIf(s, filtered, QStringLiteral("合计"));
        sumIf(s, toEnd, QStringLiteral("出库数量"));
        // The WHERE clause holds for every sum above, so the all-time figures too take only issued
        // lines; a NULL in 是否出库 fails the test.
        s << QStringLiteral(" FROM ypck WHERE 是否出库 <> 0 GROUP BY ") << LineKey;
        db::Cursor c(s.sql, s.values);
        while (c.next()) {
            GoodsFigures &f = merge.at(c);
            f.sold = true;
            f.allSalesQty = sumAt(c, 5);
            f.allSalesAmount = sumAt(c, 6);
            f.unfilteredPeriodSalesQty = sumAt(c, 7);
            f.soldInPeriod = c.integer(8) > 0;
            f.periodSalesQty = sumAt(c, 9);
            f.periodSalesAmount = sumAt(c, 10);
            f.endSalesQty = sumAt(c, 11);
        }
    }

    // Unit costs read no gift sums, and periodUnitCosts() drops goods with gifts alone, so
    // CostsOnly can skip this pass; the gift fields then stay missing.
    if (needs == Needs::Everything) {
        const SqlCondition inPeriod = range.condition(QStringLiteral("zsrq"));
        const SqlCondition filtered = inPeriod & personCondition(filter, QStringLiteral("PeoHYcode"), QStringLiteral("JBR"));
        const SqlCondition toEnd = range.upToEnd(QStringLiteral("zsrq"));
        Statement s;
        s << QStringLiteral("SELECT ") << GiftKey << GiftKeyColumns;
        sumIf(s, {}, QStringLiteral("ZSSL"));
        sumIf(s, filtered, QStringLiteral("ZSSL"));
        sumIf(s, toEnd, QStringLiteral("ZSSL"));
        s << QStringLiteral(" FROM hysdzpb GROUP BY ") << GiftKey;
        db::Cursor c(s.sql, s.values);
        while (c.next()) {
            GoodsFigures &f = merge.at(c);
            f.allGiftQty = sumAt(c, 5);
            f.periodGiftQty = sumAt(c, 6);
            f.endGiftQty = sumAt(c, 7);
        }
    }

    // The catalogue price of each goods item's first catalogue row.
    {
        // SQLite takes a bare column such as 采购单价 from the row that supplies min(ID); without
        // min(ID) in the list the price could come from any row of the group.
        db::Cursor c(QStringLiteral("SELECT ") + LineKey + QStringLiteral(", 采购单价, min(ID) FROM spxx GROUP BY ") + LineKey);
        while (c.next())
            if (GoodsFigures *f = merge.find(c.utf8(0).toByteArray()))
                f->cataloguePrice = sumAt(c, 1);
    }
    return merge.take();
}

// False when either sum is missing, so purchases count as covering a period without sales.
bool below(const Sum &a, const Sum &b) { return a && b && *a < *b; }

}

Sum quantity(const Sum &sum, SumRounding rounding)
{
    if (!sum || rounding == SumRounding::None)
        return sum;
    return stock::roundQuantity(*sum, 4);
}

Sum giftSum(const Sum &sum)
{
    if (sum && *sum > 0)
        return sum;
    return std::nullopt;
}

double AllTimeUnitCost(const GoodsFigures &f, SumRounding rounding)
{
    const Sum qty = quantity(f.allPurchaseQty, rounding);
    // Tested after rounding: with FourDecimals a sum of 0.00001 counts as 0 and the catalogue
    // price is used instead of dividing by it.
    if (!qty || *qty == 0)
        return f.cataloguePrice.value_or(0);
    return f.allPurchaseAmount.value_or(0) / *qty;
}

double PeriodUnitCost(const GoodsFigures &f, SumRounding rounding)
{
    const Sum sold = quantity(f.unfilteredPeriodSalesQty, rounding);
    const Sum period = quantity(f.periodPurchaseQty, rounding);
    // Bought 10 for 50 and sold 8 in the period: 50 / 10 = 5. Had 12 been sold, 10 would not cover
    // them; purchases up to the period end of 30 for 180 would, giving 180 / 30 = 6.
    if (period && *period != 0 && !below(period, sold))
        return f.periodPurchaseAmount.value_or(0) / *period;
    const Sum toEnd = quantity(f.endPurchaseQty, rounding);
    if (toEnd && *toEnd != 0 && !below(toEnd, sold))
        return f.endPurchaseAmount.value_or(0) / *toEnd;
    return AllTimeUnitCost(f, rounding);
}

double StockOnHand(const GoodsFigures &f)
{
    stock::Movements m;
    m.purchased = f.allPurchaseQty.value_or(0);
    m.issued = f.allSalesQty.value_or(0);
    m.given = f.allGiftQty.value_or(0);
    return m.onHand();
}

double StockAtPeriodEnd(const GoodsFigures &f)
{
    return quantity(f.endPurchaseQty).value_or(0) - quantity(f.endSalesQty).value_or(0)
        - giftSum(f.endGiftQty).value_or(0);
}

std::vector<GoodsFigures> figuresOfAll(const period::DateRange &period, const PersonFilter &filter)
{
    return collect(period, filter, Needs::Everything);
}

std::vector<UnitCost> periodUnitCosts(const period::DateRange &period, SumRounding rounding)
{
    std::vector<UnitCost> out;
    for (const GoodsFigures &f : collect(period, {}, Needs::CostsOnly))
        if (f.purchasedInPeriod || f.soldInPeriod)
            out.push_back({f.keyText, f.key, PeriodUnitCost(f, rounding)});
    return out;
}

void fillUnitCostTable(const QString &table, const period::DateRange &period, SumRounding rounding)
{
    const QString name = QStringLiteral("temp.") + db::quoteName(table);
    // Worked out before the transaction opens, so a failure here leaves the table's former rows
    // untouched.
    const std::vector<UnitCost> all = periodUnitCosts(period, rounding);
    db::Transaction t;
    // The table outlives the call, hence IF NOT EXISTS and the DELETE after it. Merge holds each
    // key text once, so the primary key meets no duplicate.
    db::exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (键 TEXT PRIMARY KEY, 单件成本 REAL) WITHOUT ROWID").arg(name));
    db::exec(QStringLiteral("DELETE FROM ") + name);
    QSqlQuery q(db::connection());
    q.prepare(QStringLiteral("INSERT INTO %1 (键, 单件成本) VALUES (?, ?)").arg(name));
    for (const UnitCost &u : all) {
        q.bindValue(0, QString::fromUtf8(u.keyText));
        q.bindValue(1, u.cost);
        // QSqlQuery reports a failure only by returning false, so it is turned into a DbError
        // here; the throw also skips the commit.
        if (!q.exec())
            throw DbError(q.lastError().text());
    }
    t.commit();
}

}
