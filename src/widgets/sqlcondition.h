// A piece of a WHERE clause with its bound values, so that query panels add their filters
// without ever putting typed text into SQL.
#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>

struct SqlCondition {
    QString sql;          // empty: no condition
    QVariantList values;  // bound in order of the "?" in sql

    bool isEmpty() const { return sql.isEmpty(); }

    // Both conditions (an empty side adds nothing).
    SqlCondition &operator&=(const SqlCondition &other)
    {
        if (other.isEmpty())
            return *this;
        sql = isEmpty() ? other.sql : sql + QStringLiteral(" AND ") + other.sql;
        values += other.values;
        return *this;
    }
    friend SqlCondition operator&(SqlCondition a, const SqlCondition &b) { return a &= b; }

    // " AND (…)" to append to a statement that already has a WHERE, or nothing.
    QString andClause() const { return isEmpty() ? QString() : QStringLiteral(" AND (") + sql + QStringLiteral(")"); }
    // " WHERE …" or nothing.
    QString whereClause() const { return isEmpty() ? QString() : QStringLiteral(" WHERE ") + sql; }

    // column LIKE '%text%', with the wildcards of the text itself taken literally. An empty
    // text still takes part and matches every value that is not NULL.
    static SqlCondition contains(const QString &column, const QString &text)
    {
        QString escaped = text;
        escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
        escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
        const QString pattern = QStringLiteral("%") + escaped + QStringLiteral("%");
        return {column + QStringLiteral(" LIKE ? ESCAPE '\\'"), {pattern}};
    }
    // contains() only when the trimmed text is not empty.
    static SqlCondition containsIfGiven(const QString &column, const QString &text)
    {
        const QString t = text.trimmed();
        return t.isEmpty() ? SqlCondition() : contains(column, t);
    }
    static SqlCondition equals(const QString &column, const QVariant &value)
    {
        return {QString(column + QStringLiteral(" = ?")), {value}};
    }
};
