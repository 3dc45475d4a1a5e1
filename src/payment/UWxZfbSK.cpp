/*
 * Takes or refunds a scan payment: the amount and code are checked, the order is journaled, the
 * request goes to WeChat or Alipay, and the answer is sorted into paid, waiting, unknown or
 * closed. An order left waiting or unknown is held in m_pending while a thread keeps asking about
 * it; TradeStateNotify() closes the dialog when it is paid, and done() settles it if the dialog is
 * closed first. The opener learns the outcome from the dialog result, Accepted meaning that the
 * money moved. Three members keep events apart: m_busy while a request is out, m_ending during a
 * close, and m_use, which numbers the showings so that late answers of an earlier one are dropped.
 */
#include "payment/UWxZfbSK.h"

#include "payment/UScanOrders.h"
#include "payment/Uskpz.h"
#include "payment/busycall.h"
#include "payment/kivexception.h"
#include "payment/kivobserve.h"
#include "payment/orderwatch.h"
#include "payment/voice.h"
#include "platform/clock.h"
#include "platform/numbers.h"
#include "platform/programfolder.h"
#include "platform/settings.h"
#include "ui_UWxZfbSK.h"
#include "widgets/guard.h"
#include "widgets/instances.h"
#include "widgets/textlimit.h"
#include "widgets/uiservices.h"

#include <QKeyEvent>
#include <QScopeGuard>
#include <QTimer>
#include <cstdio>

using scanpay::OrderState;
using orderjournal::State;

namespace {
const QString waitingText = QStringLiteral("等待用户付款");
const QString paidText = QStringLiteral("自动检查支付结果: 支付成功");
const int queryBudget = 100;

// A decimal text shown with two decimals, as the old receipts printed amounts.
QString twoDecimals(const QString &amount) { return Numbers::formatFixed(Numbers::parse(amount).value_or(0), 2); }

// What the memo shows of a text: a few lines, each cut short (an answer may be megabytes).
QString fewLines(const QString &text)
{
    // A text of 8 lines shows its first 6 and a line "…"; a line of 250 characters shows 200 and
    // "…".
    const int maxLines = 6, maxChars = 200;
    QStringList lines = text.split(QLatin1Char('\n'));
    // Noted before the cut, since afterwards the list never has more than maxLines entries.
    const bool more = lines.size() > maxLines;
    if (more)
        lines = lines.mid(0, maxLines);
    for (QString &line : lines)
        if (line.size() > maxChars)
            line = line.left(maxChars) + QStringLiteral("…");
    if (more)
        lines << QStringLiteral("…");
    return lines.join(QLatin1Char('\n'));
}

}

TFrmsk::TFrmsk(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmsk>())
{
    ui->setupUi(this);
    // The wallet choice stays hidden until walletOr() meets a code that does not tell the wallet.
    ui->RGtmlb->hide();
    ui->imgWX->hide();
    ui->imgzfb->hide();
    ui->lbltkts->hide();
    ui->mmotm->hide();
    ui->edtOutTradeNO->hide();
    // The casts give the list a single element type. These four widgets pass their keys through
    // eventFilter(), which handles Enter and Escape for them.
    for (QWidget *w : {static_cast<QWidget *>(ui->edtTotal), static_cast<QWidget *>(ui->edtUserQrCode),
                       static_cast<QWidget *>(ui->btnSKZF), static_cast<QWidget *>(ui->btncancel)})
        w->installEventFilter(this);
    // A refused paste names what the box takes in the dialog's mode.
    textlimit::refuseLongPastes(ui->edtUserQrCode, [this] {
        // Worked out when a paste is refused and not here, so the name fits the mode the dialog is
        // in at that moment.
        return textlimit::tooLong(isRefundMode() ? QStringLiteral("付款订单条形码") : QStringLiteral("付款码"), textlimit::limitOf(ui->edtUserQrCode));
    });
    connect(ui->btnSKZF, &QPushButton::clicked, this, guarded([this] { btnSKZFClick(); }));
    connect(ui->btncancel, &QPushButton::clicked, this, guarded([this] { reject(); }));
    connect(ui->btn2, &QPushButton::clicked, this, guarded([this] { btn2Click(); }));
    ui->pbWaiting->hide();
    ui->lblWaiting->hide();
    m_waitTicker = new QTimer(this);
    m_waitTicker->setObjectName(QStringLiteral("WaitTicker"));
    // One tick a second, only to refresh the count of seconds; the queries run in their own
    // threads.
    m_waitTicker->setInterval(1000);
    connect(m_waitTicker, &QTimer::timeout, this, [this] { showWaiting(); });
    connect(ui->btnOrders, &QPushButton::clicked, this, guarded([this] { btnOrdersClick(); }));
    // A change of choice toggles both radio buttons, one off and one on; only the one switched on
    // sets the picture.
    connect(ui->rbWX, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            chooseMode(Wallet::Wx);
    });
    connect(ui->rbZFB, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            chooseMode(Wallet::Zfb);
    });
}

