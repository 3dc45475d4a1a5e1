// The prints of the sales page and of the stock and profit page: the list report and the slip
// of the listed or selected lines with the customer's debts, and the stock report's titles.
#include "goods/printsfixture.h"
#include "sales/registration_profit.h"
#include "sales/stockprofitpage.h"
#include "salespagefixture.h"
#include "ui_stockprofitpage.h"

#include <QAction>
#include <QRegularExpression>

namespace {

// These tests run the print commands of the sales page and the stock page and check what would
// have reached paper. Rows go straight into the tables before the window opens, so the page
// already lists them when it is shown. Each test then calls capturePreview and fires a button or
// menu action, after which shownTemplate holds the template's file name and printed holds the
// text. SetUp runs the inherited steps first and then registers the profit windows, which the
// stock report needs.
class SalesPrintsTest : public PrintsTest<SalesPageTest> {
protected:
    void SetUp() override
    {
        PrintsTest::SetUp();
        sales::registerProfitWindows();
    }
};

}

TEST_F(SalesPrintsTest, TheSlipOfTwoSelectedLinesOfACustomerWithThousandsOfLinesCountsTheOthersAsEarlierDebt)
{
    // 3000 issued lines of 大客户 each owing 1, one line not issued (it counts for nothing),
    // and another customer's.
    {
        // One transaction around the loop spares a commit for each of the 3000 inserts. The block
        // ends it before the next rows are written.
        db::Transaction tx;
        for (int i = 0; i < 3000; ++i)
            line("大客户", 1, 3, 1);
        tx.commit();
    }
    const qint64 pending = line("大客户", 1, 3, 50);
    // line() writes each row as issued, so the flag has to be cleared afterwards. Counted by
    // mistake, its 50 would lift the total debt from 3000 to 3050.
    db::exec("UPDATE ypck SET 是否出库 = 0 WHERE ID = ?", {pending});
    line("别家", 1, 9, 9);
    SalesPage &p = openSales();
    capturePreview();
    ListGrid *g = list(p).DBGridEh2;
    const int first = g->rowOf("客户", "大客户");
    g->selectRow(first + 1, false);
    // The true keeps the row chosen before it, so two rows are selected. Which two does not
    // matter, as each line of this customer owes 1.
    g->selectRow(first + 2, true);
    commands(p).MenuItem7->trigger();
    EXPECT_EQ(shownTemplate, "XSDJ.chm");
    EXPECT_TRUE(printed.contains("商品销售单")) << qPrintable(printed);
    EXPECT_EQ(printed.count("清心绿茶"), 2) << qPrintable(printed);
    // 3000 issued lines owing 1 each make 3000, and the two on the slip leave 2998 as earlier
    // debt.
    EXPECT_TRUE(printed.contains(QRegularExpression("上次欠款：\\s*2998"))) << qPrintable(printed);
    EXPECT_TRUE(printed.contains(QRegularExpression("累计欠款：\\s*3000"))) << qPrintable(printed);
    // The page is ready for the next entry after the print.
    EXPECT_EQ(entry(p).CEdit_productcount->text(), "1");
}

