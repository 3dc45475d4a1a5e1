/*
 * Shows a ListModel as a table with a footer row, sorting by title, saved column layouts and
 * printing. A long list's count and sums come after its first screen: the model's totalsDeferred
 * leads through passDeferred(), a paint or the fallback timer, and startPass() to passStep(), and
 * totalsChanged then brings totalsIn(), which widens columns and runs the work put off by
 * whenCounted(). Footers, button columns and the sort marker go by logical column number and are
 * cleared when the model resets its columns, so they are set after that.
 */
#include "widgets/listgrid.h"

#include "platform/errors.h"
#include "platform/programfolder.h"
#include "widgets/griddelegate.h"
#include "widgets/guard.h"
#include "widgets/listgridaccessible.h"
#include "widgets/uiservices.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QStyle>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QScrollBar>
#include <QHelpEvent>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <cstdio>

namespace {

QString layoutFolder() { return ProgramFolder::file(QStringLiteral("hyplcolumn")); }

}

// ---------------------------------------------------------------------------------------
// Footer row: painted under the rows, one cell under each shown column.

class ListGridFooter : public QWidget {
public:
    // A child of the grid and not of its viewport, so scrolling the rows does not move it.
    // ListGrid::updateGeometries() places it in the margin kept free under the viewport.
    explicit ListGridFooter(ListGrid *grid) : QWidget(grid), m_grid(grid)
    {
        setObjectName(QStringLiteral("footer"));
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Button);
    }
    QSize sizeHint() const override { return {100, fontMetrics().height() + 8}; }

protected:
    // A caption wider than its column runs on over the next columns that show nothing in
    // the footer, and is elided only when it still does not fit.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QHeaderView *h = m_grid->horizontalHeader();
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        const QFontMetrics metrics(bold);
        // Columns are gathered in visual order without the hidden ones, so the next entry is the
        // neighbour on screen that a long caption may run over.
        QList<int> shown;
        for (int v = 0; v < h->count(); ++v)
            if (!h->isSectionHidden(h->logicalIndex(v)))
                shown << h->logicalIndex(v);
        const auto cellOf = [&](int logical) {
            return QRect(h->sectionViewportPosition(logical), 0, h->sectionSize(logical), height());
        };
        // A sum not read yet leaves its cell empty (and no caption runs over it).
        const auto free = [&](int logical) { return m_grid->shownFooterText(logical).isEmpty() && !m_grid->m_footers.value(logical).sum; };
        for (int i = 0; i < shown.size(); ++i) {
            const int logical = shown[i];
            const QString text = m_grid->shownFooterText(logical);
            QRect cell = cellOf(logical);
            const bool sum = m_grid->m_footers.value(logical).sum;
            // A sum stands right as numbers do, also over an empty list whose column has no
            // value to take its alignment from.
            Qt::Alignment a = sum ? Qt::AlignRight : m_grid->listModel()->alignment(logical) & Qt::AlignHorizontal_Mask;
            const bool caption = !text.isEmpty() && !sum;
            if (caption && metrics.horizontalAdvance(text) > cell.width() - 8) {
                // Advancing i here takes the covered columns out of the outer loop. A caption of
                // 150 pixels in a column of 80 has room for 72; with a free neighbour of 100 the
                // cell becomes 180 wide, has room for 172 and stops growing.
                while (i + 1 < shown.size() && free(shown[i + 1]) &&
                       metrics.horizontalAdvance(text) > cell.width() - 8)
                    cell.setRight(cellOf(shown[++i]).right());
                a = Qt::AlignLeft;
            }
            // Tested after the cell has grown, so a caption that starts left of the window still
            // shows where it runs into view.
            if (cell.right() < 0 || cell.left() > width())
                continue;
            p.setPen(palette().color(QPalette::Mid));
            p.drawLine(cell.right(), 0, cell.right(), height());
            if (text.isEmpty())
                continue;
            const QRect room = cell.adjusted(4, 0, -4, 0);
            p.setPen(palette().color(QPalette::ButtonText));
            p.drawText(room, int(a | Qt::AlignVCenter),
                       caption ? metrics.elidedText(text, Qt::ElideRight, room.width()) : text);
        }
    }

