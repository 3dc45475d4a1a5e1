/*
 * Serves a view with rows that either come from an SQL statement, read in stretches as they are
 * asked for, or are handed in and held whole. load() reads the first stretch and one row more;
 * when that extra row exists, the true count and the sums stay pending until one of the finishing
 * methods reads them, whole or slice by slice. Cell requests go from value() through rowAt() to
 * fetch(), which keeps a limited number of stretches. After rows were written, the refresh methods
 * and removeRowNumbers() bring count, sums and views back in line. Cached stretches are dropped
 * before rows are announced as removed or changed, because a view may read cells during those
 * signals.
 */
#include "widgets/listmodel.h"

#include "platform/dbcursor.h"
#include "platform/errors.h"
#include "platform/numbers.h"
#include "platform/sqlextensions.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

// An exact match apart from case. A computed column has no declared type in SQLite, so it is not
// taken for yes/no even when it yields 0 and 1.
bool declaredYesNo(const QString &type)
{
    return type.compare(QLatin1String("BOOLEAN"), Qt::CaseInsensitive) == 0 || type.compare(QLatin1String("BOOL"), Qt::CaseInsensitive) == 0;
}

// A statement text as it is wrapped in others: without the semicolon that may end it.
QString bare(const QString &sql)
{
    QString s = sql.trimmed();
    // Trimming again inside the loop matters when blanks stand between semicolons: "SELECT 1 ; ;"
    // first becomes "SELECT 1 ;" and then "SELECT 1".
    while (s.endsWith(QLatin1Char(';')))
        s = s.chopped(1).trimmed();
    return s;
}

}

// ---------------------------------------------------------------------------------------
// Loading

ListModel::ListModel(QObject *parent) : QAbstractTableModel(parent) {}

ListModel::~ListModel() = default;

// The title starts out as the field name. The list of yes/no marks may be shorter than the fields;
// columns past its end count as not yes/no.
void ListModel::resetColumns(const QStringList &fields, const QList<bool> &booleans)
{
    m_fields.clear();
    m_fields.reserve(fields.size());
    for (int i = 0; i < fields.size(); ++i) {
        Column c;
        c.field = fields.at(i);
        c.title = fields.at(i);
        c.declaredBoolean = booleans.value(i, false);
        c.check = c.declaredBoolean;
        m_fields.push_back(c);
    }
}

// The reads that can fail come before beginResetModel(), so a statement that throws leaves the
// previous list untouched and the view in no half-finished reset.
void ListModel::load(const QString &statement, const QVariantList &values, const QList<int> &sums, const QStringList &sumFields,
                     const Totals &totals)
{
    const QString sql = bare(statement);
    QStringList fields;
    QList<bool> booleans;
    {
        // The columns as the statement names and declares them (prepared, not run).
        const db::Cursor columns(QStringLiteral("SELECT * FROM (%1\n)").arg(sql), values);
        for (int i = 0; i < columns.columnCount(); ++i) {
            fields << columns.columnName(i);
            booleans << declaredYesNo(columns.declaredType(i));
        }
    }
    const listquery::Statements statements(sql, fields);
    QVector<Row> first;
    {
        // Read as every later stretch is; one row more than a stretch tells whether the
        // count needs asking.
        db::Cursor c(statements.rows({}, 0, StretchRows + 1), values);
        while (c.next()) {
            Row row(fields.size());
            for (int i = 0; i < row.size(); ++i)
                row[i] = c.value(i);
            first.push_back(std::move(row));
        }
    }
    int count = int(first.size());
    QList<int> summed;
    QList<int> asked = sums;
    // Names are matched without regard to case, and the first column of that name wins; a name
    // that matches nothing is passed over.
    for (const QString &name : sumFields)
        for (int i = 0; i < fields.size(); ++i)
            if (fields.at(i).compare(name, Qt::CaseInsensitive) == 0) {
                asked << i;
                break;
            }
    // Drops columns out of range and repeats while keeping the order. With five columns, asked 2,
    // 2, 9 and 4 becomes 2 and 4.
    for (int c : asked)
        if (c >= 0 && c < fields.size() && !summed.contains(c))
            summed << c;
    const QList<int> ownColumns = summed;
    // More than a stretch: the count and the footer's sums come in one pass after the first
    // screen (finishTotals); meanwhile the row read beyond the stretch stands for the rest.
    const bool pending = count > StretchRows;
    // The stretch loses the extra row but count keeps it. A view that scrolls to that row finds no
    // stretch for it and so reads the next one in the ordinary way.
    if (pending)
        first.resize(StretchRows);
    else
        summed.clear(); // every row is at hand: added up when asked
    beginResetModel();
    // Marks work put off for an earlier load as out of date: the finishing methods that take a
    // generation do nothing once it differs.
    ++m_generation;
    m_totalsPending = pending;
    m_sql = sql;
    m_values = values;
    m_statements = statements;
    m_sort = {};
    m_count = count;
    m_held.clear();
    forgetStretches();
    m_stretches.insert(0, Stretch{std::move(first), ++m_clock});
    // Stretch 1 already counts as the next in sequence, so scrolling on from the first screen
    // reads ahead at once.
    m_nextStretch = 1;
    forgetTotals();
    m_summed = summed;
    m_totals = totals;
    // Taken from the list saved before it may have been emptied, so reload() can ask for the same
    // columns on a short list. The order is binding: the totals statement gives the count first
    // and then one sum for each of these columns.
    m_totalsColumns = totals.sql.isEmpty() ? QList<int>() : ownColumns;
    m_nextSlice = 0;
    resetColumns(fields, booleans);
    endResetModel();
    Q_EMIT columnsReset();
    // Runs after the reset has ended, because finishTotals() may insert or remove rows, which must
    // not happen inside a reset. In the other case the signal leaves it to a listener to finish
    // the totals later.
    if (pending && totals.atOnce && !totals.sql.isEmpty()) {
        try {
            finishTotals();
        } catch (const std::exception &e) {
            // As a pass after the first screen that failed: the footer stays empty.
            std::fprintf(stderr, "list count not read: %s\n", e.what());
        }
    } else if (pending)
        Q_EMIT totalsDeferred();
}

