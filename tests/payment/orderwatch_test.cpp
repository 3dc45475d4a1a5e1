// Orders left open are watched while the program runs: a payment the customer confirms after
// the dialog closed is found on the watch's beat and offered without a new scan; a provider
// that says it has no such order closes nothing; an order is watched for a bounded time and
// then left to the operator; nothing the watch writes goes into an import's transaction; a
// refund whose answer was lost is repeated under its own number, also after a restart. The
// watch is beaten by hand on the test's clock, and every check it starts is waited for.
#include "checkout/huiyuanxf.h"
#include "checkout/registration_consumption.h"
#include "core/UDREXECEL.h"
#include "core/mainhooks.h"
#include "members/Uhyczkxf.h"
#include "members/memberops.h"
#include "payfixture.h"
#include "payment/UScanOrders.h"
#include "payment/UWxZfbSK.h"
#include "payment/kivobserve.h"
#include "payment/orderjournal.h"
#include "payment/orderwatch.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "support/typing.h"
#include "support/workbooks.h"
#include "ui_UDREXECEL.h"
#include "ui_UScanOrders.h"
#include "ui_UWxZfbSK.h"
#include "ui_Uhyczkxf.h"
#include "ui_huiyuanxf.h"
#include "widgets/instances.h"

#include <QApplication>
#include <QCoreApplication>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTest>

using orderjournal::Purpose;
using orderjournal::State;

class OrderWatchTest : public PayTest {
protected:
    void SetUp() override
    {
        PayTest::SetUp();
        // The dialog's own polling keeps out of the way: the customer takes their time.
        TKivTradeStateObserveThread::setTiming({10, TKivTradeStateObserveThread::Timing::UntilStopped});
        orderwatch::startWatching(&program, false);
    }
    int open(const QString &caption, const QString &amount, const orderjournal::For &what, const std::function<void(TFrmsk &)> &script)
    {
        ui->dialogs["TFrmsk"] = [&](QDialog &d) {
            auto &f = static_cast<TFrmsk &>(d);
            orderwatch::waitIdle(); // the check the dialog starts as it opens is done before the cashier acts
            script(f);
            return f.result();
        };
        return TFrmsk::instance().runFor(caption, amount, what);
    }
    int pay(const QString &amount, const orderjournal::For &what, const std::function<void(TFrmsk &)> &script)
    {
        return open(TFrmsk::payCaption(), amount, what, script);
    }
    static void scan(TFrmsk &f, const QString &code)
    {
        f.form().edtUserQrCode->setText(code);
        QTest::keyClick(f.form().edtUserQrCode, Qt::Key_Return);
    }
    static void close(TFrmsk &f) { QTest::keyClick(f.form().edtUserQrCode, Qt::Key_Escape); }
    // The watch's beat after the clock moved on, and the check it started.
    static void beatAfter(int seconds)
    {
        Clock::advance(seconds);
        orderwatch::tick();
        orderwatch::waitIdle();
    }
    static State stateOf(const QString &order) { return orderjournal::find(order).value_or(orderjournal::Order{}).state; }
    // When an order was made, as the journal wrote it; its hold without the customer
    // confirming ends 180 seconds (3 minutes) later, its watch 24 hours later.
    static QDateTime madeAt(const QString &order)
    {
        return QDateTime::fromString(orderjournal::find(order).value_or(orderjournal::Order{}).created, "yyyy-MM-dd HH:mm:ss");
    }
    static QDateTime lapsesAt(const QString &order) { return madeAt(order).addSecs(180); }
    static QDateTime watchEndsAt(const QString &order) { return madeAt(order).addSecs(24 * 3600); }
    static QString wordOf(const QString &order) { return orderjournal::find(order).value_or(orderjournal::Order{}).providerState; }
    qsizetype queries() const { return wx->calls("/pay/orderquery").size(); }
    qsizetype micropays() const { return wx->calls("/pay/micropay").size(); }
    QStringList messages() const { return ui->messages(); }
    QStringList questions() const
    {
        QStringList out;
        for (const Shown &s : ui->shown)
            if (s.kind == "question")
                out << s.text;
        return out;
    }
    const QString wxCode = "134567890123456789";
    const QString aliCode = "281234567890123456";
    QObject program; // the main window the watch lives with
};

TEST_F(OrderWatchTest, AnOrderLeftOpenWithoutCertificatesIsWatchedAndItsLatePaymentIsFoundAndOffered)
{
    const orderjournal::For recharge{Purpose::Recharge, "001", QString()};

    // The customer does not confirm; the cashier closes the dialog. No certificate: no reverse.
    wx->nextMicropay(FakeWeChatPay::Micropay::UserPaying, 1000000);
    pay("8", recharge, [&](TFrmsk &f) {
        scan(f, wxCode);
        // The order the dialog waits for is its own: the watch does not ask about it.
        const qsizetype before = queries();
        beatAfter(orderwatch::WatchSeconds);
        EXPECT_EQ(queries(), before);
        close(f);
    });
    const QString first = TFrmsk::instance().orderNumber();
    EXPECT_TRUE(wx->calls("/secapi/pay/reverse").isEmpty());
    const QString watchEnds = watchEndsAt(first).toString("yyyy-MM-dd HH:mm:ss");
    const QString lapses = lapsesAt(first).toString("HH:mm:ss");
    EXPECT_EQ(messages(), QStringList({"订单" + first + "（8.00元）未能撤销：撤销微信订单需要证书 apiclient_cert.pem 和 apiclient_key.pem，"
                                       "本机没有这两个文件，撤销请求没有发送。\n"
                                       "微信显示顾客仍在确认付款（USERPAYING）：在微信给出最终结果之前（最长到" + watchEnds +
                                       "，即下单后24小时）不能为会员卡001的充值再次扫码收款；" + lapses +
                                       "之后也可以在“待处理订单”中结束等待。\n"
                                       "程序运行期间每30秒查询一次这笔订单（下次启动时也会查询），直到微信给出最终结果，最长到" + watchEnds +
                                       "；顾客如已为它付款，程序会提示，下次为同一用途、会员卡号和金额扫码收款时会提示用这笔款项付款，"
                                       "也可以在“待处理订单”中退款或标记已处理。"}));
    EXPECT_EQ(stateOf(first), State::Waiting);

    // Asked every 30 seconds of the clock, on the watch's timer.
    qsizetype before = queries();
    beatAfter(orderwatch::WatchSeconds - 1);
    EXPECT_EQ(queries(), before);
    beatAfter(1);
    EXPECT_EQ(queries(), before + 1);
    EXPECT_EQ(stateOf(first), State::Waiting);

    // A new payment of the same member while it is open: refused, nothing charged.
    ui->clear();
    EXPECT_EQ(pay("8", recharge, [&](TFrmsk &f) {
                  scan(f, wxCode);
                  EXPECT_TRUE(f.isVisible());
                  close(f);
              }),
              QDialog::Rejected);
    EXPECT_EQ(micropays(), 1);
    EXPECT_TRUE(messages().value(0).startsWith("订单" + first + "（8.00元）的付款结果尚未确定，也未能撤销")) << messages().value(0).toStdString();

    // The customer confirms a minute later: found on the timer, without a new scan, told once.
    wx->setOrderState(first, "SUCCESS");
    ui->clear();
    beatAfter(60);
    EXPECT_EQ(stateOf(first), State::Paid);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0], "顾客已为下面的扫码订单付款，这笔款项还没有入帐：\n订单号" + first +
                                 "，金额8.00元，用途充值，会员卡号001\n"
                                 "下次为同一用途、会员卡号和金额扫码收款时，程序会提示用这笔款项付款；"
                                 "也可以在扫码收款窗口的“待处理订单”中退款或标记已处理。");
    before = queries();
    beatAfter(orderwatch::WatchSeconds);
    EXPECT_EQ(queries(), before); // nothing open: nothing asked
    EXPECT_EQ(messages().size(), 1);

    // Offered to the next recharge of that card and amount in place of a scan.
    ui->answers.enqueue(true);
    EXPECT_EQ(TFrmsk::instance().runFor(TFrmsk::payCaption(), "8", recharge), QDialog::Accepted);
    EXPECT_EQ(TFrmsk::instance().orderNumber(), first);
    EXPECT_EQ(micropays(), 1);

    // Another member's order left open is closed by the provider: the watch sees it, and a
    // new payment goes through.
    const orderjournal::For sale{Purpose::Checkout, "002", "XS20261212001"};
    wx->nextMicropay(FakeWeChatPay::Micropay::UserPaying, 1000000);
    pay("3", sale, [&](TFrmsk &f) {
        scan(f, wxCode);
        close(f);
    });
    const QString second = TFrmsk::instance().orderNumber();
    EXPECT_EQ(pay("3", sale, [&](TFrmsk &f) {
                  scan(f, wxCode);
                  close(f);
              }),
              QDialog::Rejected);
    EXPECT_EQ(micropays(), 2);
    wx->setOrderState(second, "CLOSED");
    ui->clear();
    beatAfter(orderwatch::WatchSeconds);
    EXPECT_EQ(stateOf(second), State::Closed);
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(pay("3", sale, [&](TFrmsk &f) { scan(f, wxCode); }), QDialog::Accepted);
    EXPECT_EQ(micropays(), 3);
    EXPECT_NE(TFrmsk::instance().orderNumber(), second);
}