private:
    ListGrid *m_grid;
};

// ---------------------------------------------------------------------------------------
// ListGrid

ListGrid::ListGrid(QWidget *parent) : QTableView(parent), m_model(new ListModel(this))
{
    listgridaccessible::install();
    m_footer = new ListGridFooter(this);
    m_footer->setAccessibleName(QStringLiteral("合计"));
    m_footer->hide();
    m_passFallback = new QTimer(this);
    m_passFallback->setSingleShot(true);
    // A grid shown but not painted (its window covered) is counted all the same.
    m_passFallback->setInterval(200);
    connect(m_passFallback, &QTimer::timeout, this, [this] { startPass(); });
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    setWordWrap(false);
    setToolTip(QStringLiteral("按 CTRL 或 SHIFT 键实现隔行选取多条记录"));
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setUpHeader();
    auto repaintFooter = [this] {
        if (m_footer->isVisible())
            m_footer->update();
    };
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, repaintFooter);
    connect(m_model, &QAbstractItemModel::dataChanged, this, repaintFooter);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, repaintFooter);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, repaintFooter);
    connect(m_model, &ListModel::totalsChanged, this, repaintFooter);
    connect(m_model, &ListModel::totalsChanged, this, [this] { totalsIn(); });
    connect(m_model, &ListModel::totalsDeferred, this, [this] { passDeferred(); });
    connect(m_model, &ListModel::columnsReset, this, [this] { columnsReset(); });
    connect(m_model, &ListModel::checkToggled, this, &ListGrid::checkToggled);
    connect(m_model, &ListModel::cellEdited, this, &ListGrid::cellEdited);
    m_delegate = new GridDelegate(this);
    setItemDelegate(m_delegate);
    connect(m_delegate, &GridDelegate::buttonClicked, this, [this](const QModelIndex &i) {
        // The delegate's button and the view's clicked signal can come from one mouse click. The
        // flag keeps that click from also being reported as rowClicked.
        m_buttonClick = true;
        buttonPressed(i.row(), i.column());
    });
    connect(this, &QAbstractItemView::clicked, this, guarded([this](const QModelIndex &i) {
                if (!std::exchange(m_buttonClick, false))
                    Q_EMIT rowClicked(i.row());
            }));
    connect(this, &QAbstractItemView::doubleClicked, this, guarded([this](const QModelIndex &i) { Q_EMIT rowDoubleClicked(i.row()); }));
}

// Run for the first header and again for one put in its place, because settings and connections
// belong to the header object and do not pass to a new one. The sort marker is restored from the
// grid's own fields.
void ListGrid::setUpHeader()
{
    QHeaderView *h = horizontalHeader();
    h->setSectionsClickable(true);
    h->setSectionsMovable(true);
    h->setSortIndicatorShown(true);
    h->setSortIndicator(m_sortColumn, m_sortOrder);
    h->setHighlightSections(false);
    connect(h, &QHeaderView::sectionClicked, this, guarded([this](int column) { titleClick(column); }));
    auto repaintFooter = [this] {
        if (m_footer->isVisible())
            m_footer->update();
    };
    connect(h, &QHeaderView::sectionResized, this, repaintFooter);
    connect(h, &QHeaderView::sectionMoved, this, repaintFooter);
}

void ListGrid::setHorizontalHeader(QHeaderView *header)
{
    QTableView::setHorizontalHeader(header);
    setUpHeader();
}

// After a reset the same column number can stand for another field, so what was set by number is
// dropped and the sections go back to the model's order, all shown.
void ListGrid::columnsReset()
{
    m_footers.clear();
    m_delegate->buttonColumns.clear();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_sortColumn = -1;
    m_sortOrder = Qt::AscendingOrder;
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    QHeaderView *h = horizontalHeader();
    // Going upwards, a section is moved from its place to position c, which shifts just those in
    // between. The positions before c are settled and stay so.
    for (int c = 0; c < h->count(); ++c) {
        h->showSection(c);
        if (h->visualIndex(c) != c)
            h->moveSection(h->visualIndex(c), c);
    }
    updateGeometries();
}

