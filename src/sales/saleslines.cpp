/*
 * Reads and writes the sales lines in ypck and answers the sales entry's lookups of customers,
 * goods and prices. Sales and returns share the table: a negative quantity marks a return, so the
 * list of returns filters on the sign and shows amounts without it. A finished Line is turned into
 * values bound by position, in one order for insert and update. Adding and rewriting take in the
 * customer within the same transaction, while checkout lines and swaps between sale and return are
 * refused by exception before a line is touched.
 */
#include "sales/saleslines.h"

#include "goods/partners.h"
#include "platform/database.h"
#include "platform/errors.h"
#include "platform/money.h"
#include "platform/numbers.h"

#include <QSqlQuery>

namespace {

QStringList column(QSqlQuery q)
{
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// NULL and blank text both give no value, which keeps "nothing entered" apart from a stored
// number; priceOf relies on this for price and rate.
std::optional<double> numberOf(const QVariant &v)
{
    if (v.isNull() || v.toString().trimmed().isEmpty())
        return std::nullopt;
    return Numbers::parse(v.toString());
}

// The order must match the column lists of both addLine and updateLine, since the values are bound
// by position. The unit price goes in twice, as 出库单价 and as 折后单价: it is the price after discount,
// and loadRow divides by the rate to get back, so 80 at 0.8 reads as 100. A non-empty storedDate
// wins over the date, which keeps a time of day that yyyy-MM-dd would drop.
QVariantList lineValues(const saleslines::Line &l)
{
    return {l.category, l.name, l.spec, l.code, l.unitPrice, l.quantity, l.total, l.paid, l.debt,
            l.shipper, l.storedDate.isEmpty() ? l.date.toString(QStringLiteral("yyyy-MM-dd")) : l.storedDate, l.customer, l.note, l.rate,
            l.unitPrice};
}

void refuseCheckoutLines(const QList<qint64> &ids)
{
    for (qint64 id : ids)
        if (saleslines::isCheckoutLine(id))
            throw AppError(saleslines::checkoutLineRefusal());
}

}

// ---- customers ---------------------------------------------------------------------------

QStringList saleslines::customerNames()
{
    return column(db::exec(QStringLiteral("SELECT Peocode FROM KhGHS WHERE Peotype = '1' AND Peocode IS NOT NULL ORDER BY PeoId")));
}

// UNION drops duplicates, so a customer who is both registered and named on lines appears once;
// names found only on lines are listed too.
QStringList saleslines::customersAndLineCustomers()
{
    return column(db::exec(QStringLiteral("SELECT 客户 FROM (SELECT Peocode AS 客户 FROM KhGHS WHERE Peotype = '1' "
                                          "UNION SELECT 客户 FROM ypck GROUP BY 客户) WHERE 客户 IS NOT NULL AND 客户 <> '' "
                                          "ORDER BY 客户")));
}

bool saleslines::ensureCustomer(const QString &name) { return partners::ensure(partners::Customer, name); }

bool saleslines::buysAtMemberPrices(const QString &customer)
{
    return db::scalar(QStringLiteral("SELECT ishy FROM KhGHS WHERE Peocode = ? AND Peotype = '1' LIMIT 1"), {customer}).toBool();
}

saleslines::CustomerDebt saleslines::customerDebt(const QString &customer)
{
    // One pass over the customer's owing lines on the index of customer and debt, each debt as
    // stored and added to every decimal it holds.
    QSqlQuery q = db::exec(QStringLiteral("SELECT 欠款金额 FROM ypck WHERE 客户 = ? AND 欠款金额 <> 0"), {customer});
    ExactAmount sales, offsets;
    while (q.next()) {
        // The split goes by the sign of the debt, not of the quantity: debts of 100, 50 and -30
        // give sales 150, offsets -30 and total 120.
        const ExactAmount debt = ExactAmount::fromDouble(q.value(0).toDouble());
        (debt.sign() > 0 ? sales : offsets) += debt;
    }
    CustomerDebt d;
    d.total = (sales + offsets).toDouble();
    d.sales = sales.toDouble();
    d.offsets = offsets.toDouble();
    return d;
}

QString saleslines::debtNote(const CustomerDebt &d)
{
    // A balance of zero or in the customer's favour gives an empty note, which showCustomerDebt
    // also takes as the sign not to colour the customer box.
    if (!(d.total > 0))
        return {};
    QString note = QStringLiteral("该客户累计欠款:") + Numbers::plainText(d.total);
    if (d.offsets != 0)
        note += QStringLiteral("\n其中销售出货欠款:") + Numbers::plainText(d.sales) + QStringLiteral(";\n销售退货抵消欠款") +
                Numbers::plainText(d.offsets);
    return note;
}

// ---- goods -----------------------------------------------------------------------------------

namespace {

// The catalogue holds one row per spec. The first row by ID supplies category, name and code, and
// each row adds its spec, NULL as an empty one. The column name is joined into the SQL text, so
// pass only fixed names; the value is bound.
std::optional<saleslines::Goods> goodsWhere(const QString &column, const QString &value)
{
    // Without this an empty code would match goods stored with an empty code.
    if (value.isEmpty())
        return std::nullopt;
    QSqlQuery q = db::exec(QStringLiteral("SELECT 商品大类, 商品名称, IFNULL(商品规格, ''), 商品编码 FROM spxx WHERE ") + column +
                               QStringLiteral(" = ? ORDER BY ID"),
                           {value});
    std::optional<saleslines::Goods> g;
    while (q.next()) {
        if (!g)
            g = saleslines::Goods{q.value(0).toString(), q.value(1).toString(), q.value(3).toString(), {}};
        g->specs << q.value(2).toString();
    }
    return g;
}

}

std::optional<saleslines::Goods> saleslines::goodsByCode(const QString &code) { return goodsWhere(QStringLiteral("商品编码"), code); }

// The first query finds only the rows carrying this internal code, perhaps one spec of several, so
// the specs are read again by goods code.
std::optional<saleslines::Goods> saleslines::goodsByInnerCode(const QString &innerCode)
{
    std::optional<Goods> g = goodsWhere(QStringLiteral("商品内部编码"), innerCode);
    if (g) // the specs are those of the goods code
        if (const std::optional<Goods> byCode = goodsByCode(g->code))
            g->specs = byCode->specs;
    return g;
}

std::optional<saleslines::Price> saleslines::priceOf(const QString &code, const QString &spec)
{
    QSqlQuery q = db::exec(QStringLiteral("SELECT 销售单价, 折扣率 FROM spxx WHERE 商品编码 = ? AND IFNULL(商品规格, '') = ? "
                                          "ORDER BY ID LIMIT 1"),
                           {code, spec});
    if (!q.next())
        return std::nullopt;
    // A catalogue rate of 0 or none is no discount.
    std::optional<double> rate = numberOf(q.value(1));
    // Dropping the rate lets applyPrice fall back to 1: a price of 20 with rate 0 stays 20 instead
    // of becoming 0.
    if (rate && !(*rate > 0))
        rate.reset();
    return Price{numberOf(q.value(0)), rate};
}

// ---- lines ---------------------------------------------------------------------------------

QString saleslines::checkoutLineRefusal()
{
    return QStringLiteral("这是会员消费单据中的商品记录，请到会员消费界面修改或删除该单据，以免单据的金额、付款和积分与之不符。");
}

QString saleslines::saleInReturnModeRefusal() { return QStringLiteral("修改销售出货记录需在\"销售出货\"界面操作！"); }

qint64 saleslines::addLine(const Line &line)
{
    db::Transaction tx;
    ensureCustomer(line.customer);
    QSqlQuery q = db::exec(QStringLiteral("INSERT INTO ypck (商品大类, 商品名称, 商品规格, 商品编码, 出库单价, 出库数量, 合计, 已付金额, "
                                          "欠款金额, 出库人, 出库日期, 客户, 备注, 折扣率, 折后单价, 是否出库) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"),
                           lineValues(line));
    const qint64 id = q.lastInsertId().toLongLong();
    tx.commit();
    return id;
}

void saleslines::updateLine(qint64 id, const Line &line)
{
    db::Transaction tx;
    refuseCheckoutLines({id});
    const std::optional<Stored> stored = storedLine(id);
    if (!stored)
        throw AppError(QStringLiteral("该记录已不存在"));
    // A line keeps its kind: a stored return rewritten with quantity 2 is refused, as is a sale
    // rewritten with -2. A new quantity of 0 counts as a sale.
    if (isReturn(*stored) != (line.quantity < 0))
        throw AppError(isReturn(*stored) ? QStringLiteral("修改销售退货记录需在\"销售退货\"界面操作！") : saleInReturnModeRefusal());
    ensureCustomer(line.customer);
    QVariantList values = lineValues(line);
    values << id;
    QSqlQuery q = db::exec(QStringLiteral("UPDATE ypck SET 商品大类 = ?, 商品名称 = ?, 商品规格 = ?, 商品编码 = ?, 出库单价 = ?, "
                                          "出库数量 = ?, 合计 = ?, 已付金额 = ?, 欠款金额 = ?, 出库人 = ?, 出库日期 = ?, 客户 = ?, "
                                          "备注 = ?, 折扣率 = ?, 折后单价 = ? WHERE ID = ?"),
                           values);
    if (q.numRowsAffected() != 1)
        throw AppError(QStringLiteral("该记录已不存在"));
    tx.commit();
}

void saleslines::deleteLines(const QList<qint64> &ids)
{
    db::Transaction tx;
    // The whole selection is checked before the first delete, so one checkout line among several
    // leaves them all in place.
    refuseCheckoutLines(ids);
    for (qint64 id : ids)
        db::exec(QStringLiteral("DELETE FROM ypck WHERE ID = ?"), {id});
    tx.commit();
}

// A line belongs to a checkout bill when its 单据号 holds more than spaces; NULL counts as none.
bool saleslines::isCheckoutLine(qint64 id)
{
    return !db::scalar(QStringLiteral("SELECT IFNULL(TRIM(单据号), '') FROM ypck WHERE ID = ?"), {id}).toString().isEmpty();
}

std::optional<saleslines::Stored> saleslines::storedLine(qint64 id)
{
    QSqlQuery q = db::exec(QStringLiteral("SELECT IFNULL(商品编码, ''), IFNULL(商品规格, ''), IFNULL(出库数量, 0) FROM ypck WHERE ID = ?"),
                           {id});
    if (!q.next())
        return std::nullopt;
    return Stored{q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble()};
}

// ---- the list ------------------------------------------------------------------------------

QString saleslines::listKindWord(ListKind kind)
{
    return linelists::kindWord(kind, {QStringLiteral("销售出货记录"), QStringLiteral("销售出货和退货记录"), QStringLiteral("销售退货记录")});
}

// loadRow asks for these aliases by name, 出货 ones in sale mode and 退货 ones in return mode, so
// renaming one here empties a field there. The returns select shows -3 as 3 under 退货数量 and also
// carries the signed 出库数量 and 合计.
QString saleslines::listStatement(ListKind kind, const SqlCondition &filter)
{
    static const linelists::ListColumns columns{
        QStringLiteral("SELECT ID AS id, 商品大类, 商品名称, 商品规格, 商品编码, 出库日期 AS 出货日期, 出库数量 AS 出货数量, 出库单价 AS 出货单价, "
                       "合计, 已付金额, 欠款金额, 客户, 出库人 AS 出货人, 备注, 单据号, 折扣率, 折后单价, 按会员价格出货, 是否出库 FROM ypck WHERE (1=1)"),
        QStringLiteral("SELECT ID AS id, 商品大类, 商品名称, 商品规格, 商品编码, 出库日期 AS 退货日期, abs(出库数量) AS 退货数量, 出库单价 AS 退货单价, "
                       "abs(合计) AS 退货合计, 已付金额, 欠款金额, 客户, 出库人 AS 退货人, 出库数量, 合计, 备注, 单据号, 折扣率, 折后单价, "
                       "按会员价格出货, 是否出库 FROM ypck WHERE 出库数量 < 0"),
        QStringLiteral("出库数量"), QStringLiteral("出库日期")};
    return linelists::statement(columns, kind, filter);
}
