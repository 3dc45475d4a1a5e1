/*
 * Spreads member repayments over bill rows in ypckfb, logs each part in hkjl, and can take them
 * back out. Both directions read a bill, shift the same signed amount between its debt, its paid
 * total and one payment column, then write it back inside a transaction. The logged amount keeps
 * its sign, so deletion needs no side: subtracting it from paid and adding it to debt undoes
 * either kind. The tick column is shared state in the bills table; repaying clears it, deleting
 * leaves it alone.
 */
#include "members/memberrepayment.h"

#include "goods/purchasing.h"
#include "payment/orderjournal.h"
#include "platform/database.h"
#include "platform/errors.h"

#include <QHash>
#include <QSqlQuery>

namespace {

using memberrepayment::Side;

// The sign of the debt alone tells the sides apart, so a settled bill (debt 0) is in neither list.
QString openCondition(Side side)
{
    // Any debt left, however small: a bill that still owes something stays in the list.
    return side == Side::Sale ? QStringLiteral("欠款金额 > 0") : QStringLiteral("欠款金额 < 0");
}

// A bill's amounts as stored, to every decimal they hold: a repayment moves them by what it
// applies and nothing else.
ExactAmount amountOf(const QVariant &v) { return ExactAmount::fromDouble(v.toDouble()); }

// The amounts keep their stored sign, so all three are normally negative on a return bill; method
// is the one payment column the caller asked for.
struct BillMoney {
    QString billNo;
    ExactAmount paid, debt, method;
};

BillMoney readBill(qint64 id, const QString &column)
{
    // A column name cannot be a bound value, so it is quoted into the text. NULL amounts read as
    // 0.
    QSqlQuery q = db::exec(QStringLiteral("SELECT IFNULL(单据号, ''), IFNULL(已付金额, 0), IFNULL(欠款金额, 0), IFNULL(") +
                               db::quoteName(column) + QStringLiteral(", 0) FROM ypckfb WHERE ID = ?"),
                           {id});
    if (!q.next())
        throw AppError(QStringLiteral("该单据已不存在"));
    return {q.value(0).toString(), amountOf(q.value(1)), amountOf(q.value(2)), amountOf(q.value(3))};
}

// Writes absolute values, not differences, so the bill must have been read in the same transaction
// with the same column.
void writeBill(qint64 id, const QString &column, const BillMoney &b, bool clearTick)
{
    db::exec(QStringLiteral("UPDATE ypckfb SET 已付金额 = ?, 欠款金额 = ?, ") + db::quoteName(column) + QStringLiteral(" = ?") +
                 (clearTick ? QStringLiteral(", 是否还款 = 0") : QString()) + QStringLiteral(" WHERE ID = ?"),
             {b.paid.toDouble(), b.debt.toDouble(), b.method.toDouble(), id});
}

}

QString memberrepayment::kindWord(Side side)
{
    return side == Side::Sale ? QStringLiteral("收销售余款") : QStringLiteral("付退货余款");
}

QStringList memberrepayment::kindWords() { return {kindWord(Side::Sale), kindWord(Side::Return)}; }

QString memberrepayment::cashWord() { return QStringLiteral("现金"); }

// An unknown word yields an empty string, which repay refuses and deleteRepayments takes as "no
// method column to change".
QString memberrepayment::billColumn(const QString &word)
{
    static const QHash<QString, QString> columns{
        {QStringLiteral("现金"), QStringLiteral("现金结帐")},
        {QStringLiteral("客户扫码微信"), QStringLiteral("微信结帐")},
        {QStringLiteral("客户扫码支付宝"), QStringLiteral("支付宝结帐")},
        {QStringLiteral("商家扫码微信"), QStringLiteral("商家扫码微信")},
        {QStringLiteral("商家扫码支付宝"), QStringLiteral("商家扫码支付宝")},
        {QStringLiteral("银行卡"), QStringLiteral("银行卡结帐")},
    };
    return columns.value(word);
}

QString memberrepayment::RepaymentNumber(const QDate &today)
{
    const QString day = today.toString(QStringLiteral("yyyyMMdd"));
    const QVariant largest =
        db::scalar(QStringLiteral("SELECT max(CAST(HKDH AS INTEGER)) FROM hkjl WHERE HKDH LIKE ?"), {QString(QLatin1Char('%') + day + QLatin1Char('%'))});
    // With no number for the day, max() gives NULL and the count starts at 001; after a number
    // ending in 007 the next ends in 008.
    if (largest.isNull() || largest.toLongLong() <= 0)
        return day + QStringLiteral("001");
    return QString::number(largest.toLongLong() + 1);
}

// Takes one bound value, the card. The plain names carry abs() amounts for display, while the
// names ending in 1 keep the stored sign.
QString memberrepayment::billsStatement(Side side)
{
    return QStringLiteral("SELECT ID AS id, IFNULL(是否还款, 0) AS 是否还款, abs(欠款金额) AS 欠款金额, 单据号, 日期, abs(总金额) AS 总金额, "
                          "abs(已付金额) AS 已付金额, 备注, 欠款金额 AS 欠款金额1, 总金额 AS 总金额1, 已付金额 AS 已付金额1, 现金结帐, "
                          "银行卡结帐, 微信结帐, 支付宝结帐, 商家扫码微信, 商家扫码支付宝 FROM ypckfb WHERE 客户 = ? AND ") +
           openCondition(side) + QStringLiteral(" ORDER BY ID");
}

