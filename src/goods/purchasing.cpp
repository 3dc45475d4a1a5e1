/*
 * Reads and writes the purchase lines of table ypRk, where a return is a line with negative
 * quantity and a purchase has zero or more. Typed text is checked as non-negative amounts and
 * counts, signedLine gives a return its signs, and addLine or updateLine stores the result. Debts
 * are not kept as balances but summed from the lines when asked for. Writes that belong together
 * share one transaction with the commit as the last step, so an exception on the way leaves before
 * it.
 */
#include "goods/purchasing.h"

#include "core/schema.h"
#include "goods/partners.h"
#include "platform/database.h"
#include "platform/errors.h"
#include "platform/numbers.h"
#include "widgets/sqlcondition.h"
#include "widgets/storednumber.h"

#include <QLineEdit>

#include <QSqlError>
#include <QSqlQuery>

namespace {

// No rows give an empty list, and a null value becomes an empty string.
QStringList firstColumn(const QString &sql, const QVariantList &values = {})
{
    QStringList out;
    QSqlQuery q = db::exec(sql, values);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// A statement prepared once and run for one row after another.
class Prepared {
public:
    explicit Prepared(const QString &sql) : m_query(db::connection()), m_sql(sql)
    {
        m_query.setForwardOnly(true);
        if (!m_query.prepare(sql))
            throw DbError(m_query.lastError().text() + QStringLiteral("\n") + sql);
    }
    // Values are bound by position and must cover every placeholder, as one left out would keep
    // its value from the previous run. The returned query is the member itself, so a row has to be
    // read before the next run replaces it.
    QSqlQuery &run(const QVariantList &values)
    {
        for (int i = 0; i < values.size(); ++i)
            m_query.bindValue(i, values.at(i));
        if (!m_query.exec())
            throw DbError(m_query.lastError().text() + QStringLiteral("\n") + m_sql);
        return m_query;
    }

private:
    QSqlQuery m_query;
    QString m_sql;
};

// Year first with padded fields, so that dates stored as text sort in calendar order. An invalid
// date gives an empty string.
QString dayText(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// The order here must match the column lists of both the INSERT and the UPDATE, with the unit
// price before the quantity. A storedDate that is not empty is written back unchanged; otherwise
// the day is formed from date.
QVariantList lineValues(const purchasing::Line &l)
{
    return {l.category, l.name,  l.spec,     l.code,      l.unitPrice,    l.quantity, l.total,
            l.paid,     l.debt,  l.supplier, l.purchaser, l.storedDate.isEmpty() ? dayText(l.date) : l.storedDate, l.note};
}

}

QStringList purchasing::supplierNames()
{
    return firstColumn(QStringLiteral("SELECT Peocode FROM KhGHS WHERE Peotype = '2' ORDER BY PeoId"));
}

QStringList purchasing::supplierNamesContaining(const QString &text)
{
    const SqlCondition like = SqlCondition::contains(QStringLiteral("Peocode"), text);
    return firstColumn(QStringLiteral("SELECT Peocode FROM KhGHS WHERE Peotype = '2' AND ") + like.sql + QStringLiteral(" ORDER BY PeoId"),
                       like.values);
}

bool purchasing::ensureSupplier(const QString &name) { return partners::ensure(partners::Supplier, name); }

// Returns carry negative debt and so lower the sum: lines owing 100 and -30 give 70.
double purchasing::supplierDebt(const QString &supplier)
{
    return db::exactSum(QStringLiteral("SELECT 欠款金额 FROM ypRk WHERE 供货商 = ?"), {supplier}).toDouble();
}

// Leaves one line out, which gives the supplier's debt apart from that line.
double purchasing::supplierDebtWithout(const QString &supplier, qint64 lineId)
{
    return db::exactSum(QStringLiteral("SELECT 欠款金额 FROM ypRk WHERE 供货商 = ? AND ID <> ?"), {supplier, lineId}).toDouble();
}

// The debt is summed per supplier before the test, so lines of 50 and -50 cancel out and do not
// count. A negative balance does count as owed.
bool purchasing::anySupplierOwed()
{
    return db::count(QStringLiteral("SELECT 供货商 FROM ypRk GROUP BY 供货商 HAVING exactsum(欠款金额) <> 0 LIMIT 1")) > 0;
}

std::optional<double> purchasing::lastPurchasePrice(const QString &code, const QString &spec, const QString &supplier)
{
    // The goods' lines are found through the stock index (code and spec lead its key).
    QVariantList goods;
    const QString head = QStringLiteral("SELECT 入库单价 FROM ypRk WHERE ")
        + schema::goodsKeyPrefix(QStringLiteral("商品编码"), QStringLiteral("商品规格"), QStringLiteral("商品大类"),
                                 QStringLiteral("商品名称"), {code, spec}, goods)
        + QStringLiteral(" AND 商品编码 = ? AND IFNULL(商品规格, '') = ? AND 入库数量 >= 0 AND 入库单价 IS NOT NULL");
    // goodsKeyPrefix has already put its own values into goods, and its placeholders come first in
    // the statement, so code and spec must follow them.
    goods << code << spec;
    const QString tail = QStringLiteral(" ORDER BY 入库日期 DESC, ID DESC LIMIT 1");
    // Three tries, the newest line winning in each: this supplier, then lines without a supplier,
    // then any supplier. Returns and null prices are excluded by the statement, so a null result
    // means that no line matched.
    const QVariant fromSupplier = db::scalar(head + QStringLiteral(" AND 供货商 = ?") + tail, goods + QVariantList{supplier});
    if (!fromSupplier.isNull())
        return fromSupplier.toDouble();
    const QVariant withoutSupplier = db::scalar(head + QStringLiteral(" AND IFNULL(供货商, '') = ''") + tail, goods);
    if (!withoutSupplier.isNull())
        return withoutSupplier.toDouble();
    const QVariant any = db::scalar(head + tail, goods);
    if (!any.isNull())
        return any.toDouble();
    return std::nullopt;
}

qint64 purchasing::addLine(const Line &line)
{
    db::Transaction tx;
    // Runs inside the transaction, so that a supplier added for this line is committed together
    // with it.
    ensureSupplier(line.supplier);
    QSqlQuery q = db::exec(QStringLiteral("INSERT INTO ypRk (商品大类, 商品名称, 商品规格, 商品编码, 入库单价, 入库数量, 合计, "
                                          "已付金额, 欠款金额, 供货商, 入库人, 入库日期, 备注) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                           lineValues(line));
    const qint64 id = q.lastInsertId().toLongLong();
    tx.commit();
    return id;
}

void purchasing::updateLine(qint64 id, const Line &line)
{
    db::Transaction tx;
    ensureSupplier(line.supplier);
    QVariantList values = lineValues(line);
    // The id goes last, for the placeholder in the WHERE clause.
    values << id;
    QSqlQuery q = db::exec(QStringLiteral("UPDATE ypRk SET 商品大类 = ?, 商品名称 = ?, 商品规格 = ?, 商品编码 = ?, 入库单价 = ?, "
                                          "入库数量 = ?, 合计 = ?, 已付金额 = ?, 欠款金额 = ?, 供货商 = ?, 入库人 = ?, "
                                          "入库日期 = ?, 备注 = ? WHERE ID = ?"),
                           values);
    // No row is affected when the line was deleted in the meantime. Throwing before the commit
    // also keeps the supplier step from being committed alone.
    if (q.numRowsAffected() != 1)
        throw AppError(QStringLiteral("该记录已不存在"));
    tx.commit();
}

void purchasing::deleteLines(const QList<qint64> &ids)
{
    db::Transaction tx;
    // An id that no longer exists is passed over without an error, unlike in updateLine.
    for (qint64 id : ids)
        db::exec(QStringLiteral("DELETE FROM ypRk WHERE ID = ?"), {id});
    tx.commit();
}

// Null columns are read as empty text or 0, so an empty optional means only that the line does not
// exist. The quantity keeps its sign, negative for a return.
std::optional<purchasing::Stored> purchasing::storedLine(qint64 id)
{
    QSqlQuery q = db::exec(QStringLiteral("SELECT IFNULL(商品编码, ''), IFNULL(商品规格, ''), IFNULL(入库数量, 0), "
                                          "IFNULL(欠款金额, 0), IFNULL(供货商, '') FROM ypRk WHERE ID = ?"),
                           {id});
    if (!q.next())
        return std::nullopt;
    return Stored{q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble(), q.value(3).toDouble(),
                  q.value(4).toString()};
}

// Zero is accepted, while unreadable or negative text gives no value; the minus of a return is
// added later by signedLine.
std::optional<double> purchasing::enteredAmount(const QString &text, int decimals)
{
    const std::optional<double> v = Numbers::parseMoney(text, decimals);
    if (!v || *v < 0)
        return std::nullopt;
    return v;
}

std::optional<double> purchasing::boxAmount(const QLineEdit *box, int decimals)
{
    // A number kept for an unchanged box is used in place of its text, so decimals is not applied
    // to it. It must still be non-negative and pass isMoney, or else the text is parsed.
    if (const std::optional<double> kept = storednumber::unchanged(box); kept && *kept >= 0 && Numbers::isMoney(*kept))
        return kept;
    return enteredAmount(box->text(), decimals);
}

std::optional<double> purchasing::enteredCount(const QString &text)
{
    const std::optional<double> v = Numbers::parse(text);
    if (!v || *v < 0 || !Numbers::isMoney(*v))
        return std::nullopt;
    return v;
}

// Tells an unfinished entry from a wrong one: empty text or a lone "." is true, ".5" is false.
bool purchasing::stillTyping(const QString &text)
{
    const QString t = Numbers::normaliseTyped(text);
    return t.isEmpty() || t == QLatin1String(".");
}

QString purchasing::debtText(double debt) { return Numbers::plainText(debt); }

// The unit price stays positive: 3 pieces at 20 with 40 paid and 20 owed become quantity -3, total
// -60, paid -40 and debt -20, so price times quantity still gives the total.
purchasing::Line purchasing::signedLine(Line entered, bool isReturn)
{
    if (isReturn) {
        entered.quantity = -entered.quantity;
        entered.total = -entered.total;
        entered.paid = -entered.paid;
        entered.debt = -entered.debt;
    }
    return entered;
}

// The return's total first covers what is owed, and only the rest is refunded: 100 against 30
// gives 70, and 100 against 100 or more gives zero.
ExactAmount purchasing::refundAfterOffset(double total, double owed)
{
    const ExactAmount t = ExactAmount::fromDouble(total);
    const ExactAmount x = ExactAmount::fromDouble(owed);
    return t > x ? t - x : ExactAmount();
}

QString purchasing::listKindWord(ListKind kind)
{
    return linelists::kindWord(kind, {QStringLiteral("采购进货记录"), QStringLiteral("采购进货和退货记录"), QStringLiteral("采购退货记录")});
}

QString purchasing::listStatement(ListKind kind, const SqlCondition &filter)
{
    // The return columns show quantity and total without their sign and also keep the signed
    // values under the stored names. Paid and owed amounts stay signed. Both statements already
    // have a WHERE, so further conditions can be joined with AND.
    static const linelists::ListColumns columns{
        QStringLiteral("SELECT ID AS id, 商品大类, 商品名称, 商品规格, 商品编码, 入库日期 AS 进货日期, 入库数量 AS 进货数量, 入库单价 AS 进货单价, "
                       "合计, 已付金额, 欠款金额, 供货商, 入库人 AS 进货人, 备注 FROM ypRk WHERE (1=1)"),
        QStringLiteral("SELECT ID AS id, 商品大类, 商品名称, 商品规格, 商品编码, 入库日期 AS 退货日期, abs(入库数量) AS 退货数量, 入库单价 AS 退货单价, "
                       "abs(合计) AS 退货合计, 已付金额, 欠款金额, 供货商, 入库人 AS 退货人, 入库数量, 合计, 单据号, 备注 FROM ypRk WHERE 入库数量 < 0"),
        QStringLiteral("入库数量"), QStringLiteral("入库日期")};
    return linelists::statement(columns, kind, filter);
}

void purchasing::repay(const QList<Payment> &payments, const RepaymentInfo &info)
{
    db::Transaction tx;
    // Each statement is prepared once for all the lines paid.
    Prepared read(QStringLiteral("SELECT IFNULL(已付金额, 0), IFNULL(欠款金额, 0), 供货商, 商品名称, 商品规格, 商品编码, 入库日期 "
                                 "FROM ypRk WHERE ID = ?"));
    Prepared log(QStringLiteral("INSERT INTO hkjl (PeoHYcode, HKRQ, HKJE, HDLX, JSR, bz, spmc, spgg, spbm, rq) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    Prepared pay(QStringLiteral("UPDATE ypRk SET 已付金额 = ?, 欠款金额 = ?, 是否还款 = 0 WHERE ID = ?"));
    const QString day = dayText(info.date);
    const QString kind = QString::fromUtf8(SupplierRepaymentKind);
    for (const Payment &p : payments) {
        // Each line is read right before it is changed, so a second payment for the same id starts
        // from the result of the first.
        QSqlQuery &line = read.run({p.id});
        if (!line.next())
            throw AppError(QStringLiteral("该进货记录已不存在"));
        // The line's paid and debt as they stood, moved by the amount: every decimal kept.
        const double paid = ExactAmount::moved(line.value(0).toDouble(), p.amount.toDouble());
        // The amount moves from debt to paid and their sum stays the same: 40 paid and 60 owed
        // with a payment of 25 become 65 and 35.
        const double debt = ExactAmount::moved(line.value(1).toDouble(), (-p.amount).toDouble());
        // The values are copied out before finish() releases the row they are read from.
        const QVariantList logged{line.value(2), day, p.amount.toDouble(), kind, info.handler, info.note,
                                  line.value(3), line.value(4), line.value(5), line.value(6)};
        line.finish();
        log.run(logged);
        pay.run({paid, debt, p.id});
    }
    tx.commit();
}

void purchasing::clearTicks()
{
    db::exec(QStringLiteral("UPDATE ypRk SET 是否还款 = 0 WHERE 是否还款 <> 0"));
}

void purchasing::setTick(qint64 lineId, bool ticked)
{
    db::exec(QStringLiteral("UPDATE ypRk SET 是否还款 = ? WHERE ID = ?"), {ticked ? 1 : 0, lineId});
}

// One transaction covers all the ticks, so they are committed together; setTick writes a single
// line without one.
void purchasing::setTicks(const QList<qint64> &lineIds, bool ticked)
{
    db::Transaction tx;
    Prepared tick(QStringLiteral("UPDATE ypRk SET 是否还款 = ? WHERE ID = ?"));
    for (qint64 id : lineIds)
        tick.run({ticked ? 1 : 0, id});
    tx.commit();
}
