/*
 * Watches one order from a worker thread and turns what the provider answers into a single result
 * text. run() alternates interruptible waits with the virtual query(), in which each subclass
 * probes its provider through scanpay and reduces the outcome to an Answer. Owner and worker meet
 * at the stop flag, which ends a wait early and is looked at again when the result is delivered
 * through the main thread's event queue. A subclass has to stop and join the thread in its own
 * destructor, before its members go.
 */
#include "payment/kivobserve.h"

#include "payment/kivexception.h"
#include "payment/scanpay.h"

#include <QMetaObject>
#include <QPointer>
#include <chrono>

namespace {
// Guards currentTiming, since setTiming may write it while a starting thread copies it in run().
std::mutex timingMutex;
TKivTradeStateObserveThread::Timing currentTiming;
}

TKivTradeStateObserveThread::Timing TKivTradeStateObserveThread::timing()
{
    std::lock_guard lock(timingMutex);
    return currentTiming;
}

void TKivTradeStateObserveThread::setTiming(const Timing &t)
{
    std::lock_guard lock(timingMutex);
    currentTiming = t;
}

TKivTradeStateObserveThread::TKivTradeStateObserveThread(const QString &outTradeNo, TradeStateCallback callback, int queryBudget)
    : m_outTradeNo(outTradeNo), m_callback(std::move(callback)), m_budget(queryBudget)
{
}

TKivTradeStateObserveThread::~TKivTradeStateObserveThread()
{
    // A subclass destructor has already done both steps; repeating them is harmless, as wait()
    // returns at once for a thread that has finished or never started.
    Terminate();
    QThread::wait();
}

void TKivTradeStateObserveThread::Terminate()
{
    {
        // The flag is set under the mutex so that it cannot change between a waiter's test of it
        // and its going to sleep; otherwise the wake-up could be missed and the wait run its full
        // time.
        std::lock_guard lock(m_mutex);
        m_stop->store(true);
    }
    m_wake.notify_all();
}

bool TKivTradeStateObserveThread::pause(int ms)
{
    std::unique_lock lock(m_mutex);
    // The predicate is tested before sleeping too, so a stop requested earlier ends the wait at
    // once, and a spurious wake-up does not.
    if (ms < 0)
        m_wake.wait(lock, [this] { return m_stop->load(); });
    else
        m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop->load(); });
    return !m_stop->load();
}

void TKivTradeStateObserveThread::run()
{
    // One copy for the whole run: a later setTiming affects only threads that have not reached
    // this line.
    const Timing t = timing();
    QString result;
    if (pause(t.firstWaitMs)) {
        // The interval also precedes the first query: with 2000 and 5000 ms the queries start no
        // earlier than 7 s, 12 s, 17 s and so on. A budget of 0 gives "timeout" after the first
        // wait alone.
        for (int round = 0; round < m_budget && result.isEmpty(); ++round) {
            if (!pause(t.intervalMs))
                break;
            QString state;
            switch (query(state)) {
            case Answer::Final:
                result = state;
                break;
            case Answer::VerifyFailed:
                result = QStringLiteral("failVerify");
                break;
            case Answer::Pending:
            // Both use up a round of the budget; the state text read is dropped.
            case Answer::Failed:
                break;
            }
        }
    }
    if (result.isEmpty())
        result = m_stop->load() ? QStringLiteral("userTerminate") : QStringLiteral("timeout");
    deliver(result);
}

void TKivTradeStateObserveThread::deliver(const QString &result)
{
    // This object lives on the main thread: the call runs there, after the stop requests
    // made before it, and not at all once the object is gone.
    QMetaObject::invokeMethod(
        this,
        [this, result, stop = m_stop] {
            // The flag is read again at delivery: if a query found the order paid but Terminate()
            // ran before this queued call, the result is still "userTerminate".
            m_result = stop->load() ? QStringLiteral("userTerminate") : result;
            if (m_callback)
                m_callback(m_outTradeNo, m_result);
        },
        Qt::QueuedConnection);
}

TKivWeiXinTradeStateObserveThread::TKivWeiXinTradeStateObserveThread(const TKivWXApplication &app, const QString &outTradeNo,
                                                                     TradeStateCallback callback, int queryBudget, qint64 expectedFen)
    : TKivTradeStateObserveThread(outTradeNo, std::move(callback), queryBudget), m_app(app), m_fen(expectedFen)
{
}

TKivWeiXinTradeStateObserveThread::~TKivWeiXinTradeStateObserveThread()
{
    // Must happen here, not only in the base: query() reads m_app and m_fen, which are destroyed
    // before the base destructor runs.
    Terminate();
    QThread::wait();
}

// An answer counts only when it is for this order and amount, in a state the provider
// gives; anything else is a failed query, never shown and never ending the watch. Neither is
// an answer that the provider has no such order: the order was sent, and may still come.
TKivTradeStateObserveThread::Answer TKivWeiXinTradeStateObserveThread::query(QString &state)
{
    const scanpay::OrderProbe probe = scanpay::probeWxOrder(m_app, outTradeNo(), m_fen);
    switch (probe.state) {
    case scanpay::OrderState::Paid:
    case scanpay::OrderState::NotPaid:
        state = probe.status;
        return Answer::Final;
    case scanpay::OrderState::Waiting:
        state = probe.status;
        return Answer::Pending;
    case scanpay::OrderState::NotFound:
    case scanpay::OrderState::Unknown:
        break;
    }
    return Answer::Failed;
}

TKivAlipayTradeStateObserveThread::TKivAlipayTradeStateObserveThread(const TKivAlipayPayApplication &app,
                                                                     const QString &outTradeNo, TradeStateCallback callback,
                                                                     int queryBudget, qint64 expectedFen)
    : TKivTradeStateObserveThread(outTradeNo, std::move(callback), queryBudget), m_app(app), m_fen(expectedFen)
{
}

TKivAlipayTradeStateObserveThread::~TKivAlipayTradeStateObserveThread()
{
    Terminate();
    QThread::wait();
}

TKivTradeStateObserveThread::Answer TKivAlipayTradeStateObserveThread::query(QString &state)
{
    const scanpay::OrderProbe probe = scanpay::probeAlipayOrder(m_app, outTradeNo(), m_fen);
    // Tested before the state, because a failed verification ends the watch with "failVerify"
    // instead of costing one round.
    if (probe.verifyFailed)
        return Answer::VerifyFailed;
    switch (probe.state) {
    case scanpay::OrderState::Paid:
    case scanpay::OrderState::NotPaid:
        state = probe.status;
        return Answer::Final;
    case scanpay::OrderState::Waiting:
        state = probe.status;
        return Answer::Pending;
    case scanpay::OrderState::NotFound:
    case scanpay::OrderState::Unknown:
        break;
    }
    return Answer::Failed;
}
