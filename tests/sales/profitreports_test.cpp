#include "core/Udjdy.h"
#include "platform/settings.h"
#include "sales/Ukcdd.h"
#include "sales/customerprofitpage.h"
#include "sales/staffperformancepage.h"
#include "salesfixture.h"
#include "widgets/listgrid.h"
#include "widgets/rowdetail.h"
#include "widgets/staffcombo.h"
#include "ui_customerprofitpage.h"
#include "ui_staffperformancepage.h"
#include "support/templates.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

class ProfitReportTest : public SalesTest {
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        addStaff("wang", "小王", {"splrright"});
        // December 2026: tea bought at 3 (and at 2 in November), sold by 小王 to member 001 and
        // by the super user to the walk-in card; member 002 only took a gift; a cup given that
        // was never bought nor sold this month.
        purchase(Tea, 10, 20, "2026-11-05");
        purchase(Tea, 10, 30, "2026-12-03");
        sale(Tea, 4, 40, "2026-12-05 11:00:00", "001", "小王");
        sale(Tea, -1, -10, "2026-12-06 09:00:00", "001", "小王"); // a return
        sale(Tea, 3, 30, "2026-12-06 11:00:00", "000", "超级用户");
        gift(Tea, 2, "2026-12-07", "002", "小王");
        gift(Cup, 1, "2026-12-08", "001", "超级用户");
        sale(Tea, 5, 50, "2026-11-20", "001", "小王"); // last month
        db::exec("INSERT INTO HYXX (PeoHYcode, PeoHYname, PeoTel) VALUES ('002', '周二', '555')");
    }
    static int rowOf(const ListGrid &g, const QString &field, const QString &value) { return g.rowOf(field, value); }
};

}

TEST_F(ProfitReportTest, CustomerProfitThisMonthWithGiftsReturnsAndTheDetailUnderTheRow)
{
    open();
    window->trigger("MenuKHLRClick");
    CustomerProfitPage &p = *CustomerProfitPage::of(*window);
    EXPECT_EQ(window->activePage(), window->TabSheetKHLR);
    ListGrid &m = p.master();
    ASSERT_EQ(m.rowCount(), 3);
    EXPECT_EQ(p.form().LabKHLR->text(), "12月会员利润");
    EXPECT_EQ(m.listModel()->headerData(m.column("销售金额合计"), Qt::Horizontal).toString(), "12月销售金额合计");
    // Ordered by profit, highest first: the walk-in card (30 - 9), member 001 (30 - 9), 002 (-6).
    const int member = rowOf(m, "会员卡号", "001"), walkIn = rowOf(m, "会员卡号", "000"), giftOnly = rowOf(m, "会员卡号", "002");
    EXPECT_EQ(giftOnly, 2);
    EXPECT_DOUBLE_EQ(m.value(member, "销售数量合计").toDouble(), 4); // 4 - 1 + the cup
    EXPECT_DOUBLE_EQ(m.value(member, "销售金额合计").toDouble(), 30);
    EXPECT_DOUBLE_EQ(m.value(member, "销售成本").toDouble(), 9);  // the cup has no cost this month
    EXPECT_DOUBLE_EQ(m.value(member, "客户利润").toDouble(), 21);
    EXPECT_EQ(m.value(member, "会员姓名").toString(), "林小满");
    EXPECT_DOUBLE_EQ(m.value(walkIn, "客户利润").toDouble(), 21);
    EXPECT_DOUBLE_EQ(m.value(giftOnly, "销售金额合计").toDouble(), 0);
    EXPECT_DOUBLE_EQ(m.value(giftOnly, "客户利润").toDouble(), -6);
    EXPECT_EQ(m.value(giftOnly, "联系电话").toString(), "555");
    EXPECT_EQ(m.footerText(0), "合计");
    EXPECT_DOUBLE_EQ(m.footerSum(m.column("客户利润")), 36);

    // "+" on the member's row: its lines, newest first, the gift at amount 0 without a cost.
    p.rows().expand(member);
    ListGrid &d = p.detail();
    ASSERT_EQ(d.rowCount(), 3);
    EXPECT_EQ(d.value(0, "商品名称").toString(), "杯子");
    EXPECT_TRUE(d.value(0, "销售成本").isNull());
    EXPECT_DOUBLE_EQ(d.value(0, "出货合计").toDouble(), 0);
    EXPECT_DOUBLE_EQ(d.value(1, "利润").toDouble(), -7); // the return: -10 less -3
    EXPECT_EQ(d.value(1, "出货人").toString(), "小王");
    EXPECT_DOUBLE_EQ(d.footerSum(d.column("出货数量")), 4);
    EXPECT_DOUBLE_EQ(d.footerSum(d.column("利润")), 21);
}

