/*
 * Builds two operator messages from one shared opening, so way and amount read alike in both.
 */
#include "members/takenpayment.h"

#include "platform/numbers.h"

namespace {

// An amount of 12.5 ends in “收款12.5元”, without punctuation, so that each message adds its own
// clause.
QString taken(const QString &way, double amount)
{
    return QStringLiteral("已通过") + way + QStringLiteral("收款") + Numbers::plainText(amount) + QStringLiteral("元");
}

}

QString takenpayment::saveFailed(const QString &way, double amount, const QString &record, const QString &button)
{
    return taken(way, amount) + QStringLiteral("，但") + record + QStringLiteral("保存失败。请再按“") + button +
           QStringLiteral("”保存，不会重复收款。");
}

QString takenpayment::leaveUnsaved(const QString &way, double amount, const QString &record)
{
    return taken(way, amount) + QStringLiteral("，") + record + QStringLiteral("尚未保存。确定不保存就退出吗？");
}
