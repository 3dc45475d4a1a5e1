// The scan-to-pay dialog's side of the order journal: every order kept before it is sent,
// its state written as the answers come, an open order of the same payment settled before
// a new one, and a paid order without a record offered in place of a new scan.
#include "payment/UWxZfbSK.h"

#include "payment/busycall.h"
#include "payment/kivobserve.h"
#include "payment/orderwatch.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "ui_UWxZfbSK.h"
#include "widgets/guard.h"
#include "widgets/uiservices.h"

#include <cstdio>

using scanpay::OrderState;
using orderjournal::State;

namespace {
const QString paidText = QStringLiteral("自动检查支付结果: 支付成功");
QString walletOfWord(scanpay::Wallet w) { return scanpay::walletWord(w); }
// What a query said of an order, to keep as the provider's last word on it (nothing when it
// gave no answer).
QString lastAnswer(const scanpay::OrderProbe &p) { return p.state == scanpay::OrderState::Unknown ? QString() : p.status; }
scanpay::Wallet wordWallet(const QString &word) { return word == QLatin1String("zfb") ? scanpay::Wallet::Zfb : scanpay::Wallet::Wx; }
}

int TFrmsk::runFor(const QString &caption, const QString &amount, const orderjournal::For &what)
{
    setWindowTitle(caption);
    setAmount(amount);
    setPurpose(what);
    if (caption != refundCaption() && scanpay::amountRefusal(amount).isEmpty()) {
        bool taken = false;
        guard::run([&] { taken = offerUnrecorded(scanpay::amountInFen(amount).value_or(0)); });
        if (taken)
            return QDialog::Accepted;
    }
    return ui::runModal(*this);
}

bool TFrmsk::offerUnrecorded(qint64 fen)
{
    const std::optional<orderjournal::Order> order = orderjournal::offerFor(m_for, fen);
    if (!order)
        return false;
    orderjournal::markOffered(order->number);
    const QString question = QStringLiteral("有一笔已付款但没有入帐的扫码订单：\n%1\n是否用这笔款项作为本次付款（不再扫码）？").arg(orderjournal::describe(*order));
    if (!ui::ask(question, QStringLiteral("提示"), isVisible() ? this : nullptr))
        return false;
    takeOrder(*order);
    return true;
}

void TFrmsk::takeOrder(const orderjournal::Order &order)
{
    orderwatch::setInHand(order.number);
    PayWallet = order.wallet;
    ui->edtOutTradeNO->setText(order.number);
    setTone(Tone::Success);
    setMemo(paidText);
}

// ---- the journal and the provider calls -------------------------------------------------

QString TFrmsk::freshNumber(const QString &prefix)
{
    QString number = scanpay::nextOrderNumber(prefix);
    for (int tries = 0; tries < 5 && orderjournal::find(number); ++tries)
        number = scanpay::nextOrderNumber(prefix);
    return number;
}

bool TFrmsk::keepOrder(const QString &orderNo, Wallet wallet, qint64 fen, const orderjournal::For &what, const QString &refundOf)
{
    try {
        if (orderjournal::find(orderNo))
            return true; // a refund repeated under its own number
        if (what.purpose != orderjournal::Purpose::Refund)
            orderwatch::setInHand(orderNo);
        orderjournal::Order o;
        o.number = orderNo;
        o.wallet = walletOfWord(wallet);
        o.fen = fen;
        o.what = what;
        o.refundOf = refundOf;
        orderjournal::keep(o);
        return true;
    } catch (const AppError &e) {
        std::fprintf(stderr, "scan order %s not kept: %s\n", qPrintable(orderNo), e.what());
        setTone(Tone::Failure);
        setMemo(QStringLiteral("数据处理失败！订单没有记下，未发送收款请求。"));
        return false;
    }
}

void TFrmsk::journal(const QString &orderNo, State state, const QString &providerState)
{
    try {
        orderjournal::setState(orderNo, state, providerState);
    } catch (const AppError &e) {
        // The order stays open in the journal and is asked about again later.
        std::fprintf(stderr, "scan order %s: state not written: %s\n", qPrintable(orderNo), e.what());
    }
}

