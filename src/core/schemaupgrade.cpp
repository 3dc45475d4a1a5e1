// Bringing a database file of an older version up to date: the steps run in the order the
// older versions grew their tables, each one testing before it acts.
#include "core/schema.h"

#include "platform/database.h"

#include <QSqlQuery>
#include <algorithm>
#include <functional>

namespace {

using schema::Column;
using schema::Table;

bool hasColumn(const QString &table, const QString &column)
{
    const QStringList present = db::columnsOf(table);
    return std::any_of(present.begin(), present.end(), [&](const QString &p) { return p.compare(column, Qt::CaseInsensitive) == 0; });
}

void addColumn(const QString &table, const QString &column, const QString &type)
{
    db::exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(db::quoteName(table), schema::columnDefinition({column, type})));
}

// One step in one transaction: its column and the values that column needs are committed
// together or not at all.
void step(const std::function<void()> &body)
{
    db::Transaction tx;
    body();
    tx.commit();
}

// Adds the column when the table lacks it, then runs `convert` in the same transaction.
void addMissing(const QString &table, const QString &column, const QString &type, const std::function<void()> &convert = {})
{
    if (!db::tableExists(table) || hasColumn(table, column))
        return;
    step([&] {
        addColumn(table, column, type);
        if (convert)
            convert();
    });
}

void createMissing(const QString &name)
{
    if (db::tableExists(name))
        return;
    step([&] { db::exec(schema::createStatement(*schema::find(name))); });
}

// The goods table as older versions made it: the internal code before the code, 30 wide.
Table olderGoodsTable()
{
    Table t = *schema::find(QStringLiteral("spxx"));
    std::vector<Column> cols;
    for (const Column &c : t.columns) {
        if (c.name == QStringLiteral("商品内部编码"))
            continue;
        if (c.name == QStringLiteral("商品编码"))
            cols.push_back({QStringLiteral("商品内部编码"), QStringLiteral("varchar(30)")});
        cols.push_back(c);
    }
    t.columns = cols;
    return t;
}

void setAll(const QString &table, const QString &column, const QVariant &value)
{
    db::exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(db::quoteName(table), db::quoteName(column)), {value});
}

// The payment words of the logs before the merchant-scan payments came: "微信" and "支付宝"
// were the customer scanning the shop's code.
void renamePaymentWords()
{
    const std::pair<QString, QString> logs[] = {{QStringLiteral("hycz"), QStringLiteral("付款方式")},
                                                {QStringLiteral("hkjl"), QStringLiteral("HKFS")}};
    for (const auto &[table, column] : logs) {
        if (!db::tableExists(table) || !hasColumn(table, column))
            continue;
        const QString sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(db::quoteName(table), db::quoteName(column));
        db::exec(sql, {QStringLiteral("客户扫码微信"), QStringLiteral("微信")});
        db::exec(sql, {QStringLiteral("客户扫码支付宝"), QStringLiteral("支付宝")});
    }
}

// The cash taken at settlement: the cash column less everything the cash repayments of the
// bill added to it since (every one of them, however many a bill had).
void fillSettlementCash()
{
    if (!hasColumn(QStringLiteral("ypckfb"), QStringLiteral("现金结帐")))
        addColumn(QStringLiteral("ypckfb"), QStringLiteral("现金结帐"), QStringLiteral("FLOAT"));
    db::exec(QStringLiteral(
        "UPDATE ypckfb SET 现金结帐1 = 现金结帐 - ifnull((SELECT sum(HKJE) FROM hkjl WHERE hkjl.djh = ypckfb.单据号"
        " AND ifnull(hkjl.HDLX, '') <> '还供货商款' AND ifnull(hkjl.HKFS, '') IN ('', '现金')), 0)"));
}

