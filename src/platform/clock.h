// Time and chance for the whole program, replaceable by tests.
#pragma once
#include <QDate>
#include <QDateTime>
#include <functional>

namespace Clock {
QDateTime now();
inline QDate today() { return now().date(); }
// Freezes the clock at the given moment (tests); an invalid moment returns to the system clock.
void setNow(const QDateTime &moment);
// Moves a frozen clock on by the given seconds.
void advance(qint64 seconds);
bool isFrozen();
}

namespace Random {
// A number in [0, bound).
int bounded(int bound);
// Replaces the source (tests); an empty function returns to the system generator.
void setSource(std::function<int(int bound)> source);
}