TFrmsk::~TFrmsk()
{
    if (isVisible()) // gone without being hidden first
        orderwatch::setScanWaiting(false);
    // Threads stop and are waited for before the dialog they report to goes.
    for (auto &t : m_threads)
        t->Terminate();
    m_threads.clear();
}

QString TFrmsk::payCaption() { return QStringLiteral("微信支付宝扫码收款"); }

QString TFrmsk::refundCaption() { return QStringLiteral("微信支付宝扫码退款"); }

TFrmsk &TFrmsk::instance() { return instances::get<TFrmsk>(); }

QString TFrmsk::orderNumber() const { return ui->edtOutTradeNO->text(); }

void TFrmsk::setAmount(const QString &amount) { ui->edtTotal->setText(amount); }

QString TFrmsk::amount() const { return ui->edtTotal->text(); }

// ---- showing and closing ---------------------------------------------------------------

void TFrmsk::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The new number makes callbacks from an earlier showing fail the comparison in
    // StartObserve(), even when they were already queued.
    ++m_use;
    m_ending = false;
    m_pending.reset();
    m_toldHold.clear();
    orderwatch::setInHand(QString());
    // The scanner types into the code box from now on: nothing the watch finds comes up over
    // it (what the check below finds is shown in the memo, and told once the dialog has gone).
    orderwatch::setScanWaiting(true);
    ui->edtTotal->setReadOnly(true);
    ui->lbltkts->hide();
    ui->mmotm->hide();
    ui->edtUserQrCode->setPlaceholderText(QStringLiteral("用扫描枪扫描顾客的付款码"));
    if (isRefundMode()) {
        ui->lbltkts->setText(QStringLiteral("1.给客户退款需扫描客户手机账单里的付款订单条形码;\n2.微信退款需到商户平台下载api证书到本地电脑"));
        ui->lbltkts->show();
        ui->mmotm->show();
        ui->edtUserQrCode->setPlaceholderText(QStringLiteral("扫描顾客账单里的付款订单条形码"));
    }
    // Read at each showing, so changed accounts take effect the next time the dialog opens without
    // a restart.
    m_settings = scanpay::Settings::read(IniFile());
    WxSubMchId = m_settings.wxSubMchId;
    ZfbAuthToken = m_settings.zfbAuthToken;
    ZfbStoreId = m_settings.zfbStoreId;
    ui->Labts->setVisible(!m_settings.merchantComplete());
    VoiceOn = m_settings.voiceOn;
    setTone(Tone::Plain);
    ui->mmoOrder->clear();
    ui->edtUserQrCode->clear();
    ui->edtUserQrCode->setFocus();
    // Orders whose fate was left open are asked about meanwhile; the window does not wait.
    orderwatch::checkOpenOrders(this, [this](const std::vector<orderjournal::Order> &unrecorded) {
        // The answer arrives later: the dialog may be gone by then, or a payment may be under way.
        // The memo is written only if still empty, so the result of a payment is not covered by
        // this list.
        if (unrecorded.empty() || !isVisible() || m_busy)
            return;
        QStringList lines{QStringLiteral("有已付款但没有入帐的扫码订单（点“待处理订单”处理）：")};
        for (const orderjournal::Order &o : unrecorded)
            lines << orderjournal::describe(o);
        if (ui->mmoOrder->toPlainText().isEmpty())
            setMemo(lines.join(QLatin1Char('\n')));
    });
    // The refund hints take room that the pay mode gives back.
    layout()->activate();
    // The width stays as it is; the height follows the size hint, which the activation above has
    // brought up to date with the hints shown or hidden.
    resize(width(), sizeHint().height());
}

void TFrmsk::hideEvent(QHideEvent *event)
{
    // However the dialog went away, no thread of this use reports any more, and an order
    // left open is the watch's to ask about (a payment taken stays in hand until the next
    // showing: its opener records it meanwhile).
    stopObserving();
    if (result() != QDialog::Accepted)
        orderwatch::setInHand(QString());
    orderwatch::setScanWaiting(false);
    QDialog::hideEvent(event);
}

