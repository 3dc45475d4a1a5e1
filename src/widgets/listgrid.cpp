#include "widgets/listgrid.h"

#include "platform/database.h"
#include "platform/errors.h"
#include "platform/numbers.h"
#include "platform/programfolder.h"
#include "widgets/guard.h"
#include "widgets/uiservices.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QScrollBar>
#include <QSqlField>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

bool isEmptyValue(const QVariant &v)
{
    return v.isNull() || !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

std::optional<double> numberOf(const QVariant &v)
{
    if (Numbers::isNumericValue(v))
        return v.toDouble();
    if (v.typeId() == QMetaType::QString)
        return Numbers::parse(v.toString());
    return std::nullopt;
}

// Texts sort as the shop's staff read them: Chinese by pinyin.
QCollator &chineseCollator()
{
    static QCollator c = [] {
        QCollator col(QLocale(QLocale::Chinese, QLocale::China));
        col.setNumericMode(false);
        return col;
    }();
    return c;
}

QString layoutFolder() { return ProgramFolder::file(QStringLiteral("hyplcolumn")); }

}

// ---------------------------------------------------------------------------------------
// ListModel

ListModel::ListModel(QObject *parent) : QAbstractTableModel(parent) {}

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

void ListModel::load(const QString &sql, const QVariantList &values)
{
    QSqlQuery q = db::exec(sql, values);
    const QSqlRecord rec = q.record();
    QStringList fields;
    QList<bool> booleans;
    for (int i = 0; i < rec.count(); ++i) {
        fields << rec.fieldName(i);
        booleans << (rec.field(i).metaType().id() == QMetaType::Bool);
    }
    QVector<QVector<QVariant>> rows;
    const int n = rec.count();
    while (q.next()) {
        QVector<QVariant> row(n);
        for (int i = 0; i < n; ++i)
            row[i] = q.value(i);
        rows.push_back(std::move(row));
    }
    beginResetModel();
    changed();
    m_sql = sql;
    m_values = values;
    resetColumns(fields, booleans);
    m_rows = std::move(rows);
    endResetModel();
}

void ListModel::reload()
{
    if (!m_sql.isEmpty())
        load(m_sql, m_values);
}

void ListModel::setRows(const QStringList &fields, const QList<QVariantList> &rows)
{
    beginResetModel();
    changed();
    m_sql.clear();
    m_values.clear();
    QList<bool> booleans;
    for (int c = 0; c < fields.size(); ++c) {
        bool allBool = !rows.isEmpty();
        for (const auto &r : rows)
            if (c < r.size() && !r.at(c).isNull() && r.at(c).typeId() != QMetaType::Bool)
                allBool = false;
        booleans << allBool;
    }
    resetColumns(fields, booleans);
    m_rows.clear();
    m_rows.reserve(rows.size());
    for (const auto &r : rows) {
        QVector<QVariant> row(fields.size());
        for (int c = 0; c < fields.size() && c < r.size(); ++c)
            row[c] = r.at(c);
        m_rows.push_back(std::move(row));
    }
    endResetModel();
}

void ListModel::replaceRows(const QList<QVariantList> &rows, const QString &sql, const QVariantList &values)
{
    beginResetModel();
    changed();
    m_sql = sql;
    m_values = values;
    m_rows = rows;
    // A short row gets the missing values, so every row has a value per field.
    for (qsizetype r = 0; r < m_rows.size(); ++r)
        if (m_rows.at(r).size() < m_fields.size())
            m_rows[r].resize(m_fields.size());
    endResetModel();
}

void ListModel::clear()
{
    beginResetModel();
    changed();
    m_sql.clear();
    m_values.clear();
    m_fields.clear();
    m_rows.clear();
    endResetModel();
}

QString ListModel::fieldName(int column) const
{
    return column >= 0 && column < m_fields.size() ? m_fields.at(column).field : QString();
}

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

QVariant ListModel::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_fields.size())
        return {};
    return m_rows.at(row).at(column);
}

QVariant ListModel::value(int row, const QString &field) const { return value(row, fieldIndex(field)); }