// A provider that says it has no such order, after it answered for it (USERPAYING) or after its
// answer to the payment was lost, closes nothing, and neither does a reverse or cancel it
// answers so: the order stays open and watched with the provider's word. The payment the
// customer then makes is found, told once and offered once, and charged once.
TEST_F(OrderWatchTest, AnOrderTheProviderSaysItDoesNotHaveStaysOpenAndItsLatePaymentIsFoundToldAndOfferedOnce)
{
    using M = FakeWeChatPay::Micropay;
    const QByteArray wxNotThere =
        wx->signedXml({{"return_code", "SUCCESS"}, {"result_code", "FAIL"}, {"err_code", "ORDERNOTEXIST"}, {"err_code_des", "此交易订单号不存在"}});
    // From the payment's answer on, the provider shows no such order (or shows it again).
    const auto notThere = [&](bool wechat, bool on) {
        if (!on) {
            wechat ? wx->setOverride({}) : ali->setOverride({});
        } else if (wechat) {
            wx->setOverride([wxNotThere](const FakeRequest &r) -> std::optional<FakeAnswer> {
                if (r.path != "/pay/orderquery" && r.path != "/secapi/pay/reverse")
                    return std::nullopt;
                FakeAnswer a;
                a.body = wxNotThere;
                return a;
            });
        } else {
            ali->setOverride([](const FakeRequest &r) -> std::optional<FakeAnswer> {
                for (const char *method : {"alipay.trade.query", "alipay.trade.cancel"})
                    if (r.query.contains(QByteArray(QByteArray("method=") + method))) {
                        FakeAnswer a;
                        a.body = FakeAlipay::json(method, {{"code", "40004"}, {"msg", "Business Failed"},
                                                           {"sub_code", "ACQ.TRADE_NOT_EXIST"}, {"sub_msg", "交易不存在"}});
                        return a;
                    }
                return std::nullopt;
            });
        }
    };
    const struct {
        const char *what;
        QString code;
        bool certificate; // without one, no reverse is sent
        std::function<void()> send;
        QString word;
    } cases[] = {
        {"USERPAYING, then no such order", wxCode, false, [&] { wx->nextMicropay(M::UserPaying, 1000000); }, "ORDERNOTEXIST"},
        {"the micropay's answer lost", wxCode, true, [&] { wx->nextMicropay(M::ResetAfterPaying); }, "ORDERNOTEXIST"},
        {"the trade's answer lost", aliCode, true, [&] { ali->nextPay(FakeAlipay::Pay::ResetAfterPaying); }, "ACQ.TRADE_NOT_EXIST"},
    };
    int card = 0;
    for (const auto &c : cases) {
        if (c.certificate)
            installClientCert();
        const bool wechat = c.code == wxCode;
        const orderjournal::For recharge{Purpose::Recharge, QStringLiteral("00%1").arg(++card), QString()};
        c.send();
        notThere(wechat, true);
        ui->clear();
        QString shown;
        EXPECT_EQ(pay("8", recharge, [&](TFrmsk &f) {
                      scan(f, c.code);
                      shown = f.form().mmoOrder->toPlainText();
                      close(f);
                  }),
                  QDialog::Rejected)
            << c.what;
        const QString order = TFrmsk::instance().orderNumber();
        if (c.certificate)
            EXPECT_TRUE(shown.contains("答复没有订单" + order + "（" + c.word + "），顾客仍可能付款")) << shown.toStdString();
        EXPECT_EQ(stateOf(order), State::Unknown) << c.what;
        EXPECT_EQ(wordOf(order), c.word) << c.what;
        ASSERT_EQ(messages().size(), 1) << c.what;
        EXPECT_TRUE(messages()[0].startsWith("订单" + order + "（8.00元）未能撤销：")) << messages()[0].toStdString();
        if (c.certificate) // the reverse or cancel was sent, and answered so
            EXPECT_TRUE(messages()[0].contains(c.word)) << messages()[0].toStdString();

        // Asked on the watch's beat: still no such order, still open, nothing told.
        beatAfter(orderwatch::WatchSeconds);
        EXPECT_EQ(stateOf(order), State::Unknown) << c.what;
        EXPECT_EQ(messages().size(), 1) << c.what;

        // The customer has paid, and the provider shows the order: found and told, once.
        notThere(wechat, false);
        if (wechat)
            wx->setOrderState(order, "SUCCESS");
        ui->clear();
        beatAfter(orderwatch::WatchSeconds);
        EXPECT_EQ(stateOf(order), State::Paid) << c.what;
        ASSERT_EQ(messages().size(), 1) << c.what;
        EXPECT_TRUE(messages()[0].contains("订单号" + order + "，金额8.00元，用途充值，会员卡号" + recharge.card)) << messages()[0].toStdString();
        beatAfter(orderwatch::WatchSeconds);
        EXPECT_EQ(messages().size(), 1) << c.what;

        // Offered once to the next recharge of the card and amount, in place of a scan.
        ui->clear();
        ui->answers.enqueue(true);
        EXPECT_EQ(TFrmsk::instance().runFor(TFrmsk::payCaption(), "8", recharge), QDialog::Accepted) << c.what;
        EXPECT_EQ(TFrmsk::instance().orderNumber(), order);
        ui->clear();
        pay("8", recharge, [&](TFrmsk &f) { close(f); });
        EXPECT_TRUE(questions().isEmpty()) << c.what;
    }
    EXPECT_EQ(micropays(), 2); // each charged once
    EXPECT_EQ(ali->calls("alipay.trade.pay").size(), 1);
}

