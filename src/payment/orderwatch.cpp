#include "payment/orderwatch.h"

#include "payment/scanpay.h"
#include "platform/errors.h"
#include "platform/settings.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <cstdio>

namespace orderwatch {

namespace {

QThreadPool &pool()
{
    static QThreadPool *p = [] {
        auto *created = new QThreadPool;
        created->setMaxThreadCount(1);
        return created;
    }();
    return *p;
}

struct Found {
    QString number;
    scanpay::OrderProbe probe;
};

void apply(const std::vector<Found> &found)
{
    using orderjournal::State;
    for (const Found &f : found) {
        try {
            switch (f.probe.state) {
            case scanpay::OrderState::Paid:
                orderjournal::setState(f.number, State::Paid, f.probe.status);
                break;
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
}

std::vector<orderjournal::Order> unrecordedNow()
{
    try {
        return orderjournal::unrecorded();
    } catch (const AppError &e) {
        std::fprintf(stderr, "scan orders: %s\n", e.what());
        return {};
    }
}

}

void checkOpenOrders(QObject *context, std::function<void(const std::vector<orderjournal::Order> &)> done)
{
    std::vector<orderjournal::Order> open;
    try {
        open = orderjournal::openOrders();
    } catch (const AppError &e) {
        std::fprintf(stderr, "scan orders: %s\n", e.what());
        return;
    }
    QPointer<QObject> target(context);
    if (open.empty()) {
        QMetaObject::invokeMethod(
            context, [target, done] { if (target && done) done(unrecordedNow()); }, Qt::QueuedConnection);
        return;
    }
    const scanpay::Settings settings = scanpay::Settings::read(IniFile());
    QCoreApplication *app = QCoreApplication::instance();
    pool().start([open, settings, target, done, app] {
        std::vector<Found> found;
        for (const orderjournal::Order &o : open) {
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
                apply(found);
                if (target && done)
                    done(unrecordedNow());
            },
            Qt::QueuedConnection);
    });
}

void waitIdle()
{
    pool().waitForDone();
    QCoreApplication::sendPostedEvents();
}

}
