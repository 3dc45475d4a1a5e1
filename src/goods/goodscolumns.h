// Column widths the goods lists share.
#pragma once
#include "widgets/listgrid.h"

#include <QHeaderView>

// Widens a goods code column to show a 13-digit bar code whole.
inline void fitCodeColumn(ListGrid *grid, int column)
{
    if (column < 0)
        return;
    const int whole = grid->fontMetrics().horizontalAdvance(QStringLiteral("0000000000000")) + 16;
    if (grid->columnWidth(column) < whole)
        grid->setColumnWidth(column, whole);
}
