/*
 * Unfolds one grid row by making its section taller and laying a panel, a child of the viewport,
 * over the added space. RowDetail keeps the unfolded row in m_row; the header reads it to draw the
 * mark and the delegate to keep the cells at the top. The folded height is the header's default
 * section size, which stays the same when a single section is resized. Every change of row by
 * click or key goes through expand(), and place() then keeps the panel under its row when the grid
 * scrolls or changes size.
 */
#include "widgets/rowdetail.h"

#include "widgets/listgrid.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>

// The row heads: "+" before a folded row, "−" before the unfolded one, drawn at the top of
// the row so that it stays beside the row's cells when the panel opens under them.
class RowDetailHeader : public QHeaderView {
public:
    RowDetailHeader(RowDetail *detail, QWidget *parent) : QHeaderView(Qt::Vertical, parent), m_detail(detail)
    {
        // A header view created on its own is not clickable, and without this sectionClicked would
        // not arrive.
        setSectionsClickable(true);
        setHighlightSections(false);
    }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        painter->save();
        painter->fillRect(rect, palette().button());
        painter->setPen(palette().color(QPalette::Mid));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        const int h = m_detail->rowHeight();
        // The box is sized and centred within the folded height, not the section's full height.
        // With a width of 22 and a row height of 30, side is 14 and the box starts 4 pixels in and
        // 8 down, folded or not.
        const int side = qMin(rect.width(), h) - 8;
        const QRect box(rect.left() + (rect.width() - side) / 2, rect.top() + (h - side) / 2, side, side);
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->drawRect(box);
        const int mid = box.top() + side / 2;
        painter->drawLine(box.left() + 2, mid, box.right() - 2, mid);
        // The horizontal stroke is already there; the vertical one turns it into a "+" for rows
        // that are folded.
        if (m_detail->expandedRow() != logicalIndex) {
            const int centre = box.left() + side / 2;
            painter->drawLine(centre, box.top() + 2, centre, box.bottom() - 2);
        }
        painter->restore();
    }
    QSize sectionSizeFromContents(int) const override { return {fontMetrics().height() + 6, m_detail->rowHeight()}; }

private:
    RowDetail *m_detail;
};

// Cells of the unfolded row are drawn in the row's own height at its top; the panel takes
// the rest.
class RowDetailDelegate : public QStyledItemDelegate {
public:
    // Wraps the delegate the grid had before, passing only painting on to it. The inner one is not
    // owned here, so it is held by a QPointer, and painting falls back to the standard look if it
    // is gone.
    RowDetailDelegate(RowDetail *detail, QAbstractItemDelegate *inner, QObject *parent)
        : QStyledItemDelegate(parent), m_detail(detail), m_inner(inner)
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem o(option);
        if (index.row() == m_detail->expandedRow())
            o.rect.setHeight(m_detail->rowHeight());
        if (m_inner)
            m_inner->paint(painter, o, index);
        else
            QStyledItemDelegate::paint(painter, o, index);
    }

private:
    RowDetail *m_detail;
    QPointer<QAbstractItemDelegate> m_inner;
};

RowDetail::RowDetail(ListGrid *grid, QWidget *panel, int panelHeight)
    : QObject(grid), m_grid(grid), m_panel(panel), m_panelHeight(panelHeight)
{
    // Read before setVerticalHeader() replaces the old header, so the grid keeps its row height.
    const int height = grid->verticalHeader()->defaultSectionSize();
    auto *header = new RowDetailHeader(this, grid);
    header->setDefaultSectionSize(height);
    // Fixed stops the user from dragging row heights; resizeSection() in expand() still works.
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setFixedWidth(grid->fontMetrics().height() + 6);
    grid->setVerticalHeader(header);
    header->show();
    grid->setItemDelegate(new RowDetailDelegate(this, grid->itemDelegate(), grid));
    connect(header, &QHeaderView::sectionClicked, this, [this](int row) { toggle(row); });

    panel->setParent(grid->viewport());
    panel->hide();
    // The panel moves with its row.
    connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { place(); });
    connect(header, &QHeaderView::sectionResized, this, [this] { place(); });
    grid->viewport()->installEventFilter(this);
    grid->installEventFilter(this);
    // A new load (or rows renewed) leaves no row unfolded.
    connect(grid->model(), &QAbstractItemModel::modelReset, this, [this] {
        m_row = -1;
        m_panel->hide();
    });
    // The unfolded row is remembered by number only, which may mean another row after these
    // changes, so it is folded. The connections are to the model present now, so the grid needs
    // its model before this object is created.
    connect(grid->model(), &QAbstractItemModel::rowsRemoved, this, [this] { expand(-1); });
    connect(grid->model(), &QAbstractItemModel::layoutChanged, this, [this] { expand(-1); });
    connect(grid->model(), &QAbstractItemModel::rowsInserted, this, [this] { expand(-1); });
}

int RowDetail::rowHeight() const { return m_grid->verticalHeader()->defaultSectionSize(); }

void RowDetail::toggle(int row) { expand(row == m_row ? -1 : row); }

// Folds the old row, then unfolds the new one; a row past the end counts as -1. Calling it for the
// row already unfolded emits unfolding again, so the panel is refilled.
void RowDetail::expand(int row)
{
    if (row >= m_grid->rowCount())
        row = -1;
    QHeaderView *header = m_grid->verticalHeader();
    // The count is checked because the model may have lost rows since this one was unfolded.
    if (m_row >= 0 && m_row < header->count())
        header->resizeSection(m_row, rowHeight());
    m_row = row;
    if (row < 0) {
        m_panel->hide();
        header->viewport()->update();
        return;
    }
    m_grid->selectRow(row, false);
    Q_EMIT unfolding(row);
    header->resizeSection(row, rowHeight() + m_panelHeight);
    header->viewport()->update();
    // Scrolls after the resize, so that the position is worked out with the panel's space
    // included.
    m_grid->scrollTo(m_grid->model()->index(row, 0));
    // Shown before place(), which does nothing while the panel is hidden.
    m_panel->show();
    place();
}

void RowDetail::place()
{
    if (m_row < 0 || !m_panel->isVisibleTo(m_grid->viewport()))
        return;
    // With a row at y 60, a row height of 30 and a panel height of 220, the section covers 60 to
    // 309 and the panel 90 to 308, leaving the section's last pixel line free.
    const int top = m_grid->rowViewportPosition(m_row) + rowHeight();
    m_panel->setGeometry(0, top, m_grid->viewport()->width(), m_panelHeight - 1);
    m_panel->raise();
}

bool RowDetail::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->viewport() && event->type() == QEvent::Resize)
        place();
    // "+" unfolds the current row and "-" folds it, as a click on its head does.
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const int row = m_grid->currentRow();
        if (key == Qt::Key_Plus && row >= 0) {
            expand(row);
            return true;
        }
        // Folds whichever row is unfolded, even if another is current. With none unfolded the key
        // goes on to the grid.
        if (key == Qt::Key_Minus && m_row >= 0) {
            expand(-1);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