void ListGrid::load(const QString &sql, const QVariantList &values, const QList<int> &sums, const ListModel::Totals &totals)
{
    m_model->load(sql, values, sums, {}, totals);
}

// ---------------------------------------------------------------------------------------
// The count and sums of a long list, read after its first screen

void ListGrid::passDeferred()
{
    // The next paint starts the pass. update() asks for that paint, and the timer steps in if none
    // comes within its interval.
    m_passDue = true;
    if (!isVisible()) {
        startPass(); // nothing to show first
        return;
    }
    viewport()->update();
    m_passFallback->start();
}

// The rows are painted first; startPass() then just queues the work, so no statement for the
// totals runs inside the paint event.
void ListGrid::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    if (m_passDue)
        startPass();
}

void ListGrid::startPass()
{
    // Paint and timer can both lead here. Clearing the flag and stopping the timer lets one of
    // them start the pass, not both.
    m_passDue = false;
    m_passFallback->stop();
    // Run from the event loop, so that the painted screen goes out first; a newer load or
    // the grid going away drops it.
    QTimer::singleShot(0, this, [this, generation = m_model->generation()] { passStep(generation); });
}

void ListGrid::passStep(quint64 generation)
{
    // Starts as true so that an error ends the pass. With false, a failing statement would be
    // queued again without end.
    bool over = true;
    try {
        over = m_model->finishTotalsStep(generation);
    } catch (const std::exception &e) {
        // No one asked: the footer stays empty, the reason goes to the log.
        std::fprintf(stderr, "list count not read: %s\n", e.what());
    }
    // A sliced pass goes on at the next turn, after the keys and paints waiting.
    if (!over)
        QTimer::singleShot(0, this, [this, generation] { passStep(generation); });
}

// Does nothing while totals are still pending. Afterwards the sums have texts, so their columns
// can grow to them, and accessibility clients are told that the footer's description changed.
void ListGrid::totalsIn()
{
    if (m_model->totalsPending())
        return;
    for (auto it = m_footers.cbegin(); it != m_footers.cend(); ++it)
        if (it->sum)
            growToFooter(it.key());
    QAccessibleEvent changed(m_footer, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
    // The list is swapped out before it is run, because the work may call whenCounted() or load
    // anew and so change m_waiting during the loop. The generation is compared again for each
    // entry: once one of them has loaded other rows, the rest are skipped.
    const QList<Waiting> waiting = std::exchange(m_waiting, {});
    for (const Waiting &w : waiting)
        if (w.generation == m_model->generation() && w.context)
            guard::run(w.work);
}

// Runs the work at once when the totals are in, and an error then reaches the caller. Otherwise it
// waits for totalsIn(), where it runs inside the guard and is dropped if its context is gone or a
// newer load has come.
void ListGrid::whenCounted(QObject *context, std::function<void()> work)
{
    if (!m_model->totalsPending()) {
        work();
        return;
    }
    // Those of earlier loads will never run.
    m_waiting.erase(std::remove_if(m_waiting.begin(), m_waiting.end(),
                                   [this](const Waiting &w) { return w.generation != m_model->generation() || !w.context; }),
                    m_waiting.end());
    m_waiting.push_back(Waiting{m_model->generation(), context, std::move(work)});
}

void ListGrid::reload() { m_model->reload(); }

void ListGrid::setRows(const QStringList &fields, const QList<QVariantList> &rows) { m_model->setRows(fields, rows); }

void ListGrid::clear() { m_model->clear(); }

// A footer sum without a format of its own uses the column's, so the footer is repainted as well.
void ListGrid::setDisplayFormat(int column, const QString &format)
{
    m_model->setDisplayFormat(column, format);
    m_footer->update();
}

void ListGrid::setEditableColumn(int column, bool editable)
{
    m_model->setEditableColumn(column, editable);
    // Triggers hold for the whole view, so they are on as soon as one column is editable. Which
    // cells then open an editor is decided by the model's flags().
    setEditTriggers(m_model->hasEditableColumns()
                        ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                        : QAbstractItemView::NoEditTriggers);
}

void ListGrid::setEditorSetup(std::function<void(QLineEdit *, int)> setup) { m_delegate->editorSetup = std::move(setup); }

void ListGrid::setButtonColumn(int column)
{
    m_delegate->buttonColumns.insert(column);
    viewport()->update();
}

// Reported from the event loop: what it opens (a modal picker) may load the rows anew, which
// the view must not meet in the middle of the click.
void ListGrid::buttonPressed(int row, int column)
{
    QMetaObject::invokeMethod(
        this,
        [this, row, column, generation = m_model->generation()] {
            // Cleared here too: if no clicked signal followed the button, the flag would otherwise
            // swallow the next click on a row.
            m_buttonClick = false;
            // The rows may have been loaded anew or become fewer between the press and this turn
            // of the event loop. The old row number would then point at another record, so the
            // press is dropped.
            if (generation == m_model->generation() && row < m_model->rowCount())
                guard::run([&] { Q_EMIT cellButtonClicked(row, column); });
        },
        Qt::QueuedConnection);
}

void ListGrid::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex i = currentIndex();
    // F4 and Alt+Down open the button's choice from the keyboard, as they open a combo box. In
    // other columns both keys go on to the table.
    const bool drop = event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier));
    if (drop && i.isValid() && m_delegate->buttonColumns.contains(i.column())) {
        buttonPressed(i.row(), i.column());
        return;
    }
    QTableView::keyPressEvent(event);
}

