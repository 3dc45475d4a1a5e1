// The income statements read each table once and come newest first through the date
// indexes; they list exactly the rows of the 18-branch union they replace (rows of one date
// compared as a set, since that statement orders by the date alone).
#include "checkout/incomestatements.h"
#include "platform/database.h"
#include "platform/dbcursor.h"
#include "support/countpass.h"
#include "support/fixture.h"
#include "widgets/listmodel.h"
#include "widgets/listquery.h"
#include "widgets/periodfilter.h"

#include <algorithm>

namespace {

// The statement as the member checkout first had it: three branches per method under one
// frame, sorted by date.
income::Statement unionOfBranches(const QList<income::Method> &methods, const SqlCondition &filter, const QString &amount)
{
    struct Info {
        const char *column, *word, *events[3];
    };
    const Info infos[] = {
        {"现金结帐1", "现金", {"会员消费现金结帐收入", "会员储值现金收入", "会员还款现金收入"}},
        {"微信结帐1", "客户扫码微信", {"会员消费客户扫码微信收入", "会员储值客户扫码微信收入", "会员还款客户扫码微信收入"}},
        {"支付宝结帐1", "客户扫码支付宝", {"会员消费客户扫码支付宝收入", "会员储值客户扫码支付宝收入", "会员还款客户扫码支付宝收入"}},
        {"商家扫码微信1", "商家扫码微信", {"会员消费商家扫码微信收入", "会员储值商家扫码微信收入", "会员还款商家扫码微信收入"}},
        {"商家扫码支付宝1", "商家扫码支付宝", {"会员消费商家扫码支付宝收入", "会员储值商家扫码支付宝收入", "会员还款商家扫码支付宝收入"}},
        {"银行卡结帐1", "银行卡", {"会员消费银行卡收入", "会员储值银行卡收入", "会员还款银行卡收入"}},
    };
    QStringList branches;
    QVariantList values;
    for (income::Method m : methods) {
        const Info &i = infos[int(m)];
        const QString column = QString::fromUtf8(i.column);
        branches << "SELECT 日期 AS 日期, 客户 AS 会员卡号, " + column + " AS " + amount + ", ? AS 事件, 出库人 AS 经手人, 备注 AS 备注 FROM ypckfb WHERE " +
                        column + " <> 0";
        values << QString::fromUtf8(i.events[0]);
        branches << "SELECT 充值日期, 会员卡号, 充值金额, ?, 经手人, 备注 FROM hycz WHERE 付款方式 = ?";
        values << QString::fromUtf8(i.events[1]) << QString::fromUtf8(i.word);
        branches << "SELECT HKRQ, PeoHYcode, HKJE, ?, JSR, bz FROM hkjl WHERE HKFS = ?";
        values << QString::fromUtf8(i.events[2]) << QString::fromUtf8(i.word);
    }
    return {"SELECT HYXX.PeoHYId AS id, b.日期, b.会员卡号, HYXX.PeoHYname AS 会员姓名, b." + amount + ", b.事件, b.经手人, b.备注 FROM (" +
                branches.join(" UNION ALL ") + ") AS b LEFT JOIN HYXX ON b.会员卡号 = HYXX.PeoHYcode WHERE (1=1)" + filter.andClause() +
                " ORDER BY b.日期 DESC",
            values + filter.values};
}

QList<QStringList> rowsOf(const income::Statement &s)
{
    QList<QStringList> out;
    db::Cursor c(s.sql, s.values);
    while (c.next()) {
        QStringList row;
        for (int i = 0; i < c.columnCount(); ++i)
            row << (c.isNull(i) ? QStringLiteral("<null>") : c.value(i).toString());
        out << row;
    }
    return out;
}

class IncomeStatementsTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        createDatabase();
        db::exec("INSERT INTO HYXX (PeoHYcode, PeoHYname) VALUES ('A01', '甲'), ('ａ02', '全角'), ('b03', '乙')");
        const char *const columns[] = {"现金结帐1", "银行卡结帐1", "微信结帐1", "支付宝结帐1", "商家扫码微信1", "商家扫码支付宝1"};
        const char *const cards[] = {"A01", "a01", "Ａ01", "ａ02", "b03", "X99", ""};
        const char *const words[] = {"现金", "银行卡", "客户扫码微信", "客户扫码支付宝", "商家扫码微信", "商家扫码支付宝", "其他"};
        db::Transaction tx;
        for (int i = 0; i < 120; ++i) {
            const QString day = QString("2026-%1-%2").arg(1 + i % 12, 2, 10, QChar('0')).arg(1 + i % 5, 2, 10, QChar('0'));
            const QString date = i % 3 ? day : day + " 09:30:00";
            QStringList set;
            QVariantList values{QString::fromUtf8(cards[i % 7]), date, i % 4 ? "小王" : "小王二", i % 5 ? "" : "备注Ｎ"};
            for (int c = 0; c < 6; ++c) {
                set << QString::fromUtf8(columns[c]);
                values << ((i + c) % 3 == 0 ? QVariant(0.5 * (i + c)) : (i + c) % 3 == 1 ? QVariant(0) : QVariant());
            }
            db::exec("INSERT INTO ypckfb (客户, 日期, 出库人, 备注, " + set.join(',') + ") VALUES (?,?,?,?,?,?,?,?,?,?)", values);
            db::exec("INSERT INTO hycz (充值日期, 会员卡号, 充值金额, 付款方式, 经手人, 备注) VALUES (?,?,?,?,?,?)",
                     {date, QString::fromUtf8(cards[(i + 1) % 7]), i + 0.25, QString::fromUtf8(words[i % 7]), "小王", "充值"});
            db::exec("INSERT INTO hkjl (HKRQ, PeoHYcode, HKJE, HKFS, JSR, bz, HDLX) VALUES (?,?,?,?,?,?,?)",
                     {date, QString::fromUtf8(cards[(i + 2) % 7]), i + 0.75, QString::fromUtf8(words[(i + 3) % 7]), "小王二", "还款",
                      i % 2 ? "收销售余款" : "还供货商款"});
        }
        tx.commit();
    }
};

}

