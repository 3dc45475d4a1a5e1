// The list grid every window shows its rows in: rows loaded from a statement (or given),
// sorted in memory by a click on a column title (ascending, then descending, with the
// marker), whole rows selected one or many at a time, a footer row with "合计" and sums,
// hidden, check-box and retitled columns, column layouts kept in files under "hyplcolumn",
// the delete question that names the count, and printing through the table printer.
#pragma once
#include "platform/tableprint.h"

#include <QAbstractTableModel>
#include <QColor>
#include <functional>
#include <QHash>
#include <QMap>
#include <QTableView>
#include <QVariant>
#include <QVector>

// The rows of a list, held in memory. Columns are the fields of the statement, in order.
class ListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ListModel(QObject *parent = nullptr);

    // Loads the rows of a statement with its values bound in order; the columns start
    // afresh (titles = field names, no formats). On a database error DbError is thrown
    // and the rows stay as they were.
    void load(const QString &sql, const QVariantList &values = {});
    // Runs the last statement again with the same values.
    void reload();
    // Rows given by the caller, one value per field.
    void setRows(const QStringList &fields, const QList<QVariantList> &rows);
    void clear();
    // Other rows for a statement of the same columns, e.g. the rows of a narrower search
    // picked from rows already loaded: the columns stay as they are, the rows are shared
    // rather than copied, and reload() runs `sql` with `values`.
    void replaceRows(const QList<QVariantList> &rows, const QString &sql, const QVariantList &values);
    // Every row as held, in the model's order (shared, not copied).
    const QList<QVariantList> &allRows() const { return m_rows; }
    QString statement() const { return m_sql; }
    QVariantList statementValues() const { return m_values; }

    int rows() const { return int(m_rows.size()); }
    int fieldCount() const { return int(m_fields.size()); }
    QString fieldName(int column) const;
    // The column of a field, found without regard to case; -1 when there is none.
    int fieldIndex(const QString &name) const;
    // Declared yes/no (BOOLEAN) or marked as a check column.
    bool isBoolean(int column) const;
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString &field) const;
    void setValue(int row, int column, const QVariant &value);
    void appendRow(const QVariantList &values);
    // Removes rows by number (any order).
    void removeRowNumbers(QList<int> rows);

    void setTitle(int column, const QString &title);
    QString title(int column) const;
    // "0.00", "#0.##", "0.000000" …; empty: numbers as plain text (15 digits, no trailing zeros).
    void setDisplayFormat(int column, const QString &format);
    QString displayFormat(int column) const;
    void setAlignment(int column, Qt::Alignment alignment);
    Qt::Alignment alignment(int column) const;
    // Shows the column as check boxes; an editable one can be ticked and reports it.
    void setCheckColumn(int column, bool editable);
    bool isCheckColumn(int column) const;
    // Lets the operator type into the cells of a column (as text); each change is reported.
    void setEditableColumn(int column, bool editable = true);
    bool isEditableColumn(int column) const;
    bool hasEditableColumns() const;
    // The colour of a cell's text (an invalid colour: the usual one), e.g. stock alarms; it
    // stays for later loads.
    using Colouring = std::function<QColor(int row, int column)>;
    void setTextColour(Colouring colouring);
    // The text a cell shows (check columns: "√" when ticked).
    QString displayText(int row, int column) const;
    // Sum of the numbers in a column (other values count 0).
    double sum(int column) const;

    // Sorts the rows in memory; ties keep their order. Numbers compare as numbers, texts in
    // Chinese collation order, empty values first.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Numbers in a display format: "0.00" always two decimals, "#0.##" up to two.
    static QString formatNumber(const QString &format, double value);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    // An editable check cell was ticked or cleared by the operator.
    void checkToggled(int row, int column, bool checked);
    // The operator typed into an editable cell; the typed text is in the row already.
    void cellEdited(int row, int column, const QVariant &value);

private:
    struct Column {
        QString field;
        QString title;
        QString format;
        Qt::Alignment alignment;
        bool declaredBoolean = false;
        bool check = false;
        bool checkEditable = false;
        bool editable = false;
    };
    void resetColumns(const QStringList &fields, const QList<bool> &booleans);
    void changed() { m_sums.clear(); m_numeric.clear(); }

    QVector<Column> m_fields;
    QVector<QVector<QVariant>> m_rows;
    Colouring m_colouring;
    QString m_sql;
    QVariantList m_values;
    // Worked out on first use, forgotten when the rows change (the footer asks on every paint).
    mutable QHash<int, double> m_sums;
    mutable QHash<int, bool> m_numeric;
};

class ListGrid : public QTableView {
    Q_OBJECT
public:
    explicit ListGrid(QWidget *parent = nullptr);

    ListModel *listModel() const { return m_model; }

    // Filling (the column presentation starts afresh with each load: set titles, hidden
    // columns, footers and the layout after it).
    void load(const QString &sql, const QVariantList &values = {});
    void reload();
    void setRows(const QStringList &fields, const QList<QVariantList> &rows);
    void clear();
    int rowCount() const { return m_model->rows(); }
    int column(const QString &field) const { return m_model->fieldIndex(field); }
    QVariant value(int row, const QString &field) const { return m_model->value(row, field); }

    // Columns.
    void setTitle(int column, const QString &title) { m_model->setTitle(column, title); }
    void setDisplayFormat(int column, const QString &format);
    void setCheckColumn(int column, bool editable = true) { m_model->setCheckColumn(column, editable); }
    // Cells the operator may type into (double click, F2 or typing); see ListModel::cellEdited.
    void setEditableColumn(int column, bool editable = true);
    using QTableView::setColumnHidden;
    void setColumnHidden(const QString &field, bool hidden);
    // Logical columns shown, in the order they are shown.
    QList<int> visibleColumns() const;
    // Default widths by column number; numbers the list does not have are skipped.
    void setDefaultWidths(const QMap<int, int> &widths) { m_defaultWidths = widths; }
    void applyDefaultWidths();

    // Footer row (shown while any column has a footer).
    void setFooterText(int column, const QString &text);
    void setFooterSum(int column, const QString &format = QString());
    void clearFooter();
    bool hasFooter() const { return !m_footers.isEmpty(); }
    QString footerText(int column) const;
    double footerSum(int column) const { return m_model->sum(column); }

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

    // Printing: the visible columns as shown, the footer row, "打印日期:" and the date after
    // the list, page/pages at the foot.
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
    void sorted(int column, Qt::SortOrder order);

protected:
    void updateGeometries() override;

private:
    friend class ListGridFooter;
    void columnsReset();

    ListModel *m_model;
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
};
