// Member repayments: a member pays off what is still owed on sale bills ("收销售余款"), or the
// shop pays out what it still owes the member on return bills ("付退货余款", whose amounts are
// stored negative). A repayment is spread over the ticked bills in the order the operator
// sees them; each bill touched moves the amount from its debt to its paid amount and to the
// column of the payment method, and gets one row of the repayment log (hkjl) under the
// repayment's number. Deleting a repayment takes every row back out of its bill.
#pragma once
#include "platform/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace memberrepayment {

enum class Side { Sale, Return };
// "收销售余款" or "付退货余款".
QString kindWord(Side side);
QStringList kindWords();

// The payment words of the repayment dialog's methods, in the order offered; the merchant
// scan stores the wallet that paid ("商家扫码微信" or "商家扫码支付宝").
QString cashWord();
// The bill column (ypckfb) that takes the amounts of a payment word; empty for a word
// no method stores.
QString billColumn(const QString &word);

// The next repayment number on `today`: the largest number of the day plus one, or the date
// as "yyyyMMdd" followed by "001" for the day's first.
QString RepaymentNumber(const QDate &today);

// The open bills of a card on one side, in the order they were made: id, 是否还款 (the tick),
// 欠款金额, 单据号, 日期, 总金额, 已付金额, 备注 as shown (amounts as positive numbers), then the
// stored signed 欠款金额1, 总金额1, 已付金额1 and the method columns.
QString billsStatement(Side side);

// The repayment ticks of the bills (ypckfb.是否还款).
void clearTicks();
void setTick(qint64 billId, bool ticked);
void setTicks(const QString &card, Side side, bool ticked);

struct Repayment {
    QString number; // HKDH
    QString card;   // trimmed
    Side side = Side::Sale;
    // Above 0: as typed, or the exact sum of the stored debts it pays.
    ExactAmount amount;
    QString word;   // the payment word
    QDate date;
    QString handler;
    QString note;
    QString scanOrder; // the merchant-scan order that paid it, marked recorded with it
};
// Spreads the repayment over the bills (ids in the order the operator sees them): each bill
// whose debt the rest covers is paid in full, the bill where the rest runs out in part, later
// bills are left as they are. Bills paid lose their tick. All in one transaction; AppError
// (nothing written) when a bill no longer exists. Returns the number of bills paid.
int repay(const Repayment &repayment, const QList<qint64> &bills);

// Takes the repayments with these numbers back out of their bills (a bill that no longer
// exists is passed over) and deletes their rows, all in one transaction.
void deleteRepayments(const QStringList &numbers);

}
