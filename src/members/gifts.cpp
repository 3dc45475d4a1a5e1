/*
 * Looks up goods for the gift dialog, checks a gift before it is saved and keeps the gift table
 * zpxx. The dialog first calls one of the two refusal checks, which write the accepted points into
 * the gift, and then add or change. Those two store what they are given without checking it again.
 * Points are kept as text, so a number left untouched in an edit goes back exactly as it was
 * stored.
 */
#include "members/gifts.h"

#include "goods/stock.h"
#include "platform/database.h"
#include "platform/numbers.h"

#include <QSqlQuery>

namespace {

// The characters 赠品所需积分 holds.
constexpr qsizetype PointsLength = 20;

// rowOf reads these columns by position, so the order here and there must stay the same. A NULL
// reads as empty text.
const QString Columns = QStringLiteral("ID, IFNULL(赠品大类, ''), IFNULL(赠品名称, ''), IFNULL(赠品规格, ''), "
                                       "IFNULL(赠品编码, ''), IFNULL(赠品所需积分, '')");

gifts::Registered rowOf(const QSqlQuery &q)
{
    return {q.value(0).toLongLong(),
            {q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toString(), q.value(5).toString()}};
}

QVariantList valuesOf(const gifts::Gift &g)
{
    // The order fits the placeholders of both the INSERT and the UPDATE. Points are not trimmed
    // here, since the checks have already settled their text.
    return {g.category.trimmed(), g.name.trimmed(), g.spec.trimmed(), g.code.trimmed(), g.points};
}

std::optional<gifts::Goods> goodsWhere(const QString &column, const QString &text)
{
    // `column` becomes part of the SQL text and must be a fixed name; only `text` is bound.
    QSqlQuery q = db::exec(QStringLiteral("SELECT IFNULL(商品编码, ''), IFNULL(商品大类, ''), IFNULL(商品名称, ''), IFNULL(商品规格, '') "
                                          "FROM spxx WHERE ") +
                               column + QStringLiteral(" = ? ORDER BY ID"),
                           {text});
    std::optional<gifts::Goods> found;
    while (q.next()) {
        // The catalogue has one row per spec. The row with the lowest ID gives code, category and
        // name, and each row adds its spec: three rows with S, M and L become one item with three
        // specs.
        if (!found)
            found = gifts::Goods{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), {}};
        found->specs << q.value(3).toString();
    }
    return found;
}

}

QString gifts::listStatement()
{
    return QStringLiteral("SELECT ID, 赠品大类, 赠品名称, 赠品规格, 赠品编码, 赠品所需积分 FROM zpxx");
}

QString gifts::duplicateText() { return QStringLiteral("该赠品积分设置已经登记"); }

QString gifts::wrongPointsText() { return QStringLiteral("赠品所需积分输入有误,应为数字！"); }

QString gifts::wrongQuantityText() { return QStringLiteral("赠送数量输入有误,应为大于0且不超过99999的数字！"); }

std::optional<gifts::Goods> gifts::findGoods(const QString &typed)
{
    // An empty text could match goods whose code is stored blank.
    if (typed.isEmpty())
        return std::nullopt;
    // A goods code goes before an internal code when the same text is both.
    if (auto byCode = goodsWhere(QStringLiteral("商品编码"), typed))
        return byCode;
    // An internal code stands for the goods code of its goods.
    const auto byInternal = goodsWhere(QStringLiteral("商品内部编码"), typed);
    if (!byInternal || byInternal->code.isEmpty())
        return std::nullopt;
    // Searched again by goods code, because the internal code may stand on only some of the rows
    // and the list of specs would be incomplete.
    return goodsWhere(QStringLiteral("商品编码"), byInternal->code);
}

double gifts::stockShown(const Gift &gift)
{
    // Trimmed as valuesOf trims for storing, so the stock is looked up under the names that would
    // be saved.
    const stock::GoodsKey key{gift.category.trimmed(), gift.name.trimmed(), gift.spec.trimmed(), gift.code.trimmed()};
    return stock::roundQuantity(stock::StockOnHand(key), 2);
}

std::optional<QString> gifts::pointsText(const QString &typed)
{
    // A bar code scanned or pasted into the box is no number of points.
    const std::optional<double> points = Numbers::parseMoney(typed);
    if (!points || *points < 0)
        return std::nullopt;
    // Plain digits, which read back as the same number, and which the column holds.
    const QString text = Numbers::plainText(*points);
    // The limit applies to the plain text that is stored, not to what was typed.
    if (text.size() > PointsLength)
        return std::nullopt;
    return text;
}

