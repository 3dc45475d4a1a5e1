#include "goods/USPXX.h"
#include "goods/Uwldw.h"
#include "purchasefixture.h"
#include "ui_USPXX.h"
#include "ui_USPXXXX.h"
#include "ui_Uwldw.h"
#include "ui_partnerform.h"
#include "widgets/listgrid.h"
#include "support/events.h"
#include "support/paste.h"

#include <QAction>
#include <QAbstractItemView>
#include <QCompleter>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QGroupBox>
#include <QRadioButton>
#include <QSqlRecord>

namespace {

const QString NotNumber = QStringLiteral("输入有误,应为数字！");

}

TEST_F(PurchaseTest, APurchasePartlyPaidOwesTheRestAndAddsItsSupplierOnce)
{
    PurchasePage &p = openPage();
    entry(p).Com_number->setEditText(Liquor);
    EXPECT_EQ(entry(p).Com_productClass->text(), "酒");
    EXPECT_EQ(entry(p).Com_product->text(), "青山老窖");
    EXPECT_EQ(entry(p).Edit_productmoney->text(), "250"); // the catalogue price
    EXPECT_EQ(entry(p).Edit_sumYF->text(), "250");        // paid in full unless told otherwise

    enter(p, Liquor, "1", "100", "新华", "40");
    EXPECT_EQ(entry(p).cgqkje->text(), "60");
    EXPECT_EQ(entry(p).Labghsqkje->text(), "本单欠款:60\n该供货商原有欠款:0");
    QTest::keyClick(entry(p).Edit_sumYF, Qt::Key_F5);
    EXPECT_EQ(messages(), QStringList{"进货登记成功！"});
    const qint64 first = lastLineId();
    EXPECT_EQ(stored(first), QVariantList({1.0, 100.0, 100.0, 40.0, 60.0, QString("新华")}));
    EXPECT_EQ(db::scalar("SELECT 入库日期 FROM ypRk WHERE ID = ?", {first}).toString(), "2026-12-12");
    // The supplier and purchaser stay for the next line; the goods go.
    EXPECT_EQ(entry(p).Com_Ghs->currentText(), "新华");
    EXPECT_EQ(entry(p).Com_jhr->currentText(), "超级用户");
    EXPECT_EQ(entry(p).Com_number->currentText(), "");
    EXPECT_EQ(entry(p).Edit_productcount->text(), "1");
    EXPECT_EQ(p.entry().SupplierDebt, 60.0);
    EXPECT_EQ(list(p).DBGridEh1->rowCount(), 1);

    // The same supplier again: no second supplier row. The last price from that supplier.
    entry(p).Com_number->setEditText(Liquor);
    entry(p).Com_Ghs->setEditText("");
    entry(p).Com_Ghs->setEditText("新华");
    EXPECT_EQ(entry(p).Edit_productmoney->text(), "100");
    entry(p).Edit_sumYF->setText("120");
    commands(p).Button_in->click();
    EXPECT_EQ(messages().last(), "已付金额大于合计，请重新输入");
    entry(p).Edit_sumYF->setText("");
    EXPECT_EQ(entry(p).cgqkje->text(), "0");
    commands(p).Button_in->click(); // an empty paid amount with no debt is paid in full
    EXPECT_EQ(stored(lastLineId()), QVariantList({1.0, 100.0, 100.0, 100.0, 0.0, QString("新华")}));
    EXPECT_EQ(count("SELECT count(*) FROM KhGHS WHERE Peocode = '新华' AND Peotype = '2'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM ypRk"), 2);

    // A line without supplier adds no supplier row.
    enter(p, Tea, "2", "1.8");
    commands(p).Button_in->click();
    EXPECT_EQ(stored(lastLineId()), QVariantList({2.0, 1.8, 3.6, 3.6, 0.0, QString()}));
    EXPECT_EQ(count("SELECT count(*) FROM KhGHS"), 1);
}

