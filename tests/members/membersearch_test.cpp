// The member search finds exactly the members the ten LIKE conditions find, through the
// trigram index or the members' joined texts, and keeps finding them as members are added,
// changed and deleted.
#include "members/membersearch.h"
#include "members/membersfixture.h"
#include "platform/dbcursor.h"
#include "support/countpass.h"
#include "widgets/listmodel.h"
#include "widgets/listquery.h"
#include "widgets/sqlcondition.h"

namespace {

const QString Columns = QStringLiteral("SELECT PeoHYId AS peoHYid, PeoHYcode AS 会员卡号, PeoHYname AS 会员姓名, PeoHYczje AS 储值金额 FROM HYXX");
const char *const Searched[] = {"PeoHYname", "PeoHYcode", "PeoAddr", "Peosex", "Peojob", "Peowww", "PeoMemo", "PeoCompanyname", "PeoTel", "Peomobil"};

QList<QVariantList> rowsOf(const QString &sql, const QVariantList &values)
{
    QList<QVariantList> out;
    db::Cursor c(sql, values);
    while (c.next())
        out << QVariantList{c.value(0), c.value(1), c.value(2), c.value(3)};
    return out;
}

// What the ten LIKEs of the member windows list.
QList<QVariantList> likeRows(const QString &text)
{
    QStringList any;
    QVariantList values;
    for (const char *column : Searched) {
        const SqlCondition c = SqlCondition::contains(QString::fromLatin1(column), text);
        any << c.sql;
        values << c.values;
    }
    return rowsOf(Columns + " WHERE " + any.join(" OR ") + " ORDER BY PeoHYId", values);
}

class MemberSearchTest : public MembersTest {
protected:
    void SetUp() override
    {
        MembersTest::SetUp();
        db::Transaction tx;
        const QStringList names{"张Ａ", "张a", "Abc", "ＡＢＣ", "王_5%", "李abc", "李ABx", "周\\一"};
        for (int i = 0; i < 4200; ++i)
            db::exec("INSERT INTO HYXX (PeoHYcode, PeoHYname, PeoAddr, Peosex, PeoMemo, PeoTel, Peomobil, PeoHYczje) VALUES (?,?,?,?,?,?,?,?)",
                     {QString("C%1").arg(i, 5, 10, QChar('0')), names.at(i % names.size()), i % 3 ? QVariant("幸福路" + QString::number(i % 97)) : QVariant(),
                      i % 2 ? "男" : "女", i % 50 ? QVariant() : QVariant("Ｍemo备注"), i % 7 ? "" : "0571-8888",
                      QString("138%1").arg(i * 7919 % 100000000, 8, 10, QChar('0')), i % 10});
        tx.commit();
    }

    void expectSame(const QString &text)
    {
        const membersearch::Statement s = membersearch::statement(Columns, text);
        const QList<QVariantList> like = likeRows(text);
        EXPECT_EQ(rowsOf(s.sql, s.values), like) << "search " << text.toStdString() << (s.indexed ? " (indexed)" : " (read)");
        // The list's count and sum of stored values, from the search's texts alone.
        double stored = 0;
        for (const QVariantList &r : like)
            stored += r.at(3).toDouble();
        db::Cursor totals(s.totalsSql, s.totalsValues);
        ASSERT_TRUE(totals.next());
        EXPECT_EQ(totals.integer(0), like.size()) << text.toStdString();
        EXPECT_NEAR(totals.number(1), stored, 1e-6) << text.toStdString();
    }
};

}

TEST_F(MemberSearchTest, EveryTextFindsWhatTheLikesFind)
{
    const QStringList texts{"a", "A", "Ａ", "ａ", "张", "_", "%", "\\", "1", "幸", "ab", "AB", "ＡＢ", "C0", "路1", "0571",
                            "abc", "ABC", "ＡＢＣ", "李ab", "138", "幸福路9", "C0001", "王_5%", "周\\一", "Ｍemo", "memo", "备注",
                            "no such text", " 男", "8888"};
    int indexed = 0;
    for (const QString &t : texts) {
        expectSame(t);
        indexed += membersearch::statement(Columns, t).indexed;
    }
    // The rare texts of three characters or more go through the index, common ones do not.
    EXPECT_TRUE(membersearch::statement(Columns, "C0001").indexed);
    EXPECT_FALSE(membersearch::statement(Columns, "138").indexed);
    EXPECT_FALSE(membersearch::statement(Columns, "ab").indexed);
    EXPECT_GT(indexed, 5);
}

