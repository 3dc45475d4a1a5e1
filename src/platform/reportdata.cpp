/*
 * Holds a report's rows in memory and shows them through a filter. Queries, models and plain row
 * lists all go through appendRow, which stores the values in m_rows and, while no filter is on,
 * their positions in m_visible. The row numbers that value, setValue and setCurrent take count
 * positions in m_visible, not in m_rows. Filtering only rebuilds m_visible, so no row is lost and
 * clearFilter brings them all back.
 */
#include "platform/reportdata.h"

#include "platform/database.h"

#include <QAbstractItemModel>
#include <QSqlQuery>
#include <QSqlRecord>

namespace report {

DataSet::DataSet(const QStringList &columns, const QList<QVariantList> &rows) : m_columns(columns)
{
    // Of two columns that differ only in case, the later one answers to the name; the earlier can
    // still be read by its number.
    for (int i = 0; i < m_columns.size(); ++i)
        m_index.insert(m_columns.at(i).toLower(), i);
    m_rows.reserve(rows.size());
    for (const QVariantList &r : rows)
        appendRow(r);
}

DataSet DataSet::fromQuery(QSqlQuery &query)
{
    const QSqlRecord rec = query.record();
    QStringList names;
    for (int i = 0; i < rec.count(); ++i)
        names << rec.fieldName(i);
    DataSet set(names);
    while (query.next()) {
        QVariantList row;
        row.reserve(names.size());
        for (int i = 0; i < names.size(); ++i)
            row << query.value(i);
        set.appendRow(row);
    }
    return set;
}

DataSet DataSet::fromSql(const QString &sql, const QVariantList &values)
{
    QSqlQuery q = db::exec(sql, values);
    return fromQuery(q);
}

DataSet DataSet::fromModel(const QAbstractItemModel &model, const QList<int> &rows)
{
    QStringList names;
    for (int c = 0; c < model.columnCount(); ++c)
        names << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    DataSet set(names);
    auto add = [&](int r) {
        QVariantList row;
        row.reserve(names.size());
        // EditRole asks for the underlying value, not the display text, so a number can reach the
        // report as a number.
        for (int c = 0; c < names.size(); ++c)
            row << model.data(model.index(r, c), Qt::EditRole);
        set.appendRow(row);
    };
    if (rows.isEmpty())
        for (int r = 0; r < model.rowCount(); ++r)
            add(r);
    else
        for (int r : rows)
            if (r >= 0 && r < model.rowCount())
                add(r);
    return set;
}

int DataSet::columnIndex(const QString &field) const { return m_index.value(field.trimmed().toLower(), -1); }

void DataSet::appendRow(const QVariantList &values)
{
    QVariantList row = values;
    // Short rows are padded with invalid values because value() reads any known column without
    // checking the row's length.
    while (row.size() < m_columns.size())
        row << QVariant();
    m_rows << row;
    // Under a filter a new row is stored untested and stays hidden until the rows are chosen
    // again.
    if (!m_filtered)
        m_visible << int(m_rows.size() - 1);
}

QVariant DataSet::value(int row, int column) const
{
    // The -1 that columnIndex gives for an absent field ends here too.
    if (row < 0 || row >= m_visible.size() || column < 0 || column >= m_columns.size())
        return {};
    return m_rows.at(m_visible.at(row)).at(column);
}

QVariant DataSet::value(int row, const QString &field) const { return value(row, columnIndex(field)); }

void DataSet::setValue(int row, const QString &field, const QVariant &value)
{
    const int c = columnIndex(field);
    if (row < 0 || row >= m_visible.size() || c < 0)
        return;
    m_rows[m_visible.at(row)][c] = value;
}

void DataSet::showAll()
{
    m_visible.clear();
    m_visible.reserve(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i)
        m_visible << i;
}

void DataSet::setFilter(const QString &field, const QVariant &value)
{
    const int c = columnIndex(field);
    m_filtered = true;
    m_visible.clear();
    // Searches all stored rows, so a second filter replaces the first instead of narrowing it.
    if (c >= 0)
        for (int i = 0; i < m_rows.size(); ++i)
            if (sameValue(m_rows.at(i).at(c), value))
                m_visible << i;
    m_current = 0;
}

void DataSet::clearFilter()
{
    m_filtered = false;
    showAll();
    m_current = 0;
}

void DataSet::setCurrent(int row)
{
    if (row >= 0 && row < m_visible.size())
        m_current = row;
}

QVariant DataSet::currentValue(const QString &field) const { return value(current(), field); }

bool sameValue(const QVariant &a, const QVariant &b)
{
    const bool aNum = a.typeId() == QMetaType::Double || a.typeId() == QMetaType::Int || a.typeId() == QMetaType::LongLong;
    const bool bNum = b.typeId() == QMetaType::Double || b.typeId() == QMetaType::Int || b.typeId() == QMetaType::LongLong;
    if (aNum && bNum)
        return a.toDouble() == b.toDouble();
    // A number and a text meet here: 5 matches "5" but not "5.0", and a null matches a blank text.
    return a.toString().trimmed().compare(b.toString().trimmed(), Qt::CaseInsensitive) == 0;
}

}
