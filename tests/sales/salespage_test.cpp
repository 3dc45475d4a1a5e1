/*
 * Drives the sales page as an operator does and then checks the messages, the widgets and the rows
 * of ypck and KhGHS. One page serves two modes, held in the window's SalesMode: 1 enters sales, 2
 * enters returns, which are stored with negative quantity and amount. Tests fill the entry with
 * enter(), press a command button and read the outcome, while line() puts rows into ypck without
 * going through the page. Messages pile up until ui->clear(), so a test either reads the last one
 * or clears first. The answer to a question has to be queued in ui->answers before the click that
 * asks it.
 */
#include "salespagefixture.h"


#include "platform/errors.h"
#include "platform/programfolder.h"
#include "support/events.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QRadioButton>
#include <QCheckBox>

TEST_F(SalesPageTest, TheToolbarButtonAndItsListOpenTheTwoModesUnderTheSalesRight)
{
    TFrm_shopmanage &w = open();
    // The button has to be visible when the window is; a window that is not on screen passes this
    // check by its second half.
    EXPECT_TRUE(w.form().SBXsch->isVisible() || !w.isVisible());
    EXPECT_TRUE(w.form().SBXsch->isEnabled());
    EXPECT_TRUE(w.form().MenuItem3->isEnabled());
    EXPECT_TRUE(w.form().MenuItem4->isEnabled());
    w.form().SBXsch->trigger();
    EXPECT_EQ(w.activePage(), w.spSkinTabSheet2);
    EXPECT_EQ(w.SalesMode, 1);
    EXPECT_EQ(w.PurchaseMode, 0);
    SalesPage &p = *SalesPage::of(w);
    EXPECT_EQ(entry(p).spSkinGroupBox13->title(), "销售出货");
    // The page was initialised: the shipper is the operator.
    EXPECT_EQ(entry(p).Com_chr->currentText(), "超级用户");
    // The page object taken above is kept across the switches: the same widgets get new captions,
    // so what the return mode hides must come back when the sale mode is entered again.
    w.form().MenuItem4->trigger();
    EXPECT_EQ(w.SalesMode, 2);
    EXPECT_EQ(entry(p).spSkinGroupBox13->title(), "销售退货");
    EXPECT_EQ(entry(p).spSkinLabel12->text(), "退货数量");
    EXPECT_EQ(entry(p).lxsyf->text(), "退还客户金额");
    // isVisibleTo(&p) tells whether the widget would show if the page did, so the check holds even
    // when the page is not on screen.
    EXPECT_FALSE(entry(p).panqk->isVisibleTo(&p));
    EXPECT_FALSE(list(p).RBQK->isVisibleTo(&p));
    w.form().MenuItem3->trigger();
    EXPECT_EQ(w.SalesMode, 1);
    EXPECT_EQ(entry(p).spSkinLabel11->text(), "销售单价");
    EXPECT_TRUE(entry(p).panqk->isVisibleTo(&p));

    // Without the sales right the page is not opened.
    addStaff("cg", "小采", {"rkright"});
    TFrm_shopmanage &other = open("cg");
    // The handlers are triggered by name, so the right is checked in the handler itself and not
    // just by a disabled button. The exact list below also shows that the mode switches above gave
    // no message.
    other.trigger("SBXschClick");
    other.trigger("MenuItem4Click");
    EXPECT_EQ(messages(), QStringList({"对不起，您无此权限", "对不起，您无此权限"}));
    EXPECT_NE(other.activePage(), other.spSkinTabSheet2);
}

