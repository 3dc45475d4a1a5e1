// The scan-to-pay dialog against providers that answer badly: every order is kept in the
// order journal before it is sent, an answer is taken only for its order and amount, no
// redirect is followed, no call outlasts its time-out, and an order that may still be paid
// is never followed by a second one.
#include "members/Uhyczkxf.h"
#include "payfixture.h"
#include "payment/UScanOrders.h"
#include "payment/UWxZfbSK.h"
#include "payment/busycall.h"
#include "payment/kivobserve.h"
#include "payment/orderjournal.h"
#include "payment/orderwatch.h"
#include "platform/database.h"
#include "platform/dbfile.h"
#include "support/crashloop.h"
#include "support/events.h"
#include "support/httpserver.h"
#include "ui_UScanOrders.h"
#include "ui_UWxZfbSK.h"
#include "ui_Uhyczkxf.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QThread>

#include <csignal>

using orderjournal::Purpose;
using orderjournal::State;

class ScanOrderTest : public PayTest {
protected:
    int pay(const QString &amount, const orderjournal::For &what, const std::function<void(TFrmsk &)> &script)
    {
        ui->dialogs["TFrmsk"] = [&](QDialog &d) {
            auto &f = static_cast<TFrmsk &>(d);
            script(f);
            return f.result();
        };
        return TFrmsk::instance().runFor(TFrmsk::payCaption(), amount, what);
    }
    int pay(const QString &amount, const std::function<void(TFrmsk &)> &script) { return pay(amount, sale, script); }
    static void scan(TFrmsk &f, const QString &code)
    {
        f.form().edtUserQrCode->setText(code);
        QTest::keyClick(f.form().edtUserQrCode, Qt::Key_Return);
    }
    static QString memo(const TFrmsk &f) { return f.form().mmoOrder->toPlainText(); }
    QStringList messages() const { return ui->messages(); }
    static State stateOf(const QString &order) { return orderjournal::find(order).value_or(orderjournal::Order{}).state; }
    static QString orderOf(const FakeRequest &r)
    {
        static const QRegularExpression no("<out_trade_no><!\\[CDATA\\[([^\\]]*)\\]\\]>");
        return no.match(QString::fromUtf8(r.body)).captured(1);
    }
    // Whether the provider was asked about the order.
    bool wxAsked(const QString &order) const
    {
        for (const WxCall &c : wx->calls("/pay/orderquery"))
            if (c.params.value("out_trade_no") == order)
                return true;
        return false;
    }
    bool aliAsked(const QString &order) const
    {
        for (const AliCall &c : ali->calls("alipay.trade.query"))
            if (c.biz.value("out_trade_no").toString() == order)
                return true;
        return false;
    }
    FakeAnswer wxAnswer(const QList<QPair<QString, QString>> &fields) const
    {
        FakeAnswer a;
        a.body = wx->signedXml(fields);
        return a;
    }
    // Two orders paid and not booked, a repayment of 3 by WeChat and a sale of 5 by Alipay, with
    // the refund numbers the pending-orders window gives them first.
    struct PaidOrders {
        QString wechat, alipay, wxRefundNo, aliRefundNo;
    };
    PaidOrders twoPaidOrders()
    {
        PaidOrders o;
        EXPECT_EQ(pay("3", {Purpose::Repayment, "002", QString()}, [&](TFrmsk &f) { scan(f, wxCode); }), QDialog::Accepted);
        o.wechat = TFrmsk::instance().orderNumber();
        EXPECT_EQ(pay("5", sale, [&](TFrmsk &f) { scan(f, aliCode); }), QDialog::Accepted);
        o.alipay = TFrmsk::instance().orderNumber();
        installClientCert();
        o.wxRefundNo = "WXTK_" + o.wechat.section('_', 1);
        o.aliRefundNo = "ZFBTK_" + o.alipay.section('_', 1);
        return o;
    }
    // The refund numbers sent to each provider, in order.
    QStringList wxRefundsSent() const
    {
        QStringList sent;
        for (const WxCall &c : wx->calls("/secapi/pay/refund"))
            sent << c.params.value("out_refund_no");
        return sent;
    }
    QStringList aliRefundsSent() const
    {
        QStringList sent;
        for (const AliCall &c : ali->calls("alipay.trade.refund"))
            sent << c.biz.value("out_request_no").toString();
        return sent;
    }
    const QString wxCode = "134567890123456789";
    const QString aliCode = "281234567890123456";
    const orderjournal::For sale{Purpose::Checkout, "001", "XS20261212001"};
};

// ---- answers taken only for their order ------------------------------------------------