void ListModel::setValue(int row, int column, const QVariant &value)
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_fields.size())
        return;
    m_rows[row][column] = value;
    changed();
    const QModelIndex i = index(row, column);
    Q_EMIT dataChanged(i, i);
}

void ListModel::appendRow(const QVariantList &values)
{
    const int row = int(m_rows.size());
    changed();
    beginInsertRows({}, row, row);
    QVector<QVariant> r(m_fields.size());
    for (int c = 0; c < m_fields.size() && c < values.size(); ++c)
        r[c] = values.at(c);
    m_rows.push_back(std::move(r));
    endInsertRows();
}

void ListModel::removeRowNumbers(QList<int> rows)
{
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    changed();
    for (int r : rows) {
        if (r < 0 || r >= m_rows.size())
            continue;
        beginRemoveRows({}, r, r);
        m_rows.remove(r);
        endRemoveRows();
    }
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

void ListModel::setDisplayFormat(int column, const QString &format)
{
    if (column < 0 || column >= m_fields.size())
        return;
    m_fields[column].format = format;
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, column), index(int(m_rows.size()) - 1, column));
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
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, column), index(int(m_rows.size()) - 1, column));
}

Qt::Alignment ListModel::alignment(int column) const
{
    if (column < 0 || column >= m_fields.size())
        return Qt::AlignLeft;
    if (m_fields.at(column).alignment)
        return m_fields.at(column).alignment;
    auto known = m_numeric.constFind(column);
    if (known == m_numeric.cend()) {
        bool numeric = false;
        for (const auto &row : m_rows) {
            const QVariant &v = row.at(column);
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
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, column), index(int(m_rows.size()) - 1, column));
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

void ListModel::setTextColour(Colouring colouring)
{
    m_colouring = std::move(colouring);
    if (!m_rows.isEmpty() && !m_fields.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(int(m_rows.size()) - 1, int(m_fields.size()) - 1), {Qt::ForegroundRole});
}

QString ListModel::formatNumber(const QString &format, double value)
{
    if (format.isEmpty())
        return Numbers::floatToText(value);
    QString f = format;
    const bool percent = f.endsWith(QLatin1Char('%'));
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
            if (ch == QLatin1Char('#'))
                optional = true;
            else if (!optional)
                ++minDecimals;
        }
    }
    QString text = Numbers::formatFixed(value, maxDecimals);
    if (maxDecimals > minDecimals && text.contains(QLatin1Char('.'))) {
        int keep = int(text.size());
        const int dot = int(text.indexOf(QLatin1Char('.')));
        while (keep - dot - 1 > minDecimals && text.at(keep - 1) == QLatin1Char('0'))
            --keep;
        if (keep - dot - 1 == 0)
            keep = dot;
        text.truncate(keep);
        if (text == QLatin1String("-0"))
            text = QStringLiteral("0");
    }
    return percent ? text + QLatin1Char('%') : text;
}

QString ListModel::displayText(int row, int column) const
{
    const QVariant v = value(row, column);
    if (isCheckColumn(column))
        return !isEmptyValue(v) && v.toBool() ? QStringLiteral("√") : QString();
    if (isEmptyValue(v))
        return QString();
    const QString &format = m_fields.at(column).format;
    if (Numbers::isNumericValue(v)) {
        if (format.isEmpty() && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float)
            return v.toString();
        return formatNumber(format, v.toDouble());
    }
    if (!format.isEmpty() && v.typeId() == QMetaType::QString)
        if (const auto n = Numbers::parse(v.toString()))
            return formatNumber(format, *n);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    return v.toString();
}

double ListModel::sum(int column) const
{
    if (column < 0 || column >= m_fields.size())
        return 0;
    if (const auto known = m_sums.constFind(column); known != m_sums.cend())
        return *known;
    // Compensated summation, so that a long list of amounts adds up without drift.
    double total = 0, carry = 0;
    for (const auto &row : m_rows) {
        if (const auto n = numberOf(row.at(column))) {
            const double t = total + *n;
            carry += std::fabs(total) >= std::fabs(*n) ? (total - t) + *n : (*n - t) + total;
            total = t;
        }
    }
    total += carry;
    m_sums.insert(column, total);
    return total;
}

void ListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_fields.size())
        return;
    const int n = int(m_rows.size());
    // 0 empty, 1 number, 2 text; texts get collation keys once.
    std::vector<int> kind(n);
    std::vector<double> number(n, 0);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(n);
    const QCollator &collator = chineseCollator();
    const QCollatorSortKey emptyKey = collator.sortKey(QString());
    for (int r = 0; r < n; ++r) {
        const QVariant &v = m_rows.at(r).at(column);
        if (isEmptyValue(v)) {
            kind[r] = 0;
            keys.push_back(emptyKey);
        } else if (Numbers::isNumericValue(v) || v.typeId() == QMetaType::Bool) {
            kind[r] = 1;
            number[r] = v.toDouble();
            keys.push_back(emptyKey);
        } else {
            kind[r] = 2;
            keys.push_back(collator.sortKey(v.toString()));
        }
    }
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
    if (order == Qt::AscendingOrder)
        std::stable_sort(perm.begin(), perm.end(), less);
    else
        std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) { return less(b, a); });

    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QVector<QVector<QVariant>> sorted;
    sorted.reserve(n);
    std::vector<int> newPos(n);
    for (int i = 0; i < n; ++i) {
        sorted.push_back(std::move(m_rows[perm[i]]));
        newPos[perm[i]] = i;
    }
    m_rows = std::move(sorted);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &i : before)
        after << (i.isValid() ? index(newPos[i.row()], i.column()) : QModelIndex());
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int ListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int ListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_fields.size()); }

QVariant ListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int r = index.row(), c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return isCheckColumn(c) ? QVariant() : QVariant(displayText(r, c));
    case Qt::EditRole:
        // Typed cells are edited as text; the owner checks what was typed.
        return isEditableColumn(c) ? QVariant(displayText(r, c)) : value(r, c);
    case Qt::ForegroundRole:
        if (m_colouring)
            if (const QColor colour = m_colouring(r, c); colour.isValid())
                return colour;
        return {};
    case Qt::CheckStateRole:
        if (!isCheckColumn(c))
            return {};
        return (!isEmptyValue(value(r, c)) && value(r, c).toBool()) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole: {
        Qt::Alignment a = m_fields.at(c).alignment;
        if (!a)
            a = Numbers::isNumericValue(value(r, c)) ? Qt::AlignRight : Qt::AlignLeft;
        return int((a & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

bool ListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    const int r = index.row(), c = index.column();
    if (role == Qt::EditRole && isEditableColumn(c)) {
        m_rows[r][c] = value;
        changed();
        Q_EMIT dataChanged(index, index);
        Q_EMIT cellEdited(r, c, value);
        return true;
    }
    if (role != Qt::CheckStateRole)
        return false;
    if (!isCheckColumn(c) || !m_fields.at(c).checkEditable)
        return false;
    const bool checked = value.toInt() == Qt::Checked;
    const QVariant old = m_rows.at(r).at(c);
    m_rows[r][c] = Numbers::isNumericValue(old) ? QVariant(checked ? 1 : 0) : QVariant(checked);
    changed();
    Q_EMIT dataChanged(index, index);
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
    if (isEditableColumn(index.column()) && !isCheckColumn(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal)
        return title(section);
    return section + 1;
}

// ---------------------------------------------------------------------------------------
// Footer row: painted under the rows, one cell under each shown column.

class ListGridFooter : public QWidget {
public:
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
        QList<int> shown;
        for (int v = 0; v < h->count(); ++v)
            if (!h->isSectionHidden(h->logicalIndex(v)))
                shown << h->logicalIndex(v);
        const auto cellOf = [&](int logical) {
            return QRect(h->sectionViewportPosition(logical), 0, h->sectionSize(logical), height());
        };
        for (int i = 0; i < shown.size(); ++i) {
            const int logical = shown[i];
            const QString text = m_grid->footerText(logical);
            QRect cell = cellOf(logical);
            Qt::Alignment a = m_grid->listModel()->alignment(logical) & Qt::AlignHorizontal_Mask;
            const bool caption = !text.isEmpty() && !m_grid->m_footers.value(logical).sum;
            if (caption && metrics.horizontalAdvance(text) > cell.width() - 8) {
                while (i + 1 < shown.size() && m_grid->footerText(shown[i + 1]).isEmpty() &&
                       metrics.horizontalAdvance(text) > cell.width() - 8)
                    cell.setRight(cellOf(shown[++i]).right());
                a = Qt::AlignLeft;
            }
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
    m_footer = new ListGridFooter(this);
    m_footer->hide();
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    setWordWrap(false);
    setToolTip(QStringLiteral("按 CTRL 或 SHIFT 键实现隔行选取多条记录"));
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    horizontalHeader()->setHighlightSections(false);

    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, guarded([this](int column) { titleClick(column); }));
    auto repaintFooter = [this] {
        if (m_footer->isVisible())
            m_footer->update();
    };
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, repaintFooter);
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, repaintFooter);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, repaintFooter);
    connect(m_model, &QAbstractItemModel::dataChanged, this, repaintFooter);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, repaintFooter);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, repaintFooter);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { columnsReset(); });
    connect(m_model, &ListModel::checkToggled, this, &ListGrid::checkToggled);
    connect(m_model, &ListModel::cellEdited, this, &ListGrid::cellEdited);
    connect(this, &QAbstractItemView::clicked, this, guarded([this](const QModelIndex &i) { Q_EMIT rowClicked(i.row()); }));
    connect(this, &QAbstractItemView::doubleClicked, this, guarded([this](const QModelIndex &i) { Q_EMIT rowDoubleClicked(i.row()); }));
}

