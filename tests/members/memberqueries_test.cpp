/*
 * Drives the consumption and recharge query pages through their widgets and compares the grids
 * with rows written straight into the tables. A test places a script for the window, then opens
 * it; the script runs while the window is shown, and the opener returns afterwards. The scripts
 * press buttons, set conditions and read whole grid columns back, so row order is checked along
 * with content. The later tests turn to the row counts and footer sums of long lists, which are
 * gathered in steps and compared with plain SQL over the same rows.
 */
#include "members/UHYGL.h"
#include "members/memberconsumptionpage.h"
#include "members/rechargerecordspage.h"
#include "membersfixture.h"
#include "support/countpass.h"
#include "ui_UHYGL.h"
#include "ui_memberconsumptionpage.h"
#include "ui_rechargerecordspage.h"
#include "widgets/goodscascade.h"
#include "widgets/listgrid.h"
#include "widgets/listmodel.h"
#include "widgets/staffcombo.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

// Rows shared by the tests, chosen so that each condition splits them differently: two handlers,
// one name beginning with the other; two cards; two months; one negative quantity; and one line
// not yet issued.
class MemberQueriesTest : public MembersTest {
protected:
    void SetUp() override
    {
        // The base class creates the database, so it has to run before the first insert.
        MembersTest::SetUp();
        addMember("002", "张三丰");
        //   bill           card   date          goods     qty  total  handler  issued
        line("B1", "001", "2026-12-01", "清心绿茶", 2, 6, "张", true);
        line("B1", "001", "2026-12-01", "青山老窖", 1, 380, "张", true);
        line("B2", "002", "2026-11-20", "清心绿茶", 5, 15, "张三", true);
        line("B3", "001", "2026-12-12", "清心绿茶", -1, -3, "张", true); // a return today
        line("B4", "001", "2026-12-12", "清心绿茶", 9, 27, "张", false); // still being entered
        // The bill totals repeat the sums of their lines: B1 is 6 + 380 = 386. B4 gets no bill, so
        // the bill grid has three rows at most from this data.
        bill("B1", "001", "2026-12-01", 386, "张", "开业");
        bill("B2", "002", "2026-11-20", 15, "张三", "");
        bill("B3", "001", "2026-12-12", -3, "张", "");
    }
    // Writes one stock-out line. The unit price is derived as total / qty, so qty must not be
    // zero; the return gives -3 / -1 = 3, the same price as the sale of 2 for 6.
    static void line(const QString &bill, const QString &card, const QString &date, const QString &goods, double qty, double total,
                     const QString &handler, bool issued)
    {
        db::exec("INSERT INTO ypck (单据号, 客户, 出库日期, 商品大类, 商品名称, 商品规格, 商品编码, 出库数量, 合计, 折后单价, 出库人, 是否出库) "
                 "VALUES (?, ?, ?, '饮料', ?, '500ML', ?, ?, ?, ?, ?, ?)",
                 {bill, card, date, goods, goods == "青山老窖" ? "6901263792834" : "6908221421234", qty, total, total / qty, handler, issued});
    }
    // Writes a bill as fully paid: the total is stored as the paid amount too, and the debt is 0.
    static void bill(const QString &bill, const QString &card, const QString &date, double total, const QString &handler,
                     const QString &note)
    {
        db::exec("INSERT INTO ypckfb (单据号, 客户, 日期, 总金额, 已付金额, 欠款金额, 出库人, 备注) VALUES (?, ?, ?, ?, ?, 0, ?, ?)",
                 {bill, card, date, total, total, handler, note});
    }
    // Returns a field of every row in display order, as text. A number therefore compares as "-1"
    // or "20", and an empty list means the grid has no rows.
    static QStringList column(const ListGrid *grid, const QString &field)
    {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out << grid->value(r, field).toString();
        return out;
    }
    // Places the script before opening, because the opening call does not return until the window
    // is closed. Scripts may therefore capture the caller's locals by reference.
    int consumption(bool ownRecordsOnly, const QString &card, const QString &operatorName,
                    const std::function<void(MemberConsumptionPage &)> &script)
    {
        whenShown<TFrmHYGL>("TFrmHYGL", [script](TFrmHYGL &w) { script(w.consumptionPage()); });
        return TFrmHYGL::openConsumption(ownRecordsOnly, card, operatorName);
    }
};

