#include "payment/busycall.h"

#include "widgets/inputpause.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <atomic>
#include <exception>
#include <thread>

namespace {

class InputDropper : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Every close is held back too: the call's dialog stays until the call is answered.
        if (inputpause::isInput(event) || event->type() == QEvent::Close)
            return true;
        return QObject::eventFilter(watched, event);
    }
};

int running = 0; // calls under way on the main thread

}

bool busycall::active() { return running > 0; }

void busycall::run(const std::function<void()> &work)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        work();
        return;
    }
    std::exception_ptr error;
    std::atomic<bool> done{false};
    InputDropper dropper;
    app->installEventFilter(&dropper);
    ++running;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        done.store(true);
        // Wakes the loop below.
        QMetaObject::invokeMethod(app, [] {}, Qt::QueuedConnection);
    });
    while (!done.load())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    worker.join();
    // What the operator did while the call ran but the loop had not read yet (a key pressed as
    // the answer came) is dropped as well, before the window takes input again.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    --running;
    app->removeEventFilter(&dropper);
    if (error)
        std::rethrow_exception(error);
}
