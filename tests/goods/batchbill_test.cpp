// Whole purchase and return bills: the rules of the totals, the offset, the cut and the paid
// spreading; the bill numbers; the batch form driven through its widgets from the purchase
// page's commands, its commit and its slip; the goods lookup and the multi-select picker.
#include "goods/FindCode.h"
#include "goods/FindCodepl.h"
#include "goods/batchbill.h"
#include "goods/upljh.h"
#include "purchasefixture.h"
#include "support/events.h"
#include "ui_FindCode.h"
#include "ui_FindCodepl.h"
#include "ui_upljh.h"
#include "widgets/griddelegate.h"
#include "widgets/instances.h"

#include "core/Udjdy.h"
#include "support/paste.h"
#include "support/typing.h"
#include "support/templates.h"

#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace {

QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(events::PatienceMs);
    return QString::fromUtf8(p.readAllStandardOutput());
}

void set(const QString &section, const QString &key, const QString &value)
{
    IniFile ini;
    ini.writeString(section, key, value);
    ini.sync();
}

QList<double> totals(const QList<batchbill::Payment> &ps, bool paid)
{
    QList<double> out;
    for (const batchbill::Payment &p : ps)
        out << (paid ? p.paid : p.debt).toDouble();
    return out;
}

}

// ---- rules ------------------------------------------------------------------------------

TEST(BatchBillRules, AReturnRefundsOnlyWhatExceedsTheSuppliersDebt)
{
    struct Case {
        double total, debt, refund, offset;
    } cases[] = {{100, 30, 70, 30}, {100, 150, 0, 100}, {100, 0, 100, 0}, {100, -20, 100, 0}, {30.37035, 30, 0.37035, 30}};
    for (const Case &c : cases) {
        const batchbill::ReturnSplit s = batchbill::applyReturnOffset(c.total, c.debt);
        EXPECT_DOUBLE_EQ(s.refund, c.refund) << c.total << " owed " << c.debt;
        EXPECT_DOUBLE_EQ(s.offset, c.offset) << c.total << " owed " << c.debt;
    }
}

TEST(BatchBillRules, ATypedLowerTotalIsTakenOffTheFirstLines)
{
    using L = QList<double>;
    EXPECT_EQ(batchbill::cutToTypedTotal({50, 30, 20}, 90, false), L({40, 30, 20}));
    EXPECT_EQ(batchbill::cutToTypedTotal({50, 30, 20}, 15, false), L({0, 0, 15}));
    EXPECT_EQ(batchbill::cutToTypedTotal({50, 30, 20}, 100, false), L({50, 30, 20}));
    EXPECT_FALSE(batchbill::cutToTypedTotal({50, 30, 20}, 120, false));
    // A return's magnitude drops.
    EXPECT_EQ(batchbill::cutToTypedTotal({-50, -30}, 70, true), L({-40, -30}));
}

TEST(BatchBillRules, ThePaidAmountPaysTheLinesInListOrder)
{
    using L = QList<double>;
    const auto purchase = batchbill::spreadPaid({50, 30, 20}, 60, true, false);
    EXPECT_EQ(totals(purchase, true), L({50, 10, 0}));
    EXPECT_EQ(totals(purchase, false), L({0, 20, 20}));
    const auto full = batchbill::spreadPaid({50, 30, 20}, 100, false, false);
    EXPECT_EQ(totals(full, true), L({50, 30, 20}));
    EXPECT_EQ(totals(full, false), L({0, 0, 0}));
    const auto ret = batchbill::spreadPaid({-50, -30}, 60, true, true);
    EXPECT_EQ(totals(ret, true), L({-50, -10}));
    EXPECT_EQ(totals(ret, false), L({0, -20}));
}

TEST(BatchBillRules, TheDebtLabelHasThreeLines)
{
    EXPECT_EQ(batchbill::debtLabel(false, 30, 20), "该供货商往期欠款:30\r本单欠款:20\r该供货商累计欠款:50");
    EXPECT_EQ(batchbill::debtLabel(true, 30, 30), "该供货商往期欠款:30\r本次退货抵扣往期欠款:30\r该供货商累计欠款:0");
}

// ---- the form and its commands ------------------------------------------------------------

class BatchBillTest : public PurchaseTest {
protected:
    void SetUp() override
    {
        PurchaseTest::SetUp();
        Clock::setNow(QDateTime(QDate(2026, 12, 5), QTime(10, 0)));
        Random::setSource([](int) { return 2; }); // letter "C"
    }
    void TearDown() override
    {
        Random::setSource({});
        PurchaseTest::TearDown();
    }

    static const Ui::Fpljh &f(const TFpljh &form) { return form.form(); }

    // Types one goods line into the entry and adds it.
    static void addLine(TFpljh &form, const QString &code, const QString &quantity, const QString &price)
    {
        f(form).Com_number->setEditText(code);
        f(form).CEdit_productcount->setText(quantity);
        f(form).CEdit_productmoney->setText(price);
        f(form).cEdit_sum->clear();
        f(form).ADDJL->click();
    }

    // The batch form opens through the purchase page's button; `work` fills it in.
    void onForm(std::function<int(TFpljh &)> work)
    {
        ui->dialogs["Fpljh"] = [work](QDialog &d) { return work(static_cast<TFpljh &>(d)); };
    }

    struct Stored {
        double quantity, total, paid, debt;
        QString supplier, bill;
    };
    static QList<Stored> lines(const QString &where = "1=1")
    {
        QList<Stored> out;
        QSqlQuery q = db::exec("SELECT 入库数量, 合计, 已付金额, 欠款金额, 供货商, 单据号 FROM ypRk WHERE " + where + " ORDER BY ID");
        while (q.next())
            out << Stored{q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble(),
                          q.value(4).toString(), q.value(5).toString()};
        return out;
    }
};