// A member's last purchase: the date of the member's latest bill (the join date when no
// bill has one).
void fillLastPurchase()
{
    db::exec(QStringLiteral(
        "UPDATE HYXX SET Peolastxfrq = coalesce((SELECT max(日期) FROM ypckfb WHERE ypckfb.客户 = HYXX.PeoHYcode), PeoHYJRRQ)"
        " WHERE EXISTS (SELECT 1 FROM ypckfb WHERE ypckfb.客户 = HYXX.PeoHYcode)"));
}

// Whatever this version declares and an older file still lacks after the steps (a table
// the steps never create, a column they never add).
void completeFromDeclaration()
{
    for (const Table &t : schema::tables()) {
        if (!db::tableExists(t.name)) {
            step([&] { db::exec(schema::createStatement(t)); });
            continue;
        }
        const QStringList present = db::columnsOf(t.name);
        for (const Column &c : t.columns) {
            const bool has = std::any_of(present.begin(), present.end(), [&](const QString &p) {
                return p.compare(c.name, Qt::CaseInsensitive) == 0;
            });
            // A key column cannot be added to a table that exists; every other one can.
            if (!has && !c.type.contains(QLatin1String("PRIMARY KEY"), Qt::CaseInsensitive))
                step([&] { addColumn(t.name, c.name, c.type); });
        }
    }
}

}