TEST_F(PurchaseTest, AReturnIsStoredWithItsSignsAndOffsetsNoMoreThanTheSupplierOwes)
{
    line("华润", 10, 30, 0); // the shop owes 华润 30
    PurchasePage &p = openReturns();
    EXPECT_EQ(entry(p).spSkinGroupBox12->title(), "采购退货");
    EXPECT_EQ(entry(p).spSkinLabel5->text(), "退货数量");
    EXPECT_EQ(entry(p).lcgyf->text(), "供货商退还金额");
    EXPECT_TRUE(list(p).PLJHandTH->isHidden());

    // A supplier owing nothing: no offset, everything refunded.
    enter(p, Tea, "2", "5", "新华");
    EXPECT_EQ(entry(p).Edit_sumYF->text(), "10");
    EXPECT_FALSE(entry(p).cgdkqk->isVisibleTo(&p));
    commands(p).Button_in->click();
    EXPECT_EQ(messages(), QStringList{"退货登记成功！"});
    EXPECT_EQ(stored(lastLineId()), QVariantList({-2.0, 5.0, -10.0, -10.0, 0.0, QString("新华")}));
    // The return list shows the quantity as a positive number.
    EXPECT_EQ(list(p).DBGridEh1->value(0, "退货数量").toDouble(), 2.0);
    EXPECT_EQ(list(p).DBGridEh1->value(0, "退货合计").toDouble(), 10.0);
    EXPECT_EQ(p.list().PurchaseListCaption, "全部采购退货记录合计");

    // An offset above the debt is refused and corrected; the second add goes through.
    enter(p, Tea, "20", "5", "华润", "50");
    EXPECT_EQ(entry(p).cgqkje->text(), "50");
    commands(p).Button_in->click();
    EXPECT_EQ(messages().last(), "此记录的欠款金额(抵扣欠款)50大于该供货商的累计欠款金额30，系统将自动产生正确的欠款金额");
    EXPECT_EQ(entry(p).Edit_sumYF->text(), "70");
    EXPECT_EQ(entry(p).cgqkje->text(), "30");
    commands(p).Button_in->click();
    EXPECT_EQ(messages().last(), "退货登记成功！");
    const qint64 offset = lastLineId();
    EXPECT_EQ(stored(offset), QVariantList({-20.0, 5.0, -100.0, -70.0, -30.0, QString("华润")}));
    EXPECT_EQ(db::scalar("SELECT sum(欠款金额) FROM ypRk WHERE 供货商 = '华润'").toDouble(), 0.0);

    // Moved to a supplier who is owed nothing, the return has no debt to offset.
    ASSERT_EQ(list(p).DBGridEh1->value(0, "id").toLongLong(), offset);
    p.DBGridEh1CellClick(0);
    EXPECT_EQ(entry(p).cgqkje->text(), "30");
    entry(p).Com_Ghs->setEditText("新华");
    entry(p).Edit_productmoney->setText("5"); // over the last price the supplier brings
    entry(p).Edit_sumYF->setText("70");
    commands(p).BtnEditRK->click();
    EXPECT_EQ(messages().last(), "此记录的欠款金额(抵扣欠款)30大于该供货商的累计欠款金额0，系统将自动产生正确的欠款金额");
    EXPECT_EQ(stored(offset), QVariantList({-20.0, 5.0, -100.0, -70.0, -30.0, QString("华润")}));
}

TEST_F(PurchaseTest, WithAutomaticOffsetAReturnOffsetsTheDebtAndTheButtonTakesItBack)
{
    line("华润", 10, 30, 0);
    IniFile().writeBool("Sys", "zddkqk", true);
    PurchasePage &p = openReturns();
    EXPECT_TRUE(window->AutoOffsetDebt);
    entry(p).Com_number->setEditText(Tea);
    entry(p).Com_Ghs->setEditText("华润");
    EXPECT_TRUE(entry(p).cgdkqk->isVisibleTo(&p));
    entry(p).Edit_productcount->setText("20");
    entry(p).Edit_productmoney->setText("5");
    EXPECT_EQ(entry(p).Edit_sum->text(), "100");
    EXPECT_EQ(entry(p).Edit_sumYF->text(), "70");
    EXPECT_EQ(entry(p).cgqkje->text(), "30");
    EXPECT_EQ(entry(p).cgdkqk->text(), "不抵扣欠款");
    EXPECT_EQ(entry(p).Labghsqkje->text(), "本单退货抵扣欠款:30\n该供货商原有欠款：30");
    entry(p).cgdkqk->click();
    EXPECT_EQ(entry(p).Edit_sumYF->text(), "100");
    EXPECT_EQ(entry(p).cgqkje->text(), "0");
    EXPECT_EQ(entry(p).cgdkqk->text(), "抵扣欠款");
}

// The supplier's debt is the exact sum of its stored debts: shown so, offset so by a return,
// which then leaves the supplier owing exactly nothing.
TEST_F(PurchaseTest, AReturnOffsetsTheSuppliersDebtAsStored)
{
    IniFile().writeBool("Sys", "zddkqk", true);
    const struct Case {
        QString supplier;
        QList<double> debts;
        QString debt, refund;
    } cases[] = {
        {"甲", {0.0000004}, "0.0000004", "24.9999996"},
        {"乙", {10.0000006}, "10.0000006", "14.9999994"},
        {"丙", {10.0000006, 10.0000004}, "20.000001", "4.999999"},
        {"丁", {10.00006, 10.00004}, "20.0001", "4.9999"},
    };
    PurchasePage &p = openReturns();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.supplier.toStdString());
        for (double debt : c.debts)
            line(c.supplier, 1, debt, 0);
        entry(p).Com_Ghs->setEditText(c.supplier);
        EXPECT_EQ(entry(p).Labghsqkje->text(), "该供货商原有欠款：" + c.debt);
        enter(p, Tea, "5", "5", c.supplier); // a return of 25 offsets the whole debt
        EXPECT_EQ(entry(p).Edit_sumYF->text(), c.refund);
        EXPECT_EQ(entry(p).cgqkje->text(), c.debt);
        EXPECT_EQ(entry(p).Labghsqkje->text(), "本单退货抵扣欠款:" + c.debt + "\n该供货商原有欠款：" + c.debt);
        commands(p).Button_in->click();
        EXPECT_EQ(messages().last(), "退货登记成功！");
        EXPECT_EQ(stored(lastLineId())[4].toDouble(), -ExactAmount::fromText(c.debt)->toDouble());
        EXPECT_EQ(db::exactSum("SELECT 欠款金额 FROM ypRk WHERE 供货商 = ?", {c.supplier}).toText(), "0");
    }
}

