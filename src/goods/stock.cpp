/*
 * Works out stock from the records of movement: purchases, issued sales lines and gifts, plus the
 * lines of a batch bill or an open sales bill when the scope names one. armsFor turns a scope into
 * one query arm per source. movementsOf runs the arms for one goods item, while forEachGoods runs
 * them grouped for all goods, and both collect the sums into a Movements through add. The public
 * functions differ in how they find the goods key, which sums they combine and where they round. A
 * result of none means the goods weren't found, which is not the same as a stock of 0.
 */
#include "goods/stock.h"

#include "core/schema.h"
#include "platform/database.h"
#include "platform/dbcursor.h"
#include "platform/numbers.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>
#include <cmath>

namespace stock {

namespace {

// The database folds the case of Latin letters only (its NOCASE collation).
inline char16_t fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

// Compares UTF-16 units after folding A to Z. It must fold exactly as hashText does, or equal keys
// would land in different hash buckets.
bool sameText(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    const char16_t *p = reinterpret_cast<const char16_t *>(a.constData());
    const char16_t *q = reinterpret_cast<const char16_t *>(b.constData());
    for (qsizetype i = 0; i < a.size(); ++i)
        if (fold(p[i]) != fold(q[i]))
            return false;
    return true;
}

// Continues the hash `h` with one more text, folded as in sameText. The closing step marks the end
// of the field, so "ab" followed by "c" is mixed differently from "a" followed by "bc".
size_t hashText(const QString &s, size_t h)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(s.constData());
    for (qsizetype i = 0; i < s.size(); ++i)
        h = (h ^ fold(p[i])) * 1099511628211ULL;
    return (h ^ 0x1fU) * 1099511628211ULL; // field separator
}

// The key columns of a table: code, spec, category, name.
struct KeyColumns {
    const char *code, *spec, *category, *name;
};
// The purchase, sales and staged purchase tables share these column names. The gift table has its
// own set, and both are listed in the same order so one builder serves all.
constexpr KeyColumns LineColumns{"商品编码", "商品规格", "商品大类", "商品名称"};
constexpr KeyColumns GiftColumns{"spbm", "spgg", "spDL", "spmc"};

QString keyList(const KeyColumns &c)
{
    // The order code, spec, category, name is a contract with keyFrom, which reads the texts back
    // by position.
    return QStringLiteral("%1, %2, %3, %4").arg(QString::fromUtf8(c.code), QString::fromUtf8(c.spec),
                                                QString::fromUtf8(c.category), QString::fromUtf8(c.name));
}

// The goods key of a table's rows, as its stock index leads with it.
QString keyOf(const KeyColumns &c)
{
    return schema::goodsKey(QString::fromUtf8(c.code), QString::fromUtf8(c.spec), QString::fromUtf8(c.category),
                            QString::fromUtf8(c.name));
}

// One column equal to a value; an empty value also matches a missing one.
void addEquals(QStringList &terms, QVariantList &values, const char *column, const QString &value)
{
    const QString col = QString::fromUtf8(column);
    // An empty value adds a term without a question mark and therefore no bound value, which keeps
    // marks and values in step.
    if (value.isEmpty()) {
        terms << QStringLiteral("(%1 = '' OR %1 IS NULL)").arg(col);
    } else {
        terms << col + QStringLiteral(" = ?");
        values << value;
    }
}

// The rows of one goods item: their key equals the key of the values, made by the same
// expression, so the stock index finds them.
QString keyCondition(const KeyColumns &c, const GoodsKey &key, QVariantList &values)
{
    const QString mark = QStringLiteral("?");
    // The four values must be appended in the order of the four marks, and before the values of
    // any condition that follows in the statement.
    values << key.code << key.spec << key.category << key.name;
    return keyOf(c) + QStringLiteral(" = ") + schema::goodsKey(mark, mark, mark, mark);
}

// The rows whose leading key fields equal `fields` (code; code and spec; code, spec and
// category): a range of the stock index.
QString keyPrefixCondition(const KeyColumns &c, const QStringList &fields, QVariantList &values)
{
    return schema::goodsKeyPrefix(QString::fromUtf8(c.code), QString::fromUtf8(c.spec), QString::fromUtf8(c.category),
                                  QString::fromUtf8(c.name), fields, values);
}

// These numbers are written into the SQL as the first column of each arm and come back in the
// rows, where add uses them to pick the sum.
enum Term { Purchased, Issued, Given, Staged, Pending };

// The sums of one table for one goods item: SELECT term, total(quantity), count(*).
struct Arm {
    Term term;
    const char *table;
    KeyColumns columns;
    const char *quantity;
    QString condition; // extra condition with its values
    QVariantList values;
};

// With a batch bill B in the scope, B's stored purchase lines are left out and its staged lines
// are read instead, so B isn't counted twice. If B has 5 stored and 7 staged and other purchases
// make 10, purchased is 10 and staged is 7.
QList<Arm> armsFor(const Scope &scope)
{
    QList<Arm> arms;
    // Lines without a bill number need the IS NULL test: in SQL a comparison with NULL is not
    // true, so `<>` alone would drop them from the purchases.
    if (scope.batchBill.isEmpty())
        arms << Arm{Purchased, "ypRk", LineColumns, "入库数量", {}, {}};
    else
        arms << Arm{Purchased, "ypRk", LineColumns, "入库数量", QStringLiteral("(单据号 <> ? OR 单据号 IS NULL)"), {scope.batchBill}};
    // Issued takes lines whose 是否出库 is set and Pending those where it is 0 or NULL, so a sales
    // line never counts in both.
    arms << Arm{Issued, "ypck", LineColumns, "出库数量", QStringLiteral("是否出库 <> 0"), {}};
    arms << Arm{Given, "hysdzpb", GiftColumns, "ZSSL", {}, {}};
    if (!scope.batchBill.isEmpty())
        arms << Arm{Staged, "ypRktemp", LineColumns, "入库数量", QStringLiteral("单据号 = ? AND 入库数量 <> 0"), {scope.batchBill}};
    if (!scope.openBill.isEmpty())
        arms << Arm{Pending, "ypck", LineColumns, "出库数量", QStringLiteral("单据号 = ? AND ifnull(是否出库, 0) = 0"), {scope.openBill}};
    return arms;
}

// `rows` tells records that sum to 0 from no records at all. A purchase of 5 and a return of 5
// leave purchased at 0 but still set bought.
void add(Movements &m, int term, double sum, int rows)
{
    switch (term) {
    case Purchased:
        m.purchased += sum;
        m.bought = m.bought || rows > 0;
        break;
    case Issued:
        m.issued += sum;
        m.sold = m.sold || rows > 0;
        break;
    case Given:
        m.given += sum;
        break;
    case Staged:
        m.staged += sum;
        break;
    case Pending:
        m.pending += sum;
        break;
    }
}

// Gifts pass through here before they are deducted, so a gift sum below 0 counts as 0 and can't
// raise the stock.
double positive(double v) { return v > 0 ? v : 0; }

GoodsKey keyFrom(const QSqlQuery &q, int first)
{
    // Columns in the order keyList names them: code, spec, category, name.
    return GoodsKey{q.value(first + 2).toString(), q.value(first + 3).toString(), q.value(first + 1).toString(),
                    q.value(first).toString()};
}

// Same shuffle as above: the columns arrive as code, spec, category, name, while GoodsKey is built
// from category, name, spec, code.
GoodsKey keyFrom(const db::Cursor &c, int first)
{
    return GoodsKey{c.text(first + 2), c.text(first + 3), c.text(first + 1), c.text(first)};
}

}

