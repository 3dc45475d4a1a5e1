/*
 * Checks the database schema from both sides: what a new file contains, and what an older file
 * becomes when it is upgraded. The first two tests let the fixture create the database and compare
 * its tables, columns and seed rows with literal lists and with the declaration in
 * schema::tables(). The last one builds a file with a single short table by hand and runs
 * UpgradeSchema on it. That call leaves the database closed, and the queries after it run without
 * an explicit open.
 */
#include "core/schema.h"
#include "platform/database.h"
#include "platform/dbfile.h"
#include "support/fixture.h"

#include <QSqlQuery>

using SchemaTest = ProgramFolderTest;

TEST_F(SchemaTest, NewFileHoldsTheTwentyFiveTablesAndTheProgramsOwnWithEveryColumnInOrder)
{
    createDatabase();
    // Order counts here: the query below sorts by rowid, which follows the order in which the
    // tables were created.
    const QStringList expected{"dxzc", "cydx", "DRBG", "cjyhpwd", "hkjl", "JCZL", "JFZC", "tx", "hysdzpb",
                               "ypckfb", "hycz", "HYXX", "hydjsz", "JCXX", "zpxx", "KhGHS", "spdlxx", "spxx",
                               "userinfo", "ypck", "hdmc", "zjsz", "ypRk", "ypRktemp", "jiedan", "smzfdd",
                               "djxgkz", "djxgkzmx"};
    QStringList created;
    // The member search's own tables and each card's kept bill totals follow.
    QSqlQuery q = db::exec("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' "
                           "AND name NOT LIKE 'hyxx_find%' AND name <> 'ypckfb_card' ORDER BY rowid");
    while (q.next())
        created << q.value(0).toString();
    EXPECT_EQ(created, expected);

    // A few tables spelled out in full, the rest against the declaration.
    EXPECT_EQ(db::columnsOf("cjyhpwd"), (QStringList{"pwd", "fkc"}));
    EXPECT_EQ(db::columnsOf("spdlxx"), (QStringList{"ID", "pid", "商品大类"}));
    EXPECT_EQ(db::columnsOf("jiedan"), (QStringList{"ID", "单据号", "商品名称", "客户"}));
    EXPECT_EQ(db::columnsOf("ypckfb").size(), 32);
    EXPECT_EQ(db::columnsOf("HYXX").size(), 34);
    EXPECT_EQ(db::columnsOf("userinfo").size(), 26);
    // Names and order must both match. The literal lists and sizes above are still needed, because
    // a column lost from the declaration and the file alike would pass this loop.
    for (const schema::Table &t : schema::tables()) {
        QStringList names;
        for (const auto &c : t.columns)
            names << c.name;
        EXPECT_EQ(db::columnsOf(t.name), names) << t.name.toStdString();
    }
}

TEST_F(SchemaTest, SeedRowsAreThereOnceAndTextsCompareWithoutCase)
{
    createDatabase();
    const struct {
        const char *table;
        int rows;
    } counts[] = {{"HYXX", 2}, {"cydx", 2}, {"spdlxx", 4}, {"spxx", 4}, {"hdmc", 13},
                  {"hydjsz", 6}, {"userinfo", 0}, {"cjyhpwd", 0}, {"tx", 0}};
    for (const auto &c : counts)
        EXPECT_EQ(db::scalar(QStringLiteral("SELECT count(*) FROM ") + c.table).toInt(), c.rows) << c.table;

    QSqlQuery walkIn = db::exec("SELECT PeoHYdj, PeoHYzt FROM HYXX WHERE PeoHYcode = '000'");
    ASSERT_TRUE(walkIn.next());
    EXPECT_EQ(walkIn.value(0).toString(), QStringLiteral("无卡客户"));
    // Looks up the walk-in customer's level by the name stored on the card, so the two seed tables
    // must agree on that text.
    QSqlQuery level = db::exec("SELECT 积分下限, 积分上限, 折扣率 FROM hydjsz WHERE 会员等级 = ?", {walkIn.value(0)});
    ASSERT_TRUE(level.next());
    EXPECT_EQ(level.value(0).toDouble(), 0);
    EXPECT_EQ(level.value(1).toDouble(), 0);
    EXPECT_EQ(level.value(2).toDouble(), 1);

    // The root first with pid 0, then three categories under it, in order.
    QStringList tree;
    QSqlQuery cats = db::exec("SELECT ID, pid, 商品大类 FROM spdlxx ORDER BY ID");
    // Each row becomes ID/pid/name: "2/1/酒" is category 2 under root 1.
    while (cats.next())
        tree << QStringLiteral("%1/%2/%3").arg(cats.value(0).toString(), cats.value(1).toString(), cats.value(2).toString());
    EXPECT_EQ(tree, (QStringList{"1/0/所有类别", "2/1/酒", "3/1/饮料", "4/1/衣服"}));
    EXPECT_EQ(db::scalar("SELECT 商品内部编码 FROM spxx WHERE 商品编码 = ?", {"6902132356572"}).toString(), QStringLiteral("S7060"));
    EXPECT_EQ(db::scalar("SELECT 活动名称 FROM hdmc ORDER BY ID DESC LIMIT 1").toString(), QStringLiteral("银行取款"));
    EXPECT_EQ(db::scalar("SELECT PeoHYJRRQ FROM HYXX WHERE PeoHYcode = '001'").toString(), QStringLiteral("2026-12-12 09:30:00"));
    EXPECT_EQ(db::scalar("SELECT count(*) FROM spxx WHERE 商品规格 = ?", {"500ml"}).toInt(), 1);
}

TEST_F(SchemaTest, UpgradeAddsMissingTablesAndColumnsAndKeepsRows)
{
    ASSERT_TRUE(dbfile::EnsureDatabaseFile());
    // Must come before the open, since SQLite recognises a database by its header.
    dbfile::RestoreDatabaseHeader(dbfile::databasePath());
    ASSERT_TRUE(db::open(dbfile::databasePath()));
    // Three of the 26 columns, so the upgrade has 23 to add; the insert below names no columns and
    // relies on there being just these three.
    db::exec("CREATE TABLE userinfo (userId VARCHAR(20) COLLATE NOCASE PRIMARY KEY, userPass VARCHAR(20), userName VARCHAR(20))");
    db::exec("INSERT INTO userinfo VALUES ('li', 'x', '小李')");
    schema::UpgradeSchema();
    EXPECT_FALSE(db::isOpen());
    EXPECT_EQ(db::columnsOf("userinfo").size(), 26);
    EXPECT_TRUE(TableExists("ypRktemp"));
    EXPECT_TRUE(TableExists("smzfdd")); // the order journal comes with the upgrade
    // 'LI' finds the row stored as 'li' because the key was declared NOCASE, so the row and its
    // comparison both survived.
    EXPECT_EQ(db::scalar("SELECT userName FROM userinfo WHERE userId = 'LI'").toString(), QStringLiteral("小李"));
}
