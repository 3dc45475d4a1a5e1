/*
 * Keeps a purchase or return bill in the staging table ypRktemp while it is entered and books it
 * into ypRk in one go. NextBillNumber supplies the number that ties a bill's rows together, and
 * the staging functions add, change, drop or reload rows under it. The calculation functions work
 * on plain values and touch no table. commit takes the final lines, spreads the paid amount over
 * them with spreadPaid, writes the results to the staged rows and then copies those rows to ypRk.
 * Amounts are compared and split as whole millionths, so that parts add up without binary rounding
 * residue.
 */
#include "goods/batchbill.h"

#include "core/billnumbers.h"
#include "goods/purchasing.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/errors.h"
#include "platform/numbers.h"

#include <QSqlQuery>
#include <cmath>

namespace {

// The order is shared: lineValues binds by it, stagedLines reads by it with ID in front, and the
// table copies use it on both sides. A column added or moved here must change in each of them, and
// in the UPDATE of restageLine.
const QString LineColumns = QStringLiteral("商品大类, 商品名称, 商品规格, 商品编码, 入库日期, 入库数量, 入库单价, 合计, 已付金额, "
                                           "欠款金额, 供货商, 入库人, 单据号, 备注");

QVariant text(const QString &s) { return s.isNull() ? QVariant(QString()) : QVariant(s); }

QVariantList lineValues(const batchbill::Line &l)
{
    return {text(l.category), text(l.name), text(l.spec), text(l.code), text(l.date), l.quantity, l.price, l.total,
            l.paid,           l.debt,       text(l.supplier), text(l.purchaser), text(l.bill), text(l.note)};
}

// Whole millionths of an amount, as the form compares and cuts them.
qint64 units(double value) { return Money6::fromDouble(value).units(); }
double amountOf(qint64 millionths) { return Money6::fromUnits(millionths).toDouble(); }

}

// ---- bill numbers -----------------------------------------------------------------------

QString batchbill::numbersUsedUpText()
{
    return QStringLiteral("今天的采购单据号已经用完（每天最多9999张单据），请明天再开单！");
}

// Only proposes a number and stores nothing, so the sequence moves on once a row carries it. The
// eight date characters come first, so the sequence sits at positions 8 to 11: a largest number
// with 0041 there gives 0042.
QString batchbill::NextBillNumber()
{
    const QDate today = Clock::today();
    const QString prefix = today.toString(QStringLiteral("yyyyMMdd"));
    const QString last = billnumbers::largestOfDay(today, {QStringLiteral("ypRk"), QStringLiteral("ypRktemp")});

    const QChar letter = QChar(u'A' + Random::bounded(26));
    if (last.isEmpty())
        return prefix + QStringLiteral("0001") + letter;
    const int sequence = last.mid(8, 4).toInt();
    if (sequence >= 9999)
        throw AppError(numbersUsedUpText());
    return prefix + QStringLiteral("%1").arg(sequence + 1, 4, 10, QLatin1Char('0')) + letter;
}

// ---- staged lines -----------------------------------------------------------------------

QList<batchbill::Line> batchbill::stagedLines(const QString &bill, bool returns)
{
    // A missing quantity counts as 0 and so as a purchase line; the return filter needs no IFNULL,
    // because a comparison with NULL never matches.
    QSqlQuery q = db::exec(QStringLiteral("SELECT ID, ") + LineColumns + QStringLiteral(" FROM ypRktemp WHERE 单据号 = ? AND ")
                               + (returns ? QStringLiteral("入库数量 < 0") : QStringLiteral("IFNULL(入库数量, 0) >= 0"))
                               + QStringLiteral(" AND IFNULL(商品大类, '') <> ? ORDER BY ID"),
                           {bill, QString::fromUtf8(Placeholder)});
    QList<Line> lines;
    while (q.next()) {
        Line l;
        l.id = q.value(0).toLongLong();
        l.category = q.value(1).toString();
        l.name = q.value(2).toString();
        l.spec = q.value(3).toString();
        l.code = q.value(4).toString();
        // Keeps the ten characters of "yyyy-MM-dd" and cuts off a time part if one is stored.
        l.date = q.value(5).toString().left(10);
        l.quantity = q.value(6).toDouble();
        l.price = q.value(7).toDouble();
        l.total = q.value(8).toDouble();
        l.paid = q.value(9).toDouble();
        l.debt = q.value(10).toDouble();
        l.supplier = q.value(11).toString();
        l.purchaser = q.value(12).toString();
        l.bill = q.value(13).toString();
        l.note = q.value(14).toString();
        lines << l;
    }
    return lines;
}

qint64 batchbill::stageLine(const Line &line)
{
    QSqlQuery q = db::exec(QStringLiteral("INSERT INTO ypRktemp (") + LineColumns
                               + QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                           lineValues(line));
    return q.lastInsertId().toLongLong();
}

