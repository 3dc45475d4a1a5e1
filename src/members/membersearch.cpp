#include "members/membersearch.h"

#include "platform/database.h"
#include "widgets/sqlcondition.h"

namespace membersearch {

namespace {

// The fewest members any three-character piece of the text is held by (the index folds
// letters, so this counts at least every member holding the text).
qint64 rarestPiece(const QString &text)
{
    const QList<uint> chars = text.toUcs4();
    qint64 fewest = -1;
    for (qsizetype i = 0; i + 3 <= chars.size(); ++i) {
        const QString piece = QString::fromUcs4(reinterpret_cast<const char32_t *>(chars.constData() + i), 3).toLower();
        const qint64 held = db::scalar(QStringLiteral("SELECT ifnull((SELECT doc FROM hyxx_find_terms WHERE term = ?), 0)"), {piece}).toLongLong();
        if (fewest < 0 || held < fewest)
            fewest = held;
        if (fewest == 0)
            break;
    }
    return fewest;
}

}

Statement statement(const QString &columns, const QString &text, int sliceIds)
{
    QString select = columns.trimmed();
    select.replace(QStringLiteral("PeoHYId AS"), QStringLiteral("f.id AS"));
    select.replace(QStringLiteral("PeoHYczje AS"), QStringLiteral("f.czje AS"));
    const qsizetype from = select.lastIndexOf(QStringLiteral("FROM HYXX"));
    select = select.left(from) + QStringLiteral("FROM hyxx_find AS f LEFT JOIN HYXX ON HYXX.PeoHYId = f.id");
    // One LIKE over the member's joined texts finds what the ten LIKEs find: the separator
    // between them is in no text typed, so no match runs across two of them.
    const SqlCondition like = SqlCondition::contains(QStringLiteral("f.txt"), text);
    Statement s;
    QString where = QStringLiteral(" WHERE ") + like.sql;
    s.values = like.values;
    const bool plain = !text.contains(QLatin1Char('%')) && !text.contains(QLatin1Char('_')) && !text.contains(QChar(31));
    if (plain && text.toUcs4().size() >= 3) {
        const qint64 held = rarestPiece(text);
        if (held >= 0 && held <= IndexedAtMost) {
            where += QStringLiteral(" AND f.id IN (SELECT rowid FROM hyxx_find_fts WHERE txt LIKE ?)");
            s.values << QString(QLatin1Char('%') + text + QLatin1Char('%'));
            s.indexed = true;
        }
    }
    s.sql = select + where + QStringLiteral(" ORDER BY f.id");
    s.totalsSql = QStringLiteral("SELECT count(*), ctotal(f.czje) FROM hyxx_find AS f") + where;
    s.totalsValues = s.values;
    if (!s.indexed) {
        s.sliceBounds = ListModel::Totals::idSlicesOf({QStringLiteral("hyxx_find")}, sliceIds);
        if (!s.sliceBounds.isEmpty())
            s.slicedTotalsSql = s.totalsSql + QStringLiteral(" AND f.id > ? AND f.id <= ?");
    }
    return s;
}

}