void ListGrid::setColumnHidden(const QString &field, bool hidden)
{
    const int c = column(field);
    if (c >= 0)
        QTableView::setColumnHidden(c, hidden);
}

// Gives logical numbers in the order seen on screen: with column 2 moved to the front of three and
// column 0 hidden, the result is {2, 1}. Printing and the footer's description follow this order.
QList<int> ListGrid::visibleColumns() const
{
    QList<int> out;
    const QHeaderView *h = horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (!h->isSectionHidden(logical))
            out << logical;
    }
    return out;
}

void ListGrid::applyDefaultWidths()
{
    // A default width is the least a column gets: its title, footer and first screenful are
    // never cut to keep to it.
    QMap<int, int> least;
    // Widths given for columns the present list does not have are left out.
    for (auto it = m_defaultWidths.cbegin(); it != m_defaultWidths.cend(); ++it)
        if (it.key() >= 0 && it.key() < m_model->fieldCount())
            least.insert(it.key(), it.value());
    fitColumns(least);
}

// The width at which the shown columns need no sideways scrolling. Room for the vertical scroll
// bar is counted whether or not it shows at the moment.
int ListGrid::columnsWidth() const
{
    int width = 2 * frameWidth() + (verticalHeader()->isVisible() ? verticalHeader()->width() : 0) +
                style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    for (int c : visibleColumns())
        width += columnWidth(c);
    return width;
}

int ListGrid::firstScreenRows() const
{
    const int rowHeight = qMax(1, verticalHeader()->defaultSectionSize());
    // A grid not laid out yet has no height of its own: a screen's worth of rows.
    const int height = isVisible() && viewport()->height() > rowHeight ? viewport()->height() : 40 * rowHeight;
    // One row more for the one cut off at the bottom: a height of 400 with rows of 22 gives 18 + 1
    // = 19. Measuring no further keeps a long list from being read just to fit its columns.
    return qMin(m_model->rowCount(), height / rowHeight + 1);
}

namespace {

// Asks the delegate for the width a cell needs, with the view's own font. fitColumns() and
// isElided() share it, so a column fitted to a cell below the cap is not then taken as cutting
// that cell.
int cellWidth(const QTableView &view, const QAbstractItemDelegate &delegate, const QModelIndex &index)
{
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.font = view.font();
    option.fontMetrics = view.fontMetrics();
    option.features |= QStyleOptionViewItem::HasDisplay;
    return delegate.sizeHint(option, index).width() + 1; // the grid line
}

}