void ListModel::load(const QString &sql, const QVariantList &values, const QList<int> &sums, const QStringList &sumFields)
{
    load(sql, values, sums, sumFields, Totals());
}

void ListModel::finishTotals()
{
    if (!m_totalsPending)
        return;
    // Not pending any more whatever happens: a failed statement is not run on every paint.
    m_totalsPending = false;
    m_nextSlice = 0;
    countRead(readTotals());
}

// With 201 rows known and 5000 counted, rows 201 to 4999 are announced as inserted, and the
// stretches already read remain valid because they lie before them.
void ListModel::countRead(int count)
{
    // The rows read so far stand; those beyond them come, or (written meanwhile by no one
    // that told the list) go.
    if (count > m_count) {
        beginInsertRows({}, m_count, count - 1);
        m_count = count;
        endInsertRows();
    } else if (count < m_count) {
        // Some stretches may hold rows past the new end, and a shorter list means the database
        // changed, so none is kept.
        forgetStretches();
        beginRemoveRows({}, count, m_count - 1);
        m_count = count;
        endRemoveRows();
    }
    Q_EMIT totalsChanged();
}

// Gives the borders of half-open id ranges. For last 2500 and size 1000 they are 0, 1000, 2000 and
// the largest integer, which makes three slices: above 0 up to 1000, up to 2000, and the rest. The
// open end takes in ids added after the maximum was read. An empty list means that one slice would
// do, or that the size is not positive.
QVariantList ListModel::Totals::idSlices(qint64 last, qint64 size)
{
    QVariantList bounds;
    if (size <= 0 || last <= size)
        return bounds;
    for (qint64 bound = 0; bound < last; bound += size)
        bounds << bound;
    bounds << std::numeric_limits<qint64>::max();
    return bounds;
}

// The highest id of the tables together decides, so one set of borders covers them. ifnull turns
// the missing maximum of an empty table into 0. Names stand in the text itself because SQL can't
// bind a table name.
QVariantList ListModel::Totals::idSlicesOf(const QStringList &tables, qint64 size)
{
    qint64 last = 0;
    for (const QString &table : tables) {
        db::Cursor c(QStringLiteral("SELECT ifnull(max(ID), 0) FROM ") + table);
        c.next();
        last = std::max(last, c.integer(0));
    }
    return idSlices(last, size);
}