// The first order of a recharge is lost on its way (the provider never makes it), waits for
// the customer (who never confirms), is paid though the provider shows no such order at first,
// or is answered by the provider NOTPAY, ACCEPT or CLOSED; the cashier closes the dialog and
// the reverse or cancel is answered success, "no such order" or a failure. A new scan for the
// same card (at another amount) is refused only while the first may still be paid at the
// counter: while the provider reports the customer confirming (USERPAYING, WAIT_BUYER_PAY,
// ACCEPT), else until its payment code has lapsed, and then it goes through at once under a
// new number. No hold is without a release: "结束等待" ends it at once when the provider denies
// the order or says it is not paid, and for any order once its code has lapsed. The watch asks
// the first all the same: paid after all, it is told once and offered once. Every payment is
// charged once and booked once, and every message is shown once.
TEST_F(OrderWatchTest, AnOpenOrderHoldsTheCounterOnlyWhileItMayBePaidThereAndIsWatchedForItsDay)
{
    // The day before the other tests' day, so the hours that pass here stay before it.
    Clock::setNow(QDateTime(QDate(2026, 12, 11), QTime(0, 0)));
    orderwatch::startWatching(&program, false);
    installClientCert();
    // Waiting: USERPAYING, WAIT_BUYER_PAY; NotPay, Accept (WeChat only) and ProviderClosed:
    // waiting first, then the provider's state.
    enum First { Lost, Waiting, PaidLate, NotPay, Accept, ProviderClosed };
    enum Cancel { Success, NoSuchOrder, Failed };
    // How the providers answer beyond their own fakes, set per case from here and read by
    // their threads.
    std::atomic<bool> hidden{false};       // the provider shows no such order to a query
    std::atomic<int> cancel{Success};      // how a reverse or cancel is answered
    std::atomic<bool> cancelItself{false}; // a WeChat reverse answered success by the test (the fake knows no such order)
    const QByteArray wxNoOrder =
        wx->signedXml({{"return_code", "SUCCESS"}, {"result_code", "FAIL"}, {"err_code", "ORDERNOTEXIST"}, {"err_code_des", "此交易订单号不存在"}});
    const QByteArray wxRefused =
        wx->signedXml({{"return_code", "SUCCESS"}, {"result_code", "FAIL"}, {"err_code", "TRADE_ERROR"}, {"err_code_des", "交易错误"}});
    const QByteArray wxReversed = wx->signedXml({{"return_code", "SUCCESS"}, {"result_code", "SUCCESS"}, {"recall", "N"}});
    wx->setOverride([&](const FakeRequest &r) -> std::optional<FakeAnswer> {
        FakeAnswer a;
        if (r.path == "/pay/orderquery" && hidden)
            a.body = wxNoOrder;
        else if (r.path == "/secapi/pay/reverse" && cancel == NoSuchOrder)
            a.body = wxNoOrder;
        else if (r.path == "/secapi/pay/reverse" && cancel == Failed)
            a.body = wxRefused;
        else if (r.path == "/secapi/pay/reverse" && cancelItself)
            a.body = wxReversed;
        else
            return std::nullopt;
        return a;
    });
    ali->setOverride([&](const FakeRequest &r) -> std::optional<FakeAnswer> {
        const auto answer = [](const char *method, const char *subCode) {
            FakeAnswer a;
            a.body = FakeAlipay::json(method, {{"code", "40004"}, {"msg", "Business Failed"}, {"sub_code", subCode}});
            return a;
        };
        if (r.query.contains("method=alipay.trade.query") && hidden)
            return answer("alipay.trade.query", "ACQ.TRADE_NOT_EXIST");
        if (r.query.contains("method=alipay.trade.cancel") && cancel == NoSuchOrder)
            return answer("alipay.trade.cancel", "ACQ.TRADE_NOT_EXIST");
        if (r.query.contains("method=alipay.trade.cancel") && cancel == Failed)
            return answer("alipay.trade.cancel", "ACQ.REASON_TRADE_STATUS_INVALID");
        return std::nullopt; // the fake cancels a trade it has, and answers success for one it has not
    });
    const auto reset = [](const QString &) {
        FakeAnswer a;
        a.mode = FakeAnswer::Reset;
        return a;
    };
    const auto book = [](const QString &order, const QString &card, const QString &amount) {
        db::Transaction tx;
        db::exec("INSERT INTO hycz (充值日期, 会员卡号, 充值金额, 付款方式) VALUES ('2026-12-12', ?, ?, '商家扫码')", {card, amount});
        orderjournal::markRecorded(tx, order);
        tx.commit();
    };
    const auto charged = [&](const QString &order) {
        return order.startsWith("WX_") ? wx->orderState(order) == "SUCCESS" : ali->tradeStatus(order) == "TRADE_SUCCESS";
    };
    const auto sent = [&] { return wx->calls("/pay/micropay").size() + ali->calls("alipay.trade.pay").size(); };

    // "结束等待" for the first order in "待处理订单", the operator answering `agree`: what came
    // up (the question, or the refusal).
    const auto endWait = [&](const QString &order, bool agree) {
        ui->clear();
        ui->answers.enqueue(agree);
        ui->dialogs["TFrmScanOrders"] = [&](QDialog &d) {
            auto &w = static_cast<TFrmScanOrders &>(d);
            QTableWidget *grid = w.form().grdOrders;
            for (int row = 0; row < grid->rowCount(); ++row)
                if (grid->item(row, 0)->text() == order)
                    grid->selectRow(row);
            w.form().btnEndWait->click();
            return 0;
        };
        ui::runModal(TFrmScanOrders::instance());
        ui->answers.clear();
        return ui->shown.value(1);
    };

    const struct {
        First first;
        Cancel cancel;
        bool atOnce;     // whether a new scan goes through at once
        bool endsAtOnce; // when it does not: whether "结束等待" may end the wait before the code lapses
        bool afterBound; // whether a new scan goes through once the code has lapsed
        State watched;   // the first order once the watch has asked
    } cases[] = {
        {Lost, Success, true, false, true, State::Closed},
        {Lost, NoSuchOrder, false, true, true, State::Unknown},
        {Lost, Failed, false, true, true, State::Unknown},
        {Waiting, Success, true, false, true, State::Closed},
        {Waiting, NoSuchOrder, false, false, false, State::Waiting},
        {Waiting, Failed, false, false, false, State::Waiting},
        {PaidLate, Success, true, false, true, State::Closed}, // the provider reversed the payment
        {PaidLate, NoSuchOrder, false, true, true, State::Paid},
        {PaidLate, Failed, false, true, true, State::Paid},
        {NotPay, Failed, false, true, true, State::Waiting}, // not paid: held no longer than the code lives
        {Accept, Failed, false, false, false, State::Waiting}, // paid, not yet settled: held as one confirming
        {ProviderClosed, Failed, true, false, true, State::Closed},
    };
    int n = 0;
    for (const bool wechat : {true, false})
        for (const auto &c : cases) {
            if (!wechat && (c.first == NotPay || c.first == Accept))
                continue; // WeChat Pay's states
            const QString card = QStringLiteral("C%1").arg(++n);
            SCOPED_TRACE(QStringLiteral("%1, first %2, cancel %3").arg(wechat ? "WeChat" : "Alipay").arg(c.first).arg(c.cancel).toStdString());
            const QString code = wechat ? wxCode : aliCode;
            const QString provider = wechat ? "微信" : "支付宝";
            const orderjournal::For recharge{Purpose::Recharge, card, QString()};
            const qsizetype sentBefore = sent();
            // The provider's state of the first order as the cashier closes the dialog.
            const QString state = c.first == NotPay ? "NOTPAY"
                                  : c.first == Accept ? "ACCEPT"
                                  : c.first == ProviderClosed ? (wechat ? "CLOSED" : "TRADE_CLOSED")
                                                              : QString();
            if (c.first == Lost)
                wechat ? wx->nextMicropay(FakeWeChatPay::Micropay::NoOrder, 0, reset) : ali->nextPay(FakeAlipay::Pay::NoTrade, 0, reset);
            else if (c.first == PaidLate)
                wechat ? wx->nextMicropay(FakeWeChatPay::Micropay::ResetAfterPaying) : ali->nextPay(FakeAlipay::Pay::ResetAfterPaying);
            else
                wechat ? wx->nextMicropay(FakeWeChatPay::Micropay::UserPaying, 1000000) : ali->nextPay(FakeAlipay::Pay::WaitBuyer, 1000000);
            hidden = c.first == PaidLate;
            cancel = c.cancel;
            cancelItself = wechat && c.first == Lost && c.cancel == Success;
            QStringList paid; // the orders the provider took money for

            // The first order: the cashier gives up on it and closes the dialog.
            ui->clear();
            EXPECT_EQ(pay("20", recharge, [&](TFrmsk &f) {
                          scan(f, code);
                          EXPECT_TRUE(f.isVisible());
                          if (!state.isEmpty())
                              wechat ? wx->setOrderState(f.orderNumber(), state) : ali->setTradeStatus(f.orderNumber(), state);
                          close(f);
                      }),
                      QDialog::Rejected);
            const QString first = TFrmsk::instance().orderNumber();
            const orderjournal::Order kept = orderjournal::find(first).value_or(orderjournal::Order{});
            ASSERT_EQ(kept.number, first);
            const QString lapses = lapsesAt(first).toString("HH:mm:ss");
            const QString watchEnds = watchEndsAt(first).toString("yyyy-MM-dd HH:mm:ss");
            const QString noWord = wechat ? "ORDERNOTEXIST" : "ACQ.TRADE_NOT_EXIST";
            // The provider's last word, kept whatever became of the order.
            const QString word = c.first == Waiting ? (wechat ? "USERPAYING" : "WAIT_BUYER_PAY") : !state.isEmpty() ? state : noWord;
            EXPECT_EQ(wordOf(first), word);
            const bool confirming = c.first == Waiting || c.first == Accept;
            // What holds a new scan back, and until when.
            const QString until =
                confirming ? QString(provider + "显示顾客仍在确认付款（" + word + "）：在" + provider + "给出最终结果之前（最长到" + watchEnds +
                                     "，即下单后24小时）")
                           : QString(provider + (c.first == NotPay ? "答复这笔订单尚未付款（" : "答复没有这笔订单（") + word +
                                     "），但顾客的付款码在下单后3分钟内仍可能付款：到" + lapses + "之前");
            const QString then = confirming ? QString("；" + lapses + "之后也可以在“待处理订单”中结束等待")
                                            : QStringLiteral("，此后可以重新扫码收款（新的订单号）；也可以在“待处理订单”中立即结束等待");
            if (c.atOnce) {
                EXPECT_TRUE(messages().isEmpty());
                EXPECT_EQ(stateOf(first), State::Closed);
            } else {
                ASSERT_EQ(messages().size(), 1);
                const QString told = messages()[0];
                EXPECT_TRUE(told.startsWith("订单" + first + "（20.00元）未能撤销：")) << told.toStdString();
                EXPECT_TRUE(told.contains("\n" + until + "不能为会员卡" + card + "的充值再次扫码收款" + then + "。\n")) << told.toStdString();
                EXPECT_TRUE(told.contains("直到" + provider + "给出最终结果，最长到" + watchEnds + "；")) << told.toStdString();
            }

            // A new scan for the card's recharge: true when it went through, and the order the
            // provider took the money for is booked.
            const auto scanAgain = [&](const QString &amount) {
                ui->clear();
                const int result = pay(amount, recharge, [&](TFrmsk &f) {
                    scan(f, code);
                    if (f.isVisible())
                        close(f);
                });
                if (result != QDialog::Accepted)
                    return false;
                EXPECT_NE(TFrmsk::instance().orderNumber(), first);
                paid << TFrmsk::instance().orderNumber();
                book(paid.last(), card, amount);
                return true;
            };

            // At once, for another amount.
            const bool atOnce = scanAgain("35");
            EXPECT_EQ(atOnce, c.atOnce);
            if (!atOnce) {
                ASSERT_EQ(messages().size(), 1);
                EXPECT_EQ(messages()[0], "订单" + first + "（20.00元）的付款结果尚未确定，也未能撤销，不能为会员卡" + card +
                                             "的充值再次扫码收款，以免顾客重复付款。\n" + until + "都是如此" + then +
                                             "。请等待，或关闭本窗口改用其他付款方式。");
                // The operator may end the wait at once only on the provider's word that the order
                // is not there or not paid; asked, and answered no here, it holds on.
                const Shown asked = endWait(first, false);
                if (c.endsAtOnce) {
                    EXPECT_EQ(asked.kind, "question");
                    EXPECT_TRUE(asked.text.contains("\n" + until.section("，但", 0, 0) + "。结束等待后")) << asked.text.toStdString();
                    EXPECT_TRUE(asked.text.contains("就付了两次款")) << asked.text.toStdString();
                } else {
                    EXPECT_EQ(asked.text, provider + "显示订单" + first + "的顾客仍在确认付款（" + word +
                                              "），顾客的付款码在下单后3分钟内仍可能付款，" + lapses + "之前不能结束等待");
                }
            }
            EXPECT_EQ(sent() - sentBefore, 1 + paid.size());

            // Once the payment code has lapsed, for the first order's amount.
            Clock::setNow(lapsesAt(first));
            const bool afterBound = scanAgain("20");
            EXPECT_EQ(afterBound, c.afterBound);
            if (!afterBound) {
                // Told once, though the dialog waited for the order and was then closed.
                ASSERT_EQ(messages().size(), 1);
                EXPECT_TRUE(messages()[0].startsWith("订单" + first + "（20.00元）的付款结果尚未确定，也未能撤销")) << messages()[0].toStdString();
                EXPECT_TRUE(messages()[0].contains("都是如此；也可以在“待处理订单”中结束等待。")) << messages()[0].toStdString();
                // No hold without a release: past the code's life, the operator ends it.
                const Shown asked = endWait(first, true);
                EXPECT_EQ(asked.kind, "question");
                EXPECT_TRUE(asked.text.contains(provider + "最后显示顾客仍在确认付款（" + word + "），下单已超过3分钟")) << asked.text.toStdString();
                EXPECT_TRUE(asked.text.contains("就付了两次款")) << asked.text.toStdString();
                EXPECT_TRUE(scanAgain("20"));
            }
            EXPECT_EQ(sent() - sentBefore, 1 + paid.size());

            // The watch asks about the first: a payment it finds is told once, then offered once
            // to a recharge of that card and amount.
            hidden = false;
            ui->clear();
            beatAfter(orderwatch::WatchSeconds);
            beatAfter(orderwatch::WatchSeconds);
            EXPECT_EQ(stateOf(first), c.watched);
            const QStringList told = messages().filter(first);
            if (c.watched == State::Paid) {
                ASSERT_EQ(told.size(), 1);
                EXPECT_TRUE(told[0].startsWith("顾客已为下面的扫码订单付款")) << told[0].toStdString();
                ui->clear();
                ui->answers.enqueue(true);
                EXPECT_EQ(TFrmsk::instance().runFor(TFrmsk::payCaption(), "20", recharge), QDialog::Accepted);
                EXPECT_EQ(TFrmsk::instance().orderNumber(), first);
                ASSERT_EQ(ui->shown.size(), 1);
                EXPECT_EQ(ui->shown[0].kind, "question");
                paid << first;
                book(first, card, "20");
            } else {
                EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
            }

            // Each payment charged once and booked once; nothing else charged.
            EXPECT_EQ(sent() - sentBefore, 1 + paid.size() - (c.watched == State::Paid ? 1 : 0));
            for (const QString &order : paid) {
                EXPECT_TRUE(charged(order)) << order.toStdString();
                EXPECT_EQ(stateOf(order), State::Recorded) << order.toStdString();
            }
            if (!paid.contains(first))
                EXPECT_FALSE(charged(first));
            EXPECT_EQ(db::scalar("SELECT count(*) FROM hycz WHERE 会员卡号 = ?", {card}).toInt(), paid.size());
            // What this case left open is no longer asked about in the next ones.
            if (orderjournal::mayStillBePaid(stateOf(first)))
                orderjournal::setState(first, State::Closed);
        }
}

