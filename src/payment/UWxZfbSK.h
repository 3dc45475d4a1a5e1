// The scan-to-pay dialog "微信支付宝扫码收款" / "微信支付宝扫码退款": takes a WeChat Pay or
// Alipay payment by scanning the code on the customer's phone, or refunds one by scanning the
// order barcode of the customer's bill. It closes with OK only when the money has moved.
#pragma once
#include "payment/orderjournal.h"
#include "payment/scanpay.h"

#include <QDateTime>
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Ui {
class TFrmsk;
}
class TKivTradeStateObserveThread;

class TFrmsk : public QDialog {
    Q_OBJECT
public:
    explicit TFrmsk(QWidget *parent = nullptr);
    ~TFrmsk() override;

    // The captions that choose the mode; every opener sets one before each showing.
    static QString payCaption();
    static QString refundCaption();

    // The one dialog, made on first use.
    static TFrmsk &instance();

    const Ui::TFrmsk &form() const { return *ui; }

    // The amount as text, set by the opener before each showing (the checkout reads it back
    // as the amount paid).
    void setAmount(const QString &amount);
    QString amount() const;
    // What the payment is for: the purpose, card and bill each order is kept under. Set by
    // the opener before each showing (runFor does).
    void setPurpose(const orderjournal::For &what) { m_for = what; }
    const orderjournal::For &purpose() const { return m_for; }

    // The openers' one call: caption, amount and purpose set, then the dialog shown
    // modally. A paid order that nothing recorded, for the same purpose, card and amount,
    // is offered first (once); taken, it is the payment and the dialog is not shown.
    int runFor(const QString &caption, const QString &amount, const orderjournal::For &what);

    // After OK in pay mode: "wx" (WeChat Pay) or "zfb" (Alipay), the provider that took it.
    QString PayWallet;
    // The merchant order number of the last submission (the refund number in refund mode).
    QString orderNumber() const;

    // Read from the settings each time the dialog is shown.
    bool VoiceOn = false;
    QString WxSubMchId, ZfbAuthToken, ZfbStoreId;

    // The polling thread of the order now waiting for the customer, if any.
    TKivTradeStateObserveThread *WXObserveThread = nullptr;
    TKivTradeStateObserveThread *AlipayObserveThread = nullptr;

    // ---- handlers ----------------------------------------------------------------------
    void btnSKZFClick();
    void btn2Click();
    void btnOrdersClick();
    bool isRefundMode() const { return windowTitle() == refundCaption(); }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Every way of closing comes here: an order still waiting for the customer is settled
    // first (paid: the dialog closes with OK; else cancelled with the provider).
    void done(int result) override;

private:
    using Wallet = scanpay::Wallet;

    bool PayByCode(const QString &amount, const QString &code);
    bool RefundByCode(const QString &amount, const QString &orderNo);
    bool WXMicropay(const QString &code, qint64 fen);
    bool AlipayTradePay(const QString &code, qint64 fen);
    bool WXRefund(const QString &orderNo, qint64 fen);
    bool AlipayRefund(const QString &orderNo, qint64 fen);
    bool HandleWXPayError(const QString &orderNo, qint64 fen, const std::exception &e);
    bool HandleAlipayPayError(const QString &orderNo, qint64 fen, const std::exception &e);
    // The wallet a code or order number names, else the one chosen in the mode box; None
    // (with `ask` shown and the box brought up) when neither says.
    Wallet walletOr(Wallet named, const QString &ask);
    // Sends one request to the provider with the dialog busy (it neither closes nor takes
    // another order meanwhile); the provider's error comes through.
    void send(const std::function<void()> &request);
    // A refund request, kept in the journal before it goes out; false with the memo written
    // when it failed (a refund whose outcome is unknown keeps its number for the next try).
    bool sendRefund(const QString &orderNo, qint64 fen, Wallet wallet, const QString &refundNo,
                    const std::function<void()> &request);
    // A refund the provider confirmed.
    void refundDone(const QString &refundNo, const QString &memo);
    // Writes the order into the journal before its request goes out; false (and nothing
    // is sent) when that fails.
    bool keepOrder(const QString &orderNo, Wallet wallet, qint64 fen, const orderjournal::For &what,
                   const QString &refundOf = QString());
    // A pay request that may have reached the provider: the order's state decides.
    bool confirmUncertain(const QString &orderNo, Wallet wallet, qint64 fen, const QString &failure);
    // The memo line for a provider that shows no such order (`answer` its word): the order
    // stays open, and holds back a new one for as long as the customer's code may pay it.
    QString notFoundText(const QString &orderNo, Wallet wallet, const QString &answer);
    void StartObserve(const QString &orderNo, Wallet wallet, qint64 fen);
    void TradeStateNotify(Wallet wallet, const QString &orderNo, const QString &result);
    // Before a new order: an open order of the same purpose, card and bill that holds the
    // counter (orderjournal::Order::holdsCounter) is asked first. Go: a new order may be sent;
    // Taken: that order is paid and is this payment; Blocked: it may still be paid at the
    // counter, and no new order goes.
    enum class Before { Go, Taken, Blocked };
    Before settleOpenOrder(qint64 fen);
    // Asks the operator to take a paid order without record as this payment (once).
    bool offerUnrecorded(qint64 fen);
    void takeOrder(const orderjournal::Order &order);
    // Queries the waiting order once more; true when it is paid, else it is cancelled (or
    // named to the cashier when it cannot be, with what it holds back and until when).
    bool settlePendingOrder();
    void stopObserving();
    // The moving bar and the seconds counted while a polling thread waits for the customer.
    void showWaiting();
    void ClearObserveThreads(TKivTradeStateObserveThread *thread);
    void PlayArrivalVoice();
    void chooseMode(Wallet wallet);
    // The refund number for an order and amount: the one of an earlier attempt whose
    // outcome is open, taken from the order journal, so a repeat can never pay back twice
    // (also from another showing or after a restart); empty, with the memo written, when
    // the journal cannot be read.
    QString refundNumber(const QString &prefix, const QString &orderNo, qint64 fen);
    // A new order number that no order of the journal has (an earlier run may have used
    // this second).
    static QString freshNumber(const QString &prefix);
    void refundUncertain(const QString &refundNo, const QString &failure);
    void journal(const QString &orderNo, orderjournal::State state, const QString &providerState = QString());
    scanpay::OrderProbe probe(const QString &orderNo, Wallet wallet, qint64 fen);
    scanpay::Cancel cancel(const QString &orderNo, Wallet wallet);
    // Writes what the provider said of an order that was not cancelled (its query, or its
    // answer to the cancel) into the journal and into `order`.
    void noteWord(orderjournal::Order &order, const scanpay::OrderProbe &p, const scanpay::Cancel &c);

    void setMemo(const QString &text);
    void addMemoLine(const QString &text);
    enum class Tone { Plain, Success, Failure };
    void setTone(Tone tone);

    std::unique_ptr<Ui::TFrmsk> ui;
    scanpay::Settings m_settings;
    orderjournal::For m_for;
    struct Pending {
        QString orderNo;
        Wallet wallet;
        qint64 fen;
    };
    std::optional<Pending> m_pending; // an order whose payment is still open
    std::vector<std::unique_ptr<TKivTradeStateObserveThread>> m_threads; // running or stopping
    int m_use = 0; // counts the showings: a thread of an earlier one reports nothing
    bool m_ending = false;
    class QTimer *m_waitTicker = nullptr;
    QDateTime m_waitingSince;
    bool m_busy = false; // a provider has a request of this dialog
    QString m_toldHold;  // the hold of an order told at a refused scan in this showing
};
