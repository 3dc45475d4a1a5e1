// The event loop turned by the test itself, never by the time passing: what is posted is
// handled turn by turn, and a window's timer is fired by the test at the point the test says
// its time has come. What is not in the test's hands (the window system, a process beside the
// test) is waited for until it happens, with a bound only a hung one reaches.
#pragma once
#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace events {

// How long a wait for what is not in the test's hands may take before it counts as hung: far
// beyond what a busy machine needs.
inline constexpr int PatienceMs = 120000;

// Handles what is posted, and what that posts in turn, for a few turns.
inline void settle(int turns = 5)
{
    for (int i = 0; i < turns; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Turns the event loop until `done` holds, at most `turns` times; returns whether it holds.
inline bool until(const std::function<bool()> &done, int turns = 10000)
{
    for (int i = 0; i < turns && !done(); ++i)
        settle(1);
    return done();
}

// Fires a running timer now, as if its interval had passed; returns whether it was running.
inline bool fire(QTimer *timer)
{
    if (!timer || !timer->isActive())
        return false;
    QTimerEvent due(timer->timerId());
    QCoreApplication::sendEvent(timer, &due);
    return true;
}

// Waits for the window system to show the window, or to make it the active one.
inline bool exposed(QWidget *window) { return QTest::qWaitForWindowExposed(window, PatienceMs); }
inline bool active(QWidget *window) { return QTest::qWaitForWindowActive(window, PatienceMs); }

}