// A recharge whose answer was lost, and which the provider denied having, turns out paid. The
// cashier takes the next recharge of the card (F10, 25, 商家扫码, Enter), and the scan-to-pay
// dialog's own check finds that payment as the dialog shows: nothing comes up over the dialog,
// the code scanned at once reaches its code box and pays once, and the late payment is read in
// the dialog and told once the dialog has gone.
TEST_F(OrderWatchTest, ACodeScannedAsTheDialogShowsPaysOnceAndALatePaymentFoundMeanwhileIsStillTold)
{
    checkout::registerConsumptionWindows();
    const auto unregister = qScopeGuard([] {
        memberops::setRechargeCompletion({});
        mainhooks::reset();
    });
    db::exec("INSERT INTO HYXX (PeoHYcode, PeoHYname, PeoHYdj, PeoHYzt) VALUES ('8001', '丁', '普通会员', '可用')");
    const QByteArray noOrder =
        wx->signedXml({{"return_code", "SUCCESS"}, {"result_code", "FAIL"}, {"err_code", "ORDERNOTEXIST"}, {"err_code_des", "此交易订单号不存在"}});
    std::atomic<bool> hidden{true};
    wx->setOverride([&hidden, noOrder](const FakeRequest &r) -> std::optional<FakeAnswer> {
        if (!hidden || r.path != "/pay/orderquery")
            return std::nullopt;
        FakeAnswer a;
        a.body = noOrder;
        return a;
    });
    wx->nextMicropay(FakeWeChatPay::Micropay::ResetAfterPaying); // no certificate: no reverse
    pay("20", {Purpose::Recharge, "8001", QString()}, [&](TFrmsk &f) {
        scan(f, wxCode);
        close(f);
    });
    const QString lost = TFrmsk::instance().orderNumber();
    ASSERT_EQ(stateOf(lost), State::Unknown);
    Clock::advance(194);
    hidden = false; // the provider shows it paid

    QString read;
    ui->clear();
    ui->dialogs["TFrmhyxfmain"] = [&](QDialog &d) {
        auto &w = static_cast<TFrmhyxfmain &>(d);
        w.form().poskh->setText("8001");
        QTest::keyClick(w.form().poskh, Qt::Key_Return);
        QTest::keyClick(w.form().poskh, Qt::Key_F10);
        return 0;
    };
    ui->dialogs["TFrmhyczkxf"] = [&](QDialog &d) {
        auto &r = static_cast<TFrmhyczkxf &>(d);
        QApplication::setActiveWindow(&r);
        typeText(QApplication::focusWidget(), "25");
        r.form().rbMerchantScan->click();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        return r.result();
    };
    ui->dialogs["TFrmsk"] = [&](QDialog &d) {
        auto &f = static_cast<TFrmsk &>(d);
        QApplication::setActiveWindow(&f);
        // The check the dialog started as it showed is answered while the scanner types.
        orderwatch::waitIdle();
        EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('\n').toStdString();
        read = f.form().mmoOrder->toPlainText();
        EXPECT_EQ(QApplication::focusWidget(), f.form().edtUserQrCode);
        typeText(QApplication::focusWidget(), wxCode);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        return f.result();
    };
    TFrmhyxfmain &counter = TFrmhyxfmain::instance();
    counter.OperatorName = "小王";
    counter.showModal();

    const QList<WxCall> sent = wx->calls("/pay/micropay");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1].params.value("auth_code"), wxCode);
    EXPECT_EQ(sent[1].params.value("total_fee"), "2500");
    EXPECT_EQ(stateOf(sent[1].params.value("out_trade_no")), State::Recorded);
    EXPECT_EQ(db::scalar("SELECT count(*) FROM hycz WHERE 会员卡号 = '8001' AND 充值金额 = 25").toInt(), 1);
    EXPECT_EQ(db::scalar("SELECT count(*) FROM hycz").toInt(), 1);
    // The late payment: read in the dialog as it showed, and told once it had gone.
    EXPECT_EQ(stateOf(lost), State::Paid);
    EXPECT_TRUE(read.contains("订单号" + lost + "，金额20.00元，用途充值，会员卡号8001")) << read.toStdString();
    EXPECT_EQ(messages(), QStringList({"充值成功！"}));
    orderwatch::tick();
    ASSERT_EQ(messages().size(), 2);
    EXPECT_TRUE(messages()[1].startsWith("顾客已为下面的扫码订单付款")) << messages()[1].toStdString();
    EXPECT_TRUE(messages()[1].contains("订单号" + lost)) << messages()[1].toStdString();
    beatAfter(orderwatch::WatchSeconds);
    EXPECT_EQ(messages().size(), 2);
}

