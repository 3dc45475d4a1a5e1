// The pass a long list runs right after its first screen is painted (its count and footer
// sums, one aggregate statement per list), waited for through the event loop as the program
// runs it.
#pragma once
#include "widgets/listgrid.h"

#include <QApplication>
#include <QList>
#include <QPointer>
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
// (their footers and scroll bars); returns whether any was pending.
inline bool finish()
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
    while (waiting())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    for (const QPointer<ListGrid> &g : grids)
        if (g)
            benchmark::DoNotOptimize(g->grab());
    return true;
}

}
