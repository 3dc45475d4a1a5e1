#include "widgets/inputpause.h"

#include "platform/clock.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>
#include <QTimer>

namespace {

int &depth()
{
    static int d = 0;
    return d;
}

}

bool inputpause::isInput(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    case QEvent::Close:
        return event->spontaneous(); // the title bar's close button
    default:
        return false;
    }
}

namespace {

// Drops input for as long as it lives. A window that opens modally meanwhile (today's
// reminders on the main window's timer) takes its input as usual.
class InputDrop : public QObject {
public:
    InputDrop() : m_modal(QApplication::activeModalWidget())
    {
        ++depth();
        qApp->installEventFilter(this);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~InputDrop() override
    {
        QApplication::restoreOverrideCursor();
        --depth();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        return inputpause::isInput(event) && QApplication::activeModalWidget() == m_modal.data();
    }

private:
    QPointer<QWidget> m_modal;
};

}

bool inputpause::active() { return depth() > 0; }

void inputpause::wait(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        Clock::sleep(milliseconds);
        return;
    }
    InputDrop drop;
    if (Clock::sleepsForReal()) {
        QEventLoop loop;
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        loop.exec();
        return;
    }
    // A fake clock: the windows' events are handled, then the time passes at once.
    QCoreApplication::processEvents();
    Clock::sleep(milliseconds);
    QCoreApplication::processEvents();
}