// "待处理订单" lists each order with the time it was made, from which its watch counts. The
// operator ends the wait for an order the provider denies having, after a question that names
// it and what it risks; a new scan for the same card then goes through at once, and the
// order's later payment is still found and told. An order the provider reports waiting for
// the customer cannot be let go so.
TEST_F(OrderWatchTest, TheOperatorEndsTheWaitForAnOrderTheProviderDeniesAndItsLatePaymentIsStillTold)
{
    Clock::setNow(QDateTime(QDate(2026, 12, 11), QTime(6, 0)));
    orderwatch::startWatching(&program, false);
    const QByteArray noOrder =
        wx->signedXml({{"return_code", "SUCCESS"}, {"result_code", "FAIL"}, {"err_code", "ORDERNOTEXIST"}, {"err_code_des", "此交易订单号不存在"}});
    // A sale whose customer still confirms, left open (no certificate: no reverse).
    const orderjournal::For sale{Purpose::Checkout, "002", "XS20261212001"};
    wx->nextMicropay(FakeWeChatPay::Micropay::UserPaying, 1000000);
    pay("3", sale, [&](TFrmsk &f) {
        scan(f, wxCode);
        close(f);
    });
    const QString waiting = TFrmsk::instance().orderNumber();
    std::atomic<bool> hidden{false}; // the provider shows no order but that sale's, to a query or a reverse
    wx->setOverride([&hidden, noOrder, waiting](const FakeRequest &r) -> std::optional<FakeAnswer> {
        if (!hidden || (r.path != "/pay/orderquery" && r.path != "/secapi/pay/reverse") || r.body.contains(waiting.toUtf8()))
            return std::nullopt;
        FakeAnswer a;
        a.body = noOrder;
        return a;
    });
    // A recharge the provider took, though it shows no such order.
    installClientCert();
    const orderjournal::For recharge{Purpose::Recharge, "001", QString()};
    wx->nextMicropay(FakeWeChatPay::Micropay::ResetAfterPaying);
    hidden = true;
    pay("20", recharge, [&](TFrmsk &f) {
        scan(f, wxCode);
        close(f);
    });
    const QString denied = TFrmsk::instance().orderNumber();
    ASSERT_EQ(stateOf(denied), State::Unknown);
    ASSERT_EQ(wordOf(denied), "ORDERNOTEXIST");
    EXPECT_EQ(pay("35", recharge, [&](TFrmsk &f) {
                  scan(f, wxCode);
                  close(f);
              }),
              QDialog::Rejected);

    // Asked again a minute later: the list shows when each order was made, not its last answer.
    beatAfter(60);
    const orderjournal::Order made[] = {*orderjournal::find(waiting), *orderjournal::find(denied)};
    ASSERT_NE(made[1].updated, made[1].created);
    bool listed = false;
    ui->clear();
    ui->answers.enqueue(true);
    ui->dialogs["TFrmScanOrders"] = [&](QDialog &d) {
        listed = true;
        auto &w = static_cast<TFrmScanOrders &>(d);
        QTableWidget *grid = w.form().grdOrders;
        EXPECT_EQ(grid->horizontalHeaderItem(7)->text(), "下单时间");
        EXPECT_EQ(grid->rowCount(), 2);
        for (int row = 0; row < 2; ++row) {
            EXPECT_EQ(grid->item(row, 0)->text(), made[row].number);
            EXPECT_EQ(grid->item(row, 7)->text(), made[row].created);
        }
        // The customer may still confirm the sale: its wait is the provider's to end.
        grid->selectRow(0);
        w.form().btnEndWait->click();
        EXPECT_EQ(grid->item(0, 6)->text(), "等待付款");
        grid->selectRow(1);
        w.form().btnEndWait->click();
        EXPECT_EQ(grid->item(1, 0)->text(), denied);
        EXPECT_EQ(grid->item(1, 6)->text(), "结果未知（已结束等待）");
        return 0;
    };
    ui::runModal(TFrmScanOrders::instance());
    EXPECT_TRUE(listed);
    ASSERT_EQ(ui->shown.size(), 3); // the list, a refusal, a question
    EXPECT_EQ(ui->shown[1].text, "微信显示订单" + waiting + "的顾客仍在确认付款（USERPAYING），顾客的付款码在下单后3分钟内仍可能付款，" +
                                     lapsesAt(waiting).toString("HH:mm:ss") + "之前不能结束等待");
    EXPECT_EQ(ui->shown[2].kind, "question");
    EXPECT_EQ(ui->shown[2].text, "结束等待这笔订单吗？\n订单号" + denied + "，金额20.00元，用途充值，会员卡号001\n"
                                 "微信答复没有这笔订单（ORDERNOTEXIST）。结束等待后，它不再阻止同一用途、会员卡号和单据的新扫码收款，"
                                 "可以立即重新扫码收款（新的订单号）。\n风险：如果微信其实收到了这笔付款（例如付款请求迟到），顾客又为新订单付款，就付了两次款。"
                                 "程序仍会查询这笔订单到" + watchEndsAt(denied).toString("yyyy-MM-dd HH:mm:ss") +
                                 "（下单后24小时），查到已付款会提示，可以在这里退款。");
    EXPECT_EQ(stateOf(denied), State::Unknown); // still open, still watched
    EXPECT_EQ(stateOf(waiting), State::Waiting);

    // Within the minutes the customer's code lives, a new recharge goes through at once.
    ASSERT_LT(Clock::now(), lapsesAt(denied));
    EXPECT_EQ(pay("35", recharge, [&](TFrmsk &f) { scan(f, wxCode); }), QDialog::Accepted);
    EXPECT_NE(TFrmsk::instance().orderNumber(), denied);
    EXPECT_EQ(micropays(), 3);

    // The provider shows the first one paid after all: found and told once, as any other.
    hidden = false;
    ui->clear();
    beatAfter(orderwatch::WatchSeconds);
    beatAfter(orderwatch::WatchSeconds);
    EXPECT_EQ(stateOf(denied), State::Paid);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].contains("订单号" + denied + "，金额20.00元，用途充值，会员卡号001")) << messages()[0].toStdString();
}