// For a sum over Amount the text starts "SELECT count(*), ctotal(Amount) FROM (", followed by the
// rows and their condition. The rows text must be one to which a WHERE can still be added, and it
// must know a column ID, since the sliced form appends its own range.
ListModel::Totals ListModel::Totals::over(const QString &rows, const QString &table, const QStringList &sums, const SqlCondition &condition)
{
    QString select = QStringLiteral("SELECT count(*)");
    for (const QString &column : sums)
        select += QStringLiteral(", ctotal(") + column + QStringLiteral(")");
    select += QStringLiteral(" FROM (");
    Totals totals{select + rows + condition.whereClause() + QStringLiteral(")"), condition.values};
    // With a condition there are no slices: the condition brings its own WHERE, and the sliced
    // text adds another.
    if (condition.isEmpty()) {
        totals.bounds = idSlicesOf({table}, SliceIds);
        if (!totals.bounds.isEmpty())
            totals.slicedSql = select + rows + QStringLiteral(" WHERE ID > ? AND ID <= ?)");
    }
    return totals;
}

// Reads one slice for each call and returns true when there is nothing left to do, false when it
// wants to be called again. A stale generation or totals finished elsewhere also count as done.
bool ListModel::finishTotalsStep(quint64 generation)
{
    if (generation != m_generation || !m_totalsPending)
        return true;
    // More than two borders means at least two slices. The sliced statement knows just its own
    // columns, so a sum added later by includeSums() that it does not cover sends the work to the
    // whole pass.
    const bool sliced = m_totals.bounds.size() > 2 && !m_totals.slicedSql.isEmpty() &&
                        std::all_of(m_summed.cbegin(), m_summed.cend(), [this](int c) { return m_totalsColumns.contains(c); });
    if (!sliced) {
        finishTotals();
        return true;
    }
    if (m_nextSlice == 0) {
        // The running count and sums start afresh with the first slice, whatever an abandoned run
        // left behind.
        m_slicedCount = 0;
        m_slicedSums = QVector<db::CompensatedSum>(m_totalsColumns.size());
    }
    try {
        const QVariant &low = m_totals.bounds.at(m_nextSlice), &high = m_totals.bounds.at(m_nextSlice + 1);
        // By default the two borders are bound after the statement's own values, matching the
        // place of the range at its end; sliceValues serves statements that need them elsewhere.
        QVariantList values = m_totals.sliceValues ? m_totals.sliceValues(low, high) : m_totals.values + QVariantList{low, high};
        db::Cursor c(m_totals.slicedSql, values);
        c.next();
        m_slicedCount += int(c.integer(0));
        for (int i = 0; i < m_slicedSums.size(); ++i)
            m_slicedSums[i].add(c.number(i + 1));
    } catch (...) {
        // As a whole pass that failed: not run again on every paint.
        m_totalsPending = false;
        m_nextSlice = 0;
        throw;
    }
    // With four borders the first two calls leave 2 and 3 on the left side, both below 4, and
    // return false; the third reaches 4 and goes on to store the result.
    if (++m_nextSlice + 1 < m_totals.bounds.size())
        return false;
    m_totalsPending = false;
    m_nextSlice = 0;
    m_sums.clear();
    for (int i = 0; i < m_totalsColumns.size(); ++i) {
        m_sums.insert(m_totalsColumns.at(i), m_slicedSums.at(i));
        // The statement may bring sums nobody had asked for. They join m_summed so that later row
        // changes keep them up to date too.
        if (!m_summed.contains(m_totalsColumns.at(i)))
            m_summed << m_totalsColumns.at(i);
    }
    countRead(m_slicedCount);
    return true;
}

void ListModel::finishTotals(quint64 generation)
{
    if (generation == m_generation)
        finishTotals();
}

// For writes that happen while the totals are still pending. Unlike countRead() it goes through
// rowsRenewed(), since rows already read may have changed as well as the count.
void ListModel::renewPending()
{
    m_totalsPending = false;
    forgetTotals();
    rowsRenewed(readTotals());
    Q_EMIT totalsChanged();
}

// Lets further columns ride along with the pass that is still to come. Once the totals are read
// this does nothing.
void ListModel::includeSums(const QList<int> &columns)
{
    if (!m_totalsPending)
        return;
    for (int c : columns)
        if (c >= 0 && c < m_fields.size() && !m_summed.contains(c))
            m_summed << c;
}

// Runs the same statement again, in its own order, as load() resets the sort. With a totals
// statement the columns must be the ones saved with it, because m_summed may since have grown or
// been emptied and would no longer match its result.
void ListModel::reload()
{
    if (m_sql.isEmpty())
        return;
    const Totals totals = m_totals;
    const QList<int> columns = m_totals.sql.isEmpty() ? m_summed : m_totalsColumns;
    load(m_sql, m_values, columns, {}, totals);
}

