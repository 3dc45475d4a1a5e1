#include "sales/stockprofitpage.h"
#include "salesfixture.h"
#include "platform/settings.h"
#include "widgets/listgrid.h"
#include "widgets/periodfilter.h"
#include "widgets/staffcombo.h"
#include "ui_stockprofitpage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

class StockPageTest : public SalesTest {
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        // 2026-12-12 is today. Tea: 10 bought in November at 2, 10 in December at 3; sold 4 to
        // member 001 by 小王 and 3 to the walk-in card by the super user; 1 given.
        purchase(Tea, 10, 20, "2026-11-05 10:00:00");
        purchase(Tea, 10, 30, "2026-12-03 10:00:00");
        sale(Tea, 4, 40, "2026-12-05 11:00:00", "001", "小王");
        sale(Tea, 3, 30, "2026-12-06 11:00:00");
        gift(Tea, 1, "2026-12-07");
        // Cola: bought last year, one left.
        purchase(Cola, 2, 10, "2025-03-01");
        sale(Cola, 1, 8, "2025-03-02");
    }

    StockProfitPage &page(const QString &handler = "SBKCLRClick", const QString &login = "超级用户")
    {
        TFrm_shopmanage &w = open(login);
        w.trigger(handler);
        return *StockProfitPage::of(w);
    }
    static QVariant cell(const StockProfitPage &p, const GoodsKey &k, const QString &field)
    {
        const int row = p.grid().rowOf("商品编码", k.code);
        return row < 0 ? QVariant() : p.grid().value(row, field);
    }
    static QString title(const StockProfitPage &p, const QString &field)
    {
        return p.grid().listModel()->headerData(p.grid().column(field), Qt::Horizontal).toString();
    }
};

}

TEST_F(StockPageTest, ProductProfitOpensOnAllGoodsThisMonthWithTitlesAndFooters)
{
    StockProfitPage &p = page();
    EXPECT_EQ(window->activePage(), window->spSkinTabSheet3);
    EXPECT_FALSE(window->StockViewMode);
    EXPECT_EQ(window->PeriodCaption, "12月");
    EXPECT_EQ(window->PersonCaption, "");
    ASSERT_EQ(p.grid().rowCount(), 2); // all goods: cola too, though it did not move this month
    EXPECT_DOUBLE_EQ(cell(p, Tea, "进货数量").toDouble(), 10);
    EXPECT_DOUBLE_EQ(cell(p, Tea, "出货数量").toDouble(), 7);
    EXPECT_DOUBLE_EQ(cell(p, Tea, "赠送数量").toDouble(), 1);
    EXPECT_DOUBLE_EQ(cell(p, Tea, "销售成本").toDouble(), 24);  // 3 a piece this month, 8 pieces
    EXPECT_DOUBLE_EQ(cell(p, Tea, "利润").toDouble(), 46);
    EXPECT_DOUBLE_EQ(cell(p, Tea, "累计销售成本").toDouble(), 20); // 2.5 over all time
    EXPECT_EQ(cell(p, Tea, "利润率").toString(), " 71.4%");
    EXPECT_DOUBLE_EQ(cell(p, Tea, "当前库存数").toDouble(), 12);
    EXPECT_DOUBLE_EQ(cell(p, Tea, "当前库存金额").toDouble(), 30);
    EXPECT_TRUE(cell(p, Cola, "进货数量").isNull()); // no rows this month: empty, not 0
    EXPECT_DOUBLE_EQ(cell(p, Cola, "利润").toDouble(), 0);
    EXPECT_EQ(title(p, "出货数量"), "销售统计|12月出货数");
    EXPECT_EQ(title(p, "累计利润"), "利润统计|累计利润");
    EXPECT_EQ(p.grid().footerText(p.grid().column("商品大类")), "合计");
    EXPECT_DOUBLE_EQ(p.grid().footerSum(p.grid().column("当前库存数")), 13);
    EXPECT_FALSE(p.grid().isColumnHidden(p.grid().column("利润")));
    // The sales cost columns follow XSCB (off by default).
    EXPECT_TRUE(p.grid().isColumnHidden(p.grid().column("销售成本")));
    p.form().RBXSCB->click();
    EXPECT_FALSE(p.grid().isColumnHidden(p.grid().column("销售成本")));
    EXPECT_TRUE(IniFile().readBool("Sys", "XSCB", false));
    // The toolbar entries are enabled.
    EXPECT_TRUE(window->form().SBKCCK->isEnabled());
    EXPECT_TRUE(window->form().MenuSPLR->isEnabled());
}