TEST_F(PurchaseTest, AReturnAboveTheStockIsRefusedNamingBothNumbers)
{
    db::exec("INSERT INTO cjyhpwd (fkc) VALUES (1)");
    line("", 3, 5.4, 5.4);
    PurchasePage &p = openReturns();
    EXPECT_TRUE(window->NoNegativeStock);
    entry(p).Com_number->setEditText(Tea);
    EXPECT_EQ(entry(p).labkccg->text(), "库存数:   3");
    enter(p, Tea, "4", "1.8");
    commands(p).Button_in->click();
    EXPECT_EQ(messages(), QStringList{"您录入的采购退货数量4大于该商品现有库存数3，不能采购退货"});
    EXPECT_EQ(count("SELECT count(*) FROM ypRk"), 1);

    enter(p, Tea, "3", "1.8"); // all of it may go back
    commands(p).Button_in->click();
    EXPECT_EQ(messages().last(), "退货登记成功！");
    enter(p, Tea, "1", "1.8");
    EXPECT_EQ(entry(p).labkccg->text(), "库存数:   0");
    EXPECT_EQ(entry(p).labkccg->palette().color(QPalette::WindowText), QColor(Qt::red));
    commands(p).Button_in->click();
    EXPECT_EQ(messages().last(), "该商品库存数为0,不能采购退货");
    EXPECT_EQ(count("SELECT count(*) FROM ypRk"), 2);
}

TEST_F(PurchaseTest, PeriodMenuLoadsItsPeriodUnderItsCaption)
{
    const struct {
        QDate today;
        const char *item;
        bool withReturns;
        bool returns;
        const char *caption;
        QStringList dates; // the lines listed
    } cases[] = {
        {{2024, 3, 5}, "bycgjl", false, false, "2024年3月采购进货记录合计", {"2024-03-31", "2024-03-05", "2024-03-01"}},
        {{2024, 3, 5}, "bycgjl", true, false, "2024年3月采购进货和退货记录合计", {"2024-03-20", "2024-03-31", "2024-03-05", "2024-03-01"}},
        {{2024, 3, 5}, "bycgjl", false, true, "2024年3月采购退货记录合计", {"2024-03-20"}},
        {{2024, 3, 5}, "jrcgjl", false, false, "2024年3月5日采购进货记录合计", {"2024-03-05"}},
        {{2024, 1, 10}, "sycgjl", false, false, "2023年12月采购进货记录合计", {"2023-12-31"}},
        {{2024, 3, 5}, "bncgjk", false, false, "2024年采购进货记录合计", {"2024-04-01", "2024-03-31", "2024-03-05", "2024-03-01", "2024-01-02"}},
        {{2025, 3, 5}, "qncgjl", false, false, "2024年采购进货记录合计", {"2024-04-01", "2024-03-31", "2024-03-05", "2024-03-01", "2024-01-02"}},
    };
    for (const char *date : {"2023-12-31", "2024-01-02", "2024-03-01", "2024-03-05", "2024-03-31", "2024-04-01"})
        line("华润", 1, 1.8, 1.8, date);
    db::exec("INSERT INTO ypRk (商品编码, 入库数量, 合计, 入库日期) VALUES (?, -1, -1.8, '2024-03-20')", {Tea});
    for (const auto &c : cases) {
        Clock::setNow(QDateTime(c.today, QTime(10, 0)));
        PurchasePage &p = c.returns ? openReturns() : openPage();
        (c.withReturns ? list(p).RGJHandTH : list(p).RGJJH)->setChecked(true);
        p.findChild<QAction *>(c.item)->trigger();
        EXPECT_EQ(list(p).GPCG->title(), c.caption) << c.item;
        EXPECT_EQ(list(p).DBGridEh1->footerText(1), c.caption);
        QStringList dates;
        for (int r = 0; r < list(p).DBGridEh1->rowCount(); ++r)
            dates << list(p).DBGridEh1->value(r, c.returns ? "退货日期" : "进货日期").toString();
        EXPECT_EQ(dates, c.dates) << c.caption;
    }
    // A year without lines says so under the first column.
    Clock::setNow(QDateTime(QDate(2030, 6, 1), QTime(10, 0)));
    PurchasePage &p = openPage();
    commands(p).bncgjk->trigger();
    EXPECT_EQ(list(p).GPCG->title(), "2030年采购进货记录合计");
    EXPECT_EQ(list(p).DBGridEh1->footerText(1), "2030年合计");
}

TEST_F(PurchaseTest, AnEditWritesTheLineClickedIntoTheEntryWhereverTheCursorIs)
{
    const qint64 older = line("华润", 1, 100, 100, "2026-12-01", Liquor);
    const qint64 newer = line("华润", 2, 3.6, 3.6, "2026-12-02", Tea);
    PurchasePage &p = openPage();
    ASSERT_EQ(list(p).DBGridEh1->rowCount(), 2);
    ASSERT_EQ(list(p).DBGridEh1->value(1, "id").toLongLong(), older);

    p.DBGridEh1CellClick(1);
    EXPECT_EQ(entry(p).Com_number->currentText(), Liquor);
    EXPECT_EQ(entry(p).Edit_productmoney->text(), "100"); // as stored, not the catalogue's 250
    EXPECT_EQ(entry(p).Labghsqkje->text(), "该供货商累计欠款:0");
    EXPECT_TRUE(commands(p).BtnEditRK->isEnabled());
    list(p).DBGridEh1->selectRow(0, false); // the cursor moves on, the entry stays
    entry(p).Edit_sumYF->setText("60");
    QTest::keyClick(list(p).DBGridEh1, Qt::Key_F6);
    EXPECT_EQ(messages(), QStringList{"修改成功！"});
    EXPECT_EQ(stored(older), QVariantList({1.0, 100.0, 100.0, 60.0, 40.0, QString("华润")}));
    EXPECT_EQ(stored(newer), QVariantList({2.0, 1.8, 3.6, 3.6, 0.0, QString("华润")}));
    // The supplier is cleared after an edit; the list shows the change.
    EXPECT_EQ(entry(p).Com_Ghs->currentText(), "");
    EXPECT_EQ(list(p).DBGridEh1->value(1, "欠款金额").toDouble(), 40.0);

    // A row with 40 owed of a supplier owing 50 in all.
    line("华润", 1, 10, 0);
    p.DBGridEh1CellClick(1);
    EXPECT_EQ(p.entry().DebtBase, 10.0);
    EXPECT_EQ(entry(p).Labghsqkje->text(), "本单欠款:40\n该供货商累计欠款:50");
}

