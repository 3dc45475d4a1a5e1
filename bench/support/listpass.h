// The pass a long list runs right after its first screen is painted (its count and footer
// sums, one aggregate statement per list), waited for through the event loop as the program
// runs it.
#pragma once
#include "widgets/listgrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace listpass {

// The list grids whose count is still to be read.
inline QList<ListGrid *> pending()
{
    QList<ListGrid *> out;
    for (QWidget *w : QApplication::allWidgets())
        if (auto *grid = qobject_cast<ListGrid *>(w); grid && grid->listModel()->totalsPending())
            out << grid;
    return out;
}

// Runs the event loop until every grid pending now has its count and sums, then paints them
// (their footers and scroll bars); returns whether any was pending. `longestTurn`, when given,
// gets the longest turn of the event loop meanwhile: how long a key pressed during the count
// would have waited at most.
inline bool finish(double *longestTurn = nullptr)
{
    QList<QPointer<ListGrid>> grids;
    for (ListGrid *g : pending())
        grids << g;
    if (grids.isEmpty())
        return false;
    const auto waiting = [&] {
        for (const QPointer<ListGrid> &g : grids)
            if (g && g->listModel()->totalsPending())
                return true;
        return false;
    };
    while (waiting()) {
        QElapsedTimer turn;
        turn.start();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (longestTurn)
            *longestTurn = std::max(*longestTurn, turn.nsecsElapsed() / 1e9);
    }
    for (const QPointer<ListGrid> &g : grids)
        if (g)
            benchmark::DoNotOptimize(g->grab());
    return true;
}

}
