#include "payment/orderwatch.h"

#include "payment/busycall.h"
#include "payment/scanpay.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/settings.h"
#include "widgets/inputpause.h"
#include "widgets/uiservices.h"
#include "widgets/workhold.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <cstdio>
#include <deque>

namespace orderwatch {

namespace {

using orderjournal::Order;
using orderjournal::State;

QThreadPool &pool()
{
    static QThreadPool *p = [] {
        auto *created = new QThreadPool;
        created->setMaxThreadCount(1);
        return created;
    }();
    return *p;
}

QString &inHand()
{
    static QString number;
    return number;
}

bool scanWaiting = false;

struct Found {
    QString number;
    scanpay::OrderProbe probe;
};

// Writes what the providers said; gives the orders it moved from open to paid.
std::vector<QString> apply(const std::vector<Found> &found)
{
    std::vector<QString> nowPaid;
    for (const Found &f : found) {
        try {
            switch (f.probe.state) {
            case scanpay::OrderState::Paid: {
                const std::optional<Order> before = orderjournal::find(f.number);
                orderjournal::setState(f.number, State::Paid, f.probe.status);
                if (before && orderjournal::mayStillBePaid(before->state))
                    nowPaid.push_back(f.number);
                break;
            }
            case scanpay::OrderState::NotPaid:
                orderjournal::setState(f.number, State::Closed, f.probe.status);
                break;
            case scanpay::OrderState::Waiting:
                orderjournal::setState(f.number, State::Waiting, f.probe.status);
                break;
            case scanpay::OrderState::NotFound:
                // The provider shows no such order: it may still come. Open, with its word.
                orderjournal::setState(f.number, State::Unknown, f.probe.status);
                break;
            case scanpay::OrderState::Unknown:
                break; // asked again next time
            }
        } catch (const AppError &e) {
            std::fprintf(stderr, "scan order %s: %s\n", qPrintable(f.number), e.what());
        }
    }
    return nowPaid;
}

std::vector<Order> unrecordedNow()
{
    try {
        return orderjournal::unrecorded();
    } catch (const AppError &e) {
        std::fprintf(stderr, "scan orders: %s\n", e.what());
        return {};
    }
}

using Done = std::function<void(const std::vector<Order> &unrecorded)>;

// A check the providers have answered, to be written on the main thread.
struct Answered {
    std::vector<Found> found;
    QPointer<QObject> target;
    Done done;
    bool tellPaid = false; // the watch tells of the orders it finds paid
};

// Checks answered while timed work was held, oldest first.
std::deque<Answered> &kept()
{
    static std::deque<Answered> answers;
    return answers;
}

class Watch;
QPointer<Watch> &watch()
{
    static QPointer<Watch> w;
    return w;
}

void write(const Answered &a);

// Writes the checks answered during a hold, unless one still stands.
void writeKept()
{
    while (!kept().empty() && !workhold::held()) {
        const Answered a = std::move(kept().front());
        kept().pop_front();
        write(a);
    }
}

void resume();

// Asks for a turn once the hold that keeps the watch's work has ended (once; without a hold
// of its own, a transaction ends at the watch's next beat).
void resumeAfterHold()
{
    static bool asked = false;
    if (!asked)
        asked = workhold::whenReleased(QCoreApplication::instance(), [] {
            asked = false;
            resume();
        });
}

void answered(Answered a)
{
    if (workhold::held()) {
        kept().push_back(std::move(a));
        resumeAfterHold();
        return;
    }
    writeKept();
    write(a);
}

// Starts a check; false when the journal could not be read (nothing is called then).
bool runCheck(QObject *context, Done done, bool everyOrder)
{
    std::vector<Order> open;
    try {
        open = everyOrder ? orderjournal::openOrders() : orderjournal::watchedOrders();
    } catch (const AppError &e) {
        std::fprintf(stderr, "scan orders: %s\n", e.what());
        return false;
    }
    // The order the scan-to-pay dialog has in hand is its own to ask about.
    std::erase_if(open, [](const Order &o) { return !inHand().isEmpty() && o.number == inHand(); });
    Answered answer{{}, QPointer<QObject>(context), std::move(done), !everyOrder};
    QCoreApplication *app = QCoreApplication::instance();
    if (open.empty()) {
        QMetaObject::invokeMethod(app, [answer] { answered(answer); }, Qt::QueuedConnection);
        return true;
    }
    const scanpay::Settings settings = scanpay::Settings::read(IniFile());
    pool().start([open, settings, answer, app]() mutable {
        for (const Order &o : open) {
            const bool wx = scanpay::walletOfOrderNumber(o.number) != scanpay::Wallet::Zfb && o.wallet != QLatin1String("zfb");
            const scanpay::OrderProbe p =
                wx ? (settings.missingWx().isEmpty() ? scanpay::probeWxOrder(scanpay::wxApplication(settings, true), o.number, o.fen)
                                                     : scanpay::OrderProbe{})
                   : (settings.missingAlipay().isEmpty()
                          ? scanpay::probeAlipayOrder(scanpay::alipayApplication(settings), o.number, o.fen)
                          : scanpay::OrderProbe{});
            answer.found.push_back({o.number, p});
        }
        QMetaObject::invokeMethod(app, [answer] { answered(answer); }, Qt::QueuedConnection);
    });
    return true;
}

// The watch: a timer of one second, a check every WatchSeconds of the clock, and the orders
// found paid waiting to be told.
class Watch : public QObject {
public:
    Watch(QObject *parent, bool ownTimer) : QObject(parent)
    {
        if (ownTimer) {
            auto *timer = new QTimer(this);
            timer->setInterval(1000);
            connect(timer, &QTimer::timeout, this, [this] { beat(); });
            timer->start();
        }
        m_next = Clock::now().addSecs(WatchSeconds);
    }