TEST_F(MemberSearchTest, ChangedAddedAndDeletedMembersAreFoundAsStored)
{
    db::exec("UPDATE HYXX SET PeoHYname = 'Ｚoe', Peojob = 'zebra' WHERE PeoHYcode = 'C00010'");
    db::exec("UPDATE HYXX SET PeoHYczje = 123.5 WHERE PeoHYcode = 'C00011'");
    db::exec("DELETE FROM HYXX WHERE PeoHYcode = 'C00012'");
    addMember("ZZ1", "zed", "普通会员", "13900000000");
    db::exec("UPDATE HYXX SET PeoHYId = 99999 WHERE PeoHYcode = 'ZZ1'");
    for (const QString &t : {"Ｚoe", "zebra", "ZEB", "C00011", "C00012", "zed", "ZZ1", "139000", "C0001"})
        expectSame(t);
}

// The list's count and sum pass over the search's own texts (or its index), never over the
// members' rows.
TEST_F(MemberSearchTest, TheCountAndSumReadTheSearchAlone)
{
    for (const QString &t : {"1", "C0001"}) {
        const membersearch::Statement s = membersearch::statement(Columns, t);
        const listquery::Statements list(s.sql, {"peoHYid", "会员卡号", "会员姓名", "储值金额"});
        QStringList plan;
        db::Cursor c("EXPLAIN QUERY PLAN " + list.totals({3}), s.values);
        while (c.next())
            plan << c.text(3);
        EXPECT_FALSE(plan.join('\n').contains("SCAN HYXX")) << plan.join('\n').toStdString();
    }
}

// A search that reads every member's text is counted a slice of member ids at a time (the
// window takes keys between two slices); the slices add up to the whole count and sum, a new
// search drops the rest of the old one's, and a count asked for at once reads it whole.
TEST_F(MemberSearchTest, ACountOfEveryMembersTextIsReadASliceAtATime)
{
    const QString text = "1";
    const QList<QVariantList> like = likeRows(text);
    double stored = 0;
    for (const QVariantList &r : like)
        stored += r.at(3).toDouble();
    const membersearch::Statement s = membersearch::statement(Columns, text, 500);
    ASSERT_FALSE(s.indexed);
    ASSERT_EQ(s.sliceBounds.size(), 10); // 4,200 ids in slices of 500

    ListModel m;
    m.load(s.sql, s.values, {3}, {}, s.totals());
    ASSERT_TRUE(m.totalsPending());
    int steps = countpass::steps(m);
    EXPECT_EQ(steps, 9);
    EXPECT_EQ(m.rows(), like.size());
    EXPECT_NEAR(m.sum(3), stored, 1e-6);

    // Three slices in, the next key's search takes over.
    m.load(s.sql, s.values, {3}, {}, s.totals());
    const quint64 old = m.generation();
    for (int i = 0; i < 3; ++i)
        ASSERT_FALSE(m.finishTotalsStep(old));
    const membersearch::Statement next = membersearch::statement(Columns, "12", 500);
    m.load(next.sql, next.values, {3}, {}, next.totals());
    EXPECT_TRUE(m.finishTotalsStep(old));
    EXPECT_TRUE(m.totalsPending());
    while (!m.finishTotalsStep(m.generation())) {
    }
    EXPECT_EQ(m.rows(), likeRows("12").size());

    // Asked for part-way, the count is read whole at once.
    m.load(s.sql, s.values, {3}, {}, s.totals());
    ASSERT_FALSE(m.finishTotalsStep(m.generation()));
    EXPECT_EQ(m.rows(), like.size());
    EXPECT_NEAR(m.sum(3), stored, 1e-6);
    EXPECT_TRUE(m.finishTotalsStep(m.generation()));
    EXPECT_EQ(m.rows(), like.size());
}
