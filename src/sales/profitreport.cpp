/*
 * Builds the SQL behind the profit and commission reports. A fill first writes the period's unit
 * costs to a temporary table, then reportRows merges sales and gifts into one row set, sums groups
 * and costs it, and replaceTable stores the result for the list to read. Detail statements run
 * later over the same merged rows and join the cost table left by the last fill, so they need the
 * query that fill was given. Bound values travel beside the SQL in the order of its placeholders.
 */
#include "sales/profitreport.h"

#include "core/schema.h"
#include "platform/database.h"

namespace profitreport {

namespace {

// The two reports keep separate cost tables: filling one leaves alone the costs that the other's
// detail rows still join.
QString costTable(GroupBy by) { return by == GroupBy::Customer ? QStringLiteral("客户利润成本") : QStringLiteral("员工业绩成本"); }
const QString CommissionCosts = QStringLiteral("员工提成成本");

// Takes the column names as arguments because sales and gifts name their goods columns
// differently. An empty condition means no limit.
SqlCondition goodsCondition(const Query &q, const char *category, const char *name, const char *spec, const char *code)
{
    if (!q.goodsFilter)
        return {};
    SqlCondition c = SqlCondition::contains(QString::fromUtf8(category), q.category.trimmed());
    c &= SqlCondition::contains(QString::fromUtf8(name), q.name.trimmed());
    c &= SqlCondition::containsIfGiven(QString::fromUtf8(spec), q.spec);
    c &= SqlCondition::contains(QString::fromUtf8(code), q.code.trimmed());
    return c;
}

SqlCondition personCondition(const Query &q, const QString &cardColumn, const QString &handlerColumn)
{
    SqlCondition c;
    const QString card = q.card.trimmed();
    // An exact card 10 leaves out card 100, which the containing test would let in.
    if (!card.isEmpty())
        c &= q.exactCard ? SqlCondition::equals(cardColumn, card) : SqlCondition::contains(cardColumn, card);
    c &= SqlCondition::containsIfGiven(handlerColumn, q.handler);
    return c;
}

// The report rows: issued sales lines and gifts (amount 0), under one set of names, with
// the goods key text they join the costs on. `key` narrows them to one card or handler.
SqlCondition reportRows(const Query &q, const QVariant *key)
{
    SqlCondition sales{QStringLiteral("是否出库 <> 0"), {}};
    sales &= q.period.condition(QStringLiteral("出库日期"));
    sales &= goodsCondition(q, "商品大类", "商品名称", "商品规格", "商品编码");
    sales &= personCondition(q, QStringLiteral("客户"), QStringLiteral("出库人"));
    SqlCondition gifts{QStringLiteral("ZSSL > 0"), {}};
    gifts &= q.period.condition(QStringLiteral("zsrq"));
    gifts &= goodsCondition(q, "spDL", "spmc", "spgg", "spbm");
    gifts &= personCondition(q, QStringLiteral("PeoHYcode"), QStringLiteral("JBR"));
    if (key) {
        const bool customer = q.by == GroupBy::Customer;
        // IS rather than =, so that a null key, the group of sales without a customer or handler,
        // also finds its rows; = is never true for null.
        sales &= SqlCondition{customer ? QStringLiteral("客户 IS ?") : QStringLiteral("出库人 IS ?"), {*key}};
        gifts &= SqlCondition{customer ? QStringLiteral("PeoHYcode IS ?") : QStringLiteral("JBR IS ?"), {*key}};
    }
    const QString lineKey = schema::goodsKey(QStringLiteral("商品编码"), QStringLiteral("商品规格"), QStringLiteral("商品大类"),
                                             QStringLiteral("商品名称"));
    const QString giftKey = schema::goodsKey(QStringLiteral("spbm"), QStringLiteral("spgg"), QStringLiteral("spDL"), QStringLiteral("spmc"));
    SqlCondition rows;
    // UNION ALL matches columns by position and takes the names of the first SELECT, so both lists
    // must keep the same order. Plain UNION would drop identical sales lines.
    rows.sql = QStringLiteral("SELECT 客户, 出库人, 商品大类, 商品名称, 商品规格, 商品编码, 出库日期, 出库数量, 出库单价, 合计, 备注, ")
        + lineKey + QStringLiteral(" AS 键 FROM ypck WHERE ") + sales.sql
        + QStringLiteral(" UNION ALL SELECT PeoHYcode, JBR, spDL, spmc, spgg, spbm, zsrq, ZSSL, 0, 0, bz, ") + giftKey
        + QStringLiteral(" FROM hysdzpb WHERE ") + gifts.sql;
    // Sales first, as its placeholders come first in the text.
    rows.values = sales.values + gifts.values;
    return rows;
}

QString temp(const QString &name) { return QStringLiteral("temp.") + db::quoteName(name); }

// The sums per card or handler, costed.
QString sums(const QString &group, const QString &rows, const QString &costs, const QString &profitName)
{
    // A sale of 3 for 30 at unit cost 6 gives cost 18 and profit 12; a gift of 1 more raises the
    // cost to 24 and cuts the profit to 6. The left join keeps the quantity and amount of goods
    // without a cost row. The four-string arg fills all places in one pass, so a percent sign
    // inside the inserted SQL is not taken for a place.
    return QStringLiteral("SELECT r.%1 AS 键值, round(sum(r.出库数量), 3) AS 销售数量合计, round(sum(r.合计), 3) AS 销售金额合计, "
                          "sum(r.出库数量 * k.单件成本) AS 销售成本, sum(r.合计 - r.出库数量 * k.单件成本) AS %4 "
                          "FROM (%2) r LEFT JOIN %3 k ON k.键 = r.键 GROUP BY r.%1")
        .arg(group, rows, temp(costs), profitName);
}

// Works only inside a select whose sums are aliased m. A handler missing from userinfo gets a null
// name, except 超级用户, which stands for itself.
const QString StaffName = QStringLiteral(
    "CASE WHEN m.键值 = '超级用户' THEN '超级用户' ELSE (SELECT userName FROM userinfo WHERE userName = m.键值 LIMIT 1) END");

void replaceTable(const QString &table, const QString &select, const QVariantList &values)
{
    // Drop and create are committed as one step, so the list's table is not left missing between
    // them.
    db::Transaction t;
    db::exec(QStringLiteral("DROP TABLE IF EXISTS ") + table);
    db::exec(QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" AS ") + select, values);
    t.commit();
}

}