TEST_F(ScanOrderTest, AnswersThatAreNotTheProvidersWordOnTheOrderAreSettledByQueryingIt)
{
    using M = FakeWeChatPay::Micropay;
    const auto ok = [](const QString &no, const QString &fee) -> QList<QPair<QString, QString>> {
        return {{"return_code", "SUCCESS"}, {"result_code", "SUCCESS"}, {"out_trade_no", no}, {"total_fee", fee}, {"trade_type", "MICROPAY"}};
    };
    const QByteArray deep = "<xml><return_code>SUCCESS</return_code>" + QByteArray("<a>").repeated(70000) +
                            QByteArray("</a>").repeated(70000) + "</xml>";
    TlsServer elsewhere(Pki::serverCert(), Pki::serverKey(), [](const FakeRequest &) { return FakeAnswer(); });
    const struct {
        const char *what;
        M outcome; // what the provider really did
        FakeWeChatPay::Answer answer;
    } cases[] = {
        {"70,000 levels deep", M::Pay, [&](const QString &) { FakeAnswer a; a.body = deep; return a; }},
        {"total_fee 5.00", M::Pay, [&](const QString &no) { return wxAnswer(ok(no, "5.00")); }},
        {"a success for another order", M::NoOrder, [&](const QString &) { return wxAnswer(ok("WX_20261212000000", "500")); }},
        {"1 fen for 500 asked", M::NoOrder, [&](const QString &no) { return wxAnswer(ok(no, "1")); }},
        {"a wrong sign", M::NoOrder, [&](const QString &no) {
             FakeAnswer a = wxAnswer(ok(no, "500"));
             a.body.replace("<sign><![CDATA[", "<sign><![CDATA[0");
             return a; }},
        {"3 MB that is not XML", M::NoOrder, [&](const QString &) { FakeAnswer a; a.body = QByteArray("x\n").repeated(1500000); return a; }},
        {"a 302 elsewhere", M::Pay, [&](const QString &) {
             FakeAnswer a; a.status = 302; a.location = "https://" + elsewhere.hostPort().toLatin1() + "/pay/micropay"; return a; }},
        {"a 307 elsewhere", M::Pay, [&](const QString &) {
             FakeAnswer a; a.status = 307; a.location = "https://" + elsewhere.hostPort().toLatin1() + "/pay/micropay"; return a; }},
    };
    int n = 0;
    for (const auto &c : cases) {
        const orderjournal::For what{Purpose::Checkout, "001", QStringLiteral("XS%1").arg(++n)};
        wx->nextMicropay(c.outcome, 0, c.answer);
        QString shown;
        const int result = pay("5", what, [&](TFrmsk &f) {
            scan(f, wxCode);
            shown = memo(f);
        });
        const QString order = TFrmsk::instance().orderNumber();
        EXPECT_TRUE(wxAsked(order)) << c.what; // asked, never taken as it came
        if (c.outcome == M::Pay) {
            EXPECT_EQ(result, QDialog::Accepted) << c.what;
            EXPECT_EQ(stateOf(order), State::Paid) << c.what;
        } else {
            // The provider shows no such order: not paid, and not closed on that word alone.
            EXPECT_EQ(result, QDialog::Rejected) << c.what;
            EXPECT_EQ(stateOf(order), State::Unknown) << c.what;
            EXPECT_TRUE(shown.contains("（ORDERNOTEXIST），顾客仍可能付款")) << c.what;
        }
        EXPECT_LE(shown.count('\n'), 7) << c.what;
        EXPECT_LT(shown.size(), 2000) << c.what;
    }
    EXPECT_EQ(wx->calls("/pay/micropay").size(), std::size(cases)); // one order each, never a second
    EXPECT_EQ(elsewhere.connections(), 0);

    // Alipay: the amount in yuan, and the order number.
    const auto aliOk = [](const QString &no, double amount) {
        FakeAnswer a;
        a.body = FakeAlipay::json("alipay.trade.pay", {{"code", "10000"}, {"msg", "Success"}, {"out_trade_no", no}, {"total_amount", amount}});
        return a;
    };
    for (const QString &bill : {QStringLiteral("XSA1"), QStringLiteral("XSA2")}) {
        ali->nextPay(FakeAlipay::Pay::NoTrade, 0, [&](const QString &no) { return bill == "XSA1" ? aliOk(no, 0.01) : aliOk("ZFB_20261212000000", 5); });
        EXPECT_EQ(pay("5", {Purpose::Checkout, "001", bill}, [&](TFrmsk &f) { scan(f, aliCode); }), QDialog::Rejected);
        EXPECT_TRUE(aliAsked(TFrmsk::instance().orderNumber()));
        EXPECT_EQ(stateOf(TFrmsk::instance().orderNumber()), State::Unknown);
    }
    ali->nextPay(FakeAlipay::Pay::Pay, 0, [&](const QString &no) { return aliOk(no, 5); });
    EXPECT_EQ(pay("5", {Purpose::Checkout, "001", "XSA3"}, [&](TFrmsk &f) { scan(f, aliCode); }), QDialog::Accepted);
}

