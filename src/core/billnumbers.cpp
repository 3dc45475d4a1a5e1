/*
 * Finds the highest bill number already used on a day by asking each given table for its own
 * maximum and taking the largest of those in one query.
 */
#include "core/billnumbers.h"

#include "platform/database.h"

QString billnumbers::largestOfDay(const QDate &day, const QStringList &tables)
{
    // LIKE narrows to the day on each table's bill index; GLOB keeps the exact form.
    const QString prefix = day.toString(QStringLiteral("yyyyMMdd"));
    const QString digits = prefix + QStringLiteral("[0-9][0-9][0-9][0-9]");
    const QVariantList values{QString(prefix + QStringLiteral("%")), digits, QString(digits + QStringLiteral("[A-Za-z]"))};
    QStringList arms;
    QVariantList all;
    // Each table adds one SELECT and three bound values in the order of its ? marks. At least one
    // table is needed, or the query has no inner SELECT.
    for (const QString &t : tables) {
        arms << QStringLiteral("SELECT max(单据号) AS m FROM %1 WHERE 单据号 LIKE ? AND (单据号 GLOB ? OR 单据号 GLOB ?)")
                    .arg(db::quoteName(t));
        all << values;
    }
    return db::scalar(QStringLiteral("SELECT max(m) FROM (") + arms.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(")"), all)
        .toString()
        .trimmed();
}
