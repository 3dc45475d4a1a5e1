// The money taken in from members, one row per payment, by payment method: the settled
// payment split of checkout bills (ypckfb's "…1" columns), stored-value recharges (hycz) and
// member repayments (hkjl). A statement reads each of the three tables once, whatever the
// methods (a bill gives one row per method column that is not 0), with the columns id (the
// member's PeoHYId), 日期, 会员卡号, 会员姓名, the amount, 事件, 经手人 and 备注, newest
// first through the tables' date indexes; every value is bound.
#pragma once
#include "widgets/listmodel.h"
#include "widgets/sqlcondition.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace income {

// In the order the method lists offer them.
enum class Method { Cash = 0, CustomerWx, CustomerAli, MerchantWx, MerchantAli, Bank, All };

// "现金收入", "客户扫码微信", "客户扫码支付宝", "商家扫码微信", "商家扫码支付宝", "银行卡收入",
// "全部付款方式收入".
QStringList methodCaptions();
QString allMethodsCaption();
Method methodAt(int index);

// The methods a statement unites: one, or for All cash, bank card, merchant-scan WeChat,
// merchant-scan Alipay, customer-scan WeChat, customer-scan Alipay.
QList<Method> methodsOf(Method method);

// The amount column's usual name.
inline constexpr const char *AmountColumn = "收入金额";
// Today's statement of the method tab names the amount after the bill column of a single
// method other than cash ("银行卡结帐", "微信结帐" …); otherwise AmountColumn.
QString todaysAmountColumn(Method method);

struct Statement {
    QString sql;
    QVariantList values;
    // count(*) and the sum of the amounts of the same rows, reading each table once and no
    // member row (empty when some card has two member rows, whose rows the join doubles).
    QString totalsSql;
    QVariantList totalsValues;
    // Over all dates and people, the same count and sum read a slice of row ids at a time
    // (each table's rows of the slice's ids): see ListModel::Totals.
    QString slicedTotalsSql;
    QVariantList sliceBounds;
    std::function<QVariantList(const QVariant &low, const QVariant &high)> sliceValues;
    // What the list is loaded with for its count and sum.
    ListModel::Totals totals() const { return {totalsSql, totalsValues, slicedTotalsSql, sliceBounds, sliceValues}; }
};

// The rows of `methods` (sales, recharges, repayments of each, in that order) meeting
// `filter`, whose columns are named b.日期, b.会员卡号, b.收入金额 (or amountColumn), b.事件,
// b.经手人, b.备注. Slices of the count span `sliceIds` row ids.
Statement statement(const QList<Method> &methods, const SqlCondition &filter, const QString &amountColumn = AmountColumn,
                    qint64 sliceIds = ListModel::Totals::SliceIds);

}