void ListGrid::columnsReset()
{
    m_footers.clear();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_sortColumn = -1;
    m_sortOrder = Qt::AscendingOrder;
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    QHeaderView *h = horizontalHeader();
    for (int c = 0; c < h->count(); ++c) {
        h->showSection(c);
        if (h->visualIndex(c) != c)
            h->moveSection(h->visualIndex(c), c);
    }
    updateGeometries();
}

void ListGrid::load(const QString &sql, const QVariantList &values) { m_model->load(sql, values); }

void ListGrid::reload() { m_model->reload(); }

void ListGrid::setRows(const QStringList &fields, const QList<QVariantList> &rows) { m_model->setRows(fields, rows); }

void ListGrid::clear() { m_model->clear(); }

void ListGrid::setDisplayFormat(int column, const QString &format)
{
    m_model->setDisplayFormat(column, format);
    m_footer->update();
}

void ListGrid::setEditableColumn(int column, bool editable)
{
    m_model->setEditableColumn(column, editable);
    setEditTriggers(m_model->hasEditableColumns()
                        ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                        : QAbstractItemView::NoEditTriggers);
}

void ListGrid::setColumnHidden(const QString &field, bool hidden)
{
    const int c = column(field);
    if (c >= 0)
        QTableView::setColumnHidden(c, hidden);
}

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
    for (auto it = m_defaultWidths.cbegin(); it != m_defaultWidths.cend(); ++it)
        if (it.key() >= 0 && it.key() < m_model->fieldCount())
            setColumnWidth(it.key(), it.value());
}

void ListGrid::setFooterText(int column, const QString &text)
{
    if (column < 0 || column >= m_model->fieldCount())
        return;
    m_footers[column] = Footer{false, text, QString()};
    updateGeometries();
    m_footer->update();
}

void ListGrid::setFooterSum(int column, const QString &format)
{
    if (column < 0 || column >= m_model->fieldCount())
        return;
    m_footers[column] = Footer{true, QString(), format};
    updateGeometries();
    m_footer->update();
}

void ListGrid::clearFooter()
{
    m_footers.clear();
    updateGeometries();
}

