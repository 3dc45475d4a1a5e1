#include "checkout/points.h"
#include "platform/database.h"
#include "platform/numbers.h"
#include "platform/settings.h"
#include "support/fixture.h"

#include <QSqlQuery>

using namespace points;

namespace {

class PointsTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        createDatabase();
        db::exec("DELETE FROM spxx");
        goods("6901", "瓶", {});     // ordinary goods
        goods("6902", "盒", 1.5);    // special goods: 1.5 points a piece
        goods("6903", "小", {});     // one code, two specs: ordinary …
        goods("6903", "大", 2);      // … and special
    }
    static void goods(const QString &code, const QString &spec, std::optional<double> perPiece)
    {
        db::exec("INSERT INTO spxx (商品大类, 商品名称, 商品规格, 商品编码, 每件积分) VALUES ('日用', '货', ?, ?, ?)",
                 {spec, code, perPiece ? QVariant(*perPiece) : QVariant()});
    }
    static void member(const QString &card, double pts, const QString &introducer = {}, bool autoLevel = true)
    {
        db::exec("INSERT INTO HYXX (PeoHYcode, PeoHYname, PeoHYdj, PeoHYjf, PeoHYISSJ, PeoHYJSR) VALUES (?, ?, '普通会员', ?, ?, ?)",
                 {card, QString("会员" + card), pts, autoLevel, introducer});
    }
    static double pointsOf(const QString &card) { return db::scalar("SELECT PeoHYjf FROM HYXX WHERE PeoHYcode = ?", {card}).toDouble(); }
    static QString levelOf(const QString &card) { return db::scalar("SELECT PeoHYdj FROM HYXX WHERE PeoHYcode = ?", {card}).toString(); }
    // The journal as "card|event|points after" rows, oldest first.
    static QStringList journal()
    {
        QStringList out;
        QSqlQuery q = db::exec("SELECT 会员卡号, 操作事件, 操作后会员积分, 操作员, 操作时间 FROM JFZC ORDER BY ID");
        while (q.next()) {
            EXPECT_EQ(q.value(3).toString(), "张三");
            EXPECT_EQ(q.value(4).toString(), "2026-12-12");
            out << q.value(0).toString() + "|" + q.value(1).toString() + "|" + q.value(2).toString();
        }
        return out;
    }
    static void header(const QString &bill, double jsrjf = 0)
    {
        db::exec("INSERT INTO ypckfb (单据号, 客户, jsrjf) VALUES (?, '001', ?)", {bill, jsrjf});
    }
    static double shareOf(const QString &bill) { return db::scalar("SELECT jsrjf FROM ypckfb WHERE 单据号 = ?", {bill}).toDouble(); }

    PointsRules rules; // defaults: amount points at 2 yuan a point, no introducer share
};

PointsLine line(const QString &code, const QString &spec, double qty, double total) { return {code, spec, qty, total}; }

}

TEST_F(PointsTest, LinesCountAmountPointsOnTheWholeAmountAndPiecePointsLineByLine)
{
    BillPoints bill;
    AddLinePoints(bill, line("6901", "瓶", 1, 7.5), false, rules);
    EXPECT_EQ(bill.amountPoints, 3);
    EXPECT_EQ(bill.ordinaryAmount, Money::fromDouble(7.5));
    AddLinePoints(bill, line("6901", "瓶", 1, 0.5), false, rules);
    EXPECT_EQ(bill.amountPoints, 4); // 8 yuan
    AddLinePoints(bill, line("6902", "盒", 1, 20), false, rules);
    AddLinePoints(bill, line("6902", "盒", 1, 20), false, rules);
    EXPECT_EQ(bill.piecePoints, 2); // 1 + 1, not Trunc(3)
    EXPECT_EQ(bill.billPoints, 6);

    // Five lines of 1 yuan make 2 points; cents that add up exactly are not lost to rounding.
    BillPoints small;
    for (int i = 0; i < 5; ++i)
        AddLinePoints(small, line("6901", "瓶", 1, 1), false, rules);
    EXPECT_EQ(small.billPoints, 2);
    BillPoints cents;
    rules.yuanPerPoint = "0.1";
    for (int i = 0; i < 3; ++i)
        AddLinePoints(cents, line("6901", "瓶", 1, 0.1), false, rules);
    EXPECT_EQ(cents.amountPoints, 3);

    // A return line carries a negative total; its absolute amount counts.
    rules.yuanPerPoint = " 2 ";
    BillPoints ret;
    AddLinePoints(ret, line("6901", "瓶", -3, -9), true, rules);
    AddLinePoints(ret, line("6902", "盒", -3, -60), true, rules);
    EXPECT_EQ(ret.amountPoints, 4);
    EXPECT_EQ(ret.piecePoints, 4); // Trunc(3 × 1.5)
    EXPECT_EQ(ret.billPoints, 8);
}