void ListGrid::fitColumns(const QMap<int, int> &least)
{
    QHeaderView *h = horizontalHeader();
    const int rows = firstScreenRows();
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics footerMetrics(bold);
    for (int c = 0; c < m_model->fieldCount(); ++c) {
        if (h->isSectionHidden(c))
            continue;
        int cells = 0;
        for (int r = 0; r < rows; ++r)
            cells = qMax(cells, cellWidth(*this, *itemDelegate(), m_model->index(r, c)));
        // The cap holds for the cells alone. Title, footer and the least width are applied after
        // it and may each push the column beyond it, so one very long text does not take the
        // screen but a heading stays whole.
        int width = qMin(cells, MaxFittedWidth);
        width = qMax(width, h->sectionSizeHint(c));
        if (hasFooter()) {
            // Measured in bold, as the footer is painted. Of the 12 pixels added, 8 are the
            // margins the footer leaves inside its cell.
            const QString footer = shownFooterText(c);
            if (!footer.isEmpty())
                width = qMax(width, footerMetrics.horizontalAdvance(footer) + 12);
        }
        width = qMax(width, least.value(c, 0));
        setColumnWidth(c, width);
    }
}

// True when the column is narrower than the cell needs, the grid line included; viewportEvent()
// then shows the full text as a tip.
bool ListGrid::isElided(const QModelIndex &index) const
{
    if (!index.isValid())
        return false;
    return cellWidth(*this, *itemDelegate(), index) > columnWidth(index.column());
}

bool ListGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex i = indexAt(help->pos());
        // A cut cell shows its whole text in place of the grid's general tip. Given the cell's
        // rectangle, the tip goes away when the mouse leaves that cell.
        if (i.isValid() && isElided(i)) {
            QToolTip::showText(help->globalPos(), m_model->data(i, Qt::DisplayRole).toString(), viewport(), visualRect(i));
            return true;
        }
    }
    return QTableView::viewportEvent(event);
}

void ListGrid::growToFooter(int column)
{
    // A footer is never cut: its column grows to it (and never shrinks for it).
    QFont bold = font();
    bold.setBold(true);
    // While a sum is pending its shown text is empty, so the need is just 12 pixels; totalsIn()
    // calls this again once the figure is there.
    const int needed = QFontMetrics(bold).horizontalAdvance(shownFooterText(column)) + 12;
    if (!isColumnHidden(column) && columnWidth(column) < needed)
        setColumnWidth(column, needed);
}

void ListGrid::setFooterText(int column, const QString &text)
{
    if (column < 0 || column >= m_model->fieldCount())
        return;
    // Replaces what the column's footer had, a sum included. The geometry is updated next because
    // a first entry may need room made for the footer row.
    m_footers[column] = Footer{false, text, QString()};
    growToFooter(column);
    updateGeometries();
    m_footer->update();
}

void ListGrid::setFooterSum(int column, const QString &format)
{
    if (column < 0 || column >= m_model->fieldCount())
        return;
    // The sum is registered with the model so that it is read along with the others. An empty
    // format means the column's display format, looked up when the text is made.
    m_footers[column] = Footer{true, QString(), format};
    m_model->includeSums({column});
    growToFooter(column);
    updateGeometries();
    m_footer->update();
}

void ListGrid::clearFooter()
{
    m_footers.clear();
    updateGeometries();
}

double ListGrid::footerSum(int column) const
{
    // Every sum of the footer in one go, the first time one is asked for.
    QList<int> summed;
    for (auto it = m_footers.cbegin(); it != m_footers.cend(); ++it)
        if (it->sum)
            summed << it.key();
    m_model->prepareSums(summed);
    // The column's sum is normally among those just prepared. For a column without a footer sum,
    // the model works it out by itself here.
    return m_model->sum(column);
}

// Gives the text in full, reading the sums if they are not there yet. A failure gives an empty
// text and a line in the log, because this also runs while the footer is being painted.
QString ListGrid::footerText(int column) const
{
    const auto it = m_footers.constFind(column);
    if (it == m_footers.cend())
        return QString();
    if (!it->sum)
        return it->text;
    const QString format = it->format.isEmpty() ? m_model->displayFormat(column) : it->format;
    try {
        return ListModel::formatNumber(format, footerSum(column));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "list sums not read: %s\n", e.what());
        return QString();
    }
}

