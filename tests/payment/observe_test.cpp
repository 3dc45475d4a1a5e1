// The polling threads against the fakes, with fast waits.
#include "payfixture.h"
#include "payment/kivexception.h"
#include "payment/kivobserve.h"
#include "payment/scanpay.h"
#include "platform/settings.h"
#include "support/httpserver.h"

#include <QCoreApplication>
#include <QThread>

class ObserveTest : public PayTest {
protected:
    struct Delivery {
        QString no, result;
        bool onMainThread = false;
        int count = 0;
    };
    TKivTradeStateObserveThread::TradeStateCallback recorder(Delivery &d)
    {
        return [&d](const QString &no, const QString &result) {
            d.no = no;
            d.result = result;
            d.onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            ++d.count;
        };
    }
    TKivWXApplication wxApp() const { return scanpay::wxApplication(scanpay::Settings::read(IniFile()), false); }
    TKivAlipayPayApplication aliApp() const { return scanpay::alipayApplication(scanpay::Settings::read(IniFile())); }

    // Makes an order waiting for the customer through a micropay.
    void waitingWxOrder(const QString &no, int queriesBeforePaid)
    {
        wx->nextMicropay(FakeWeChatPay::Micropay::UserPaying, queriesBeforePaid);
        TKivWXMicropayRequst r;
        r.out_trade_no = no;
        r.body = "商品";
        r.spbill_create_ip = "192.168.1.20";
        r.auth_code = "134567890123456789";
        r.total_fee = 100;
        EXPECT_THROW(wxApp().ExecuteTyped<TKivWXMicropayResponse>(r), EKivWXResultException);
    }
};

TEST_F(ObserveTest, AWaitingOrderIsWatchedUntilPaidAndTheResultArrivesOnTheMainThread)
{
    waitingWxOrder("WX_1", 2);
    Delivery d;
    TKivWeiXinTradeStateObserveThread t(wxApp(), "WX_1", recorder(d), 100);
    t.start();
    ASSERT_TRUE(waitFor([&] { return d.count > 0; }));
    EXPECT_EQ(d.result, "SUCCESS");
    EXPECT_EQ(d.no, "WX_1");
    EXPECT_TRUE(d.onMainThread);
    EXPECT_EQ(wx->calls("/pay/orderquery").size(), 3);

    // Alipay: a trade that does not exist is a final state.
    Delivery a;
    TKivAlipayTradeStateObserveThread missing(aliApp(), "ZFB_none", recorder(a), 100);
    missing.start();
    ASSERT_TRUE(waitFor([&] { return a.count > 0; }));
    EXPECT_EQ(a.result, "ACQ.TRADE_NOT_EXIST");
}

TEST_F(ObserveTest, FailedQueriesAreIgnoredUntilTheBudgetIsSpent)
{
    // WeChat Pay answers a query for an unknown order with a failure: polling goes on.
    Delivery d;
    TKivWeiXinTradeStateObserveThread t(wxApp(), "WX_unknown", recorder(d), 3);
    t.start();
    ASSERT_TRUE(waitFor([&] { return d.count > 0; }));
    EXPECT_EQ(d.result, "timeout");
    EXPECT_EQ(wx->calls("/pay/orderquery").size(), 3);
}

TEST_F(ObserveTest, AStoppedThreadDeliversOnlyUserTerminate)
{
    // Stopped while it waits: the wait ends at once.
    TKivTradeStateObserveThread::setTiming({10, 60000});
    Delivery waiting;
    TKivWeiXinTradeStateObserveThread idle(wxApp(), "WX_1", recorder(waiting), 100);
    idle.start();
    idle.Terminate();
    ASSERT_TRUE(waitFor([&] { return waiting.count > 0; }, 3000));
    EXPECT_EQ(waiting.result, "userTerminate");

    // Stopped after its query found the order paid, before the result reached the main
    // thread: the payment is not delivered.
    TKivTradeStateObserveThread::setTiming({1, 1});
    waitingWxOrder("WX_2", 0);
    Delivery late;
    TKivWeiXinTradeStateObserveThread found(wxApp(), "WX_2", recorder(late), 100);
    found.start();
    ASSERT_TRUE(found.wait(5000));
    EXPECT_EQ(late.count, 0);
    found.Terminate();
    ASSERT_TRUE(waitFor([&] { return late.count > 0; }));
    EXPECT_EQ(late.result, "userTerminate");
    EXPECT_EQ(wx->orderState("WX_2"), "SUCCESS");
}
