// The scan-to-pay dialog as its openers use it: caption, amount, a scanned code and Enter,
// answered by the fake providers.
#include "payfixture.h"
#include "payment/UWxZfbSK.h"
#include "payment/Uskpz.h"
#include "payment/kivobserve.h"
#include "payment/orderjournal.h"
#include "platform/clock.h"
#include "ui_UWxZfbSK.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

// Works the one shared scan dialog. Because the instance outlives its closing, the tests can read
// the wallet, the order number and the memo after the modal run has ended.
class ScanDialogTest : public PayTest {
protected:
    // Opens the dialog as an opener does and works it with `script`.
    int open(const QString &caption, const QString &amount, const std::function<void(TFrmsk &)> &script)
    {
        // The handler holds `script` by reference, so it serves just the modal run below. The next
        // open() puts a new one in its place.
        ui->dialogs["TFrmsk"] = [&](QDialog &d) {
            auto &f = static_cast<TFrmsk &>(d);
            script(f);
            return f.result();
        };
        TFrmsk &f = TFrmsk::instance();
        // The caption tells the dialog whether it takes a payment or gives a refund, so it is set
        // before the dialog is shown.
        f.setWindowTitle(caption);
        f.form().edtTotal->setText(amount);
        return ui::runModal(f);
    }
    int pay(const QString &amount, const std::function<void(TFrmsk &)> &script) { return open(TFrmsk::payCaption(), amount, script); }
    // Acts like a hand scanner, which types the code and ends with Enter. In a refund the order
    // number is entered the same way.
    static void scan(TFrmsk &f, const QString &code)
    {
        f.form().edtUserQrCode->setText(code);
        QTest::keyClick(f.form().edtUserQrCode, Qt::Key_Return);
    }
    static QString memo(const TFrmsk &f) { return f.form().mmoOrder->toPlainText(); }
    QStringList messages() const { return ui->messages(); }
    // The leading 13 stands for WeChat Pay and the leading 28 for Alipay, so either code picks its
    // provider without a question.
    const QString wxCode = "134567890123456789";
    const QString aliCode = "281234567890123456";
};