void ListModel::setRows(const QStringList &fields, const QList<QVariantList> &rows)
{
    beginResetModel();
    ++m_generation;
    m_totalsPending = false;
    m_totals = {};
    m_totalsColumns.clear();
    m_sql.clear();
    m_values.clear();
    m_statements = {};
    m_sort = {};
    forgetStretches();
    m_summed.clear();
    forgetTotals();
    QList<bool> booleans;
    // A column is yes/no when its values are; one without any value (all empty) is not.
    for (int c = 0; c < fields.size(); ++c) {
        bool sawBool = false, allBool = true;
        for (const auto &r : rows) {
            // Missing and empty values say nothing about the type. True, empty, false makes a
            // yes/no column; true and the number 1 do not.
            if (c >= r.size() || r.at(c).isNull())
                continue;
            if (r.at(c).typeId() == QMetaType::Bool)
                sawBool = true;
            else
                allBool = false;
        }
        booleans << (sawBool && allBool);
    }
    resetColumns(fields, booleans);
    m_held.clear();
    m_held.reserve(rows.size());
    for (const auto &r : rows) {
        // Short rows are padded with empty values and long ones cut, so a held row has one value
        // for each field. setValue() relies on that when it indexes straight into the row.
        Row row(fields.size());
        for (int c = 0; c < fields.size() && c < r.size(); ++c)
            row[c] = r.at(c);
        m_held.push_back(std::move(row));
    }
    m_count = int(m_held.size());
    endResetModel();
    Q_EMIT columnsReset();
}

void ListModel::clear()
{
    beginResetModel();
    ++m_generation;
    m_totalsPending = false;
    m_totals = {};
    m_totalsColumns.clear();
    m_sql.clear();
    m_values.clear();
    m_statements = {};
    m_sort = {};
    forgetStretches();
    m_summed.clear();
    forgetTotals();
    m_fields.clear();
    m_held.clear();
    m_count = 0;
    endResetModel();
    Q_EMIT columnsReset();
}

// ---------------------------------------------------------------------------------------
// Reading rows

void ListModel::forgetStretches() const
{
    m_stretches.clear();
    m_nextStretch = -1;
    m_readAhead = 1;
}