TEST_F(BatchBillTest, BillNumbersFollowTheDayAndSkipStagedBillsUpToTheDaysLast)
{
    openPage();
    EXPECT_EQ(batchbill::NextBillNumber(), "202612050001C");
    db::exec("INSERT INTO ypRk (单据号) VALUES ('202612050001X')");
    db::exec("INSERT INTO ypRktemp (单据号) VALUES ('202612050007Q')"); // a bill still being entered
    db::exec("INSERT INTO ypRk (单据号) VALUES ('20261205-odd')");      // another form: passed over
    EXPECT_EQ(batchbill::NextBillNumber(), "202612050008C");
    db::exec("INSERT INTO ypRk (单据号) VALUES ('202612049999A')"); // the day before counts not
    EXPECT_EQ(batchbill::NextBillNumber(), "202612050008C");
    db::exec("INSERT INTO ypRk (单据号) VALUES ('202612059999A')");
    try {
        batchbill::NextBillNumber();
        FAIL() << "a 10000th bill of the day";
    } catch (const AppError &e) {
        EXPECT_EQ(e.text(), "今天的采购单据号已经用完（每天最多9999张单据），请明天再开单！");
    }
}

TEST_F(BatchBillTest, APurchaseBillIsStagedLineByLineAndCommittedWithItsPaidAmountSpread)
{
    openPage();
    db::exec("INSERT INTO KhGHS (Peocode, PeoType) VALUES ('老供货商', '2')");
    onForm([](TFpljh &form) {
        EXPECT_EQ(form.windowTitle(), "批量采购进货");
        EXPECT_EQ(f(form).posdjh->text(), "202612050001C");
        EXPECT_EQ(f(form).DBGridEh2->rowCount(), 1); // the hint row alone
        EXPECT_EQ(f(form).DBGridEh2->value(0, "商品大类").toString(), "下拉选择商品");
        addLine(form, Liquor, "1", "50");
        addLine(form, Tea, "10", "3");
        addLine(form, Liquor, "2", "10");
        EXPECT_EQ(count("SELECT count(*) FROM ypRktemp WHERE 单据号 = '202612050001C'"), 3);
        EXPECT_EQ(f(form).DBGridEh2->rowCount(), 4); // the hint row stays last
        EXPECT_EQ(f(form).EDZJE->text(), "100");
        EXPECT_EQ(f(form).Edhjje->text(), "100");
        f(form).Com_Ghs->setEditText("新供货商");
        f(form).Edhjje->setText("60");
        EXPECT_EQ(f(form).edqkje->text(), "40");
        EXPECT_EQ(f(form).Labkhqkje->text(), "该供货商往期欠款:0\n本单欠款:40\n该供货商累计欠款:40");
        f(form).memo_ck->setText(" 月底结 ");
        f(form).SBSure->click();
        return form.result();
    });
    commands(*PurchasePage::of(*window)).BCGPL->click();

    const QList<Stored> stored = lines();
    ASSERT_EQ(stored.size(), 3);
    const double expected[][3] = {{50, 50, 0}, {30, 10, 20}, {20, 0, 20}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(stored[i].total, expected[i][0]) << i;
        EXPECT_EQ(stored[i].paid, expected[i][1]) << i;
        EXPECT_EQ(stored[i].debt, expected[i][2]) << i;
        EXPECT_EQ(stored[i].supplier, "新供货商");
        EXPECT_EQ(stored[i].bill, "202612050001C");
    }
    EXPECT_EQ(db::scalar("SELECT 备注 FROM ypRk LIMIT 1").toString(), "月底结");
    EXPECT_EQ(count("SELECT count(*) FROM ypRktemp"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM KhGHS WHERE Peocode = '新供货商' AND PeoType = '2'"), 1);
    // The list shows the bill's lines.
    EXPECT_EQ(list(*PurchasePage::of(*window)).DBGridEh1->rowCount(), 3);
}

TEST_F(BatchBillTest, AReturnBillIsSignedAndOffsetsTheSuppliersDebt)
{
    openPage();
    line("老供货商", 10, 100, 70); // the shop owes 30
    window->trigger("MenuItem2Click");
    onForm([](TFpljh &form) {
        EXPECT_EQ(form.windowTitle(), "批量采购退货");
        EXPECT_EQ(f(form).LYFJE->text(), "供货商退还金额:");
        EXPECT_FALSE(f(form).ckdkqk->isHidden());
        f(form).ckdkqk->click(); // offset the debt
        f(form).Com_Ghs->setEditText("老供货商");
        addLine(form, Liquor, "2", "50");
        EXPECT_EQ(f(form).EDZJE->text(), "100");
        EXPECT_EQ(f(form).Edhjje->text(), "70");
        EXPECT_EQ(f(form).edqkje->text(), "30");
        EXPECT_EQ(f(form).Labkhqkje->text(), "该供货商往期欠款:30\n本次退货抵扣往期欠款:30\n该供货商累计欠款:0");
        f(form).SBSure->click();
        return form.result();
    });
    commands(*PurchasePage::of(*window)).BCGPL->click();
    const QList<Stored> stored = lines("入库数量 < 0");
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].quantity, -2);
    EXPECT_EQ(stored[0].total, -100);
    EXPECT_EQ(stored[0].paid, -70);
    EXPECT_EQ(stored[0].debt, -30);
    EXPECT_EQ(purchasing::supplierDebt("老供货商"), 0);
}