// A recharge answered with what is not the provider's word on the order (as a gateway in
// between, or a provider cut short, may answer; or an answer that gives a field twice, which
// reads as either of two answers, however it is signed): the order is never closed or booked
// on it. It is asked about, and the customer's payment is booked once; an order the customer
// never paid is booked never.
TEST_F(ScanOrderTest, AnAnswerThatIsNotTheProvidersWordNeverClosesAPaidOrder)
{
    db::exec("INSERT INTO HYXX (PeoHYcode, PeoHYname, PeoHYdj, PeoHYzt) VALUES ('8005', '丙', '普通会员', '可用')");
    const auto body = [](const QByteArray &text, int status = 200) {
        return [text, status](const QString &) {
            FakeAnswer a;
            a.status = status;
            a.body = text;
            return a;
        };
    };
    // JSON as it stands, with the order number for %1 (equal keys are kept, as the provider
    // would never send them).
    const auto json = [](const QString &text) {
        return [text](const QString &no) {
            FakeAnswer a;
            a.body = text.arg(no).toUtf8();
            return a;
        };
    };
    const auto payAnswer = [](const QJsonObject &node) { return FakeAlipay::json("alipay.trade.pay", node); };
    FakeWeChatPay *provider = wx.get();
    const auto signedXml = [provider](const QList<QPair<QString, QString>> &fields) {
        return [provider, fields](const QString &no) {
            FakeAnswer a;
            a.body = provider->signedXml(fields + QList<QPair<QString, QString>>{{"out_trade_no", no}});
            return a;
        };
    };
    const QList<QPair<QString, QString>> paid = {{"return_code", "SUCCESS"}, {"result_code", "SUCCESS"}, {"total_fee", "5000"}};
    using Pay = FakeAlipay::Pay;
    const struct {
        const char *what;
        bool wechat;
        FakeWeChatPay::Answer wxAnswer; // none: the customer confirms on the phone
        Pay outcome; // Alipay, when the order is paid: what the provider did (WaitBuyer: paid at its first query)
        FakeAlipay::Answer aliAnswer;
        FakeAlipay::Answer firstQuery = {}; // the order's first query comes back with this
    } cases[] = {
        {"no return_code", true, body("<xml><error><![CDATA[gateway]]></error></xml>")},
        {"FAIL without a sign", true, body("<xml><return_code><![CDATA[FAIL]]></return_code><return_msg><![CDATA[系统繁忙]]></return_msg></xml>")},
        {"an HTML page", true, body("<html><body><h1>502 Bad Gateway</h1></body></html>")},
        {"an HTML error page", true, body("<html><body><h1>Service Unavailable</h1></body></html>", 503)},
        {"XML cut short", true, body("<xml><return_code><![CDATA[SUCCESS]]></return_code><result_code><![CDATA[SUCC")},
        {"a bad sign", true, [&](const QString &no) {
             FakeAnswer a;
             a.body = provider->signedXml(paid + QList<QPair<QString, QString>>{{"out_trade_no", no}});
             a.body.replace("<sign><![CDATA[", "<sign><![CDATA[0");
             return a; }},
        {"result_code SUCCESS, then FAIL", true, signedXml(paid + QList<QPair<QString, QString>>{{"result_code", "FAIL"}, {"err_code", "AUTH_CODE_INVALID"}})},
        {"result_code FAIL, then SUCCESS", true,
         signedXml({{"return_code", "SUCCESS"}, {"result_code", "FAIL"}, {"err_code", "AUTH_CODE_INVALID"}, {"RESULT_CODE", "SUCCESS"}, {"total_fee", "5000"}})},
        {"trade_state SUCCESS, then USERPAYING", true, {}, Pay::Pay, {},
         signedXml(paid + QList<QPair<QString, QString>>{{"trade_state", "SUCCESS"}, {"trade_state", "USERPAYING"}})},
        {"10003 without msg", false, {}, Pay::WaitBuyer, body(payAnswer({{"code", "10003"}}))},
        {"20000 without msg", false, {}, Pay::Pay, body(payAnswer({{"code", "20000"}}))},
        {"no code", false, {}, Pay::Pay, body(payAnswer({{"msg", "Success"}}))},
        {"an empty code", false, {}, Pay::Pay, body(payAnswer({{"code", ""}, {"msg", "Success"}}))},
        {"a null code", false, {}, Pay::Pay, body(payAnswer({{"code", QJsonValue::Null}, {"msg", "Success"}}))},
        {"code 10000, then 40004", false, {}, Pay::Pay,
         json(R"({"alipay_trade_pay_response":{"code":"10000","msg":"Success","out_trade_no":"%1","total_amount":"50.00",)"
              R"("code":"40004","msg":"Business Failed","sub_code":"ACQ.PAYMENT_AUTH_CODE_INVALID"},"sign":"c2lnbg=="})")},
        {"code 40004, then 10000 escaped", false, {}, Pay::Pay,
         json(R"({"alipay_trade_pay_response":{"code":"40004","msg":"Business Failed","sub_code":"ACQ.PAYMENT_AUTH_CODE_INVALID",)"
              R"("out_trade_no":"%1","total_amount":"50.00","\u0063ode":"10000"},"sign":"c2lnbg=="})")},
        {"trade_status WAIT_BUYER_PAY, then TRADE_SUCCESS", false, {}, Pay::WaitBuyer, {},
         json(R"({"alipay_trade_query_response":{"code":"10000","msg":"Success","out_trade_no":"%1","trade_status":"WAIT_BUYER_PAY",)"
              R"("total_amount":50,"trade_status":"TRADE_SUCCESS"},"sign":"c2lnbg=="})")},
    };
    const auto booked = [] { return db::scalar("SELECT count(*) FROM hycz WHERE 会员卡号 = '8005' AND 充值金额 = 50").toInt(); };
    for (const bool customerPays : {true, false}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (customerPays ? ", paid" : ", never paid"));
            const int before = booked();
            using M = FakeWeChatPay::Micropay;
            if (c.wechat)
                wx->nextMicropay(!customerPays ? M::UserPayingFails : c.wxAnswer ? M::Pay : M::UserPaying, 0, c.wxAnswer);
            else
                ali->nextPay(customerPays ? c.outcome : Pay::WaitBuyerCloses, 0, c.aliAnswer);
            if (c.firstQuery)
                c.wechat ? wx->nextQueryAnswer(c.firstQuery) : ali->nextQueryAnswer(c.firstQuery);
            ui->dialogs["TFrmsk"] = [&](QDialog &d) {
                auto &f = static_cast<TFrmsk &>(d);
                scan(f, c.wechat ? wxCode : aliCode);
                awaitPolling(f); // the customer confirms on the phone, or not
                return f.result();
            };
            ui->dialogs["TFrmhyczkxf"] = [&](QDialog &d) {
                auto &r = static_cast<TFrmhyczkxf &>(d);
                r.form().Edczje->setText("50");
                r.form().rbMerchantScan->setChecked(true);
                r.form().SBSure->click();
                return r.result();
            };
            TFrmhyczkxf::Preset preset;
            preset.card = "8005";
            preset.operatorName = "超级用户";
            EXPECT_EQ(TFrmhyczkxf::open(preset), customerPays ? QDialog::Accepted : QDialog::Rejected);
            const QString order = TFrmsk::instance().orderNumber();
            EXPECT_TRUE(c.wechat ? wxAsked(order) : aliAsked(order));
            EXPECT_EQ(stateOf(order), customerPays ? State::Recorded : State::Closed);
            EXPECT_EQ(booked(), before + (customerPays ? 1 : 0));
        }
    }
    // One order each, charged once.
    EXPECT_EQ(wx->calls("/pay/micropay").size() + ali->calls("alipay.trade.pay").size(), 2 * std::size(cases));
    EXPECT_EQ(booked(), std::size(cases));
    EXPECT_EQ(db::scalar("SELECT PeoHYczje FROM HYXX WHERE PeoHYcode = '8005'").toDouble(), 50.0 * booked());
}