// With 10000 rows, 200 rows from row 9000 are read as 200 rows from offset 10000 - 9000 - 200 =
// 800 in the opposite order, and then turned round. This needs the true count, hence not while it
// is pending, and the whole range must lie inside it or the offset would go below zero.
QVector<ListModel::Row> ListModel::readRows(int first, int count, const listquery::Sort &sort) const
{
    // Far down a sorted list the same rows come sooner the other way round (once counted).
    const bool reversed = !m_totalsPending && sort.isSet() && first > m_count / 2 && first + count <= m_count;
    const QString sql = reversed ? m_statements.rows(sort, m_count - first - count, count, true)
                                 : m_statements.rows(sort, first, count);
    db::Cursor c(sql, m_values);
    const int n = int(m_fields.size());
    QVector<Row> rows;
    rows.reserve(count);
    while (c.next()) {
        Row row(n);
        for (int i = 0; i < n && i < c.columnCount(); ++i)
            row[i] = c.value(i);
        rows.push_back(std::move(row));
    }
    if (reversed)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

// Returns a pointer into a cached stretch. It holds until stretches are next added or dropped, so
// a caller should take what it needs before asking for another row.
const ListModel::Row *ListModel::fetch(int row) const
{
    const int stretch = row / StretchRows;
    auto it = m_stretches.find(stretch);
    if (it == m_stretches.end()) {
        // Rows read one stretch after another are read further ahead each time.
        m_readAhead = stretch == m_nextStretch ? std::min(m_readAhead * 2, 16) : 1;
        const int first = stretch * StretchRows;
        // Not counted yet: as many as there are, up to the stretches asked for.
        const int count = m_totalsPending ? m_readAhead * StretchRows : std::min(m_readAhead * StretchRows, m_count - first);
        QVector<Row> rows = readRows(first, count, m_sort);
        // Rounded up, so a partly filled stretch counts: 250 rows in stretches of 100 make three.
        const int read = int((rows.size() + StretchRows - 1) / StretchRows);
        // At least one stretch is stored even if nothing was read. The lookup below then finds it,
        // and a row that is no longer there does not cause a new query on each paint.
        for (int s = 0; s < std::max(read, 1); ++s) {
            const auto from = rows.begin() + std::min<qsizetype>(qsizetype(s) * StretchRows, rows.size());
            const auto to = rows.begin() + std::min<qsizetype>(qsizetype(s + 1) * StretchRows, rows.size());
            m_stretches.insert(stretch + s, Stretch{QVector<Row>(from, to), ++m_clock});
        }
        m_nextStretch = stretch + std::max(read, 1);
        // Drops the stretch used longest ago until the limit is kept. The stretch asked for is the
        // oldest of those just read, so KeptRows must have room for the 16 stretches of the
        // longest read, or it could be dropped before it is returned.
        while (qsizetype(m_stretches.size()) * StretchRows > KeptRows) {
            auto oldest = m_stretches.begin();
            for (auto s = m_stretches.begin(); s != m_stretches.end(); ++s)
                if (s->used < oldest->used)
                    oldest = s;
            m_stretches.erase(oldest);
        }
        it = m_stretches.find(stretch);
    }
    it->used = ++m_clock;
    const int at = row - stretch * StretchRows;
    // A stretch can be shorter than the count promised if rows vanished from the database; the row
    // is then reported as missing.
    return at < it->rows.size() ? &it->rows.at(at) : nullptr;
}

const ListModel::Row *ListModel::rowAt(int row) const
{
    if (row >= m_count)
        settle(); // asked for beyond the rows known: counted first
    // Tested after settle(), because counting may have changed m_count in either direction.
    if (row < 0 || row >= m_count)
        return nullptr;
    if (holdsRows())
        return &m_held.at(row);
    return fetch(row);
}

QVariant ListModel::value(int row, int column) const
{
    if (column < 0 || column >= m_fields.size())
        return {};
    const Row *r = rowAt(row);
    return r && column < r->size() ? r->at(column) : QVariant();
}

QVariant ListModel::value(int row, const QString &field) const { return value(row, fieldIndex(field)); }

// The result has one value for each entry of rows, in the same order, with repeats kept; an
// unusable column or row gives empty values and does not shorten the list.
QVariantList ListModel::values(const QList<int> &rows, int column) const
{
    QVariantList out;
    out.reserve(rows.size());
    if (column < 0 || column >= m_fields.size())
        return QVariantList(rows.size());
    // Rows not at hand, when there are many, are picked from one narrow pass over the list.
    QList<int> missing;
    if (!holdsRows())
        for (int r : rows)
            if (r >= 0 && r < m_count && !m_stretches.contains(r / StretchRows))
                missing << r;
    if (missing.size() <= 2 * StretchRows) {
        for (int r : rows)
            out << value(r, column);
        return out;
    }
    std::sort(missing.begin(), missing.end());
    // The pass below moves on one entry for each row it meets, so a number standing twice would
    // stop it from matching anything after.
    missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
    QHash<int, QVariant> picked;
    picked.reserve(missing.size());
    // Reads from the first missing row to the last, just the one column. For rows 5 and 9 that is
    // five rows, of which the first and the fifth are picked.
    db::Cursor c(m_statements.rows(m_sort, missing.first(), missing.last() - missing.first() + 1, false, column), m_values);
    qsizetype next = 0;
    for (int r = missing.first(); next < missing.size() && c.next(); ++r)
        if (r == missing.at(next)) {
            picked.insert(r, c.value(0));
            ++next;
        }
    // Rows that were at hand, and those the pass did not reach, are read in the ordinary way.
    for (int r : rows)
        out << (picked.contains(r) ? picked.value(r) : value(r, column));
    return out;
}

// Starts one before the first row, so next() must be called before value(). The reader walks its
// own cursor and leaves the cached stretches alone; it keeps a pointer to the model, which must
// outlive it.
ListModel::Reader::Reader(const ListModel &model, int first) : m_model(&model), m_row(first - 1)
{
    if (!model.holdsRows() && first < model.rows())
        m_cursor = std::make_unique<db::Cursor>(model.m_statements.rows(model.m_sort, first), model.m_values);
}

ListModel::Reader::Reader(Reader &&) noexcept = default;

ListModel::Reader::~Reader() = default;

bool ListModel::Reader::next()
{
    if (m_model->holdsRows())
        return ++m_row < m_model->m_held.size();
    if (!m_cursor || !m_cursor->next())
        return false;
    ++m_row;
    return true;
}

QVariant ListModel::Reader::value(int column) const
{
    if (m_model->holdsRows())
        return m_row >= 0 && m_row < m_model->m_held.size() ? m_model->m_held.at(m_row).value(column) : QVariant();
    return m_cursor && column >= 0 && column < m_cursor->columnCount() ? m_cursor->value(column) : QVariant();
}

ListModel::Reader ListModel::read(int firstRow) const { return Reader(*this, std::max(firstRow, 0)); }

// ---------------------------------------------------------------------------------------
// Changing rows

void ListModel::setValue(int row, int column, const QVariant &value)
{
    if (row < 0 || row >= m_count || column < 0 || column >= m_fields.size())
        return;
    if (holdsRows()) {
        m_held[row][column] = value;
    } else if (auto it = m_stretches.find(row / StretchRows); it != m_stretches.end() && row % StretchRows < it->rows.size()) {
        it->rows[row % StretchRows][column] = value;
    }
    // The column's sum can no longer be right, so it is dropped rather than corrected.
    m_sums.remove(column);
    m_numeric.remove(column);
    const QModelIndex i = index(row, column);
    Q_EMIT dataChanged(i, i);
}

// Does nothing for a list that comes from a statement, whose rows have to come from the database.
// Values past the last field are ignored and missing ones stay empty.
void ListModel::appendRow(const QVariantList &values)
{
    if (!holdsRows())
        return;
    const int row = m_count;
    forgetTotals();
    beginInsertRows({}, row, row);
    Row r(m_fields.size());
    for (int c = 0; c < m_fields.size() && c < values.size(); ++c)
        r[c] = values.at(c);
    m_held.push_back(std::move(r));
    m_count = int(m_held.size());
    endInsertRows();
}

// For a list from a statement the rows should already be gone from the database, since the count
// is read from there afterwards.
void ListModel::removeRowNumbers(QList<int> rows)
{
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(), [this](int r) { return r < 0 || r >= m_count; }), rows.end());
    if (rows.isEmpty())
        return;
    forgetTotals();
    m_totalsPending = false; // the count and sums are read below anyway
    if (!holdsRows())
        forgetStretches();
    // Runs of neighbouring rows go at once, from the bottom up.
    for (qsizetype i = 0; i < rows.size();) {
        qsizetype j = i;
        while (j + 1 < rows.size() && rows.at(j + 1) == rows.at(j) - 1)
            ++j;
        // Rows 3, 7, 8, 8 and 2 are sorted to 8, 7, 3, 2 and go as two runs, 7 to 8 and then 2 to
        // 3. Taking the lower end of the list first leaves the numbers of the runs still to come
        // unchanged.
        const int last = rows.at(i), first = rows.at(j);
        beginRemoveRows({}, first, last);
        if (holdsRows())
            m_held.remove(first, last - first + 1);
        m_count -= last - first + 1;
        endRemoveRows();
        i = j + 1;
    }
    if (!holdsRows()) {
        const int count = readTotals();
        // A different count means that other rows changed too, so the views are told to read
        // everything again.
        if (count != m_count)
            rowsRenewed(count);
        Q_EMIT totalsChanged();
    }
}

