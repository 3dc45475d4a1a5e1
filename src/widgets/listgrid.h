// The list grid every window shows its rows in: rows of a statement read as they come into
// view (or rows given), sorted by a click on a column title (ascending, then descending, with
// the marker), whole rows selected one or many at a time, a footer row with "合计" and sums,
// hidden, check-box and retitled columns, column layouts kept in files under "hyplcolumn",
// the delete question that names the count, and printing through the table printer.
#pragma once
#include "platform/tableprint.h"
#include "widgets/listmodel.h"

#include <QMap>
#include <QPointer>
#include <QTableView>
#include <QVariant>
#include <functional>

class QLineEdit;

class ListGrid : public QTableView {
    Q_OBJECT
public:
    explicit ListGrid(QWidget *parent = nullptr);

    ListModel *listModel() const { return m_model; }
    // A header of another kind (two-level titles) in place of the grid's own: it sorts on a
    // title click, shows the sort marker and keeps the footer under its columns as the own did.
    void setHorizontalHeader(QHeaderView *header);

    // Filling (the column presentation starts afresh with each load: set titles, hidden
    // columns, footers and the layout after it).
    // `sums`: the columns whose footer sums the page shows; read with the count, in one
    // aggregate statement (see ListModel::load).
    void load(const QString &sql, const QVariantList &values = {}, const QList<int> &sums = {}, const ListModel::Totals &totals = {});
    void load(const QString &sql, const QVariantList &values, const QStringList &sumFields, const ListModel::Totals &totals = {})
    {
        m_model->load(sql, values, {}, sumFields, totals);
    }
    void reload();
    void setRows(const QStringList &fields, const QList<QVariantList> &rows);
    void clear();
    // A long list shows its first screen before it is counted: the count and the footer's
    // sums are read in one pass right after the grid has painted (see ListModel). rowCount()
    // and the footer's sums asked for read them at once; hasRows() does not wait for them.
    int rowCount() const { return m_model->rows(); }
    bool hasRows() const { return m_model->hasRows(); }
    // Runs `work` once the count and the sums of this load are in: now, or after the pass
    // (not at all when another load came first or `context` is gone).
    void whenCounted(QObject *context, std::function<void()> work);
    int column(const QString &field) const { return m_model->fieldIndex(field); }
    QVariant value(int row, const QString &field) const { return m_model->value(row, field); }
    // The first row whose field holds the value (as the database compares), -1 for none.
    int rowOf(const QString &field, const QVariant &value) const { return m_model->rowOf(column(field), value); }

    // After a save or delete of one record: the row whose `keyField` holds `key` comes where
    // a reload would put it (or goes, when the statement no longer gives it), count and
    // footer follow, and the other rows keep their place, selection and order; the whole
    // statement is not run again. Returns the row's number, -1 when not listed. See
    // ListModel::refreshRow.
    int refreshRow(const QString &keyField, const QVariant &key) { return m_model->refreshRow(column(keyField), key); }

    // Columns.
    void setTitle(int column, const QString &title) { m_model->setTitle(column, title); }
    void setDisplayFormat(int column, const QString &format);
    void setCheckColumn(int column, bool editable = true) { m_model->setCheckColumn(column, editable); }
    // Cells the operator may type into (double click, F2 or typing); see ListModel::cellEdited.
    void setEditableColumn(int column, bool editable = true);
    // Run for each editor of a typed cell, with its column (a key filter for number cells).
    void setEditorSetup(std::function<void(QLineEdit *editor, int column)> setup);
    // Cells of the column show a drop-down button; a click on it, or Alt+Down or F4 on the
    // cell, reports cellButtonClicked (not rowClicked). Until the columns are loaded anew.
    void setButtonColumn(int column);
    using QTableView::setColumnHidden;
    void setColumnHidden(const QString &field, bool hidden);
    // Logical columns shown, in the order they are shown.
    QList<int> visibleColumns() const;
    // Default widths by column number; numbers the list does not have are skipped.
    void setDefaultWidths(const QMap<int, int> &widths) { m_defaultWidths = widths; }
    void applyDefaultWidths();
    // Widths from what the operator sees first: each shown column as wide as its title, its
    // footer and its cells in the first screenful (never read further down), at least the
    // width given in `least` and, from the cells alone, at most MaxFittedWidth. A longer cell
    // is elided and shows its whole text in a tool tip.
    static constexpr int MaxFittedWidth = 320;
    void fitColumns(const QMap<int, int> &least = {});
    // How wide the grid must be to show every shown column whole, with its frame, row
    // header and a vertical scroll bar.
    int columnsWidth() const;
    // The rows fitColumns measures: those in sight, or a screenful when not shown yet.
    int firstScreenRows() const;
    // Whether the cell's text does not fit its column (it is shown elided).
    bool isElided(const QModelIndex &index) const;

