// The monthly, daily, staff and member sales statistics pages: rows, rounding, charts,
// settings and the year and month boxes.
#include "sales/statisticsfixture.h"

#include "platform/database.h"
#include "platform/dbcursor.h"
#include "platform/settings.h"
#include "sales/dailystatisticspage.h"
#include "sales/memberstatisticspage.h"
#include "sales/monthlystatisticspage.h"
#include "sales/salesstatistics.h"
#include "sales/staffstatisticspage.h"
#include "sales/statisticscharts.h"
#include "ui_dailystatisticspage.h"
#include "ui_memberstatisticspage.h"
#include "ui_monthlystatisticspage.h"
#include "ui_staffstatisticspage.h"
#include "widgets/listgrid.h"
#include "support/statementtrace.h"

#include <QAbstractSeries>
#include <QBarSeries>
#include <QBarSet>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QLegend>
#include <QLineEdit>
#include <QPieSeries>
#include <QPieSlice>
#include <QTest>
#include <QValueAxis>
#include <QSqlQuery>
#include <sqlite3.h>

namespace {

// Types a text into an editable box and confirms it with Enter.
void typeInto(QComboBox *box, const QString &text)
{
    // Setting the text is not a confirmation; the Return key sent afterwards is what makes the
    // page take the value. An empty text goes the same way, which the tests use to confirm a
    // cleared box.
    box->lineEdit()->selectAll();
    box->lineEdit()->setText(text);
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
}

}