void batchbill::restageLine(const Line &line)
{
    QVariantList values = lineValues(line);
    values << line.id;
    QSqlQuery q = db::exec(QStringLiteral("UPDATE ypRktemp SET 商品大类 = ?, 商品名称 = ?, 商品规格 = ?, 商品编码 = ?, 入库日期 = ?, "
                                          "入库数量 = ?, 入库单价 = ?, 合计 = ?, 已付金额 = ?, 欠款金额 = ?, 供货商 = ?, 入库人 = ?, "
                                          "单据号 = ?, 备注 = ? WHERE ID = ?"),
                           values);
    // No matching row means the line was removed meanwhile; raising an error keeps the change from
    // being lost silently.
    if (q.numRowsAffected() != 1)
        throw AppError(QStringLiteral("该记录已不存在"));
}

void batchbill::unstageLines(const QList<qint64> &ids)
{
    db::Transaction tx;
    for (qint64 id : ids)
        db::exec(QStringLiteral("DELETE FROM ypRktemp WHERE ID = ?"), {id});
    tx.commit();
}

void batchbill::stageStoredBill(const QString &bill)
{
    db::Transaction tx;
    // Without this, loading the same bill twice would stage its lines twice. ID is not among the
    // copied columns, so the staged rows get ids of their own, unrelated to those in ypRk.
    db::exec(QStringLiteral("DELETE FROM ypRktemp WHERE 单据号 = ?"), {bill});
    db::exec(QStringLiteral("INSERT INTO ypRktemp (") + LineColumns + QStringLiteral(") SELECT ") + LineColumns
                 + QStringLiteral(" FROM ypRk WHERE 单据号 = ? ORDER BY ID"),
             {bill});
    tx.commit();
}

void batchbill::setLineBillNumber(qint64 lineId, const QString &bill)
{
    // An empty number is stored as NULL, the state of a line without a bill, which
    // supplierDebtOutside tests for explicitly.
    db::exec(QStringLiteral("UPDATE ypRk SET 单据号 = ? WHERE ID = ?"), {bill.isEmpty() ? QVariant() : QVariant(bill), lineId});
}

void batchbill::takeNumberBack(qint64 lineId, const QString &bill)
{
    db::Transaction tx;
    setLineBillNumber(lineId, QString());
    db::exec(QStringLiteral("DELETE FROM ypRktemp WHERE 单据号 = ?"), {bill});
    tx.commit();
}

double batchbill::supplierDebtOutside(const QString &supplier, const QString &bill)
{
    // The NULL test is needed because <> yields NULL for a line without a number, which would drop
    // its debt from the sum.
    return db::exactSum(QStringLiteral("SELECT 欠款金额 FROM ypRk WHERE 供货商 = ? AND (单据号 <> ? OR 单据号 IS NULL)"),
                        {supplier, bill})
        .toDouble();
}

// ---- totals and checks --------------------------------------------------------------------

batchbill::ReturnSplit batchbill::applyReturnOffset(double total, double debt)
{
    ReturnSplit split;
    const Money6 whole = Money6::fromDouble(total);
    // The bill books to millionths; a debt stored with more decimals is offset to the millionth
    // below it, so the offset never passes what is owed.
    const ExactAmount exact = ExactAmount::fromDouble(debt);
    // Rounding may go up, so a result above the exact debt is lowered by one millionth: 10.0000006
    // rounds to 10.000001 and comes back to 10.000000.
    ExactAmount cut = exact.roundedTo(Money6::Decimals);
    if (cut > exact)
        cut -= ExactAmount(Money6::fromUnits(1));
    const Money6 owed = Money6::fromUnits(cut.unitsAt(Money6::Decimals).value_or(0));
    // A return of 100 against a debt of 30 refunds 70 and offsets 30; a return of 20 against the
    // same debt refunds 0 and offsets 20.
    if (debt > 0)
        split.refund = whole > owed ? (whole - owed).toDouble() : 0.0;
    else
        split.refund = total;
    // Taken as the remainder, so refund and offset add up to the total in millionths.
    split.offset = (whole - Money6::fromDouble(split.refund)).toDouble();
    return split;
}

double batchbill::debtOf(double total, double paid)
{
    // An overpaid bill gives a negative difference and reports no debt, not a credit.
    const qint64 d = units(total) - units(paid);
    return d > 0 ? amountOf(d) : 0.0;
}

QString batchbill::debtLabel(bool returns, double debtBase, double billDebt)
{
    // The earlier debt as summed from the stored debts, moved by the bill's exactly.
    const QString base = Numbers::plainText(debtBase);
    const QString bill = Numbers::plainText(billDebt);
    // billDebt is the positive offset of a return, so it lowers the sum: an earlier debt of 500
    // and an offset of 120 show 380.
    if (returns)
        return QStringLiteral("该供货商往期欠款:") + base + QStringLiteral("\r本次退货抵扣往期欠款:") + bill
            + QStringLiteral("\r该供货商累计欠款:") + Numbers::plainText(ExactAmount::moved(debtBase, -billDebt));
    return QStringLiteral("该供货商往期欠款:") + base + QStringLiteral("\r本单欠款:") + bill + QStringLiteral("\r该供货商累计欠款:")
        + Numbers::plainText(ExactAmount::moved(debtBase, billDebt));
}