TEST_F(IncomeStatementsTest, EveryMethodAndFilterListsTheRowsOfTheUnion)
{
    const period::DateRange march = period::DateRange::month(2026, 3);
    const QList<std::pair<const char *, SqlCondition>> filters = {
        {"none", {}},
        {"a day", period::DateRange::day(QDate(2026, 3, 3)).condition("b.日期")},
        {"a month", march.condition("b.日期")},
        {"own records", SqlCondition::equals("b.经手人", "小王")},
        {"member", SqlCondition::contains("b.会员卡号", "a0")},
        {"full-width member", SqlCondition::contains("b.会员卡号", "Ａ")},
        {"event", SqlCondition::contains("b.事件", "会员储值")},
        {"note", SqlCondition::contains("b.备注", "Ｎ") & SqlCondition::contains("b.经手人", "王")},
    };
    int listed = 0;
    for (int m = 0; m <= int(income::Method::All); ++m) {
        const QList<income::Method> methods = income::methodsOf(income::methodAt(m));
        for (const auto &[name, filter] : filters) {
            for (const QString amount : {QString(income::AmountColumn), income::todaysAmountColumn(income::methodAt(m))}) {
                const income::Statement statement = income::statement(methods, filter, amount);
                QList<QStringList> now = rowsOf(statement);
                // The count and the amounts' sum, read apart from the rows.
                double sum = 0;
                for (const QStringList &r : now)
                    sum += r.at(4).toDouble();
                db::Cursor totals(statement.totalsSql, statement.totalsValues);
                ASSERT_TRUE(totals.next());
                EXPECT_EQ(totals.integer(0), now.size());
                EXPECT_NEAR(totals.number(1), sum, 1e-6);
                QList<QStringList> before = rowsOf(unionOfBranches(methods, filter, amount));
                for (int i = 1; i < now.size(); ++i)
                    ASSERT_GE(now.at(i - 1).at(1), now.at(i).at(1)) << "newest first";
                std::sort(now.begin(), now.end());
                std::sort(before.begin(), before.end());
                EXPECT_EQ(now, before) << "method " << m << ", filter " << name;
                listed += int(now.size());
            }
        }
    }
    EXPECT_GT(listed, 1000);

    // A card held by two members doubles its rows, as the union's join did: the count then
    // comes from the rows themselves.
    db::exec("INSERT INTO HYXX (PeoHYcode, PeoHYname) VALUES ('A01', '甲二')");
    const income::Statement doubled = income::statement(income::methodsOf(income::Method::All), {});
    EXPECT_TRUE(doubled.totalsSql.isEmpty());
    QList<QStringList> now = rowsOf(doubled), before = rowsOf(unionOfBranches(income::methodsOf(income::Method::All), {}, "收入金额"));
    std::sort(now.begin(), now.end());
    std::sort(before.begin(), before.end());
    EXPECT_EQ(now, before);
}