TEST_F(ScanOrderTest, ThePollingTakesOnlyAnAnswerForItsOrderAmountAndAKnownState)
{
    wx->nextMicropay(FakeWeChatPay::Micropay::UserPaying, 0); // paid at the first query it answers itself
    std::atomic<int> hostile{0};
    const QByteArray deep = "<xml>" + QByteArray("<a>").repeated(70000) + QByteArray("</a>").repeated(70000) + "</xml>";
    const QString key = wxKey;
    FakeWeChatPay *provider = wx.get();
    wx->setOverride([&, provider](const FakeRequest &r) -> std::optional<FakeAnswer> {
        if (r.path != "/pay/orderquery" || hostile.load() >= 8)
            return std::nullopt;
        const QString no = orderOf(r);
        FakeAnswer a;
        switch (hostile++ % 4) {
        case 0:
            a.body = provider->signedXml({{"return_code", "SUCCESS"}, {"result_code", "SUCCESS"}, {"out_trade_no", "WX_1"},
                                          {"trade_state", "SUCCESS"}, {"total_fee", "500"}});
            break;
        case 1:
            a.body = provider->signedXml({{"return_code", "SUCCESS"}, {"result_code", "SUCCESS"}, {"out_trade_no", no},
                                          {"trade_state", "SUCCESS"}, {"total_fee", "1"}});
            break;
        case 2:
            a.body = provider->signedXml({{"return_code", "SUCCESS"}, {"result_code", "SUCCESS"}, {"out_trade_no", no},
                                          {"trade_state", "PAID_PROBABLY"}, {"total_fee", "500"}});
            break;
        default:
            a.body = deep;
        }
        return a;
    });
    const int result = pay("5", [&](TFrmsk &f) {
        scan(f, wxCode);
        awaitPolling(f);
    });
    EXPECT_EQ(hostile.load(), 8);
    EXPECT_EQ(wx->calls("/pay/orderquery").size(), 9); // none of the eight ended the wait
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(stateOf(TFrmsk::instance().orderNumber()), State::Paid);
}

// ---- no second order while one may still be paid --------------------------------------

