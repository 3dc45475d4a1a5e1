/*
 * One parameterised INSERT without a transaction of its own, so the row stands or falls with the
 * statements the caller groups it with.
 */
#include "members/pointsjournal.h"

#include "platform/clock.h"
#include "platform/database.h"
#include "platform/numbers.h"

void pointsjournal::write(const QString &card, const QString &event, double pointsAfter, const QString &operatorName)
{
    db::exec(QStringLiteral("INSERT INTO JFZC (会员卡号, 操作时间, 操作事件, 操作后会员积分, 操作员) VALUES (?, ?, ?, ?, ?)"),
             {card, Clock::today().toString(QStringLiteral("yyyy-MM-dd")), event, Numbers::plainText(pointsAfter), operatorName});
}