// The form for the screen: a pending sum shows as empty instead of being read on the spot, which
// would hold up the first paint. Printing calls footerText() and so gets the figure.
QString ListGrid::shownFooterText(int column) const
{
    if (m_model->totalsPending() && m_footers.value(column).sum)
        return QString();
    return footerText(column);
}

QWidget *ListGrid::footerWidget() const { return m_footer; }

// Puts the footer into one line of text, title and value for each shown column that has something,
// for example "数量：12，金额：30.50".
QString ListGrid::footerDescription() const
{
    QStringList parts;
    for (int c : visibleColumns())
        if (const QString text = shownFooterText(c); !text.isEmpty())
            parts << m_model->title(c) + QStringLiteral("：") + text;
    return parts.join(QStringLiteral("，"));
}

void ListGrid::titleClick(int column)
{
    if (column < 0 || column >= m_model->fieldCount())
        return;
    // A first click sorts ascending, a second on the same title descending, a third ascending
    // again. Another title starts ascending.
    const Qt::SortOrder order =
        (m_sortColumn == column && m_sortOrder == Qt::AscendingOrder) ? Qt::DescendingOrder : Qt::AscendingOrder;
    sortBy(column, order);
}

void ListGrid::sortBy(int column, Qt::SortOrder order)
{
    // The model sorts first. If its statement fails, the error leaves from here, and the marker
    // still shows the order the rows really have.
    m_model->sort(column, order);
    setSortMarker(column, order);
    Q_EMIT sorted(column, order);
}

// Sets the marker without sorting, for rows that already come in this order. The header's signals
// are blocked meanwhile, so nothing connected to its indicator takes this for a request to sort.
void ListGrid::setSortMarker(int column, Qt::SortOrder order)
{
    m_sortColumn = column;
    m_sortOrder = order;
    QSignalBlocker block(horizontalHeader());
    horizontalHeader()->setSortIndicator(column, order);
    horizontalHeader()->viewport()->update();
}

int ListGrid::currentRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

QVariant ListGrid::currentValue(const QString &field) const { return m_model->value(currentRow(), field); }

// Counts a row when it is selected across its columns. The numbers come as the selection model
// gives them and are not sorted here.
QList<int> ListGrid::selectedRowNumbers() const
{
    QList<int> out;
    if (!selectionModel())
        return out;
    for (const QModelIndex &i : selectionModel()->selectedRows())
        out << i.row();
    return out;
}

// With nothing selected the current row stands in; with no current row either, the list is empty.
// selectedValues() and confirmDelete() both use it, so the question counts the same rows whose
// values are taken.
QList<int> ListGrid::rowsToDelete() const
{
    QList<int> rows = selectedRowNumbers();
    if (rows.isEmpty() && currentRow() >= 0)
        rows << currentRow();
    return rows;
}

QVariantList ListGrid::selectedValues(const QString &field) const { return m_model->values(rowsToDelete(), column(field)); }

void ListGrid::selectRow(int row, bool add)
{
    // A row beyond the first screen of a list not counted yet waits for the count.
    if (row < 0 || (row >= m_model->rowCount() && row >= m_model->rows()))
        return;
    const QModelIndex i = m_model->index(row, 0);
    // The current cell moves without touching the selection, and the next call then decides it:
    // added to the selected rows or in place of them.
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    selectionModel()->select(i, (add ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect) | QItemSelectionModel::Rows);
}

void ListGrid::selectAll()
{
    // Asking for rows() settles the count first, so the selection covers the whole list and not
    // just the rows known so far.
    m_model->rows(); // every row, counted ones
    QTableView::selectAll();
}

void ListGrid::mousePressEvent(QMouseEvent *event)
{
    QTableView::mousePressEvent(event);
    if (event->button() != Qt::RightButton)
        return;
    const QModelIndex i = indexAt(event->position().toPoint());
    if (!i.isValid())
        return;
    // A right press on a selected row keeps a selection of several rows and just moves the current
    // cell. On another row it selects that one alone.
    if (selectionModel()->isRowSelected(i.row(), QModelIndex()))
        selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    else
        selectRow(i.row(), false);
    // The view's clicked signal comes from the left button, so a right press is reported here.
    guard::run([&] { Q_EMIT rowClicked(i.row()); });
}

