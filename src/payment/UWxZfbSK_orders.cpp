// The scan-to-pay dialog's side of the order journal: every order kept before it is sent,
// its state written as the answers come, an open order of the same payment settled before
// a new one, and a paid order without a record offered in place of a new scan.
#include "payment/UWxZfbSK.h"

#include "payment/busycall.h"
#include "payment/kivobserve.h"
#include "payment/orderwatch.h"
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

QString TFrmsk::cancel(const QString &orderNo, Wallet wallet)
{
    const scanpay::Settings settings = m_settings;
    m_busy = true;
    const QString why = busycall::value<QString>([&] {
        return wallet == Wallet::Wx ? scanpay::cancelWxOrder(scanpay::wxApplication(settings, true), orderNo)
                                    : scanpay::cancelAlipayOrder(scanpay::alipayApplication(settings), orderNo);
    });
    m_busy = false;
    return why;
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
    if (!open)
        return Before::Go;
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
    const QString why = cancel(open->number, wallet);
    if (why.isEmpty()) {
        journal(open->number, State::Closed);
        addMemoLine(QStringLiteral("订单%1已撤销").arg(open->number));
        return Before::Go;
    }
    // Neither paid nor closed: the customer may still pay it. No second order goes out;
    // the order is watched, and a confirmation of it is this payment.
    journal(open->number, p.state == OrderState::Waiting ? State::Waiting : State::Unknown, p.status);
    setTone(Tone::Failure);
    if (open->fen == fen) {
        // This dialog waits for it: a confirmation of it is this payment.
        setMemo(QStringLiteral("订单%1的付款结果尚未确定，正在继续查询").arg(open->number));
    } else {
        orderwatch::setInHand(QString());
        setMemo(QStringLiteral("订单%1的付款结果尚未确定，程序每%2秒查询一次").arg(open->number, QString::number(orderwatch::WatchSeconds)));
    }
    if (p.state == OrderState::NotFound)
        addMemoLine(notFoundText(open->number, wallet, p.status));
    addMemoLine(QStringLiteral("未能撤销：") + why);
    ui::showMessage(QStringLiteral("订单%1（%2元）的付款结果尚未确定，也未能撤销，不能再发起新的扫码收款，以免顾客重复付款。\n"
                                   "请等待顾客确认，或关闭本窗口改用其他付款方式。")
                        .arg(open->number, orderjournal::yuan(open->fen)),
                    QStringLiteral("提示"), this);
    if (open->fen == fen)
        StartObserve(open->number, wallet, open->fen);
    return Before::Blocked;
}

bool TFrmsk::settlePendingOrder()
{
    if (!m_pending)
        return false;
    const Pending order = *m_pending;
    stopObserving();
    m_pending.reset();
    const scanpay::OrderProbe p = probe(order.orderNo, order.wallet, order.fen);
    if (p.state == OrderState::Paid) {
        journal(order.orderNo, State::Paid, p.status);
        PayWallet = scanpay::walletWord(order.wallet);
        ui->edtOutTradeNO->setText(order.orderNo);
        setTone(Tone::Success);
        setMemo(paidText);
        return true;
    }
    if (p.state == OrderState::NotPaid) {
        journal(order.orderNo, State::Closed, p.status);
        return false; // closed by the provider already
    }
    // Waiting, unknown, or not shown by the provider yet: it may still be paid.
    const QString why = cancel(order.orderNo, order.wallet);
    if (why.isEmpty()) {
        journal(order.orderNo, State::Closed);
        addMemoLine(QStringLiteral("订单%1已撤销").arg(order.orderNo));
        return false;
    }
    // Still open: the journal keeps it; the watch asks about it while the program runs, and
    // it is asked about before any new order for the same payment and at the next start.
    journal(order.orderNo, p.state == OrderState::Waiting ? State::Waiting : State::Unknown, p.status);
    if (p.state == OrderState::NotFound)
        addMemoLine(notFoundText(order.orderNo, order.wallet, p.status));
    ui::showMessage(QStringLiteral("订单%1未能撤销：%2。\n顾客仍可能确认付款。程序运行期间每%3秒查询一次该订单（下次启动时也会查询），"
                                   "直到%4给出最终结果，自下单起最长%5小时；在此之前不能为同一笔款项再次扫码收款。"
                                   "顾客付款后，下次为同一用途、会员卡号和金额扫码收款时会提示用这笔款项付款，"
                                   "也可以在“待处理订单”中退款或标记已处理。")
                        .arg(order.orderNo, why, QString::number(orderwatch::WatchSeconds),
                             order.wallet == Wallet::Wx ? QStringLiteral("微信") : QStringLiteral("支付宝"),
                             QString::number(orderjournal::WatchedHours)),
                    QStringLiteral("提示"), this);
    return false;
}