TEST_F(ScanOrderTest, AnOrderThatCannotBeCancelledBlocksASecondOneAndIsThePaymentOnceConfirmed)
{
    TKivTradeStateObserveThread::setTiming({10, TKivTradeStateObserveThread::Timing::UntilStopped}); // the customer takes their time
    wx->nextMicropay(FakeWeChatPay::Micropay::UserPaying, 1000); // no certificate: no cancel
    QString first;
    int result = pay("5", [&](TFrmsk &f) {
        scan(f, wxCode);
        first = f.orderNumber();
        scan(f, wxCode); // the second Enter
        EXPECT_TRUE(f.isVisible());
        wx->setOrderState(first, "SUCCESS"); // the customer confirms after all
        scan(f, wxCode);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(TFrmsk::instance().orderNumber(), first);
    EXPECT_EQ(wx->calls("/pay/micropay").size(), 1); // charged once
    ASSERT_EQ(messages().size(), 1);
    // The customer's code lives 180 seconds from the order's making; the watch 24 hours.
    const QDateTime made = QDateTime::fromString(orderjournal::find(first)->created, "yyyy-MM-dd HH:mm:ss");
    EXPECT_EQ(messages()[0], "订单" + first + "（5.00元）的付款结果尚未确定，也未能撤销，不能为单据XS20261212001的结帐再次扫码收款，以免顾客重复付款。\n"
                                             "微信显示顾客仍在确认付款（USERPAYING）：在微信给出最终结果之前（最长到" +
                                 made.addSecs(24 * 3600).toString("yyyy-MM-dd HH:mm:ss") + "，即下单后24小时）都是如此；" +
                                 made.addSecs(180).toString("HH:mm:ss") +
                                 "之后也可以在“待处理订单”中结束等待。请等待，或关闭本窗口改用其他付款方式。");

    // Closed while waiting, then opened again for the same payment: still no second order.
    ui->clear();
    const orderjournal::For recharge{Purpose::Recharge, "001", QString()};
    wx->nextMicropay(FakeWeChatPay::Micropay::UserPaying, 1000);
    pay("8", recharge, [&](TFrmsk &f) {
        scan(f, wxCode);
        QTest::keyClick(f.form().edtUserQrCode, Qt::Key_Escape);
    });
    const QString waiting = TFrmsk::instance().orderNumber();
    EXPECT_TRUE(messages().value(0).startsWith("订单" + waiting + "（8.00元）未能撤销")) << messages().value(0).toStdString();
    EXPECT_EQ(stateOf(waiting), State::Waiting);
    result = pay("8", recharge, [&](TFrmsk &f) { scan(f, wxCode); });
    EXPECT_EQ(result, QDialog::Rejected); // the cashier takes cash instead
    EXPECT_EQ(wx->calls("/pay/micropay").size(), 2);
    // Another member's payment is not held up by it.
    EXPECT_EQ(pay("8", {Purpose::Recharge, "002", QString()}, [&](TFrmsk &f) { scan(f, wxCode); }), QDialog::Accepted);

    // Alipay, whose cancel fails.
    ali->nextPay(FakeAlipay::Pay::WaitBuyer, 1000);
    ali->setOverride([](const FakeRequest &r) -> std::optional<FakeAnswer> {
        if (!r.query.contains("alipay.trade.cancel"))
            return std::nullopt;
        FakeAnswer a;
        a.body = FakeAlipay::json("alipay.trade.cancel", {{"code", "40004"}, {"msg", "Business Failed"}, {"sub_code", "ACQ.REASON_TRADE_STATUS_INVALID"}});
        return a;
    });
    result = pay("6", {Purpose::Checkout, "003", "XS3"}, [&](TFrmsk &f) {
        scan(f, aliCode);
        scan(f, aliCode);
        EXPECT_TRUE(f.isVisible());
    });
    EXPECT_EQ(ali->calls("alipay.trade.pay").size(), 1);
    EXPECT_EQ(stateOf(TFrmsk::instance().orderNumber()), State::Waiting);
}

// ---- amounts, time-outs, input ---------------------------------------------------------

TEST_F(ScanOrderTest, ATricklingProviderIsCutAtTheTimeOutAndTheWindowTakesNoInputMeanwhile)
{
    TFrmsk *dialog = &TFrmsk::instance();
    // The payment's time-out bounds the whole call, the handshake included. It starts short and
    // is made longer until a try counts: its order reached the provider within it, and the key
    // and the close sent while the provider had it came to the window while the call was under
    // way, however loaded the machine is. Each try pays an amount of its own.
    bool counted = false;
    for (qint64 timeout = 1000, amount = 5; !counted; timeout *= 2, ++amount) {
        ASSERT_LE(timeout, qint64(events::PatienceMs)) << "no try reached the provider in time";
        TKivRequest::setDefaultTimeoutMs(timeout);
        const qsizetype sent = wx->calls("/pay/micropay").size();
        const int cut = wx->cutAnswers();
        bool meanwhile = false; // the key and the close came while the call was under way
        wx->forgetScript();
        wx->nextMicropay(FakeWeChatPay::Micropay::Pay, 0, [dialog, &meanwhile](const QString &) {
            // While the provider has the request: a key and a close come to nothing.
            QCoreApplication::postEvent(dialog->form().edtUserQrCode, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
            QCoreApplication::postEvent(dialog, new QCloseEvent);
            // Taken in after them, in the order they were sent.
            QMetaObject::invokeMethod(dialog, [&meanwhile] { meanwhile = busycall::active(); }, Qt::QueuedConnection);
            TKivRequest::setDefaultTimeoutMs(events::PatienceMs); // the query that settles it
            FakeAnswer a;
            a.mode = FakeAnswer::Trickle;
            a.trickleMs = 100;
            // Longer than any time-out tried.
            a.body = QByteArray("<xml>").append(QByteArray(events::PatienceMs / a.trickleMs + 100, ' '));
            return a;
        });
        QString typed;
        const int result = pay(QString::number(amount), [&](TFrmsk &f) {
            scan(f, wxCode);
            typed = f.form().edtUserQrCode->text();
        });
        counted = wx->calls("/pay/micropay").size() == sent + 1 && meanwhile;
        if (!counted)
            continue;
        EXPECT_EQ(typed, wxCode);
        EXPECT_EQ(result, QDialog::Accepted); // asked, and paid
        // The answer was cut short at the time-out, long before its end.
        EXPECT_TRUE(waitFor([&] { return wx->cutAnswers() == cut + 1; }));
    }
}

// ---- found again after the program was killed ------------------------------------------

// A helper takes recharges through the dialog and is killed at moments its progress places: at
// a step of the database engine early in its work, while the provider holds its order, once it
// was told to wait and while it asks the provider again; every order the provider holds was
// kept first. Once the customers confirmed, a start finds the paid orders, and each is offered
// once, recorded once.
TEST_F(ScanOrderTest, KilledWhilePollingThePaidOrderIsFoundAndOfferedOnce)
{
    db::close();
    const int runs = qMax(8, qEnvironmentVariableIntValue("SCAN_CRASH_RUNS"));
    enum Moment { AtAStep, WhileTheProviderHasTheOrder, OnceToldToWait, WhileItAsksAgain };
    int reached = 0; // runs whose order reached the provider before the kill
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE(run);
        const Moment moment = Moment(run % 4);
        std::atomic<qint64> pid{0};
        // Kills the helper while the provider has its call, before any answer.
        const auto killInCall = [&pid] {
            qint64 p = 0;
            while (!(p = pid.load())) // taken as the helper started
                QThread::yieldCurrentThread();
            ::kill(pid_t(p), SIGKILL);
        };
        // Its own order, asked about again (those of earlier runs may be asked about first).
        QString order;
        QMutex ordered;
        // What this run scripts goes with it (an outcome left unused by a helper stopped
        // before its order came, too).
        const auto forget = qScopeGuard([this] {
            wx->setOverride({});
            wx->forgetScript();
        });
        FakeWeChatPay::Answer inCall;
        if (moment == WhileTheProviderHasTheOrder)
            inCall = [&killInCall](const QString &) {
                killInCall();
                FakeAnswer a;
                a.mode = FakeAnswer::Silent;
                return a;
            };
        wx->nextMicropay(FakeWeChatPay::Micropay::UserPaying, 1000000, inCall);
        if (moment == WhileItAsksAgain)
            wx->setOverride([&](const FakeRequest &r) -> std::optional<FakeAnswer> {
                QMutexLocker lock(&ordered);
                if (r.path == "/pay/micropay")
                    order = orderOf(r);
                else if (r.path == "/pay/orderquery" && !order.isEmpty() && orderOf(r) == order)
                    killInCall();
                return std::nullopt;
            });
        crashloop::Stop stop;
        if (moment == AtAStep)
            stop.atStep = 1 + run / 4 * 4; // its first step, then later ones
        crashloop::Helper helper("scanpoll", {folder.path(), wxCode, QStringLiteral("C%1").arg(run)}, stop);
        pid = helper.processId();
        ASSERT_EQ(helper.waitFor("ready"), "ready") << helper.errors();
        if (moment == AtAStep) {
            ASSERT_FALSE(helper.waitFor("stopped").isEmpty()) << helper.errors();
        }
        if (moment == OnceToldToWait) {
            ASSERT_EQ(helper.waitFor("waiting"), "waiting") << helper.errors();
        }
        if (moment == AtAStep || moment == OnceToldToWait)
            helper.kill();
        else
            helper.end(); // killed in the provider's hands
        ASSERT_TRUE(helper.killed()) << helper.errors();
        reached += moment != AtAStep;

        // Every order that reached the provider is in the journal.
        ASSERT_TRUE(db::open(dbfile::databasePath()));
        for (const WxCall &c : wx->calls("/pay/micropay")) {
            const auto kept = orderjournal::find(c.params.value("out_trade_no"));
            ASSERT_TRUE(kept) << "run " << run;
            EXPECT_EQ(kept->fen, 500);
            EXPECT_EQ(kept->what.purpose, Purpose::Recharge);
        }
        db::close();
    }
    ASSERT_TRUE(db::open(dbfile::databasePath()));
    const QList<WxCall> sent = wx->calls("/pay/micropay");
    ASSERT_GE(sent.size(), reached);
    for (const WxCall &c : sent)
        wx->setOrderState(c.params.value("out_trade_no"), "SUCCESS"); // the customers confirmed

    // The start: asked without waiting, then shown.
    QObject start;
    std::vector<orderjournal::Order> found;
    orderwatch::checkOpenOrders(&start, [&](const std::vector<orderjournal::Order> &unrecorded) { found = unrecorded; }, true);
    orderwatch::waitIdle();
    ASSERT_EQ(found.size(), size_t(sent.size()));
    const orderjournal::Order first = found[0], second = found[1];

    // Offered in place of a new scan to the next recharge of that card and amount, once.
    ui->answers.enqueue(true);
    EXPECT_EQ(TFrmsk::instance().runFor(TFrmsk::payCaption(), "5", first.what), QDialog::Accepted);
    EXPECT_EQ(TFrmsk::instance().orderNumber(), first.number);
    EXPECT_TRUE(ui->shown.value(0).text.contains(first.number));
    EXPECT_EQ(wx->calls("/pay/micropay").size(), sent.size()); // nothing charged again
    {
        db::Transaction tx;
        db::exec("INSERT INTO hycz (充值日期, 会员卡号, 充值金额, 付款方式) VALUES ('2026-12-12', ?, 5, '商家扫码微信')", {first.what.card});
        orderjournal::markRecorded(tx, first.number);
        tx.commit();
    }
    {
        db::Transaction tx;
        EXPECT_THROW(orderjournal::markRecorded(tx, first.number), AppError); // never twice
    }
    EXPECT_EQ(stateOf(first.number), State::Recorded);

    // Declined, it is not offered again; it stays for a refund or the operator.
    ui->clear();
    ui->answers.enqueue(false);
    ui->reject("TFrmsk"); // the cashier closes the scan
    EXPECT_EQ(TFrmsk::instance().runFor(TFrmsk::payCaption(), "5", second.what), QDialog::Rejected);
    ui->clear();
    ui->reject("TFrmsk");
    EXPECT_EQ(TFrmsk::instance().runFor(TFrmsk::payCaption(), "5", second.what), QDialog::Rejected);
    for (const Shown &s : ui->shown)
        EXPECT_NE(s.kind, "question");
    EXPECT_EQ(stateOf(second.number), State::Paid);
}

// ---- recorded with its recharge -------------------------------------------------------

TEST_F(ScanOrderTest, ARechargesOrderIsRecordedInTheSameTransactionAsItsRecord)
{
    ui->dialogs["TFrmsk"] = [&](QDialog &d) {
        auto &f = static_cast<TFrmsk &>(d);
        scan(f, wxCode);
        return f.result();
    };
    db::exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON hycz BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    ui->dialogs["TFrmhyczkxf"] = [&](QDialog &d) {
        auto &r = static_cast<TFrmhyczkxf &>(d);
        r.form().Edczje->setText("30");
        r.form().rbMerchantScan->setChecked(true);
        r.form().SBSure->click(); // paid, but the record fails
        EXPECT_EQ(stateOf(TFrmsk::instance().orderNumber()), State::Paid);
        db::exec("DROP TRIGGER refuse");
        r.form().SBSure->click(); // saved without scanning again
        return r.result();
    };
    TFrmhyczkxf::Preset preset;
    preset.card = "001";
    preset.operatorName = "超级用户";
    EXPECT_EQ(TFrmhyczkxf::open(preset), QDialog::Accepted);
    const QString order = TFrmsk::instance().orderNumber();
    EXPECT_EQ(wx->calls("/pay/micropay").size(), 1);
    EXPECT_EQ(db::scalar("SELECT count(*) FROM hycz WHERE 会员卡号 = '001' AND 充值金额 = 30").toInt(), 1);
    EXPECT_EQ(stateOf(order), State::Recorded);
    db::Transaction tx;
    EXPECT_THROW(orderjournal::markRecorded(tx, order), AppError);
}

// ---- the operator's list of orders to settle ------------------------------------------

TEST_F(ScanOrderTest, APaidOrderWithoutRecordIsRefundedOrMarkedHandledFromTheList)
{
    // Two payments taken, never recorded (their bills were left unsaved).
    EXPECT_EQ(pay("12.5", {Purpose::Checkout, "001", "XS1"}, [&](TFrmsk &f) { scan(f, aliCode); }), QDialog::Accepted);
    const QString alipay = TFrmsk::instance().orderNumber();
    EXPECT_EQ(pay("3", {Purpose::Repayment, "002", QString()}, [&](TFrmsk &f) { scan(f, wxCode); }), QDialog::Accepted);
    const QString wechat = TFrmsk::instance().orderNumber();
    installClientCert();

    ui->answers.enqueue(true);
    ui->answers.enqueue(true);
    ui->dialogs["TFrmScanOrders"] = [&](QDialog &d) {
        auto &w = static_cast<TFrmScanOrders &>(d);
        QTableWidget *grid = w.form().grdOrders;
        EXPECT_EQ(grid->rowCount(), 2);
        EXPECT_EQ(grid->item(0, 0)->text(), alipay);
        EXPECT_EQ(grid->item(0, 2)->text(), "12.50");
        EXPECT_EQ(grid->item(0, 3)->text(), "结帐");
        EXPECT_EQ(grid->item(0, 6)->text(), "已付款未入帐");
        grid->selectRow(0);
        w.form().btnRefund->click();
        EXPECT_EQ(grid->rowCount(), 1); // paid back: off the list
        grid->selectRow(0);
        w.form().btnHandled->click();
        EXPECT_EQ(grid->rowCount(), 0);
        return 0;
    };
    ui::runModal(TFrmScanOrders::instance());
    EXPECT_EQ(ali->refunds().value("ZFBTK_" + alipay.section('_', 1)), "12.50");
    EXPECT_EQ(stateOf(alipay), State::Refunded);
    EXPECT_EQ(stateOf(wechat), State::Handled);
    // Each keeps the provider's last word on it.
    EXPECT_EQ(orderjournal::find(alipay)->providerState, "TRADE_SUCCESS");
    EXPECT_EQ(orderjournal::find(wechat)->providerState, "SUCCESS");
    EXPECT_TRUE(wx->refunds().isEmpty());
    QStringList questions;
    for (const Shown &s : ui->shown)
        if (s.kind == "question")
            questions << s.text;
    ASSERT_EQ(questions.size(), 2);
    EXPECT_TRUE(questions[0].contains(alipay) && questions[0].contains("12.50元")); // each question names its order
    EXPECT_TRUE(questions[1].contains(wechat) && questions[1].contains("会员卡号002"));
}

// 待处理订单 by keyboard: the arrows choose an order, nothing else typed in the list moves it,
// and Tab leaves the list for each button in turn. A refund answered with what is not the
// provider's word (the provider paid it back) is told open, with its number; 退款 again sends
// it under that number, and once the provider confirms the order is refunded, paid back once.
TEST_F(ScanOrderTest, TheListIsLeftByTabAndARefundWithoutTheProvidersWordIsSentAgainUnderItsNumber)
{
    const auto [wechat, alipay, wxRefundNo, aliRefundNo] = twoPaidOrders();

    const struct {
        QString order, refundNo, described, provider;
        std::function<void()> loseAnswer; // the provider pays back, and answers with no word of its own
    } refunds[] = {
        {alipay, aliRefundNo, "订单号" + alipay + "，金额5.00元，用途结帐，会员卡号001，单据号XS20261212001", "支付宝",
         [&] {
             FakeAnswer a;
             a.body = FakeAlipay::json("alipay.trade.refund", {{"msg", "Success"}, {"out_trade_no", alipay}}); // no code
             ali->loseNextRefundAnswer(a);
         }},
        {wechat, wxRefundNo, "订单号" + wechat + "，金额3.00元，用途还款，会员卡号002", "微信",
         [&] {
             FakeAnswer a;
             a.body = "<xml><error><![CDATA[gateway]]></error></xml>"; // no return_code
             wx->loseNextRefundAnswer(a);
         }},
    };
    bool listed = false;
    const auto script = [&](QDialog &d) {
        listed = true;
        auto &w = static_cast<TFrmScanOrders &>(d);
        QTableWidget *grid = w.form().grdOrders;
        const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            ASSERT_TRUE(d.focusWidget());
            QTest::keyClick(d.focusWidget(), key, modifiers);
        };
        const auto chosen = [&] {
            const QModelIndexList rows = grid->selectionModel()->selectedRows();
            return rows.size() == 1 ? grid->item(rows[0].row(), 0)->text() : QString();
        };
        ASSERT_EQ(grid->rowCount(), 2);
        d.activateWindow();
        ASSERT_TRUE(events::active(&d));
        ASSERT_EQ(d.focusWidget(), grid); // the window opens in its list
        EXPECT_EQ(chosen(), wechat);
        press(Qt::Key_Down);
        EXPECT_EQ(chosen(), alipay);
        for (const Qt::Key key : {Qt::Key_Home, Qt::Key_PageUp, Qt::Key_W})
            press(key);
        EXPECT_EQ(chosen(), alipay);
        const QList<QWidget *> buttons = {w.form().btnRefund, w.form().btnHandled, w.form().btnEndWait, w.form().btnQuery, w.form().btnClose};
        for (QWidget *button : buttons) {
            press(Qt::Key_Tab);
            EXPECT_EQ(d.focusWidget() ? d.focusWidget()->objectName() : QString(), button->objectName());
            EXPECT_EQ(chosen(), alipay);
        }
        for (int i = 0; i < 4; ++i)
            press(Qt::Key_Tab, Qt::ShiftModifier);
        ASSERT_EQ(d.focusWidget(), w.form().btnRefund);

        for (const auto &r : refunds) {
            SCOPED_TRACE(r.order.toStdString());
            EXPECT_EQ(chosen(), r.order);
            r.loseAnswer();
            ui->answers.enqueue(true);
            press(Qt::Key_Space);
            EXPECT_EQ(ui->shown.value(ui->shown.size() - 2).text, "确定通过" + r.provider + "把这笔款项全额退还给顾客吗？\n" + r.described);
            const QString told = ui->shown.last().text;
            EXPECT_TRUE(told.startsWith("退款结果暂时无法确认（退款单号" + r.refundNo + "）：再点“退款”会以同一退款单号重新发送，不会重复退款。\n"
                                        "结果确认之前，请不要另行（如用现金）退还顾客，以免退两次款。\n" + r.described + "\n（"))
                << told.toStdString();
            EXPECT_EQ(stateOf(r.order), State::Paid);
            EXPECT_EQ(grid->item(grid->currentRow(), 6)->text(), "已付款未入帐（退款结果未定，退款单号" + r.refundNo + "）");
            // Marked handled meanwhile only on a question that says the refund may have been paid.
            press(Qt::Key_Tab);
            ui->answers.enqueue(false);
            press(Qt::Key_Space);
            EXPECT_TRUE(ui->shown.last().text.endsWith(r.described + "\n退款单号" + r.refundNo + "的退款结果尚未确认，" + r.provider +
                                                       "可能已把这笔款项退还给顾客。"))
                << ui->shown.last().text.toStdString();
            press(Qt::Key_Tab, Qt::ShiftModifier);

            ui->answers.enqueue(true);
            press(Qt::Key_Space); // 退款 again
            EXPECT_EQ(ui->shown.last().text, "已退款：" + r.described);
            EXPECT_EQ(stateOf(r.order), State::Refunded);
        }
        EXPECT_EQ(grid->rowCount(), 0);
        for (int i = 0; i < 4; ++i)
            press(Qt::Key_Tab);
        EXPECT_EQ(d.focusWidget(), w.form().btnClose);
        press(Qt::Key_Space);
        EXPECT_FALSE(d.isVisible());
    };
    ui->dialogs["TFrmScanOrders"] = [&](QDialog &d) {
        script(d);
        return d.result();
    };
    EXPECT_EQ(ui::runModal(TFrmScanOrders::instance()), QDialog::Rejected);
    EXPECT_TRUE(listed);
    for (const QString &text : ui->messages())
        EXPECT_FALSE(text.contains("退款没有完成")) << text.toStdString();
    // Each refund sent twice under its one number, and paid back once.
    const QStringList wxSent = wxRefundsSent(), aliSent = aliRefundsSent();
    EXPECT_EQ(wxSent, QStringList({wxRefundNo, wxRefundNo}));
    EXPECT_EQ(aliSent, QStringList({aliRefundNo, aliRefundNo}));
    EXPECT_EQ(wx->refunds(), (QMap<QString, qint64>{{wxRefundNo, 300}}));
    EXPECT_EQ(ali->refunds(), (QMap<QString, QString>{{aliRefundNo, "5.00"}}));
}

TEST_F(ScanOrderTest, ARefundTheProviderRefusesIsToldAsNotDoneAndTheNextGoesUnderANewNumber)
{
    const auto [wechat, alipay, wxFirst, aliFirst] = twoPaidOrders();

    bool listed = false;
    ui->dialogs["TFrmScanOrders"] = [&](QDialog &d) {
        listed = true;
        auto &w = static_cast<TFrmScanOrders &>(d);
        QTableWidget *grid = w.form().grdOrders;
        for (const QString &order : {wechat, alipay}) {
            SCOPED_TRACE(order.toStdString());
            const int row = grid->item(0, 0)->text() == order ? 0 : 1;
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualItemRect(grid->item(row, 0)).center());
            EXPECT_EQ(grid->selectionModel()->selectedRows().value(0).row(), row);
            wx->refuseNextRefund();
            ali->refuseNextRefund();
            ui->answers.enqueue(true);
            w.form().btnRefund->click();
            EXPECT_TRUE(ui->shown.last().text.startsWith("退款没有完成：")) << ui->shown.last().text.toStdString();
            EXPECT_EQ(stateOf(order), State::Paid); // still to be refunded or handled
            ui->answers.enqueue(true);
            w.form().btnRefund->click();
            EXPECT_TRUE(ui->shown.last().text.startsWith("已退款：")) << ui->shown.last().text.toStdString();
            EXPECT_EQ(stateOf(order), State::Refunded);
        }
        return int(QDialog::Rejected);
    };
    ui::runModal(TFrmScanOrders::instance());
    EXPECT_TRUE(listed);
    // The refused number was never paid back; the one after it was, once.
    const QStringList wxSent = wxRefundsSent(), aliSent = aliRefundsSent();
    ASSERT_EQ(wxSent.size(), 2);
    ASSERT_EQ(aliSent.size(), 2);
    EXPECT_EQ(wxSent[0], wxFirst);
    EXPECT_EQ(aliSent[0], aliFirst);
    EXPECT_NE(wxSent[1], wxFirst);
    EXPECT_NE(aliSent[1], aliFirst);
    EXPECT_EQ(wx->refunds(), (QMap<QString, qint64>{{wxSent[1], 300}}));
    EXPECT_EQ(ali->refunds(), (QMap<QString, QString>{{aliSent[1], "5.00"}}));
}
