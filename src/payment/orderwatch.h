// Orders whose fate was left open (the program stopped while the customer confirmed, an
// answer that could not be taken, a cancel that failed) are asked about again: at start and
// whenever the scan-to-pay dialog opens. The providers are asked on a worker thread, so no
// window waits; the journal is brought up to date on the main thread afterwards.
#pragma once
#include "payment/orderjournal.h"

#include <functional>
#include <vector>

class QObject;

namespace orderwatch {

// Queries every order that may still be paid, writes what the providers say, then calls
// `done` on the main thread with the paid orders that nothing recorded (unless `context`
// is gone by then). Checks run one after another, never two at once.
void checkOpenOrders(QObject *context, std::function<void(const std::vector<orderjournal::Order> &unrecorded)> done);

// Waits for a check under way and applies its results (tests).
void waitIdle();

}
