#include "checkout/incomestatements.h"

namespace income {

namespace {

struct MethodInfo {
    const char *caption;
    const char *billColumn; // settled amount of the bill
    const char *word;       // the payment word of recharges and repayments
    const char *events[3];  // sales, recharges, repayments
};

const MethodInfo Methods[] = {
    {"现金收入", "现金结帐1", "现金", {"会员消费现金结帐收入", "会员储值现金收入", "会员还款现金收入"}},
    {"客户扫码微信", "微信结帐1", "客户扫码微信", {"会员消费客户扫码微信收入", "会员储值客户扫码微信收入", "会员还款客户扫码微信收入"}},
    {"客户扫码支付宝", "支付宝结帐1", "客户扫码支付宝",
     {"会员消费客户扫码支付宝收入", "会员储值客户扫码支付宝收入", "会员还款客户扫码支付宝收入"}},
    {"商家扫码微信", "商家扫码微信1", "商家扫码微信", {"会员消费商家扫码微信收入", "会员储值商家扫码微信收入", "会员还款商家扫码微信收入"}},
    {"商家扫码支付宝", "商家扫码支付宝1", "商家扫码支付宝",
     {"会员消费商家扫码支付宝收入", "会员储值商家扫码支付宝收入", "会员还款商家扫码支付宝收入"}},
    {"银行卡收入", "银行卡结帐1", "银行卡", {"会员消费银行卡收入", "会员储值银行卡收入", "会员还款银行卡收入"}},
};

const MethodInfo &info(Method m) { return Methods[int(m)]; }

QString u(const char *text) { return QString::fromUtf8(text); }

}

QStringList methodCaptions()
{
    QStringList out;
    for (const MethodInfo &m : Methods)
        out << u(m.caption);
    out << allMethodsCaption();
    return out;
}

QString allMethodsCaption() { return QStringLiteral("全部付款方式收入"); }

Method methodAt(int index) { return index >= 0 && index < int(Method::All) ? Method(index) : Method::All; }

QList<Method> methodsOf(Method method)
{
    if (method != Method::All)
        return {method};
    return {Method::Cash, Method::Bank, Method::MerchantWx, Method::MerchantAli, Method::CustomerWx, Method::CustomerAli};
}

QString todaysAmountColumn(Method method)
{
    if (method == Method::All || method == Method::Cash)
        return u(AmountColumn);
    return u(info(method).billColumn).chopped(1);
}

Statement statement(const QList<Method> &methods, const SqlCondition &filter, const QString &amountColumn)
{
    QStringList branches;
    QVariantList values;
    for (Method m : methods) {
        const MethodInfo &i = info(m);
        const QString column = u(i.billColumn);
        // Column names and aliases come from the table above, never from typed text.
        branches << QStringLiteral("SELECT 日期 AS 日期, 客户 AS 会员卡号, ") + column + QStringLiteral(" AS ") + amountColumn +
                        QStringLiteral(", ? AS 事件, 出库人 AS 经手人, 备注 AS 备注 FROM ypckfb WHERE ") + column +
                        QStringLiteral(" <> 0");
        values << u(i.events[0]);
        branches << QStringLiteral("SELECT 充值日期, 会员卡号, 充值金额, ?, 经手人, 备注 FROM hycz WHERE 付款方式 = ?");
        values << u(i.events[1]) << u(i.word);
        branches << QStringLiteral("SELECT HKRQ, PeoHYcode, HKJE, ?, JSR, bz FROM hkjl WHERE HKFS = ?");
        values << u(i.events[2]) << u(i.word);
    }
    Statement s;
    s.sql = QStringLiteral("SELECT HYXX.PeoHYId AS id, b.日期 AS 日期, b.会员卡号 AS 会员卡号, HYXX.PeoHYname AS 会员姓名, b.") + amountColumn +
            QStringLiteral(" AS ") + amountColumn +
            QStringLiteral(", b.事件 AS 事件, b.经手人 AS 经手人, b.备注 AS 备注 FROM (") + branches.join(QStringLiteral(" UNION ALL ")) +
            QStringLiteral(") AS b LEFT JOIN HYXX ON b.会员卡号 = HYXX.PeoHYcode WHERE (1=1)") + filter.andClause() +
            QStringLiteral(" ORDER BY b.日期 DESC");
    s.values = values + filter.values;
    return s;
}

}
