/*
 * Builds the payment dialog, the held-bills list and the line-edit dialog directly, types and
 * clicks in them, and reads back their fields, their result and the last message. The dialogs are
 * not run modally: a test fills one through its setters or its form, calls prepare(), and then
 * takes result() as the sign that OK went through. Questions are answered from the fixture's
 * queue, so an answer has to be enqueued before the click that asks. The first test instead checks
 * that the main window makes all three and leaves them hidden.
 */
#include "checkout/Ufukuan.h"
#include "checkout/Ujiegua.h"
#include "checkout/Uxiugaipos.h"
#include "checkout/registration_consumption.h"
#include "core/mainhooks.h"
#include "core/tillwick.h"
#include "platform/settings.h"
#include "support/fixture.h"
#include "ui_Ufukuan.h"
#include "ui_Ujiegua.h"
#include "ui_Uxiugaipos.h"
#include "widgets/instances.h"
#include "widgets/listgrid.h"

#include <QTest>

// The three dialogs the main window makes and keeps without showing, driven directly.
class StartupDialogsTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        createDatabase();
    }
    // Instances and hooks are reached through free functions and would carry over into the next
    // test, so both are reset before the base fixture takes its own set-up down.
    void TearDown() override
    {
        instances::reset();
        mainhooks::reset();
        ProgramFolderTest::TearDown();
    }
};

TEST_F(StartupDialogsTest, TheMainWindowMakesTheThreeAndShowsNone)
{
    // Registration has to come before the constructor: the three dialogs are looked up straight
    // after it, with no further call that could make them.
    checkout::registerConsumptionWindows();
    TFrm_shopmanage main(QStringLiteral("超级用户"));
    for (QWidget *w : {static_cast<QWidget *>(instances::existing<TFrmfukuan>()),
                       static_cast<QWidget *>(instances::existing<TFrmjiegua>()),
                       static_cast<QWidget *>(instances::existing<Tfrmxiugaipos>())}) {
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->isVisible());
    }
    EXPECT_EQ(instances::existing<TFrmfukuan>()->windowTitle(), "付款");
}

TEST_F(StartupDialogsTest, ThePaymentDialogWorksOutTheChangeAndAsksAboutAShortPayment)
{
    TFrmfukuan d;
    const auto &f = d.form();
    d.setDue("100");
    d.prepare();
    EXPECT_EQ(f.edfkje->text(), "100");
    f.edfkje->clear();
    QTest::keyClicks(f.edfkje, "120x"); // the x is dropped, the full-width stop becomes "."
    QTest::sendKeyEvent(QTest::Press, f.edfkje, Qt::Key_unknown, QStringLiteral("。"), Qt::NoModifier);
    QTest::keyClicks(f.edfkje, "5");
    EXPECT_EQ(f.edfkje->text(), "120.5");
    EXPECT_EQ(f.Edzlje->text(), "20.5");

    // 80 is 20 short of the 100 due, so OK asks. No answer is queued for the first click, which
    // counts as No; the second finds the queued Yes, accepts, and shows 0 as change, not -20.
    f.edfkje->setText("80");
    f.SBSure->click(); // No: the dialog stays open
    EXPECT_EQ(ui->lastText(), "提示：您输入的付款金额小于应付金额，此单是否有欠款？");
    EXPECT_NE(d.result(), QDialog::Accepted);
    ui->answers.enqueue(true);
    f.SBSure->click();
    EXPECT_EQ(f.Edzlje->text(), "0");
    EXPECT_EQ(d.result(), QDialog::Accepted);

    // A pasted text is checked where it is used.
    d.setResult(0);
    // setText brings in the letter that typing would drop, so the click has to refuse it. The
    // result was put back to 0 first, as the earlier Accepted would still stand.
    f.edfkje->setText("12a");
    f.SBSure->click();
    EXPECT_EQ(ui->lastText(), "付款金额有误,应为数字！");
    f.edfkje->setText(" ");
    f.SBSure->click();
    EXPECT_EQ(ui->lastText(), "请输入付款金额 ！");
    EXPECT_NE(d.result(), QDialog::Accepted);

    // A display that cannot be reached keeps the dialog open on OK.
    IniFile ini;
    ini.writeBool("Sys", "topdj8", true);
    ini.writeString("Sys", "GXJK", "COM2");
    // The port is mapped to a path in a folder that does not exist, so opening it fails on
    // whatever machine runs the test. The full 100 is paid, which leaves the display as the one
    // obstacle.
    ini.writeString("Ports", "COM2", file("no-folder/com2"));
    ini.sync();
    f.edfkje->setText("100");
    f.SBSure->click();
    EXPECT_EQ(ui->lastText(), "顾客显示屏连接失败，请检查顾客显示屏连接！");
    EXPECT_NE(d.result(), QDialog::Accepted);
}

