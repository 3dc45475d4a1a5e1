// A long save that keeps the windows answering (an import, the new accounting period) lets
// the event loop run while its one transaction is open. Work that runs on a timer (the scan
// order watch, the main window's reminders) must neither write into that transaction, where a
// refusal further on would take its writes back with the save's, nor open a window over it:
// it asks held() and leaves its writes and messages until the hold ends.
#pragma once
#include <functional>

class QObject;

namespace workhold {

// Holds timed work for as long as it lives. Holds nest.
class Hold {
public:
    Hold();
    ~Hold();
    Hold(const Hold &) = delete;
    Hold &operator=(const Hold &) = delete;
};

// True while a hold stands, and while a database transaction is open (a transaction that
// lets events through holds timed work as well).
bool held();

// Runs `work` from the event loop once the last hold has ended, in the order asked (and not
// at all when `context` is gone by then). False, with nothing queued, when no hold stands:
// the caller tries again at its next turn.
bool whenReleased(QObject *context, std::function<void()> work);

}