void schema::UpgradeSchema()
{
    db::connection();
    const QString hkjl = QStringLiteral("hkjl");

    // Repayments of supplier lines name the goods and the purchase date they paid.
    for (const char *c : {"rq", "spmc", "spgg", "spbm"})
        addMissing(hkjl, QString::fromUtf8(c), QLatin1String(c) == QLatin1String("rq") ? QStringLiteral("datetime") : QStringLiteral("varchar(30)"));

    for (const char *t : {"dxzc", "cydx", "ypRktemp", "DRBG", "hkjl", "JCXX", "cjyhpwd", "JCZL", "JFZC", "hycz", "ypckfb",
                          "hysdzpb", "hydjsz", "zpxx", "HYXX"})
        createMissing(QString::fromUtf8(t));
    step([] { seedMembersWhenEmpty(); });

    // The category tree and the goods are seeded only when their table is new.
    if (!db::tableExists(QStringLiteral("spdlxx")))
        step([] {
            db::exec(createStatement(*find(QStringLiteral("spdlxx"))));
            seedCategories();
        });
    if (!db::tableExists(QStringLiteral("spxx")))
        step([] {
            db::exec(createStatement(olderGoodsTable()));
            seedGoodsWhenEmpty();
        });

    for (const char *t : {"hdmc", "zjsz", "jiedan", "tx", "KhGHS"})
        createMissing(QString::fromUtf8(t));
    step([] {
        seedTextsWhenEmpty();
        seedItemsWhenEmpty();
    });

    // The payment word of the logs: everything before it was cash.
    addMissing(hkjl, QStringLiteral("HKFS"), QStringLiteral("varchar(20)"), [&] { setAll(hkjl, QStringLiteral("HKFS"), QStringLiteral("现金")); });
    addMissing(QStringLiteral("hycz"), QStringLiteral("付款方式"), QStringLiteral("varchar(20)"),
               [] { setAll(QStringLiteral("hycz"), QStringLiteral("付款方式"), QStringLiteral("现金")); });

    // The checkout bill's payment methods, and the settlement split kept beside them.
    const QString bills = QStringLiteral("ypckfb");
    const QString real = QStringLiteral("float");
    for (const char *c : {"支付宝结帐", "微信结帐", "支付宝结帐1", "微信结帐1"})
        addMissing(bills, QString::fromUtf8(c), real);
    addMissing(bills, QStringLiteral("商家扫码微信"), real, renamePaymentWords);
    for (const char *c : {"商家扫码支付宝", "商家扫码微信1", "商家扫码支付宝1", "付款金额", "找零金额", "银行卡结帐"})
        addMissing(bills, QString::fromUtf8(c), real);
    addMissing(bills, QStringLiteral("银行卡结帐1"), real, [] { db::exec(QStringLiteral("UPDATE ypckfb SET 银行卡结帐1 = 银行卡结帐")); });
    addMissing(bills, QStringLiteral("现金结帐1"), real, fillSettlementCash);

    addMissing(QStringLiteral("HYXX"), QStringLiteral("Peolastxfrq"), QStringLiteral("datetime"), fillLastPurchase);
    addMissing(QStringLiteral("HYXX"), QStringLiteral("PeoDXTX"), QStringLiteral("BIT"));
    addMissing(bills, QStringLiteral("jsrjf"), real);
    addMissing(QStringLiteral("cjyhpwd"), QStringLiteral("fkc"), QStringLiteral("BIT"));
    addMissing(QStringLiteral("hycz"), QStringLiteral("经手人"), QStringLiteral("varchar(30)"));

    addMissing(QStringLiteral("spxx"), QStringLiteral("商品内部编码"), QStringLiteral("varchar(20)"));
    addMissing(QStringLiteral("spxx"), QStringLiteral("每件积分"), real);
    addMissing(QStringLiteral("spxx"), QStringLiteral("赠品需分"), real);

    const std::pair<const char *, const char *> partners[] = {
        {"PeoDXTX", "BIT"},         {"Peomobil", "varchar(20)"}, {"Peofax", "varchar(20)"},
        {"Peowww", "varchar(20)"},  {"Peopostcode", "varchar(20)"}, {"Peosex", "varchar(20)"},
        {"Peojob", "varchar(20)"},  {"ishy", "bit"},             {"Peoywy", "varchar(20)"}};
    for (const auto &[c, type] : partners)
        addMissing(QStringLiteral("KhGHS"), QString::fromUtf8(c), QString::fromUtf8(type));

    for (const char *c : {"ggyhright", "ggrqright", "hyszright", "cgdjright", "statright", "Noysxsjgright", "Nockqtyhright",
                          "Noeditright", "NoHKright", "DRexcelright", "DCexcelright", "Sjbfright", "Sjhyright", "Zxsjright",
                          "khglright", "spglright", "posxsright", "SZright", "splrright"})
        addMissing(QStringLiteral("userinfo"), QString::fromUtf8(c), QStringLiteral("bit"));

    const std::pair<const char *, const char *> salesLines[] = {
        {"商品单价", "FLOAT"}, {"单据号", "varchar(20)"}, {"是否出库", "bit"},  {"fagth", "bit"},
        {"欠款金额", "float"}, {"折扣率", "float"},       {"按会员价格出货", "bit"}, {"折后单价", "float"},
        {"会员单价", "float"}, {"会员合计", "float"},     {"客户", "varchar(20)"}};
    for (const auto &[c, type] : salesLines)
        addMissing(QStringLiteral("ypck"), QString::fromUtf8(c), QString::fromUtf8(type));
    // Older versions changed 出库数量 (and 入库数量 below) to a floating type at every start;
    // a REAL column of SQLite already stores any number, so there is nothing to change.

    const QString purchases = QStringLiteral("ypRk");
    addMissing(purchases, QStringLiteral("是否还款"), QStringLiteral("bit"));
    addMissing(purchases, QStringLiteral("欠款金额"), QStringLiteral("FLOAT"), [&] { setAll(purchases, QStringLiteral("欠款金额"), 0); });
    addMissing(purchases, QStringLiteral("已付金额"), QStringLiteral("FLOAT"),
               [] { db::exec(QStringLiteral("UPDATE ypRk SET 已付金额 = 合计")); });
    addMissing(purchases, QStringLiteral("供货商"), QStringLiteral("varchar(20)"));
    addMissing(purchases, QStringLiteral("单据号"), QStringLiteral("varchar(20)"));

    step([] { seedLevelsWhenEmpty(); });

    completeFromDeclaration();
    CreateIndexes();
    db::close();
}