// Looks just at stretches in memory, so -1 means not at hand, which is not the same as not in the
// list.
int ListModel::cachedRowOf(int column, const QVariant &key, Row *values) const
{
    for (auto it = m_stretches.cbegin(); it != m_stretches.cend(); ++it)
        for (qsizetype i = 0; i < it->rows.size(); ++i)
            if (it->rows.at(i).value(column) == key) {
                if (values)
                    *values = it->rows.at(i);
                return it.key() * StretchRows + int(i);
            }
    return -1;
}

// The position is the number of rows sorted before this value plus the place among those with an
// equal value: 40 before and third among the ties gives 42. Rows are told apart by comparing every
// column, so of two identical rows the first is found. -1 means the row was not met among the
// ties.
int ListModel::positionInSort(const Row &row, const listquery::Sort &sort) const
{
    const QVariant value = row.value(sort.column);
    QVariantList bind;
    const QString before = m_statements.countBefore(sort, value, bind);
    db::Cursor counted(before, m_values + bind);
    counted.next();
    const int position = int(counted.integer(0));
    bind.clear();
    const QString tiedSql = m_statements.ties(sort, value, bind);
    db::Cursor tied(tiedSql, m_values + bind);
    for (int i = 0; tied.next(); ++i) {
        bool same = true;
        for (int c = 0; same && c < row.size(); ++c)
            same = tied.value(c) == row.at(c);
        if (same)
            return position + i;
    }
    return -1;
}