TEST_F(SalesPageTest, ASaleAtARateWithPartPaidStoresTheDiscountedLineAndItsDebtAndAddsTheCustomerOnce)
{
    SalesPage &p = openSales();
    // Price 10 at rate 0.8 is 8 a piece, 3 pieces make 24, and 20 paid leaves a debt of 4; the
    // entry shows these figures before anything is saved.
    enter(p, TeaCode, "10", "3", "0.8", "新客户", "20");
    EXPECT_EQ(entry(p).Edit_productClass->text(), "饮料");
    EXPECT_EQ(entry(p).Edzhdj->text(), "8");
    EXPECT_EQ(entry(p).CEdit_sum->text(), "24");
    EXPECT_EQ(entry(p).edqkje->text(), "4");

    // Paid above the amount is refused and nothing is stored.
    entry(p).CEdit_sumhj->setText("30");
    // 30 paid against 24 would make the debt -6, so the add stops before the line is written. The
    // entry keeps its other values, and the corrected paid amount alone is enough to save it
    // below.
    commands(p).cButton_in->click();
    EXPECT_EQ(messages().last(), "已付金额大于合计，请重新输入");
    EXPECT_EQ(count("SELECT count(*) FROM ypck"), 0);

    entry(p).CEdit_sumhj->setText("20");
    commands(p).cButton_in->click();
    EXPECT_EQ(messages().last(), "出货登记成功！");
    // 出库单价 holds the discounted price 8 and not the typed 10, the same value as 折后单价; the typed
    // price can be found again as 8 / 0.8.
    QSqlQuery q = db::exec("SELECT 出库单价, 出库数量, 合计, 欠款金额, 已付金额, 是否出库, 折扣率, 折后单价, 客户, 出库人, 出库日期 FROM ypck");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toDouble(), 8);
    EXPECT_EQ(q.value(1).toDouble(), 3);
    EXPECT_EQ(q.value(2).toDouble(), 24);
    EXPECT_EQ(q.value(3).toDouble(), 4);
    EXPECT_EQ(q.value(4).toDouble(), 20);
    EXPECT_EQ(q.value(5).toInt(), 1);
    EXPECT_EQ(q.value(6).toDouble(), 0.8);
    EXPECT_EQ(q.value(7).toDouble(), 8);
    EXPECT_EQ(q.value(8).toString(), "新客户");
    EXPECT_EQ(q.value(9).toString(), "超级用户");
    EXPECT_EQ(q.value(10).toString(), "2026-12-12");
    EXPECT_EQ(count("SELECT count(*) FROM KhGHS WHERE Peocode = '新客户' AND Peotype = '1'"), 1);
    // The line came into the list; the entry is ready for the next one.
    EXPECT_EQ(list(p).DBGridEh2->rowCount(), 1);
    EXPECT_EQ(entry(p).Edit_productNumber->currentText(), "");
    EXPECT_EQ(entry(p).CEdit_productcount->text(), "1");
    EXPECT_EQ(entry(p).edqkje->text(), "0");

    // A second line for the customer, paid in full (paid left empty): no second customer row.
    enter(p, TeaCode, "10", "1", "1", "新客户");
    // An empty paid box means paid in full, not nothing paid: the line is stored with 10 paid and
    // a debt of 0.
    commands(p).cButton_in->click();
    EXPECT_EQ(db::scalar("SELECT 欠款金额 FROM ypck WHERE ID = ?", {lastLineId()}).toDouble(), 0);
    EXPECT_EQ(db::scalar("SELECT 已付金额 FROM ypck WHERE ID = ?", {lastLineId()}).toDouble(), 10);
    EXPECT_EQ(count("SELECT count(*) FROM KhGHS WHERE Peocode = '新客户'"), 1);
}

TEST_F(SalesPageTest, TheChecksOfAnAddAndAnEditEachRefuseWithTheirMessage)
{
    SalesPage &p = openSales();
    struct Case {
        QString code, price, quantity, rate, message;
    };
    // Each case spoils one field and leaves the others valid, so the message can come from that
    // check alone. Empty, unreadable ("1..") and out of range (0, or a 13-digit bar code scanned
    // into the box) are three different refusals for the quantity.
    const Case cases[] = {
        {"", "10", "1", "1", "商品编码不能为空！"},
        {"NOSUCH", "10", "1", "1", "您输入的商品编码不存在，请重新输入"},
        {TeaCode, "10", "1", "1.5", "折扣率请输入0至1之间的小数 如0.6，0.85等"},
        {TeaCode, "10", "1", "0", "折扣率请输入0至1之间的小数 如0.6，0.85等"},
        {TeaCode, "", "1", "1", "出货单价不能为空！"},
        {TeaCode, "10", "", "1", "出货数量不能为空！"},
        {TeaCode, "10", "1..", "1", "出货数量输入有误,应为数字！"},
        // A number that is no quantity a line takes is told so.
        {TeaCode, "10", "0", "1", "出货数量输入有误,应为大于0且不超过99999的数字！"},
        {TeaCode, "10", "6901263792834", "1", "出货数量输入有误,应为大于0且不超过99999的数字！"},
    };
    for (const Case &c : cases) {
        // Clearing first keeps the message of the case before from passing for this one. If no
        // message comes, value(-1) gives an empty string, and the case fails with its name instead
        // of reading outside the list.
        ui->clear();
        enter(p, c.code, c.price, c.quantity, c.rate);
        commands(p).cButton_in->click();
        EXPECT_EQ(messages().value(messages().size() - 1), c.message) << qPrintable(c.code + " " + c.rate);
    }
    // One count after the loop covers all the cases, since a line stored by one of them would
    // still be there.
    EXPECT_EQ(count("SELECT count(*) FROM ypck"), 0);

    // An edit checks the rate's range too.
    line("老王", 1, 3, 0);
    // The line was written behind the page's back, so the list is loaded again before its first
    // row can be clicked.
    commands(p).But_findall->click();
    p.DBGridEh2CellClick(0);
    ASSERT_TRUE(commands(p).BtnEditCK->isEnabled());
    entry(p).Edzk->setText("1.5");
    ui->clear();
    commands(p).BtnEditCK->click();
    EXPECT_EQ(messages().last(), "折扣率请输入0至1之间的小数 如0.6，0.85等");
    // The stored rate is still the 1 the line was written with: the refusal came before the
    // update.
    EXPECT_EQ(db::scalar("SELECT 折扣率 FROM ypck").toDouble(), 1);
}