bool operator==(const GoodsKey &a, const GoodsKey &b)
{
    return sameText(a.code, b.code) && sameText(a.spec, b.spec) && sameText(a.category, b.category)
        && sameText(a.name, b.name);
}

// Hashes the same four fields that operator== compares. A field added to one must be added to the
// other.
size_t qHash(const GoodsKey &key, size_t seed)
{
    size_t h = 14695981039346656037ULL ^ seed;
    h = hashText(key.code, h);
    h = hashText(key.spec, h);
    h = hashText(key.category, h);
    return hashText(key.name, h);
}

// Rounds by plain scaling where that is certain and leaves the doubtful cases to Numbers::roundTo.
// 1.237 at 2 decimals scales to about 123.7, is far from a tie and gives 1.24. 2.345 scales to
// about 234.5, where the binary error could tip it either way, so it goes to roundTo.
double roundQuantity(double value, int decimals)
{
    static const double powers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
    // This test must come before the table lookup, since `powers` has entries for 0 to 6 decimals
    // only.
    if (decimals < 0 || decimals > 6 || !std::isfinite(value))
        return Numbers::roundTo(value, decimals);
    const double p = powers[decimals];
    const double scaled = value * p;
    const double fraction = std::abs(scaled - std::trunc(scaled));
    // Near a tie (or beyond exact integers) the decimal form decides.
    if (std::abs(scaled) > 1e14 || std::abs(fraction - 0.5) < 1e-6)
        return Numbers::roundTo(value, decimals);
    // Adding 0.0 turns -0.0 into 0.0: -0.001 at 2 decimals rounds to -0.0 first and would
    // otherwise keep its sign.
    return std::round(scaled) / p + 0.0; // never a negative zero
}