TEST_F(PurchaseTest, FunctionKeysOfDisabledButtonsDoNothingAndRightsAreChecked)
{
    const qint64 id = line("华润", 1, 100, 100);
    PurchasePage &p = openPage();
    ASSERT_FALSE(commands(p).Button_del->isEnabled());
    QTest::keyClick(list(p).DBGridEh1, Qt::Key_F4);
    QTest::keyClick(entry(p).Edit_productcount, Qt::Key_F6);
    EXPECT_TRUE(ui->shown.isEmpty());
    EXPECT_EQ(count("SELECT count(*) FROM ypRk"), 1);

    // Delete asks, then removes the line.
    p.DBGridEh1CellClick(0);
    ui->answers.enqueue(true);
    QTest::keyClick(list(p).DBGridEh1, Qt::Key_F4);
    EXPECT_EQ(ui->texts(), QStringList({"您确定要删除这条记录吗？！", "删除入库记录成功！"}));
    EXPECT_FALSE(stored(id).size());
    EXPECT_EQ(list(p).DBGridEh1->rowCount(), 0);
    // The button stays on, but a second press has nothing left to delete.
    ui->clear();
    commands(p).Button_del->click();
    EXPECT_EQ(ui->texts(), QStringList{"当前表记录为空。"});

    // An operator barred from editing and deleting is told so, and the button goes off.
    line("华润", 1, 100, 100);
    addStaff("xl", "小李", {"rkright", "Noeditright"});
    PurchasePage &staff = openPage("xl");
    staff.DBGridEh1CellClick(0);
    ui->clear();
    commands(staff).BtnEditRK->click();
    commands(staff).Button_del->click();
    EXPECT_EQ(ui->texts(), QStringList({"您无此权限。", "您无此权限。"}));
    EXPECT_FALSE(commands(staff).BtnEditRK->isEnabled());
    EXPECT_FALSE(commands(staff).Button_del->isEnabled());
    EXPECT_TRUE(entry(staff).Edit_productmoney->isReadOnly());
}

TEST_F(PurchaseTest, AmountsThatAreNoNumbersGetTheFieldsMessageAndNothingIsWritten)
{
    const struct {
        bool returns;
        const char *field;
        const char *text;
        const char *message;
    } cases[] = {
        {false, "Edit_productmoney", "abc", "进货单价"},
        {true, "Edit_productmoney", "1..2", "退货单价"},
        {false, "Edit_productcount", "两件", "进货数量"},
        // A quantity is above 0 and at most 99,999: a bar code scanned into the box is none,
        // and the message says so.
        {false, "Edit_productcount", "0", "进货数量输入有误,应为大于0且不超过99999的数字！"},
        {true, "Edit_productcount", "6901263792834", "退货数量输入有误,应为大于0且不超过99999的数字！"},
        {false, "Edit_sum", "x", "合计"},
        {false, "Edit_sumYF", "-5", "已付金额"},
        {true, "Edit_sumYF", "四十", "供货商退还金额"},
        // Nor is a bar code a price or an amount: a money box takes at most 99,999,999.99.
        {false, "Edit_productmoney", "6901234567", "进货单价"},
        {false, "Edit_sum", "6901234567892", "合计"},
        {false, "Edit_sumYF", "6901234567892", "已付金额"},
        {true, "Edit_sumYF", "100000000", "供货商退还金额"},
    };
    line("", 10, 18, 18);
    for (const auto &c : cases) {
        PurchasePage &p = c.returns ? openReturns() : openPage();
        enter(p, Tea, "1", "1.8");
        ui->clear();
        p.findChild<QLineEdit *>(c.field)->setText(c.text); // pasted: the keys would not let it in
        commands(p).Button_in->click();
        const QString message = QString::fromUtf8(c.message);
        EXPECT_EQ(messages().last(), message.contains("输入有误") ? message : message + NotNumber) << c.field << c.text;
        EXPECT_EQ(count("SELECT count(*) FROM ypRk"), 1);
    }
    // While typing, the price field names itself as it goes.
    PurchasePage &p = openPage();
    ui->clear();
    entry(p).Edit_productmoney->setText("1.2.");
    EXPECT_EQ(messages(), QStringList{"进货单价输入有误,应为合法的数字值"});
    // Letters never get into an amount field; the full-width stop is a stop.
    entry(p).Edit_productcount->clear();
    QTest::keyClicks(entry(p).Edit_productcount, "2a");
    for (const char *typed : {"。", "٣", "５"}) { // a stop, a digit of another script, a full-width digit
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8(typed));
        QApplication::sendEvent(entry(p).Edit_productcount, &key);
    }
    EXPECT_EQ(entry(p).Edit_productcount->text(), "2.5");
}

