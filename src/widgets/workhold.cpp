/*
 * Counts nested holds and keeps a queue of work that the last hold to end hands to the event loop.
 * whenReleased() fills the queue only while the count is above zero, and the destructor empties
 * it.
 */
#include "widgets/workhold.h"

#include "platform/database.h"

#include <QCoreApplication>
#include <QPointer>
#include <utility>
#include <vector>

namespace {

int &depth()
{
    static int d = 0;
    return d;
}

struct Queued {
    QPointer<QObject> context;
    std::function<void()> work;
};

std::vector<Queued> &queued()
{
    static std::vector<Queued> q;
    return q;
}

}

workhold::Hold::Hold() { ++depth(); }

workhold::Hold::~Hold()
{
    if (--depth() > 0)
        return;
    // Posted, so that the work runs after the code that held it has finished its turn.
    for (Queued &q : std::exchange(queued(), {})) {
        if (!q.context)
            continue;
        QMetaObject::invokeMethod(
            q.context.data(), [context = q.context, work = std::move(q.work)] { if (context && work) work(); }, Qt::QueuedConnection);
    }
}

bool workhold::held() { return depth() > 0 || db::inTransaction(); }

bool workhold::whenReleased(QObject *context, std::function<void()> work)
{
    // An open transaction alone makes held() true yet queues nothing here, since no Hold would end
    // to release the work.
    if (depth() == 0)
        return false;
    queued().push_back({QPointer<QObject>(context), std::move(work)});
    return true;
}