TEST_F(PointsTest, EditAndDeleteFindTheGoodsByCodeAndSpec)
{
    BillPoints bill;
    AddLinePoints(bill, line("6903", "小", 2, 10), false, rules); // ordinary: 10 yuan, 5 points
    AddLinePoints(bill, line("6903", "大", 3, 30), false, rules); // special: 6 points
    EXPECT_EQ(bill.billPoints, 11);

    // The small size is edited to 3 pieces: only the amount points move.
    ReplaceLinePoints(bill, line("6903", "小", 2, 10), line("6903", "小", 3, 15), rules);
    EXPECT_EQ(bill.amountPoints, 7);
    EXPECT_EQ(bill.piecePoints, 6);
    // The large size is deleted: only the piece points go.
    RemoveLinePoints(bill, line("6903", "大", 3, 30), rules);
    EXPECT_EQ(bill.amountPoints, 7);
    EXPECT_EQ(bill.piecePoints, 0);
    EXPECT_EQ(bill.billPoints, 7);

    // Goods not in the catalogue count as ordinary goods.
    AddLinePoints(bill, line("0000", "", 1, 1), false, rules);
    EXPECT_EQ(bill.ordinaryAmount, Money::fromDouble(16));
    EXPECT_EQ(bill.billPoints, 8);
}

TEST_F(PointsTest, AYuanPerPointThatCannotDivideLeavesAmountPointsAndAmountPointsCanBeOff)
{
    for (const char *bad : {"0", "abc", "", "-2"}) {
        BillPoints bill;
        bill.amountPoints = 5;
        rules.yuanPerPoint = bad;
        AddLinePoints(bill, line("6901", "瓶", 1, 7), false, rules);
        EXPECT_EQ(bill.ordinaryAmount, Money::fromDouble(7)) << bad;
        EXPECT_EQ(bill.amountPoints, 5) << bad;
        RemoveLinePoints(bill, line("6901", "瓶", 1, 7), rules);
        EXPECT_EQ(bill.ordinaryAmount, Money()) << bad;
        EXPECT_EQ(bill.amountPoints, 5) << bad;
    }
    rules = PointsRules();
    rules.amountPoints = false;
    BillPoints bill;
    AddLinePoints(bill, line("6901", "瓶", 1, 100), false, rules);
    AddLinePoints(bill, line("6902", "盒", 2, 100), false, rules);
    EXPECT_EQ(bill.ordinaryAmount, Money());
    EXPECT_EQ(bill.billPoints, 3);
}

TEST_F(PointsTest, RulesAreReadFromTheMemberSettings)
{
    EXPECT_TRUE(PointsRules::read().amountPoints);
    EXPECT_EQ(PointsRules::read().yuanPerPoint, "2");
    IniFile ini;
    ini.writeBool("hyjf", "ckmxfjf", false);
    ini.writeString("hyjf", "edmxfjf", "5");
    ini.writeBool("hyjf", "ckhyjsr", true);
    ini.writeString("hyjf", "edhyjsr", "3");
    ini.sync();
    const PointsRules r = PointsRules::read();
    EXPECT_FALSE(r.amountPoints);
    EXPECT_EQ(r.yuanPerPoint, "5");
    EXPECT_TRUE(r.introducerShare);
    EXPECT_EQ(r.introducerDivisor, "3");
}

TEST_F(PointsTest, AReturnTakesPointsFromTheMemberAndTheIntroducersShare)
{
    member("100", 300);
    member("001x", 20, "100");
    rules.introducerShare = true;
    rules.introducerDivisor = "3";
    header("B1");
    db::exec("UPDATE HYXX SET PeoHYjf = PeoHYjf - 10 WHERE PeoHYcode = '001x'");
    PostMemberPoints({PostingKind::Settled, "001x", 10, -10, 0, "张三", "B1", 0}, rules);

    EXPECT_EQ(journal(), QStringList({"001x|会员退货，减少积分10|10", "100|会员001x退货，做为介绍人积分减少积分3|297"}));
    EXPECT_EQ(pointsOf("100"), 297);
    EXPECT_EQ(shareOf("B1"), -3);
    EXPECT_EQ(levelOf("100"), "初级会员"); // automatic levels follow, the introducer's by discount order
    EXPECT_EQ(levelOf("001x"), "普通会员");
}

TEST_F(PointsTest, EditsJournalTheDifferenceAndMoveTheIntroducersShare)
{
    member("100", 100);
    member("001x", 16, "100");
    rules.introducerShare = true;
    rules.introducerDivisor = "2";
    header("B1", 5);

    PostMemberPoints({PostingKind::Edited, "001x", 16, 16, 10, "张三", "B1", 5}, rules);
    EXPECT_EQ(journal(), QStringList({"001x|修改消费单，修改前单据积分为10修改后积分为16修改前后积分差为6|16",
                                      "100|修改会员001x的消费单，修改前后做为介绍人积分差3|103"}));
    EXPECT_EQ(shareOf("B1"), 8);

    // An edit to 0 points takes the introducer's share back.
    db::exec("DELETE FROM JFZC");
    PostMemberPoints({PostingKind::Edited, "001x", 0, 0, 16, "张三", "B1", 8}, rules);
    EXPECT_EQ(journal(), QStringList({"001x|修改消费单，修改前单据积分为16修改后积分为0修改前后积分差为-16|0",
                                      "100|修改会员001x的消费单，修改前后做为介绍人积分差-8|95"}));
    EXPECT_EQ(shareOf("B1"), 0);

    // With the share switched off an edit takes back what the bill had given.
    db::exec("DELETE FROM JFZC");
    db::exec("UPDATE ypckfb SET jsrjf = 4");
    rules.introducerShare = false;
    PostMemberPoints({PostingKind::Edited, "001x", 12, 12, 12, "张三", "B1", 4}, rules);
    EXPECT_EQ(journal(), QStringList({"100|修改会员001x的消费单，修改前后做为介绍人积分差-4|91"}));
    EXPECT_EQ(shareOf("B1"), 0);
}

