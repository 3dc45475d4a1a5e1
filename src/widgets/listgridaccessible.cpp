/*
 * Answers Qt's requests for accessible interfaces on list grids and their footers. Qt calls
 * factory() with an object; a grid gets a wrapper around the table interface Qt itself makes for
 * it, a footer gets a one-row table, and other objects get null. The wrapper forwards table
 * questions to Qt's interface and appends the grid's extra widgets as further children after the
 * cells. The footer's table makes its cells on demand and keeps their ids until it is destroyed.
 * Cells store a place among the visible columns and look the grid up again for each question, so
 * they follow hidden or moved columns without being told.
 */
#include "widgets/listgridaccessible.h"

#include "widgets/listgrid.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QHeaderView>
#include <QPointer>

namespace {

// Set while Qt is asked for the table interface of a grid's rows (the grid's own interface
// wraps it).
bool askingForRows = false;

// The link is tested from both ends: the parent must be a ListGrid, and that grid must name this
// very widget as its footer. Other children of a grid therefore give null, and so does a null
// pointer, which lets callers pass a QPointer that has been cleared.
ListGrid *gridOfFooter(const QWidget *footer)
{
    auto *grid = footer ? qobject_cast<ListGrid *>(footer->parentWidget()) : nullptr;
    return grid && grid->footerWidget() == footer ? grid : nullptr;
}

// The footer's cells: a column title above, the footer's text of that column below. Column i
// is the i-th column the grid shows, in the order it shows them.
class FooterCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    FooterCell(QWidget *footer, int column, bool title) : m_footer(footer), m_column(column), m_title(title) {}

    // A cell made for column 4 stays registered when the grid goes down to three visible columns;
    // it then merely reports itself invalid, and becomes valid again when a fifth column is shown.
    bool isValid() const override { return grid() && m_column < grid()->visibleColumns().size(); }
    // There is no QObject behind a cell, so Qt can't find it by object or delete it along with
    // one. That is why the footer's table registers cells itself and later deletes them by id.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        const QAccessibleInterface *p = parent();
        return p ? p->window() : nullptr;
    }
    QAccessibleInterface *parent() const override { return m_footer ? QAccessible::queryAccessibleInterface(m_footer) : nullptr; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    // A title cell carries the title as its name. A footer text carries the text as its name and
    // the title as its description, so a reader that lands on a total can also tell which column
    // it belongs to.
    QString text(QAccessible::Text t) const override
    {
        const ListGrid *g = grid();
        if (!g || !isValid())
            return QString();
        // m_column is a place among the shown columns; the model and the header want the logical
        // index. With logical columns 0, 2 and 5 shown, place 1 stands for logical column 2.
        const int logical = g->visibleColumns().at(m_column);
        const QString title = g->listModel()->title(logical);
        switch (t) {
        case QAccessible::Name:
            return m_title ? title : g->shownFooterText(logical);
        case QAccessible::Description:
            return m_title ? QString() : title;
        default:
            return QString();
        }
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        const ListGrid *g = grid();
        if (!g || !isValid())
            return QRect();
        // The horizontal place and width come from the header for both kinds of cell, so they
        // follow scrolling and resizing. Just the height and the vertical origin differ: the
        // header's for a title, the footer's for a text.
        const QHeaderView *h = g->horizontalHeader();
        const int logical = g->visibleColumns().at(m_column);
        if (m_title)
            return QRect(h->mapToGlobal(QPoint(h->sectionViewportPosition(logical), 0)), QSize(h->sectionSize(logical), h->height()));
        // The header's x is used as an x inside the footer, which relies on the footer and the
        // header starting at the same left edge.
        return QRect(m_footer->mapToGlobal(QPoint(h->sectionViewportPosition(logical), 0)),
                     QSize(h->sectionSize(logical), m_footer->height()));
    }
    QAccessible::Role role() const override { return m_title ? QAccessible::ColumnHeader : QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        s.invisible = !m_footer || !m_footer->isVisible();
        return s;
    }
    // A title cell is not offered as a table cell: the footer's table has a single row, made of
    // the texts, and titles are reached as children or through columnHeaderCells().
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableCellInterface && !m_title)
            return static_cast<QAccessibleTableCellInterface *>(this);
        return nullptr;
    }

    // As a cell of the footer's table.
    bool isSelected() const override { return false; }
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_column; }
    int rowIndex() const override { return 0; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

private:
    ListGrid *grid() const { return gridOfFooter(m_footer); }

    // Goes null by itself when the footer widget is deleted. Qt may still hold the cell at that
    // moment, so the methods that need the widget or its grid test for null first.
    QPointer<QWidget> m_footer;
    int m_column;
    bool m_title;
};