double Movements::onHand() const
{
    // Purchases and issues are rounded to 4 decimals each before the subtraction, while gifts go
    // in unrounded. Staged and pending sums play no part here.
    return roundQuantity(purchased, 4) - roundQuantity(issued, 4) - positive(given);
}

// Each arm is an aggregate without GROUP BY, so it returns one row even when nothing matches, with
// a total of 0 and a count of 0. Goods without records therefore give an empty Movements, not an
// error.
Movements movementsOf(const GoodsKey &key, const Scope &scope)
{
    QStringList selects;
    QVariantList values;
    for (const Arm &a : armsFor(scope)) {
        QString where = keyCondition(a.columns, key, values);
        if (!a.condition.isEmpty()) {
            where += QStringLiteral(" AND ") + a.condition;
            // The condition's marks stand after the key's four marks in the text, so its values
            // are appended after the key's.
            values << a.values;
        }
        selects << QStringLiteral("SELECT %1, total(%2), count(*) FROM %3 WHERE %4")
                       .arg(a.term)
                       .arg(QString::fromUtf8(a.quantity), QString::fromUtf8(a.table), where);
    }
    Movements m;
    db::Cursor c(selects.join(QStringLiteral(" UNION ALL ")), values);
    while (c.next())
        add(m, int(c.integer(0)), c.number(1), int(c.integer(2)));
    return m;
}