    void beat()
    {
        try {
            if (workhold::held()) {
                resumeAfterHold();
                return;
            }
            writeKept();
            const QDateTime now = Clock::now();
            // A clock set back starts the wait afresh.
            if (!m_next.isValid() || now.secsTo(m_next) > WatchSeconds)
                m_next = now.addSecs(WatchSeconds);
            if (!m_checking && now >= m_next) {
                m_next = now.addSecs(WatchSeconds);
                m_checking = runCheck(this, [this](const std::vector<Order> &) { m_checking = false; }, false);
            }
            tell();
        } catch (const std::exception &e) {
            std::fprintf(stderr, "scan orders: %s\n", e.what());
        }
    }

    void found(const std::vector<QString> &paid)
    {
        for (const QString &number : paid)
            if (!m_toTell.contains(number))
                m_toTell << number;
        tell();
    }

private:
    // Tells the cashier of the orders found paid, unless a provider call, a pause, a hold or a
    // window waiting for a scanned code keeps the windows (then at a later beat): a message
    // over the scan-to-pay dialog would take the keys of the code being scanned. Only those
    // still paid and not offered or taken since.
    void tell()
    {
        if (m_toTell.isEmpty() || m_telling || busycall::active() || inputpause::active() || workhold::held() || scanWaiting)
            return;
        std::vector<Order> paid;
        try {
            for (const QString &number : std::as_const(m_toTell))
                if (const std::optional<Order> o = orderjournal::find(number))
                    if (o->state == State::Paid && !o->offered && o->number != inHand())
                        paid.push_back(*o);
        } catch (const AppError &e) {
            std::fprintf(stderr, "scan orders: %s\n", e.what());
            return; // told at a later beat
        }
        m_toTell.clear();
        if (paid.empty())
            return;
        QStringList lines{QStringLiteral("顾客已为下面的扫码订单付款，这笔款项还没有入帐：")};
        for (const Order &o : paid)
            lines << orderjournal::describe(o);
        lines << QStringLiteral("下次为同一用途、会员卡号和金额扫码收款时，程序会提示用这笔款项付款；"
                                "也可以在扫码收款窗口的“待处理订单”中退款或标记已处理。");
        m_telling = true;
        ui::showMessage(lines.join(QLatin1Char('\n')), QStringLiteral("提示"));
        m_telling = false;
    }

    QDateTime m_next;
    bool m_checking = false;
    bool m_telling = false;
    QStringList m_toTell;
};

void write(const Answered &a)
{
    const std::vector<QString> nowPaid = apply(a.found);
    if (a.tellPaid && !nowPaid.empty())
        if (Watch *w = watch().data())
            w->found(nowPaid);
    if (a.target && a.done)
        a.done(unrecordedNow());
}

void resume()
{
    writeKept();
    if (Watch *w = watch().data())
        w->beat();
}

}

void checkOpenOrders(QObject *context, std::function<void(const std::vector<Order> &)> done, bool everyOrder)
{
    runCheck(context, std::move(done), everyOrder);
}

void waitIdle()
{
    pool().waitForDone();
    QCoreApplication::sendPostedEvents();
    writeKept();
}

void waitForAnswers() { pool().waitForDone(); }

void startWatching(QObject *context, bool ownTimer)
{
    delete watch().data();
    watch() = new Watch(context, ownTimer);
}

void tick()
{
    if (Watch *w = watch().data())
        w->beat();
}

void setScanWaiting(bool waiting) { scanWaiting = waiting; }

void setInHand(const QString &number) { inHand() = number; }

}