TEST_F(StockPageTest, StockViewHidesMoneyAndTheRightsAreChecked)
{
    addStaff("s1", "小王", {"kcright"});
    StockProfitPage &p = page("SBKCCKClick", "s1");
    EXPECT_TRUE(window->StockViewMode);
    EXPECT_TRUE(p.grid().isColumnHidden(p.grid().column("利润")));
    EXPECT_TRUE(p.grid().isColumnHidden(p.grid().column("当前库存金额")));
    EXPECT_FALSE(p.grid().isColumnHidden(p.grid().column("当前库存数")));
    EXPECT_TRUE(p.form().btKHLR->isHidden());
    EXPECT_EQ(p.form().spSkinGroupBox19->title(), "库存查看");
    EXPECT_TRUE(ui->shown.isEmpty());
    // Product profit needs its own right.
    window->trigger("SBKCLRClick");
    EXPECT_EQ(ui->lastText(), "对不起，您无此权限");
    EXPECT_TRUE(window->StockViewMode);
}

TEST_F(StockPageTest, MemberAndHandlerFiltersNarrowOnlyTheirSums)
{
    StockProfitPage &p = page();
    const Ui::StockProfitPage &f = p.form();
    QTest::keyClick(p.form().DBGridEh3, Qt::Key_F5);
    ASSERT_TRUE(f.PanelFind->isVisible() || !f.PanelFind->isHidden());
    f.Com_Kh2->setText("001");
    EXPECT_EQ(f.COM_KHXM->text(), "会员姓名：林小满");
    f.Com_chr2->setEditText("小王");
    QTest::keyClick(f.Com_productClassXSTJ, Qt::Key_F6);
    EXPECT_TRUE(f.PanelFind->isHidden());
    EXPECT_EQ(window->PersonCaption, "001小王");
    ASSERT_EQ(p.grid().rowCount(), 1); // only goods the member bought in the period
    EXPECT_DOUBLE_EQ(cell(p, Tea, "出货数量").toDouble(), 4);
    EXPECT_DOUBLE_EQ(cell(p, Tea, "出货金额").toDouble(), 40);
    EXPECT_DOUBLE_EQ(cell(p, Tea, "赠送数量").toDouble(), 1);   // the cup of tea 小王 gave 001
    EXPECT_DOUBLE_EQ(cell(p, Tea, "销售成本").toDouble(), 15); // at the cost of all the month's sales: 3
    EXPECT_DOUBLE_EQ(cell(p, Tea, "当前库存数").toDouble(), 12);
    EXPECT_EQ(title(p, "利润"), "利润统计|001小王12月利润");

    // A card that is no member filters by containing the text.
    QTest::keyClick(p.form().DBGridEh3, Qt::Key_F5);
    f.Com_Kh2->setText("00");
    EXPECT_EQ(f.COM_KHXM->text(), "");
    f.Com_chr2->setEditText("");
    f.ButXstjFind->click();
    EXPECT_EQ(window->PersonCaption, "");
    EXPECT_DOUBLE_EQ(cell(p, Tea, "出货数量").toDouble(), 7);
}

