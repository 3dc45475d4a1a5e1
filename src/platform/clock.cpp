#include "platform/clock.h"

#include <QMutex>
#include <QRandomGenerator>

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

int Random::bounded(int bound)
{
    if (bound <= 0)
        return 0;
    if (source())
        return source()(bound);
    return int(QRandomGenerator::global()->bounded(bound));
}

void Random::setSource(std::function<int(int)> s) { source() = std::move(s); }