TEST_F(SalesPageTest, AReturnStoresNegativeQuantityAndAmountAndIgnoresThePaidBox)
{
    SalesPage &p = openReturns();
    // The 5 in the paid box must have no effect. A return counts as refunded in full, so the paid
    // amount becomes -20, equal to the total, and the debt 0.
    enter(p, TeaCode, "10", "2", "1", "", "5");
    EXPECT_EQ(entry(p).CEdit_sum->text(), "20");
    commands(p).cButton_in->click();
    EXPECT_EQ(messages().last(), "退货登记成功！");
    QSqlQuery q = db::exec("SELECT 出库数量, 合计, 欠款金额, 已付金额, 出库单价 FROM ypck");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toDouble(), -2);
    EXPECT_EQ(q.value(1).toDouble(), -20);
    EXPECT_EQ(q.value(2).toDouble(), 0);
    EXPECT_EQ(q.value(3).toDouble(), -20);
    // The sign is carried by the quantity and the amounts; the unit price stays positive, and -2
    // times 10 gives the -20 above.
    EXPECT_EQ(q.value(4).toDouble(), 10);
    EXPECT_EQ(list(p).DBGridEh2->rowCount(), 1);
    // The list turns the sign for the reader: the stored -2 shows as 2 under the return caption.
    EXPECT_EQ(list(p).DBGridEh2->value(0, "退货数量").toDouble(), 2);
}

TEST_F(SalesPageTest, AnInternalCodeIsReplacedByTheCodeAndTheStockNoteFollows)
{
    SalesPage &p = openSales();
    // Setting the text is enough: the lookup follows the change of the box, without a key or a
    // button, and fills in the name and price too.
    entry(p).Edit_productNumber->setEditText("00002");
    EXPECT_EQ(entry(p).Edit_productNumber->currentText(), TeaCode);
    EXPECT_EQ(entry(p).Edit_product->text(), "清心绿茶");
    EXPECT_EQ(entry(p).CEdit_productmoney->text(), "3");
    EXPECT_EQ(entry(p).Edzk->text(), "1"); // the catalogue's rate 0 is no discount
    EXPECT_EQ(entry(p).Labkc->text(), "输入商品编码自动显示库存数");
    db::exec("INSERT INTO ypRk (商品大类, 商品名称, 商品规格, 商品编码, 入库数量, 入库日期) VALUES ('饮料', '清心绿茶', '500ML', ?, 5, '2026-12-01')",
             {TeaCode});
    // 5 bought and 5 sold leave a stock of 0, which the note shows in red.
    line("", 5, 15, 0);
    // The box is emptied first because setting the text it already holds would be no change, and
    // the note would not be worked out again.
    entry(p).Edit_productNumber->setEditText("");
    entry(p).Edit_productNumber->setEditText(TeaCode);
    EXPECT_EQ(entry(p).Labkc->text(), "库存数:   0");
    EXPECT_EQ(entry(p).Labkc->palette().color(QPalette::WindowText), QColor(Qt::red));

    // With "不允许负库存出货" a sale beyond stock is refused as at the checkout.
    db::exec("DELETE FROM cjyhpwd");
    db::exec("INSERT INTO cjyhpwd (fkc) VALUES (1)");
    // The page is entered again after the setting is written and before the sale is tried.
    window->trigger("SBXschClick");
    enter(p, TeaCode, "3", "1", "1");
    commands(p).cButton_in->click();
    EXPECT_EQ(messages().last(), "该商品库存数为0,不能销售出货");
    // The one row is the line written above to use up the stock; the refused sale added none.
    EXPECT_EQ(count("SELECT count(*) FROM ypck"), 1);
}

