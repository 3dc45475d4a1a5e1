/*
 * Gives the program its time, pauses and random numbers, from the system unless a replacement has
 * been set. One stored QDateTime chooses between frozen and system time: setNow() fills it,
 * advance() and sleep() move it while it is valid, and now() reads it, with the mutex held each
 * time. sleep() tries the replaced pause first, then the frozen clock, and only then waits.
 */
#include "platform/clock.h"

#include <QMutex>
#include <QRandomGenerator>
#include <QThread>

namespace {
// Worker threads (the payment polling) read the clock too.
QMutex &clockMutex()
{
    static QMutex m;
    return m;
}
QDateTime &frozen()
{
    static QDateTime t;
    return t;
}
std::function<void(int)> &sleeper()
{
    static std::function<void(int)> s;
    return s;
}
std::function<int(int)> &source()
{
    static std::function<int(int)> s;
    return s;
}
}

QDateTime Clock::now()
{
    QMutexLocker lock(&clockMutex());
    return frozen().isValid() ? frozen() : QDateTime::currentDateTime();
}

void Clock::setNow(const QDateTime &moment)
{
    QMutexLocker lock(&clockMutex());
    frozen() = moment;
}

void Clock::advance(qint64 seconds)
{
    QMutexLocker lock(&clockMutex());
    if (frozen().isValid())
        frozen() = frozen().addSecs(seconds);
}

bool Clock::isFrozen()
{
    QMutexLocker lock(&clockMutex());
    return frozen().isValid();
}

void Clock::sleep(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    if (sleeper()) {
        sleeper()(milliseconds);
        return;
    }
    {
        // The lock ends with this block, so a real wait below does not hold up other threads that
        // read the clock.
        QMutexLocker lock(&clockMutex());
        if (frozen().isValid()) {
            frozen() = frozen().addMSecs(milliseconds);
            return;
        }
    }
    QThread::msleep(ulong(milliseconds));
}

void Clock::setSleeper(std::function<void(int)> s) { sleeper() = std::move(s); }

bool Clock::sleepsForReal()
{
    if (sleeper())
        return false;
    QMutexLocker lock(&clockMutex());
    return !frozen().isValid();
}

int Random::bounded(int bound)
{
    if (bound <= 0)
        return 0;
    if (source())
        return source()(bound);
    return int(QRandomGenerator::global()->bounded(bound));
}

void Random::setSource(std::function<int(int)> s) { source() = std::move(s); }