QString ListGrid::deleteQuestion(int count)
{
    // A count of 0 or 1 gets the question without a number.
    if (count < 2)
        return QStringLiteral("您确定要删除这条记录吗？！");
    return QStringLiteral("您确定要删除选中的这%1条记录吗？！").arg(count);
}

bool ListGrid::confirmDelete() { return ui::ask(deleteQuestion(int(rowsToDelete().size())), QString(), this); }

QString ListGrid::layoutPath(const QString &fileName) { return QDir(layoutFolder()).filePath(fileName); }

// Columns are written in visual order, and that order is the saved arrangement: loadLayout() reads
// the positions from the sequence of the entries.
void ListGrid::saveLayout(const QString &fileName) const
{
    const QHeaderView *h = horizontalHeader();
    QJsonArray columns;
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        const bool hidden = h->isSectionHidden(logical);
        QJsonObject c;
        c[QStringLiteral("field")] = m_model->fieldName(logical);
        c[QStringLiteral("title")] = m_model->title(logical);
        // A hidden section reports no size: keep the width it had or was given.
        int width = hidden ? m_defaultWidths.value(logical, h->defaultSectionSize()) : h->sectionSize(logical);
        c[QStringLiteral("width")] = width;
        c[QStringLiteral("hidden")] = hidden;
        columns.append(c);
    }
    QJsonObject root;
    root[QStringLiteral("columns")] = columns;
    const QString path = layoutPath(fileName);
    QDir().mkpath(layoutFolder());
    QSaveFile f(path);
    // QSaveFile writes beside the target and replaces it in commit(). A failed write leaves the
    // former layout as it was, and the caller gets an AppError.
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(root).toJson()) < 0 || !f.commit())
        throw AppError(QStringLiteral("列宽保存失败：无法写入文件 %1").arg(path));
}

// Applies a saved layout to the fields the list still has. False means that the file is missing,
// unreadable or lists no columns, and nothing has been changed then.
bool ListGrid::loadLayout(const QString &fileName)
{
    QFile f(layoutPath(fileName));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    const QJsonArray columns = doc.object().value(QStringLiteral("columns")).toArray();
    if (!doc.isObject() || columns.isEmpty())
        return false;
    QHeaderView *h = horizontalHeader();
    int visual = 0;
    for (const QJsonValue &entry : columns) {
        const QJsonObject c = entry.toObject();
        const int logical = m_model->fieldIndex(c.value(QStringLiteral("field")).toString());
        // A field no longer in the list takes up no position. Columns missing from the file end up
        // behind the listed ones: with columns A, B, C and a file naming C, A, the result is C, A,
        // B.
        if (logical < 0)
            continue;
        const int from = h->visualIndex(logical);
        if (from != visual)
            h->moveSection(from, visual);
        ++visual;
        const QString title = c.value(QStringLiteral("title")).toString();
        if (!title.isEmpty())
            m_model->setTitle(logical, title);
        const int width = c.value(QStringLiteral("width")).toInt();
        const bool hidden = c.value(QStringLiteral("hidden")).toBool();
        // A width of 0 or less keeps the present one. Hiding comes last, so a hidden column holds
        // the saved width for when it is shown again.
        if (width > 0) {
            h->showSection(logical);
            h->resizeSection(logical, width);
        }
        h->setSectionHidden(logical, hidden);
    }
    return true;
}

void ListGrid::useLayout(const QString &fileName)
{
    // On first use, or when the file cannot be applied, the default widths are set and written
    // out, so the next call finds a layout. An error in writing goes on to the caller.
    if (QFileInfo::exists(layoutPath(fileName)) && loadLayout(fileName))
        return;
    applyDefaultWidths();
    saveLayout(fileName);
}