// "结束等待" for an order the provider has given no word on: refused while the customer's code
// may live (180 seconds from its making), and not needed once it has lapsed. An order whose
// making time cannot be read holds the counter, and its wait may be ended at once.
TEST_F(OrderWatchTest, AnOrderWithoutTheProvidersWordHoldsForTheCodesThreeMinutesAndAnUnreadableMakingTimeCanBeLetGo)
{
    Clock::setNow(QDateTime(QDate(2026, 12, 11), QTime(8, 0)));
    // Sent, and the program gone before any answer: no word of the provider on either.
    const orderjournal::For recharge{Purpose::Recharge, "001", QString()};
    const orderjournal::For sale{Purpose::Checkout, "002", "XS20261211001"};
    orderjournal::Order lost;
    lost.number = "WX_20261211080000";
    lost.wallet = "wx";
    lost.fen = 2000;
    lost.what = recharge;
    orderjournal::keep(lost);
    orderjournal::Order odd = lost;
    odd.number = "ZFB_20261211080000";
    odd.wallet = "zfb";
    odd.what = sale;
    orderjournal::keep(odd);
    db::exec("UPDATE smzfdd SET 创建时间 = '2026/12/11 8:00' WHERE 订单号 = ?", {odd.number});

    // 结束等待 on the order, the operator answering yes: what came up.
    const auto endWait = [&](const QString &order) {
        ui->clear();
        ui->answers.enqueue(true);
        bool listed = false;
        ui->dialogs["TFrmScanOrders"] = [&](QDialog &d) {
            auto &w = static_cast<TFrmScanOrders &>(d);
            QTableWidget *grid = w.form().grdOrders;
            for (int row = 0; row < grid->rowCount(); ++row)
                if (grid->item(row, 0)->text() == order) {
                    listed = true;
                    grid->selectRow(row);
                }
            w.form().btnEndWait->click();
            return 0;
        };
        ui::runModal(TFrmScanOrders::instance());
        EXPECT_TRUE(listed) << order.toStdString();
        ui->answers.clear();
        return ui->shown.value(1);
    };

    Clock::setNow(QDateTime(QDate(2026, 12, 11), QTime(8, 2, 59)));
    Shown told = endWait(lost.number);
    EXPECT_EQ(told.kind, "message");
    EXPECT_EQ(told.text, "微信还没有答复是否有订单WX_20261211080000，不能结束等待；它在08:03:00之后不再阻止新的扫码收款");
    EXPECT_TRUE(orderjournal::openFor(recharge));

    // Once the code has lapsed it holds nothing, and stays open and asked about.
    Clock::setNow(QDateTime(QDate(2026, 12, 11), QTime(8, 3)));
    told = endWait(lost.number);
    EXPECT_EQ(told.text, "订单WX_20261211080000已不再阻止新的扫码收款，无需结束等待");
    EXPECT_FALSE(orderjournal::openFor(recharge));
    EXPECT_EQ(stateOf(lost.number), State::Sent);

    // Its making time unreadable: it holds the counter, and the operator may let it go.
    Clock::setNow(QDateTime(QDate(2026, 12, 11), QTime(8, 1)));
    EXPECT_TRUE(orderjournal::openFor(sale));
    told = endWait(odd.number);
    EXPECT_EQ(told.kind, "question");
    EXPECT_TRUE(told.text.startsWith("结束等待这笔订单吗？\n订单号ZFB_20261211080000，金额20.00元，用途结帐，会员卡号002，单据号XS20261211001\n"
                                     "支付宝暂时查不到这笔订单的结果。"))
        << told.text.toStdString();
    EXPECT_FALSE(orderjournal::openFor(sale));
}