// The batch form shows the supplier's earlier debt as the exact sum of the stored debts; a
// return offsets it to the millionth the bill books, never more than is owed.
TEST_F(BatchBillTest, AReturnBillShowsAndOffsetsTheDebtAsStored)
{
    openPage();
    const struct Case {
        QString supplier;
        QList<double> debts;
        QString label, refund;
    } cases[] = {
        {"甲", {0.00004}, "该供货商往期欠款:0.00004\n本次退货抵扣往期欠款:0.00004\n该供货商累计欠款:0", "99.99996"},
        {"乙", {10.00006, 10.00004}, "该供货商往期欠款:20.0001\n本次退货抵扣往期欠款:20.0001\n该供货商累计欠款:0", "79.9999"},
        {"丙", {10.0000006}, "该供货商往期欠款:10.0000006\n本次退货抵扣往期欠款:10\n该供货商累计欠款:0.0000006", "90"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.supplier.toStdString());
        for (double debt : c.debts)
            line(c.supplier, 1, debt, 0);
        window->trigger("MenuItem2Click");
        bool shown = false;
        onForm([&](TFpljh &form) {
            if (!f(form).ckdkqk->isChecked())
                f(form).ckdkqk->click(); // offset the debt
            f(form).Com_Ghs->setEditText(c.supplier);
            addLine(form, Liquor, "2", "50");
            EXPECT_EQ(f(form).Edhjje->text(), c.refund);
            EXPECT_EQ(f(form).Labkhqkje->text(), c.label);
            shown = true;
            f(form).SBSure->click();
            EXPECT_EQ(messages(), QStringList());
            return form.result();
        });
        commands(*PurchasePage::of(*window)).BCGPL->click();
        EXPECT_TRUE(shown);
        EXPECT_EQ(db::exactSum("SELECT 欠款金额 FROM ypRk WHERE 供货商 = ?", {c.supplier}).toText(),
                  c.label.section(':', -1));
    }
}

TEST_F(BatchBillTest, TheChecksAtOkRefuseAndAcutTotalTakesTheFirstLines)
{
    openPage();
    QStringList shownAtOk;
    onForm([this](TFpljh &form) {
        f(form).SBSure->click(); // no lines yet
        addLine(form, Liquor, "1", "50");
        addLine(form, Tea, "1", "30");
        addLine(form, Tea, "1", "20");
        f(form).EDZJE->setText("120");
        f(form).SBSure->click();
        f(form).EDZJE->setText("100");
        f(form).Edhjje->setText("150");
        f(form).SBSure->click();
        // A paste gets past the key filter: the paid amount is checked where it is used.
        f(form).Edhjje->setText("-5");
        f(form).SBSure->click();
        f(form).EDZJE->setText("90");
        f(form).SBSure->click();
        return form.result();
    });
    commands(*PurchasePage::of(*window)).BCGPL->click();
    EXPECT_EQ(messages(), QStringList({"您尚未选择商品,请重新录入", "您录入的总金额120不能大于实际该付合计金额100，请重新输入总金额",
                                       "您录入的已付金额150大于总金额100,请重新录入", "已付金额输入有误,应为数字！"}));
    const QList<Stored> stored = lines();
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[0].total, 40);
    EXPECT_EQ(stored[1].total, 30);
    EXPECT_EQ(stored[2].total, 20);
    for (const Stored &s : stored)
        EXPECT_EQ(s.debt, 0);
}

TEST_F(BatchBillTest, TypedQuantitiesAndPricesAreCheckedBeforeAnythingIsStaged)
{
    openPage();
    onForm([this](TFpljh &form) {
        const struct {
            const char *quantity, *price, *message;
        } cases[] = {{"", "5", "进货数量不能为空！"},
                     {"2", "", "进货单价不能为空！"},
                     {"2x", "5", "进货数量输入有误,应为数字！"},
                     // A number that is no quantity a line takes is told the range.
                     {"-5", "5", "进货数量输入有误,应为大于0且不超过99999的数字！"},
                     {"0", "5", "进货数量输入有误,应为大于0且不超过99999的数字！"},
                     {"6901263792834", "5", "进货数量输入有误,应为大于0且不超过99999的数字！"},
                     {"2", "-1", "进货单价输入有误,应为数字！"},
                     {"2", "abc", "进货单价输入有误,应为数字！"}};
        for (const auto &c : cases) {
            ui->clear();
            f(form).Com_number->setEditText(Tea);
            f(form).CEdit_productcount->setText(c.quantity);
            f(form).CEdit_productmoney->setText(c.price);
            f(form).cEdit_sum->clear();
            f(form).ADDJL->click();
            EXPECT_EQ(messages().value(0), c.message) << c.quantity << " @ " << c.price;
        }
        return int(QDialog::Rejected);
    });
    commands(*PurchasePage::of(*window)).BCGPL->click();
    EXPECT_EQ(count("SELECT count(*) FROM ypRktemp"), 0);
}

TEST_F(BatchBillTest, AFailedCommitLeavesTheLinesAsTheyWereAndTheFormOpen)
{
    openPage();
    db::exec("CREATE TRIGGER fail AFTER INSERT ON ypRk BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    bool stillOpen = false;
    onForm([&](TFpljh &form) {
        addLine(form, Liquor, "1", "50");
        addLine(form, Tea, "1", "30");
        f(form).Edhjje->setText("40");
        f(form).SBSure->click();
        stillOpen = form.isVisible() && form.result() != QDialog::Accepted;
        return int(QDialog::Rejected);
    });
    commands(*PurchasePage::of(*window)).BCGPL->click();
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(messages().value(0), "数据处理失败！");
    EXPECT_EQ(count("SELECT count(*) FROM ypRk"), 0);
    // The staged lines are as they were entered: paid in full, no supplier, not yet split.
    EXPECT_EQ(count("SELECT count(*) FROM ypRktemp WHERE 已付金额 = 合计 AND 欠款金额 = 0"), 2);
}

TEST_F(BatchBillTest, EditingABillReplacesItsLinesAndASingleLineGetsANumberOnlyWhileEdited)
{
    PurchasePage &page = openPage();
    const qint64 single = line("老供货商", 5, 50, 50);
    page.list().reloadList();
    list(page).DBGridEh1->setCurrentIndex(list(page).DBGridEh1->model()->index(0, 1));

    // Cancelled: the number given for the edit is taken back.
    QString numberWhileOpen;
    onForm([&](TFpljh &form) {
        numberWhileOpen = db::scalar("SELECT 单据号 FROM ypRk WHERE ID = ?", {single}).toString();
        EXPECT_EQ(f(form).SBSure->text(), "保存(F5)");
        EXPECT_EQ(f(form).Com_Ghs->currentText(), "老供货商");
        EXPECT_EQ(f(form).DBGridEh2->rowCount(), 2);
        return int(QDialog::Rejected);
    });
    window->trigger("CGEDITPLMenuClick");
    EXPECT_EQ(numberWhileOpen, "202612050001C");
    EXPECT_TRUE(db::scalar("SELECT 单据号 FROM ypRk WHERE ID = ?", {single}).isNull());

    // Saved: the stored line is replaced by the edited bill.
    list(page).DBGridEh1->setCurrentIndex(list(page).DBGridEh1->model()->index(0, 1));
    onForm([](TFpljh &form) {
        addLine(form, Liquor, "1", "25");
        EXPECT_EQ(f(form).EDZJE->text(), "75");
        f(form).SBSure->click();
        return form.result();
    });
    window->trigger("CGEDITPLMenuClick");
    const QList<Stored> stored = lines();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].total, 50);
    EXPECT_EQ(stored[1].total, 25);
    EXPECT_EQ(stored[0].bill, stored[1].bill);
    EXPECT_FALSE(stored[0].bill.isEmpty());
    EXPECT_EQ(count("SELECT count(*) FROM ypRktemp"), 0);
}