TEST_F(StockPageTest, PeriodsStockBoxesAndBadInput)
{
    StockProfitPage &p = page();
    const Ui::StockProfitPage &f = p.form();
    f.BtnFindXSTJ->click();
    // A month that is no month: named, and the last result stays.
    p.findChild<QRadioButton *>(QString(), Qt::FindChildrenRecursively);
    f.timeFilter->button(period::Kind::Month)->click();
    f.timeFilter->monthOrYearBox()->setEditText("13");
    f.ButXstjFind->click();
    EXPECT_EQ(ui->lastText(), "月份输入有误,应为1到12的数字！");
    EXPECT_EQ(p.grid().rowCount(), 2);
    EXPECT_EQ(window->PeriodCaption, "12月");
    // November, December's neighbour: only tea moved, and its stock to the period end is 10.
    f.timeFilter->monthOrYearBox()->setEditText("11");
    f.ButXstjFind->click();
    EXPECT_EQ(window->PeriodCaption, "11月");
    ASSERT_EQ(p.grid().rowCount(), 1);
    EXPECT_DOUBLE_EQ(cell(p, Tea, "库存数").toDouble(), 10);
    EXPECT_DOUBLE_EQ(cell(p, Tea, "库存金额").toDouble(), 20);
    // A stock box lifts the activity rule: cola (stock 1) is back, tea too.
    f.BtnFindXSTJ->click();
    f.AKCCX0->setChecked(true);
    f.ButXstjFind->click();
    EXPECT_EQ(p.grid().rowCount(), 2);
    f.BtnFindXSTJ->click();
    f.AKCCX0->setChecked(false);
    f.AKCCX2->setChecked(true);
    f.ButXstjFind->click();
    EXPECT_EQ(p.grid().rowCount(), 0);
    // All time: the stock to the period end is the stock on hand.
    f.BtnFindXSTJ->click();
    f.AKCCX2->setChecked(false);
    f.timeFilter->button(period::Kind::All)->click();
    f.ButXstjFind->click();
    EXPECT_EQ(window->PeriodCaption, "所有时间");
    EXPECT_DOUBLE_EQ(cell(p, Tea, "库存数").toDouble(), 12);
    // The year shortcut from the bottom bar.
    QTest::keyClick(f.DBGridEh3, Qt::Key_F6);
    EXPECT_EQ(window->PeriodCaption, "2026年");
}

TEST_F(StockPageTest, TheAlarmPaintsStockBelowTheQuantityAndSavesTheOperatorsChoice)
{
    ASSERT_FALSE(QFile::exists(file("filename.ini")));
    StockProfitPage &p = page();
    const Ui::StockProfitPage &f = p.form();
    const auto colour = [&](const GoodsKey &k) {
        const int row = p.grid().rowOf("商品编码", k.code);
        return p.grid().listModel()->data(p.grid().listModel()->index(row, p.grid().column("商品名称")), Qt::ForegroundRole).value<QColor>();
    };
    // Cola has exactly 1: not below "1".
    EXPECT_FALSE(colour(Cola).isValid());
    f.EDKCSL->setText("2");
    EXPECT_EQ(colour(Cola), QColor(Qt::red));
    EXPECT_FALSE(colour(Tea).isValid());
    EXPECT_EQ(IniFile().readString("Sys", "kcsl"), "2");
    f.EDKCSL->setText("2x");
    EXPECT_EQ(ui->lastText(), "库存报警数量输入有误,应为数字！");
    EXPECT_EQ(IniFile().readString("Sys", "kcsl"), "2");
    f.EDKCSL->setText("");
    QMetaObject::invokeMethod(f.EDKCSL, "editingFinished");
    EXPECT_EQ(f.EDKCSL->text(), "1");
    // Unticked: no colour, and the choice is what is written.
    f.Rbkcbj->click();
    EXPECT_FALSE(f.plkcbj->isEnabled());
    EXPECT_FALSE(colour(Cola).isValid());
    EXPECT_FALSE(IniFile().readBool("Sys", "kcbj", true));
}