TEST_F(ScanDialogTest, TheCodesFirstDigitsChooseTheProvider)
{
    writeSys("ckyyts", "1");
    const int result = pay("0.29", [&](TFrmsk &f) {
        EXPECT_TRUE(f.form().edtTotal->isReadOnly());
        EXPECT_FALSE(f.form().Labts->isVisible());
        scan(f, wxCode);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    TFrmsk &f = TFrmsk::instance();
    EXPECT_EQ(f.PayWallet, "wx");
    // value(0) of an empty list is a default object, so a call that was not made fails the
    // comparisons and does not crash the test.
    const WxCall call = wx->calls("/pay/micropay").value(0);
    EXPECT_EQ(f.orderNumber(), call.params.value("out_trade_no"));
    // The prefix stops at the tens digit of the minutes and so accepts 09:30 to 09:39, because the
    // seconds of an order number may be moved on to keep it unique.
    EXPECT_TRUE(f.orderNumber().startsWith("WX_20261212093")) << f.orderNumber().toStdString();
    // In binary 0.29 × 100 is slightly less than 29, so cutting off the decimals would charge 28
    // fen. This amount shows that the dialog rounds.
    EXPECT_EQ(call.params.value("total_fee"), "29");
    EXPECT_EQ(call.params.value("auth_code"), wxCode);
    EXPECT_EQ(call.params.value("body"), "商品");
    EXPECT_EQ(wx->orderState(f.orderNumber()), "SUCCESS");
    EXPECT_EQ(voices, QStringList({file("wx.mp3")}));

    EXPECT_EQ(pay("0.29", [&](TFrmsk &f) { scan(f, aliCode); }), QDialog::Accepted);
    // `f` is the same instance as before and by now holds the outcome of the second payment.
    EXPECT_EQ(f.PayWallet, "zfb");
    EXPECT_TRUE(f.orderNumber().startsWith("ZFB_20261212"));
    // The local name hides the fixture's fake, hence `this->`.
    const AliCall ali = this->ali->calls("alipay.trade.pay").value(0);
    EXPECT_EQ(ali.biz.value("total_amount").toDouble(), 0.29);
    EXPECT_EQ(ali.biz.value("store_id").toString(), "store-1");
    EXPECT_EQ(ali.params.value("app_auth_token"), "token-1");
    EXPECT_EQ(voices.last(), file("zfb.mp3"));
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(ScanDialogTest, ACodeOfNeitherProviderAsksForTheMode)
{
    const int result = pay("12.5", [&](TFrmsk &f) {
        EXPECT_FALSE(f.form().RGtmlb->isVisible());
        // A code starting with 62 fits neither provider. The first scan brings up the choice, the
        // second shows that scanning again without choosing is refused, and the third goes through
        // once Alipay is chosen.
        scan(f, "621234567890");
        EXPECT_TRUE(f.form().RGtmlb->isVisible());
        scan(f, "621234567890");
        QTest::mouseClick(f.form().rbZFB, Qt::LeftButton);
        EXPECT_TRUE(f.form().imgzfb->isVisible());
        EXPECT_FALSE(f.form().imgWX->isVisible());
        scan(f, "621234567890");
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // The two texts differ: the first comes with the choice, the second when it was left open.
    EXPECT_EQ(messages(), QStringList({"请在右框中指定收款模式为微信还是支付宝！", "请在右框中指定收款模式为微信收款还是支付宝收款！"}));
    EXPECT_EQ(TFrmsk::instance().PayWallet, "zfb");
    EXPECT_EQ(ali->calls("alipay.trade.pay").value(0).biz.value("total_amount").toDouble(), 12.5);
    EXPECT_TRUE(wx->calls().isEmpty());
}

TEST_F(ScanDialogTest, AmountsAndCodesThatCannotBeChargedAreRefusedAndNothingIsSent)
{
    // The refusals go by how the amount is written as well as by its value: "+1" and ".5" are
    // numbers above zero and are still refused. "0.005" is half a fen, which goes to the even 0,
    // so it counts as zero.
    const struct {
        const char *amount, *code, *message;
    } cases[] = {
        {"", "13", "请输入付款金额！"},
        {"0", "13", "付款金额为零！"},
        {"-1", "13", "请确认付款金额为大于0的数值！"},
        {"+1", "13", "请确认付款金额为大于0的数值！"},
        {".5", "13", "请确认付款金额为大于0的数值！"},
        {"abc", "13", "金额输入有误,应为数字！"},
        {"0.001", "13", "付款金额为零！"}, // no fen to charge
        {"0.005", "13", "付款金额为零！"},
        {"0.00", "13", "付款金额为零！"},
        {"123456789012345678", "13", "付款金额位数很长，请确认付款金额是否正确！"},
        {"10", " ", "请扫描用户手机上的付款二维码！"},
    };
    for (const auto &c : cases) {
        // Forgets the previous case's messages, so the comparison below demands exactly one
        // message from this case.
        ui->clear();
        const int result = pay(c.amount, [&](TFrmsk &f) { scan(f, c.code); });
        // A refusal leaves the dialog open and without a result. The script ends there, so the run
        // counts as rejected.
        EXPECT_EQ(result, QDialog::Rejected) << c.amount;
        EXPECT_EQ(messages(), QStringList({c.message})) << c.amount;
        // The scan dialog itself is the first thing shown, so the message box is at index 1.
        EXPECT_EQ(ui->shown.value(1).caption, "提示");
    }
    EXPECT_TRUE(wx->calls().isEmpty());

    // A missing account value stops the payment with a message in the memo.
    writePay("WxApiKey", "");
    pay("10", [&](TFrmsk &f) {
        scan(f, wxCode);
        EXPECT_TRUE(memo(f).contains("WxApiKey")) << memo(f).toStdString();
    });
    EXPECT_TRUE(wx->calls().isEmpty());
}

TEST_F(ScanDialogTest, ACustomerWhoStillConfirmsIsWaitedFor)
{
    wx->nextMicropay(FakeWeChatPay::Micropay::UserPaying, 2);
    QString waiting;
    const int result = pay("5", [&](TFrmsk &f) {
        scan(f, wxCode);
        // The memo is copied at once because the polling later replaces it with its result, which
        // is checked after the dialog has closed.
        waiting = memo(f);
        EXPECT_NE(f.WXObserveThread, nullptr);
        // Lets the observing thread see the payment and report it. The dialog must then close by
        // itself, with no further key or click.
        awaitPolling(f);
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(waiting, "等待用户付款");
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(TFrmsk::instance().PayWallet, "wx");
    EXPECT_EQ(memo(TFrmsk::instance()), "自动检查支付结果: 支付成功");
    EXPECT_TRUE(TFrmsk::instance().form().mmoOrder->styleSheet().contains("rgb(0, 128, 0)"));

    ali->nextPay(FakeAlipay::Pay::WaitBuyer, 1);
    // Alipay goes the same way through its own answer for a buyer who has yet to confirm.
    EXPECT_EQ(pay("5", [&](TFrmsk &f) {
                  scan(f, aliCode);
                  EXPECT_EQ(memo(f), "等待用户付款");
                  awaitPolling(f);
              }),
              QDialog::Accepted);
    EXPECT_EQ(TFrmsk::instance().PayWallet, "zfb");
}

TEST_F(ScanDialogTest, ATransportFailureAfterSendingIsSettledByQueryingTheOrder)
{
    // The fake takes the money and then breaks the connection, so the dialog cannot tell from the
    // answer whether the customer paid. It has to ask for the order, since charging again could
    // take the money twice.
    wx->nextMicropay(FakeWeChatPay::Micropay::ResetAfterPaying);
    EXPECT_EQ(pay("8.8", [&](TFrmsk &f) { scan(f, wxCode); }), QDialog::Accepted);
    EXPECT_EQ(wx->calls("/pay/micropay").size(), 1); // charged once, recorded once
    EXPECT_EQ(wx->calls("/pay/orderquery").size(), 1);

    ali->nextPay(FakeAlipay::Pay::ResetAfterPaying);
    EXPECT_EQ(pay("8.8", [&](TFrmsk &f) { scan(f, aliCode); }), QDialog::Accepted);
    EXPECT_EQ(TFrmsk::instance().PayWallet, "zfb");

    // The provider's "busy, ask again" on an order it does not show: the order is not taken,
    // and stays open and watched (the request may still reach it).
    wx->nextMicropay(FakeWeChatPay::Micropay::SystemError);
    EXPECT_EQ(pay("8.8", [&](TFrmsk &f) {
                  scan(f, wxCode);
                  // The time in the message is worked out from the creation time in the journal:
                  // an order made at 09:30:00 blocks another scan for this bill until 09:33:00.
                  EXPECT_EQ(memo(f), "ResultCode:FAIL,ErrorCode:SYSTEMERROR, ErrorMsg：系统超时\n微信答复没有订单" + f.orderNumber() +
                                         "（ORDERNOTEXIST），顾客仍可能付款：程序继续查询该订单，" +
                                         QDateTime::fromString(orderjournal::find(f.orderNumber())->created, "yyyy-MM-dd HH:mm:ss")
                                             .addSecs(180) // a payment code lives three minutes
                                             .toString("HH:mm:ss") +
                                         "之前不能为这笔结帐再次扫码收款");
              }),
              QDialog::Rejected);
}

TEST_F(ScanDialogTest, ClosingWhileTheCustomerConfirmsCancelsTheOrder)
{
    // With polling that does not give up, the wait can end just by the cancel or by a payment, so
    // the test does not depend on how fast it runs.
    TKivTradeStateObserveThread::setTiming({10, TKivTradeStateObserveThread::Timing::UntilStopped}); // the customer takes their time
    // The reversal of a WeChat order is sent with the client certificate, so it is put in place
    // before the cancel needs it.
    installClientCert();
    wx->nextMicropay(FakeWeChatPay::Micropay::UserPaying, 100);
    EXPECT_EQ(pay("5", [&](TFrmsk &f) {
                  scan(f, wxCode);
                  QTest::mouseClick(f.form().btncancel, Qt::LeftButton);
              }),
              QDialog::Rejected);
    const QString first = TFrmsk::instance().orderNumber();
    EXPECT_EQ(wx->orderState(first), "REVOKED");
    const WxCall reverse = wx->calls("/secapi/pay/reverse").value(0);
    EXPECT_EQ(reverse.params.value("out_trade_no"), first);
    EXPECT_EQ(reverse.clientCert, "apiclient");

    // Paid in the meantime: closing takes it as the payment it is.
    wx->nextMicropay(FakeWeChatPay::Micropay::UserPaying, 100);
    // The order turns paid behind the dialog's back just before Escape. A cancel that ignored this
    // would lose a payment the customer has made, so the run must end as accepted.
    EXPECT_EQ(pay("5", [&](TFrmsk &f) {
                  scan(f, wxCode);
                  wx->setOrderState(f.orderNumber(), "SUCCESS");
                  QTest::keyClick(f.form().edtUserQrCode, Qt::Key_Escape);
              }),
              QDialog::Accepted);
    EXPECT_EQ(TFrmsk::instance().PayWallet, "wx");

    // Alipay closes the trade; the next use is not ended by the earlier one's thread.
    ali->nextPay(FakeAlipay::Pay::WaitBuyer, 100);
    // The thread object may be gone by the time it is looked at. QPointer then turns null, where a
    // plain pointer would dangle.
    QPointer<TKivTradeStateObserveThread> earlier;
    pay("5", [&](TFrmsk &f) {
        scan(f, aliCode);
        earlier = f.AlipayObserveThread;
        QTest::mouseClick(f.form().btncancel, Qt::LeftButton);
    });
    const QString trade = TFrmsk::instance().orderNumber();
    EXPECT_EQ(ali->tradeStatus(trade), "TRADE_CLOSED");
    EXPECT_EQ(ali->calls("alipay.trade.cancel").size(), 1);
    // Nothing is scanned in this run. It waits for the earlier thread to end and delivers what
    // that thread had queued; the dialog must still be visible, or a late result would close the
    // next customer's payment.
    EXPECT_EQ(pay("5", [&](TFrmsk &f) {
                  if (earlier) // else it has ended and delivered already
                      earlier->wait();
                  QCoreApplication::sendPostedEvents();
                  EXPECT_TRUE(f.isVisible());
              }),
              QDialog::Rejected);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(ScanDialogTest, AnOrderThatCannotBeCancelledIsNamedForTheCashier)
{
    TKivTradeStateObserveThread::setTiming({10, TKivTradeStateObserveThread::Timing::UntilStopped});
    wx->nextMicropay(FakeWeChatPay::Micropay::UserPaying, 100); // no client certificate installed
    pay("5", [&](TFrmsk &f) {
        scan(f, wxCode);
        QTest::mouseClick(f.form().btncancel, Qt::LeftButton);
    });
    const QString order = TFrmsk::instance().orderNumber();
    // Asserted because the next lines read the first message.
    ASSERT_EQ(messages().size(), 1);
    // The typed 5 appears as 5.00, and the number lets the cashier find the order at the provider.
    EXPECT_TRUE(messages()[0].startsWith("订单" + order + "（5.00元）未能撤销")) << messages()[0].toStdString();
    // The order is still open there and could yet be paid, which is why closing without a message
    // would be wrong.
    EXPECT_EQ(wx->orderState(order), "USERPAYING");
}

TEST_F(ScanDialogTest, TwoSubmissionsInOneSecondGetTwoOrderNumbers)
{
    // The refusal is signed and names an expired code, so it settles the first order. The dialog
    // may then take a second scan at once, unlike after an answer that leaves the order open.
    const QByteArray expired =
        wx->signedXml({{"return_code", "SUCCESS"}, {"result_code", "FAIL"}, {"err_code", "AUTHCODEEXPIRE"}, {"err_code_des", "二维码已过期"}});
    // The same answer is given to whatever request comes, so both submissions fail alike and just
    // their numbers differ.
    wx->setOverride([expired](const FakeRequest &) {
        FakeAnswer a;
        a.body = expired;
        return std::optional<FakeAnswer>(a);
    });
    pay("5", [&](TFrmsk &f) {
        scan(f, wxCode);
        EXPECT_EQ(memo(f), "ResultCode:FAIL,ErrorCode:AUTHCODEEXPIRE, ErrorMsg：二维码已过期");
        scan(f, wxCode);
    });
    const QList<WxCall> calls = wx->calls("/pay/micropay");
    ASSERT_EQ(calls.size(), 2);
    // The clock stands still here; the second number waits for the next second.
    const QString first = calls[0].params.value("out_trade_no"), second = calls[1].params.value("out_trade_no");
    EXPECT_TRUE(first.startsWith("WX_20261212093")) << first.toStdString();
    // Drops the three characters "WX_" and reads the rest as a time. Subtracting the digits would
    // go wrong at a full minute: 093059 and 093100 are one second apart, not 41.
    const auto stamp = [](const QString &no) { return QDateTime::fromString(no.mid(3), "yyyyMMddHHmmss"); };
    EXPECT_EQ(stamp(first).secsTo(stamp(second)), 1) << second.toStdString();
}

TEST_F(ScanDialogTest, RefundsGoToTheProviderOfTheOrderNumber)
{
    // The scanned text is the number of the paid order. Its prefix, ZFB_ or WX_, decides which
    // provider gets the refund.
    const auto refund = [&](const QString &amount, const QString &order) {
        return open(TFrmsk::refundCaption(), amount, [&](TFrmsk &f) {
            EXPECT_TRUE(f.form().lbltkts->isVisible());
            EXPECT_TRUE(f.form().mmotm->isVisible());
            scan(f, order);
        });
    };
    EXPECT_EQ(refund("3.5", "ZFB_20261201120000"), QDialog::Accepted);
    TFrmsk &f = TFrmsk::instance();
    EXPECT_EQ(f.PayWallet, "zfb");
    EXPECT_EQ(f.windowTitle(), "微信支付宝扫码收款"); // back in pay mode for the next opener
    const AliCall call = ali->calls("alipay.trade.refund").value(0);
    EXPECT_EQ(call.biz.value("refund_reason").toString(), "ZFBTK");
    EXPECT_EQ(call.biz.value("refund_amount").toDouble(), 3.5);
    EXPECT_TRUE(call.biz.value("out_request_no").toString().startsWith("ZFBTK_"));
    EXPECT_TRUE(voices.isEmpty());

    // A second part of the same bill refunded in the same second is a refund of its own.
    EXPECT_EQ(refund("1", "ZFB_20261201120000"), QDialog::Accepted);
    // Two refunds are counted because the finished first one does not lend its request number to
    // the second. Under a shared number the provider would take the second as a repeat and pay
    // nothing more.
    EXPECT_EQ(ali->refunds().size(), 2);

    // Without the client certificate the WeChat refund ends in a message. The same call goes
    // through once the certificate is installed.
    EXPECT_EQ(refund("3.5", "WX_20261201120000"), QDialog::Rejected);
    EXPECT_EQ(messages(), QStringList({"微信退款需要证书，请联系软件客服"}));
    installClientCert();
    EXPECT_EQ(refund("3.5", "WX_20261201120000"), QDialog::Accepted);
    const WxCall wxCall = wx->calls("/secapi/pay/refund").value(0);
    EXPECT_EQ(wxCall.clientCert, "apiclient");
    // WeChat Pay counts in fen, so 3.5 yuan are sent as 350, while Alipay got 3.5 above.
    EXPECT_EQ(wxCall.params.value("refund_fee"), "350");
    EXPECT_EQ(wxCall.params.value("total_fee"), "350");
    EXPECT_EQ(wxCall.params.value("op_user_id"), "QALMIR");
    EXPECT_TRUE(wxCall.params.value("out_refund_no").startsWith("WXTK_"));
    EXPECT_EQ(f.PayWallet, "wx");
}

// The provider pays a refund back, but what comes back is not its word on it: the refund stays
// open, and the cashier's repeat goes under the same number, so it is paid back once.
TEST_F(ScanDialogTest, ARefundWhoseOutcomeIsOpenIsRepeatedUnderItsOwnNumber)
{
    installClientCert();
    const auto body = [](const QByteArray &text) {
        FakeAnswer a;
        a.body = text;
        return std::optional<FakeAnswer>(a);
    };
    // The cases have order numbers of their own, so a refund left open by one cannot be picked up
    // by the next and the requests can be told apart.
    const struct {
        const char *what;
        QString order;
        std::optional<FakeAnswer> answer; // none: the connection breaks
    } cases[] = {
        {"WeChat Pay, the connection broken", "WX_20261201120000", std::nullopt},
        {"WeChat Pay, no return_code", "WX_20261201120001", body("<xml><error><![CDATA[gateway]]></error></xml>")},
        {"WeChat Pay, FAIL without a sign", "WX_20261201120002",
         body("<xml><return_code><![CDATA[FAIL]]></return_code><return_msg><![CDATA[系统繁忙]]></return_msg></xml>")},
        {"Alipay, no code", "ZFB_20261201120003", body(FakeAlipay::json("alipay.trade.refund", {{"msg", "Success"}}))},
        // A field given twice: neither a failure nor a success.
        {"WeChat Pay, result_code FAIL, then SUCCESS", "WX_20261201120004",
         body(wx->signedXml({{"return_code", "SUCCESS"}, {"result_code", "FAIL"}, {"err_code", "NOTENOUGH"}, {"result_code", "SUCCESS"},
                             {"out_trade_no", "WX_20261201120004"}}))},
        {"Alipay, code 10000, then 40004", "ZFB_20261201120005",
         body(R"({"alipay_trade_refund_response":{"code":"10000","msg":"Success","out_trade_no":"ZFB_20261201120005","fund_change":"Y",)"
              R"("refund_fee":2,"code":"40004","sub_code":"ACQ.TRADE_HAS_CLOSE","msg":"Business Failed"},"sign":"c2lnbg=="})")},
        {"Alipay, code 40004, then 10000", "ZFB_20261201120006",
         body(R"({"alipay_trade_refund_response":{"code":"40004","sub_code":"ACQ.TRADE_HAS_CLOSE","msg":"Business Failed",)"
              R"("code":"10000","out_trade_no":"ZFB_20261201120006","fund_change":"Y","refund_fee":2},"sign":"c2lnbg=="})")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const bool wechat = c.order.startsWith("WX_");
        // Just the next answer is lost or replaced, and the refund itself is carried out. The
        // repeat below therefore gets the fake's regular answer.
        wechat ? wx->loseNextRefundAnswer(c.answer) : ali->loseNextRefundAnswer(c.answer);
        // The repeat gives the same order and the same amount, as a cashier would who tries again.
        const auto refund = [&] { return open(TFrmsk::refundCaption(), "2", [&](TFrmsk &f) { scan(f, c.order); }); };
        // Collects the refund numbers sent for this order in the order of sending: the first try
        // is at index 0 and the repeat at index 1.
        const auto numbers = [&] {
            QStringList out;
            if (wechat)
                for (const WxCall &call : wx->calls("/secapi/pay/refund"))
                    if (call.params.value("out_trade_no") == c.order)
                        out << call.params.value("out_refund_no");
            if (!wechat)
                for (const AliCall &call : ali->calls("alipay.trade.refund"))
                    if (call.biz.value("out_trade_no").toString() == c.order)
                        out << call.biz.value("out_request_no").toString();
            return out;
        };
        EXPECT_EQ(refund(), QDialog::Rejected);
        ASSERT_EQ(numbers().size(), 1);
        // The journal keeps the refund as unknown, neither failed nor done. A refund written off
        // as failed would be tried again under a new number and paid twice.
        EXPECT_EQ(orderjournal::find(numbers()[0])->state, orderjournal::State::Unknown);
        EXPECT_EQ(refund(), QDialog::Accepted);
        ASSERT_EQ(numbers().size(), 2);
        EXPECT_EQ(numbers()[1], numbers()[0]);
    }
    // Seven cases send fourteen requests, but the fakes count seven refunds: four for the WX_
    // orders and three for the ZFB_ orders.
    EXPECT_EQ(wx->refunds().size(), 4); // each paid back once
    EXPECT_EQ(ali->refunds().size(), 3);
}

TEST_F(ScanDialogTest, IncompleteMerchantSettingsShowTheHintAndTheSettingsOpenFromTheDialog)
{
    // The setting is emptied before the dialog opens, because the script looks for the hint as
    // soon as it is shown.
    writeSys("zfbid", "");
    // The button opens the settings as a dialog on top of this one, so its script must be in place
    // before the click.
    ui->dialogs["Tfrmskpz"] = [](QDialog &d) {
        auto &s = static_cast<Tfrmskpz &>(d);
        EXPECT_EQ(s.windowTitle(), "商家扫码收款配置");
        return QDialog::Rejected;
    };
    pay("5", [&](TFrmsk &f) {
        EXPECT_TRUE(f.form().Labts->isVisible());
        EXPECT_FALSE(f.form().lbltkts->isVisible());
        QTest::mouseClick(f.form().btn2, Qt::LeftButton);
    });
    // Shows that the settings dialog did open; the check inside its script would not be missed if
    // it had never run.
    EXPECT_TRUE(ui->texts().contains("Tfrmskpz"));
}

// While the customer confirms, a moving bar and the seconds counted show that the dialog
// waits; a focused "取消" cancels and never submits the scanned code.
TEST_F(ScanDialogTest, TheWaitIsShownAndAFocusedCancelNeverCharges)
{
    TKivTradeStateObserveThread::setTiming({10, TKivTradeStateObserveThread::Timing::UntilStopped}); // the customer takes their time
    installClientCert();
    // The time is fixed so that the seconds shown follow from Clock::advance and not from how long
    // the test takes.
    Clock::setNow(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
    wx->nextMicropay(FakeWeChatPay::Micropay::UserPaying, 100);
    EXPECT_EQ(pay("5", [&](TFrmsk &f) {
                  EXPECT_FALSE(f.form().pbWaiting->isVisible());
                  scan(f, wxCode);
                  EXPECT_TRUE(f.form().pbWaiting->isVisible());
                  EXPECT_EQ(f.form().pbWaiting->maximum(), 0); // a bar that moves by itself
                  EXPECT_EQ(f.form().lblWaiting->text(), "已等待0秒");
                  // The counter's timer, beaten by hand three seconds later.
                  Clock::advance(3);
                  auto *ticker = f.findChild<QTimer *>("WaitTicker");
                  // A failed assertion leaves just this lambda. The dialog then ends without a
                  // cancel, and the checks after it still run.
                  ASSERT_TRUE(ticker && ticker->isActive());
                  // The timeout signal of QTimer is private and cannot be emitted from here, so it
                  // is invoked by name. No real second has to pass.
                  QMetaObject::invokeMethod(ticker, "timeout");
                  EXPECT_EQ(f.form().lblWaiting->text(), "已等待3秒");
                  f.form().btncancel->setFocus();
                  // Enter usually submits the scanned code. With the focus on the cancel button it
                  // must press that button.
                  QTest::keyClick(f.form().btncancel, Qt::Key_Return);
              }),
              QDialog::Rejected);
    EXPECT_FALSE(TFrmsk::instance().form().pbWaiting->isVisible());
    EXPECT_EQ(wx->orderState(TFrmsk::instance().orderNumber()), "REVOKED");

    // Enter on a focused cancel with a code scanned sends nothing.
    const int micropays = wx->calls("/pay/micropay").size();
    EXPECT_EQ(pay("5", [&](TFrmsk &f) {
                  // The code is filled in without Enter, so there is something to charge when
                  // Enter reaches the cancel button.
                  f.form().edtUserQrCode->setText(wxCode);
                  f.form().btncancel->setFocus();
                  QTest::keyClick(f.form().btncancel, Qt::Key_Return);
              }),
              QDialog::Rejected);
    EXPECT_EQ(wx->calls("/pay/micropay").size(), micropays);
    // Takes back the time fixed above, so that it does not carry over into later tests.
    Clock::setNow({});
}