// A stored line without a date is shown dated the program's today, never the machine's.
TEST_F(BatchBillTest, ALineWithoutADateShowsTodaysDate)
{
    PurchasePage &page = openPage();
    line("老供货商", 5, 50, 50, "");
    page.list().reloadList();
    list(page).DBGridEh1->setCurrentIndex(list(page).DBGridEh1->model()->index(0, 1));
    QDate shown;
    onForm([&](TFpljh &form) {
        form.lineClicked(0);
        shown = f(form).cEdit_Date->date();
        return int(QDialog::Rejected);
    });
    window->trigger("CGEDITPLMenuClick");
    EXPECT_EQ(shown, QDate(2026, 12, 5));
}

TEST_F(BatchBillTest, F5AndEscDoNothingAndTheStagedLinesOfACancelledBillStay)
{
    openPage();
    onForm([this](TFpljh &form) {
        addLine(form, Tea, "3", "2");
        for (int key : {Qt::Key_F5, Qt::Key_Escape}) {
            QTest::keyClick(f(form).CEdit_productcount, Qt::Key(key));
            QTest::keyClick(f(form).DBGridEh2, Qt::Key(key));
        }
        EXPECT_TRUE(form.isVisible());
        EXPECT_NE(form.result(), QDialog::Accepted);
        // A goods cell takes no typing: the entry above changes a line's goods.
        ListGrid *grid = f(form).DBGridEh2;
        grid->setCurrentIndex(grid->model()->index(0, 2));
        QTest::keyClick(grid, Qt::Key_A);
        EXPECT_EQ(grid->value(0, "商品名称").toString(), "清心绿茶");
        EXPECT_TRUE(ui->lastText().startsWith("如需编辑录入商品大类"));
        f(form).But_cancel->click();
        return form.result();
    });
    commands(*PurchasePage::of(*window)).BCGPL->click();
    EXPECT_EQ(count("SELECT count(*) FROM ypRk"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM ypRktemp WHERE 单据号 = '202612050001C'"), 1);
    // The abandoned number is not given again.
    EXPECT_EQ(batchbill::NextBillNumber(), "202612050002C");
}

TEST_F(BatchBillTest, ChangingALineKeepsTheTotalsInStepAndADeletedLineCannotBeChanged)
{
    openPage();
    onForm([this](TFpljh &form) {
        addLine(form, Liquor, "1", "50");
        addLine(form, Tea, "2", "10");
        ListGrid *grid = f(form).DBGridEh2;
        grid->rowClicked(0);
        EXPECT_EQ(f(form).Com_number->currentText(), Liquor);
        f(form).CEdit_productcount->setText("3");
        f(form).BtnEditCK->click();
        EXPECT_EQ(f(form).EDZJE->text(), "170");
        EXPECT_EQ(grid->value(0, "合计").toDouble(), 150);
        // Typed into the grid: the quantity of the second line.
        grid->listModel()->setData(grid->model()->index(1, 6), "4");
        EXPECT_EQ(grid->value(1, "合计").toDouble(), 40);
        EXPECT_EQ(f(form).EDZJE->text(), "190");
        grid->rowClicked(1);
        ui->answers.enqueue(true);
        f(form).cButton_del->click();
        EXPECT_EQ(messages().back(), "删除进货记录成功！");
        EXPECT_FALSE(f(form).BtnEditCK->isEnabled());
        EXPECT_EQ(f(form).EDZJE->text(), "150");
        grid->rowClicked(grid->rowCount() - 1); // the hint row: nothing to delete
        EXPECT_FALSE(f(form).cButton_del->isEnabled());
        return int(QDialog::Rejected);
    });
    commands(*PurchasePage::of(*window)).BCGPL->click();
    EXPECT_EQ(count("SELECT count(*) FROM ypRktemp"), 1);
}

TEST_F(BatchBillTest, TheBillSlipPrintsTheBillsLinesAndTheSuppliersDebts)
{
    openPage();
    ASSERT_TRUE(copyShippedTemplates(folder.path()));
    line("老供货商", 1, 100, 70); // an earlier debt of 30
    set("Sys", "CGDJDY", "1");
    const QString pdf = file("slip.pdf");
    QString printedTemplate;
    ui->dialogs["ReportPreview"] = [&](QDialog &) {
        printedTemplate = QFileInfo(fpreview().RMReport1.fileName()).fileName();
        fpreview().ExportPdf(fpreview().RMReport1, pdf);
        return int(QDialog::Rejected);
    };
    onForm([](TFpljh &form) {
        f(form).Com_Ghs->setEditText("老供货商");
        addLine(form, Liquor, "2", "50");
        f(form).Edhjje->setText("80");
        f(form).SBSure->click();
        return form.result();
    });
    commands(*PurchasePage::of(*window)).BCGPL->click();
    EXPECT_EQ(printedTemplate, "CGDJ.chm");
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains("青山老窖")) << qPrintable(text);
    EXPECT_TRUE(text.contains("202612050001C")) << qPrintable(text);
    EXPECT_TRUE(text.contains(QRegularExpression("上次欠款：\\s*30"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QRegularExpression("累计欠款：\\s*50"))) << qPrintable(text);
}

// ---- the goods lookup and the picker -----------------------------------------------------------

// "选择商品" of a bill being edited opens the goods lookup on that bill: its stock counts the
// bill's staged lines in place of their stored copies, and the goods picked come back into the
// entry, the focus on the quantity.
TEST_F(BatchBillTest, TheFindGoodsButtonLooksUpStockWithThisBillsStagedLinesAndPassesThePickBack)
{
    PurchasePage &page = openPage();
    // Liquor: 10 bought, 3 sold and issued, 1 given, a pending sale that does not count, and a
    // stored bill of 4 that the form changes to 2 before it looks the goods up.
    line("", 10, 100, 100, "2026-12-01", Liquor);
    db::exec("INSERT INTO ypck (商品大类, 商品名称, 商品规格, 商品编码, 出库数量, 是否出库) VALUES "
             "('酒', '青山老窖', '500 透明', ?, 3, 1), ('酒', '青山老窖', '500 透明', ?, 5, 0)",
             {Liquor, Liquor});
    db::exec("INSERT INTO hysdzpb (spDL, spmc, spgg, spbm, ZSSL) VALUES ('酒', '青山老窖', '500 透明', ?, 1)", {Liquor});
    const qint64 billed = line("老供货商", 4, 40, 40, "2026-12-02", Liquor);
    db::exec("UPDATE ypRk SET 单据号 = 'B1' WHERE ID = ?", {billed});
    set("Sys", "xskcs", "1");
    page.list().reloadList();
    ListGrid *stored = list(page).DBGridEh1;
    stored->setCurrentIndex(stored->model()->index(stored->rowOf("id", billed), 1));

    double stock = -1;
    ui->dialogs["Frm_findcode"] = [&](QDialog &d) {
        auto &lookup = static_cast<TFrm_findcode &>(d);
        const auto &u = lookup.form();
        u.Edbh->setText("青山");
        EXPECT_EQ(u.DBGridEhCX->rowCount(), 1);
        stock = u.DBGridEhCX->value(0, "库存数").toDouble();
        EXPECT_EQ(u.Com_number->currentText(), Liquor); // the first row is chosen
        QTest::keyClick(u.Edbh, Qt::Key_Return);
        return lookup.result();
    };
    onForm([](TFpljh &form) {
        EXPECT_EQ(f(form).posdjh->text(), "B1");
        f(form).DBGridEh2->rowClicked(0);
        f(form).CEdit_productcount->setText("2");
        f(form).BtnEditCK->click();
        f(form).Com_number->setEditText(Tea); // other goods in the entry until the pick
        QTest::mouseClick(f(form).BTNCGFINDCODE, Qt::LeftButton);
        EXPECT_EQ(f(form).Com_number->currentText(), Liquor);
        EXPECT_EQ(f(form).Com_productClass->text(), "酒");
        EXPECT_EQ(f(form).Com_product->text(), "青山老窖");
        EXPECT_EQ(f(form).Com_model->currentText(), "500 透明");
        EXPECT_EQ(form.focusWidget(), f(form).CEdit_productcount);
        return int(QDialog::Rejected);
    });
    commands(page).CGEDITPLMenu->trigger();
    EXPECT_EQ(stock, 8);
}

TEST_F(BatchBillTest, ThePickersTicksHoldAcrossSearchesAndBecomeLines)
{
    openPage();
    onForm([this](TFpljh &form) {
        ui->dialogs["Frm_findcodepl"] = [](QDialog &d) {
            auto &picker = static_cast<TFrm_findcodepl &>(d);
            const auto &u = picker.form();
            EXPECT_EQ(u.DBGridEhCX->rowCount(), count("SELECT count(*) FROM spxx"));
            u.butsure->click(); // nothing ticked yet
            u.Edbh->setText("青山");
            EXPECT_EQ(u.DBGridEhCX->rowCount(), 1);
            picker.toggle(0);
            u.Edbh->setText("绿茶");
            u.btnqbhq->click();
            EXPECT_EQ(u.btnqbhq->text(), "取消全部选择");
            u.Edbh->setText("");
            QTest::keyClick(u.Edbh, Qt::Key_Return);
            return picker.result();
        };
        f(form).btnPLXZSP->click();
        EXPECT_EQ(f(form).DBGridEh2->rowCount(), 3);
        EXPECT_EQ(f(form).EDZJE->text(), "251.8");
        return int(QDialog::Rejected);
    });
    commands(*PurchasePage::of(*window)).BCGPL->click();
    EXPECT_EQ(messages().value(0), "您尚未选择商品");
    EXPECT_EQ(count("SELECT count(*) FROM ypRktemp WHERE 入库数量 = 1"), 2);
    // The ticks never touched the shop's file.
    EXPECT_FALSE(db::tableExists("spxxtemp"));
}

TEST_F(BatchBillTest, TheGoodsCellsButtonsTheHintRowAndTheNumberCellsActAsTheGridsControls)
{
    openPage();
    onForm([this](TFpljh &form) {
        ListGrid *grid = f(form).DBGridEh2;
        int pickerShown = 0;
        ui->dialogs["Frm_findcodepl"] = [&](QDialog &) {
            ++pickerShown;
            return int(QDialog::Rejected);
        };
        // Each goods cell shows a drop-down button that opens the picker, as F4 on the cell does.
        for (int column = 1; column <= 4; ++column) {
            const QRect cell = grid->visualRect(grid->model()->index(0, column));
            EXPECT_FALSE(cell.isEmpty());
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, GridDelegate::buttonRect(cell, grid).center());
            QCoreApplication::processEvents();
            EXPECT_EQ(pickerShown, column) << column;
        }
        grid->setCurrentIndex(grid->model()->index(0, 2));
        QTest::keyClick(grid, Qt::Key_F4);
        QCoreApplication::processEvents();
        EXPECT_EQ(pickerShown, 5);
        // A click in a goods cell away from its button picks the row, no picker.
        const QRect cell = grid->visualRect(grid->model()->index(0, 2));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 3, cell.center().y()));
        QCoreApplication::processEvents();
        EXPECT_EQ(pickerShown, 5);

        // A click on the hint row turns off only "删除"; "修改" there makes a line of the goods
        // entered and a new hint row follows it.
        addLine(form, Liquor, "1", "50");
        grid->rowClicked(0);
        EXPECT_TRUE(f(form).BtnEditCK->isEnabled());
        grid->rowClicked(1);
        EXPECT_FALSE(f(form).cButton_del->isEnabled());
        EXPECT_TRUE(f(form).BtnEditCK->isEnabled());
        f(form).Com_number->setEditText(Tea);
        f(form).CEdit_productcount->setText("2");
        f(form).CEdit_productmoney->setText("3");
        f(form).BtnEditCK->click();
        EXPECT_EQ(grid->rowCount(), 3);
        EXPECT_EQ(grid->value(0, "合计").toDouble(), 50);
        EXPECT_EQ(grid->value(1, "商品编码").toString(), Tea);
        EXPECT_EQ(grid->value(1, "合计").toDouble(), 6);
        EXPECT_EQ(grid->value(2, "商品大类").toString(), "下拉选择商品");
        EXPECT_EQ(f(form).EDZJE->text(), "56");
        EXPECT_EQ(count("SELECT count(*) FROM ypRktemp WHERE 单据号 = '202612050001C'"), 2);

        // A letter and a minus typed into a number cell are dropped as they are typed.
        ui->clear();
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(1, 6));
        QTest::keyClick(grid, 'a');
        auto *editor = grid->viewport()->findChild<QLineEdit *>();
        if (!editor) {
            ADD_FAILURE() << "no editor";
            return int(QDialog::Rejected);
        }
        QTest::keyClicks(editor, "-3");
        EXPECT_EQ(editor->text(), "3");
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the editor hands its text over from the event loop
        EXPECT_TRUE(messages().isEmpty()) << qPrintable(messages().join('|'));
        EXPECT_EQ(grid->value(1, "进货数量").toDouble(), 3);
        EXPECT_EQ(grid->value(1, "合计").toDouble(), 9);
        EXPECT_EQ(f(form).EDZJE->text(), "59");
        return int(QDialog::Rejected);
    });
    commands(*PurchasePage::of(*window)).BCGPL->click();
}