// Asks the database, not the cache. The row is read first when a sort needs its values or the
// caller wants them, and a key that isn't found ends the search there.
int ListModel::positionOf(int keyColumn, const QVariant &key, Row *values) const
{
    Row row;
    if (m_sort.isSet() || values) {
        db::Cursor found(m_statements.rowWhere(keyColumn), m_values + QVariantList{key});
        if (!found.next())
            return -1;
        row.resize(m_fields.size());
        for (int c = 0; c < row.size(); ++c)
            row[c] = found.value(c);
        if (values)
            *values = row;
    }
    if (m_sort.isSet())
        return positionInSort(row, m_sort);
    // The statement's own order: stepped until the row comes, reading nothing else.
    db::Cursor c(m_statements.matches(m_sort, keyColumn), m_values + QVariantList{key});
    // The statement yields one flag for each row, so the number of steps taken is the position. A
    // flag can be NULL, since comparing with an empty key value gives NULL in SQL.
    for (int r = 0; c.next(); ++r)
        if (!c.isNull(0) && c.integer(0) != 0)
            return r;
    return -1;
}

// Returns false, having read nothing, when there is no totals statement or it lacks one of the
// columns. Callers may pass m_summed itself: the argument is no longer looked at once m_summed
// starts to grow below.
bool ListModel::readOwnTotals(const QList<int> &columns, int *count) const
{
    if (m_totals.sql.isEmpty() || !std::all_of(columns.cbegin(), columns.cend(), [this](int c) { return m_totalsColumns.contains(c); }))
        return false;
    db::Cursor c(m_totals.sql, m_totals.values);
    c.next();
    for (int i = 0; i < m_totalsColumns.size(); ++i) {
        db::CompensatedSum total;
        total.add(c.number(i + 1));
        m_sums.insert(m_totalsColumns.at(i), total);
        if (!m_summed.contains(m_totalsColumns.at(i)))
            m_summed << m_totalsColumns.at(i);
    }
    if (count)
        *count = int(c.integer(0));
    return true;
}

// Refreshes m_sums and returns the count without touching m_count, because the caller must
// announce the rows first. The sums are emptied before the query, so one that fails leaves no
// outdated figures.
int ListModel::readTotals() const
{
    int own = 0;
    m_sums.clear();
    if (readOwnTotals(m_summed, &own))
        return own;
    db::Cursor c(m_statements.totals(m_summed), m_values);
    c.next();
    m_sums.clear();
    for (int i = 0; i < m_summed.size(); ++i) {
        db::CompensatedSum total;
        total.add(c.number(i + 1));
        m_sums.insert(m_summed.at(i), total);
    }
    return int(c.integer(0));
}

// Rows are added or removed at the end merely to get the number right, whichever rows really
// changed; the dataChanged over the whole list then makes views read the contents anew. Announcing
// the totals is left to the caller.
void ListModel::rowsRenewed(int count)
{
    forgetStretches();
    if (count > m_count) {
        beginInsertRows({}, m_count, count - 1);
        m_count = count;
        endInsertRows();
    } else if (count < m_count) {
        beginRemoveRows({}, count, m_count - 1);
        m_count = count;
        endRemoveRows();
    }
    if (m_count > 0 && !m_fields.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(m_count - 1, int(m_fields.size()) - 1));
}

