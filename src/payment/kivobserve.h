// The trade-state polling threads: when the customer still has to confirm a scanned payment,
// a thread asks the provider for the order's state at fixed intervals until the state is
// final, the query budget is spent or it is told to stop, and reports one result text.
// The result is delivered on the main thread only, and a thread asked to stop delivers
// "userTerminate" whatever it found.
#pragma once
#include "payment/kivalipay.h"
#include "payment/kivwx.h"

#include <QThread>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class TKivTradeStateObserveThread : public QThread {
    Q_OBJECT
public:
    // Called on the main thread with the order number and the result text.
    using TradeStateCallback = std::function<void(const QString &outTradeNo, const QString &result)>;

    // The waits of every thread: before the first round, and before each query.
    struct Timing {
        int firstWaitMs = 2000;
        int intervalMs = 5000;
        // As an interval: no query at all, the thread waits until it is stopped (tests whose
        // customer takes their time).
        static constexpr int UntilStopped = -1;
    };
    static Timing timing();
    static void setTiming(const Timing &timing); // tests poll fast, or not at all

    // Made on the main thread; runs when started.
    TKivTradeStateObserveThread(const QString &outTradeNo, TradeStateCallback callback, int queryBudget);
    // Asks the thread to stop and waits for it (the subclasses do so first, while their
    // query still has what it reads).
    ~TKivTradeStateObserveThread() override;

    // The stop request; call on the main thread. Waits end at once.
    void Terminate();
    bool terminated() const { return m_stop->load(); }

    QString outTradeNo() const { return m_outTradeNo; }
    int queryBudget() const { return m_budget; }
    // The result once delivered.
    QString resultText() const { return m_result; }

protected:
    enum class Answer { Final, Pending, Failed, VerifyFailed };
    // One query: the state read, and how it counts.
    virtual Answer query(QString &state) = 0;
    void run() override;

private:
    bool pause(int ms); // false when a stop was requested; below 0: waits for the stop
    void deliver(const QString &result);

    QString m_outTradeNo;
    TradeStateCallback m_callback;
    int m_budget;
    QString m_result;
    std::shared_ptr<std::atomic<bool>> m_stop = std::make_shared<std::atomic<bool>>(false);
    std::mutex m_mutex;
    std::condition_variable m_wake;
};

class TKivWeiXinTradeStateObserveThread : public TKivTradeStateObserveThread {
public:
    // expectedFen: the amount of the order (its success is taken for that amount only);
    // below 0, any amount.
    TKivWeiXinTradeStateObserveThread(const TKivWXApplication &app, const QString &outTradeNo, TradeStateCallback callback,
                                      int queryBudget, qint64 expectedFen = -1);
    ~TKivWeiXinTradeStateObserveThread() override;

protected:
    Answer query(QString &state) override;

private:
    const TKivWXApplication m_app;
    const qint64 m_fen;
};

class TKivAlipayTradeStateObserveThread : public TKivTradeStateObserveThread {
public:
    TKivAlipayTradeStateObserveThread(const TKivAlipayPayApplication &app, const QString &outTradeNo,
                                      TradeStateCallback callback, int queryBudget, qint64 expectedFen = -1);
    ~TKivAlipayTradeStateObserveThread() override;

protected:
    Answer query(QString &state) override;

private:
    const TKivAlipayPayApplication m_app;
    const qint64 m_fen;
};