TEST_F(BatchBillTest, ABarCodeInAMoneyBoxAndALongSupplierAreRefusedAndNothingIsStaged)
{
    openPage();
    onForm([this](TFpljh &form) {
        // Longer than the price box: refused with the box's message, not cut to ten digits.
        f(form).Com_number->setEditText(Tea);
        EXPECT_EQ(f(form).CEdit_productmoney->text(), "1.8");
        pasteInto(f(form).CEdit_productmoney, "6901234567892");
        EXPECT_EQ(f(form).CEdit_productmoney->text(), "1.8");
        EXPECT_EQ(messages(), QStringList{"进货单价输入有误,应为数字！"});

        // Within a box's length but beyond any price or amount: refused when the line is added.
        const struct {
            QLineEdit *box;
            const char *typed, *refusal;
        } cases[] = {{f(form).CEdit_productmoney, "6901234567", "进货单价输入有误,应为数字！"},
                     {f(form).cEdit_sum, "6901234567892", "合计输入有误,应为数字！"},
                     {f(form).CEdit_productmoney, "99999999.9", "合计输入有误,应为数字！"}}; // times 2
        for (const auto &c : cases) {
            ui->clear();
            f(form).Com_number->setEditText(QString());
            f(form).Com_number->setEditText(Tea); // the goods' own price back
            f(form).CEdit_productcount->setText("2");
            pasteInto(c.box, c.typed);
            f(form).ADDJL->click();
            EXPECT_EQ(messages().value(messages().size() - 1), c.refusal) << c.typed;
        }
        EXPECT_EQ(count("SELECT count(*) FROM ypRktemp"), 0);

        // A supplier pasted longer than a partner's name holds is refused, not cut.
        ui->clear();
        pasteInto(f(form).Com_Ghs->lineEdit(), QString(30, QChar(u'供')));
        EXPECT_EQ(f(form).Com_Ghs->currentText(), "");
        EXPECT_EQ(messages(), QStringList{"供货商不能超过20个字！"});
        f(form).Com_Ghs->setEditText("新供货商");

        // The total and the paid amount at OK.
        addLine(form, Tea, "1", "2");
        ui->clear();
        pasteInto(f(form).Edhjje, "6901234567892");
        f(form).SBSure->click();
        EXPECT_EQ(messages().value(0), "已付金额输入有误,应为数字！");
        ui->clear();
        pasteInto(f(form).EDZJE, "6901234567892");
        f(form).SBSure->click();
        EXPECT_EQ(messages().value(0), "总金额输入有误,应为数字！");
        EXPECT_TRUE(form.isVisible());
        return int(QDialog::Rejected);
    });
    commands(*PurchasePage::of(*window)).BCGPL->click();
    EXPECT_EQ(count("SELECT count(*) FROM ypRk"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM KhGHS WHERE length(Peocode) > 20"), 0);
}

namespace {

// The editor of the grid's current cell, opened (editors closed before are gone first).
QLineEdit *openCell(ListGrid *grid)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    grid->edit(grid->currentIndex());
    return grid->viewport()->findChild<QLineEdit *>();
}

}

// Editing a stored bill shows its remark and amounts whole, however long for their boxes:
// saving it unchanged writes every line back as stored, never a remark cut to its box. A
// number cell opened and left as it was changes nothing; a cell takes what its box above
// takes and refuses a longer paste with that box's message, as does the goods code.
TEST_F(BatchBillTest, AStoredBillIsShownWholeAndSavedUnchangedAsStored)
{
    const QString remark = QString(69, QChar(u'旧')); // the column holds 50
    const QString bill = "202612010001A";
    for (const auto &[price, quantity] : {std::pair{1234567.891, 1.0}, std::pair{3.14159265358, 2.0}})
        db::exec("INSERT INTO ypRk (商品大类, 商品名称, 商品规格, 商品编码, 入库单价, 入库数量, 合计, 已付金额, 欠款金额, 供货商, "
                 "入库人, 入库日期, 单据号, 备注) VALUES ('饮料', '清心绿茶', '500ML', ?, ?, ?, ?, ?, 0, '华润', '超级用户', "
                 "'2026-12-01', ?, ?)",
                 {Tea, price, quantity, price * quantity, price * quantity, bill, remark});
    const auto snapshot = [] {
        QStringList rows;
        QSqlQuery q = db::exec("SELECT 商品编码, 入库单价, 入库数量, 合计, 已付金额, 欠款金额, 供货商, 单据号, 备注 FROM ypRk ORDER BY 入库单价");
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < 9; ++i)
                row << (q.value(i).typeId() == QMetaType::Double ? QString::number(q.value(i).toDouble(), 'g', 17) : q.value(i).toString());
            rows << row.join('|');
        }
        return rows;
    };
    const QStringList before = snapshot();
    PurchasePage &page = openPage();
    page.list().reloadList();
    list(page).DBGridEh1->setCurrentIndex(list(page).DBGridEh1->model()->index(0, 1));
    onForm([&](TFpljh &form) {
        EXPECT_EQ(f(form).memo_ck->text(), remark);
        ListGrid *grid = f(form).DBGridEh2;
        const int row = grid->rowOf("进货单价", 1234567.891);
        if (row < 0) {
            ADD_FAILURE() << "no line";
            return int(QDialog::Rejected);
        }
        grid->rowClicked(row);
        EXPECT_EQ(f(form).CEdit_productmoney->text(), "1234567.891");
        EXPECT_EQ(f(form).cEdit_sum->text(), "1234567.891");

        // The price cell opened and left: no message, the line as staged.
        const QString staged = db::scalar("SELECT group_concat(合计 || '/' || 已付金额) FROM ypRktemp").toString();
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(row, 7));
        auto *editor = openCell(grid);
        if (!editor) {
            ADD_FAILURE() << "no editor";
            return int(QDialog::Rejected);
        }
        EXPECT_EQ(editor->text(), "1234567.891");
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_TRUE(messages().isEmpty()) << qPrintable(messages().join('|'));
        EXPECT_EQ(db::scalar("SELECT group_concat(合计 || '/' || 已付金额) FROM ypRktemp").toString(), staged);

        // Pastes longer than the boxes above the cells take are refused with their messages.
        const struct {
            int column;
            QString pasted, refusal;
        } cells[] = {{6, "12345678901", "进货数量输入有误,应为数字！"},
                     {7, "9876543.219", "进货单价输入有误,应为数字！"},
                     {8, QString(21, QChar(u'1')), "合计输入有误,应为数字！"}};
        for (const auto &c : cells) {
            ui->clear();
            grid->setCurrentIndex(grid->model()->index(row, c.column));
            QLineEdit *cell = openCell(grid);
            if (!cell) {
                ADD_FAILURE() << "no editor for " << c.column;
                continue;
            }
            const QString shown = cell->text();
            pasteInto(cell, c.pasted);
            EXPECT_EQ(cell->text(), shown) << c.column;
            EXPECT_EQ(messages(), QStringList{c.refusal}) << c.column;
            QTest::keyClick(cell, Qt::Key_Escape);
            QCoreApplication::processEvents();
        }
        ui->clear();
        pasteInto(f(form).Com_number, QString(31, QChar(u'6')));
        EXPECT_EQ(f(form).Com_number->currentText(), Tea);
        EXPECT_EQ(messages(), QStringList{"商品编码不能超过30个字！"});
        EXPECT_EQ(db::scalar("SELECT group_concat(合计 || '/' || 已付金额) FROM ypRktemp").toString(), staged);

        ui->clear();
        f(form).SBSure->click();
        return form.result();
    });
    window->trigger("CGEDITPLMenuClick");
    EXPECT_EQ(snapshot(), before);
}