QString masterTable(GroupBy by) { return by == GroupBy::Customer ? temp(QStringLiteral("客户利润")) : temp(QStringLiteral("员工业绩")); }

QString keyColumn(GroupBy by) { return by == GroupBy::Customer ? QStringLiteral("会员卡号") : QStringLiteral("员工"); }

QString masterStatement(GroupBy by)
{
    return QStringLiteral("SELECT * FROM ") + masterTable(by)
        + (by == GroupBy::Customer ? QStringLiteral(" ORDER BY 客户利润 DESC") : QStringLiteral(" ORDER BY 员工 DESC"));
}

int fillMaster(const Query &q)
{
    costs::fillUnitCostTable(costTable(q.by), q.period);
    const SqlCondition rows = reportRows(q, nullptr);
    QString select;
    if (q.by == GroupBy::Customer) {
        // HYXX is grouped by card before the join: a card entered twice would otherwise double its
        // master row. Cards without a member entry keep their row, with empty member columns.
        select = QStringLiteral("SELECT m.键值 AS 会员卡号, h.PeoHYname AS 会员姓名, m.销售数量合计, m.销售金额合计, m.销售成本, m.客户利润, "
                                "h.PeoTel AS 联系电话, h.Peomobil AS 手机, h.PeoCompanyname AS 公司名, h.PeoAddr AS 地址 FROM (")
            + sums(QStringLiteral("客户"), rows.sql, costTable(q.by), QStringLiteral("客户利润"))
            + QStringLiteral(") m LEFT JOIN (SELECT PeoHYcode, PeoHYname, PeoTel, Peomobil, PeoCompanyname, PeoAddr FROM HYXX "
                             "GROUP BY PeoHYcode) h ON h.PeoHYcode = m.键值");
    } else {
        select = QStringLiteral("SELECT m.键值 AS 员工, m.销售数量合计, m.销售金额合计, m.销售成本, m.员工利润, ") + StaffName
            + QStringLiteral(" AS 员工名 FROM (") + sums(QStringLiteral("出库人"), rows.sql, costTable(q.by), QStringLiteral("员工利润"))
            + QStringLiteral(") m");
    }
    replaceTable(masterTable(q.by), select, rows.values);
    return db::scalar(QStringLiteral("SELECT count(*) FROM ") + masterTable(q.by)).toInt();
}