TEST_F(SalesPageTest, TheCustomerDebtNoteShowsTheTotalAndItsTwoPartsInRed)
{
    line("老王", 1, 30, 30);
    line("老王", 1, 20, 20);
    // The return's debt is negative and offsets the sales: 30 + 20 = 50, less 10, leaves 40. The
    // line of the other customer must not enter into this sum.
    line("老王", -1, -10, -10);
    line("别人", 1, 99, 99);
    SalesPage &p = openSales();
    entry(p).Com_Kh->setEditText("老王");
    EXPECT_EQ(entry(p).Labkhqkje->text(), "该客户累计欠款:40\n其中销售出货欠款:50;\n销售退货抵消欠款-10");
    EXPECT_EQ(entry(p).Com_Kh->palette().color(QPalette::Text), QColor(Qt::red));
    entry(p).Com_Kh->setEditText("没欠款的");
    EXPECT_EQ(entry(p).Labkhqkje->text(), "");
    entry(p).Com_Kh->setEditText("别人");
    // With no return to offset, the note is the total alone, without its two parts.
    EXPECT_EQ(entry(p).Labkhqkje->text(), "该客户累计欠款:99");

    // The sums are the exact sums of the stored debts, however small or many their decimals.
    line("小李", 1, 1, 0.00004);
    line("小张", 1, 11, 10.00006);
    line("小张", 1, 11, 10.00004);
    // 10.00006 + 10.00004 = 20.0001, less 0.00001 gives 20.00009. Rounding to cents, or printing
    // the raw result of a floating-point sum, would show something else; nor may 0.00004 turn into
    // 0 or an exponent form.
    line("小张", -1, -1, -0.00001);
    entry(p).Com_Kh->setEditText("小李");
    EXPECT_EQ(entry(p).Labkhqkje->text(), "该客户累计欠款:0.00004");
    entry(p).Com_Kh->setEditText("小张");
    EXPECT_EQ(entry(p).Labkhqkje->text(), "该客户累计欠款:20.00009\n其中销售出货欠款:20.0001;\n销售退货抵消欠款-0.00001");
}

TEST_F(SalesPageTest, ACheckoutLineIsRefusedForEditAndDeleteWhileAPageLineIsRewrittenAndDeleted)
{
    // The bill number is what makes this a checkout line; the next one has none and belongs to the
    // page.
    const qint64 bill = line("123456", 1, 3, 0, "XS20261201001");
    const qint64 own = line("老王", 2, 6, 0);
    SalesPage &p = openSales();
    ListGrid *g = list(p).DBGridEh2;
    ASSERT_EQ(g->rowCount(), 2);
    // Rows are found by the line's id, so the test does not depend on how the list is sorted.
    const int billRow = g->rowOf("id", bill);
    p.DBGridEh2CellClick(billRow);
    const QString refusal = "这是会员消费单据中的商品记录，请到会员消费界面修改或删除该单据，以免单据的金额、付款和积分与之不符。";
    commands(p).BtnEditCK->click();
    EXPECT_EQ(messages().last(), refusal);
    // A yes is queued so that the line cannot have survived merely because a question was
    // declined.
    ui->answers.enqueue(true);
    commands(p).cButton_del->click();
    EXPECT_EQ(messages().last(), refusal);
    EXPECT_EQ(count("SELECT count(*) FROM ypck"), 2);

    // A line of this page: loaded, rewritten, then deleted.
    p.DBGridEh2CellClick(g->rowOf("id", own));
    EXPECT_EQ(entry(p).CEdit_productcount->text(), "2");
    EXPECT_EQ(entry(p).Com_Kh->currentText(), "老王");
    entry(p).CEdit_productcount->setText("4");
    // The total follows the quantity at once: 4 at the stored price of 3 gives 12, which is what
    // the save then writes.
    EXPECT_EQ(entry(p).CEdit_sum->text(), "12");
    commands(p).BtnEditCK->click();
    EXPECT_EQ(messages().last(), "修改成功！");
    EXPECT_EQ(db::scalar("SELECT 合计 FROM ypck WHERE ID = ?", {own}).toDouble(), 12);
    // The row is looked up again after the save, since an earlier row number need not hold once
    // the list has changed.
    p.DBGridEh2CellClick(g->rowOf("id", own));
    ui->answers.enqueue(true);
    commands(p).cButton_del->click();
    EXPECT_EQ(messages().last(), "删除出库记录成功！");
    EXPECT_EQ(count("SELECT count(*) FROM ypck"), 1);
    EXPECT_EQ(g->rowCount(), 1);
}