// The scan-to-pay dialog gone without being hidden first (destroyed with what owns it) leaves
// the watch free to tell what it finds.
TEST_F(OrderWatchTest, AScanDialogDestroyedWhileShownNoLongerKeepsTheWatchFromTelling)
{
    wx->nextMicropay(FakeWeChatPay::Micropay::UserPaying, 1000000); // no certificate: left open
    pay("8", {Purpose::Recharge, "001", QString()}, [&](TFrmsk &f) {
        scan(f, wxCode);
        close(f);
    });
    const QString order = TFrmsk::instance().orderNumber();
    TFrmsk::instance().show();
    orderwatch::waitIdle();
    instances::drop<TFrmsk>();

    wx->setOrderState(order, "SUCCESS"); // the customer confirms
    ui->clear();
    beatAfter(orderwatch::WatchSeconds);
    EXPECT_EQ(stateOf(order), State::Paid);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith("顾客已为下面的扫码订单付款")) << messages()[0].toStdString();
}

// An order whose fate stays open is asked about for WatchedHours after it was made; the
// operator cannot mark it handled meanwhile. Past them the watch lets it be, it no longer
// holds back a new payment of the same recharge, each start still asks it once, and it stays
// in the list of orders to settle until the operator, having settled it with the provider,
// marks it handled.
TEST_F(OrderWatchTest, AnOrderStillOpenAfterTheWatchedHoursIsLeftToTheOperator)
{
    // Two days before the other tests' day, so the day that passes here stays before it.
    Clock::setNow(QDateTime(QDate(2026, 12, 10), QTime(9, 30)));
    orderwatch::startWatching(&program, false);
    const orderjournal::For recharge{Purpose::Recharge, "001", QString()};
    wx->nextMicropay(FakeWeChatPay::Micropay::UserPaying, 1000000); // no certificate: not cancelled
    pay("8", recharge, [&](TFrmsk &f) {
        scan(f, wxCode);
        close(f);
    });
    const QString order = TFrmsk::instance().orderNumber();
    const QDateTime made = QDateTime::fromString(orderjournal::find(order)->created, "yyyy-MM-dd HH:mm:ss");
    ASSERT_TRUE(made.isValid());

    int listed = 0;
    const auto handle = [&](int row, const QString &state) {
        ui->dialogs["TFrmScanOrders"] = [&, row, state](QDialog &d) {
            auto &w = static_cast<TFrmScanOrders &>(d);
            QTableWidget *grid = w.form().grdOrders;
            listed = grid->rowCount();
            EXPECT_EQ(grid->item(row, 0)->text(), order);
            EXPECT_EQ(grid->item(row, 6)->text(), state);
            EXPECT_EQ(grid->item(row, 8)->text(), "USERPAYING");
            grid->selectRow(row);
            w.form().btnHandled->click();
            return 0;
        };
        ui::runModal(TFrmScanOrders::instance());
    };
    ui->clear();
    handle(0, "等待付款");
    EXPECT_EQ(messages(), QStringList({"订单" + order + "的付款结果尚未确定，程序仍在自动查询（自下单起24小时内），请等待查询结果；" +
                                       made.addSecs(180).toString("HH:mm:ss") + "之后可以点“结束等待”，让新的扫码收款不再受它阻止"}));
    EXPECT_EQ(stateOf(order), State::Waiting);

    // Asked up to the end of the watched hours, on the watch's beat.
    Clock::setNow(made.addSecs(orderjournal::WatchedHours * 3600));
    qsizetype before = queries();
    orderwatch::tick();
    orderwatch::waitIdle();
    EXPECT_EQ(queries(), before + 1);

    // Past them: not asked any more, still open, and no longer holding back a new payment.
    Clock::advance(orderwatch::WatchSeconds);
    before = queries();
    orderwatch::tick();
    orderwatch::waitIdle();
    EXPECT_EQ(queries(), before);
    EXPECT_EQ(stateOf(order), State::Waiting);
    EXPECT_EQ(pay("8", recharge, [&](TFrmsk &f) { scan(f, wxCode); }), QDialog::Accepted);
    EXPECT_EQ(micropays(), 2);
    EXPECT_NE(TFrmsk::instance().orderNumber(), order);

    // A start asks it once more.
    QObject start;
    orderwatch::checkOpenOrders(&start, [](const std::vector<orderjournal::Order> &) {}, true);
    orderwatch::waitIdle();
    EXPECT_EQ(queries(), before + 1);

    // Listed after the paid order without record; marked handled by the operator.
    ui->clear();
    ui->answers.enqueue(true);
    handle(1, "等待付款（已停止自动查询）");
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(stateOf(order), State::Handled);
    EXPECT_EQ(wordOf(order), "USERPAYING"); // the provider's last word stays
    ASSERT_EQ(questions().size(), 1);
    EXPECT_TRUE(questions()[0].contains("（USERPAYING）") && questions()[0].contains("订单号" + order)) << questions()[0].toStdString();
}