namespace {

QString detailSelect(const Query &q, const SqlCondition &rows)
{
    const bool customer = q.by == GroupBy::Customer;
    // Cost and profit use the same formulas as sums, line by line, so the lines add up to the
    // master row's cost and profit.
    return QStringLiteral("SELECT r.%1 AS %2, r.商品大类 AS 商品大类, r.商品名称 AS 商品名称, r.商品规格 AS 商品规格, r.商品编码 AS 商品编码, "
                          "r.出库日期 AS 出货日期, r.出库数量 AS 出货数量, r.出库单价 AS 出货单价, r.合计 AS 出货合计, "
                          "k.单件成本 * r.出库数量 AS 销售成本, r.合计 - k.单件成本 * r.出库数量 AS 利润, r.%3 AS %4, r.备注 AS 备注 "
                          "FROM (%5) r LEFT JOIN %6 k ON k.键 = r.键 ORDER BY 出货日期 DESC")
        .arg(customer ? QStringLiteral("客户") : QStringLiteral("出库人"), keyColumn(q.by),
             customer ? QStringLiteral("出库人") : QStringLiteral("客户"), customer ? QStringLiteral("出货人") : QStringLiteral("客户"),
             rows.sql, temp(costTable(q.by)));
}

}

SqlCondition detailRows(const Query &q, const QVariant &key) { return reportRows(q, &key); }

// The caller must run the statement with `values`, which is replaced here, not appended to.
QString detailStatement(const Query &q, const QVariant &key, QVariantList &values)
{
    const SqlCondition rows = reportRows(q, &key);
    values = rows.values;
    return detailSelect(q, rows);
}

QString allDetailStatement(const Query &q, QVariantList &values)
{
    const SqlCondition rows = reportRows(q, nullptr);
    values = rows.values;
    return detailSelect(q, rows);
}

QString commissionTable() { return temp(QStringLiteral("员工提成")); }

int fillCommission(const period::DateRange &period, int base, double rate)
{
    costs::fillUnitCostTable(CommissionCosts, period, costs::SumRounding::None);
    Query q;
    q.by = GroupBy::Staff;
    q.period = period;
    q.goodsFilter = false;
    const SqlCondition rows = reportRows(q, nullptr);
    // 1 takes the profit, 2 the quantity and any other value the sales amount. A profit of 200 at
    // rate 0.05 gives 10.
    const QString baseColumn = base == 1 ? QStringLiteral("m.员工利润") : base == 2 ? QStringLiteral("m.销售数量合计") : QStringLiteral("m.销售金额合计");
    const QString select = QStringLiteral("SELECT m.键值 AS 员工, ") + StaffName
        + QStringLiteral(" AS 员工名, m.销售数量合计, m.销售金额合计, m.员工利润, round(") + baseColumn
        + QStringLiteral(" * ?, 5) AS 提成金额 FROM (") + sums(QStringLiteral("出库人"), rows.sql, CommissionCosts, QStringLiteral("员工利润"))
        + QStringLiteral(") m ORDER BY m.键值 DESC");
    // The rate goes first: its placeholder is in the select list, ahead of those in the row
    // conditions.
    replaceTable(commissionTable(), select, QVariantList{rate} + rows.values);
    return db::scalar(QStringLiteral("SELECT count(*) FROM ") + commissionTable()).toInt();
}

}