// A bill's totals, its paid amount, the cut of a lower typed total and the spread of what is
// paid all keep the six decimals the purchase side takes: what is booked is what was typed,
// each line's paid amount and debt add up to its total, and the paid parts add up to the paid
// amount. A seventh decimal, in a box or a cell, is refused with that box's message and nothing
// is committed; a quantity cell out of range is told the range.
TEST_F(BatchBillTest, TheBillBooksItsAmountsToTheSixDecimalsTyped)
{
    const struct {
        bool ret;
        const char *total, *paid;   // typed over what the form proposes; "" leaves it
        QStringList refusals;       // at OK
        QStringList stored;         // 合计/已付金额/欠款金额 of each line, in bill order
        const char *paidSum;        // what the lines' paid amounts add up to
    } cases[] = {
        {false, "", "60.000003", {}, {"50.000005/50.000005/0.000000", "20.000002/9.999998/10.000004"}, "60.000003"},
        {false, "", "55.000007", {}, {"50.000005/50.000005/0.000000", "20.000002/5.000002/15.000000"}, "55.000007"},
        {false, "65.000001", "", {}, {"44.999999/44.999999/0.000000", "20.000002/20.000002/0.000000"}, "65.000001"},
        {false, "65.000001", "0.000001", {}, {"44.999999/0.000001/44.999998", "20.000002/0.000000/20.000002"}, "0.000001"},
        {false, "70.0000071", "", {"总金额最多只能有6位小数！"}, {}, "-"},
        {false, "", "1.0000001", {"已付金额最多只能有6位小数！"}, {}, "-"},
        // 华润 is owed 30.000001: the return offsets it and the supplier refunds the rest.
        {true, "", "", {}, {"-70.000007/-40.000006/-30.000001"}, "-40.000006"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.ret ? "return " : "purchase ") + c.total + " paid " + c.paid);
        db::exec("DELETE FROM ypRk");
        db::exec("DELETE FROM ypRktemp");
        line("华润", 1, 30.000001, 0, "2026-11-01", Liquor);
        IniFile().writeBool("Sys", "zddkqk", c.ret);
        openPage();
        if (c.ret)
            window->trigger("MenuItem2Click");
        bool shown = false;
        onForm([&](TFpljh &form) {
            shown = true;
            retypeText(f(form).Com_Ghs->lineEdit(), "华润");
            if (c.ret) {
                addLine(form, Liquor, "7", "10.000001");
            } else {
                addLine(form, Liquor, "1", "50.000005");
                addLine(form, Tea, "2", "10.000001");
            }
            EXPECT_EQ(f(form).EDZJE->text(), "70.000007");
            if (*c.total)
                retypeText(f(form).EDZJE, c.total);
            if (*c.paid)
                retypeText(f(form).Edhjje, c.paid);
            if (c.ret) {
                EXPECT_EQ(f(form).Edhjje->text(), "40.000006");
                EXPECT_EQ(f(form).edqkje->text(), "30.000001");
            }
            ui->clear();
            QTest::mouseClick(f(form).SBSure, Qt::LeftButton);
            EXPECT_EQ(messages(), c.refusals);
            if (form.isVisible())
                form.done(QDialog::Rejected);
            return form.result();
        });
        commands(*PurchasePage::of(*window)).BCGPL->click();
        ASSERT_TRUE(shown);
        QStringList stored;
        QSqlQuery q = db::exec("SELECT printf('%.6f/%.6f/%.6f', 合计, 已付金额, 欠款金额), "
                               "printf('%.6f', 已付金额 + 欠款金额) = printf('%.6f', 合计) FROM ypRk WHERE 单据号 IS NOT NULL ORDER BY ID");
        while (q.next()) {
            stored << q.value(0).toString();
            EXPECT_TRUE(q.value(1).toBool()) << q.value(0).toString().toStdString();
        }
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(db::scalar("SELECT CASE WHEN count(*) = 0 THEN '-' ELSE printf('%.6f', sum(已付金额)) END FROM ypRk "
                             "WHERE 单据号 IS NOT NULL").toString(),
                  c.paidSum);
        if (c.ret)
            EXPECT_EQ(purchasing::supplierDebt("华润"), 0.0);
    }
}

