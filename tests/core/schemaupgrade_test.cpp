// Database files of older versions brought up to date at start.
#include "core/schema.h"
#include "platform/database.h"
#include "platform/dbfile.h"
#include "support/fixture.h"

#include <QSqlQuery>

namespace {

QStringList schemaText()
{
    QStringList out;
    QSqlQuery q = db::exec("SELECT type || ' ' || name || ' ' || ifnull(sql, '') FROM sqlite_master ORDER BY name");
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QVariant value(const QString &sql, const QVariantList &values = {}) { return db::scalar(sql, values); }

}

class SchemaUpgradeTest : public ProgramFolderTest {
protected:
    // An empty database file, open, to be given an older shape.
    void emptyDatabase()
    {
        ASSERT_TRUE(dbfile::EnsureDatabaseFile());
        dbfile::RestoreDatabaseHeader(dbfile::databasePath());
        ASSERT_TRUE(db::open(dbfile::databasePath()));
    }

    // A shop's file from before the merchant-scan payments: logs with the old payment
    // words, bills without the settlement split, members without their last purchase,
    // purchases without paid and owed amounts, an empty level table, no category tree.
    void olderShop()
    {
        emptyDatabase();
        for (const char *sql : {
                 "CREATE TABLE userinfo (userId VARCHAR(20) PRIMARY KEY, userPass VARCHAR(20), userName VARCHAR(20), rkright BOOLEAN)",
                 "CREATE TABLE ypck (ID INTEGER PRIMARY KEY AUTOINCREMENT, 商品名称 VARCHAR(30), 出库单价 REAL, 出库数量 REAL, 合计 REAL, 出库日期 TEXT)",
                 "CREATE TABLE ypRk (ID INTEGER PRIMARY KEY AUTOINCREMENT, 商品名称 VARCHAR(30), 入库数量 REAL, 合计 REAL, 入库日期 TEXT)",
                 "CREATE TABLE hkjl (ID INTEGER PRIMARY KEY AUTOINCREMENT, HKDH VARCHAR(20), PeoHYcode VARCHAR(20), djh VARCHAR(100),"
                 " HKRQ TEXT, HKJE REAL, HDLX VARCHAR(20), HKFS VARCHAR(20), JSR VARCHAR(20), bz VARCHAR(50))",
                 "CREATE TABLE hycz (ID INTEGER PRIMARY KEY AUTOINCREMENT, 充值日期 TEXT, 会员卡号 VARCHAR(40), 充值金额 REAL, 付款方式 VARCHAR(20))",
                 "CREATE TABLE ypckfb (ID INTEGER PRIMARY KEY AUTOINCREMENT, 客户 VARCHAR(50), 单据号 VARCHAR(20), 日期 TEXT, 总金额 REAL,"
                 " 现金结帐 REAL, 银行卡结帐 REAL)",
                 "CREATE TABLE HYXX (PeoHYId INTEGER PRIMARY KEY AUTOINCREMENT, PeoHYcode VARCHAR(30), PeoHYname VARCHAR(15), PeoHYJRRQ TEXT)",
                 "CREATE TABLE hydjsz (ID INTEGER PRIMARY KEY AUTOINCREMENT, 会员等级 VARCHAR(20), 积分下限 REAL, 积分上限 REAL, 折扣率 REAL)",
                 "CREATE TABLE spxx (ID INTEGER PRIMARY KEY AUTOINCREMENT, pid VARCHAR(50), 商品大类 VARCHAR(30), 商品名称 VARCHAR(30),"
                 " 商品规格 VARCHAR(30), 商品编码 VARCHAR(30), 采购单价 REAL, 销售单价 REAL, 会员单价 REAL, 折扣率 REAL, 生产商 VARCHAR(20),"
                 " 备注 VARCHAR(50))",
                 "INSERT INTO HYXX (PeoHYcode, PeoHYname, PeoHYJRRQ) VALUES ('A01', '老顾客', '2019-01-01 08:00:00'),"
                 " ('A02', '新顾客', '2019-02-02 08:00:00')",
                 "INSERT INTO ypckfb (客户, 单据号, 日期, 总金额, 现金结帐, 银行卡结帐) VALUES"
                 " ('A01', 'B1', '2020-03-04 10:00:00', 120, 100, 0), ('A01', 'B2', '2021-05-06 11:00:00', 60, 40, 20),"
                 " ('000', 'B3', '2021-01-01 09:00:00', 10, 10, 0)",
                 // Two cash repayments of one bill, a WeChat one of another, and a supplier's.
                 "INSERT INTO hkjl (HKDH, PeoHYcode, djh, HKJE, HDLX, HKFS) VALUES ('H1', 'A01', 'B1', 20, '收销售余款', '现金'),"
                 " ('H2', 'A01', 'B1', 30, '收销售余款', '现金'), ('H3', 'A01', 'B2', 15, '收销售余款', '微信'),"
                 " (NULL, '甲供', NULL, 99, '还供货商款', NULL)",
                 "INSERT INTO hycz (会员卡号, 充值金额, 付款方式) VALUES ('A01', 50, '微信'), ('A01', 60, '支付宝'), ('A02', 70, '现金')",
                 "INSERT INTO ypRk (商品名称, 入库数量, 合计) VALUES ('毛巾', 10, 55)",
             })
            db::exec(QString::fromUtf8(sql));
    }

