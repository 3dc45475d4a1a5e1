// Orders whose fate was left open (the program stopped while the customer confirmed, an
// answer that could not be taken or that the provider had no such order, a cancel that failed
// or could not be sent) are asked about again: at start, whenever the scan-to-pay dialog opens,
// and every WatchSeconds while the program runs, until the provider gives a final state or
// the order is past orderjournal::WatchedHours. The providers are asked on a worker thread,
// so no window waits; the journal is brought up to date on the main thread afterwards, and
// not while timed work is held (workhold.h): then once the hold has ended.
#pragma once
#include "payment/orderjournal.h"

#include <QString>
#include <functional>
#include <vector>

class QObject;

namespace orderwatch {

// Queries the orders that may still be paid, writes what the providers say, then calls
// `done` on the main thread with the paid orders that nothing recorded (unless `context`
// is gone by then). Checks run one after another, never two at once.
// everyOrder: every open order, also those past the watched time (the start, the operator's
// "查询"), and the caller shows the paid ones it is given. Otherwise only the orders within
// the watched time are asked, and one found paid is told by the watch.
void checkOpenOrders(QObject *context, std::function<void(const std::vector<orderjournal::Order> &unrecorded)> done,
                     bool everyOrder = false);

// Tests: waits for a check under way and applies its results (unless timed work is held).
void waitIdle();
// Tests: waits until the providers have answered the check under way; what they said is
// applied from the event loop.
void waitForAnswers();

// How often the watch asks about the open orders, in seconds of the program's clock.
inline constexpr int WatchSeconds = 30;

// Watches the open orders for as long as `context` lives: a timer beats every second and,
// every WatchSeconds of the program's clock, runs a check as above when any order is open.
// An order found paid is told to the cashier once, in a message, as soon as no provider
// call, pause, hold or window waiting for a scanned code keeps the windows; it is then offered to the next payment of the same
// purpose, card and amount and listed under "待处理订单". A second call moves the watch.
// Without `ownTimer` nothing beats it but tick() (tests).
void startWatching(QObject *context, bool ownTimer = true);
// One beat of the watch: a check when one is due, a message when one waits (the timer
// calls it; tests call it after moving the clock). Nothing without a watch.
void tick();
// Whether a window waits for a scanned code (the scan-to-pay dialog while it is shown): the
// scanner types into its code box, so the watch tells nothing over it. What it found meanwhile
// (at the dialog's opening too) is told at its first beat after the window has gone.
void setScanWaiting(bool waiting);
// The payment order the scan-to-pay dialog has in hand (sends, waits for, settles or has
// just taken); empty for none. The watch neither asks about it nor tells of it.
void setInHand(const QString &number);

}