TEST_F(PointsTest, DeletionsTakeTheShareBackAndEmptyBillsTouchNothing)
{
    member("100", 50);
    member("001x", 30, "100");
    rules.introducerShare = true;
    rules.introducerDivisor = "abc"; // a divisor that cannot divide: new and edited bills give nothing

    PostMemberPoints({PostingKind::Settled, "001x", 30, 0, 0, "张三", "B0", 0}, rules);
    PostMemberPoints({PostingKind::Settled, "001x", 36, 6, 0, "张三", "B0", 0}, rules);
    EXPECT_EQ(journal(), QStringList({"001x|会员消费，增加积分6|36"}));
    EXPECT_EQ(pointsOf("100"), 50);

    db::exec("DELETE FROM JFZC");
    PostMemberPoints({PostingKind::Deleted, "001x", 26, 10, 0, "张三", "B1", 3}, rules);
    EXPECT_EQ(journal(), QStringList({"001x|删除消费单，减少积分10|26", "100|删除会员001x的消费单，做为介绍人减少积分3|47"}));

    // A missing member or introducer skips the level and the introducer.
    db::exec("DELETE FROM JFZC");
    member("002x", 0, "999");
    PostMemberPoints({PostingKind::Deleted, "002x", 0, 4, 0, "张三", "B2", 2}, rules);
    PostMemberPoints({PostingKind::Settled, "nobody", 5, 5, 0, "张三", "B3", 0}, rules);
    EXPECT_EQ(journal(), QStringList({"002x|删除消费单，减少积分4|0", "nobody|会员消费，增加积分5|5"}));
}

// The introducer's points are read as stored and written as they stood plus the share moved,
// to every decimal they hold, whether a bill is settled, edited or deleted.
TEST_F(PointsTest, TheIntroducersPointsMoveOnEveryDecimalTheyHold)
{
    const struct {
        PostingKind kind;
        double introducerPoints, billPoints, oldBillPoints, oldShare;
        const char *after;
    } cases[] = {
        {PostingKind::Settled, 300.00001, -10, 0, 0, "295.00001"},
        {PostingKind::Edited, 100.00006, 16, 10, 5, "103.00006"},
        {PostingKind::Deleted, 50.00005, 10, 0, 3, "47.00005"},
    };
    rules.introducerShare = true;
    rules.introducerDivisor = "2";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.after);
        db::exec("DELETE FROM HYXX");
        db::exec("DELETE FROM ypckfb");
        member("100", c.introducerPoints);
        member("001x", 20, "100");
        header("B1", c.oldShare);
        PostMemberPoints({c.kind, "001x", 20, c.billPoints, c.oldBillPoints, "张三", "B1", c.oldShare}, rules);
        EXPECT_EQ(Numbers::plainText(pointsOf("100")), c.after);
    }
}

TEST_F(PointsTest, LevelsFollowTheTableOrder)
{
    // The shipped table: 贵宾 5001-100000 0.8, 高级 1001-5000 0.85, 中级 501-1000 0.9,
    // 初级 201-500 0.95, 普通 0-200 1, 无卡客户 0-0 1.
    EXPECT_EQ(LevelForPoints(0), "普通会员"); // stored before 无卡客户: the first range in ID order wins
    EXPECT_EQ(LevelForPoints(201), "初级会员");
    EXPECT_EQ(LevelForPoints(500.5), "初级会员"); // between ranges: the deepest discount below
    EXPECT_EQ(LevelForPoints(200000), "贵宾会员");
    EXPECT_EQ(LevelForPoints(-5), "普通会员"); // negative: the smallest discount, not 无卡客户

    // The introducer's walk goes by discount, so an overlap resolves the other way.
    db::exec("INSERT INTO hydjsz (会员等级, 积分下限, 积分上限, 折扣率) VALUES ('金卡', 150, 300, 0.7)");
    EXPECT_EQ(LevelForPoints(180, LevelOrder::Member), "普通会员");
    EXPECT_EQ(LevelForPoints(180, LevelOrder::Introducer), "金卡");

    db::exec("DELETE FROM hydjsz");
    EXPECT_FALSE(LevelForPoints(10).has_value());
}