namespace {

// The points of a change, checked: the stored ones while the box still shows them as the edit
// showed them, else the typed ones. The refusal when there are none.
struct Points {
    // Either the text is set and the refusal empty, or the text is missing and the refusal says
    // why.
    std::optional<QString> text;
    QString refusal;
};

Points checkedPoints(const QString &typed, const std::optional<gifts::Gift> &before)
{
    // Points still shown as the edit showed them return in their stored spelling. A stored text
    // that is no number, or is below 0, falls through to the check of typed points.
    if (before && typed.trimmed() == Numbers::shownStored(before->points).trimmed())
        if (const std::optional<double> stored = Numbers::parseStored(before->points)) {
            if (!Numbers::isMoney(*stored))
                return {std::nullopt, Numbers::storedBeyondText(QStringLiteral("该赠品的"), QStringLiteral("所需积分"), typed.trimmed())};
            if (*stored >= 0)
                return {before->points, QString()};
        }
    if (const std::optional<QString> text = gifts::pointsText(typed))
        return {text, QString()};
    // Below 0 is a number but no points; beyond the rule or with a fifth decimal, the box says
    // which.
    return {std::nullopt, Numbers::amountRefusal(typed, gifts::wrongPointsText())};
}

}

QList<gifts::Registered> gifts::giftsWithCode(const QString &code)
{
    QList<Registered> out;
    QSqlQuery q = db::exec(QStringLiteral("SELECT ") + Columns + QStringLiteral(" FROM zpxx WHERE 赠品编码 = ? ORDER BY ID"), {code});
    while (q.next())
        out << rowOf(q);
    return out;
}

std::optional<gifts::Gift> gifts::giftById(qint64 id)
{
    QSqlQuery q = db::exec(QStringLiteral("SELECT ") + Columns + QStringLiteral(" FROM zpxx WHERE ID = ?"), {id});
    if (!q.next())
        return std::nullopt;
    return rowOf(q).gift;
}

bool gifts::isRegistered(const QString &code, const QString &spec, std::optional<qint64> exceptId)
{
    // When adding, -1 stands for "no row to leave out". A NULL spec counts as an empty one, and
    // letter case in the spec makes no difference.
    return db::count(QStringLiteral("SELECT 1 FROM zpxx WHERE 赠品编码 = ? AND IFNULL(赠品规格, '') = ? COLLATE NOCASE AND ID <> ? LIMIT 1"),
                     {code, spec, exceptId.value_or(-1)}) > 0;
}

QString gifts::refusal(Gift &gift, const QString &typedPoints, std::optional<qint64> editedId, const std::optional<Gift> &before)
{
    const QString code = gift.code.trimmed();
    const QString spec = gift.spec.trimmed();
    // An edit that keeps code and spec skips the duplicate check, so its points can be changed
    // even if another row already holds the same pair. Here a change of letter case alone counts
    // as a changed key.
    const bool keyChanged = !editedId || !before || before->code.trimmed() != code || before->spec.trimmed() != spec;
    if (keyChanged && isRegistered(code, spec, editedId))
        return duplicateText();
    const Points points = checkedPoints(typedPoints, before);
    if (!points.text)
        return points.refusal;
    // The gift is written to only once every check has passed; a refused one keeps its typed
    // points.
    gift.points = *points.text;
    return QString();
}

bool gifts::sameKey(const Gift &gift, const Gift &before)
{
    // Case is ignored here, unlike in refusal(), so respelling "xl" as "XL" is still the same
    // gift.
    return gift.code.trimmed().compare(before.code.trimmed(), Qt::CaseInsensitive) == 0 &&
           gift.spec.trimmed().compare(before.spec.trimmed(), Qt::CaseInsensitive) == 0;
}

QString gifts::listEditRefusal(Gift &gift, const QString &typedPoints, const Gift &before)
{
    const QString spec = gift.spec.trimmed();
    QList<Registered> same;
    for (const Registered &r : giftsWithCode(gift.code.trimmed()))
        if (r.gift.spec.trimmed().compare(spec, Qt::CaseInsensitive) == 0)
            same << r;
    const Points points = checkedPoints(typedPoints, before);
    if (!same.isEmpty()) {
        // Unusable points count as a change, so they get their own refusal below and not the
        // duplicate notice. With a pair stored at 10 points, saving 10 again is refused as a
        // duplicate and 12 passes, while moving another gift onto that pair is refused whatever
        // its points.
        const bool pointsChange = !points.text || *points.text != same.first().gift.points;
        if (!pointsChange || !sameKey(gift, before))
            return duplicateText();
    }
    if (!points.text)
        return points.refusal;
    gift.points = *points.text;
    return QString();
}

qint64 gifts::add(const Gift &gift)
{
    QSqlQuery q = db::exec(QStringLiteral("INSERT INTO zpxx (赠品大类, 赠品名称, 赠品规格, 赠品编码, 赠品所需积分) VALUES (?, ?, ?, ?, ?)"),
                           valuesOf(gift));
    return q.lastInsertId().toLongLong();
}

void gifts::change(qint64 id, const Gift &gift)
{
    QVariantList values = valuesOf(gift);
    // The ID goes last, for the placeholder in the WHERE clause.
    values << id;
    db::exec(QStringLiteral("UPDATE zpxx SET 赠品大类 = ?, 赠品名称 = ?, 赠品规格 = ?, 赠品编码 = ?, 赠品所需积分 = ? WHERE ID = ?"), values);
}

void gifts::remove(const QList<qint64> &ids)
{
    // One transaction for the whole list: if one DELETE fails, none of the gifts is removed.
    db::Transaction tx;
    for (qint64 id : ids)
        db::exec(QStringLiteral("DELETE FROM zpxx WHERE ID = ?"), {id});
    tx.commit();
}
