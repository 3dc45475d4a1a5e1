// The journal of merchant-scan orders, kept in the shop's database: every payment and refund
// order is written before its request is sent, its state follows the answers, and a payment
// is marked recorded in the same transaction as the bill, recharge or repayment it pays, so
// it is never recorded twice and never forgotten. Only the main thread uses it.
#pragma once
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace db {
class Transaction;
}

namespace orderjournal {

// The table and its columns, as the schema declares them.
inline constexpr const char *Table = "smzfdd";

enum class Purpose { Checkout, Recharge, Repayment, Refund };
QString purposeWord(Purpose purpose); // "结帐", "充值", "还款", "退款"

enum class State {
    Sent,     // written before the request went out; its fate unknown
    Waiting,  // the customer still confirms
    Unknown,  // the answer could not be taken: it may have been paid
    Paid,     // paid, and not yet recorded
    Recorded, // recorded with what it paid
    Closed,   // not paid: refused, closed or cancelled
    Refunded, // paid back
    Handled,  // a paid order settled by the operator outside the program
};
QString stateWord(State state);
State stateOf(const QString &word);
// Sent, Waiting and Unknown: the order may still be paid.
bool mayStillBePaid(State state);

// An order whose fate stays open is asked about by the program itself (as the scan-to-pay
// dialog opens and on the watch's timer) for this long after it was made, on the program's
// clock: a day, long past the time a customer can still confirm a merchant-scan payment (the
// program asks Alipay to close an unpaid trade after 30 minutes), so that a payment made after
// all is found and told. Past it the order stays in the list of orders to settle
// ("待处理订单"): asked about at each start and when the operator asks, and marked handled by
// the operator once settled with the provider.
inline constexpr int WatchedHours = 24;

// How long after it was made an order can be paid at the counter when the provider does not
// report it waiting for the customer: the customer's payment code is good for about a minute,
// and a request that was late to reach the provider is refused once the code has lapsed. This
// leaves room to spare.
inline constexpr int PayCodeMinutes = 3;

// What a payment is for.
struct For {
    Purpose purpose = Purpose::Checkout;
    QString card;
    QString billNumber; // the checkout's bill; empty for a recharge or a repayment
};

struct Order {
    qint64 id = 0;
    QString number; // the merchant order number (the refund number of a refund)
    QString wallet; // "wx" or "zfb"
    qint64 fen = 0; // the amount sent
    For what;
    State state = State::Sent;
    QString providerState; // the provider's last word on it
    QString refundOf;      // the order a refund pays back
    QString created, updated;
    bool offered = false; // offered once to a payment of the same purpose, card and amount
    bool waitEnded = false; // the operator ended the counter's wait for it

    // Made within WatchedHours of now.
    bool watched() const;
    // The provider's last word on it is that it has no such order.
    bool deniedByProvider() const;
    // The provider's last word on it is that it is not paid (WeChat's NOTPAY): the order is
    // there, and no payment of it is under way.
    bool reportedUnpaid() const;
    // Either of those.
    bool providerSaysUnpaid() const;
    // The provider's last word is that the customer may still pay it at the counter: it waits
    // for the customer's confirmation (USERPAYING, WAIT_BUYER_PAY, Alipay's 10003), or has the
    // payment and is settling it (ACCEPT).
    bool customerConfirming() const;
    // Holds back a new order for the same purpose, card and bill, since it may still be paid
    // at the counter: it may still be paid, is watched, the operator has not ended the wait
    // for it, and either the customer is still confirming it or it was made within
    // PayCodeMinutes. No other word of the provider (no such order, not paid, no answer)
    // holds it longer than a payment code lives.
    bool holdsCounter() const;
    // The operator may end the counter's wait for it ("结束等待"): it holds the counter, and
    // either the provider says it is not paid or has no such order, or the customer's code has
    // lapsed (or its making time cannot be read). It then stays open and watched, and a late payment of it is still told.
    bool waitEndable() const;
    // The moments its hold without the customer confirming ends, and its watch ends.
    QDateTime codeLapses() const;
    QDateTime watchEnds() const;
    // Past codeLapses (false for an unreadable making time).
    bool codeLapsed() const;
};

// Writes a new order (state Sent) before its request is sent. Throws DbError.
void keep(const Order &order);
// Moves an order on. From a state that may still be paid to any state; from Paid only to
// Recorded, Refunded or Handled; a recorded, refunded or handled order stays as it is. So
// a late answer never undoes what is settled.
void setState(const QString &number, State state, const QString &providerState = QString());
// Inside the open transaction of the save that records the payment: marks the order
// recorded. Throws AppError when the order is not in the journal or is recorded, refunded
// or handled already, so the save rolls back and nothing is recorded twice.
void markRecorded(db::Transaction &tx, const QString &number);

std::optional<Order> find(const QString &number);
// Payment orders that may still be paid, oldest first.
std::vector<Order> openOrders();
// Those of them made within WatchedHours of now.
std::vector<Order> watchedOrders();
// The newest payment order for the same purpose and card (and bill) that holds the counter.
std::optional<Order> openFor(const For &what);
// The operator ends the counter's wait for an order: it no longer holds back a new one, and
// stays open and watched.
void endWait(const QString &number);
// The newest refund of this order and amount whose outcome is open (sent, or its answer lost).
std::optional<Order> openRefund(const QString &orderNumber, qint64 fen);
// Paid orders that nothing recorded, oldest first.
std::vector<Order> unrecorded();
// A paid order without a record, for the same purpose, card and amount, not offered before.
std::optional<Order> offerFor(const For &what, qint64 fen);
void markOffered(const QString &number);

// The provider's last word on an open order as the cashier reads it: "微信显示顾客仍在确认付款
// （USERPAYING）", "…答复没有这笔订单（ORDERNOTEXIST）", "…答复这笔订单尚未付款（NOTPAY）", or
// "…暂时查不到这笔订单的结果".
QString lastWord(const Order &order);
// What the cashier is told of a refund whose outcome is not known (the provider may have
// paid it back): "退款结果暂时无法确认（退款单号…）：" then how it is sent again, always under
// the same number, then "，不会重复退款". The provider never pays one refund number twice.
QString refundOpen(const QString &refundNo, const QString &again);
// "订单号…，金额…元，用途…，会员卡号…" (and the bill number when there is one).
QString describe(const Order &order);
// Fen as yuan with two decimals.
QString yuan(qint64 fen);
// The provider of an order's wallet ("wx", "zfb") as the cashier reads it: "微信", "支付宝".
QString providerName(const QString &wallet);
// A moment as the journal writes its times: "yyyy-MM-dd HH:mm:ss".
QString stamp(const QDateTime &moment);

}