TEST_F(PurchaseTest, TheSearchPanelFiltersByGoodsSupplierAndDebt)
{
    line("华润", 1, 100, 40, "2026-11-01", Liquor);
    line("华润", 2, 3.6, 3.6, "2026-12-01", Tea);
    line("新华", 3, 5.4, 5.4, "2026-12-02", Tea);
    PurchasePage &p = openPage();
    QTest::keyClick(entry(p).Com_number, Qt::Key_F8);
    ASSERT_TRUE(list(p).Panel_find1->isVisibleTo(&p));
    list(p).Com_Ghs1->setEditText("华");
    list(p).RBCGQK->setChecked(true);
    list(p).But_find1->click();
    EXPECT_EQ(list(p).GPCG->title(), "查询结果合计");
    ASSERT_EQ(list(p).DBGridEh1->rowCount(), 1);
    EXPECT_EQ(list(p).DBGridEh1->value(0, "欠款金额").toDouble(), 60.0);
    EXPECT_FALSE(list(p).Panel_find1->isVisibleTo(&p));

    // A month may be sought in a year of sales only, a whole year only in a year of purchases.
    db::exec("INSERT INTO ypck (商品编码, 出库数量, 出库日期, 是否出库) VALUES (?, 1, '2020-05-05', 1)", {Tea});
    p.list().Button_findClick();
    list(p).timeFilter->setKind(period::Kind::Year);
    EXPECT_EQ(list(p).timeFilter->monthOrYearBox()->findText("2020"), -1);
    EXPECT_GE(list(p).timeFilter->monthOrYearBox()->findText("2026"), 0);
    list(p).timeFilter->setKind(period::Kind::Month);
    EXPECT_GE(list(p).timeFilter->yearBox()->findText("2020"), 0);
    list(p).timeFilter->setKind(period::Kind::All);
    list(p).RBCGQK->setChecked(false);
    list(p).goodsFilter->codeBox()->setEditText(Tea);
    list(p).Com_Ghs1->setEditText("");
    list(p).But_find1->click();
    EXPECT_EQ(list(p).DBGridEh1->rowCount(), 2);
    // An add reloads the list of the last search.
    enter(p, Liquor, "1", "250", "新华");
    commands(p).Button_in->click();
    EXPECT_EQ(list(p).DBGridEh1->rowCount(), 2);
    EXPECT_EQ(list(p).GPCG->title(), "查询结果合计");
}

TEST_F(PurchaseTest, TheSupplierBoxOffersTheSuppliersThatContainWhatIsTyped)
{
    for (const char *name : {"华润", "新华", "远行"})
        db::exec("INSERT INTO KhGHS (Peocode, Peotype) VALUES (?, '2')", {name});
    db::exec("INSERT INTO KhGHS (Peocode, Peotype) VALUES ('华联', '1')"); // a customer
    line("华润", 1, 100, 70);
    PurchasePage &p = openPage();
    entry(p).Com_number->setEditText("00002"); // an internal code brings its goods code
    EXPECT_EQ(entry(p).Com_number->currentText(), Tea);
    EXPECT_EQ(entry(p).Com_product->text(), "清心绿茶");
    p.entry().SupplierSearchActive = true; // as while the box has the focus
    entry(p).Com_Ghs->setEditText("华");
    EXPECT_EQ(p.entry().supplierMatches(), QStringList({"华润", "新华"}));
    entry(p).Com_Ghs->setEditText("华润");
    EXPECT_EQ(p.entry().supplierMatches(), QStringList{"华润"});
    EXPECT_EQ(entry(p).Edit_productmoney->text(), "100"); // the last price from 华润
    EXPECT_EQ(entry(p).Labghsqkje->text(), "该供货商欠款:30");
    EXPECT_EQ(p.entry().SupplierDebt, 30.0);
    entry(p).Edit_productmoney->setText("7");
    entry(p).Com_Ghs->setEditText("华润超市");
    EXPECT_TRUE(p.entry().supplierMatches().isEmpty());
    EXPECT_EQ(entry(p).Edit_productmoney->text(), "7"); // an unknown name keeps the price
    EXPECT_EQ(p.entry().SupplierDebt, 0.0);

    // Typed keys open the list of matches; a full name closes it, and a match taken from
    // the list goes into the box.
    show();
    window->activateWindow();
    ASSERT_TRUE(events::active(window.get()));
    window->trigger("SBCgjhClick");
    auto type = [&](const QString &text) { QTest::sendKeyEvent(QTest::Click, entry(p).Com_Ghs, Qt::Key_unknown, text, Qt::NoModifier); };
    entry(p).Com_Ghs->setEditText("");
    entry(p).Com_Ghs->setFocus();
    type("华");
    EXPECT_TRUE(p.entry().supplierCompleter()->popup()->isVisible());
    type("润");
    EXPECT_FALSE(p.entry().supplierCompleter()->popup()->isVisible());
    entry(p).Com_Ghs->setEditText("");
    type("新");
    ASSERT_TRUE(p.entry().supplierCompleter()->popup()->isVisible());
    QTest::keyClick(p.entry().supplierCompleter()->popup(), Qt::Key_Down);
    QTest::keyClick(p.entry().supplierCompleter()->popup(), Qt::Key_Return);
    EXPECT_EQ(entry(p).Com_Ghs->currentText(), "新华");
    EXPECT_FALSE(p.entry().supplierCompleter()->popup()->isVisible());
}