TEST_F(StartupDialogsTest, HeldBillsAreDeletedWithTheCountAsked)
{
    TFrmjiegua d;
    d.setBills({"id", "单号", "会员", "金额"}, {{1, "A1", "张", 10}, {2, "A2", "李", 20}, {3, "A3", "王", 30}});
    d.prepare();
    ListGrid &grid = *d.form().DBGridEh1;
    EXPECT_TRUE(grid.isColumnHidden(0));
    // The second argument says whether the row joins the selection: false starts a new one, true
    // adds to it. Rows 0 and 2 give the count of 2 in the question and leave A2 at the end.
    grid.selectRow(0, false);
    grid.selectRow(2, true);
    ui->answers.enqueue(false);
    QTest::keyClick(&grid, Qt::Key_F4);
    EXPECT_EQ(ui->lastText(), "您确定要删除选中的这2条记录吗？！");
    EXPECT_EQ(d.bills().size(), 3);
    ui->answers.enqueue(true);
    d.form().spSkinButton1->click();
    EXPECT_EQ(ui->lastText(), "删除记录成功！");
    ASSERT_EQ(d.bills().size(), 1);
    EXPECT_EQ(d.bills()[0][1].toString(), "A2");
}

TEST_F(StartupDialogsTest, TheLineEditWorksOutPriceTimesRateAndRefusesStockBelowZero)
{
    Tfrmxiugaipos d;
    const auto &f = d.form();
    f.edfkje->setText("2");
    d.prepare();
    EXPECT_EQ(f.Edzlje->text(), "2");
    EXPECT_FALSE(f.pzkl->isVisibleTo(&d));
    f.RBXGDKFS1->click();
    EXPECT_TRUE(f.pzkl->isVisibleTo(&d));
    EXPECT_FALSE(f.Edspdj->isEnabled());
    f.Edspdj->setText("20");
    f.Edzkl->clear();
    // 20 × 0.85 = 17, worked out while the rate is typed. The price box is disabled for the user
    // but still takes a text from code.
    QTest::keyClicks(f.Edzkl, "0.85");
    EXPECT_EQ(f.Edzlje->text(), "17");
    f.Edzkl->setText("1.5");
    EXPECT_FALSE(d.rateLeft());
    EXPECT_EQ(ui->lastText(), "折扣率请输入0至1之间的小数 如0.6，0.85等");
    f.Edzkl->setText("abc");
    EXPECT_FALSE(d.rateLeft());
    EXPECT_EQ(ui->lastText(), "折扣率输入有误,应为合法的数字值");

    // With negative stock barred: stock 3 plus the old 2 allows 5, not 6.
    d.NoNegativeStock = true;
    d.StockLimitText = "3";
    // 3 + 2 - 6 = -1 is refused; 3 + 2 - 5 = 0 is accepted, so stock may run down to exactly zero.
    f.Edzlje->setText("6");
    f.SBSure->click();
    EXPECT_EQ(ui->lastText(), "修改后该商品的库存数将为负数,此次修改不成功");
    EXPECT_NE(d.result(), QDialog::Accepted);
    f.Edzlje->setText("5");
    f.SBSure->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
}
