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
// Waits the given milliseconds on the calling thread. A frozen clock moves on by them at
// once instead of waiting. Tests may put a pause of their own in place (an empty function
// goes back to the plain one).
void sleep(int milliseconds);
void setSleeper(std::function<void(int milliseconds)> sleeper);
// Whether sleep() waits real time (no frozen clock, no pause of a test's).
bool sleepsForReal();
}

namespace Random {
// A number in [0, bound).
int bounded(int bound);
// Replaces the source (tests); an empty function returns to the system generator.
void setSource(std::function<int(int bound)> source);
}