TEST_F(SalesPageTest, TheListsKindsCaptionsOwnRecordsAndSearch)
{
    addStaff("xs", "小卖", {"ckright", "Nockqtyhright"});
    line("O'Brien", 1, 3, 0, {}, "超级用户", "2026-12-01");
    line("O'Brien", -1, -3, 0, {}, "超级用户", "2026-11-01");
    line("老王", 1, 3, 3, {}, "小卖", "2026-12-02");
    SalesPage &p = openSales();
    ListGrid *g = list(p).DBGridEh2;
    EXPECT_EQ(list(p).GPXS->title(), "全部销售出货记录合计");
    EXPECT_EQ(g->footerText(1), "全部销售出货记录合计");
    EXPECT_EQ(g->rowCount(), 2);
    EXPECT_TRUE(g->isColumnHidden(0));
    // The two sales of 3 add up to 6; the return of -3 is not in this list and must not lower the
    // sum.
    EXPECT_EQ(g->footerSum(8), 6);
    list(p).RGCHandTH->setChecked(true);
    commands(p).But_findall->click();
    EXPECT_EQ(list(p).GPXS->title(), "全部销售出货和退货记录合计");
    EXPECT_EQ(g->rowCount(), 3);
    // The day is given without a leading zero, yet it has to match the stored 2026-12-02.
    p.list().LoadSalesList("2026", "12-2");
    EXPECT_EQ(list(p).GPXS->title(), "2026年12月2日销售出货和退货记录合计");
    EXPECT_EQ(g->rowCount(), 1);

    // The search binds its texts: a quote finds its rows.
    commands(p).cButton_find->click();
    ASSERT_TRUE(list(p).Panel_find->isVisibleTo(&p));
    // The period is opened to all dates so that the customer is the one thing that narrows the
    // search; the lines lie in two different months.
    list(p).timeFilter->setKind(period::Kind::All);
    list(p).Com_Kh1->setEditText("O'Brien");
    list(p).But_find->click();
    EXPECT_EQ(list(p).GPXS->title(), "查询结果合计");
    // Both of this customer's lines are found, the sale and the return, because the list was last
    // set to show both kinds.
    EXPECT_EQ(g->rowCount(), 2);
    commands(p).cButton_find->click();
    // The customer is emptied before the debt filter is tried, for a text left in the box would go
    // on narrowing the result. Just one line carries a debt, the one of 3.
    list(p).Com_Kh1->setEditText("");
    list(p).RBQK->setChecked(true);
    list(p).But_find->click();
    EXPECT_EQ(g->rowCount(), 1);

    window->trigger("MenuItem4Click");
    EXPECT_EQ(list(p).GPXS->title(), "全部销售退货记录合计");
    EXPECT_EQ(g->rowCount(), 1);
    EXPECT_TRUE(g->isColumnHidden(g->column("客户")));

    // An operator who sees only his own lines.
    SalesPage &own = openSales("xs");
    // This operator handled one of the three lines, and the list holds that one, though another
    // sale exists.
    EXPECT_EQ(list(own).DBGridEh2->rowCount(), 1);
    EXPECT_EQ(list(own).DBGridEh2->value(0, "客户").toString(), "老王");
}

TEST_F(SalesPageTest, TheLayoutFileIsWrittenOnceAndAWidthTheOperatorSetIsKept)
{
    line("老王", 1, 3, 0);
    SalesPage &p = openSales();
    const QString path = ListGrid::layoutPath("xschcolumn.ini");
    ASSERT_TRUE(QFile::exists(path));
    ListGrid *g = list(p).DBGridEh2;
    EXPECT_GE(g->columnWidth(1), 120); // the default, or wider where its title or footer needs it
    g->horizontalHeader()->resizeSection(1, 200);
    // A dragged width is saved by a timer once the drag has paused; firing it here spares the test
    // the wait, and without it the reload below would come before the save.
    ASSERT_TRUE(events::fire(window->findChild<QTimer *>("saveWidths"))); // the pause after the drag is over
    commands(p).But_findall->click();
    EXPECT_EQ(g->columnWidth(1), 200);
    window->trigger("MenuItem4Click");
    // The return mode keeps its widths in a file of its own, so switching there and back must not
    // touch the 200 set for sales.
    EXPECT_TRUE(QFile::exists(ListGrid::layoutPath("xsthcolumn.ini")));
    window->trigger("SBXschClick");
    EXPECT_EQ(g->columnWidth(1), 200);
}

TEST_F(SalesPageTest, AnAddWhileTheReturnCaptionsShowInSaleModeAsksToGoToTheReturnMode)
{
    // The page shown again after the return mode: sale mode with the return captions.
    SalesPage &p = openReturns();
    // Showing the tab sets SalesMode back to 1 but leaves the captions as they were. The two now
    // disagree, and an add that trusted the mode alone would store as a sale what the operator
    // sees as a return.
    window->trigger("spSkinTabSheet2Show");
    ASSERT_EQ(window->SalesMode, 1);
    enter(p, TeaCode, "3", "1", "1");
    const QString question = "增加销售退货记录需在\"销售退货\"界面操作,是否进入\"销售退货\"界面？！";

    // No: a fresh sale entry with the sale captions; nothing stored.
    ui->answers.enqueue(false);
    commands(p).cButton_in->click();
    EXPECT_EQ(ui->lastText(), question);
    EXPECT_EQ(window->SalesMode, 1);
    EXPECT_EQ(entry(p).spSkinLabel12->text(), "出货数量");
    EXPECT_EQ(entry(p).Edit_productNumber->currentText(), "");
    EXPECT_EQ(count("SELECT count(*) FROM ypck"), 0);

    // Yes: the return mode.
    SalesPage &again = openReturns();
    // The No above brought the sale captions back, so the mismatch has to be set up anew for the
    // second answer.
    window->trigger("spSkinTabSheet2Show");
    enter(again, TeaCode, "3", "1", "1");
    ui->answers.enqueue(true);
    commands(again).cButton_in->click();
    EXPECT_EQ(window->SalesMode, 2);
    EXPECT_EQ(entry(again).spSkinGroupBox13->title(), "销售退货");
    // Yes changes the mode and stores nothing; what was typed has to be entered again as a return.
    EXPECT_EQ(count("SELECT count(*) FROM ypck"), 0);
}