    // Footer row (shown while any column has a footer).
    void setFooterText(int column, const QString &text);
    void setFooterSum(int column, const QString &format = QString());
    void clearFooter();
    bool hasFooter() const { return !m_footers.isEmpty(); }
    // The footer's text of a column (a sum waits for a pending pass).
    QString footerText(int column) const;
    // The footer's text as it shows now: a sum not read yet shows nothing.
    QString shownFooterText(int column) const;
    // What the footer shows, column title by column title, as accessibility reads it.
    QString footerDescription() const;
    // The footer row's widget (assistive tools reach it beside the rows, see
    // listgridaccessible.h).
    QWidget *footerWidget() const;
    double footerSum(int column) const;

    // Sorting: a title click sorts ascending, or descending when that column is sorted
    // ascending already. setSortMarker only shows the marker.
    void titleClick(int column);
    void sortBy(int column, Qt::SortOrder order);
    void setSortMarker(int column, Qt::SortOrder order);
    int sortedColumn() const { return m_sortColumn; }
    Qt::SortOrder sortedOrder() const { return m_sortOrder; }

    // Selection.
    int currentRow() const;
    QVariant currentValue(const QString &field) const;
    // Selected rows in the order they were selected.
    QList<int> selectedRowNumbers() const;
    // The selected rows, or the current row when none is selected.
    QList<int> rowsToDelete() const;
    QVariantList selectedValues(const QString &field) const;
    void selectRow(int row, bool add);
    // Every row, also of a list whose count is still pending.
    void selectAll() override;
    // "您确定要删除这条记录吗？！" or "您确定要删除选中的这N条记录吗？！".
    static QString deleteQuestion(int count);
    // Asks the delete question for rowsToDelete(); true for Yes.
    bool confirmDelete();

    // Column layouts: order, widths, visibility and titles, in hyplcolumn/<fileName> of the
    // program folder. saveLayout throws AppError when the file cannot be written;
    // loadLayout returns false when there is no readable file.
    static QString layoutPath(const QString &fileName);
    void saveLayout(const QString &fileName) const;
    bool loadLayout(const QString &fileName);
    // Loads the layout when its file exists; otherwise gives the default widths and saves them.
    void useLayout(const QString &fileName);

    // Printing: the visible columns as shown, every row (a long list read through a cursor
    // on each pass rather than copied), the footer row, "打印日期:" and the date after the
    // list, page/pages at the foot.
    tableprint::Document printDocument(const QString &title) const;
    bool printPreview(const QString &title);
    bool printDirect(const QString &title);
    static bool preview(const tableprint::Document &doc, QWidget *parent = nullptr);
    static bool print(const tableprint::Document &doc, QWidget *parent = nullptr);

Q_SIGNALS:
    void rowClicked(int row);
    void rowDoubleClicked(int row);
    void checkToggled(int row, int column, bool checked);
    void cellEdited(int row, int column, const QVariant &value);
    // Emitted once the click that pressed it is over.
    void cellButtonClicked(int row, int column);
    void sorted(int column, Qt::SortOrder order);

protected:
    void updateGeometries() override;
    // After painting a first screen whose count is pending, starts the pass.
    void paintEvent(QPaintEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    // A right click makes the row under it current, as a click does (a selection it falls
    // in stays), so the context menu acts on that row.
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class ListGridFooter;
    void setUpHeader();
    void columnsReset();
    void growToFooter(int column);
    // The pending count and sums: read after the next paint (or at once when not shown).
    void passDeferred();
    void startPass();
    void passStep(quint64 generation);
    void totalsIn();
    void buttonPressed(int row, int column);

    ListModel *m_model;
    class GridDelegate *m_delegate = nullptr;
    bool m_buttonClick = false; // the click under way pressed a cell's button
    class ListGridFooter *m_footer = nullptr;
    QMap<int, int> m_defaultWidths;
    struct Footer {
        bool sum = false;
        QString text;   // fixed text
        QString format; // sum format
    };
    QMap<int, Footer> m_footers;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_placingFooter = false;
    bool m_passDue = false;
    class QTimer *m_passFallback = nullptr;
    struct Waiting {
        quint64 generation;
        QPointer<QObject> context;
        std::function<void()> work;
    };
    QList<Waiting> m_waiting;
};