namespace {

// The rows of a long list as printed, read through the model's cursor on each pass.
class PrintedRows : public tableprint::RowReader {
public:
    // Each object has a reader of its own and goes through the rows once; a further pass over the
    // list needs a new object.
    PrintedRows(const ListModel &model, const QList<int> &columns) : m_model(model), m_reader(model.read()), m_columns(columns) {}
    bool next(QStringList &cells) override
    {
        if (!m_reader.next())
            return false;
        cells.clear();
        for (int c : m_columns)
            cells << m_model.displayText(m_reader.value(c), c);
        return true;
    }

private:
    const ListModel &m_model;
    ListModel::Reader m_reader;
    QList<int> m_columns;
};

}

// Collects what is shown now: visible columns in screen order, their widths as drawn but at least
// 20, and the footer with its sums read in full.
tableprint::Document ListGrid::printDocument(const QString &title) const
{
    tableprint::Document doc;
    doc.title = title;
    const QList<int> shown = visibleColumns();
    for (int c : shown)
        doc.columns << tableprint::Column{m_model->title(c), double(qMax(20, columnWidth(c))), m_model->alignment(c)};
    if (m_model->holdsRows() || m_model->rows() <= ListModel::StretchRows) {
        // A short list is at hand anyway: its texts go into the document.
        doc.rows.reserve(m_model->rows());
        for (int r = 0; r < m_model->rows(); ++r) {
            QStringList cells;
            cells.reserve(shown.size());
            for (int c : shown)
                cells << m_model->displayText(r, c);
            doc.rows << cells;
        }
    } else {
        const ListModel *model = m_model;
        // The rows of a long list are read when the document is rendered, with a new reader for
        // each pass. The function keeps the model's address, so the document must not be used
        // after the grid is gone; the columns are copied and stay as they are now.
        doc.readRows = [model, shown] { return std::make_unique<PrintedRows>(*model, shown); };
    }
    if (hasFooter())
        for (int c : shown)
            doc.footer << footerText(c);
    doc.textAfter << tableprint::printDateLine();
    return doc;
}

bool ListGrid::printPreview(const QString &title) { return preview(printDocument(title), this); }

bool ListGrid::printDirect(const QString &title) { return print(printDocument(title), this); }

bool ListGrid::preview(const tableprint::Document &doc, QWidget *parent)
{
    // Declared before the dialog, so it is destroyed after it: the dialog refers to the printer
    // for as long as it lives.
    QPrinter printer(QPrinter::HighResolution);
    auto dialog = tableprint::previewDialog(doc, printer, parent, [parent] {
        ui::showError(QStringLiteral("打印失败，请检查打印机！"), QString(), parent);
    });
    return ui::runModal(*dialog) == QDialog::Accepted;
}

bool ListGrid::print(const tableprint::Document &doc, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    // The document's settings go in before the operator chooses, so the choice is made last and is
    // not overwritten by them.
    tableprint::setUpPrinter(printer, doc);
    if (!ui::choosePrinter(printer, parent))
        return false;
    // A result of 0 counts as failure and is shown. Giving up the choice of printer also returns
    // false, but without a message.
    if (tableprint::render(printer, doc) == 0) {
        ui::showError(QStringLiteral("打印失败，请检查打印机！"), QString(), parent);
        return false;
    }
    return true;
}

void ListGrid::updateGeometries()
{
    QTableView::updateGeometries();
    if (!m_footer)
        return;
    // The table's own placing resets the bottom margin, also when it runs again while the
    // footer is being placed: the footer's room is kept every time.
    const int height = hasFooter() ? m_footer->sizeHint().height() : 0;
    const QMargins m = viewportMargins();
    // Setting margins can resize the viewport and bring this method back in. Doing so just on a
    // difference lets that second run end instead of going round again.
    if (m.bottom() != height)
        setViewportMargins(m.left(), m.top(), m.right(), height);
    if (m_placingFooter)
        return;
    m_placingFooter = true;
    if (height > 0) {
        const QRect vp = viewport()->geometry();
        // QRect::bottom() is the last row inside the rectangle, so the footer starts one pixel
        // below it.
        m_footer->setGeometry(vp.left(), vp.bottom() + 1, vp.width(), height);
        m_footer->show();
        m_footer->raise();
        m_footer->update();
    } else {
        m_footer->hide();
    }
    m_placingFooter = false;
}