    static QStringList column(const QString &sql)
    {
        QStringList out;
        QSqlQuery q = db::exec(sql);
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
};

TEST_F(SchemaUpgradeTest, AFileOfThisVersionPassesThroughUnchanged)
{
    createDatabase();
    const QStringList before = schemaText();
    const int members = value("SELECT count(*) FROM HYXX").toInt();
    schema::UpgradeSchema();
    EXPECT_EQ(schemaText(), before);
    EXPECT_EQ(value("SELECT count(*) FROM HYXX").toInt(), members);
}

TEST_F(SchemaUpgradeTest, AnOlderShopIsBroughtUpToDateWithItsValuesConvertedOnce)
{
    olderShop();
    schema::UpgradeSchema();

    // Every table and column of this version is there, the older columns kept.
    for (const schema::Table &t : schema::tables())
        for (const schema::Column &c : t.columns)
            EXPECT_TRUE(db::columnsOf(t.name).contains(c.name, Qt::CaseInsensitive)) << t.name.toStdString() << "." << c.name.toStdString();

    // The cash taken at settlement: less both cash repayments of B1, nothing for the WeChat
    // one of B2 (it went to the WeChat column), the walk-in bill as it was.
    EXPECT_EQ(column("SELECT 单据号 || '=' || 现金结帐1 FROM ypckfb ORDER BY ID"), (QStringList{"B1=50.0", "B2=40.0", "B3=10.0"}));
    EXPECT_EQ(column("SELECT 银行卡结帐1 || '' FROM ypckfb ORDER BY ID"), (QStringList{"0.0", "20.0", "0.0"}));
    // The old words of the logs renamed.
    EXPECT_EQ(column("SELECT 付款方式 FROM hycz ORDER BY ID"), (QStringList{"客户扫码微信", "客户扫码支付宝", "现金"}));
    EXPECT_EQ(column("SELECT ifnull(HKFS, '') FROM hkjl ORDER BY ID"), (QStringList{"现金", "现金", "客户扫码微信", ""}));
    // A member's last purchase is the latest of the member's bills.
    EXPECT_EQ(value("SELECT Peolastxfrq FROM HYXX WHERE PeoHYcode = 'A01'").toString(), QStringLiteral("2021-05-06 11:00:00"));
    EXPECT_TRUE(value("SELECT Peolastxfrq FROM HYXX WHERE PeoHYcode = 'A02'").isNull());
    // Purchases from before the debts: fully paid, nothing owed.
    EXPECT_EQ(value("SELECT 已付金额 FROM ypRk").toDouble(), 55);
    EXPECT_EQ(value("SELECT 欠款金额 FROM ypRk").toDouble(), 0);
    // Empty seed tables are seeded, a new category tree too; the existing goods table not.
    EXPECT_EQ(value("SELECT count(*) FROM hydjsz").toInt(), 6);
    EXPECT_EQ(value("SELECT count(*) FROM hdmc").toInt(), 13);
    EXPECT_EQ(value("SELECT count(*) FROM cydx").toInt(), 2);
    EXPECT_EQ(value("SELECT count(*) FROM spdlxx").toInt(), 4);
    EXPECT_EQ(value("SELECT count(*) FROM spxx").toInt(), 0);
    EXPECT_EQ(value("SELECT count(*) FROM HYXX").toInt(), 2);

    // A later start converts nothing again.
    db::exec("INSERT INTO hycz (会员卡号, 充值金额, 付款方式) VALUES ('A02', 5, '微信')");
    db::exec("INSERT INTO hkjl (djh, HKJE, HDLX, HKFS) VALUES ('B3', 4, '收销售余款', '现金')");
    db::exec("UPDATE ypRk SET 已付金额 = 20, 欠款金额 = 35");
    schema::UpgradeSchema();
    EXPECT_EQ(value("SELECT 付款方式 FROM hycz ORDER BY ID DESC LIMIT 1").toString(), QStringLiteral("微信"));
    EXPECT_EQ(column("SELECT 现金结帐1 || '' FROM ypckfb ORDER BY ID"), (QStringList{"50.0", "40.0", "10.0"}));
    EXPECT_EQ(value("SELECT 欠款金额 FROM ypRk").toDouble(), 35);
}

TEST_F(SchemaUpgradeTest, LogsWithoutAPaymentWordWereCashAndAMissingGoodsTableComesWithItsSamples)
{
    emptyDatabase();
    db::exec("CREATE TABLE hkjl (ID INTEGER PRIMARY KEY AUTOINCREMENT, djh VARCHAR(100), HKJE REAL, HDLX VARCHAR(20))");
    db::exec("CREATE TABLE hycz (ID INTEGER PRIMARY KEY AUTOINCREMENT, 充值金额 REAL)");
    db::exec("INSERT INTO hkjl (djh, HKJE, HDLX) VALUES ('B1', 5, '收销售余款')");
    db::exec("INSERT INTO hycz (充值金额) VALUES (50), (60)");
    schema::UpgradeSchema();
    EXPECT_EQ(column("SELECT HKFS FROM hkjl"), QStringList{"现金"});
    EXPECT_EQ(column("SELECT 付款方式 FROM hycz"), (QStringList{"现金", "现金"}));
    // The goods table of older versions: the internal code before the code.
    const QStringList goods = db::columnsOf("spxx");
    EXPECT_EQ(goods.indexOf("商品内部编码") + 1, goods.indexOf("商品编码"));
    EXPECT_EQ(value("SELECT count(*) FROM spxx").toInt(), 4);
    EXPECT_EQ(value("SELECT count(*) FROM HYXX").toInt(), 2);
    EXPECT_EQ(value("SELECT count(*) FROM userinfo").toInt(), 0);
}

TEST_F(SchemaUpgradeTest, AConversionInterruptedIsDoneAgainAtTheNextStartAndOnlyOnce)
{
    olderShop();
    // The settlement cash conversion fails (a full disk, say) half-way through the steps.
    db::exec("CREATE TRIGGER stop BEFORE UPDATE OF 现金结帐1 ON ypckfb BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    EXPECT_THROW(schema::UpgradeSchema(), DbError);
    // The steps before it stay done; its column went back with its conversion.
    EXPECT_TRUE(db::columnsOf("ypckfb").contains("银行卡结帐1"));
    EXPECT_EQ(value("SELECT 付款方式 FROM hycz ORDER BY ID LIMIT 1").toString(), QStringLiteral("客户扫码微信"));
    EXPECT_FALSE(db::columnsOf("ypckfb").contains("现金结帐1"));
    EXPECT_FALSE(db::columnsOf("HYXX").contains("Peolastxfrq"));

    db::exec("DROP TRIGGER stop");
    schema::UpgradeSchema();
    EXPECT_EQ(value("SELECT 现金结帐1 FROM ypckfb WHERE 单据号 = 'B1'").toDouble(), 50);
    EXPECT_EQ(value("SELECT Peolastxfrq FROM HYXX WHERE PeoHYcode = 'A01'").toString(), QStringLiteral("2021-05-06 11:00:00"));
    schema::UpgradeSchema();
    EXPECT_EQ(value("SELECT 现金结帐1 FROM ypckfb WHERE 单据号 = 'B1'").toDouble(), 50);
    EXPECT_EQ(value("SELECT 付款方式 FROM hycz ORDER BY ID LIMIT 1").toString(), QStringLiteral("客户扫码微信"));
}