TEST_F(SalesPageTest, ALineIsEditedInTheModeOfItsKindAndNeverChangesItsSign)
{
    const qint64 sale = line("老王", 2, 6, 0);
    const qint64 ret = line("老王", -1, -12, 0);
    SalesPage &p = openSales();
    list(p).RGCHandTH->setChecked(true);
    commands(p).But_findall->click();
    ListGrid *g = list(p).DBGridEh2;
    ASSERT_EQ(g->rowCount(), 2);
    // Reads the quantity, total and paid amount together, so that a refused edit can be shown to
    // have left all three alone.
    const auto stored = [](qint64 id) {
        QSqlQuery q = db::exec("SELECT 出库数量, 合计, 已付金额 FROM ypck WHERE ID = ?", {id});
        q.next();
        return QList<double>{q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble()};
    };
    const QString toReturns = "修改销售退货记录需在\"销售退货\"界面操作,是否进入\"销售退货\"界面？！";

    // Sale mode, a return line: it shows as the return it is, and "修改" asks to go to the
    // return mode; No writes nothing.
    p.DBGridEh2CellClick(g->rowOf("id", ret));
    // In sale mode the return shows with its minus signs. The boxes are then overwritten with
    // positive figures, the very edit that would turn the return into a sale if it were written.
    EXPECT_EQ(entry(p).CEdit_productcount->text(), "-1");
    EXPECT_EQ(entry(p).CEdit_sum->text(), "-12");
    entry(p).CEdit_productcount->setText("1");
    entry(p).CEdit_sum->setText("12");
    entry(p).CEdit_sumhj->setText("12");
    ui->answers.enqueue(false);
    commands(p).BtnEditCK->click();
    EXPECT_EQ(ui->lastText(), toReturns);
    EXPECT_FALSE(messages().contains("修改成功！"));
    EXPECT_EQ(stored(ret), (QList<double>{-1, -12, 0}));
    EXPECT_EQ(window->SalesMode, 1);

    // Yes: the return mode, where the line is edited as a return and stays one.
    ui->answers.enqueue(true);
    commands(p).BtnEditCK->click();
    ASSERT_EQ(window->SalesMode, 2);
    p.DBGridEh2CellClick(g->rowOf("id", ret));
    // In return mode the same line shows as 1 without its sign. The price is 12, so changing it to
    // 2 makes 24, and the save puts the minus back on: -2 and -24, with the paid amount following
    // the total.
    EXPECT_EQ(entry(p).CEdit_productcount->text(), "1");
    entry(p).CEdit_productcount->setText("2");
    commands(p).BtnEditCK->click();
    EXPECT_EQ(messages().last(), "修改成功！");
    EXPECT_EQ(stored(ret), (QList<double>{-2, -24, -24}));

    // Return mode, a sales line brought into the entry: refused with the other mode named.
    ui->clear();
    // The return list does not offer sales lines, so one is loaded into the entry directly. The
    // entry asks for its fields by their return captions, and this map leads each to the stored
    // column; a name not in the map is used as it is.
    const QMap<QString, QString> columns{{"退货数量", "出库数量"}, {"退货合计", "合计"}, {"退货单价", "出库单价"},
                                         {"退货日期", "出库日期"}, {"退货人", "出库人"}, {"id", "ID"}};
    ASSERT_TRUE(p.entry().loadRow([&](const QString &field) {
        return db::scalar("SELECT " + db::quoteName(columns.value(field, field)) + " FROM ypck WHERE ID = ?", {sale});
    }));
    // The handler is called directly, so the check does not rest on the button being enabled.
    // Unlike the sale mode, this side refuses outright and asks no question, hence the single
    // message.
    p.BtnEditCKClick();
    EXPECT_EQ(messages(), QStringList{"修改销售出货记录需在\"销售出货\"界面操作！"});
    EXPECT_EQ(stored(sale), (QList<double>{2, 6, 0}));

    // The store itself never turns a line's sign.
    saleslines::Line turned;
    turned.code = TeaCode;
    turned.quantity = 3;
    turned.total = 36;
    turned.date = QDate(2026, 12, 1);
    // A quantity of 3 against the stored -2 is a change of sign: updateLine throws and the row
    // keeps its values. The rule thus holds for callers that do not come through the page.
    EXPECT_THROW(saleslines::updateLine(ret, turned), AppError);
    EXPECT_EQ(stored(ret), (QList<double>{-2, -24, -24}));
}