QString ListGrid::footerText(int column) const
{
    const auto it = m_footers.constFind(column);
    if (it == m_footers.cend())
        return QString();
    if (!it->sum)
        return it->text;
    const QString format = it->format.isEmpty() ? m_model->displayFormat(column) : it->format;
    return ListModel::formatNumber(format, m_model->sum(column));
}

void ListGrid::titleClick(int column)
{
    if (column < 0 || column >= m_model->fieldCount())
        return;
    const Qt::SortOrder order =
        (m_sortColumn == column && m_sortOrder == Qt::AscendingOrder) ? Qt::DescendingOrder : Qt::AscendingOrder;
    sortBy(column, order);
}

void ListGrid::sortBy(int column, Qt::SortOrder order)
{
    m_model->sort(column, order);
    setSortMarker(column, order);
    Q_EMIT sorted(column, order);
}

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

QList<int> ListGrid::selectedRowNumbers() const
{
    QList<int> out;
    if (!selectionModel())
        return out;
    for (const QModelIndex &i : selectionModel()->selectedRows())
        out << i.row();
    return out;
}

QList<int> ListGrid::rowsToDelete() const
{
    QList<int> rows = selectedRowNumbers();
    if (rows.isEmpty() && currentRow() >= 0)
        rows << currentRow();
    return rows;
}

QVariantList ListGrid::selectedValues(const QString &field) const
{
    QVariantList out;
    const int c = column(field);
    for (int r : rowsToDelete())
        out << m_model->value(r, c);
    return out;
}

void ListGrid::selectRow(int row, bool add)
{
    if (row < 0 || row >= m_model->rows())
        return;
    const QModelIndex i = m_model->index(row, 0);
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    selectionModel()->select(i, (add ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect) | QItemSelectionModel::Rows);
}

QString ListGrid::deleteQuestion(int count)
{
    if (count < 2)
        return QStringLiteral("您确定要删除这条记录吗？！");
    return QStringLiteral("您确定要删除选中的这%1条记录吗？！").arg(count);
}

bool ListGrid::confirmDelete() { return ui::ask(deleteQuestion(int(rowsToDelete().size())), QString(), this); }

QString ListGrid::layoutPath(const QString &fileName) { return QDir(layoutFolder()).filePath(fileName); }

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
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(root).toJson()) < 0 || !f.commit())
        throw AppError(QStringLiteral("列宽保存失败：无法写入文件 %1").arg(path));
}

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
    if (QFileInfo::exists(layoutPath(fileName)) && loadLayout(fileName))
        return;
    applyDefaultWidths();
    saveLayout(fileName);
}

tableprint::Document ListGrid::printDocument(const QString &title) const
{
    tableprint::Document doc;
    doc.title = title;
    const QList<int> shown = visibleColumns();
    for (int c : shown)
        doc.columns << tableprint::Column{m_model->title(c), double(qMax(20, columnWidth(c))), m_model->alignment(c)};
    doc.rows.reserve(m_model->rows());
    for (int r = 0; r < m_model->rows(); ++r) {
        QStringList cells;
        cells.reserve(shown.size());
        for (int c : shown)
            cells << m_model->displayText(r, c);
        doc.rows << cells;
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
    QPrinter printer(QPrinter::HighResolution);
    auto dialog = tableprint::previewDialog(doc, printer, parent);
    return ui::runModal(*dialog) == QDialog::Accepted;
}

bool ListGrid::print(const tableprint::Document &doc, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    tableprint::setUpPrinter(printer, doc);
    if (!ui::choosePrinter(printer, parent))
        return false;
    if (tableprint::render(printer, doc) == 0) {
        ui::showMessage(QStringLiteral("打印失败，请检查打印机。"), QString(), parent);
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
    if (m.bottom() != height)
        setViewportMargins(m.left(), m.top(), m.right(), height);
    if (m_placingFooter)
        return;
    m_placingFooter = true;
    if (height > 0) {
        const QRect vp = viewport()->geometry();
        m_footer->setGeometry(vp.left(), vp.bottom() + 1, vp.width(), height);
        m_footer->show();
        m_footer->raise();
        m_footer->update();
    } else {
        m_footer->hide();
    }
    m_placingFooter = false;
}
