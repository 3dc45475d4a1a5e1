// Member levels (table hydjsz): each gives its members a price multiplier and a points band,
// and members refer to their level by its name. The walk-in level "无卡客户" of the card "000"
// is the shop's own and is never renamed or deleted.
#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace levels {

// The level of the walk-in card "000".
QString walkInLevel();

struct Level {
    QString name;     // 会员等级
    double low = 0;   // 积分下限, inclusive
    double high = 0;  // 积分上限, inclusive
    double rate = 1;  // 折扣率: 1 no discount, 0.8 twenty per cent off
};

// The level of a row, or nothing when there is no such row.
std::optional<Level> levelById(qint64 id);

// The first level, in the order the levels were added, whose band holds the points (both
// ends included); nothing when no band holds them, and the member then keeps its level.
std::optional<QString> FirstLevelForPoints(double points);

// Whether a level of this name exists (names compare without regard to letter case).
bool nameTaken(const QString &name);

// Why a level of the band low..high cannot be saved beside the other levels ("无卡客户" and
// `exceptName`, the level being edited, left out), or an empty text when it can: 0 to 0
// beside any other level, or a bound inside another level's band (ends included).
QString bandRefusal(double low, double high, const QString &exceptName = QString());

// A new level; returns its ID.
qint64 addLevel(const Level &level);
// Changes the level row `id`; members holding `oldName` follow a rename. One transaction.
void changeLevel(qint64 id, const QString &oldName, const Level &level);

// Why levels of these names cannot be deleted, or an empty text when none of them is
// refused: the walk-in level, or a level some member holds.
QString deleteRefusal(const QStringList &names);
// Deletes the level rows in one transaction.
void deleteLevels(const QList<qint64> &ids);

}