std::optional<QList<double>> batchbill::cutToTypedTotal(const QList<double> &totals, double typedTotal, bool returns)
{
    qint64 sum = 0;
    for (double t : totals)
        sum += units(t);
    // A return's totals are negative while the typed total is a positive amount, hence the
    // magnitude of the sum.
    const qint64 lines = std::llabs(sum);
    qint64 rest = lines - units(typedTotal);
    QList<double> cut = totals;
    if (rest == 0)
        return cut;
    if (rest < 0)
        return std::nullopt;
    // With totals 30 and 50 and a typed total of 40, the rest is 40: the first line drops to 0 and
    // leaves 10, and the second becomes 40.
    for (qsizetype i = 0; i < cut.size() && rest > 0; ++i) {
        const qint64 magnitude = std::llabs(units(cut[i]));
        if (rest > magnitude) {
            cut[i] = 0;
            rest -= magnitude;
        } else {
            // For a return the rest is added, moving the negative total towards 0: -30 with a rest
            // of 20 becomes -10.
            cut[i] = amountOf(returns ? units(cut[i]) + rest : units(cut[i]) - rest);
            rest = 0;
        }
    }
    return cut;
}

QList<batchbill::Payment> batchbill::spreadPaid(const QList<double> &totals, double paid, bool partlyPaid, bool returns)
{
    QList<Payment> out;
    Money6 rest = Money6::fromDouble(paid);
    for (double t : totals) {
        const Money6 total = Money6::fromDouble(t);
        Payment p;
        // In this case the paid argument is ignored and each line is booked as settled.
        if (!partlyPaid) {
            p.paid = total;
        } else if (!returns) {
            // Totals 30, 50 and 20 with 60 paid give 30 paid; then 30 paid and 20 owed; then 0
            // paid and 20 owed.
            if (total <= rest) {
                p.paid = total;
                rest -= total;
            } else {
                p.paid = rest;
                p.debt = total - rest;
                rest = Money6();
            }
        } else {
            const Money6 magnitude = total.abs();
            if (magnitude <= rest) {
                p.paid = total;
                rest -= magnitude;
            } else {
                // Both parts stay negative and add up to the total: -50 with a rest of 30 books
                // -30 refunded and -20 as debt, which lowers the supplier's summed debt.
                p.paid = -rest;
                p.debt = total + rest;
                rest = Money6();
            }
        }
        out << p;
    }
    return out;
}

// ---- the commit ---------------------------------------------------------------------------

void batchbill::commit(const Bill &bill)
{
    QList<double> totals;
    // Forcing the sign accepts return lines given with either sign; the quantities below are
    // treated alike.
    for (const Line &l : bill.lines)
        totals << (bill.returns ? -std::fabs(l.total) : l.total);
    const QList<Payment> payments = spreadPaid(totals, bill.paid, bill.partlyPaid, bill.returns);

    db::Transaction tx;
    for (qsizetype i = 0; i < bill.lines.size(); ++i) {
        const Line &l = bill.lines[i];
        const double quantity = bill.returns ? -std::fabs(l.quantity) : l.quantity;
        // A line paid in full pays its total exactly: paid and debt add up to it.
        const bool whole = payments[i].debt == Money6() && payments[i].paid == Money6::fromDouble(totals[i]);
        // Money6 holds six decimals, so a fully paid line takes its original total instead of the
        // converted value, which could differ in later decimals.
        const double paid = whole ? totals[i] : payments[i].paid.toDouble();
        QSqlQuery q = db::exec(QStringLiteral("UPDATE ypRktemp SET 入库数量 = ?, 合计 = ?, 已付金额 = ?, 欠款金额 = ?, 供货商 = ?, "
                                              "备注 = ? WHERE ID = ? AND 单据号 = ?"),
                               {quantity, totals[i], paid, payments[i].debt.toDouble(), text(bill.supplier),
                                text(bill.note), l.id, bill.number});
        // The row must still exist under this bill number. Throwing before tx.commit() abandons
        // the updates already made to earlier lines.
        if (q.numRowsAffected() != 1)
            throw AppError(QStringLiteral("数据处理失败！"));
    }
    // The old lines go before the staged ones are copied, or an edited bill would be stored twice;
    // the shared transaction keeps them if a later step fails.
    if (bill.edit)
        db::exec(QStringLiteral("DELETE FROM ypRk WHERE 单据号 = ?"), {bill.number});
    // Selects by number alone, not by the ids updated above, so staged lines that are not in
    // bill.lines are booked too, with their values unchanged.
    db::exec(QStringLiteral("INSERT INTO ypRk (") + LineColumns + QStringLiteral(") SELECT ") + LineColumns
                 + QStringLiteral(" FROM ypRktemp WHERE 单据号 = ? AND IFNULL(商品大类, '') <> ? ORDER BY ID"),
             {bill.number, QString::fromUtf8(Placeholder)});
    if (!bill.supplier.isEmpty())
        purchasing::ensureSupplier(bill.supplier);
    // Must follow the copy, which reads these rows; removing them keeps a finished bill from
    // showing up as still being entered.
    db::exec(QStringLiteral("DELETE FROM ypRktemp WHERE 单据号 = ?"), {bill.number});
    tx.commit();
}