// The footer: a table of one row, its column titles those of the grid.
class FooterAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit FooterAccessible(QWidget *footer) : QAccessibleWidget(footer, QAccessible::Table) {}
    // The registered cells belong to Qt's cache and not to a QObject, so they would stay there
    // after the table is gone if they were not deleted here.
    ~FooterAccessible() override
    {
        for (QAccessible::Id id : std::as_const(m_cells))
            QAccessible::deleteAccessibleInterface(id);
    }

    // Column titles first, then the footer's texts, as a table's children run.
    int childCount() const override { return 2 * columnCount(); }
    // With three columns the children run 0 to 5. Child 4 gives column 4 % 3 = 1 and, since 4 is
    // not below 3, the footer's text and not the title.
    QAccessibleInterface *child(int index) const override
    {
        const int n = columnCount();
        if (index < 0 || index >= 2 * n)
            return nullptr;
        return cell(index % n, index < n);
    }
    // Looks among the cells made so far, which suffices because a cell can't be in a caller's
    // hands before cell() has made it. The key is taken apart again: with three columns, key 5 is
    // the title of column 2 and gives index 2, while key 4 is that column's text and gives 3 + 2 =
    // 5.
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child) {
                const int column = it.key() / 2;
                return (it.key() % 2 ? 0 : columnCount()) + column;
            }
        return -1;
    }
    // Walks the children in order, making cells that do not exist yet, and takes the first whose
    // screen rectangle holds the point. A point over the grid's header can thus find a title cell,
    // although it lies outside the footer widget.
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface *c = child(i); c && c->rect().contains(x, y))
                return c;
        return nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        // The totals under their titles, read in one go.
        if (t == QAccessible::Description || t == QAccessible::Value)
            if (const ListGrid *g = gridOfFooter(widget()))
                return g->footerDescription();
        return QAccessibleWidget::text(t);
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // The cast has to be made here, where the full type is known: the table interface is a
        // second base class, and its address within the object differs from that of the first.
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // The table of one row.
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    // Row 0 holds the footer's texts. Titles are not a row of this table, so they never come from
    // here.
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        return row == 0 && column >= 0 && column < columnCount() ? cell(column, false) : nullptr;
    }
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface *> selectedCells() const override { return {}; }
    QString columnDescription(int column) const override
    {
        const ListGrid *g = gridOfFooter(widget());
        if (!g || column < 0 || column >= columnCount())
            return QString();
        return g->listModel()->title(g->visibleColumns().at(column));
    }
    QString rowDescription(int) const override { return QString(); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override
    {
        const ListGrid *g = gridOfFooter(widget());
        return g ? int(g->visibleColumns().size()) : 0;
    }
    int rowCount() const override { return 1; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *) override {}

    // The cell of a column: its title or its footer text. Made once and kept.
    QAccessibleInterface *cell(int column, bool title) const
    {
        const int key = column * 2 + (title ? 1 : 0);
        if (const auto it = m_cells.constFind(key); it != m_cells.cend())
            return QAccessible::accessibleInterface(it.value());
        auto *c = new FooterCell(widget(), column, title);
        // Registering hands the cell to Qt's cache, and the id kept here is the way back to it and
        // the means of deleting it.
        m_cells.insert(key, QAccessible::registerAccessibleInterface(c));
        return c;
    }

private:
    // Mutable because the const questions Qt asks, such as child() and cellAt(), may have to make
    // a cell first.
    mutable QHash<int, QAccessible::Id> m_cells;
};

