// Orders left open are watched while the program runs: a payment the customer confirms after
// the dialog closed is found on the watch's timer and offered without a new scan; a refund
// whose answer was lost is repeated under its own number, also after a restart.
#include "payfixture.h"
#include "payment/UWxZfbSK.h"
#include "payment/kivobserve.h"
#include "payment/orderjournal.h"
#include "payment/orderwatch.h"
#include "platform/clock.h"
#include "ui_UWxZfbSK.h"
#include "widgets/instances.h"

#include <QTest>

using orderjournal::Purpose;
using orderjournal::State;

class OrderWatchTest : public PayTest {
protected:
    int open(const QString &caption, const QString &amount, const orderjournal::For &what, const std::function<void(TFrmsk &)> &script)
    {
        ui->dialogs["TFrmsk"] = [&](QDialog &d) {
            auto &f = static_cast<TFrmsk &>(d);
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
    // The watch's timer after the clock moved on, and the check it started.
    static void beatAfter(int seconds)
    {
        Clock::advance(seconds);
        orderwatch::tick();
        orderwatch::waitIdle();
    }
    static State stateOf(const QString &order) { return orderjournal::find(order).value_or(orderjournal::Order{}).state; }
    qsizetype queries() const { return wx->calls("/pay/orderquery").size(); }
    qsizetype micropays() const { return wx->calls("/pay/micropay").size(); }
    QStringList messages() const { return ui->messages(); }
    const QString wxCode = "134567890123456789";
};

TEST_F(OrderWatchTest, AnOrderLeftOpenWithoutCertificatesIsWatchedAndItsLatePaymentIsFoundAndOffered)
{
    TKivTradeStateObserveThread::setTiming({10, 60000}); // the dialog's own polling keeps out of the way
    QObject program;
    orderwatch::startWatching(&program);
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
    EXPECT_EQ(messages(), QStringList({"订单" + first + "未能撤销：撤销微信订单需要证书 apiclient_cert.pem 和 apiclient_key.pem，"
                                       "本机没有这两个文件，撤销请求没有发送。\n"
                                       "顾客仍可能确认付款。程序运行期间每30秒查询一次该订单（下次启动时也会查询），直到微信给出最终结果；"
                                       "在此之前不能为同一笔款项再次扫码收款。顾客付款后，下次为同一用途、会员卡号和金额扫码收款时会提示用这笔款项付款，"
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