// The number cells refuse what their boxes above refuse, with their messages: a seventh
// decimal, a quantity out of range.
TEST_F(BatchBillTest, ANumberCellRefusesASeventhDecimalAndAQuantityOutOfRange)
{
    openPage();
    bool shown = false;
    onForm([&](TFpljh &form) {
        shown = true;
        addLine(form, Tea, "2", "10.000001");
        ListGrid *grid = f(form).DBGridEh2;
        const QString staged = db::scalar("SELECT printf('%.6f/%.6f/%.6f', 入库数量, 入库单价, 合计) FROM ypRktemp").toString();
        EXPECT_EQ(staged, "2.000000/10.000001/20.000002");
        const struct {
            int column;
            const char *typed, *refusal;
        } cells[] = {{7, "1.1234567", "进货单价最多只能有6位小数！"},
                     {8, "1.1234567", "合计最多只能有6位小数！"},
                     {6, "0", "进货数量输入有误,应为大于0且不超过99999的数字！"},
                     {6, "100000", "进货数量输入有误,应为大于0且不超过99999的数字！"}};
        for (const auto &c : cells) {
            SCOPED_TRACE(c.typed);
            ui->clear();
            grid->setFocus();
            grid->setCurrentIndex(grid->model()->index(0, c.column));
            QLineEdit *cell = openCell(grid);
            if (!cell) {
                ADD_FAILURE() << "no editor for " << c.column;
                continue;
            }
            QTest::keyClick(cell, Qt::Key_A, Qt::ControlModifier);
            typeText(cell, c.typed);
            QTest::keyClick(cell, Qt::Key_Return);
            QCoreApplication::processEvents();
            EXPECT_EQ(messages(), QStringList{c.refusal});
            EXPECT_EQ(db::scalar("SELECT printf('%.6f/%.6f/%.6f', 入库数量, 入库单价, 合计) FROM ypRktemp").toString(), staged);
        }
        // A price of six decimals typed into its cell makes the line's total to six decimals.
        ui->clear();
        grid->setCurrentIndex(grid->model()->index(0, 7));
        if (QLineEdit *cell = openCell(grid)) {
            QTest::keyClick(cell, Qt::Key_A, Qt::ControlModifier);
            typeText(cell, "0.000003");
            QTest::keyClick(cell, Qt::Key_Return);
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(messages().isEmpty()) << qPrintable(messages().join('|'));
        EXPECT_EQ(db::scalar("SELECT printf('%.6f/%.6f/%.6f', 入库单价, 合计, 已付金额) FROM ypRktemp").toString(),
                  "0.000003/0.000006/0.000006");
        EXPECT_EQ(f(form).EDZJE->text(), "0.000006");
        return int(QDialog::Rejected);
    });
    commands(*PurchasePage::of(*window)).BCGPL->click();
    EXPECT_TRUE(shown);
}