TEST_F(SalesPrintsTest, TheReportsOfTheSaleAndReturnListsAndTheDesignerOnTheSlip)
{
    line("老王", 2, 774, 0);
    line("老王", -1, -333, 0);
    SalesPage &p = openSales();
    capturePreview();
    commands(p).cButton_spint->click();
    EXPECT_EQ(shownTemplate, "xsbb.chm");
    EXPECT_TRUE(printed.contains("销售出货报表")) << qPrintable(printed);
    EXPECT_TRUE(printed.contains("774")) << qPrintable(printed);
    EXPECT_FALSE(printed.contains("333")) << qPrintable(printed);

    window->trigger("MenuItem4Click");
    commands(p).N5->trigger();
    EXPECT_EQ(shownTemplate, "xsthbb.chm");
    EXPECT_TRUE(printed.contains("销售退货报表")) << qPrintable(printed);
    EXPECT_TRUE(printed.contains("333")) << qPrintable(printed);

    bool designed = false;
    // This stands in for the designer dialog: it notes which template the preview report has
    // loaded at that moment and returns Rejected, so the dialog ends as cancelled.
    ui->dialogs["TemplateDesigner"] = [&](QDialog &) {
        designed = QFileInfo(fpreview().RMReport1.fileName()).fileName() == "XSTHDJ.chm";
        return int(QDialog::Rejected);
    };
    commands(p).spSkinButton17->click();
    EXPECT_TRUE(designed);
    // The tools menu's designer entry opens on the page's slip too.
    designed = false;
    window->form().N27->trigger();
    EXPECT_TRUE(designed);

    // A missing template is named.
    QFile::remove(file("xsthbb.chm"));
    ui->clear();
    // The return list is still showing, so the button that printed xsbb.chm at first now asks for
    // the deleted xsthbb.chm.
    commands(p).cButton_spint->click();
    EXPECT_TRUE(messages().join("|").contains("xsthbb.chm")) << qPrintable(messages().join("|"));
}

TEST_F(SalesPrintsTest, TheStockReportCarriesThePeriodInItsTitlesAndPrintsTheSelectedGoods)
{
    db::exec("INSERT INTO ypRk (商品大类, 商品名称, 商品规格, 商品编码, 入库数量, 入库单价, 合计, 入库日期) "
             "VALUES ('饮料', '清心绿茶', '500ML', ?, 7, 2, 14, '2026-12-01')",
             {TeaCode});
    TFrm_shopmanage &w = open();
    w.trigger("SBKCCKClick");
    StockProfitPage *page = StockProfitPage::of(w);
    ASSERT_NE(page, nullptr);
    capturePreview();
    // A click on a disabled button does nothing, so this stops the test here instead of at a
    // puzzling template mismatch.
    ASSERT_TRUE(page->form().spSkinButton9->isEnabled());
    page->form().spSkinButton9->click();
    EXPECT_EQ(shownTemplate, "kcck.chm");
    EXPECT_TRUE(printed.contains("库存查看报表")) << qPrintable(printed);
    EXPECT_TRUE(printed.contains(w.PeriodCaption)) << qPrintable(printed);
    EXPECT_TRUE(printed.contains("清心绿茶")) << qPrintable(printed);
    // A two-line title is broken with a carriage return and prints on two lines.
    report::Report &r = fpreview().RMReport1;
    EXPECT_EQ(r.text("kcs"), w.PeriodCaption + QChar(13) + "库存数");
    const report::PreparedReport prepared = fpreview().PrepareReport(r);
    const QList<const report::PreparedItem *> titles = prepared.itemsOf("kcs");
    ASSERT_FALSE(titles.isEmpty());
    EXPECT_EQ(titles.front()->text, w.PeriodCaption + "\n库存数");
}

TEST_F(SalesPrintsTest, AnOlderSalesReportTitledHeJiYiFuIsCorrectedInItsFileBeforeItShows)
{
    line("老王", 2, 774, 0);
    QFile f(file("xsbb.chm"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(f.readAll());
    f.close();
    // replace() changes nothing when the passage is absent, and the test would then pass without
    // having tried the correction.
    ASSERT_TRUE(text.contains("[text Memo9]\nband = Footer1\nrect = 0 0 29 7\ntext = 合计\n"));
    text.replace("[text Memo9]\nband = Footer1\nrect = 0 0 29 7\ntext = 合计\n", "[text Memo9]\nband = Footer1\nrect = 0 0 29 7\ntext = 合计已付\n");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
    f.close();

    SalesPage &p = openSales();
    capturePreview();
    commands(p).cButton_spint->click();
    EXPECT_EQ(shownTemplate, "xsbb.chm");
    EXPECT_FALSE(printed.contains("合计已付")) << qPrintable(printed);
    // A fresh report read from disk shows that the corrected title was saved, not just changed in
    // the loaded copy.
    report::Report stored;
    ASSERT_TRUE(stored.loadFromFile(file("xsbb.chm")));
    EXPECT_EQ(stored.text("Memo9"), "合计");
}
