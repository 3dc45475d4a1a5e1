/*
 * Single UPDATEs on spxx by row ID. The setters change one row in one statement; the clearers loop
 * inside a transaction, so a list is changed as a whole or not at all.
 */
#include "members/specialgoods.h"

#include "platform/database.h"

void specialgoods::setPointsPerPiece(qint64 goodsId, double points)
{
    db::exec(QStringLiteral("UPDATE spxx SET 每件积分 = ? WHERE ID = ?"), {points, goodsId});
}

void specialgoods::clearPointsPerPiece(const QList<qint64> &goodsIds)
{
    db::Transaction tx;
    for (qint64 id : goodsIds)
        db::exec(QStringLiteral("UPDATE spxx SET 每件积分 = NULL WHERE ID = ?"), {id});
    tx.commit();
}

void specialgoods::setFixedPrice(qint64 goodsId, double price)
{
    db::exec(QStringLiteral("UPDATE spxx SET 销售单价 = ?, 折扣率 = 1 WHERE ID = ?"), {price, goodsId});
}

void specialgoods::clearFixedPrice(const QList<qint64> &goodsIds)
{
    // Only the mark is reset; 销售单价 keeps the price set before.
    db::Transaction tx;
    for (qint64 id : goodsIds)
        db::exec(QStringLiteral("UPDATE spxx SET 折扣率 = 0 WHERE ID = ?"), {id});
    tx.commit();
}