TEST_F(ProfitReportTest, CardAndHandlerFiltersAllTimeUnderTheWaitBoxAndRights)
{
    open();
    window->trigger("MenuKHLRClick");
    CustomerProfitPage &p = *CustomerProfitPage::of(*window);
    const Ui::CustomerProfitPage &f = p.form();
    QTest::keyClick(f.DGkhlr, Qt::Key_F5);
    EXPECT_FALSE(f.PaneLfindKHLR->isHidden());
    f.timeFilter->button(period::Kind::All)->click();
    f.Com_khKHLR->setEditText("001");
    EXPECT_EQ(f.COM_KHKHLRxm->text(), "会员姓名：林小满");
    f.Com_CHRKHLR->setEditText("小王");
    QTest::keyClick(f.Com_productClassKHLR, Qt::Key_F5);
    EXPECT_TRUE(f.PaneLfindKHLR->isHidden());
    EXPECT_EQ(f.LabKHLR->text(), "出货人:小王客户:001所有时间会员利润");
    ASSERT_EQ(p.master().rowCount(), 1);
    EXPECT_DOUBLE_EQ(p.master().value(0, "销售金额合计").toDouble(), 80); // November too; not the cup (not 小王's)

    // "全部客户利润(F6)": every card over all time, whatever the boxes hold.
    QTest::keyClick(f.DGkhlr, Qt::Key_F6);
    EXPECT_EQ(p.master().rowCount(), 3);
    EXPECT_EQ(window->PeriodCaption, "所有时间");
    ASSERT_NE(instances::existing<TFrmKCDD>(), nullptr); // the wait box was shown, and is hidden again
    EXPECT_TRUE(instances::existing<TFrmKCDD>()->isHidden());

    // A month that is no month leaves the result.
    QTest::keyClick(f.DGkhlr, Qt::Key_F5);
    f.timeFilter->button(period::Kind::Month)->click();
    f.timeFilter->monthOrYearBox()->setEditText("x");
    f.btnCXKHLR->click();
    EXPECT_EQ(ui->lastText(), "月份输入有误,应为1到12的数字！");
    EXPECT_EQ(p.master().rowCount(), 3);

    // Without the profit right nothing opens.
    addStaff("li", "小李", {"kcright"});
    open("li");
    window->trigger("MenuKHLRClick");
    EXPECT_EQ(ui->lastText(), "对不起，您无此权限");
    EXPECT_NE(window->activePage(), window->TabSheetKHLR);
}