scanpay::OrderProbe TFrmsk::probe(const QString &orderNo, Wallet wallet, qint64 fen)
{
    const scanpay::Settings settings = m_settings;
    m_busy = true;
    const scanpay::OrderProbe p = busycall::value<scanpay::OrderProbe>([&] {
        return wallet == Wallet::Wx ? scanpay::probeWxOrder(scanpay::wxApplication(settings, true), orderNo, fen)
                                    : scanpay::probeAlipayOrder(scanpay::alipayApplication(settings), orderNo, fen);
    });
    m_busy = false;
    return p;
}

scanpay::Cancel TFrmsk::cancel(const QString &orderNo, Wallet wallet)
{
    const scanpay::Settings settings = m_settings;
    m_busy = true;
    const scanpay::Cancel c = busycall::value<scanpay::Cancel>([&] {
        return wallet == Wallet::Wx ? scanpay::cancelWxOrder(scanpay::wxApplication(settings, true), orderNo)
                                    : scanpay::cancelAlipayOrder(scanpay::alipayApplication(settings), orderNo);
    });
    m_busy = false;
    return c;
}

void TFrmsk::noteWord(orderjournal::Order &order, const scanpay::OrderProbe &p, const scanpay::Cancel &c)
{
    State state;
    QString word;
    if (p.state == OrderState::Waiting) {
        state = State::Waiting;
        word = p.status;
    } else if (p.state == OrderState::NotFound) {
        state = State::Unknown;
        word = p.status;
    } else if (c.outcome == scanpay::Cancel::NoSuchOrder) {
        state = State::Unknown;
        word = c.word;
    } else {
        return; // no answer on it: the provider's last word stands
    }
    journal(order.number, state, word);
    order.state = state;
    order.providerState = word;
}

namespace {

QString providerName(scanpay::Wallet wallet) { return orderjournal::providerName(scanpay::walletWord(wallet)); }

// The payment an order holds back: the same purpose, card and bill, whatever the amount.
QString scopeOf(const orderjournal::For &what)
{
    switch (what.purpose) {
    case orderjournal::Purpose::Checkout:
        return what.billNumber.isEmpty() ? QStringLiteral("这笔结帐") : QStringLiteral("单据%1的结帐").arg(what.billNumber);
    case orderjournal::Purpose::Recharge:
        return what.card.isEmpty() ? QStringLiteral("这笔充值") : QStringLiteral("会员卡%1的充值").arg(what.card);
    case orderjournal::Purpose::Repayment:
        return what.card.isEmpty() ? QStringLiteral("这笔还款") : QStringLiteral("会员卡%1的还款").arg(what.card);
    case orderjournal::Purpose::Refund:
        break;
    }
    return QStringLiteral("同一笔款项");
}

// Why an order that could not be cancelled holds back a new scan, until when, and what
// follows; as orderjournal::Order::holdsCounter decides.
struct Hold {
    QString reason; // what the provider says of it
    QString until;  // "在…之前", "到…之前"; empty when it holds nothing
    QString after;  // what the cashier may do then
};

Hold holdOf(const orderjournal::Order &o, scanpay::Wallet wallet)
{
    const QString provider = providerName(wallet);
    Hold h;
    h.reason = orderjournal::lastWord(o);
    if (o.waitEnded)
        h.reason += QStringLiteral("，已在“待处理订单”中结束等待");
    if (!o.holdsCounter())
        return h;
    const QString lapses = o.codeLapses().toString(QStringLiteral("HH:mm:ss"));
    if (o.customerConfirming()) {
        h.until = QStringLiteral("在%1给出最终结果之前（最长到%2，即下单后%3小时）")
                      .arg(provider, orderjournal::stamp(o.watchEnds()), QString::number(orderjournal::WatchedHours));
        // No hold without a release: once the customer's code has lapsed, the operator may end it.
        h.after = o.waitEndable() ? QStringLiteral("；也可以在“待处理订单”中结束等待")
                                  : QStringLiteral("；%1之后也可以在“待处理订单”中结束等待").arg(lapses);
        return h;
    }
    h.reason += QStringLiteral("，但顾客的付款码在下单后%1分钟内仍可能付款").arg(orderjournal::PayCodeMinutes);
    h.until = QStringLiteral("到%1之前").arg(lapses);
    h.after = QStringLiteral("，此后可以重新扫码收款（新的订单号）");
    if (o.waitEndable())
        h.after += QStringLiteral("；也可以在“待处理订单”中立即结束等待");
    return h;
}

// What the program goes on doing about an order left open.
QString watchText(const orderjournal::Order &o, scanpay::Wallet wallet)
{
    return QStringLiteral("程序运行期间每%1秒查询一次这笔订单（下次启动时也会查询），直到%2给出最终结果，最长到%3；"
                          "顾客如已为它付款，程序会提示，下次为同一用途、会员卡号和金额扫码收款时会提示用这笔款项付款，"
                          "也可以在“待处理订单”中退款或标记已处理。")
        .arg(QString::number(orderwatch::WatchSeconds), providerName(wallet), orderjournal::stamp(o.watchEnds()));
}

}

