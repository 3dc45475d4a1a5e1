#include "checkout/incomestatements.h"

#include "members/memberops.h"
#include "platform/database.h"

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

Statement statement(const QList<Method> &methods, const SqlCondition &filter, const QString &amountColumn, qint64 sliceIds)
{
    // Each table is read once, newest first through its date index: a bill gives one row per
    // method column that is not 0, a recharge or repayment the row of its payment word. The
    // methods chosen are a small table joined to every row; the three parts are merged by
    // date, so the first rows come without sorting the whole history.
    QStringList methodRows, cases;
    QVariantList values;
    for (int i = 0; i < methods.size(); ++i) {
        const MethodInfo &m = info(methods.at(i));
        methodRows << QStringLiteral("(%1, ?, ?, ?, ?)").arg(i);
        values << u(m.events[0]) << u(m.events[1]) << u(m.events[2]) << u(m.word);
        // Column names come from the table above, never from typed text.
        cases << QStringLiteral("WHEN %1 THEN y.%2").arg(i).arg(u(m.billColumn));
    }
    const QString amount = QStringLiteral("(CASE m.k ") + cases.join(QLatin1Char(' ')) + QStringLiteral(" END)");
    const QString columns = QStringLiteral("b.id AS id, b.日期 AS 日期, b.会员卡号 AS 会员卡号, b.会员姓名 AS 会员姓名, b.a AS ") + amountColumn +
                            QStringLiteral(", b.事件 AS 事件, b.经手人 AS 经手人, b.备注 AS 备注");
    const QString where = QStringLiteral(" WHERE (1=1)") + filter.andClause();
    const QString member = QStringLiteral(" LEFT JOIN HYXX AS h ON h.PeoHYcode = ");
    const QString sales = QStringLiteral("SELECT h.PeoHYId AS id, y.日期 AS 日期, y.客户 AS 会员卡号, h.PeoHYname AS 会员姓名, ") + amount +
                          QStringLiteral(" AS a, m.sale AS 事件, y.出库人 AS 经手人, y.备注 AS 备注 FROM ypckfb AS y CROSS JOIN m") + member +
                          QStringLiteral("y.客户 WHERE ") + amount + QStringLiteral(" <> 0");
    const QString recharges = QStringLiteral("SELECT h.PeoHYId AS id, c.充值日期 AS 日期, c.会员卡号 AS 会员卡号, h.PeoHYname AS 会员姓名, c.充值金额 AS a, "
                                             "m.recharge AS 事件, c.经手人 AS 经手人, c.备注 AS 备注 "
                                             "FROM hycz AS c CROSS JOIN m") + member +
                              QStringLiteral("c.会员卡号 WHERE c.付款方式 = m.word");
    const QString repayments = QStringLiteral("SELECT h.PeoHYId AS id, r.HKRQ AS 日期, r.PeoHYcode AS 会员卡号, h.PeoHYname AS 会员姓名, r.HKJE AS a, "
                                              "m.repayment AS 事件, r.JSR AS 经手人, r.bz AS 备注 "
                                              "FROM hkjl AS r CROSS JOIN m") + member +
                               QStringLiteral("r.PeoHYcode WHERE r.HKFS = m.word");
    QStringList parts;
    QVariantList partValues = values;
    for (const QString &part : {sales, recharges, repayments}) {
        parts << QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM (") + part + QStringLiteral(") AS b") + where;
        partValues << filter.values;
    }
    const QString methodTable = QStringLiteral("WITH m(k, sale, recharge, repayment, word) AS (VALUES ") + methodRows.join(QStringLiteral(", ")) +
                                QStringLiteral(") ");
    Statement s;
    s.sql = methodTable + parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 2 DESC");
    s.values = partValues;
    // The member's row only names him; without a card held twice it changes no count.
    if (memberops::someCardHeldTwice())
        return s;
    // A filter on no event text: each table read once as it is, a bill counting its method
    // columns that are not 0 and adding up those amounts (the rows the list gives one each),
    // a recharge or repayment counting when its payment word is among the methods.
    QString unnamed = filter.sql;
    for (const char *name : {"b.日期", "b.会员卡号", "b.经手人", "b.备注"})
        unnamed.remove(u(name));
    if (!unnamed.contains(QStringLiteral("b."))) {
        QStringList picked, counts, amounts, words;
        QVariantList wordValues;
        for (int i = 0; i < methods.size(); ++i) {
            const MethodInfo &m = info(methods.at(i));
            picked << QStringLiteral("y.%1 AS m%2").arg(u(m.billColumn)).arg(i);
            counts << QStringLiteral("ifnull(b.m%1 <> 0, 0)").arg(i);
            amounts << QStringLiteral("CASE WHEN b.m%1 <> 0 THEN b.m%1 END").arg(i);
            words << QStringLiteral("?");
            wordValues << u(m.word);
        }
        const QString in = QStringLiteral(" IN (") + words.join(QLatin1Char(',')) + QStringLiteral(")");
        // `slice` ("%1" the table's alias) narrows each table to the row ids of one slice; empty,
        // it narrows nothing.
        const auto totalsOf = [&](const QString &slicing) -> QString {
            const auto slice = [&slicing](const char *alias) -> QString { return slicing.isEmpty() ? QString() : slicing.arg(QLatin1String(alias)); };
            const QString sales = QStringLiteral("SELECT sum(") + counts.join(QLatin1Char('+')) + QStringLiteral(") AS n, ctotal(") +
                                  amounts.join(QStringLiteral(", ")) +
                                  QStringLiteral(") AS a FROM (SELECT y.日期 AS 日期, y.客户 AS 会员卡号, y.出库人 AS 经手人, y.备注 AS 备注, ") +
                                  picked.join(QStringLiteral(", ")) + QStringLiteral(" FROM ypckfb AS y") +
                                  (slicing.isEmpty() ? QString() : QStringLiteral(" WHERE 1") + slice("y")) +
                                  QStringLiteral(") AS b") + where;
            const QString recharges = QStringLiteral("SELECT count(*) AS n, ctotal(b.a) AS a FROM (SELECT c.充值日期 AS 日期, c.会员卡号 AS 会员卡号, "
                                                     "c.经手人 AS 经手人, c.备注 AS 备注, c.充值金额 AS a FROM hycz AS c WHERE c.付款方式") +
                                      in + slice("c") + QStringLiteral(") AS b") + where;
            const QString repayments = QStringLiteral("SELECT count(*) AS n, ctotal(b.a) AS a FROM (SELECT r.HKRQ AS 日期, r.PeoHYcode AS 会员卡号, "
                                                      "r.JSR AS 经手人, r.bz AS 备注, r.HKJE AS a FROM hkjl AS r WHERE r.HKFS") +
                                       in + slice("r") + QStringLiteral(") AS b") + where;
            return QStringLiteral("SELECT ifnull(sum(n), 0), ctotal(a) FROM (") + sales + QStringLiteral(" UNION ALL ") + recharges +
                   QStringLiteral(" UNION ALL ") + repayments + QStringLiteral(")");
        };
        s.totalsSql = totalsOf(QString());
        s.totalsValues = filter.values + wordValues + filter.values + wordValues + filter.values;
        // Over all dates and people every row counts: the tables are read a slice of their
        // row ids at a time, so that the window answers keys while ten years are counted.
        if (filter.isEmpty()) {
            s.sliceBounds = ListModel::Totals::idSlicesOf({QStringLiteral("ypckfb"), QStringLiteral("hycz"), QStringLiteral("hkjl")}, sliceIds);
            if (!s.sliceBounds.isEmpty()) {
                s.slicedTotalsSql = totalsOf(QStringLiteral(" AND %1.ID > ? AND %1.ID <= ?"));
                s.sliceValues = [wordValues](const QVariant &low, const QVariant &high) {
                    const QVariantList ends{low, high};
                    return ends + wordValues + ends + wordValues + ends;
                };
            }
        }
        return s;
    }
    {
        // A filter on the event text, which each method names apart: the rows as the list
        // gives them, counted without the member's name.
        QStringList counted;
        s.totalsValues = values;
        for (QString part : {sales, recharges, repayments}) {
            part.replace(member, QStringLiteral(" LEFT JOIN (SELECT NULL AS PeoHYId, NULL AS PeoHYname, NULL AS PeoHYcode) AS h ON 0 AND "));
            counted << QStringLiteral("SELECT b.a AS a FROM (") + part + QStringLiteral(") AS b") + where;
            s.totalsValues << filter.values;
        }
        s.totalsSql = methodTable + QStringLiteral("SELECT count(*), ctotal(a) FROM (") + counted.join(QStringLiteral(" UNION ALL ")) +
                      QStringLiteral(")");
    }
    return s;
}

}