// Runs the same data with the rule on and then off. B2 is the telling row: its handler "张三"
// contains "张", so a partial comparison would let it through.
TEST_F(MemberQueriesTest, TheOwnRecordsRuleComparesTheHandlerWhole)
{
    consumption(true, "", "张", [](MemberConsumptionPage &p) {
        const auto &f = p.form();
        EXPECT_EQ(TFrmHYGL::instance().windowTitle(), "会员消费查询");
        // "张" never sees the lines of "张三", nor the pending line.
        EXPECT_EQ(column(f.DBGridEhXF, "单据号"), QStringList({"B3", "B1", "B1"}));
        EXPECT_EQ(column(f.DBGridFB, "单据号"), QStringList({"B3", "B1"}));
        EXPECT_EQ(f.LTS->text(), "本界面仅显示出库人:'张'自己录入的出库记录，其他出库人录入的记录'张'无权查看.");
        EXPECT_EQ(f.DBGridEhXF->footerText(f.DBGridEhXF->column("日期")), "合计");
        // 6 + 380 - 3 = 383: the return lowers the sum, and the pending 27 of B4 stays out.
        EXPECT_EQ(f.DBGridEhXF->footerSum(f.DBGridEhXF->column("合计")), 383.0);

        f.btnjfhzp->click();
        // The panel comes up with the handler filled in and locked, so a search from it cannot
        // reach beyond the operator's own lines.
        EXPECT_EQ(f.Com_chr->currentText(), "张");
        EXPECT_FALSE(f.Com_chr->isEnabled());
        f.But_find1->click();
        EXPECT_EQ(column(f.DBGridEhXF, "出库人"), QStringList({"张", "张", "张"}));

        // The list of today's lines has to obey the rule as well; B3 is the one issued line dated
        // 2026-12-12.
        f.BTNDTXFJL->click();
        EXPECT_EQ(column(f.DBGridEhXF, "单据号"), QStringList{"B3"});
        EXPECT_EQ(f.LTS->text(), "本界面仅显示出库人:'张'自己录入的出库记录，其他出库人录入的记录无权查看.");
    });

    // Without the rule the panel's handler is a part of the name.
    consumption(false, "", "超级用户", [](MemberConsumptionPage &p) {
        const auto &f = p.form();
        EXPECT_TRUE(f.LTS->text().isEmpty());
        // Both lines of B1, then B2 and B3. B4 is still left out, so hiding pending lines does not
        // depend on the own-records rule.
        EXPECT_EQ(column(f.DBGridEhXF, "单据号").size(), 4);
        f.btnjfhzp->click();
        EXPECT_TRUE(f.Com_chr->isEnabled());
        // Typed text is matched inside the handler's name: "张三" is found in B2's handler but not
        // in the shorter "张" of the others.
        f.Com_chr->setEditText("张三");
        f.But_find1->click();
        EXPECT_EQ(column(f.DBGridEhXF, "单据号"), QStringList{"B2"});
    });
}

