// A bill settled as the checkout settles it, for the tests and helper processes that write
// bills of their own: `paid` in cash and `stored` from the card (a combined payment when there
// is any), the rest owed; a return is refunded the same way. `edit` pays a stored bill anew,
// as a saved edit does. Dated 2026-12-12, handled by 小王, a point for every 3 of the total.
#pragma once
#include "checkout/checkoutpayment.h"
#include "checkout/settlement.h"
#include "platform/money.h"

#include <QDate>
#include <QString>

inline void settleInCash(const QString &card, const QString &number, Money total, Money paid, Money stored, bool returnBill, bool edit)
{
    settlement::Bill b;
    b.billNumber = number;
    b.card = card;
    b.returnBill = returnBill;
    b.edit = edit;
    b.date = QDate(2026, 12, 12);
    b.handler = QStringLiteral("小王");
    b.totalText = total.toFixed(2);
    b.paidText = (paid + stored).toFixed(2);
    const qint64 points = qint64(total.toDouble() / 3);
    b.points = {total, points, 0, points};
    checkoutpay::PaymentResult p;
    p.refund = returnBill;
    p.method = stored > Money() ? checkoutpay::Method::Combined : checkoutpay::Method::Cash;
    p.amounts.cash = p.tendered = paid;
    p.amounts.stored = stored;
    p.paid = paid + stored;
    settlement::write(b, p);
}