QString TFrmsk::notFoundText(const QString &orderNo, Wallet wallet, const QString &answer)
{
    QDateTime lapses = Clock::now().addSecs(qint64(orderjournal::PayCodeMinutes) * 60);
    try {
        if (const std::optional<orderjournal::Order> o = orderjournal::find(orderNo))
            lapses = o->codeLapses();
    } catch (const AppError &e) {
        std::fprintf(stderr, "scan order %s: %s\n", qPrintable(orderNo), e.what());
    }
    return QStringLiteral("%1答复没有订单%2（%3），顾客仍可能付款：程序继续查询该订单，%4之前不能为%5再次扫码收款")
        .arg(providerName(wallet), orderNo, answer, lapses.toString(QStringLiteral("HH:mm:ss")), scopeOf(m_for));
}

TFrmsk::Before TFrmsk::settleOpenOrder(qint64 fen)
{
    std::optional<orderjournal::Order> open;
    try {
        open = orderjournal::openFor(m_for);
    } catch (const AppError &e) {
        std::fprintf(stderr, "scan orders: %s\n", e.what());
        setTone(Tone::Failure);
        setMemo(QStringLiteral("数据处理失败！未发送收款请求。"));
        return Before::Blocked;
    }
    if (!open) {
        // An order this dialog still waits for that no longer holds the counter is the watch's
        // from now on, and a confirmation of it is told as any other.
        if (m_pending) {
            stopObserving();
            m_pending.reset();
            orderwatch::setInHand(QString());
        }
        return Before::Go;
    }
    orderwatch::setInHand(open->number);
    stopObserving();
    m_pending.reset();
    const Wallet wallet = wordWallet(open->wallet);
    scanpay::OrderProbe p = probe(open->number, wallet, open->fen);
    if (p.state == OrderState::Paid) {
        journal(open->number, State::Paid, p.status);
        if (open->fen == fen) {
            takeOrder(*open);
            return Before::Taken;
        }
        ui::showMessage(QStringLiteral("订单%1已付款（%2元），与本次金额不同，没有作为本次付款。\n请在“待处理订单”中为其退款或标记已处理。")
                            .arg(open->number, orderjournal::yuan(open->fen)),
                        QStringLiteral("提示"), this);
        return Before::Go;
    }
    if (p.state == OrderState::NotPaid) {
        journal(open->number, State::Closed, p.status);
        return Before::Go;
    }
    // It may still be paid (also when the provider shows no such order yet): cancelled with
    // the provider, it no longer can be.
    const scanpay::Cancel c = cancel(open->number, wallet);
    if (c.done()) {
        journal(open->number, State::Closed, lastAnswer(p));
        addMemoLine(QStringLiteral("订单%1已撤销").arg(open->number));
        return Before::Go;
    }
    noteWord(*open, p, c);
    const Hold hold = holdOf(*open, wallet);
    if (hold.until.isEmpty()) {
        // Past the time it could be paid at the counter: it stays open and watched, and a
        // payment of it is told; it no longer holds this one back.
        orderwatch::setInHand(QString());
        addMemoLine(QStringLiteral("订单%1未能撤销（%2），程序继续查询").arg(open->number, hold.reason));
        return Before::Go;
    }
    // Neither paid nor closed: the customer may still pay it. No second order goes out.
    setTone(Tone::Failure);
    if (open->fen == fen) {
        // This dialog waits for it: a confirmation of it is this payment.
        setMemo(QStringLiteral("订单%1的付款结果尚未确定，正在继续查询").arg(open->number));
    } else {
        orderwatch::setInHand(QString());
        setMemo(QStringLiteral("订单%1的付款结果尚未确定，程序每%2秒查询一次").arg(open->number, QString::number(orderwatch::WatchSeconds)));
    }
    addMemoLine(hold.reason);
    addMemoLine(QStringLiteral("未能撤销：") + c.why);
    m_toldHold = open->number + QLatin1Char('\n') + hold.reason + hold.until + hold.after;
    ui::showMessage(QStringLiteral("订单%1（%2元）的付款结果尚未确定，也未能撤销，不能为%3再次扫码收款，以免顾客重复付款。\n"
                                   "%4：%5都是如此%6。请等待，或关闭本窗口改用其他付款方式。")
                        .arg(open->number, orderjournal::yuan(open->fen), scopeOf(m_for), hold.reason, hold.until, hold.after),
                    QStringLiteral("提示"), this);
    if (open->fen == fen)
        StartObserve(open->number, wallet, open->fen);
    return Before::Blocked;
}