// Defined after FooterAccessible because it calls into that class. It goes through cell() instead
// of making a title of its own, so the header cell is the same object that child() returns for the
// column. The list is empty when the footer is gone or when some other interface answers for it.
QList<QAccessibleInterface *> FooterCell::columnHeaderCells() const
{
    auto *footer = m_footer ? dynamic_cast<FooterAccessible *>(QAccessible::queryAccessibleInterface(m_footer)) : nullptr;
    if (!footer)
        return {};
    return {footer->cell(m_column, true)};
}

// The grid: Qt's table of its rows, and after the rows' cells the widgets the grid holds
// besides them: the footer, and what it shows among its rows (a row's detail panel).
class GridAccessible : public QAccessibleInterface, public QAccessibleTableInterface {
public:
    // Takes over the interface Qt made for the rows. Its id is fetched at once, since the
    // destructor deletes it through Qt's cache by that id.
    GridAccessible(QAccessibleInterface *rows, ListGrid *grid) : m_rows(rows), m_rowsId(QAccessible::uniqueId(rows)), m_grid(grid) {}
    ~GridAccessible() override { QAccessible::deleteAccessibleInterface(m_rowsId); }

    bool isValid() const override { return m_grid && m_rows->isValid(); }
    QObject *object() const override { return m_rows->object(); }
    QWindow *window() const override { return m_rows->window(); }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        return m_rows->relations(match);
    }
    QAccessibleInterface *focusChild() const override { return m_rows->focusChild(); }
    // The held widgets are asked before the rows because they lie on or beside the area the rows'
    // interface answers for; asked the other way round, a cell beneath a detail panel could be
    // returned in its place. Hidden widgets are passed over.
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (QWidget *w : held())
            if (w->isVisible() && QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).contains(x, y))
                return QAccessible::queryAccessibleInterface(w);
        return m_rows->childAt(x, y);
    }
    QAccessibleInterface *parent() const override { return m_rows->parent(); }
    // Indexes past the rows' own children go on into held(). If Qt's table has 40 children and the
    // grid shows a footer and one panel, 40 is the footer, 41 the panel and 42 gives null.
    QAccessibleInterface *child(int index) const override
    {
        const int rows = m_rows->childCount();
        if (index < rows)
            return m_rows->child(index);
        const QList<QWidget *> widgets = held();
        return index - rows < widgets.size() ? QAccessible::queryAccessibleInterface(widgets.at(index - rows)) : nullptr;
    }
    int childCount() const override { return m_rows->childCount() + int(held().size()); }
    // Must mirror child(): the same held() order, offset by the same number of children. The test
    // for a widget comes before the cast, and cells without an object fall through to Qt's table.
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (child && child->object() && child->object()->isWidgetType())
            if (const int at = int(held().indexOf(static_cast<QWidget *>(child->object()))); at >= 0)
                return m_rows->childCount() + at;
        return m_rows->indexOfChild(child);
    }
    QString text(QAccessible::Text t) const override { return m_rows->text(t); }
    void setText(QAccessible::Text t, const QString &text) override { m_rows->setText(t, text); }
    QRect rect() const override { return m_rows->rect(); }
    QAccessible::Role role() const override { return m_rows->role(); }
    QAccessible::State state() const override { return m_rows->state(); }
    // The table answer has to be this wrapper; handing out Qt's would bypass it. Other interface
    // types are left to what Qt's table supports.
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return m_rows->interface_cast(t);
    }
    void virtual_hook(int id, void *data) override { m_rows->virtual_hook(id, data); }

    // The table of the rows, as Qt gives it.
    QAccessibleInterface *caption() const override { return rows()->caption(); }
    QAccessibleInterface *summary() const override { return rows()->summary(); }
    QAccessibleInterface *cellAt(int row, int column) const override { return rows()->cellAt(row, column); }
    int selectedCellCount() const override { return rows()->selectedCellCount(); }
    QList<QAccessibleInterface *> selectedCells() const override { return rows()->selectedCells(); }
    QString columnDescription(int column) const override { return rows()->columnDescription(column); }
    QString rowDescription(int row) const override { return rows()->rowDescription(row); }
    int selectedColumnCount() const override { return rows()->selectedColumnCount(); }
    int selectedRowCount() const override { return rows()->selectedRowCount(); }
    int columnCount() const override { return rows()->columnCount(); }
    int rowCount() const override { return rows()->rowCount(); }
    QList<int> selectedColumns() const override { return rows()->selectedColumns(); }
    QList<int> selectedRows() const override { return rows()->selectedRows(); }
    bool isColumnSelected(int column) const override { return rows()->isColumnSelected(column); }
    bool isRowSelected(int row) const override { return rows()->isRowSelected(row); }
    bool selectRow(int row) override { return rows()->selectRow(row); }
    bool selectColumn(int column) override { return rows()->selectColumn(column); }
    bool unselectRow(int row) override { return rows()->unselectRow(row); }
    bool unselectColumn(int column) override { return rows()->unselectColumn(column); }
    // Qt's table keeps a cache of its cells by position, so row and column changes must be passed
    // on or that cache goes out of step with the model.
    void modelChange(QAccessibleTableModelChangeEvent *event) override { rows()->modelChange(event); }