namespace {

// Calls `f(GoodsKey &&, const Movements &)` once for every goods item with records in the
// scope. One grouped sum per table, grouped by the goods key its stock index leads with, the
// tables' groups merged by the engine in key order: the rows of one goods item come one after
// another, and its key texts are made once, from the first of them.
template <class F>
void forEachGoods(const Scope &scope, F &&f)
{
    // Each row is read by position: 0 the term, 1 the goods key, 2 to 5 the key texts, 6 the sum.
    // A change to the select list must be carried into the loop below.
    QStringList selects;
    QVariantList values;
    for (const Arm &a : armsFor(scope)) {
        const QString key = keyOf(a.columns);
        QString sql = QStringLiteral("SELECT %1, %2, %3, total(%4) FROM %5")
                          .arg(a.term)
                          .arg(key, keyList(a.columns), QString::fromUtf8(a.quantity), QString::fromUtf8(a.table));
        if (!a.condition.isEmpty()) {
            sql += QStringLiteral(" WHERE ") + a.condition;
            values << a.values;
        }
        selects << sql + QStringLiteral(" GROUP BY ") + key;
    }
    // ORDER BY 2 sorts on the goods key across all arms. The loop relies on it: if the rows of one
    // goods item were scattered, `f` would be called several times with partial sums.
    db::Cursor c(selects.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 2"), values);
    QByteArray current;
    GoodsKey goods;
    Movements m;
    bool any = false;
    while (c.next()) {
        const QByteArrayView key = c.utf8(1);
        // `any` marks whether a goods item is open, so the first row starts one whatever its key
        // holds.
        if (!any || key != QByteArrayView(current)) {
            if (any)
                f(std::move(goods), m);
            // The view doesn't own its bytes, so the key is copied to be compared with later rows.
            current = key.toByteArray();
            goods = keyFrom(c, 2);
            m = Movements();
            any = true;
        }
        // A group exists only if it has at least one row, so 1 stands in for the count and sets
        // bought or sold correctly.
        add(m, int(c.integer(0)), c.number(6), 1);
    }
    // The loop reports an item when the next one begins, so the last one is reported here. Without
    // any rows `f` isn't called.
    if (any)
        f(std::move(goods), m);
}

}

QHash<GoodsKey, Movements> movementsOfAll(const Scope &scope)
{
    QHash<GoodsKey, Movements> all;
    all.reserve(16384);
    forEachGoods(scope, [&](GoodsKey &&k, const Movements &m) { all.insert(std::move(k), m); });
    return all;
}

double StockOnHand(const GoodsKey &key) { return movementsOf(key).onHand(); }

QHash<GoodsKey, double> StockOnHandOfAll()
{
    QHash<GoodsKey, double> out;
    out.reserve(16384);
    // The empty scope names no bill, so these figures cover purchases, issued lines and gifts
    // only.
    forEachGoods({}, [&](GoodsKey &&k, const Movements &m) { out.insert(std::move(k), m.onHand()); });
    return out;
}

// Completes a code and spec to a full goods key from the catalogue. When several rows match, the
// one with the lowest ID decides category and name, and an empty code or spec also matches a
// missing one.
std::optional<GoodsKey> catalogueGoods(const QString &code, const QString &spec)
{
    QStringList terms;
    QVariantList values;
    addEquals(terms, values, "商品编码", code);
    addEquals(terms, values, "商品规格", spec);
    QSqlQuery q = db::exec(QStringLiteral("SELECT 商品编码, 商品规格, 商品大类, 商品名称 FROM spxx WHERE %1 ORDER BY ID LIMIT 1")
                               .arg(terms.join(QStringLiteral(" AND "))),
                           values);
    if (!q.next())
        return std::nullopt;
    return keyFrom(q, 0);
}

// None means the catalogue has no such goods. Goods that are listed but have no movements give 0.
std::optional<double> StockOnHand(const QString &code, const QString &spec)
{
    const auto key = catalogueGoods(code, spec);
    if (!key)
        return std::nullopt;
    return StockOnHand(*key);
}

std::optional<double> PurchasePageStock(const QString &code, const QString &spec)
{
    const auto key = catalogueGoods(code, spec);
    if (!key)
        return std::nullopt;
    const Movements m = movementsOf(*key);
    // Each sum is rounded to 2 decimals before the subtraction and the result once more, which
    // removes binary remainders. Purchases of 10.126 and issues of 3.004 give 10.13 - 3.00 = 7.13,
    // where rounding only the difference would give 7.12.
    return roundQuantity(roundQuantity(m.purchased, 2) - roundQuantity(m.issued, 2) - positive(roundQuantity(m.given, 2)), 2);
}

// Also deducts the lines of the open bill that aren't issued yet. With 10 purchased, 3 issued and
// 2 on the open bill the result is 5. An empty `openBill` adds no pending arm, so nothing is
// deducted for it.
std::optional<double> CheckoutStock(const QString &code, const QString &spec, const QString &openBill)
{
    const auto key = catalogueGoods(code, spec);
    if (!key)
        return std::nullopt;
    Scope scope;
    scope.openBill = openBill;
    const Movements m = movementsOf(*key, scope);
    return roundQuantity(roundQuantity(m.purchased, 2) - roundQuantity(m.issued, 2) - roundQuantity(m.pending, 2)
                             - positive(roundQuantity(m.given, 2)),
                         2);
}

std::optional<double> CheckoutSpecStock(const QString &code, const QString &spec)
{
    const auto key = catalogueGoods(code, spec);
    if (!key)
        return std::nullopt;
    const Movements m = movementsOf(*key);
    // Here the raw sums are subtracted and only the result is rounded, so the last digit can
    // differ from the checkout figure for quantities with more than 2 decimals.
    return roundQuantity(m.purchased - m.issued - positive(m.given), 2);
}

namespace {
// Staged lines are added because the scope took the bill's stored lines out of the purchases. With
// 10 from other purchases, 7 staged and 4 issued the figure is 13.
double billFigure(const Movements &m)
{
    return roundQuantity(m.purchased, 4) - roundQuantity(m.issued, 4) + roundQuantity(m.staged, 4)
        - positive(roundQuantity(m.given, 2));
}
}

std::optional<double> BillStockOnHand(const QString &code, const QString &spec, const QString &category,
                                      const QString &batchBill)
{
    // The name isn't given, so the full key is taken from a purchase or sales line that matches
    // code, spec and category. The condition stands in the statement twice, which is why the
    // values are bound twice.
    QVariantList values;
    const QString where = keyPrefixCondition(LineColumns, {code, spec, category}, values);
    QSqlQuery q = db::exec(QStringLiteral("SELECT * FROM (SELECT 商品编码, 商品规格, 商品大类, 商品名称 FROM ypRk WHERE %1 LIMIT 1) "
                                          "UNION ALL SELECT * FROM (SELECT 商品编码, 商品规格, 商品大类, 商品名称 FROM ypck WHERE %1 LIMIT 1)")
                               .arg(where),
                           values + values);
    // Goods with neither a purchase nor a sales line give none, even if the batch bill has staged
    // lines for them.
    if (!q.next())
        return std::nullopt;
    Scope scope;
    scope.batchBill = batchBill;
    return roundQuantity(billFigure(movementsOf(keyFrom(q, 0), scope)), 4);
}

QHash<GoodsKey, double> BillStockOfAll(const QString &batchBill)
{
    Scope scope;
    scope.batchBill = batchBill;
    QHash<GoodsKey, double> out;
    out.reserve(16384);
    // Rounds to 3 decimals where BillStockOnHand keeps 4: a figure of 1.2346 is 1.235 here. Goods
    // that appear only among the staged lines are included.
    forEachGoods(scope, [&](GoodsKey &&k, const Movements &m) { out.insert(std::move(k), roundQuantity(billFigure(m), 3)); });
    return out;
}

// Looks among the purchases, not in the catalogue. Code and spec may cover several goods with
// different category or name, so the lines are grouped by full key and the first group with a
// purchased sum other than 0 gives the answer.
std::optional<double> SalesPageStock(const QString &code, const QString &spec)
{
    QVariantList values;
    const QString where = keyPrefixCondition(LineColumns, {code, spec}, values);
    QSqlQuery q = db::exec(QStringLiteral("SELECT 商品编码, 商品规格, 商品大类, 商品名称, total(入库数量) FROM ypRk "
                                          "WHERE %1 AND 入库数量 <> 0 GROUP BY %2")
                               .arg(where, keyOf(LineColumns)),
                           values);
    while (q.next()) {
        const double purchased = roundQuantity(q.value(4).toDouble(), 4);
        // Returns can cancel purchases: 5 and -5 leave 0, and the search moves on to the next
        // group.
        if (purchased == 0)
            continue;
        // Only issued lines are deducted here, not gifts. 12 purchased and 4.5 issued give 7.5.
        return roundQuantity(purchased - movementsOf(keyFrom(q, 0)).issued, 2);
    }
    return std::nullopt;
}

}
