// Walks a window as an assistive tool (an AT-SPI client) does: from the window's accessible
// interface down through childCount() and child(), never by asking a widget directly, and
// collects the one-row tables that stand beside a grid's rows (its footer).
#pragma once
#include <QAccessible>
#include <QList>
#include <QStringList>
#include <QWidget>

namespace accessiblewalk {

// A footer reached: its column titles and its cells' texts, in the order the walk met them.
struct Footer {
    QStringList titles;
    QStringList texts;
    QString name; // the footer's own name
    QAccessibleInterface *table = nullptr;
};

namespace detail {

inline void walk(QAccessibleInterface *node, QList<Footer> &found, int depth)
{
    if (!node || depth > 60)
        return;
    const int n = node->childCount();
    for (int i = 0; i < n; ++i) {
        QAccessibleInterface *child = node->child(i);
        if (!child)
            continue;
        // A table within a table: the footer beside the grid's rows.
        if (node->role() == QAccessible::Table && child->role() == QAccessible::Table) {
            Footer f;
            f.table = child;
            f.name = child->text(QAccessible::Name);
            for (int k = 0; k < child->childCount(); ++k) {
                QAccessibleInterface *cell = child->child(k);
                if (!cell)
                    continue;
                if (cell->role() == QAccessible::ColumnHeader)
                    f.titles << cell->text(QAccessible::Name);
                else if (cell->role() == QAccessible::Cell)
                    f.texts << cell->text(QAccessible::Name);
            }
            found << f;
            continue;
        }
        // The cells of a table have nothing below them.
        if (child->role() == QAccessible::Cell || child->role() == QAccessible::ColumnHeader || child->role() == QAccessible::RowHeader)
            continue;
        walk(child, found, depth + 1);
    }
}

}

// Every footer reached from the top of `window`.
inline QList<Footer> footers(QWidget *window)
{
    QList<Footer> found;
    detail::walk(QAccessible::queryAccessibleInterface(window), found, 0);
    return found;
}

// The footer whose titles are `titles`, or an empty one.
inline Footer footerTitled(QWidget *window, const QStringList &titles)
{
    for (const Footer &f : footers(window))
        if (f.titles == titles)
            return f;
    return {};
}

}