TEST_F(SalesPageTest, TheReturnSearchLeavesTheCodeBoxOutAndThePanelHasItsBillAndPersonBoxes)
{
    line("老王", -1, -3, 0);
    line("老王", 2, 6, 0);
    SalesPage &p = openReturns();
    commands(p).cButton_find->click();
    ASSERT_TRUE(list(p).Panel_find->isVisibleTo(&p));
    EXPECT_EQ(list(p).labelBill->text(), "单据号");
    EXPECT_TRUE(list(p).EDDJH->isVisibleTo(&p));
    EXPECT_EQ(list(p).personFilter->title(), "按人员查询");
    EXPECT_TRUE(list(p).personFilter->isAncestorOf(list(p).Com_Kh1));
    list(p).timeFilter->setKind(period::Kind::All);
    // No line has this code, so the one row found below proves that the return search did not use
    // the box.
    list(p).goodsFilter->codeBox()->setEditText("999999");
    list(p).EDDJH->setText("no such bill"); // not used by the search
    list(p).But_find->click();
    ListGrid *g = list(p).DBGridEh2;
    ASSERT_EQ(g->rowCount(), 1);
    EXPECT_EQ(g->value(0, "退货数量").toDouble(), 1);

    // The sale mode still searches by the code.
    window->trigger("SBXschClick");
    commands(p).cButton_find->click();
    list(p).timeFilter->setKind(period::Kind::All);
    list(p).goodsFilter->codeBox()->setEditText("999999");
    list(p).But_find->click();
    // The same code in sale mode finds nothing, although a sales line exists: here the box counts.
    EXPECT_EQ(g->rowCount(), 0);
}

TEST_F(SalesPageTest, ABarCodeInAPriceOrAmountBoxIsRefusedAndNothingStored)
{
    SalesPage &p = openSales();
    const struct {
        QLineEdit *box;
        QString refusal;
    } cases[] = {
        {entry(p).CEdit_productmoney, "出货单价输入有误,应为数字！"},
        {entry(p).Edzhdj, "折后单价输入有误,应为数字！"},
        {entry(p).CEdit_sum, "合计输入有误,应为数字！"},
        {entry(p).CEdit_sumhj, "已付金额输入有误,应为数字！"},
        {entry(p).Edzk, "折扣率输入有误,应为数字！"}, // a rate keeps its range, and a bar code is none
    };
    for (const auto &c : cases) {
        ui->clear();
        // The entry is reset for each box, so that a bar code left in the one before cannot cause
        // the refusal.
        p.entry().reset();
        enter(p, TeaCode, "10", "1", "1", "老王");
        QApplication::clipboard()->setText("6901234567892");
        c.box->selectAll();
        // The paste goes in by the key and over the selected text, so it passes through the box's
        // own input handling, which setText would go round. The 13 digits read as a number, but
        // one far above what a price or amount may be.
        QTest::keySequence(c.box, QKeySequence::Paste);
        commands(p).cButton_in->click();
        EXPECT_EQ(messages().last(), c.refusal) << qPrintable(c.box->objectName());
        EXPECT_FALSE(messages().contains("出货登记成功！"));
    }
    EXPECT_EQ(count("SELECT count(*) FROM ypck"), 0);

    // 99,999,999.99 is the largest price a box takes.
    ui->clear();
    // Quantity 1 at rate 1 makes the total equal the price, and the same sum is paid, so price,
    // total and paid amount all stand at the limit together.
    enter(p, TeaCode, "99999999.99", "1", "1", "老王", "99999999.99");
    commands(p).cButton_in->click();
    EXPECT_EQ(messages().last(), "出货登记成功！");
    EXPECT_EQ(db::scalar("SELECT 出库单价 FROM ypck").toDouble(), 99999999.99);

    // A customer pasted longer than the box is refused, not cut.
    ui->clear();
    entry(p).Com_Kh->setEditText("");
    // 30 characters against a limit of 20. The box stays empty, because a cut name would pass for
    // another customer.
    QApplication::clipboard()->setText(QString(30, QChar(u'客')));
    QTest::keySequence(entry(p).Com_Kh->lineEdit(), QKeySequence::Paste);
    // Pending events are run before the checks, so a message that is queued rather than shown at
    // once is counted too.
    QCoreApplication::processEvents();
    EXPECT_EQ(entry(p).Com_Kh->currentText(), "");
    EXPECT_EQ(messages(), QStringList{"会员不能超过20个字！"});
}