TEST_F(PurchaseTest, GoodsAndSuppliersComeFromTheirOwnDialogs)
{
    db::exec("INSERT INTO spxx (商品大类, 商品名称, 商品规格, 商品编码, 采购单价) VALUES ('饮料', '清心绿茶', '1L', ?, 3.2)", {Tea});
    PurchasePage &p = openPage();
    // The picker: its pick counts only with OK.
    ui->dialogs["FrmSPXX"] = [&](QDialog &d) {
        auto &list = static_cast<TFrmSPXX &>(d);
        ListGrid *grid = list.form().DBGridEh7;
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->value(r, "商品规格").toString() == "1L") {
                const QRect cell = grid->visualRect(grid->model()->index(r, grid->column("商品名称")));
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
                list.BtnSelSPClick();
            }
        return list.result();
    };
    QTest::keyClick(entry(p).Com_number, Qt::Key_F2);
    EXPECT_EQ(entry(p).Com_number->currentText(), Tea);
    EXPECT_EQ(entry(p).Com_model->count(), 2);
    EXPECT_EQ(entry(p).Com_model->currentText(), "1L");
    EXPECT_EQ(entry(p).Edit_productmoney->text(), "3.2");
    ui->dialogs["FrmSPXX"] = [](QDialog &) { return int(QDialog::Rejected); };
    QTest::keyClick(entry(p).Com_number, Qt::Key_F2);
    EXPECT_EQ(entry(p).Com_model->currentText(), "1L");

    // A new supplier goes into the box.
    ui->dialogs["FrmWLDW"] = [](QDialog &d) {
        auto &w = static_cast<TFrmWLDW &>(d);
        w.form().partner->form().EdPeoName->setText("远行");
        w.spSkinButton7Click();
        return w.result();
    };
    entry(p).spSkinButton15->click();
    EXPECT_EQ(entry(p).Com_Ghs->currentText(), "远行");
    EXPECT_EQ(count("SELECT count(*) FROM KhGHS WHERE Peocode = '远行' AND Peotype = '2'"), 1);

    // New goods (F3) with a five-digit internal code come back into the entry.
    ui->dialogs["FrmSPXXXX"] = [](QDialog &d) {
        auto &e = static_cast<TFrmSPXXXX &>(d);
        EXPECT_EQ(e.form().Com_numbernbbm->text(), "00004");
        e.form().Com_productClass->setEditText("饮料");
        e.form().Com_product->setText("新茶");
        e.form().Com_number->setText("690000000001");
        e.form().Com_model->setText("250ML");
        e.form().Edcgdj->setText("2");
        e.SBSAVEClick();
        return e.result();
    };
    QTest::keyClick(entry(p).Edit_productcount, Qt::Key_F3);
    EXPECT_EQ(entry(p).Com_number->currentText(), "690000000001");
    EXPECT_EQ(entry(p).Com_product->text(), "新茶");
    EXPECT_EQ(entry(p).Com_model->currentText(), "250ML");
    // Without the goods right there is no new goods.
    addStaff("xl", "小李", {"rkright"});
    PurchasePage &staff = openPage("xl");
    ui->clear();
    entry(staff).Btnaddxsp->click();
    EXPECT_EQ(ui->texts(), QStringList{"对不起，您无此权限"});
}

TEST_F(PurchaseTest, ARestrictedOperatorSeesOwnLinesWithoutPurchasePrices)
{
    addStaff("xl", "小李", {"rkright", "Nockqtyhright", "cgdjright", "ggyhright"});
    line("华润", 1, 100, 100, "2026-12-01", Tea, "小李");
    line("华润", 2, 200, 200, "2026-12-02", Tea, "超级用户");
    PurchasePage &p = openPage("xl");
    ASSERT_EQ(list(p).DBGridEh1->rowCount(), 1);
    EXPECT_EQ(list(p).DBGridEh1->value(0, "进货人").toString(), "小李");
    for (int c = 7; c <= 10; ++c)
        EXPECT_TRUE(list(p).DBGridEh1->isColumnHidden(c)) << c;
    EXPECT_FALSE(entry(p).Edit_productmoney->isVisibleTo(&p));
    EXPECT_FALSE(entry(p).Com_jhr->isEnabled());
    EXPECT_TRUE(QFile::exists(ListGrid::layoutPath("cgjhcolumn.ini")));

    p.list().Button_findClick();
    EXPECT_EQ(list(p).Com_jhr1->currentText(), "小李");
    EXPECT_FALSE(list(p).Com_jhr1->isEnabled());
    list(p).But_find1->click();
    EXPECT_EQ(list(p).DBGridEh1->rowCount(), 1);

    // The purchaser may not be changed on an add.
    enter(p, Tea, "1", "1.8");
    entry(p).Com_jhr->setEditText("超级用户");
    commands(p).Button_in->click();
    EXPECT_EQ(messages().last(), "您已设置了\"不允许更改进货人的名称\"的权限，仅允许增加进货人为:小李的记录");
    EXPECT_EQ(count("SELECT count(*) FROM ypRk"), 2);
}