private:
    // Used without a null test by the forwarding methods above; factory() makes this wrapper only
    // after it has seen that the rows' interface has a table interface.
    QAccessibleTableInterface *rows() const { return m_rows->tableInterface(); }
    // The footer, then the widgets shown among the rows (children of the rows' viewport).
    QList<QWidget *> held() const
    {
        QList<QWidget *> out;
        if (!m_grid)
            return out;
        if (m_grid->footerWidget())
            out << m_grid->footerWidget();
        // A child that is a window of its own, such as a popup, is parented to the viewport but
        // not shown among the rows, so it is left out.
        for (QObject *o : m_grid->viewport()->children())
            if (o->isWidgetType() && !static_cast<QWidget *>(o)->isWindow())
                out << static_cast<QWidget *>(o);
        return out;
    }

    QAccessibleInterface *m_rows;
    QAccessible::Id m_rowsId;
    QPointer<ListGrid> m_grid;
};

// The class name is ignored and the object itself examined, so classes derived from ListGrid are
// served as well. Null means this factory has nothing to offer, and Qt then looks further.
QAccessibleInterface *factory(const QString &, QObject *object)
{
    if (askingForRows || !object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (gridOfFooter(widget))
        return new FooterAccessible(widget);
    if (auto *grid = qobject_cast<ListGrid *>(widget)) {
        // Qt's own interface of the table (QTableView's), which the grid's wraps.
        askingForRows = true;
        // This query comes back into factory() for the same grid. The flag makes that inner call
        // return null, so Qt goes on to its own table interface; without it the two would call
        // each other without end.
        QAccessibleInterface *rows = QAccessible::queryAccessibleInterface(grid);
        askingForRows = false;
        if (!rows || !rows->tableInterface())
            return nullptr;
        return new GridAccessible(rows, grid);
    }
    return nullptr;
}

}

void listgridaccessible::install()
{
    // The initialiser of a local static runs once, so calling install() again does not register
    // the factory a second time.
    static const bool installed = (QAccessible::installFactory(factory), true);
    Q_UNUSED(installed);
}