// A line clicked into the entry shows its amounts whole, and "修改" with nothing changed
// stores it exactly as it was, amounts with more digits than a box shows included.
TEST_F(SalesPageTest, AStoredLineLeftAsShownIsSavedBackAsStored)
{
    // The paid amount is reached by taking off 0.1 and then 0.2, which in floating point need not
    // equal taking off 0.3. A save that worked the amounts out again could therefore differ from
    // the row in the last digits.
    const double discounted = 3.14159265358 + 1e-12, quantity = 3, total = discounted * quantity, paid = total - 0.1 - 0.2;
    // The box shows this rate as 0.8, and reading 0.8 back gives a different number. The save has
    // to keep the stored value of a box whose text was not touched.
    const double rate = 0.1 + 0.7; // 0.7999999999999999
    const qint64 id = line("老王", quantity, total, 0.3); // the debt as the program books it
    db::exec("UPDATE ypck SET 出库单价 = ?, 折后单价 = ?, 折扣率 = ?, 已付金额 = ? WHERE ID = ?", {discounted, discounted, rate, paid, id});
    const auto stored = [id] { return rowAsText("ypck", id); };
    const QStringList before = stored();
    SalesPage &p = openSales();
    p.DBGridEh2CellClick(list(p).DBGridEh2->rowOf("id", id));
    EXPECT_EQ(entry(p).CEdit_productcount->text(), "3");
    EXPECT_EQ(entry(p).Edzk->text(), "0.8");
    EXPECT_EQ(entry(p).Edzhdj->text(), "3.141592653581");
    commands(p).BtnEditCK->click();
    EXPECT_EQ(messages().last(), "修改成功！");
    // The whole row is compared as text, so a change in a column the test does not name is noticed
    // as well.
    EXPECT_EQ(stored(), before);
}

// A line clicked in the list and saved with "修改" as it was shown goes back as it is stored: a
// date with its time, a quantity beyond what a typed one may be. What the operator changes
// keeps the rules: a quantity typed beyond them is refused saying so, a date changed is the day
// chosen.
TEST_F(SalesPageTest, AnUnchangedEditStoresTheStoredDateAndQuantityAsTheyWere)
{
    const auto row = [](qint64 id) { return rowAsText("ypck", id); };
    const struct {
        const char *date;
        double quantity;
        const char *shownQuantity;
    } cases[] = {
        {"2026-11-03 10:00:00", 2, "2"},
        {"2026-11-03", 150000, "150000"},
        {"2026-11-03 10:00:00", 123456.5, "123456.5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.date) + " " + c.shownQuantity);
        // Each case starts with an empty table, so its line is the only one in the list.
        db::exec("DELETE FROM ypck");
        const qint64 id = line("老王", c.quantity, 3 * c.quantity, 0, {}, "超级用户", c.date);
        // Paid is set to the total so that, with a debt of 0, the row adds up, and an unchanged
        // save has nothing to correct in it.
        db::exec("UPDATE ypck SET 已付金额 = 合计 WHERE ID = ?", {id});
        const QStringList before = row(id);
        SalesPage &p = openSales();
        window->show();
        // The window is made active because the typing further down needs the keyboard focus.
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(events::active(window.get()));
        commands(p).But_findall->click();
        ListGrid *g = list(p).DBGridEh2;
        // Clicks the row with the mouse as an operator would. The cell's rectangle is in the
        // coordinates of the viewport, so the click is sent there and not to the grid. An ASSERT
        // in here leaves the lambda alone, and the test goes on after it.
        const auto clickLine = [&] {
            const QRect cell = g->visualRect(g->model()->index(g->rowOf("id", id), g->column("客户")));
            ASSERT_TRUE(cell.isValid());
            QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
            ASSERT_TRUE(commands(p).BtnEditCK->isEnabled());
        };
        clickLine();
        EXPECT_EQ(entry(p).CEdit_productcount->text(), c.shownQuantity);
        EXPECT_EQ(entry(p).cEdit_Date->date(), QDate(2026, 11, 3));
        ui->clear();
        QTest::mouseClick(commands(p).BtnEditCK, Qt::LeftButton);
        EXPECT_EQ(messages(), QStringList{"修改成功！"});
        EXPECT_EQ(row(id), before);

        // A quantity typed is one a line takes, or refused naming the rule.
        clickLine();
        entry(p).CEdit_productcount->setFocus();
        entry(p).CEdit_productcount->selectAll();
        // The typed digits replace the selected text. 150001 is refused even where the line holds
        // 150000: the stored value is let through because it was left alone, not because the line
        // is allowed large quantities.
        QTest::keyClicks(entry(p).CEdit_productcount, "150001");
        ui->clear();
        QTest::mouseClick(commands(p).BtnEditCK, Qt::LeftButton);
        EXPECT_EQ(messages(), QStringList{"出货数量输入有误,应为大于0且不超过99999的数字！"});
        EXPECT_EQ(row(id), before);

        // The day changed is the day stored.
        clickLine();
        entry(p).cEdit_Date->setDate(QDate(2026, 11, 5));
        ui->clear();
        QTest::mouseClick(commands(p).BtnEditCK, Qt::LeftButton);
        EXPECT_EQ(messages(), QStringList{"修改成功！"});
        EXPECT_EQ(db::scalar("SELECT 出库日期 FROM ypck WHERE ID = ?", {id}).toString(), "2026-11-05");
        // The rule goes field by field: the new day is stored without the old time, while the
        // untouched quantity stays as it was, 150000 included.
        EXPECT_EQ(db::scalar("SELECT 出库数量 FROM ypck WHERE ID = ?", {id}).toDouble(), c.quantity);
    }
}