TEST_F(PurchaseTest, AReturnRowOfTheCombinedListAsksToGoToTheReturnPage)
{
    line("华润", 5, 10, 10, "2026-12-01");
    line("华润", -1, -2, -2, "2026-12-02");
    PurchasePage &p = openPage();
    list(p).RGJHandTH->setChecked(true);
    commands(p).qbcgjl->trigger();
    ASSERT_EQ(list(p).DBGridEh1->rowCount(), 2);
    p.DBGridEh1CellClick(0);
    EXPECT_EQ(entry(p).spSkinLabel5->text(), "退货数量");
    EXPECT_EQ(entry(p).lcgyf->text(), "实际退还金额");
    EXPECT_EQ(entry(p).Edit_productcount->text(), "1");
    EXPECT_EQ(entry(p).Edit_sum->text(), "2");

    commands(p).Button_in->click(); // No: a fresh purchase entry
    EXPECT_EQ(ui->texts(), QStringList{"增加采购退货记录需在\"采购退货\"界面操作,是否进入\"采购退货\"界面？！"});
    EXPECT_EQ(entry(p).spSkinLabel5->text(), "进货数量");
    EXPECT_EQ(entry(p).Com_number->currentText(), "");
    EXPECT_EQ(window->PurchaseMode, 1);

    p.DBGridEh1CellClick(0);
    ui->answers.enqueue(true);
    QTest::keyClick(list(p).DBGridEh1, Qt::Key_F6);
    EXPECT_EQ(ui->texts().last(), "修改采购退货记录需到\"采购退货\"界面操作,是否要进入采购退货界面？！");
    EXPECT_EQ(window->PurchaseMode, 2);
    EXPECT_EQ(entry(p).spSkinGroupBox12->title(), "采购退货");
    EXPECT_EQ(list(p).DBGridEh1->rowCount(), 1);
    EXPECT_EQ(count("SELECT count(*) FROM ypRk WHERE 入库数量 = -1"), 1); // nothing rewritten
}

TEST_F(PurchaseTest, EnterMovesAlongTheEntryPastHiddenFieldsAndFunctionKeysWorkInEveryPart)
{
    addStaff("xl", "小李", {"rkright", "cgdjright"}); // purchase prices hidden
    const struct {
        const char *login;
        QStringList chain;
    } cases[] = {
        {"超级用户", {"Com_number", "Com_model", "Edit_productcount", "Edit_productmoney", "Edit_sum", "Com_Ghs", "Edit_Date", "Com_jhr", "memo_rk"}},
        {"超级用户", {"Edit_sumYF", "Com_Ghs"}},
        {"xl", {"Edit_productcount", "Com_Ghs"}},
    };
    for (const auto &c : cases) {
        PurchasePage &p = openPage(c.login);
        show();
        for (int i = 0; i + 1 < c.chain.size(); ++i) {
            QWidget *from = p.findChild<QWidget *>(c.chain[i]);
            QWidget *to = p.findChild<QWidget *>(c.chain[i + 1]);
            from->setFocus();
            QTest::keyClick(from, Qt::Key_Return);
            QWidget *focused = window->focusWidget();
            EXPECT_TRUE(focused == to || to->isAncestorOf(focused)) << c.login << ": " << c.chain[i].toStdString();
        }
    }

    // F7 in the search panel lists every line and closes the panel.
    line("华润", 1, 100, 100);
    PurchasePage &p = openPage();
    QTest::keyClick(entry(p).Com_number, Qt::Key_F8);
    ASSERT_TRUE(list(p).Panel_find1->isVisibleTo(&p));
    list(p).Com_Ghs1->setEditText("无此供货商");
    list(p).But_find1->click();
    ASSERT_EQ(list(p).DBGridEh1->rowCount(), 0);
    QTest::keyClick(entry(p).Com_number, Qt::Key_F8);
    QTest::keyClick(list(p).Com_Ghs1, Qt::Key_F7);
    EXPECT_EQ(list(p).GPCG->title(), "全部采购进货记录合计");
    EXPECT_EQ(list(p).DBGridEh1->rowCount(), 1);
    EXPECT_FALSE(list(p).Panel_find1->isVisibleTo(&p));
}

TEST_F(PurchaseTest, APasteLongerThanItsBoxIsRefusedWithTheBoxsMessageNotCut)
{
    PurchasePage &p = openPage();
    enter(p, Tea, "1", "1.8", "老供货商");
    ui->clear();
    pasteInto(entry(p).Edit_productmoney, "6901234567892");
    EXPECT_EQ(entry(p).Edit_productmoney->text(), "1.8");
    pasteInto(entry(p).Edit_productcount, "6901234567892");
    EXPECT_EQ(entry(p).Edit_productcount->text(), "1");
    pasteInto(entry(p).Com_Ghs->lineEdit(), QString(30, QChar(u'供')));
    EXPECT_EQ(entry(p).Com_Ghs->currentText(), "老供货商");
    EXPECT_EQ(messages(), (QStringList{"进货单价输入有误,应为数字！", "进货数量输入有误,应为数字！", "供货商不能超过20个字！"}));
    window->trigger("MenuItem2Click");
    ui->clear();
    pasteInto(entry(p).Edit_sumYF, QString(21, QChar(u'9')));
    EXPECT_EQ(messages(), QStringList{"供货商退还金额输入有误,应为数字！"});
    EXPECT_EQ(count("SELECT count(*) FROM ypRk"), 0);
}

namespace {

// Every column of a purchase line, as stored.
QVariantList storedRow(qint64 id)
{
    QSqlQuery q = db::exec("SELECT * FROM ypRk WHERE ID = ?", {id});
    QVariantList out;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            out << q.value(i);
    return out;
}

}

