// Rows of a list grid that unfold: a "+" at the head of every row; a click on it opens a
// panel under that row, inside the grid (usually another grid with the row's detail lines),
// and turns the "+" into "−"; a second click folds it again ("+" and "-" on the keyboard do
// the same for the current row). One row is unfolded at a time:
// unfolding another folds the first. A new load of the grid folds the row.
#pragma once
#include <QObject>

class ListGrid;
class QWidget;

class RowDetail : public QObject {
    Q_OBJECT
public:
    // The panel becomes a child of the grid's viewport; `panelHeight` is its height in pixels.
    RowDetail(ListGrid *grid, QWidget *panel, int panelHeight = 220);

    // The unfolded row, -1 when none is.
    int expandedRow() const { return m_row; }
    // Unfolds the row (the panel is filled by whoever listens to `unfolding` first), or
    // folds for -1.
    void expand(int row);
    // What a click on the row's "+" or "−" does.
    void toggle(int row);
    int panelHeight() const { return m_panelHeight; }

Q_SIGNALS:
    // The row is about to be unfolded: fill the panel for it.
    void unfolding(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class RowDetailHeader;
    friend class RowDetailDelegate;
    void place();
    int rowHeight() const;

    ListGrid *m_grid;
    QWidget *m_panel;
    int m_panelHeight;
    int m_row = -1;
};
