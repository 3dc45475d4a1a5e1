// The rows of a list. A list loaded from a statement holds none of them: it knows its count,
// reads the rows in sight a stretch at a time (keeping a few stretches), takes its sums from
// the database and sorts a title click with ORDER BY. Rows given by the caller are held.
//
// A long list shows before it is counted: a load that finds more rows than one stretch reads
// only that stretch and leaves its count and sums pending (meanwhile the view sees the rows
// read so far and one more, so that it scrolls on). totalsDeferred() asks whoever shows the
// list to have them read once its first screen is up (finishTotals, one aggregate statement);
// anything that needs them before (rows(), sum(), a saved row brought in) reads them at once.
// A newer load, or the list going away, drops a pass still waiting. A list whose count and
// sums are kept beside its rows (Totals::atOnce) reads them with its first stretch instead.
#pragma once
#include "platform/sqlextensions.h"
#include "widgets/listquery.h"
#include "widgets/sqlcondition.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

namespace db {
class Cursor;
}

class ListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Rows read in one go, and how many of them a list keeps at most.
    static constexpr int StretchRows = 200;
    static constexpr int KeptRows = 48 * StretchRows;

    explicit ListModel(QObject *parent = nullptr);
    ~ListModel() override;

    // Shows the rows of a statement with its values bound in order; the columns start afresh
    // (titles = field names, no formats). The first stretch of rows is read now, and the
    // count when there are more. On a database error DbError is thrown and the list stays
    // as it was. `sums`: columns whose sums will be asked for; when the count needs a pass
    // they are read in the same aggregate statement.
    // `sumFields` names such columns by field name instead. `totals`, when given, is a cheaper
    // statement that gives the same count(*) and then the same sums, one per column asked for
    // (`sums`, then `sumFields`, in that order), e.g. one that need not join what only the
    // rows show; the list takes its count and those sums from it.
    struct Totals {
        QString sql;
        QVariantList values;
        // The same count and sums read a slice of the rows at a time, one slice per turn of the
        // event loop after the first screen, so that the window answers keys meanwhile:
        // `slicedSql` takes `values` and then the two ends of a slice (above the first, up to
        // the second); `bounds` are the ends in order (n + 1 of them for n slices).
        QString slicedSql;
        QVariantList bounds;
        // When given, the values `slicedSql` takes for the slice above `low` up to `high`, in
        // place of `values` followed by the two ends.
        std::function<QVariantList(const QVariant &low, const QVariant &high)> sliceValues;
        // `sql` reads a row or two (figures kept beside the rows) rather than passing over
        // them: the count and sums are read with the first stretch, not after the first screen.
        bool atOnce = false;
        // Ends of slices of `size` ids from 1 to `last`; the last slice takes every id above
        // too (rows added meanwhile). Empty when one slice holds them all.
        static QVariantList idSlices(qint64 last, qint64 size);
        // The same up to the largest ID in any of `tables`.
        static QVariantList idSlicesOf(const QStringList &tables, qint64 size);
        // How many row ids a slice of a table's rows spans.
        static constexpr qint64 SliceIds = 50000;
        // count(*) and ctotal() of each of `sums` over `rows` (a select whose ID column is the
        // row id of `table`) under the condition; over all rows (no condition), read a slice of
        // ids at a time.
        static Totals over(const QString &rows, const QString &table, const QStringList &sums, const SqlCondition &condition);
    };
    void load(const QString &sql, const QVariantList &values, const QList<int> &sums, const QStringList &sumFields, const Totals &totals);
    void load(const QString &sql, const QVariantList &values = {}, const QList<int> &sums = {}, const QStringList &sumFields = {});
    // Runs the last statement again with the same values.
    void reload();
    // Rows given by the caller, one value per field, held in memory.
    void setRows(const QStringList &fields, const QList<QVariantList> &rows);
    void clear();
    QString statement() const { return m_sql; }
    QVariantList statementValues() const { return m_values; }
    // Whether the rows are the caller's own (setRows) rather than a statement's.
    bool holdsRows() const { return m_sql.isEmpty(); }

    // The number of rows (reading a pending count first; the view's rowCount() does not).
    int rows() const
    {
        settle();
        return m_count;
    }
    // Whether the list has any row, without waiting for a pending count.
    bool hasRows() const { return m_count > 0; }
    // Whether the count and the sums of the last load are still to be read.
    bool totalsPending() const { return m_totalsPending; }
    // Reads a pending count and sums now (one statement); the view gets the rows beyond the
    // first stretch and totalsChanged() follows. With a `generation`, only while the pending
    // pass is still the one of that load (see generation()). DbError when the statement fails.
    void finishTotals();
    void finishTotals(quint64 generation);
    // One step of the pending pass of the load `generation`: the next slice of a sliced count
    // (see Totals), or the whole pass. True when the pass is over or no longer this load's.
    bool finishTotalsStep(quint64 generation);
    // Goes up with every load, setRows and clear.
    quint64 generation() const { return m_generation; }
    // Columns whose sums a pending pass reads too (a footer set after the load); without a
    // pending pass nothing happens here (sum() reads them when asked).
    void includeSums(const QList<int> &columns);
    int fieldCount() const { return int(m_fields.size()); }
    QString fieldName(int column) const;
    // The column of a field, found without regard to case; -1 when there is none.
    int fieldIndex(const QString &name) const;
    // Declared yes/no (BOOLEAN) or marked as a check column.
    bool isBoolean(int column) const;
    // A value of a row (read from the database when the row is not at hand; DbError when
    // that fails).
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString &field) const;
    // The values of one column at many rows, in the order asked, read in one pass.
    QVariantList values(const QList<int> &rows, int column) const;
    // Every row of the list in its order, one at a time: through a database cursor for a
    // statement's rows. Lives within one call.
    class Reader {
    public:
        Reader(Reader &&) noexcept;
        ~Reader();
        bool next();
        int row() const { return m_row; }
        QVariant value(int column) const;

    private:
        friend class ListModel;
        Reader(const ListModel &model, int first);
        const ListModel *m_model;
        std::unique_ptr<db::Cursor> m_cursor;
        int m_row;
    };
    Reader read(int firstRow = 0) const;

    // A value shown in a row. For a statement's rows write the change to the database first:
    // the rows are read from there again when they come back into view.
    void setValue(int row, int column, const QVariant &value);
    // Another row at the end (rows given by the caller only).
    void appendRow(const QVariantList &values);
    // Removes rows by number (any order), e.g. after their records were deleted; a
    // statement's count and sums are read again.
    void removeRowNumbers(QList<int> rows);
    // After a record of the list was saved or deleted: brings the row whose `keyColumn`
    // holds `key` where a reload would put it, or drops it when the statement no longer
    // gives it. The count is read again; when it shows that only this row changed, the sums
    // change by the row's old and new values, otherwise they are read again too and every
    // row is read anew. The other rows keep their place and selection. Its place costs a
    // pass over the rows before it in the statement's own order (a new row of a list newest
    // first is found at once), or one counting pass when the list is sorted by a title.
    // Returns the row's number, -1 when the list does not show it.
    int refreshRow(int keyColumn, const QVariant &key);
    // The first row whose `column` holds `value` (as the database compares), -1 for none.
    int rowOf(int column, const QVariant &value) const;
    // After records were written whose rows the caller knows as the list showed them before:
    // `key` in the list's key column, and the old row (its values by column) or nothing when
    // the statement did not give it. The count and the sums change by the old and the new
    // rows alone, with no pass over the statement, and every row is read anew as it comes
    // into view (so the written ones come where a reload puts them). A list of rows at hand
    // has its sums added up again from them.
    struct Written {
        QVariant key;
        std::optional<QVector<QVariant>> before;
    };
    void refreshWritten(int keyColumn, const QList<Written> &written);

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
    QString displayText(const QVariant &value, int column) const;
    // Sum of the numbers in a column (typed-number texts count as numbers, other values 0).
    double sum(int column) const;
    // Reads the sums of these columns together (one statement for a statement's rows).
    void prepareSums(const QList<int> &columns) const;

    // Sorts the rows: numbers as numbers, texts in Chinese collation order, empty values
    // first (see listquery.h for ties); descending is the other way round.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Numbers in a display format: "0.00" always two decimals, "#0.##" up to two; without one,
    // plain digits (Numbers::plainText).
    static QString formatNumber(const QString &format, double value);
    // The display format of a column of numbers kept as text, which an older version wrote in
    // the scientific form for very small ones ("1E-5"): plain digits, as the boxes show them.
    static QString plainDigits();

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
    // A load, setRows or clear started the columns afresh.
    void columnsReset();
    // The count or the sums were read again.
    void totalsChanged();
    // A load left its count and sums pending: finishTotals() is to be called once the first
    // screen is shown.
    void totalsDeferred();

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
    using Row = QVector<QVariant>;
    struct Stretch {
        QVector<Row> rows;
        quint64 used = 0;
    };

    void resetColumns(const QStringList &fields, const QList<bool> &booleans);
    // Reads a pending count and sums before something that needs them (a const caller too:
    // what the list holds does not change, only what it knows of it).
    void settle() const
    {
        if (m_totalsPending)
            const_cast<ListModel *>(this)->finishTotals();
    }
    // A pending pass taken over by a change: count and sums read now, every row read anew.
    void renewPending();
    void forgetTotals() const { m_sums.clear(); m_numeric.clear(); }
    // The row as held or read; nullptr when the row is out of range.
    const Row *rowAt(int row) const;
    const Row *fetch(int row) const;
    QVector<Row> readRows(int first, int count, const listquery::Sort &sort) const;
    void forgetStretches() const;
    // The row at hand whose column holds the key (its values put in `values`), -1 for none.
    int cachedRowOf(int column, const QVariant &key, Row *values = nullptr) const;
    // Where the row with this key stands in the list's order now (its values put in
    // `values`); -1 when not there.
    int positionOf(int keyColumn, const QVariant &key, Row *values = nullptr) const;
    // Where a row with these values stands in a title click's order.
    int positionInSort(const Row &row, const listquery::Sort &sort) const;
    // Reads count and sums (one statement); returns the count.
    int readTotals() const;
    // What a value adds to a sum: numbers, and texts that are typed numbers.
    static std::optional<double> summand(const QVariant &value);
    // The rows changed in ways unknown: count set anew, every cell repainted.
    void rowsRenewed(int count);
    void sortHeld(int column, Qt::SortOrder order);
    void sortStatement(int column, Qt::SortOrder order);

    QVector<Column> m_fields;
    // Rows given by the caller.
    QVector<Row> m_held;
    // A statement's rows: its count, the stretches read (by stretch number) and the order.
    QString m_sql;
    QVariantList m_values;
    listquery::Statements m_statements;
    listquery::Sort m_sort;
    int m_count = 0;
    bool m_totalsPending = false; // m_count is the first stretch and one more row
    quint64 m_generation = 0;
    mutable QHash<int, Stretch> m_stretches;
    mutable quint64 m_clock = 0;
    mutable int m_nextStretch = -1, m_readAhead = 1;
    Colouring m_colouring;
    // Worked out on first use, forgotten when the rows change (the footer asks on every paint).
    // Kept compensated, so that a row brought up to date changes a sum without drift.
    mutable QHash<int, db::CompensatedSum> m_sums;
    mutable QList<int> m_summed; // the columns a statement's sums were asked for
    mutable QHash<int, bool> m_numeric;
    Totals m_totals;             // the caller's own statement of count and sums, if any
    QList<int> m_totalsColumns;  // the columns it sums, in its order
    // A sliced pass under way: the next slice, and the count and sums of those read.
    int m_nextSlice = 0;
    int m_slicedCount = 0;
    QVector<db::CompensatedSum> m_slicedSums;
    // The count read: the rows beyond those shown come (or go), totalsChanged() follows.
    void countRead(int count);
    // Reads count and sums through the caller's statement when it sums `columns`; false
    // when it does not (or there is none).
    bool readOwnTotals(const QList<int> &columns, int *count) const;
};
