// The purchase page's prints: the list report and the slip of the listed or selected lines,
// with the supplier's debts and the purchase prices hidden from a barred operator.
#include "printsfixture.h"
#include "purchasefixture.h"

#include <QRegularExpression>

namespace {

class ListPrintsTest : public PrintsTest<PurchaseTest> {
protected:
    void SetUp() override
    {
        PrintsTest::SetUp();
        Clock::setNow(QDateTime(QDate(2026, 12, 5), QTime(10, 0)));
    }

    ListGrid *grid(PurchasePage &p) { return list(p).DBGridEh1; }
};

}

TEST_F(ListPrintsTest, TheSlipOfTwoSelectedLinesCountsTheSuppliersOtherLinesAsEarlierDebt)
{
    // Ten lines of 老供货商, each owing 10; two more of another supplier.
    for (int i = 0; i < 10; ++i)
        line("老供货商", 1, 30, 20, QString("2026-12-0%1").arg(1 + i % 4));
    line("别家", 1, 50, 0);
    PurchasePage &p = openPage();
    capturePreview();
    ListGrid *g = grid(p);
    ASSERT_EQ(g->rowCount(), 11);
    const int first = g->rowOf("供货商", "老供货商");
    g->selectRow(first, false);
    g->selectRow(first + 1, true);
    commands(p).MenuItem7->trigger();
    EXPECT_EQ(shownTemplate, "CGDJ.chm");
    EXPECT_TRUE(printed.contains("商品采购单")) << qPrintable(printed);
    // Two lines printed: the earlier debt is the eight other lines, the accumulated all ten.
    EXPECT_EQ(printed.count("清心绿茶"), 2) << qPrintable(printed);
    EXPECT_TRUE(printed.contains(QRegularExpression("上次欠款：\\s*80"))) << qPrintable(printed);
    EXPECT_TRUE(printed.contains(QRegularExpression("累计欠款：\\s*100"))) << qPrintable(printed);
}

TEST_F(ListPrintsTest, TheReportOfAllListedLinesAndTheReturnReportHidePricesFromABarredOperator)
{
    addStaff("cg", "小采", {"rkright", "cgdjright"});
    line("老供货商", 2, 774, 774);
    line("老供货商", -1, -333, -333);
    PurchasePage &p = openPage("cg");
    capturePreview();
    commands(p).cgprint->click();
    EXPECT_EQ(shownTemplate, "cgbb.chm");
    EXPECT_TRUE(printed.contains("采购进货报表")) << qPrintable(printed);
    EXPECT_TRUE(printed.contains("青山老窖") || printed.contains("清心绿茶")) << qPrintable(printed);
    EXPECT_FALSE(printed.contains("774") || printed.contains("387")) << qPrintable(printed);

    window->trigger("MenuItem2Click"); // the return page
    printed.clear();
    commands(p).N5->trigger();
    EXPECT_EQ(shownTemplate, "cgthbb.chm");
    EXPECT_FALSE(printed.contains("333")) << qPrintable(printed);
}

TEST_F(ListPrintsTest, TheDesignerOpensOnThePagesSlip)
{
    line("老供货商", 1, 30, 20);
    PurchasePage &p = openPage();
    QString designed;
    ui->dialogs["TemplateDesigner"] = [&](QDialog &) {
        designed = QFileInfo(fpreview().RMReport1.fileName()).fileName();
        return int(QDialog::Rejected);
    };
    commands(p).N27->trigger();
    EXPECT_EQ(designed, "CGDJ.chm");
}

// The debts on the slip are the sums of the stored debts to their last decimal.
TEST_F(ListPrintsTest, TheSlipsDebtsAreTheExactSumsOfTheStoredDebts)
{
    line("老供货商", 1, 12345678.9, 0);
    line("老供货商", 1, 0.00001, 0);
    PurchasePage &p = openPage();
    capturePreview();
    ListGrid *g = grid(p);
    const int small = g->rowOf("合计", 0.00001);
    ASSERT_GE(small, 0);
    g->selectRow(small, false);
    commands(p).MenuItem7->trigger();
    EXPECT_TRUE(printed.contains(QRegularExpression("上次欠款：\\s*12345678.9\\s"))) << qPrintable(printed);
    EXPECT_TRUE(printed.contains(QRegularExpression("累计欠款：\\s*12345678.90001\\s"))) << qPrintable(printed);
}