// The watch finds an order paid while an import lets the window answer with its one
// transaction open, and the import is then refused for a row damaged further down. The
// order's new state is written once the import is over, so the refusal does not take it back,
// and it is told after the import's own message.
TEST_F(OrderWatchTest, AnOrderFoundPaidDuringAnImportStaysPaidWhenTheImportIsRefusedAndIsToldAfterIt)
{
    wx->nextMicropay(FakeWeChatPay::Micropay::UserPaying, 1000000); // no certificate: left open
    pay("8", {Purpose::Recharge, "001", QString()}, [&](TFrmsk &f) {
        scan(f, wxCode);
        close(f);
    });
    const QString order = TFrmsk::instance().orderNumber();
    ASSERT_EQ(stateOf(order), State::Waiting);

    // Twenty sound goods rows, then one that no workbook may hold.
    const QString workbook = file("damaged.xlsx");
    ASSERT_TRUE(workbooks::writeDamagedBelow(workbook, 20));

    // The customer confirms; the watch's check has its answer as the import starts.
    wx->setOrderState(order, "SUCCESS");
    ui->clear();
    Clock::advance(orderwatch::WatchSeconds);
    orderwatch::tick();
    orderwatch::waitForAnswers();

    TFrmDREXECEL::setPumpIntervalMs(0); // the window answers before every row
    TFrmDREXECEL &importer = TFrmDREXECEL::instance();
    importer.setTarget(" select top 1 商品大类,商品名称,商品规格,商品编码,商品内部编码, 采购单价,  销售单价,生产商,备注 from spxx ", "商品",
                       true, false, false, false, 0);
    ui->files.enqueue(workbook);
    ui->dialogs["FrmDREXECEL"] = [&](QDialog &d) {
        auto &w = static_cast<TFrmDREXECEL &>(d);
        w.form().spSkinButton1->click();
        w.form().BtDRExc->click();
        EXPECT_EQ(stateOf(order), State::Waiting); // nothing written into the import
        return d.result();
    };
    EXPECT_EQ(ui->runModal(importer), QDialog::Rejected);
    TFrmDREXECEL::setPumpIntervalMs(-1);
    EXPECT_EQ(db::scalar("SELECT count(*) FROM spxx WHERE 商品大类 = '新类'").toInt(), 0);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].contains(workbook)) << messages()[0].toStdString();

    // Once the import is over: written, and told.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(stateOf(order), State::Paid);
    ASSERT_EQ(messages().size(), 2);
    EXPECT_TRUE(messages()[1].startsWith("顾客已为下面的扫码订单付款")) << messages()[1].toStdString();
}

TEST_F(OrderWatchTest, ARefundWhoseAnswerWasLostIsRepeatedUnderItsNumberAfterARestartAndPaidOnce)
{
    installClientCert();
    const auto refund = [&](const QString &order, const QString &amount) {
        return open(TFrmsk::refundCaption(), amount, {Purpose::Refund, "001", "XS20261212001"},
                    [&](TFrmsk &f) { scan(f, order); });
    };
    for (const QString order : {QStringLiteral("WX_20261201120000"), QStringLiteral("ZFB_20261201120000")}) {
        const bool wechat = order.startsWith("WX_");
        const auto sent = [&] {
            QStringList numbers;
            if (wechat)
                for (const WxCall &c : wx->calls("/secapi/pay/refund"))
                    numbers << c.params.value("out_refund_no");
            else
                for (const AliCall &c : ali->calls("alipay.trade.refund"))
                    numbers << c.biz.value("out_request_no").toString();
            return numbers;
        };
        const auto paid = [&] { return wechat ? wx->refunds().size() : ali->refunds().size(); };

        // Part of the bill refunded; the provider pays it, but its answer is lost.
        wechat ? wx->loseNextRefundAnswer() : ali->loseNextRefundAnswer();
        EXPECT_EQ(refund(order, "2"), QDialog::Rejected) << order.toStdString();
        ASSERT_EQ(sent().size(), 1);
        EXPECT_EQ(stateOf(sent()[0]), State::Unknown);

        // The program is started again, a minute later, and the cashier repeats the refund.
        instances::reset();
        Clock::advance(60);
        EXPECT_EQ(refund(order, "2"), QDialog::Accepted) << order.toStdString();
        ASSERT_EQ(sent().size(), 2);
        EXPECT_EQ(sent()[1], sent()[0]);
        EXPECT_EQ(paid(), 1); // paid back once
        EXPECT_EQ(stateOf(sent()[0]), State::Paid);

        // A further part of the same amount, once the first is settled, is a refund of its own.
        Clock::advance(1);
        EXPECT_EQ(refund(order, "2"), QDialog::Accepted);
        ASSERT_EQ(sent().size(), 3);
        EXPECT_NE(sent()[2], sent()[0]);
        EXPECT_EQ(paid(), 2);
    }
}