// Both accept() and reject() end up here, so this is the one place where an open order is settled
// on closing. While a request is out the close is refused, because its answer still has to be
// handled.
void TFrmsk::done(int result)
{
    if (m_ending || m_busy) // a message shown while settling may bring a second close
        return;
    m_ending = true;
    bool paidOnClose = false;
    // An order that proves paid turns the cancel into Accepted; otherwise the opener would take a
    // payment already made for one that never happened.
    if (result != QDialog::Accepted && m_pending) {
        guard::run([&] { paidOnClose = settlePendingOrder(); });
        if (paidOnClose)
            result = QDialog::Accepted;
    }
    stopObserving();
    m_pending.reset();
    // The refund caption does not outlast this showing: the next opener finds the pay caption
    // unless it sets another.
    if (isRefundMode())
        setWindowTitle(payCaption());
    QDialog::done(result);
    if (paidOnClose)
        PlayArrivalVoice();
}

bool TFrmsk::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // A focused "取消" cancels: money never moves from a cancel button.
            if (watched == ui->btncancel) {
                reject();
                return true;
            }
            // The focus moves and the submission still runs: with an empty code box it ends in the
            // request to scan, with the focus already in the right place.
            if (watched == ui->edtTotal)
                ui->edtUserQrCode->setFocus();
            // Scanners commonly send Enter after the code, so a scan submits without a click.
            guard::run([this] { btnSKZFClick(); });
            return true;
        }
        if (key == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmsk::btn2Click() { ui::runModal(Tfrmskpz::instance()); }

void TFrmsk::btnOrdersClick()
{
    TFrmScanOrders &orders = TFrmScanOrders::instance();
    // The order window's refunds then go through the same accounts as the payments made here.
    orders.setSettings(m_settings);
    ui::runModal(orders);
}

// ---- submission ------------------------------------------------------------------------

void TFrmsk::btnSKZFClick()
{
    // An empty text means the amount is acceptable. It is checked before the code and before any
    // order is made.
    const QString refusal = scanpay::amountRefusal(ui->edtTotal->text());
    if (!refusal.isEmpty()) {
        ui::showMessage(refusal, QStringLiteral("提示"), this);
        ui->edtTotal->setFocus();
        return;
    }
    const QString amount = ui->edtTotal->text().trimmed();
    const QString code = ui->edtUserQrCode->text().trimmed();
    if (code.isEmpty()) {
        ui::showMessage(QStringLiteral("请扫描用户手机上的付款二维码！"), QStringLiteral("提示"), this);
        ui->edtUserQrCode->setFocus();
        return;
    }
    if (!isRefundMode()) {
        // An earlier order for the same payment that may still be paid is settled before
        // another is made, so the customer can never pay both.
        const qint64 fen = scanpay::amountInFen(amount).value_or(0);
        // Taken means the earlier order was paid and stands for this payment, so the dialog closes
        // without sending anything. Blocked leaves it open, and only Go leads on to a new order.
        switch (settleOpenOrder(fen)) {
        case Before::Taken:
            accept();
            PlayArrivalVoice();
            return;
        case Before::Blocked:
            return;
        case Before::Go:
            break;
        }
        // Comes after the open orders are settled and before the new request. Accepting here uses
        // a payment already made, so nothing is sent and no arrival voice plays.
        if (offerUnrecorded(fen)) {
            accept();
            return;
        }
        if (PayByCode(amount, code)) {
            accept();
            PlayArrivalVoice();
        }
    } else if (RefundByCode(amount, code)) {
        accept();
    }
}

void TFrmsk::chooseMode(Wallet wallet)
{
    ui->imgWX->setVisible(wallet == Wallet::Wx);
    ui->imgzfb->setVisible(wallet == Wallet::Zfb);
}

// True means paid at this moment. False covers a refusal and also an order still waiting, for
// which the observing thread closes the dialog later.
bool TFrmsk::PayByCode(const QString &amount, const QString &code)
{
    const Wallet wallet = walletOr(scanpay::walletOfPayCode(code),
                                   ui->RGtmlb->isVisible() ? QStringLiteral("请在右框中指定收款模式为微信收款还是支付宝收款！")
                                                           : QStringLiteral("请在右框中指定收款模式为微信还是支付宝！"));
    if (wallet == Wallet::None)
        return false;
    // Set before the request, because PlayArrivalVoice() picks its sound by this word once the
    // payment is in.
    PayWallet = scanpay::walletWord(wallet);
    const qint64 fen = scanpay::amountInFen(amount).value_or(0);
    return wallet == Wallet::Wx ? WXMicropay(code, fen) : AlipayTradePay(code, fen);
}

TFrmsk::Wallet TFrmsk::walletOr(Wallet named, const QString &ask)
{
    // What the code itself tells goes before the radio buttons, and those count only once they are
    // visible. An unrecognised code therefore first brings the message and the choice, and the
    // operator submits again.
    if (named != Wallet::None)
        return named;
    if (ui->RGtmlb->isVisible() && ui->rbWX->isChecked())
        return Wallet::Wx;
    if (ui->RGtmlb->isVisible() && ui->rbZFB->isChecked())
        return Wallet::Zfb;
    ui::showMessage(ask, QStringLiteral("提示"), this);
    ui->RGtmlb->show();
    return Wallet::None;
}

void TFrmsk::send(const std::function<void()> &request)
{
    m_busy = true;
    // Runs on an exception too. Without it a failed request would leave m_busy set, and done()
    // would refuse to close the dialog from then on.
    const auto idle = qScopeGuard([this] { m_busy = false; });
    busycall::run(request);
}

bool TFrmsk::WXMicropay(const QString &code, qint64 fen)
{
    setTone(Tone::Plain);
    const QString missing = m_settings.missingWx();
    if (!missing.isEmpty()) {
        setMemo(missing);
        return false;
    }
    // The request works on its own copy, independent of m_settings while it is out.
    const scanpay::Settings settings = m_settings;
    TKivWXMicropayRequst request;
    request.out_trade_no = freshNumber(QStringLiteral("WX_"));
    ui->edtOutTradeNO->setText(request.out_trade_no);
    request.total_fee = fen;
    request.body = QStringLiteral("商品");
    request.spbill_create_ip = m_settings.wxClientIp;
    request.auth_code = code;
    // An order that could not be journaled is not sent: a payment whose answer got lost could not
    // be asked about later.
    if (!keepOrder(request.out_trade_no, Wallet::Wx, fen, m_for))
        return false;
    std::unique_ptr<TKivWXMicropayResponse> response;
    try {
        send([&] { response = scanpay::wxApplication(settings, false).ExecuteTyped<TKivWXMicropayResponse>(request); });
    } catch (const AppError &e) {
        return HandleWXPayError(request.out_trade_no, fen, e);
    }
    // A success is taken only for this order and this amount.
    if (!scanpay::wxAnswerFits(*response, request.out_trade_no, fen))
        return confirmUncertain(request.out_trade_no, Wallet::Wx, fen,
                                QStringLiteral("收款应答与所发订单不符（订单号%1，金额%2分）").arg(response->out_trade_no).arg(response->total_fee));
    // Written before the caller accepts the dialog, so the payment is on record before anything
    // else happens with it.
    journal(request.out_trade_no, State::Paid, QStringLiteral("SUCCESS"));
    setMemo(QStringLiteral("OutTradeNO:%1 TransactionID:%2Status:%3").arg(response->out_trade_no, response->transaction_id, response->trade_state));
    return true;
}

bool TFrmsk::HandleWXPayError(const QString &orderNo, qint64 fen, const std::exception &e)
{
    // Null for other kinds of failure, such as a broken connection; the error code is then not
    // looked at.
    const auto *result = dynamic_cast<const EKivWXResultException *>(&e);
    // WeChat's word that the customer still has to confirm on the phone: the order lives and may
    // yet be paid, so it is observed and not closed.
    if (result && result->err_code == QLatin1String("USERPAYING")) {
        journal(orderNo, State::Waiting, result->err_code);
        setMemo(waitingText);
        StartObserve(orderNo, Wallet::Wx, fen);
        return false;
    }
    // Must come before the close below. Only an answer that surely refuses the payment may close
    // the order; closing one in doubt would let the customer be charged again.
    if (scanpay::isUncertain(e))
        return confirmUncertain(orderNo, Wallet::Wx, fen, scanpay::failureText(e));
    journal(orderNo, State::Closed, result ? result->err_code : QString());
    setMemo(scanpay::failureText(e));
    return false;
}

bool TFrmsk::AlipayTradePay(const QString &code, qint64 fen)
{
    setTone(Tone::Plain);
    const QString missing = m_settings.missingAlipay();
    if (!missing.isEmpty()) {
        setMemo(missing);
        return false;
    }
    const scanpay::Settings settings = m_settings;
    TKivTradePayRequest request;
    request.out_trade_no = freshNumber(QStringLiteral("ZFB_"));
    ui->edtOutTradeNO->setText(request.out_trade_no);
    // Alipay closes the trade by itself if it is not paid within 30 minutes.
    request.timeout_express = QStringLiteral("30m");
    request.extend_params.sys_service_provider_id = m_settings.aliProviderId;
    request.store_id = ZfbStoreId;
    request.subject = QStringLiteral("商品");
    request.total_amount = fen;
    request.wave_code = false;
    request.auth_code = code;
    if (!keepOrder(request.out_trade_no, Wallet::Zfb, fen, m_for))
        return false;
    std::unique_ptr<TKivTradePayResponse> response;
    try {
        send([&] { response = scanpay::alipayApplication(settings).ExecuteTyped<TKivTradePayResponse>(request); });
    } catch (const AppError &e) {
        return HandleAlipayPayError(request.out_trade_no, fen, e);
    }
    // The answer's amount is a text in yuan while the request was made in fen, so 1250 has to be
    // matched with "12.50". A mismatch is not taken as a failure: the order is asked about first.
    if (!scanpay::alipayAnswerFits(response->out_trade_no, response->total_amount, request.out_trade_no, fen))
        return confirmUncertain(request.out_trade_no, Wallet::Zfb, fen,
                                QStringLiteral("收款应答与所发订单不符（订单号%1，金额%2元）").arg(response->out_trade_no, response->total_amount));
    journal(request.out_trade_no, State::Paid, QStringLiteral("TRADE_SUCCESS"));
    setMemo(QStringLiteral("OutTradeNO:%1, StoreName:%2, BuyerUserID:%3, BuyerPayAmount: %4")
                .arg(response->out_trade_no, response->store_name, response->buyer_user_id, twoDecimals(response->buyer_pay_amount)));
    return true;
}

bool TFrmsk::HandleAlipayPayError(const QString &orderNo, qint64 fen, const std::exception &e)
{
    const auto *ali = dynamic_cast<const EKivAlipayException *>(&e);
    // Both codes leave the trade open for the buyer to finish, one as a result code and one as a
    // trade status; they differ only in the memo text.
    if (ali && (ali->code == QLatin1String("10003") || ali->code == QLatin1String("WAIT_BUYER_PAY"))) {
        journal(orderNo, State::Waiting, ali->code);
        if (ali->code != QLatin1String("10003"))
            setMemo(QStringLiteral("用户输入密码中, 开始等待输入"));
        else // the provider's own words, when it gave any
            setMemo(ali->message().isEmpty() ? waitingText : ali->message());
        StartObserve(orderNo, Wallet::Zfb, fen);
        return false;
    }
    // The same order of tests as for WeChat: doubt is settled by a query, and only a definite
    // refusal closes the order.
    if (scanpay::isUncertain(e))
        return confirmUncertain(orderNo, Wallet::Zfb, fen, scanpay::failureText(e));
    journal(orderNo, State::Closed, ali ? ali->code : QString());
    setMemo(scanpay::failureText(e));
    return false;
}

// Asks the provider about an order whose request gave no usable answer. True only when it is paid;
// waiting, not found and unknown all leave the order open and observed, and only a definite "not
// paid" closes it.
bool TFrmsk::confirmUncertain(const QString &orderNo, Wallet wallet, qint64 fen, const QString &failure)
{
    const scanpay::OrderProbe p = probe(orderNo, wallet, fen);
    switch (p.state) {
    case OrderState::Paid:
        journal(orderNo, State::Paid, p.status);
        setTone(Tone::Success);
        setMemo(paidText);
        return true;
    case OrderState::Waiting:
        journal(orderNo, State::Waiting, p.status);
        // The first failure stays visible above the waiting text, since it explains why the order
        // had to be asked about.
        setMemo(failure + QLatin1Char('\n') + waitingText);
        StartObserve(orderNo, wallet, fen);
        return false;
    case OrderState::NotFound:
        // No such order yet at the provider: the request may still reach it.
        journal(orderNo, State::Unknown, p.status);
        setMemo(failure);
        addMemoLine(notFoundText(orderNo, wallet, p.status));
        StartObserve(orderNo, wallet, fen);
        return false;
    case OrderState::Unknown:
        journal(orderNo, State::Unknown);
        setMemo(failure + QLatin1Char('\n') +
                QStringLiteral("订单%1的支付结果暂时无法确认，正在继续查询，请勿让顾客重复付款").arg(orderNo));
        StartObserve(orderNo, wallet, fen);
        return false;
    // Leaves the switch for the closing lines below it, the one outcome that starts no thread.
    case OrderState::NotPaid:
        break;
    }
    journal(orderNo, State::Closed, p.status);
    setMemo(failure);
    return false;
}

// ---- refunds ---------------------------------------------------------------------------

bool TFrmsk::RefundByCode(const QString &amount, const QString &orderNo)
{
    // The scanned text is here the number of the order to pay back. If it does not tell the
    // wallet, the visible choice decides, as it does for payments.
    const Wallet wallet = walletOr(scanpay::walletOfOrderNumber(orderNo), QStringLiteral("请在右框中指定退款模式为微信还是支付宝！"));
    if (wallet == Wallet::None)
        return false;
    PayWallet = scanpay::walletWord(wallet);
    const qint64 fen = scanpay::amountInFen(amount).value_or(0);
    return wallet == Wallet::Wx ? WXRefund(orderNo, fen) : AlipayRefund(orderNo, fen);
}

// The part both wallets share: journal the refund, send it, sort the failures. True means only
// that an answer came; the caller still compares it with the request before it calls refundDone().
bool TFrmsk::sendRefund(const QString &orderNo, qint64 fen, Wallet wallet, const QString &refundNo,
                        const std::function<void()> &request)
{
    // A copy of what the dialog is open for, with the purpose changed, so the refund's entry keeps
    // the rest of it and m_for stays as it was.
    orderjournal::For what = m_for;
    what.purpose = orderjournal::Purpose::Refund;
    if (!keepOrder(refundNo, wallet, fen, what, orderNo))
        return false;
    try {
        send(request);
    } catch (const AppError &e) {
        // The state written decides the next try: an unknown refund is found again and repeated
        // under its number, a refused one is closed and the next gets a fresh number.
        if (scanpay::isUncertain(e)) {
            refundUncertain(refundNo, scanpay::failureText(e));
        } else {
            journal(refundNo, State::Closed);
            addMemoLine(scanpay::failureText(e));
        }
        return false;
    }
    return true;
}

void TFrmsk::refundDone(const QString &refundNo, const QString &memo)
{
    journal(refundNo, State::Paid, QStringLiteral("SUCCESS"));
    setMemo(memo);
}

QString TFrmsk::refundNumber(const QString &prefix, const QString &orderNo, qint64 fen)
{
    try {
        // The journal keeps every refund before it is sent: one whose outcome is open is
        // repeated under its own number, whichever dialog or run sent it first.
        const std::optional<orderjournal::Order> open = orderjournal::openRefund(orderNo, fen);
        // The prefix keeps the wallets apart: an open WXTK_ refund is not repeated through Alipay.
        if (open && open->number.startsWith(prefix))
            return open->number;
        return freshNumber(prefix);
    } catch (const AppError &e) {
        std::fprintf(stderr, "scan refunds: %s\n", e.what());
        setTone(Tone::Failure);
        addMemoLine(QStringLiteral("数据处理失败！未发送退款请求。"));
        // The empty number tells both callers to stop. If the journal cannot be read, an open
        // refund might be overlooked and the money paid back twice under a new number.
        return QString();
    }
}

void TFrmsk::refundUncertain(const QString &refundNo, const QString &failure)
{
    // This state is what makes the next attempt for the same order and amount reuse the number, so
    // the provider sees a repeat and not a second refund.
    journal(refundNo, State::Unknown);
    addMemoLine(failure);
    addMemoLine(orderjournal::refundOpen(refundNo, QStringLiteral("请稍后对同一订单以同一金额再次提交")));
}

bool TFrmsk::WXRefund(const QString &orderNo, qint64 fen)
{
    // WeChat accepts refunds only over a connection with the merchant's certificate, so the files
    // are looked for before a number is drawn or anything journaled.
    if (!scanpay::wxCertFilesPresent()) {
        ui::showMessage(QStringLiteral("微信退款需要证书，请联系软件客服"), QStringLiteral("提示"), this);
        return false;
    }
    const QString missing = m_settings.missingWx();
    if (!missing.isEmpty()) {
        addMemoLine(missing);
        return false;
    }
    const scanpay::Settings settings = m_settings;
    TKivWXOrderRefundRequest request;
    request.out_trade_no = orderNo;
    request.out_refund_no = refundNumber(QStringLiteral("WXTK_"), orderNo, fen);
    if (request.out_refund_no.isEmpty())
        return false;
    ui->edtOutTradeNO->setText(request.out_refund_no);
    // The amount box serves as the order's total and as the sum to pay back, so an order is
    // refunded in full by this route.
    request.total_fee = fen;
    request.refund_fee = fen;
    request.op_user_id = QStringLiteral("QALMIR");
    // Declared outside the lambda, which fills it; it is read only after sendRefund() has returned
    // true.
    std::unique_ptr<TKivWXOrderRefundResponse> response;
    if (!sendRefund(orderNo, fen, Wallet::Wx, request.out_refund_no, [&] {
            response = scanpay::wxApplication(settings, true).ExecuteTyped<TKivWXOrderRefundResponse>(request);
        }))
        return false;
    // The provider did answer, but not for this refund and sum, so the refund counts as open and
    // keeps its number.
    if (response->out_refund_no != request.out_refund_no || response->refund_fee != fen) {
        refundUncertain(request.out_refund_no, QStringLiteral("退款应答与所发退款单不符"));
        return false;
    }
    refundDone(request.out_refund_no,
               QStringLiteral("OutTradeNO:%1 OutRefundNO:%2 refund free:%3").arg(response->out_trade_no, response->out_refund_no).arg(response->refund_fee));
    return true;
}

bool TFrmsk::AlipayRefund(const QString &orderNo, qint64 fen)
{
    const QString missing = m_settings.missingAlipay();
    if (!missing.isEmpty()) {
        addMemoLine(missing);
        return false;
    }
    const scanpay::Settings settings = m_settings;
    TKivTradeRefundRequest request;
    request.out_trade_no = orderNo;
    // Each refund of one trade needs its own number, or a second one counts as the first.
    request.out_request_no = refundNumber(QStringLiteral("ZFBTK_"), orderNo, fen);
    if (request.out_request_no.isEmpty())
        return false;
    ui->edtOutTradeNO->setText(request.out_request_no);
    // Alipay's request names only the sum to pay back; the order's total is not sent, unlike
    // WeChat's.
    request.refund_amount = fen;
    request.refund_reason = QStringLiteral("ZFBTK");
    std::unique_ptr<TKivTradeRefundResponse> response;
    if (!sendRefund(orderNo, fen, Wallet::Zfb, request.out_request_no, [&] {
            response = scanpay::alipayApplication(settings).ExecuteTyped<TKivTradeRefundResponse>(request);
        }))
        return false;
    if (response->out_trade_no != orderNo) {
        refundUncertain(request.out_request_no, QStringLiteral("退款应答与所发退款单不符"));
        return false;
    }
    refundDone(request.out_request_no, QStringLiteral("OutTradeNO:%1 AlipayTradeNO:%2 IsFundChanged:%3 refund free:%4  send back fee:%5")
                                           .arg(response->out_trade_no, response->trade_no, response->fund_change,
                                                twoDecimals(response->refund_fee), response->send_back_fee));
    return true;
}

// ---- waiting for the customer ----------------------------------------------------------

void TFrmsk::StartObserve(const QString &orderNo, Wallet wallet, qint64 fen)
{
    // Any earlier thread is told to stop first, so one order at a time is observed. This leaves
    // m_pending alone; the next line replaces it.
    stopObserving();
    m_pending = Pending{orderNo, wallet, fen};
    const int use = m_use;
    // The showing's number is captured by value and compared when the answer is delivered: a
    // thread begun in showing 3 that reports in showing 4 is ignored.
    auto callback = [this, use, wallet](const QString &no, const QString &result) {
        if (use == m_use)
            guard::run([&] { TradeStateNotify(wallet, no, result); });
    };
    std::unique_ptr<TKivTradeStateObserveThread> thread;
    if (wallet == Wallet::Wx)
        thread = std::make_unique<TKivWeiXinTradeStateObserveThread>(scanpay::wxApplication(m_settings, false), orderNo,
                                                                     callback, queryBudget, fen);
    else
        thread = std::make_unique<TKivAlipayTradeStateObserveThread>(scanpay::alipayApplication(m_settings), orderNo, callback,
                                                                     queryBudget, fen);
    // Taken before the move below, which leaves the unique_ptr empty.
    TKivTradeStateObserveThread *t = thread.get();
    (wallet == Wallet::Wx ? WXObserveThread : AlipayObserveThread) = t;
    // Connected before the start, so a thread that ends at once is not missed. The queued
    // connection makes the clearing run later, from the dialog's own event loop.
    connect(t, &QThread::finished, this, [this, t] { ClearObserveThreads(t); }, Qt::QueuedConnection);
    // m_threads owns the threads; WXObserveThread and AlipayObserveThread merely point to the one
    // in use.
    m_threads.push_back(std::move(thread));
    t->start();
    m_waitingSince = Clock::now();
    m_waitTicker->start();
    showWaiting();
}

void TFrmsk::showWaiting()
{
    // All three must hold: when the thread has ended on a timeout the order is still pending, but
    // nobody is asking, so no waiting is shown.
    const bool waiting = isVisible() && m_pending && (WXObserveThread || AlipayObserveThread);
    ui->pbWaiting->setVisible(waiting);
    ui->lblWaiting->setVisible(waiting);
    if (!waiting) {
        // The ticker stops itself at the first tick or call that finds nothing to wait for;
        // StartObserve() starts it again.
        m_waitTicker->stop();
        return;
    }
    // A system clock set back during the wait would give a negative count; it shows as 0.
    const qint64 seconds = std::max<qint64>(0, m_waitingSince.secsTo(Clock::now()));
    ui->lblWaiting->setText(QStringLiteral("已等待%1秒").arg(seconds));
}

void TFrmsk::stopObserving()
{
    // The thread objects stay in m_threads until their finished signal reaches
    // ClearObserveThreads(), so the dialog is not held up here waiting for a query to end.
    for (auto &t : m_threads)
        t->Terminate();
    WXObserveThread = nullptr;
    AlipayObserveThread = nullptr;
    showWaiting();
}

void TFrmsk::ClearObserveThreads(TKivTradeStateObserveThread *thread)
{
    // Compared and not simply cleared: a stopped thread may finish after its successor has
    // started, and the successor's pointer must survive that.
    if (WXObserveThread == thread)
        WXObserveThread = nullptr;
    if (AlipayObserveThread == thread)
        AlipayObserveThread = nullptr;
    showWaiting();
    // Its delivery was posted before it ended, so it has run by now.
    for (auto it = m_threads.begin(); it != m_threads.end(); ++it)
        if (it->get() == thread) {
            // Erasing deletes the thread and invalidates the iterator, so the loop has to end
            // here.
            m_threads.erase(it);
            break;
        }
}

void TFrmsk::TradeStateNotify(Wallet wallet, const QString &orderNo, const QString &result)
{
    const bool current = m_pending && m_pending->orderNo == orderNo;
    // This and the next case come before the test for the pending order and leave m_pending set:
    // they say nothing about the payment, so closing the dialog still settles it.
    if (result == QLatin1String("userTerminate")) {
        setTone(Tone::Failure);
        addMemoLine(QString());
        addMemoLine(QStringLiteral("自动检查支付结果: 用户终止交易监测线程"));
        return;
    }
    if (result == QLatin1String("failVerify")) {
        setTone(Tone::Failure);
        addMemoLine(QString());
        addMemoLine(QStringLiteral("检查验签失败了:实际操作时如果进行了验签，是极危险的信号，应该要联系软件开发商检查!"));
        return;
    }
    // Drops results for an order already settled, and those that come while another request is
    // out. In the second case m_pending stays, so done() can still settle the order.
    if (!current || m_busy)
        return;
    // Each provider has its own words for paid; Alipay has two, and its finished trade counts as
    // paid just as a successful one does.
    const bool paid = wallet == Wallet::Wx ? result == QLatin1String("SUCCESS")
                                           : result == QLatin1String("TRADE_SUCCESS") || result == QLatin1String("TRADE_FINISHED");
    if (paid) {
        // Cleared first, so a repeated report of the same payment fails the test above and is not
        // taken twice.
        m_pending.reset();
        journal(orderNo, State::Paid, result);
        setTone(Tone::Success);
        setMemo(result == QLatin1String("TRADE_FINISHED") ? QStringLiteral("自动检查支付结果: 支付结束") : paidText);
        // Set again together with the order number, because the opener and the voice go by what
        // was paid and not by what was last typed.
        PayWallet = scanpay::walletWord(wallet);
        ui->edtOutTradeNO->setText(orderNo);
        accept();
        PlayArrivalVoice();
        return;
    }
    setTone(Tone::Failure);
    if (result == QLatin1String("timeout")) {
        setMemo(QStringLiteral("自动检查支付结果: 查询超时(查询次数过多)"));
        return; // the order stays open: closing the dialog settles it
    }
    // An empty result names no state, so the order stays pending and is settled on closing. A
    // named one, such as "CLOSED", is final and goes into the journal.
    if (!result.isEmpty()) {
        m_pending.reset(); // a final state other than paid: nothing left to settle
        journal(orderNo, State::Closed, result);
    }
    setMemo(QStringLiteral("自动检查支付结果: 支付失败： 失败代码:") + result);
}

void TFrmsk::PlayArrivalVoice()
{
    if (!VoiceOn)
        return;
    // Relies on PayWallet being set already: "wx" plays wx.mp3, and whatever else it holds plays
    // zfb.mp3, both from the program folder.
    voice::play(ProgramFolder::file(PayWallet == QLatin1String("wx") ? QStringLiteral("wx.mp3") : QStringLiteral("zfb.mp3")));
}

// ---- memo ------------------------------------------------------------------------------

void TFrmsk::setMemo(const QString &text) { ui->mmoOrder->setPlainText(fewLines(text)); }

// The limits apply to each added text by itself, not to the memo as a whole.
void TFrmsk::addMemoLine(const QString &text) { ui->mmoOrder->appendPlainText(fewLines(text)); }

void TFrmsk::setTone(Tone tone)
{
    switch (tone) {
    case Tone::Plain:
        // An empty style sheet gives the memo its normal colour back. A tone colours the whole
        // memo, including lines already in it, so each new payment begins with Plain.
        ui->mmoOrder->setStyleSheet(QString());
        break;
    case Tone::Success:
        ui->mmoOrder->setStyleSheet(QStringLiteral("color: rgb(0, 128, 0);"));
        break;
    case Tone::Failure:
        ui->mmoOrder->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
        break;
    }
}