TEST_F(MemberQueriesTest, ReturnsMonthsGoodsAndTheCurrentMember)
{
    consumption(false, "002", "超级用户", [](MemberConsumptionPage &p) {
        const auto &f = p.form();
        // Uses the card given at opening, "002", which has the single bill B2.
        f.BTNDQHYXFJL->click();
        EXPECT_EQ(column(f.DBGridEhXF, "会员姓名"), QStringList{"张三丰"});
        EXPECT_EQ(column(f.DBGridFB, "会员卡号"), QStringList{"002"});

        f.btnjfhzp->click();
        f.RBXFTH2->setChecked(true);
        f.But_find1->click();
        // B3 belongs to card 001 although the window was opened for 002, so a panel search is not
        // tied to the opening card.
        EXPECT_EQ(column(f.DBGridEhXF, "数量"), QStringList{"-1"});
        EXPECT_EQ(column(f.DBGridFB, "总金额"), QStringList{"-3"});
        // A search puts the panel away, which is why each further search starts by pressing
        // btnjfhzp again.
        EXPECT_FALSE(f.Plxfcx->isVisible());

        // The month comes as "12" in December, the year as typed.
        f.btnjfhzp->click();
        // Lifts the returns condition of the previous search; left in place, it would keep B1 out
        // of the month's result.
        f.RBXFTH0->setChecked(true);
        f.timeFilter->button(period::Kind::Month)->click();
        EXPECT_EQ(f.timeFilter->monthOrYearText(), "12");
        EXPECT_EQ(f.timeFilter->yearText(), "2026");
        f.But_find1->click();
        // B2, dated 2026-11-20, falls outside December. The rest come newest first, with B1 once
        // for each of its two lines.
        EXPECT_EQ(column(f.DBGridEhXF, "单据号"), QStringList({"B3", "B1", "B1"}));
        EXPECT_TRUE(f.DBGridFB->isVisible());

        // A goods condition leaves the bills out; without one they come back.
        f.btnjfhzp->click();
        f.goodsFilter->categoryBox()->setEditText("酒");
        f.But_find1->click();
        EXPECT_TRUE(column(f.DBGridEhXF, "单据号").isEmpty()); // the lines are filed under 饮料
        EXPECT_FALSE(f.DBGridFB->isVisible());
        f.btnjfhzp->click();
        f.goodsFilter->categoryBox()->setEditText("");
        // Typed in lower case on purpose: the bill is stored as "B1" and must still be found.
        f.EDDJH->setText("b1");
        EXPECT_TRUE(f.EDXFHYNAME->text().isEmpty());
        // Setting the card looks the member up at once, so the name label, empty until now, is
        // filled before the search is run.
        f.EDXFHYCODE->setText("001");
        EXPECT_EQ(f.EDXFHYNAME->text(), "会员姓名：林小满");
        f.But_find1->click();
        EXPECT_EQ(column(f.DBGridEhXF, "单据号"), QStringList({"B1", "B1"}));
        EXPECT_EQ(column(f.DBGridFB, "单据号"), QStringList{"B1"});
        EXPECT_TRUE(f.DBGridFB->isVisible());

        // A double click on a bill lists its lines.
        f.BTNXFALL->click();
        Q_EMIT f.DBGridFB->rowDoubleClicked(column(f.DBGridFB, "单据号").indexOf("B2"));
        EXPECT_EQ(column(f.DBGridEhXF, "商品名称"), QStringList{"清心绿茶"});
    });
}