TEST_F(StatisticsTest, DaysOfMonthFollowTheLeapYearRule)
{
    // 2000 divides by 400 and is a leap year, 1900 divides by 100 alone and is not. Month 13 must
    // give 0 rather than a neighbouring month's length.
    const struct {
        int year, month, days;
    } cases[] = {{2024, 2, 29}, {2023, 2, 28}, {2000, 2, 29}, {1900, 2, 28}, {2024, 4, 30}, {2024, 12, 31}, {2024, 13, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(salesstats::daysOfMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
}

TEST_F(StatisticsTest, DailyPageHasOneRowPerDayOfTheChosenMonth)
{
    sale(QStringLiteral("2024-02-29 10:00:00"), 1, 5);
    sale(QStringLiteral("2024-03-01 00:00:00"), 1, 7); // the next month's first moment stays out
    TFrm_shopmanage &w = openOn("NRXSTJClick");
    DailyStatisticsPage *page = DailyStatisticsPage::of(w);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(w.activePage(), w.spSkinTabSheet10);
    EXPECT_EQ(page->form().comdaymonth->currentText(), QStringLiteral("12"));

    const struct {
        const char *year, *month;
        int rows;
    } cases[] = {{"2024", "2", 29}, {"1900", "2", 28}, {"2023", "2", 28}, {"2000", "2", 29}};
    for (const auto &c : cases) {
        // Each box is confirmed by itself, so the first pass goes through December 2024 before it
        // reaches February. The row count is therefore checked after both boxes are set.
        typeInto(page->form().comdayyear, QString::fromUtf8(c.year));
        typeInto(page->form().comdaymonth, QString::fromUtf8(c.month));
        EXPECT_EQ(page->grid()->rowCount(), c.rows) << c.year;
    }
    // The loop ended on the year 2000 with the month box at 2, so the year alone brings February
    // 2024 back.
    typeInto(page->form().comdayyear, QStringLiteral("2024"));
    // Rows count from zero, so row 28 is the 29th, the leap day that carries the sale of 5. A
    // footer of 12 would mean that the sale of 1 March had slipped in.
    EXPECT_EQ(page->grid()->value(28, QStringLiteral("日")).toInt(), 29);
    EXPECT_DOUBLE_EQ(page->grid()->value(28, QStringLiteral("销售出货金额")).toDouble(), 5);
    EXPECT_DOUBLE_EQ(page->grid()->footerSum(2), 5);
    EXPECT_EQ(page->chart()->title(), QStringLiteral("2024年2月各日销售额统计"));
    EXPECT_EQ(page->chart()->labels().value(14), QStringLiteral("15日"));

    // A month outside 1 to 12 is told and the last result stays.
    ui->clear();
    typeInto(page->form().comdaymonth, QStringLiteral("13"));
    EXPECT_TRUE(ui->texts().contains(QStringLiteral("月份输入有误,应为1到12的数字！")));
    // The old 29 rows and title show that the refused month did not start a new query, although
    // the box now reads 13.
    EXPECT_EQ(page->grid()->rowCount(), 29);
    EXPECT_EQ(page->chart()->title(), QStringLiteral("2024年2月各日销售额统计"));
}

TEST_F(StatisticsTest, MonthlyPageRoundsEachPartAndCountsOnlyIssuedLines)
{
    // In March 10.004 rounds to 10 and -0.004 to 0, and the net is shown as 10. The open line's 99
    // would be plain to see in these figures if it were counted.
    sale(QStringLiteral("2024-03-05 09:00:00"), 1, 10.004);
    sale(QStringLiteral("2024-03-06 09:00:00"), -1, -0.004);
    sale(QStringLiteral("2024-03-07 09:00:00"), 3, 99, QStringLiteral("超级用户"), QStringLiteral("000"), false); // still open
    sale(QStringLiteral("2024-05-01 09:00:00"), -2, -20); // a month of returns only
    TFrm_shopmanage &w = openOn("N1Click");
    MonthlyStatisticsPage *page = MonthlyStatisticsPage::of(w);
    ASSERT_NE(page, nullptr);
    // The current year is preselected with twelve rows even without a line in it.
    EXPECT_EQ(page->form().Com_year->currentText(), QStringLiteral("2026"));
    EXPECT_EQ(page->grid()->rowCount(), 12);
    // Years run upward, so 2024, which has lines, stands ahead of the current year 2026, which has
    // none.
    EXPECT_EQ(page->form().Com_year->findText(QStringLiteral("2024")), 0);

    typeInto(page->form().Com_year, QStringLiteral("2024"));
    ListGrid *grid = page->grid();
    ASSERT_EQ(grid->rowCount(), 12);
    EXPECT_EQ(grid->value(2, QStringLiteral("月份")).toInt(), 3);
    // Column 1 is the net amount, column 2 the sales and column 3 the returns. The last must read
    // "0", with no trace of the tiny -0.004.
    EXPECT_EQ(grid->listModel()->displayText(2, 1), QStringLiteral("10"));
    EXPECT_EQ(grid->listModel()->displayText(2, 2), QStringLiteral("10"));
    EXPECT_EQ(grid->listModel()->displayText(2, 3), QStringLiteral("0"));
    // A month with returns alone still gives a number for its sales, 0, and the net equals the
    // returns.
    EXPECT_DOUBLE_EQ(grid->value(4, QStringLiteral("销售出货金额")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(grid->value(4, QStringLiteral("销售退货金额")).toDouble(), -20);
    EXPECT_DOUBLE_EQ(grid->value(4, QStringLiteral("实际销售金额")).toDouble(), -20);
    EXPECT_EQ(grid->footerText(0), QStringLiteral("合计"));
    // The footer adds the net column: 10 for March and -20 for May make -10.
    EXPECT_DOUBLE_EQ(grid->footerSum(1), -10);
    EXPECT_EQ(page->chart()->title(), QStringLiteral("2024年各月销售额统计"));
    EXPECT_EQ(page->chart()->labels().value(2), QStringLiteral("3月"));
    // The chart holds six series: 0 to 2 are the bars for net, sales and returns, 3 to 5 the lines
    // in the same order. Series 5 is thus the returns line, and its value at index 4 is May's -20.
    EXPECT_DOUBLE_EQ(page->chart()->values(0).value(2), 10);
    EXPECT_DOUBLE_EQ(page->chart()->values(5).value(4), -20);
    EXPECT_EQ(page->chart()->accessibleName(), QStringLiteral("2024年各月销售额统计"));

    // A year that is no number is told and leaves the last result.
    ui->clear();
    typeInto(page->form().Com_year, QStringLiteral("abc"));
    EXPECT_TRUE(ui->texts().contains(QStringLiteral("年份输入有误,应为四位数字！")));
    EXPECT_EQ(page->chart()->title(), QStringLiteral("2024年各月销售额统计"));
    // An empty box does nothing.
    ui->clear();
    typeInto(page->form().Com_year, QString());
    EXPECT_TRUE(ui->texts().isEmpty());
}

TEST_F(StatisticsTest, WithoutAnySalesLineThePagesShowNoRowsButTheirTitles)
{
    TFrm_shopmanage &w = openOn("N1Click");
    MonthlyStatisticsPage *monthly = MonthlyStatisticsPage::of(w);
    // The twelve month rows appear once the table has any line, even one of another year. With no
    // line at all there is not a single row, and so no footer either.
    EXPECT_EQ(monthly->grid()->rowCount(), 0);
    EXPECT_FALSE(monthly->grid()->hasFooter());
    EXPECT_EQ(monthly->chart()->title(), QStringLiteral("2026年各月销售额统计"));
    EXPECT_TRUE(monthly->chart()->values(0).isEmpty());
    w.trigger(QStringLiteral("NRXSTJClick"));
    EXPECT_EQ(DailyStatisticsPage::of(w)->grid()->rowCount(), 0);
    EXPECT_EQ(DailyStatisticsPage::of(w)->chart()->title(), QStringLiteral("2026年12月各日销售额统计"));
}

TEST_F(StatisticsTest, ChartShowsTheSeriesOfTheStyleAndTheCheckedAmounts)
{
    sale(QStringLiteral("2026-01-05 09:00:00"), 1, 10);
    TFrm_shopmanage &w = openOn("N1Click");
    MonthlyStatisticsPage *page = MonthlyStatisticsPage::of(w);
    const Ui::MonthlyStatisticsPage &f = page->form();
    // The visible series follow from the other two fields: amount i is series i as bars and series
    // i + 3 as lines. The third case, lines with the second and third amounts, therefore shows
    // series 4 and 5.
    const struct {
        bool lines;
        bool checks[3];
        bool visible[6];
    } cases[] = {
        {false, {true, false, false}, {true, false, false, false, false, false}},
        {false, {true, true, true}, {true, true, true, false, false, false}},
        {true, {false, true, true}, {false, false, false, false, true, true}},
        {true, {true, false, false}, {false, false, false, true, false, false}},
    };
    QCheckBox *boxes[3] = {f.CGXSNR_0, f.CGXSNR_1, f.CGXSNR_2};
    for (const auto &c : cases) {
        (c.lines ? f.RBXSFS_1 : f.RBXSFS_0)->click();
        // A click toggles, and the boxes keep their state from the case before, so a box is
        // clicked just where it differs. Taken in this order, the cases leave at least one box
        // checked at each step.
        for (int i = 0; i < 3; ++i)
            if (boxes[i]->isChecked() != c.checks[i])
                boxes[i]->click();
        for (int s = 0; s < 6; ++s)
            EXPECT_EQ(page->chart()->series(s)->isVisible(), c.visible[s]) << "series " << s << (c.lines ? " lines" : " bars");
    }
    // Bars and lines of one amount share its name, hence the index modulo 3.
    const QStringList titles{QStringLiteral("实际销售金额"), QStringLiteral("销售出货金额"), QStringLiteral("销售退货金额")};
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(page->chart()->series(s)->name(), titles[s % 3]);
}

TEST_F(StatisticsTest, ChartOptionsAreReadOnShowAndWrittenOnLeaveOnlyWhenChanged)
{
    {
        // The settings are written and synced in a block of their own, so this object is gone
        // before the window opens and the pages read the file.
        IniFile ini;
        ini.writeString(QStringLiteral("Sys"), QStringLiteral("top1"), QStringLiteral("小铺"));
        ini.writeBool(QStringLiteral("Sys"), QStringLiteral("DAYXSNR1"), false); // none checked: the first is
        ini.sync();
    }
    TFrm_shopmanage &w = open();
    show();
    w.trigger(QStringLiteral("N1Click"));
    MonthlyStatisticsPage *page = MonthlyStatisticsPage::of(w);
    EXPECT_TRUE(page->form().RBXSFS_0->isChecked());
    EXPECT_TRUE(page->form().CGXSNR_0->isChecked());
    // Left unchanged: nothing is written.
    w.setActivePage(w.TabJMDH);
    {
        // A new IniFile object reads the file as it stands after the page was left. Missing keys
        // show that the defaults on screen were not stored merely by showing the page.
        IniFile ini;
        for (const char *key : {"XSFS", "XSNR1", "XSNR2", "XSNR3"})
            EXPECT_FALSE(ini.hasKey(QStringLiteral("Sys"), QString::fromUtf8(key))) << key;
    }
    // Changed: only what changed.
    w.trigger(QStringLiteral("N1Click"));
    page->form().RBXSFS_1->click();
    // The first amount stays checked while the third is added. That is why XSNR3 is stored below
    // and XSNR1 is not.
    page->form().CGXSNR_2->click();
    w.setActivePage(w.TabJMDH);
    {
        IniFile ini;
        EXPECT_EQ(ini.readInteger(QStringLiteral("Sys"), QStringLiteral("XSFS"), 0), 1);
        EXPECT_TRUE(ini.readBool(QStringLiteral("Sys"), QStringLiteral("XSNR3"), false));
        EXPECT_FALSE(ini.hasKey(QStringLiteral("Sys"), QStringLiteral("XSNR1")));
        EXPECT_FALSE(ini.hasKey(QStringLiteral("Sys"), QStringLiteral("XSNR2")));
    }
    // Read back on the next showing; the daily page keeps its own keys.
    w.trigger(QStringLiteral("N1Click"));
    EXPECT_TRUE(page->form().RBXSFS_1->isChecked());
    // Style 1 is lines and the third amount has index 2, so the series to show is 3 + 2 = 5.
    EXPECT_TRUE(page->chart()->series(5)->isVisible());
    w.trigger(QStringLiteral("NRXSTJClick"));
    DailyStatisticsPage *daily = DailyStatisticsPage::of(w);
    EXPECT_TRUE(daily->form().RBDAYXSFS_0->isChecked());
    // DAYXSNR1 was stored as false, which left no amount checked, so the page checks the first box
    // itself.
    EXPECT_TRUE(daily->form().CGDAYXSNR_0->isChecked());
    w.setActivePage(w.TabJMDH);
    IniFile ini;
    // The correction counts as a change: once the page has been left, the stored false has become
    // true.
    EXPECT_TRUE(ini.readBool(QStringLiteral("Sys"), QStringLiteral("DAYXSNR1"), false));
}

TEST_F(StatisticsTest, WithoutTheStatisticsRightNoPageOpens)
{
    // This person holds one right, rkright, which does not open the statistics pages.
    addStaff(QStringLiteral("u1"), QStringLiteral("小王"), {QStringLiteral("rkright")});
    TFrm_shopmanage &w = open(QStringLiteral("u1"));
    for (const char *handler : {"N1Click", "NRXSTJClick", "N2Click", "NKHXSTJClick"}) {
        // Cleared on each pass, so that the text checked below comes from this handler and not
        // from the one before.
        ui->clear();
        w.trigger(QString::fromUtf8(handler));
        EXPECT_EQ(ui->lastText(), QStringLiteral("对不起，您无此权限")) << handler;
        EXPECT_EQ(w.activePage(), w.TabJMDH);
    }
    // The entries have openers now.
    EXPECT_TRUE(w.form().SBXSTJ->isEnabled());
    EXPECT_TRUE(w.form().N42->isEnabled());
    EXPECT_TRUE(w.form().NKHXSTJ->isEnabled());
    EXPECT_TRUE(w.form().SBSZ->isEnabled());
}

TEST_F(StatisticsTest, StaffSharesFollowTheTotal)
{
    sale(QStringLiteral("2026-12-01 09:00:00"), 1, 300, QStringLiteral("小王"));
    sale(QStringLiteral("2026-12-02 09:00:00"), 1, 100, QStringLiteral("小李"));
    sale(QStringLiteral("2026-12-03 09:00:00"), 1, 500, QStringLiteral("小李"), QStringLiteral("000"), false); // open bill
    sale(QStringLiteral("2025-06-01 09:00:00"), 1, 50, QStringLiteral("小王"));
    sale(QStringLiteral("2025-06-02 09:00:00"), -1, -50, QStringLiteral("小李"));
    TFrm_shopmanage &w = openOn("N2Click");
    StaffStatisticsPage *page = StaffStatisticsPage::of(w);
    ListGrid *grid = page->grid();
    ASSERT_EQ(grid->rowCount(), 2);
    // Shares are looked up by name, so the test does not depend on the order of the rows.
    QMap<QString, QString> shares;
    for (int r = 0; r < 2; ++r)
        shares[grid->value(r, QStringLiteral("员工")).toString()] = grid->value(r, QStringLiteral("所占百分比")).toString();
    // 300 of 400 is 75% and 100 of 400 is 25%. The open bill's 500 and the lines of 2025 stay out
    // of the total.
    EXPECT_EQ(shares.value(QStringLiteral("小王")), QStringLiteral("75.00%"));
    EXPECT_EQ(shares.value(QStringLiteral("小李")), QStringLiteral("25.00%"));
    EXPECT_DOUBLE_EQ(grid->footerSum(1), 400);
    EXPECT_EQ(page->chart()->title(), QStringLiteral("2026年12月各员工销售成绩统计"));
    EXPECT_EQ(page->chart()->pie()->count(), 2);

    // June 2025 cancels out: every share is 100.00%; the person with returns is negative.
    const Ui::StaffStatisticsPage &f = page->form();
    typeInto(f.Com_peryear, QStringLiteral("2025"));
    typeInto(f.Com_permonth, QStringLiteral("6"));
    ASSERT_EQ(grid->rowCount(), 2);
    // 50 and -50 add up to a total of 0, by which no share can be divided, so a fixed text stands
    // in both rows.
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(grid->value(r, QStringLiteral("所占百分比")).toString(), QStringLiteral("100.00%"));

    // All years: the month box follows and is locked; the whole history is summed.
    typeInto(f.Com_peryear, salesstats::AllYears);
    EXPECT_EQ(f.Com_permonth->currentText(), QStringLiteral("所有月份"));
    EXPECT_FALSE(f.Com_permonth->isEnabled());
    // The sum is 300 + 100 + 50 - 50 = 400, the same as for December alone, because the two lines
    // of 2025 cancel out.
    EXPECT_DOUBLE_EQ(grid->footerSum(1), 400);
    EXPECT_EQ(page->chart()->title(), QStringLiteral("所有年年所有月份各员工销售成绩统计"));
    typeInto(f.Com_peryear, QStringLiteral("2025"));
    // Choosing a year unlocks the month box but does not reset it: it still reads 所有月份, as the
    // title below shows.
    EXPECT_TRUE(f.Com_permonth->isEnabled());
    EXPECT_EQ(page->chart()->title(), QStringLiteral("2025年所有月份各员工销售成绩统计"));
}

TEST_F(StatisticsTest, EachPersonsSumsOverAllYearsAreReadFromAnIndexAlone)
{
    sale(QStringLiteral("2026-12-01 09:00:00"), 1, 300, QStringLiteral("小王"), QStringLiteral("M1"));
    sale(QStringLiteral("2026-12-02 09:00:00"), 1, 100, QStringLiteral("小李"), QStringLiteral("M1"), false); // open bill
    // The data gives one row of 300 for both kinds: by staff 小李 has just an open bill and drops
    // out, by member both lines belong to M1 and the open one is not added.
    for (const salesstats::Person kind : {salesstats::Person::Staff, salesstats::Person::Member}) {
        // The statement as the engine got it, its plan asked for.
        StatementTrace trace;
        const QList<salesstats::PersonRow> rows = salesstats::personRows(kind, period::DateRange::all());
        // The trace is stopped right after the call, before the test runs SQL of its own, so the
        // single statement expected here is the one that personRows sent.
        const QStringList statements = trace.stop();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_DOUBLE_EQ(rows[0].amount, 300);
        ASSERT_EQ(statements.size(), 1);
        QSqlQuery plan = db::exec(QStringLiteral("EXPLAIN QUERY PLAN ") + statements[0]);
        QStringList steps;
        while (plan.next())
            steps << plan.value(3).toString();
        // SQLite gives one plan row per step, with its description in column 3. Grouping through a
        // temporary tree would add a second row.
        EXPECT_EQ(steps.size(), 1) << steps.join(QStringLiteral("; ")).toStdString(); // no sorting apart
        // A covering index holds each column the statement needs, so the table itself is not read.
        // A column added to the query but not to the index would fail here.
        EXPECT_TRUE(steps.value(0).contains(QStringLiteral("USING COVERING INDEX"))) << steps.join(QStringLiteral("; ")).toStdString();
    }
}

TEST_F(StatisticsTest, MemberChartNamesUnknownCustomersAndSwitchesStyle)
{
    sale(QStringLiteral("2026-12-01 09:00:00"), 1, 30, QStringLiteral("小王"), QStringLiteral("8001"));
    sale(QStringLiteral("2026-12-02 09:00:00"), 1, 10, QStringLiteral("小王"), QString());
    TFrm_shopmanage &w = openOn("NKHXSTJClick");
    MemberStatisticsPage *page = MemberStatisticsPage::of(w);
    EXPECT_EQ(w.activePage(), w.spSkinTabSheet9);
    EXPECT_EQ(page->grid()->rowCount(), 2);
    // The line saved with an empty customer gets this name in the chart, while 8001 appears under
    // its own text.
    EXPECT_TRUE(page->chart()->labels().contains(QStringLiteral("未知客户")));
    EXPECT_TRUE(page->chart()->labels().contains(QStringLiteral("8001")));
    EXPECT_EQ(page->chart()->title(), QStringLiteral("2026年12月会员销售统计"));
    // Bars at first; the pie on "饼状显示".
    EXPECT_TRUE(page->chart()->bars()->isVisible());
    EXPECT_FALSE(page->chart()->pie()->isVisible());
    page->form().SBKhxstjxsfs_1->click();
    EXPECT_FALSE(page->chart()->bars()->isVisible());
    EXPECT_TRUE(page->chart()->pie()->isVisible());
}

TEST_F(StatisticsTest, ChartOfManyMembersKeepsTheLargestAndSumsTheRest)
{
    // The hundred lines are inserted in one transaction and committed before the page opens and
    // reads them.
    db::Transaction t;
    for (int i = 1; i <= 100; ++i)
        sale(QStringLiteral("2026-12-01 09:00:00"), 1, i, QStringLiteral("小王"), QStringLiteral("M%1").arg(i));
    t.commit();
    TFrm_shopmanage &w = openOn("NKHXSTJClick");
    MemberStatisticsPage *page = MemberStatisticsPage::of(w);
    EXPECT_EQ(page->grid()->rowCount(), 100);
    const QStringList labels = page->chart()->labels();
    // The limit includes the closing 其他 entry, so one member fewer than ChartPersons is named. The
    // grid is not shortened and keeps all 100 rows.
    ASSERT_EQ(labels.size(), ChartPersons);
    EXPECT_EQ(labels.last(), QStringLiteral("其他"));
    EXPECT_TRUE(labels.contains(QStringLiteral("M100")));
    // contains() on a string list compares whole entries, so M100 does not pass for M1, the
    // smallest buyer.
    EXPECT_FALSE(labels.contains(QStringLiteral("M1")));
    double total = 0;
    for (double v : page->chart()->values())
        total += v;
    // Member i buys for i, and 1 + 2 + ... + 100 = 5050. A lower total would mean that the members
    // left out were dropped instead of summed under 其他.
    EXPECT_DOUBLE_EQ(total, 5050);
}

TEST_F(StatisticsTest, YearListsComeFromTheLinesOfEveryKind)
{
    sale(QStringLiteral("2025-06-01 09:00:00"), 1, 5, QStringLiteral("小王"), QStringLiteral("000"), false); // open lines count here
    sale(QStringLiteral("2023-01-01 00:00:00"), 1, 5);
    sale(QStringLiteral("2023-12-31 23:59:59"), 1, 5);
    sale(QStringLiteral("坏日期"), 1, 5);
    sale(QString(), 1, 5);
    // The two lines of 2023 give one entry, the years come out ascending though 2025 was inserted
    // first, and the unreadable and empty dates give none.
    EXPECT_EQ(salesstats::salesYears(), (QStringList{QStringLiteral("2023"), QStringLiteral("2025")}));
    purchase(QStringLiteral("2021-03-01"), 1, 1, 1);
    // yearsOf takes the table and the date column as arguments, so the same reading serves
    // purchases, whose 2021 stands apart from the sales years.
    EXPECT_EQ(salesstats::yearsOf(QStringLiteral("ypRk"), QStringLiteral("入库日期")), QStringList{QStringLiteral("2021")});
}

// The value axis marks whole numbers, each once: an empty chart or one of a few yuan spans a
// unit a mark at least, and a large one keeps its nice range.
TEST_F(StatisticsTest, TheValueAxisNamesEachWholeNumberOnce)
{
    const QStringList months{"1", "2", "3"};
    // atLeast is the largest value of each case, which the top of the axis has to reach.
    const struct {
        QList<double> net;
        double atLeast;
    } cases[] = {{{0, 0, 0}, 0}, {{0, 2, 1}, 2}, {{0, 12345, 300}, 12345}};
    for (const auto &c : cases) {
        TrendChartView trend;
        trend.setPoints(months, c.net, c.net, {0, 0, 0});
        const bool shown[3] = {true, true, true};
        trend.applyOptions(0, shown);
        PersonChartView persons;
        persons.setWithBars(true);
        persons.setPoints(months, c.net);
        for (QChart *chart : {trend.chart(), persons.chart()}) {
            const auto axes = chart->axes(Qt::Vertical);
            ASSERT_EQ(axes.size(), 1);
            const auto *axis = qobject_cast<QValueAxis *>(axes.first());
            ASSERT_TRUE(axis);
            // n marks enclose n - 1 steps, so this demands a step of at least 1. Five marks from 0
            // to 4 pass; five from 0 to 2 would stand at halves and repeat when written as whole
            // numbers.
            EXPECT_GE(axis->max() - axis->min(), axis->tickCount() - 1) << c.atLeast;
            EXPECT_GE(axis->max(), c.atLeast);
            // Zero has to lie on the axis even when all values are positive, so that a bar's
            // length stays in proportion to its amount.
            EXPECT_LE(axis->min(), 0);
        }
    }
}

namespace {

// The texts the chart draws: its marks and whatever else it writes.
QStringList drawnTexts(const QChartView &view)
{
    QStringList out;
    for (QGraphicsItem *item : view.scene()->items()) {
        // Items that are hidden, directly or through a parent, are skipped, so marks of a style
        // that is switched off are not taken for drawn ones.
        if (!item->isVisible())
            continue;
        // Neither text class derives from the other, so both are tried. The simple one is no
        // QObject, which rules out qobject_cast.
        if (auto *t = dynamic_cast<QGraphicsTextItem *>(item))
            out << t->toPlainText();
        else if (auto *s = dynamic_cast<QGraphicsSimpleTextItem *>(item))
            out << s->text();
    }
    return out;
}

}

// Each mark shows its point's value as the grid shows it, bars and lines alike, never the
// chart's own six digits ("30299.8") or its exponent form ("1.52803e+06").
TEST_F(StatisticsTest, ChartMarksShowTheValuesAsTheGridShowsThem)
{
    sale(QStringLiteral("2024-03-05 09:00:00"), 1, 30299.75);
    sale(QStringLiteral("2024-05-05 09:00:00"), 1, 1528028.80);
    sale(QStringLiteral("2024-06-06 09:00:00"), 1, 10.005);
    TFrm_shopmanage &w = openOn("N1Click");
    show();
    MonthlyStatisticsPage *page = MonthlyStatisticsPage::of(w);
    typeInto(page->form().Com_year, QStringLiteral("2024"));
    ListGrid *grid = page->grid();
    const QString march = grid->listModel()->displayText(2, 1), may = grid->listModel()->displayText(4, 1);
    EXPECT_EQ(march, QStringLiteral("30299.75"));
    EXPECT_EQ(may, QStringLiteral("1528028.8"));
    for (int style : {0, 1}) {
        SCOPED_TRACE(style);
        (style == 0 ? page->form().RBXSFS_0 : page->form().RBXSFS_1)->click();
        // Pending layout and paint events have to run before the scene is read, otherwise it may
        // still hold the texts of the other style.
        QCoreApplication::processEvents();
        const QStringList marks = page->chart()->markTexts();
        // There is a mark for each month, also for those without sales, so marks and grid rows
        // share one index: 2 is March and 4 is May.
        ASSERT_EQ(marks.size(), 12);
        EXPECT_EQ(marks.value(2), march);
        EXPECT_EQ(marks.value(4), may);
        const QStringList drawn = drawnTexts(*page->chart());
        EXPECT_TRUE(drawn.contains(march)) << drawn.join(' ').toStdString();
        EXPECT_TRUE(drawn.contains(may));
        // The search covers all the drawn texts, axis labels included, so an exponent anywhere in
        // the chart fails the test.
        for (const QString &text : drawn)
            EXPECT_FALSE(text.contains(QLatin1Char('e')) || text == QStringLiteral("30299.8")) << text.toStdString();
    }

    // The daily page shows at most two decimals, and so do its marks.
    w.trigger(QStringLiteral("NRXSTJClick"));
    DailyStatisticsPage *daily = DailyStatisticsPage::of(w);
    typeInto(daily->form().comdayyear, QStringLiteral("2024"));
    typeInto(daily->form().comdaymonth, QStringLiteral("6"));
    QCoreApplication::processEvents();
    const QString sixth = daily->grid()->listModel()->displayText(5, 1);
    // Row 5 is the 6th of June, whose 10.005 is shown as 10.01.
    EXPECT_EQ(sixth, QStringLiteral("10.01"));
    EXPECT_EQ(daily->chart()->markTexts().value(5), sixth);
    EXPECT_TRUE(drawnTexts(*daily->chart()).contains(sixth));
}

// Lines without a customer make one group whether the customer is NULL or empty; the chart
// gives every row a bar of its own, named after its row, also when two names read alike.
TEST_F(StatisticsTest, EmptyCustomersMakeOneGroupAndEveryRowKeepsItsBar)
{
    // A default QVariant is bound as NULL and the empty literal as an empty string. The rows are
    // inserted directly so that these two cases stay distinct in the table.
    for (const auto &[customer, amount] : {std::pair<QVariant, double>{QVariant(), 100}, {QStringLiteral(""), 50}, {QStringLiteral("M1"), 30}})
        db::exec(QStringLiteral("INSERT INTO ypck (商品大类, 商品名称, 商品规格, 商品编码, 出库数量, 合计, 客户, 出库人, 出库日期, 是否出库) "
                                "VALUES ('饮料', '绿茶', '500ml', 'C1', 1, ?, ?, '小王', '2026-12-01 09:00:00', 1)"),
                 {amount, customer});
    TFrm_shopmanage &w = openOn("NKHXSTJClick");
    show();
    MemberStatisticsPage *page = MemberStatisticsPage::of(w);
    ListGrid *grid = page->grid();
    ASSERT_EQ(grid->rowCount(), 2);
    // Should the lookup by an empty name find nothing, row 0 is tried instead, and the next check
    // confirms that its customer is indeed empty.
    const int empty = grid->rowOf(QStringLiteral("会员"), QString()) >= 0 ? grid->rowOf(QStringLiteral("会员"), QString()) : 0;
    EXPECT_EQ(grid->value(empty, QStringLiteral("会员")).toString(), QString());
    // NULL's 100 and the empty string's 50 fall into one group of 150; with M1's 30 the footer
    // gives 180.
    EXPECT_DOUBLE_EQ(grid->value(empty, QStringLiteral("销售金额")).toDouble(), 150);
    EXPECT_DOUBLE_EQ(grid->footerSum(1), 180);
    EXPECT_EQ(page->chart()->labels(), (QStringList{"未知客户", "M1"}));

    // Two names that read alike (as two empty customers did) and a third member: three bars.
    PersonChartView chart;
    chart.setWithBars(true);
    chart.setPoints({QStringLiteral("未知客户"), QStringLiteral("未知客户"), QStringLiteral("M1")}, {100, 50, 30});
    const QStringList categories = chart.categories();
    ASSERT_EQ(categories.size(), 3);
    // Qt's category axis does not hold the same text twice, so names that read alike differ by
    // zero-width spaces. Removing those from copies gives back what the operator sees.
    const QStringList read = {QString(categories[0]).remove(QChar(0x200B)), QString(categories[1]).remove(QChar(0x200B)),
                              QString(categories[2]).remove(QChar(0x200B))};
    EXPECT_EQ(read, (QStringList{"未知客户", "未知客户", "M1"}));
    EXPECT_EQ(chart.bars()->barSets().first()->count(), 3);
    // M1's 30 at index 2 shows that the bars line up with their names. Had the two equal names
    // been merged, it would have moved forward by one.
    EXPECT_DOUBLE_EQ(chart.bars()->barSets().first()->at(2), 30);

    // The pie's legend stands at the bottom, as the bars' does; its marks give each share as
    // the grid does.
    page->form().SBKhxstjxsfs_1->click();
    EXPECT_EQ(page->chart()->chart()->legend()->alignment(), Qt::AlignBottom);
    ASSERT_EQ(page->chart()->pie()->count(), 2);
    EXPECT_EQ(page->chart()->pie()->slices().at(0)->label(), QStringLiteral("未知客户 ") + grid->value(empty, QStringLiteral("所占百分比")).toString());
    // 150 of 180 is 83.33%. The check above compares the label with the grid's text, and this one
    // pins the figure, so the two cannot be wrong together.
    EXPECT_EQ(page->chart()->pie()->slices().at(0)->label(), QStringLiteral("未知客户 83.33%"));
}