TEST_F(ProfitReportTest, StaffPerformanceGroupsByHandlerWithGiftsUnderTheirHandler)
{
    open("wang");
    window->trigger("MenuYGLRClick");
    StaffPerformancePage &p = *StaffPerformancePage::of(*window);
    EXPECT_EQ(window->activePage(), window->TabSheetYGLR);
    ListGrid &m = p.master();
    ASSERT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.value(0, "员工").toString(), "超级用户"); // by handler, descending
    EXPECT_EQ(m.value(0, "员工名").toString(), "超级用户");
    EXPECT_EQ(m.value(1, "员工名").toString(), "小王");
    EXPECT_DOUBLE_EQ(m.value(1, "销售数量合计").toDouble(), 5); // 4 - 1 + 2 given
    EXPECT_DOUBLE_EQ(m.value(1, "员工利润").toDouble(), 30 - 15);
    EXPECT_EQ(p.form().LabYGLR->text(), "12月员工销售业绩(利润)");
    EXPECT_EQ(m.listModel()->headerData(m.column("员工利润"), Qt::Horizontal).toString(), "12月员工业绩(利润)");
    p.rows().expand(1);
    EXPECT_EQ(p.detail().rowCount(), 3);
    EXPECT_EQ(p.detail().value(0, "客户").toString(), "002");

    // The customer box narrows each handler's rows to the customers containing the text.
    const Ui::StaffPerformancePage &f = p.form();
    f.BTFindYGLR->click();
    EXPECT_GE(f.Com_KhYGLR->findText("000"), 0);
    f.Com_KhYGLR->setEditText("002");
    f.btnCXYGLR->click();
    ASSERT_EQ(m.rowCount(), 1);
    EXPECT_DOUBLE_EQ(m.value(0, "员工利润").toDouble(), -6);
    EXPECT_EQ(f.LabYGLR->text(), "客户:00212月员工销售业绩(利润)");
}

TEST_F(ProfitReportTest, BothReportsPrintWithTheirTemplatesAndNamedObjects)
{
    ASSERT_TRUE(copyShippedTemplates(folder.path(), {"KHLR.chm", "YGLR.chm"}));
    Tfpreview::resetInstance();
    open();
    window->iniFile().writeString("Sys", "top1", "小铺");
    window->iniFile().writeString("Sys", "top2", "123");
    QString printed;
    int pdfs = 0;
    ui->dialogs["ReportPreview"] = [&](QDialog &) {
        printed = fpreview().PrepareReport(fpreview().RMReport1).plainText();
        EXPECT_TRUE(fpreview().ExportPdf(fpreview().RMReport1, file(QString("report%1.pdf").arg(++pdfs))));
        return int(QDialog::Rejected);
    };
    window->trigger("MenuKHLRClick");
    QTest::keyClick(CustomerProfitPage::of(*window)->form().DGkhlr, Qt::Key_F9);
    for (const char *text : {"小铺12月会员利润", "电话：123", "卡号：001", "乌龙茶", "开单人：超级用户"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(text))) << text << "\n" << printed.toStdString();
    window->trigger("MenuYGLRClick");
    QTest::keyClick(StaffPerformancePage::of(*window)->form().DGYGLR, Qt::Key_F9);
    for (const char *text : {"小铺12月员工销售业绩(利润)", "员工：小王", "杯子"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(text))) << text << "\n" << printed.toStdString();
    EXPECT_EQ(pdfs, 2);
    EXPECT_TRUE(QFileInfo(file("report2.pdf")).size() > 1000);
    Tfpreview::resetInstance();
}

// The staff report marks its profit column as sorted down, as the customer report does; its
// goods boxes list what was bought and choose nothing by themselves.
TEST_F(ProfitReportTest, StaffProfitTitleShowsTheDownMarkerAndTheGoodsBoxesChooseNothing)
{
    open("wang");
    window->trigger("MenuYGLRClick");
    StaffPerformancePage &p = *StaffPerformancePage::of(*window);
    const QHeaderView *h = p.master().horizontalHeader();
    EXPECT_EQ(h->sortIndicatorSection(), p.master().column("员工利润"));
    EXPECT_EQ(h->sortIndicatorOrder(), Qt::DescendingOrder);

    const Ui::StaffPerformancePage &f = p.form();
    f.BTFindYGLR->click();
    const int at = f.Com_productClassYGLR->findText(Tea.category);
    ASSERT_GE(at, 0);
    f.Com_productClassYGLR->setCurrentIndex(at);
    Q_EMIT f.Com_productClassYGLR->activated(at);
    EXPECT_EQ(f.Com_productYGLR->count(), 1); // the names bought: tea only (cola never was)
    EXPECT_EQ(f.Com_productYGLR->itemText(0), Tea.name);
    EXPECT_EQ(f.Com_productYGLR->currentText(), "");
    f.btnCXYGLR->click();
    ASSERT_EQ(p.master().rowCount(), 2); // the whole class, both handlers
}
