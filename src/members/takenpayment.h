// What the operator is told about a merchant-scan payment already taken whose record is not
// saved yet (the recharge and the member repayment keep such a payment for the next OK).
#pragma once
#include <QString>

namespace takenpayment {

// "已通过<way>收款<amount>元，但<record>保存失败。请再按“<button>”保存，不会重复收款。"
QString saveFailed(const QString &way, double amount, const QString &record, const QString &button);

// "已通过<way>收款<amount>元，<record>尚未保存。确定不保存就退出吗？"
QString leaveUnsaved(const QString &way, double amount, const QString &record);

}
