// ListModel: how its columns and cells show, its sums, and sorting by a title.
#include "widgets/listmodel.h"

#include "platform/dbcursor.h"
#include "platform/numbers.h"
#include "platform/sqlextensions.h"

#include <QCollator>
#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

// Null, invalid and zero-length text count as empty. The number 0 and a text of blanks do not.
bool isEmptyValue(const QVariant &v)
{
    return v.isNull() || !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

}

QString ListModel::fieldName(int column) const
{
    return column >= 0 && column < m_fields.size() ? m_fields.at(column).field : QString();
}

// Case is ignored, and of several fields with the same name the first is found. An unknown name
// gives -1, which the column methods here treat as out of range.
int ListModel::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).field.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool ListModel::isBoolean(int column) const
{
    return column >= 0 && column < m_fields.size() && (m_fields.at(column).declaredBoolean || m_fields.at(column).check);
}

void ListModel::setTitle(int column, const QString &title)
{
    if (column < 0 || column >= m_fields.size())
        return;
    m_fields[column].title = title;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

QString ListModel::title(int column) const
{
    return column >= 0 && column < m_fields.size() ? m_fields.at(column).title : QString();
}

// A format changes how values show, not the values held, so the column's cells are announced as
// changed without reading rows again. An empty list has no last row to build an index from, hence
// the test of the count.
void ListModel::setDisplayFormat(int column, const QString &format)
{
    if (column < 0 || column >= m_fields.size())
        return;
    m_fields[column].format = format;
    if (m_count > 0)
        Q_EMIT dataChanged(index(0, column), index(m_count - 1, column));
}

QString ListModel::displayFormat(int column) const
{
    return column >= 0 && column < m_fields.size() ? m_fields.at(column).format : QString();
}

void ListModel::setAlignment(int column, Qt::Alignment alignment)
{
    if (column < 0 || column >= m_fields.size())
        return;
    m_fields[column].alignment = alignment;
    if (m_count > 0)
        Q_EMIT dataChanged(index(0, column), index(m_count - 1, column));
}

// An alignment set by hand wins. Otherwise the column's values decide once and the answer is kept
// in m_numeric, so painting does not search the rows each time.
Qt::Alignment ListModel::alignment(int column) const
{
    if (column < 0 || column >= m_fields.size())
        return Qt::AlignLeft;
    if (m_fields.at(column).alignment)
        return m_fields.at(column).alignment;
    auto known = m_numeric.constFind(column);
    if (known == m_numeric.cend()) {
        // Told by the first value that is not empty among the first rows.
        bool numeric = false;
        // The search stops after the first stretch, so a long list with an empty column is not
        // gone through to its end. A column with nothing but empty values there is kept as not
        // numeric and stands left.
        for (int r = 0; r < std::min(m_count, int(StretchRows)); ++r) {
            const QVariant v = value(r, column);
            if (!isEmptyValue(v)) {
                numeric = Numbers::isNumericValue(v);
                break;
            }
        }
        known = m_numeric.insert(column, numeric);
    }
    return *known ? Qt::AlignRight : Qt::AlignLeft;
}

void ListModel::setCheckColumn(int column, bool editable)
{
    if (column < 0 || column >= m_fields.size())
        return;
    m_fields[column].check = true;
    m_fields[column].checkEditable = editable;
    if (m_count > 0)
        Q_EMIT dataChanged(index(0, column), index(m_count - 1, column));
}

bool ListModel::isCheckColumn(int column) const
{
    return column >= 0 && column < m_fields.size() && m_fields.at(column).check;
}

void ListModel::setEditableColumn(int column, bool editable)
{
    if (column >= 0 && column < m_fields.size())
        m_fields[column].editable = editable;
}

bool ListModel::isEditableColumn(int column) const
{
    return column >= 0 && column < m_fields.size() && m_fields.at(column).editable;
}

bool ListModel::hasEditableColumns() const
{
    return std::any_of(m_fields.cbegin(), m_fields.cend(), [](const Column &c) { return c.editable; });
}

// The function is asked for each cell's colour in data(); an invalid colour from it means the
// default one. Just the foreground role is announced, since texts and sizes stay the same.
void ListModel::setTextColour(Colouring colouring)
{
    m_colouring = std::move(colouring);
    if (m_count > 0 && !m_fields.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(m_count - 1, int(m_fields.size()) - 1), {Qt::ForegroundRole});
}

// Turns a pattern such as "0.0#" into a smallest and a largest number of decimals, rounds to the
// largest and then strips zeros down to the smallest. Of the part before the point nothing is
// read, so "#,##0.00" groups no thousands.
QString ListModel::formatNumber(const QString &format, double value)
{
    // Plain digits, as the boxes show numbers: 0.00001, never 1E-5.
    if (format.isEmpty())
        return Numbers::plainText(value);
    QString f = format;
    const bool percent = f.endsWith(QLatin1Char('%'));
    // The sign comes off before the decimals are counted and the value is scaled before rounding:
    // 0.125 under "0.0%" becomes 12.5 and then "12.5%".
    if (percent) {
        f.chop(1);
        value *= 100;
    }
    const int stop = f.indexOf(QLatin1Char('.'));
    const QString frac = stop < 0 ? QString() : f.mid(stop + 1);
    int maxDecimals = 0, minDecimals = 0;
    bool optional = false;
    for (QChar ch : frac) {
        if (ch == QLatin1Char('0') || ch == QLatin1Char('#')) {
            ++maxDecimals;
            // Once a "#" has been met, a later "0" adds to the largest count but not to the
            // smallest: "0.0#" gives 1 to 2 decimals, "0.#0" gives 0 to 2.
            if (ch == QLatin1Char('#'))
                optional = true;
            else if (!optional)
                ++minDecimals;
        }
    }
    QString text = Numbers::formatFixed(value, maxDecimals);
    // With "0.##" the text "2.50" loses one zero and becomes "2.5", while "3.00" loses both and
    // then its point as well. A format such as "0.00" has equal counts and skips this.
    if (maxDecimals > minDecimals && text.contains(QLatin1Char('.'))) {
        int keep = int(text.size());
        const int dot = int(text.indexOf(QLatin1Char('.')));
        while (keep - dot - 1 > minDecimals && text.at(keep - 1) == QLatin1Char('0'))
            --keep;
        if (keep - dot - 1 == 0)
            keep = dot;
        text.truncate(keep);
        // A small negative value can be rounded to "-0.00" and be stripped to "-0"; it shows as
        // plain zero.
        if (text == QLatin1String("-0"))
            text = QStringLiteral("0");
    }
    return percent ? text + QLatin1Char('%') : text;
}

// Up to 15 decimals with none required, so 2.5 under this format shows no trailing zeros.
QString ListModel::plainDigits() { return QStringLiteral("0.###############"); }

QString ListModel::displayText(int row, int column) const { return displayText(value(row, column), column); }

// The order of the tests matters: a check column shows a tick or nothing whatever its value's
// type, and empty values are sorted out before numbers and formats are tried, so they show as
// blank and not as 0.
QString ListModel::displayText(const QVariant &v, int column) const
{
    if (isCheckColumn(column))
        return !isEmptyValue(v) && v.toBool() ? QStringLiteral("√") : QString();
    if (isEmptyValue(v) || column < 0 || column >= m_fields.size())
        return QString();
    const QString &format = m_fields.at(column).format;
    if (Numbers::isNumericValue(v)) {
        // Without a format, a number that is not floating point keeps its own text. Going through
        // double would lose digits of whole numbers beyond 2^53.
        if (format.isEmpty() && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float)
            return v.toString();
        return formatNumber(format, v.toDouble());
    }
    // A number stored as text follows the column's format too. If it does not parse, it falls
    // through and shows as it is stored.
    if (!format.isEmpty() && v.typeId() == QMetaType::QString)
        if (const auto n = Numbers::parseStored(v.toString()))
            return formatNumber(format, *n);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    return v.toString();
}

// ---------------------------------------------------------------------------------------
// Sums

std::optional<double> ListModel::summand(const QVariant &v)
{
    // Text that parses as a number is added like one. A value that is no number gives nullopt, so
    // the summing loop passes over it.
    if (Numbers::isNumericValue(v))
        return v.toDouble();
    if (v.typeId() == QMetaType::QString)
        return Numbers::parse(v.toString());
    return std::nullopt;
}

// Fills m_sums for the columns asked for and leaves those already there alone, so asking again
// costs no reading. Passing several columns together lets a long list total them in one statement,
// where separate calls to sum() could need one each.
void ListModel::prepareSums(const QList<int> &columns) const
{
    settle();
    QList<int> wanted;
    // Columns out of range, already summed or named twice are dropped: {2, 2, -1} leaves {2}.
    for (int c : columns)
        if (c >= 0 && c < m_fields.size() && !m_sums.contains(c) && !wanted.contains(c))
            wanted << c;
    if (wanted.isEmpty())
        return;
    for (int c : wanted)
        if (!m_summed.contains(c))
            m_summed << c;
    if (holdsRows() || m_count <= StretchRows) {
        // Every row is at hand: added up here, compensated, so that many amounts add up
        // without drift.
        for (int c : wanted) {
            db::CompensatedSum total;
            for (int r = 0; r < m_count; ++r)
                if (const auto n = summand(value(r, c)))
                    total.add(*n);
            m_sums.insert(c, total);
        }
        return;
    }
    if (readOwnTotals(wanted, nullptr))
        return;
    // The statement is built from the wanted columns in their order, and result i + 1 belongs to
    // entry i: for wanted {4, 7}, result 1 is the sum of column 4 and result 2 that of column 7.
    db::Cursor sums(m_statements.totals(wanted), m_values);
    sums.next();
    for (int i = 0; i < wanted.size(); ++i) {
        db::CompensatedSum total;
        total.add(sums.number(i + 1));
        m_sums.insert(wanted.at(i), total);
    }
}

// A column out of range sums to 0. Otherwise the sum is read if it is missing and then taken from
// m_sums, so a failing statement throws from here.
double ListModel::sum(int column) const
{
    if (column < 0 || column >= m_fields.size())
        return 0;
    prepareSums({column});
    return m_sums.value(column).result();
}

// ---------------------------------------------------------------------------------------
// Sorting

void ListModel::sort(int column, Qt::SortOrder order)
{
    // Rows held in memory are rearranged in place; a list read by statement is read again in the
    // new order.
    if (column < 0 || column >= m_fields.size())
        return;
    if (holdsRows())
        sortHeld(column, order);
    else
        sortStatement(column, order);
}

// Sorts a list of positions instead of the rows, then moves each row once. perm maps new to old
// and newPos old to new: 30, 10, 20 ascending gives perm {1, 2, 0} and newPos {2, 0, 1}.
void ListModel::sortHeld(int column, Qt::SortOrder order)
{
    const int n = int(m_held.size());
    // 0 empty, 1 number, 2 text; texts get collation keys once.
    std::vector<int> kind(n);
    std::vector<double> number(n, 0);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(n);
    const QCollator &collator = db::chineseCollator();
    const QCollatorSortKey emptyKey = collator.sortKey(QString());
    for (int r = 0; r < n; ++r) {
        const QVariant &v = m_held.at(r).at(column);
        kind[r] = listquery::kindOf(v);
        if (kind[r] == 1)
            number[r] = v.toDouble();
        // Each row gets a key, also where it holds no text, because keys is read by row number.
        keys.push_back(kind[r] == 2 ? collator.sortKey(v.toString()) : emptyKey);
    }
    // Kinds are compared first, so empties come before numbers and numbers before texts. A number
    // is thus not compared with a text, which keeps the order consistent, as the standard sort
    // requires.
    auto less = [&](int a, int b) {
        if (kind[a] != kind[b])
            return kind[a] < kind[b];
        if (kind[a] == 1)
            return number[a] < number[b];
        if (kind[a] == 2)
            return keys[a].compare(keys[b]) < 0;
        return false;
    };
    std::vector<int> perm(n);
    for (int i = 0; i < n; ++i)
        perm[i] = i;
    // Descending swaps the arguments instead of reversing the result, so rows with equal values
    // keep their former order both ways. Empty values end up last.
    if (order == Qt::AscendingOrder)
        std::stable_sort(perm.begin(), perm.end(), less);
    else
        std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) { return less(b, a); });

    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QVector<Row> sorted;
    sorted.reserve(n);
    std::vector<int> newPos(n);
    for (int i = 0; i < n; ++i) {
        sorted.push_back(std::move(m_held[perm[i]]));
        newPos[perm[i]] = i;
    }
    m_held = std::move(sorted);
    // Taken after layoutAboutToBeChanged, since selection models turn their selection into
    // persistent indexes in answer to that signal. Fetched earlier, the list could lack them and
    // the selection would not follow its rows.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &i : before)
        after << (i.isValid() ? index(newPos[i.row()], i.column()) : QModelIndex());
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Sorts by reading the first stretch in the new order and forgetting the others, which belong to
// the old one. What is needed of the old rows is copied or looked up before forgetStretches().
void ListModel::sortStatement(int column, Qt::SortOrder order)
{
    const listquery::Sort sort{column, order == Qt::DescendingOrder};
    // The first rows in the new order are read before anything changes: a statement that
    // fails leaves the list as it was.
    QVector<Row> first = m_count > 0 ? readRows(0, std::min(m_count, int(StretchRows)), sort) : QVector<Row>();
    // A list of one stretch has every row at hand: the selection follows its rows. In a
    // longer one only a row or two selected can be followed (each is looked for in the
    // new order); a wider selection is let go.
    const bool whole = m_count <= StretchRows;
    QVector<Row> old;
    if (whole)
        for (int r = 0; r < m_count; ++r)
            if (const Row *row = rowAt(r))
                old << *row;
    Q_EMIT layoutAboutToBeChanged({}, whole ? QAbstractItemModel::VerticalSortHint : QAbstractItemModel::NoLayoutChangeHint);
    const QModelIndexList before = persistentIndexList();
    QHash<int, int> moved; // old row → new row
    if (whole) {
        // Each new row is matched once. Without the marks, two identical rows would both map to
        // the first match and their selections would fall together.
        std::vector<bool> taken(first.size(), false);
        for (int r = 0; r < old.size(); ++r)
            for (int n = 0; n < first.size(); ++n)
                if (!taken[n] && first.at(n) == old.at(r)) {
                    taken[n] = true;
                    moved.insert(r, n);
                    break;
                }
    } else {
        QList<int> rows;
        for (const QModelIndex &i : before)
            if (i.isValid() && !rows.contains(i.row()))
                rows << i.row();
        // Looking up a row beyond the new first stretch goes through positionInSort(), so this is
        // done for two rows at most. A selected row whose stretch is no longer held is not
        // followed.
        if (rows.size() <= 2)
            for (int r : rows)
                if (auto it = m_stretches.constFind(r / StretchRows); it != m_stretches.cend() && r % StretchRows < it->rows.size()) {
                    // Among the first rows of the new order it is found at once.
                    const Row &row = it->rows.at(r % StretchRows);
                    const qsizetype near = first.indexOf(row);
                    if (const int now = near >= 0 ? int(near) : positionInSort(row, sort); now >= 0)
                        moved.insert(r, now);
                }
    }
    // The new sort is put in place together with the rows already read for it, which become
    // stretch 0.
    m_sort = sort;
    forgetStretches();
    m_stretches.insert(0, Stretch{std::move(first), ++m_clock});
    m_nextStretch = 1;
    QModelIndexList after;
    after.reserve(before.size());
    // An index whose row was not followed becomes invalid, which takes it out of the selection
    // instead of leaving it on a different row.
    for (const QModelIndex &i : before)
        after << (i.isValid() && moved.contains(i.row()) ? index(moved.value(i.row()), i.column()) : QModelIndex());
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, whole ? QAbstractItemModel::VerticalSortHint : QAbstractItemModel::NoLayoutChangeHint);
}

