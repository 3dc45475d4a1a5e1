#include "checkout/giftexchange.h"

#include "members/gifts.h"
#include "members/memberops.h"
#include "members/pointsjournal.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/errors.h"
#include "platform/money.h"
#include "platform/numbers.h"

#include <QSqlQuery>

namespace giftexchange {

namespace {

const QString DateFormat = QStringLiteral("yyyy-MM-dd");

// The points one piece of the gift costs; AppError when the code and spec are no gift.
double pointsPerPiece(const Exchange &x)
{
    for (const gifts::Registered &r : gifts::giftsWithCode(x.code.trimmed()))
        if (r.gift.spec.compare(x.spec.trimmed(), Qt::CaseInsensitive) == 0) {
            // A gift stored with points below 0 (an old file) would pay the member for it.
            if (const std::optional<double> p = Numbers::parseStored(r.gift.points); p && *p >= 0)
                return *p;
            throw AppError(gifts::wrongPointsText());
        }
    throw AppError(notAGiftText());
}

// Quantity × points per piece, as its 15 significant digits give it: the product of a typed
// quantity and a gift's points to every decimal of both (1.5 × 0.333 is 0.4995).
ExactAmount exactCostOf(const Exchange &x)
{
    if (!Numbers::isQuantity(x.quantity))
        throw AppError(wrongQuantityText());
    return ExactAmount::fromDouble(pointsPerPiece(x) * x.quantity);
}

// Whether a cost is more than the points there are: weighed exactly, a cost a hair above the
// balance is more.
bool beyond(const ExactAmount &cost, double points) { return cost > ExactAmount::fromDouble(points); }

// The walk-in customer never holds points: it takes only gifts that cost none, and no
// change or deletion of its exchanges moves its points.
bool walkIn(const QString &card) { return card == memberops::walkInCard(); }

void setPoints(const QString &card, double points)
{
    db::exec(QStringLiteral("UPDATE HYXX SET PeoHYjf = ? WHERE PeoHYcode = ?"), {points, card});
}

QVariantList columnsOf(const Exchange &x, double cost)
{
    return {x.name.trimmed(), x.spec.trimmed(), x.quantity, x.date.toString(DateFormat), cost,
            x.category.trimmed(), x.code.trimmed(), x.handler.trimmed(), x.note.trimmed()};
}

}

QString notEnoughPointsText() { return QStringLiteral("该会员积分不够兑换所选赠品！"); }
QString noMemberText() { return QStringLiteral("未找到该会员资料！"); }
QString notAGiftText() { return QStringLiteral("您输入的赠品编码尚未登记为赠品，请重新输入或查找赠品！"); }
QString wrongQuantityText() { return gifts::wrongQuantityText(); }

std::optional<double> pointsOf(const QString &card)
{
    QSqlQuery q = db::exec(QStringLiteral("SELECT PeoHYjf FROM HYXX WHERE PeoHYcode = ? ORDER BY PeoHYId LIMIT 1"), {card.trimmed()});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toDouble();
}

std::optional<Record> record(qint64 id)
{
    QSqlQuery q = db::exec(QStringLiteral("SELECT ID, PeoHYcode, spbm, spDL, spmc, spgg, ZSSL, zsrq, JBR, bz, DHJF FROM hysdzpb WHERE ID = ?"),
                           {id});
    if (!q.next())
        return std::nullopt;
    Record r;
    r.id = q.value(0).toLongLong();
    r.card = q.value(1).toString();
    r.exchange.code = q.value(2).toString();
    r.exchange.category = q.value(3).toString();
    r.exchange.name = q.value(4).toString();
    r.exchange.spec = q.value(5).toString();
    r.exchange.quantity = q.value(6).toDouble();
    r.exchange.date = QDate::fromString(q.value(7).toString().left(10), DateFormat);
    r.exchange.handler = q.value(8).toString();
    r.exchange.note = q.value(9).toString();
    r.cost = q.value(10).toDouble();
    return r;
}

Booked add(const QString &card, const Exchange &exchange)
{
    const QString member = card.trimmed();
    const ExactAmount exactCost = exactCostOf(exchange);
    const double cost = exactCost.toDouble();
    db::Transaction t;
    const std::optional<double> balance = pointsOf(member);
    if (!balance)
        throw AppError(noMemberText());
    if (beyond(exactCost, *balance) || (walkIn(member) && cost > 0))
        throw AppError(notEnoughPointsText());
    const double after = walkIn(member) ? *balance : ExactAmount::moved(*balance, -cost);
    setPoints(member, after);
    pointsjournal::write(member, QStringLiteral("积分兑换赠品，消耗积分") + Numbers::plainText(cost), after, exchange.handler.trimmed());
    QSqlQuery q = db::exec(QStringLiteral("INSERT INTO hysdzpb (PeoHYcode, spmc, spgg, ZSSL, zsrq, DHJF, spDL, spbm, JBR, bz) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                           QVariantList{member} + columnsOf(exchange, cost));
    const qint64 id = q.lastInsertId().toLongLong();
    t.commit();
    return {id, after};
}

Booked change(qint64 id, const Exchange &exchange)
{
    const ExactAmount exactCost = exactCostOf(exchange);
    const double cost = exactCost.toDouble();
    db::Transaction t;
    const std::optional<Record> old = record(id);
    if (!old)
        throw AppError(noMemberText());
    // The exchange stays with its own member, whatever member the window shows.
    const QString member = old->card.trimmed();
    const std::optional<double> balance = pointsOf(member);
    if (!balance)
        throw AppError(noMemberText());
    if (walkIn(member) && cost > 0)
        throw AppError(notEnoughPointsText());
    // The walk-in's old exchange gives nothing back: its points stay as they are.
    const double oldCost = walkIn(member) ? 0 : old->cost;
    const double available = ExactAmount::moved(*balance, oldCost);
    if (beyond(exactCost, available))
        throw AppError(notEnoughPointsText());
    const double after = ExactAmount::moved(available, -cost);
    db::exec(QStringLiteral("UPDATE hysdzpb SET spmc = ?, spgg = ?, ZSSL = ?, zsrq = ?, DHJF = ?, spDL = ?, spbm = ?, JBR = ?, bz = ? "
                            "WHERE ID = ?"),
             columnsOf(exchange, cost) + QVariantList{id});
    setPoints(member, after);
    pointsjournal::write(member, QStringLiteral("修改积分兑换赠品，修改前后积分差") + Numbers::plainText(oldCost - cost), after,
            exchange.handler.trimmed());
    t.commit();
    return {id, after};
}

int remove(const QList<qint64> &ids, const QString &operatorName)
{
    db::Transaction t;
    int removed = 0;
    for (qint64 id : ids) {
        const std::optional<Record> r = record(id);
        if (!r)
            continue;
        db::exec(QStringLiteral("DELETE FROM hysdzpb WHERE ID = ?"), {id});
        ++removed;
        const QString member = r->card.trimmed();
        const std::optional<double> balance = pointsOf(member);
        if (!balance)
            continue;
        const double given = walkIn(member) ? 0 : r->cost;
        const double after = ExactAmount::moved(*balance, given);
        setPoints(member, after);
        pointsjournal::write(member, QStringLiteral("删除积分兑换赠品，增加积分") + Numbers::plainText(given), after, operatorName);
    }
    t.commit();
    return removed;
}

}
