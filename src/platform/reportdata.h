// The rows a report prints: column names and values, taken from a query or a list model.
// A report keeps its own copy, so narrowing it to one party or one bill never touches the
// list the rows came from.
#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QAbstractItemModel;
class QSqlQuery;

namespace report {

class DataSet {
public:
    DataSet() = default;
    explicit DataSet(const QStringList &columns, const QList<QVariantList> &rows = {});

    // Every row the query holds from its current position on (it must be active).
    static DataSet fromQuery(QSqlQuery &query);
    // Runs a statement with bound values on the shared connection.
    static DataSet fromSql(const QString &sql, const QVariantList &values = {});
    // The given rows of a list model (all rows when none are given); the column names are
    // the model's horizontal header texts.
    static DataSet fromModel(const QAbstractItemModel &model, const QList<int> &rows = {});

    // Whether the set has columns at all (an unbound link has none).
    bool isBound() const { return !m_columns.isEmpty(); }
    const QStringList &columns() const { return m_columns; }
    // Field names are compared without regard to case; -1 when absent.
    int columnIndex(const QString &field) const;
    bool hasField(const QString &field) const { return columnIndex(field) >= 0; }

    void appendRow(const QVariantList &values);

    // Rows visible under the filter, counted from 0.
    int rowCount() const { return int(m_visible.size()); }
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString &field) const;
    void setValue(int row, const QString &field, const QVariant &value);

    // Keeps only the rows whose field equals the value (texts compared without regard to
    // case, as the database compares them). A field the set lacks leaves no row.
    void setFilter(const QString &field, const QVariant &value);
    void clearFilter();
    bool isFiltered() const { return m_filtered; }

    // The row a report is on; 0 after binding and after a filter, -1 when there is none.
    int current() const { return m_visible.isEmpty() ? -1 : m_current; }
    void setCurrent(int row);
    // The value of the current row (invalid when there is no row or no such field).
    QVariant currentValue(const QString &field) const;

    // The table the rows were read from, when the printed bill number is to be written
    // back into lines that had none (empty: taken from the print's mode).
    QString table;

private:
    void showAll();
    QStringList m_columns;
    QHash<QString, int> m_index; // lower-case name -> column
    QList<QVariantList> m_rows;
    QList<int> m_visible; // indexes into m_rows
    bool m_filtered = false;
    int m_current = 0;
};

// Two values the way the report compares them: texts without regard to case and
// surrounding blanks, numbers as numbers.
bool sameValue(const QVariant &a, const QVariant &b);

}