// ---------------------------------------------------------------------------------------
// The model's face to the view

int ListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_count; }

int ListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_fields.size()); }

// Serves the cells to the view. The value is fetched just for the roles that use it, so asking for
// a colour or an unsupported role reads no rows on its own account.
QVariant ListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int r = index.row(), c = index.column();
    QVariant v;
    try {
        if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::CheckStateRole || role == Qt::TextAlignmentRole)
            v = value(r, c);
    } catch (const std::exception &e) {
        // A cell being painted has no one to tell: the row shows empty, the reason goes to the log.
        std::fprintf(stderr, "list rows not read: %s\n", e.what());
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        // A check column gives no text here, since its box is drawn from CheckStateRole.
        // displayText() still has the tick, which printing uses.
        return isCheckColumn(c) ? QVariant() : QVariant(displayText(v, c));
    case Qt::EditRole:
        // Typed cells are edited as text; the owner checks what was typed.
        return isEditableColumn(c) ? QVariant(displayText(v, c)) : v;
    case Qt::ForegroundRole:
        if (m_colouring)
            if (const QColor colour = m_colouring(r, c); colour.isValid())
                return colour;
        return {};
    case Qt::CheckStateRole:
        if (!isCheckColumn(c))
            return {};
        return (!isEmptyValue(v) && v.toBool()) ? Qt::Checked : Qt::Unchecked;
    // Without a set alignment each cell goes by its own value, so a text in a column of numbers
    // stands left. alignment() in contrast gives one answer for the whole column.
    case Qt::TextAlignmentRole: {
        Qt::Alignment a = m_fields.at(c).alignment;
        if (!a)
            a = Numbers::isNumericValue(v) ? Qt::AlignRight : Qt::AlignLeft;
        return int((a & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

// Takes two kinds of change: typed text in an editable column and a toggled box in an editable
// check column. The value is stored before the signal goes out, so a slot that reads the cell
// finds the new one.
bool ListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    const int r = index.row(), c = index.column();
    if (role == Qt::EditRole && isEditableColumn(c)) {
        setValue(r, c, value);
        Q_EMIT cellEdited(r, c, value);
        return true;
    }
    if (role != Qt::CheckStateRole)
        return false;
    if (!isCheckColumn(c) || !m_fields.at(c).checkEditable)
        return false;
    const bool checked = value.toInt() == Qt::Checked;
    const QVariant old = this->value(r, c);
    // The box keeps the kind of value the cell had: a number becomes 1 or 0, and other values, an
    // empty one among them, become a boolean.
    setValue(r, c, Numbers::isNumericValue(old) ? QVariant(checked ? 1 : 0) : QVariant(checked));
    Q_EMIT checkToggled(r, c, checked);
    return true;
}

Qt::ItemFlags ListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (isCheckColumn(index.column()) && m_fields.at(index.column()).checkEditable)
        f |= Qt::ItemIsUserCheckable;
    // A check column gets no text editor even when it is marked editable; its box is the way to
    // change it.
    if (isEditableColumn(index.column()) && !isCheckColumn(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

// Columns are headed by their titles, and rows are numbered from 1.
QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal)
        return title(section);
    return section + 1;
}
