#include "payment/orderwatch.h"

#include "payment/busycall.h"
#include "payment/scanpay.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/settings.h"
#include "widgets/inputpause.h"
#include "widgets/uiservices.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <cstdio>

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

using Done = std::function<void(const std::vector<Order> &unrecorded, const std::vector<QString> &nowPaid)>;

// Starts a check; false when the journal could not be read (nothing is called then).
bool runCheck(QObject *context, Done done)
{
    std::vector<Order> open;
    try {
        open = orderjournal::openOrders();
    } catch (const AppError &e) {
        std::fprintf(stderr, "scan orders: %s\n", e.what());
        return false;
    }
    // The order the scan-to-pay dialog has in hand is its own to ask about.
    std::erase_if(open, [](const Order &o) { return !inHand().isEmpty() && o.number == inHand(); });
    QPointer<QObject> target(context);
    if (open.empty()) {
        QMetaObject::invokeMethod(
            context, [target, done] { if (target && done) done(unrecordedNow(), {}); }, Qt::QueuedConnection);
        return true;
    }
    const scanpay::Settings settings = scanpay::Settings::read(IniFile());
    QCoreApplication *app = QCoreApplication::instance();
    pool().start([open, settings, target, done, app] {
        std::vector<Found> found;
        for (const Order &o : open) {
            const bool wx = scanpay::walletOfOrderNumber(o.number) != scanpay::Wallet::Zfb && o.wallet != QLatin1String("zfb");
            const scanpay::OrderProbe p =
                wx ? (settings.missingWx().isEmpty() ? scanpay::probeWxOrder(scanpay::wxApplication(settings, true), o.number, o.fen)
                                                     : scanpay::OrderProbe{})
                   : (settings.missingAlipay().isEmpty()
                          ? scanpay::probeAlipayOrder(scanpay::alipayApplication(settings), o.number, o.fen)
                          : scanpay::OrderProbe{});
            found.push_back({o.number, p});
        }
        QMetaObject::invokeMethod(
            app,
            [found, target, done] {
                const std::vector<QString> nowPaid = apply(found);
                if (target && done)
                    done(unrecordedNow(), nowPaid);
            },
            Qt::QueuedConnection);
    });
    return true;
}

// The watch: a timer of one second, a check every WatchSeconds of the clock, and the orders
// found paid waiting to be told.
class Watch : public QObject {
public:
    explicit Watch(QObject *parent) : QObject(parent), m_timer(new QTimer(this))
    {
        m_timer->setInterval(1000);
        connect(m_timer, &QTimer::timeout, this, [this] { beat(); });
        m_timer->start();
        m_next = Clock::now().addSecs(WatchSeconds);
    }

    void beat()
    {
        try {
            const QDateTime now = Clock::now();
            // A clock set back starts the wait afresh.
            if (!m_next.isValid() || now.secsTo(m_next) > WatchSeconds)
                m_next = now.addSecs(WatchSeconds);
            if (!m_checking && now >= m_next) {
                m_next = now.addSecs(WatchSeconds);
                m_checking = runCheck(this, [this](const std::vector<Order> &, const std::vector<QString> &nowPaid) {
                    m_checking = false;
                    for (const QString &number : nowPaid)
                        m_toTell << number;
                    tell();
                });
            }
            tell();
        } catch (const std::exception &e) {
            std::fprintf(stderr, "scan orders: %s\n", e.what());
        }
    }

private:
    // Tells the cashier of the orders found paid, unless a provider call or a pause holds the
    // windows (then at a later beat). Only those still paid and not offered or taken since.
    void tell()
    {
        if (m_toTell.isEmpty() || m_telling || busycall::active() || inputpause::active())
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

    QTimer *m_timer;
    QDateTime m_next;
    bool m_checking = false;
    bool m_telling = false;
    QStringList m_toTell;
};

QPointer<Watch> &watch()
{
    static QPointer<Watch> w;
    return w;
}

}

void checkOpenOrders(QObject *context, std::function<void(const std::vector<Order> &)> done)
{
    runCheck(context, [done](const std::vector<Order> &unrecorded, const std::vector<QString> &) {
        if (done)
            done(unrecorded);
    });
}

void waitIdle()
{
    pool().waitForDone();
    QCoreApplication::sendPostedEvents();
}

void startWatching(QObject *context)
{
    delete watch().data();
    watch() = new Watch(context);
}

void tick()
{
    if (Watch *w = watch().data())
        w->beat();
}

void setInHand(const QString &number) { inHand() = number; }

}