TEST_F(MemberQueriesTest, DeletingRechargeRecordsLeavesTheBalanceAlone)
{
    // 150 is the sum of the two recharges of card 001 below (100 + 50). Both are deleted later, so
    // a deletion that also corrected the balance would show up as 0.
    db::exec("UPDATE HYXX SET PeoHYczje = 150 WHERE PeoHYcode = '001'");
    db::exec("INSERT INTO hycz (充值日期, 会员卡号, 充值金额, 付款方式, 备注) VALUES ('2026-12-01', '001', 100, '现金', '首充')");
    db::exec("INSERT INTO hycz (充值日期, 会员卡号, 充值金额, 付款方式, 备注) VALUES ('2026-12-10', '001', 50, '银行卡', '')");
    db::exec("INSERT INTO hycz (充值日期, 会员卡号, 充值金额, 付款方式, 备注) VALUES ('2026-12-11', '002', 20, '现金', '')");
    // Opens the recharge page for card 001; the flag decides whether deleting is refused.
    const auto recharges = [this](bool noEditDelete, const std::function<void(RechargeRecordsPage &)> &script) {
        whenShown<TFrmHYGL>("TFrmHYGL", [script](TFrmHYGL &w) { script(w.rechargePage()); });
        return TFrmHYGL::openRecharges(noEditDelete, "001", "小王");
    };
    recharges(true, [this](RechargeRecordsPage &p) {
        const auto &f = p.form();
        // The page starts with the records of all members, newest first, even though a card was
        // given: 20 is the recharge of card 002.
        EXPECT_EQ(column(f.DBGridEhCZ, "充值金额"), QStringList({"20", "50", "100"}));
        EXPECT_FALSE(f.Btndelcz->isEnabled());
        f.DBGridEhCZ->selectRow(0, false);
        // The row click is what enables the delete button. Qt ignores click() on a disabled
        // button, so the refusal below also proves that the button was enabled.
        Q_EMIT f.DBGridEhCZ->rowClicked(0);
        f.Btndelcz->click();
        EXPECT_EQ(messages(), QStringList{"您无此权限。"});

        f.btdqhyczjl->click();
        EXPECT_EQ(column(f.DBGridEhCZ, "会员姓名"), QStringList({"林小满", "林小满"}));
        f.BTNCZCXDK->click();
        f.EDfkfs->setEditText("银行卡");
        f.btnczcx->click();
        // Of the three recharges, the one of 50 is the one paid by 银行卡.
        EXPECT_EQ(column(f.DBGridEhCZ, "充值金额"), QStringList{"50"});
        EXPECT_FALSE(f.plczcx->isVisible());
    });

    // Drops the texts gathered by the first window, so that the check at the end sees those of the
    // second alone.
    ui->clear();
    recharges(false, [this](RechargeRecordsPage &p) {
        const auto &f = p.form();
        f.DBGridEhCZ->selectRow(1, false);
        // The second argument adds to the selection instead of replacing it. Rows 1 and 2 are the
        // recharges of 50 and 100.
        f.DBGridEhCZ->selectRow(2, true);
        Q_EMIT f.DBGridEhCZ->rowClicked(2);
        // The answer has to be waiting before the click, because the question is asked during it.
        ui->answers.enqueue(true);
        f.Btndelcz->click();
        EXPECT_EQ(column(f.DBGridEhCZ, "充值金额"), QStringList{"20"});
    });
    // The first text is the name of the window itself, so the comparison starts at the second.
    EXPECT_EQ(ui->texts().mid(1), QStringList({"您确定要删除选中的这2条记录吗？！", "删除历史充值明细记录成功！"}));
    EXPECT_EQ(value("SELECT PeoHYczje FROM HYXX WHERE PeoHYcode = '001'").toDouble(), 150.0);
}

// The query pages opened alone read neither the member list nor the levels, which they do
// not show.
TEST_F(MemberQueriesTest, TheQueryPagesLoadNoMembersAndNoLevels)
{
    for (int page = 0; page < 2; ++page) {
        whenShown<TFrmHYGL>("TFrmHYGL", [](TFrmHYGL &w) {
            // A model without fields has had no statement loaded; a query with an empty result
            // would still bring its columns, so a row count of 0 would prove less.
            EXPECT_EQ(w.form().DBGridEh5->listModel()->fieldCount(), 0);
            EXPECT_EQ(w.form().DBGridEh1->listModel()->fieldCount(), 0);
            w.reject();
        });
        if (page == 0)
            TFrmHYGL::openConsumption(false, "001", "小王");
        else
            TFrmHYGL::openRecharges(false, "001", "小王");
    }
}