bool TFrmsk::settlePendingOrder()
{
    if (!m_pending)
        return false;
    const Pending pending = *m_pending;
    stopObserving();
    m_pending.reset();
    const scanpay::OrderProbe p = probe(pending.orderNo, pending.wallet, pending.fen);
    if (p.state == OrderState::Paid) {
        journal(pending.orderNo, State::Paid, p.status);
        PayWallet = scanpay::walletWord(pending.wallet);
        ui->edtOutTradeNO->setText(pending.orderNo);
        setTone(Tone::Success);
        setMemo(paidText);
        return true;
    }
    if (p.state == OrderState::NotPaid) {
        journal(pending.orderNo, State::Closed, p.status);
        return false; // closed by the provider already
    }
    // Waiting, unknown, or not shown by the provider yet: it may still be paid.
    const scanpay::Cancel c = cancel(pending.orderNo, pending.wallet);
    if (c.done()) {
        journal(pending.orderNo, State::Closed, lastAnswer(p));
        addMemoLine(QStringLiteral("订单%1已撤销").arg(pending.orderNo));
        return false;
    }
    // Still open: the journal keeps it; the watch asks about it while the program runs, and
    // it is asked about at the next start. It holds back a new order of the same payment only
    // while it may be paid at the counter.
    std::optional<orderjournal::Order> order;
    try {
        order = orderjournal::find(pending.orderNo);
    } catch (const AppError &e) {
        std::fprintf(stderr, "scan order %s: %s\n", qPrintable(pending.orderNo), e.what());
    }
    if (!order) { // as it was kept, moments ago at the earliest
        order.emplace();
        order->number = pending.orderNo;
        order->wallet = scanpay::walletWord(pending.wallet);
        order->fen = pending.fen;
        order->what = m_for;
        order->state = State::Unknown;
        order->created = orderjournal::stamp(Clock::now());
    }
    noteWord(*order, p, c);
    const Hold hold = holdOf(*order, pending.wallet);
    const QString scope = scopeOf(m_for);
    const QString held = hold.until.isEmpty()
                             ? QStringLiteral("%1，它不再阻止新的扫码收款：现在可以为%2重新扫码收款（新的订单号）。").arg(hold.reason, scope)
                             : QStringLiteral("%1：%2不能为%3再次扫码收款%4。").arg(hold.reason, hold.until, scope, hold.after);
    addMemoLine(held);
    // Told once: a refused scan has just said the same of this order.
    if (m_toldHold == pending.orderNo + QLatin1Char('\n') + hold.reason + hold.until + hold.after)
        return false;
    ui::showMessage(QStringLiteral("订单%1（%2元）未能撤销：%3。\n%4\n%5")
                        .arg(pending.orderNo, orderjournal::yuan(pending.fen), c.why, held, watchText(*order, pending.wallet)),
                    QStringLiteral("提示"), this);
    return false;
}