// Returns the row's new position, or -1 when it is no longer in the list or the list isn't read
// from a statement.
int ListModel::refreshRow(int keyColumn, const QVariant &key)
{
    if (holdsRows() || keyColumn < 0 || keyColumn >= m_fields.size())
        return -1;
    if (m_totalsPending) {
        // Not counted yet: the pass counts the row as it is now.
        renewPending();
        return positionOf(keyColumn, key);
    }
    Row old, now;
    // The old values exist just in the cache, so they must be taken before the stretches are
    // forgotten further down; the new ones come from the database.
    const int before = cachedRowOf(keyColumn, key, &old);
    const int after = positionOf(keyColumn, key, &now);
    // The count says whether only this row changed; then the sums change by its values
    // alone. Otherwise (other rows changed too, or the row was not at hand) they are read
    // again with the count.
    db::Cursor counted(m_statements.totals({}), m_values);
    counted.next();
    int count = int(counted.integer(0));
    // From 500 rows, a row at hand that is now gone should leave 499, and a new one 501. A row
    // that was in the list but not cached looks new and would call for 501; the count still says
    // 500, so everything is read again.
    const bool onlyThisRow = count == m_count + (after >= 0 ? 1 : 0) - (before >= 0 ? 1 : 0)
        && std::all_of(m_summed.cbegin(), m_summed.cend(), [this](int c) { return m_sums.contains(c); });
    if (onlyThisRow) {
        m_numeric.clear();
        // Takes the old value out and puts the new one in. summand() yields nothing for values
        // that do not count towards a sum, and those are skipped.
        for (int c : std::as_const(m_summed)) {
            if (before >= 0)
                if (const auto n = summand(old.value(c)))
                    m_sums[c].add(-*n);
            if (after >= 0)
                if (const auto n = summand(now.value(c)))
                    m_sums[c].add(*n);
        }
    } else {
        forgetTotals();
        count = readTotals();
    }
    forgetStretches();
    if (before < 0 && after >= 0 && count == m_count + 1) {
        beginInsertRows({}, after, after);
        ++m_count;
        endInsertRows();
    } else if (before >= 0 && after < 0 && count == m_count - 1) {
        beginRemoveRows({}, before, before);
        --m_count;
        endRemoveRows();
    } else if (before >= 0 && after >= 0 && count == m_count) {
        if (before != after) {
            // Qt counts the target in the list as it was before the move: from row 3 down to row 7
            // the target is 8, from row 7 up to row 3 it is 3.
            beginMoveRows({}, before, before, {}, after > before ? after + 1 : after);
            endMoveRows();
        }
        Q_EMIT dataChanged(index(after, 0), index(after, int(m_fields.size()) - 1));
    } else {
        rowsRenewed(count); // changed beyond the one row: every row is read again
    }
    Q_EMIT totalsChanged();
    return after;
}

// Handles several written rows in one go. A key should be given once, with its former values if
// the row was in the list before, since count and sums are worked out from that alone.
void ListModel::refreshWritten(int keyColumn, const QList<Written> &written)
{
    if (holdsRows() || keyColumn < 0 || keyColumn >= m_fields.size() || written.isEmpty())
        return;
    if (m_totalsPending) {
        // Not counted yet: the pass counts the rows as they are now, nothing to change by.
        renewPending();
        return;
    }
    int count = m_count;
    QList<Row> now;
    for (const Written &w : written) {
        Row row;
        db::Cursor found(m_statements.rowWhere(keyColumn), m_values + QVariantList{w.key});
        // Found now adds one and known before takes one off, so an edited row changes nothing.
        // From 500 rows, one edited, two new and one deleted gives 501.
        if (found.next()) {
            row.resize(m_fields.size());
            for (int c = 0; c < row.size(); ++c)
                row[c] = found.value(c);
            ++count;
        }
        if (w.before)
            --count;
        // A row that is gone goes in as an empty one, which keeps now in step with written; the
        // sums below tell by the emptiness that there is nothing to add.
        now << row;
    }
    // A list that fits in one stretch, before or after, keeps no sums from the database, just as
    // load() leaves it.
    if (count <= StretchRows || m_count <= StretchRows) {
        forgetTotals(); // added up from the rows at hand when next asked
        m_summed.clear();
    } else {
        m_numeric.clear();
        for (int c : std::as_const(m_summed)) {
            // A column whose sum has been dropped has no figure to correct, and starting one here
            // would give just the difference.
            if (!m_sums.contains(c))
                continue;
            for (int i = 0; i < written.size(); ++i) {
                if (written.at(i).before)
                    if (const auto n = summand(written.at(i).before->value(c)))
                        m_sums[c].add(-*n);
                if (!now.at(i).isEmpty())
                    if (const auto n = summand(now.at(i).value(c)))
                        m_sums[c].add(*n);
            }
        }
    }
    // The new positions are not searched for: the views are told that every row may have changed.
    rowsRenewed(count);
    Q_EMIT totalsChanged();
}

// Held rows are searched from the top and the first match wins; otherwise the database is asked,
// so rows not yet read are found as well.
int ListModel::rowOf(int column, const QVariant &value) const
{
    if (column < 0 || column >= m_fields.size())
        return -1;
    if (holdsRows()) {
        for (int r = 0; r < m_held.size(); ++r)
            if (m_held.at(r).value(column) == value)
                return r;
        return -1;
    }
    return positionOf(column, value);
}