// A long list of lines takes its count and sums without the members' names; a card held by
// two members doubles its lines in the list and in the count alike.
// Over all lines (ids spread past several slices) the count and sums come a slice of ids
// at a time, and add up to the whole list's; a card held twice counts its lines twice.
TEST_F(MemberQueriesTest, ALongListCountsAndSumsItsOwnLines)
{
    db::Transaction tx;
    // With slices of 50,000 ids the step is 500, so 300 rows run from id 100 to 100 + 299 * 500 =
    // 149,600.
    const qint64 spread = ListModel::Totals::SliceIds / 100;
    // Even rows go to card X9, which no member holds yet. Every seventh row is pending: 43 of 300,
    // leaving 257 issued, and 261 with the four from SetUp.
    for (int i = 0; i < 300; ++i)
        db::exec("INSERT INTO ypck (ID, 商品名称, 出库数量, 合计, 客户, 出库人, 出库日期, 单据号, 是否出库) "
                 "VALUES (?, '毛巾', ?, ?, ?, '张', '2026-12-01', ?, ?)",
                 {100 + i * spread, 1 + i % 3, 0.1 * i, i % 2 ? "001" : "X9", QString("L%1").arg(i), i % 7 != 0});
    for (int i = 0; i < 300; ++i)
        db::exec("INSERT INTO ypckfb (ID, 单据号, 客户, 日期, 总金额, 已付金额, 欠款金额, 现金结帐, 出库人) VALUES (?, ?, '001', '2026-12-01', ?, ?, 0, ?, '张')",
                 {100 + i * spread, QString("L%1").arg(i), 0.5 * i, 0.5 * i, 0.25 * i});
    tx.commit();
    for (int doubled = 0; doubled < 2; ++doubled) {
        // Card numbers may repeat. Two holders of X9 make the join return each of its 128 issued
        // lines twice, raising the count from 261 to 389.
        if (doubled)
            addMember("X9", "重复一"), addMember("X9", "重复二");
        const int lines = count("SELECT count(*) FROM ypck y LEFT JOIN HYXX h ON y.客户 = h.PeoHYcode WHERE y.是否出库 <> 0");
        const double total = value("SELECT sum(y.合计) FROM ypck y LEFT JOIN HYXX h ON y.客户 = h.PeoHYcode WHERE y.是否出库 <> 0").toDouble();
        consumption(false, "", "张", [&](MemberConsumptionPage &p) {
            p.BTNXFALLClick();
            const ListGrid *grid = p.form().DBGridEhXF;
            ListModel &m = *grid->listModel();
            // The steps must be run before the row count is read, because asking for it part-way
            // reads the whole count at once.
            int steps = countpass::steps(m);
            EXPECT_EQ(steps, doubled ? 1 : 3); // ids to 149,600: two whole slices and the rest
            EXPECT_EQ(grid->rowCount(), lines);
            // Compared with a tolerance: tenths are not exact in binary, and adding them slice by
            // slice may round differently from one pass.
            EXPECT_NEAR(grid->footerSum(grid->column("合计")), total, 1e-6);
            EXPECT_NEAR(grid->footerSum(grid->column("数量")),
                        value("SELECT sum(出库数量) FROM ypck y LEFT JOIN HYXX h ON y.客户 = h.PeoHYcode WHERE y.是否出库 <> 0").toDouble(), 1e-6);

            const ListGrid *bills = p.form().DBGridFB;
            ListModel &b = *bills->listModel();
            steps = countpass::steps(b);
            EXPECT_EQ(steps, 3); // bill ids to 149,600 as well
            // No bill is on X9, so both passes expect the same 303: 300 from here and three from
            // SetUp.
            EXPECT_EQ(bills->rowCount(), count("SELECT count(*) FROM ypckfb"));
            for (const char *column : {"总金额", "现金结帐"})
                EXPECT_NEAR(bills->footerSum(bills->column(column)), value(QString("SELECT sum(%1) FROM ypckfb").arg(column)).toDouble(), 1e-6)
                    << column;
        });
    }
}

// All recharges (ids spread past two slices) are counted and summed a slice at a time, with
// the same figures as the whole list.
TEST_F(MemberQueriesTest, AllRechargesAreCountedASliceAtATime)
{
    db::Transaction tx;
    // The ids step by 250, ending at 1 + 299 * 250 = 74,751, which lies in the second slice of
    // 50,000.
    for (int i = 0; i < 300; ++i)
        db::exec("INSERT INTO hycz (ID, 充值日期, 会员卡号, 充值金额, 付款方式) VALUES (?, '2026-12-01', ?, ?, '现金')",
                 {1 + i * (ListModel::Totals::SliceIds / 200), i % 2 ? "001" : "002", 0.5 * i});
    tx.commit();
    whenShown<TFrmHYGL>("TFrmHYGL", [this](TFrmHYGL &w) {
        RechargeRecordsPage &p = w.rechargePage();
        p.BtnCZALLClick();
        const ListGrid *grid = p.form().DBGridEhCZ;
        ListModel &m = *grid->listModel();
        int steps = countpass::steps(m);
        EXPECT_EQ(steps, 2); // ids to 74,751
        EXPECT_EQ(grid->rowCount(), 300);
        EXPECT_NEAR(grid->footerSum(grid->column("充值金额")), value("SELECT sum(充值金额) FROM hycz").toDouble(), 1e-6);
        w.reject();
    });
    TFrmHYGL::openRecharges(false, "001", "小王");
}