// The first rows come through the date indexes: no part of the statement sorts.
TEST_F(IncomeStatementsTest, TheFirstRowsComeWithoutSorting)
{
    const income::Statement s = income::statement(income::methodsOf(income::Method::All), {});
    // As the list reads its first stretch.
    const listquery::Statements list(s.sql, {"id", "日期", "会员卡号", "会员姓名", "收入金额", "事件", "经手人", "备注"});
    for (const QString &sql : {s.sql, list.rows({}, 0, 201)}) {
        QStringList plan;
        db::Cursor c("EXPLAIN QUERY PLAN " + sql, s.values);
        while (c.next())
            plan << c.text(3);
        EXPECT_FALSE(plan.join('\n').contains("TEMP B-TREE")) << plan.join('\n').toStdString();
        EXPECT_TRUE(plan.join('\n').contains("ix_ypckfb_date")) << plan.join('\n').toStdString();
    }
}

// Over all dates and people the count and sum come a slice of row ids at a time, each slice
// reading the rows of its ids in all three tables, and add up to the whole statement's.
TEST_F(IncomeStatementsTest, AllDatesAreCountedASliceOfIdsAtATime)
{
    for (int m = 0; m <= int(income::Method::All); ++m) {
        const QList<income::Method> methods = income::methodsOf(income::methodAt(m));
        const income::Statement whole = income::statement(methods, {});
        EXPECT_TRUE(whole.slicedTotalsSql.isEmpty()) << "120 ids are one slice";
        const income::Statement s = income::statement(methods, {}, income::AmountColumn, 25);
        ASSERT_EQ(s.sliceBounds.size(), 6) << "ids to 120 in slices of 25";
        db::Cursor totals(s.totalsSql, s.totalsValues);
        ASSERT_TRUE(totals.next());
        // The slices one by one add up to the whole.
        qint64 count = 0;
        double sum = 0;
        for (int i = 0; i + 1 < s.sliceBounds.size(); ++i) {
            db::Cursor slice(s.slicedTotalsSql, s.sliceValues(s.sliceBounds.at(i), s.sliceBounds.at(i + 1)));
            ASSERT_TRUE(slice.next());
            count += slice.integer(0);
            sum += slice.number(1);
        }
        EXPECT_EQ(count, totals.integer(0)) << m;
        EXPECT_NEAR(sum, totals.number(1), 1e-6) << m;
        // A list longer than its first stretch reads them one slice per step.
        if (income::methodAt(m) == income::Method::All) {
            ListModel model;
            model.load(s.sql, s.values, {4}, {}, s.totals());
            ASSERT_TRUE(model.totalsPending());
            int steps = countpass::steps(model);
            EXPECT_EQ(steps, 5);
            EXPECT_EQ(model.rows(), totals.integer(0));
            EXPECT_NEAR(model.sum(4), totals.number(1), 1e-6);
        }
        // A filter reads its rows through the date index, as one pass.
        EXPECT_TRUE(income::statement(methods, SqlCondition::equals("b.经手人", "小王"), income::AmountColumn, 25).slicedTotalsSql.isEmpty());
    }
}
