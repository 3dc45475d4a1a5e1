// Goods outside the usual member rules: special goods earn a fixed number of points per
// piece instead of points by amount (spxx.每件积分, NULL for ordinary goods), and fixed-price
// goods sell at their retail price without the member discount (spxx.折扣率 = 1).
#pragma once
#include <QList>

namespace specialgoods {

// Makes the goods row earn `points` per piece (0 included).
void setPointsPerPiece(qint64 goodsId, double points);
// Returns the goods rows to points by amount. One transaction.
void clearPointsPerPiece(const QList<qint64> &goodsIds);

// Marks the goods row fixed-price at the retail price `price`.
void setFixedPrice(qint64 goodsId, double price);
// Removes the fixed-price mark (折扣率 0). One transaction.
void clearFixedPrice(const QList<qint64> &goodsIds);

}
