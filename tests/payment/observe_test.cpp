// The polling threads against the fakes, with fast waits. Each thread is waited for to its
// end, and what it delivered is then let through to the main thread.
#include "payfixture.h"
#include "payment/kivexception.h"
#include "payment/kivobserve.h"
#include "payment/scanpay.h"
#include "platform/settings.h"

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
    // Waits for the thread to end and lets its delivery run.
    static void finish(TKivTradeStateObserveThread &t)
    {
        t.wait();
        QCoreApplication::sendPostedEvents();
    }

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
    finish(t);
    ASSERT_EQ(d.count, 1);
    EXPECT_EQ(d.result, "SUCCESS");
    EXPECT_EQ(d.no, "WX_1");
    EXPECT_TRUE(d.onMainThread);
    EXPECT_EQ(wx->calls("/pay/orderquery").size(), 3);
}

// An order the provider says it does not have may still come to it (the request on its way,
// or an answer that contradicts an earlier one), and one it has taken (ACCEPT) is not paid
// yet: neither is a final state, nor is a failed query. Polling goes on until the budget.
TEST_F(ObserveTest, FailedQueriesAndOrdersNotThereYetAreIgnoredUntilTheBudgetIsSpent)
{
    Delivery d;
    TKivWeiXinTradeStateObserveThread t(wxApp(), "WX_unknown", recorder(d), 3);
    t.start();
    finish(t);
    EXPECT_EQ(d.result, "timeout");
    EXPECT_EQ(wx->calls("/pay/orderquery").size(), 3);

    wx->setOrderState("WX_accepted", "ACCEPT");
    Delivery accepted;
    TKivWeiXinTradeStateObserveThread taken(wxApp(), "WX_accepted", recorder(accepted), 3);
    taken.start();
    finish(taken);
    EXPECT_EQ(accepted.result, "timeout");

    Delivery a;
    TKivAlipayTradeStateObserveThread missing(aliApp(), "ZFB_none", recorder(a), 3);
    missing.start();
    finish(missing);
    EXPECT_EQ(a.result, "timeout");
    EXPECT_EQ(ali->calls("alipay.trade.query").size(), 3);
}

TEST_F(ObserveTest, AStoppedThreadDeliversOnlyUserTerminate)
{
    // Stopped while it waits: the wait ends at once.
    TKivTradeStateObserveThread::setTiming({10, TKivTradeStateObserveThread::Timing::UntilStopped});
    Delivery waiting;
    TKivWeiXinTradeStateObserveThread idle(wxApp(), "WX_1", recorder(waiting), 100);
    idle.start();
    idle.Terminate();
    finish(idle);
    EXPECT_EQ(waiting.result, "userTerminate");
    EXPECT_TRUE(wx->calls("/pay/orderquery").isEmpty());

    // Stopped after its query found the order paid, before the result reached the main
    // thread: the payment is not delivered.
    TKivTradeStateObserveThread::setTiming({1, 1});
    waitingWxOrder("WX_2", 0);
    Delivery late;
    TKivWeiXinTradeStateObserveThread found(wxApp(), "WX_2", recorder(late), 100);
    found.start();
    found.wait();
    EXPECT_EQ(late.count, 0);
    found.Terminate();
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(late.count, 1);
    EXPECT_EQ(late.result, "userTerminate");
    EXPECT_EQ(wx->orderState("WX_2"), "SUCCESS");
}