void memberrepayment::clearTicks() { db::exec(QStringLiteral("UPDATE ypckfb SET 是否还款 = 0 WHERE 是否还款 <> 0")); }

void memberrepayment::setTick(qint64 billId, bool ticked)
{
    db::exec(QStringLiteral("UPDATE ypckfb SET 是否还款 = ? WHERE ID = ?"), {ticked ? 1 : 0, billId});
}

// Uses the same condition as the list, so exactly the card's open bills on that side change.
void memberrepayment::setTicks(const QString &card, Side side, bool ticked)
{
    db::exec(QStringLiteral("UPDATE ypckfb SET 是否还款 = ? WHERE 客户 = ? AND ") + openCondition(side), {ticked ? 1 : 0, card});
}

int memberrepayment::repay(const Repayment &r, const QList<qint64> &bills)
{
    const QString column = billColumn(r.word);
    if (column.isEmpty())
        throw AppError(QStringLiteral("付款方式有误"));
    // The return side owes the member: its debts and payments are the sale side's mirrored.
    const bool mirrored = r.side == Side::Return;
    db::Transaction tx;
    QList<purchasing::Owing<ExactAmount>> owed;
    for (qint64 id : bills) {
        // What the bill owes as stored decides its part: a bill paid whole is paid all of it.
        const ExactAmount debt = readBill(id, column).debt;
        owed << purchasing::Owing<ExactAmount>{id, mirrored ? -debt : debt};
    }
    const QList<purchasing::Part<ExactAmount>> parts = purchasing::spread(owed, r.amount);
    for (const purchasing::Part<ExactAmount> &part : parts) {
        const ExactAmount applied = mirrored ? -part.amount : part.amount;
        // Read again so that the part is applied to the row as it stands now, with its paid and
        // method amounts.
        BillMoney bill = readBill(part.id, column);
        bill.paid += applied;
        bill.method += applied;
        bill.debt -= applied;
        writeBill(part.id, column, bill, true);
        db::exec(QStringLiteral("INSERT INTO hkjl (HKDH, PeoHYcode, djh, HKRQ, HKJE, HDLX, HKFS, JSR, bz) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {r.number, r.card, bill.billNo, r.date.toString(QStringLiteral("yyyy-MM-dd")), applied.toDouble(), kindWord(r.side),
                  r.word, r.handler, r.note});
    }
    // Marked before the commit, so the scan order and the repayment it paid are recorded together
    // or not at all.
    if (!r.scanOrder.isEmpty())
        orderjournal::markRecorded(tx, r.scanOrder);
    tx.commit();
    return int(parts.size());
}

void memberrepayment::deleteRepayments(const QStringList &numbers)
{
    const QString supplierKind = QString::fromUtf8(purchasing::SupplierRepaymentKind);
    db::Transaction tx;
    for (const QString &number : numbers) {
        // Supplier repayments share hkjl and may carry the same number, so they are filtered out
        // here and in the DELETE. IFNULL keeps rows without a kind, which a bare <> would drop
        // because comparing NULL is never true.
        QSqlQuery rows = db::exec(QStringLiteral("SELECT IFNULL(djh, ''), IFNULL(HKJE, 0), IFNULL(HKFS, '') FROM hkjl "
                                                 "WHERE HKDH = ? AND IFNULL(HDLX, '') <> ? ORDER BY ID"),
                                  {number, supplierKind});
        while (rows.next()) {
            const QVariant id = db::scalar(QStringLiteral("SELECT ID FROM ypckfb WHERE 单据号 = ? ORDER BY ID LIMIT 1"), {rows.value(0)});
            if (!id.isValid())
                continue; // the bill is gone: only the row goes
            const ExactAmount amount = amountOf(rows.value(1));
            const QString column = billColumn(rows.value(2).toString());
            // A word no method stores changes no method column.
            BillMoney bill = readBill(id.toLongLong(), column.isEmpty() ? QStringLiteral("现金结帐") : column);
            bill.paid -= amount;
            bill.debt += amount;
            // The cash column was read only to give the query a valid name; its value is not
            // written back.
            if (column.isEmpty()) {
                db::exec(QStringLiteral("UPDATE ypckfb SET 已付金额 = ?, 欠款金额 = ? WHERE ID = ?"),
                         {bill.paid.toDouble(), bill.debt.toDouble(), id});
            } else {
                bill.method -= amount;
                writeBill(id.toLongLong(), column, bill, false);
            }
        }
        db::exec(QStringLiteral("DELETE FROM hkjl WHERE HKDH = ? AND IFNULL(HDLX, '') <> ?"), {number, supplierKind});
    }
    tx.commit();
}