// A line clicked into the entry shows its stored amounts and note whole, however long for
// their boxes; F6 with nothing changed stores the line exactly as it was.
TEST_F(PurchaseTest, AStoredLineIsShownWholeAndAnEditThatChangesNothingKeepsItAsItWas)
{
    const QString longNote = QString(69, QChar(u'旧')); // the column holds 50
    const struct {
        double price, quantity;
        const char *shownPrice, *shownTotal;
        QString note;
    } cases[] = {
        {1234567.891, 1, "1234567.891", "1234567.891", ""},
        {99999999.99, 1, "99999999.99", "99999999.99", "老客户"},
        {3.14159265358, 3, "3.14159265358", "9.42477796074", ""},
        {1.1, 3, "1.1", "3.3", longNote}, // a total with more digits than a box shows
        {1234567.891, -1, "1234567.891", "1234567.891", longNote}, // a return line
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shownPrice);
        db::exec("DELETE FROM ypRk");
        const double total = c.price * c.quantity;
        const qint64 id = db::exec("INSERT INTO ypRk (商品大类, 商品名称, 商品规格, 商品编码, 入库单价, 入库数量, 合计, 已付金额, 欠款金额, "
                                   "供货商, 入库人, 入库日期, 备注) VALUES ('饮料', '清心绿茶', '500ML', ?, ?, ?, ?, ?, 0, '华润', "
                                   "'超级用户', '2026-12-01', ?)",
                                   {Tea, c.price, c.quantity, total, total, c.note})
                              .lastInsertId()
                              .toLongLong();
        const QVariantList before = storedRow(id);
        PurchasePage &p = c.quantity < 0 ? openReturns() : openPage();
        p.list().reloadList();
        ui->clear();
        const int row = list(p).DBGridEh1->rowOf("id", id);
        ASSERT_GE(row, 0);
        p.DBGridEh1CellClick(row);
        EXPECT_EQ(entry(p).Edit_productmoney->text(), c.shownPrice);
        EXPECT_EQ(entry(p).Edit_sum->text(), c.shownTotal);
        EXPECT_EQ(entry(p).Edit_sumYF->text(), c.shownTotal);
        EXPECT_EQ(entry(p).memo_rk->toPlainText(), c.note);
        QTest::keyClick(list(p).DBGridEh1, Qt::Key_F6);
        EXPECT_EQ(messages(), QStringList{"修改成功！"});
        EXPECT_EQ(storedRow(id), before);
    }
}

// The note takes what ypRk.备注 holds: a longer paste is refused with the field's message.
TEST_F(PurchaseTest, ANoteLongerThanItsColumnIsRefused)
{
    PurchasePage &p = openPage();
    enter(p, Tea, "2", "1.8", "华润");
    pasteInto(entry(p).memo_rk, QString(10000, QChar(u'注')));
    EXPECT_EQ(entry(p).memo_rk->toPlainText(), QString());
    EXPECT_EQ(messages(), QStringList{"备注不能超过50个字！"});
    pasteInto(entry(p).memo_rk, QString(50, QChar(u'注')));
    commands(p).Button_in->click();
    EXPECT_EQ(db::scalar("SELECT 备注 FROM ypRk").toString(), QString(50, QChar(u'注')));
}

// A refusal names the box that is wrong, once, however the operator goes on: a paste the box's
// own check refuses is told as it comes, and "增加(F5)" clicked with the mouse afterwards (the
// box losing the focus to it) tells the add's refusal alone. A price of 0.00001 is a price like
// any other: its total shows in plain digits and the line is booked as typed.
TEST_F(PurchaseTest, EachRefusalNamesTheBoxThatIsWrongOnce)
{
    const struct {
        const char *field, *pasted;
        QStringList onPaste, onAdd;
    } cases[] = {
        {"Edit_productmoney", "0.00001", {}, {"进货登记成功！"}},
        {"Edit_productmoney", "1a", {"进货单价输入有误,应为合法的数字值"}, {"进货单价输入有误,应为数字！"}},
        {"Edit_productcount", "1..", {"进货数量输入有误,应为合法的数字值"}, {"进货数量输入有误,应为数字！"}},
        {"Edit_productcount", "-1", {"进货数量输入有误,应为合法的数字值"}, {"进货数量输入有误,应为大于0且不超过99999的数字！"}},
        {"Edit_productcount", "100000", {}, {"进货数量输入有误,应为大于0且不超过99999的数字！"}},
        {"Edit_sum", "1a", {}, {"合计输入有误,应为数字！"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.pasted);
        PurchasePage &p = openPage();
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(events::active(window.get()));
        enter(p, Tea, "1", "1.8", "华润");
        ui->clear();
        QLineEdit *box = p.findChild<QLineEdit *>(c.field);
        pasteInto(box, c.pasted);
        EXPECT_EQ(box->text(), c.pasted);
        EXPECT_EQ(messages(), c.onPaste);
        ASSERT_TRUE(box->hasFocus());
        ui->clear();
        QTest::mouseClick(commands(p).Button_in, Qt::LeftButton);
        EXPECT_EQ(messages(), c.onAdd);
    }
    // The one line booked: the price and total as typed.
    EXPECT_EQ(count("SELECT count(*) FROM ypRk"), 1);
    EXPECT_EQ(stored(lastLineId()), QVariantList({1.0, 0.00001, 0.00001, 0.00001, 0.0, QString("华润")}));
}