TEST_F(StockPageTest, ExportNeedsItsRightAndPrintingShowsTheGrid)
{
    addStaff("s1", "小王", {"kcright", "splrright", "DCexcelright"});
    StockProfitPage &p = page("SBKCLRClick", "s1");
    ASSERT_TRUE(window->NoExcelExport);
    QTest::keyClick(p.form().DBGridEh3, Qt::Key_F8);
    EXPECT_EQ(ui->lastText(), "对不起，您无此权限");
    ui->clear();
    ui->reject("PrintPreview");
    QTest::keyClick(p.form().DBGridEh3, Qt::Key_F9);
    ASSERT_FALSE(ui->shown.isEmpty());
    EXPECT_EQ(ui->shown.last().kind, "dialog");
    EXPECT_EQ(p.printedGoods().size(), 2);
}

// The goods boxes choose nothing for the operator: a chosen class empties the boxes below it
// and lists its names, and the query lists the class's goods. An empty box matches every key
// value but a missing one: a goods item whose code is NULL is not listed, one whose code is ""
// is.
TEST_F(StockPageTest, AChosenClassListsItsGoodsAndAnEmptyBoxSkipsAMissingCode)
{
    const GoodsKey pen{"文具", "商品00000", "黑", "W0"}, ink{"文具", "墨水", "", ""};
    for (const GoodsKey &k : {pen, ink}) {
        catalogue(k);
        purchase(k, 5, 10, "2026-12-01");
    }
    db::exec("INSERT INTO spxx (商品大类, 商品名称, 商品规格, 商品编码) VALUES ('文具', '铅笔', 'HB', NULL)");
    db::exec("INSERT INTO ypRk (商品大类, 商品名称, 商品规格, 商品编码, 入库数量, 合计, 入库日期) "
             "VALUES ('文具', '铅笔', 'HB', NULL, 5, 5, '2026-12-01')");

    StockProfitPage &p = page();
    const Ui::StockProfitPage &f = p.form();
    f.BtnFindXSTJ->click();
    const int at = f.Com_productClassXSTJ->findText("文具");
    ASSERT_GE(at, 0);
    f.Com_productClassXSTJ->setCurrentIndex(at);
    Q_EMIT f.Com_productClassXSTJ->activated(at);
    QStringList names;
    for (int i = 0; i < f.Com_productXSTJ->count(); ++i)
        names << f.Com_productXSTJ->itemText(i);
    EXPECT_EQ(names, (QStringList{"商品00000", "墨水", "铅笔"}));
    EXPECT_EQ(f.Com_productXSTJ->currentText(), "");
    EXPECT_EQ(f.Com_modelXSTJ->currentText(), "");
    EXPECT_EQ(f.Com_numberXSTJ->currentText(), "");

    f.timeFilter->setKind(period::Kind::All);
    f.ButXstjFind->click();
    ASSERT_EQ(p.grid().rowCount(), 2);
    EXPECT_EQ(p.grid().value(0, "商品名称"), "商品00000");
    EXPECT_EQ(p.grid().value(1, "商品名称"), "墨水");
    const QVariant emptyCode = p.grid().value(1, "商品编码");
    EXPECT_TRUE(!emptyCode.isNull() && emptyCode.toString().isEmpty());
    EXPECT_LT(p.grid().rowOf("商品名称", "铅笔"), 0);
    // Its stock still counts where no box narrows (the all-goods shortcut).
    f.SBKCALL->click();
    EXPECT_GE(p.grid().rowOf("商品名称", "铅笔"), 0);
    EXPECT_TRUE(p.grid().value(p.grid().rowOf("商品名称", "铅笔"), "商品编码").isNull());
}

// The list is sorted by class: the class title shows the marker pointing down, also under the
// two-level titles.
TEST_F(StockPageTest, TheClassTitleShowsTheDownMarker)
{
    StockProfitPage &p = page();
    const QHeaderView *h = p.grid().horizontalHeader();
    EXPECT_TRUE(h->isSortIndicatorShown());
    EXPECT_EQ(h->sortIndicatorSection(), p.grid().column("商品大类"));
    EXPECT_EQ(h->sortIndicatorOrder(), Qt::DescendingOrder);
}
