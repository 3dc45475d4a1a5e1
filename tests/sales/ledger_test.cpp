// The income and expense page: journal entries, the list and its search, rights, and the
// business summary below it.
#include "sales/statisticsfixture.h"

#include "platform/errors.h"
#include "sales/Uhdlx.h"
#include "sales/businesssummary.h"
#include "sales/businesssummarypanel.h"
#include "sales/ledger.h"
#include "sales/ledgerpage.h"
#include "support/events.h"
#include "ui_Uhdlx.h"
#include "ui_businesssummarypanel.h"
#include "ui_ledgerpage.h"
#include "widgets/listgrid.h"
#include "widgets/staffcombo.h"
#include "widgets/textlimit.h"

#include "platform/settings.h"
#include "sales/monthlystatisticspage.h"
#include "ui_monthlystatisticspage.h"
#include "support/paste.h"
#include "support/typing.h"

#include <QApplication>
#include <QClipboard>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QLineEdit>
#include <QTest>

// Drives the journal page through its own widgets and checks the result in three places: the
// page's boxes and list, the messages recorded by `ui`, and the rows of the zjsz table. Most tests
// insert rows with entry(), open the page through its menu handler, fill the boxes, click a button
// and then read back message and table. Answers and dialog scripts have to be queued before the
// click that needs them, because the dialog runs inside that click. The sign of an amount comes
// from the item, never from what is typed, so most numbers here exist twice: positive in the box,
// signed in the table.
class LedgerTest : public StatisticsTest {
protected:
    // Runs the menu handler under the given login, then looks the page up in the window that
    // opened. Rows a test wants in the list at once must be inserted before this call.
    LedgerPage &openPage(const QString &login = QStringLiteral("超级用户"))
    {
        TFrm_shopmanage &w = openOn("SBSZClick", login);
        return *LedgerPage::of(w);
    }
    static const Ui::LedgerPage &f(const LedgerPage &p) { return p.form(); }
    // Fills item, amount and counterpart only; date, handler and note keep what the page put
    // there. Leaving the counterpart out empties its box, so nothing carries over from an earlier
    // call. Nothing is stored until szADDbtn is clicked.
    static void enter(LedgerPage &p, const QString &item, const QString &amount, const QString &counterpart = {})
    {
        f(p).ComHdmc->setEditText(item);
        f(p).SZje->setText(amount);
        f(p).comwldw->setEditText(counterpart);
    }
    // The same item may have been entered several times; descending ID puts its latest entry
    // first.
    static double storedAmount(const QString &item)
    {
        return db::scalar(QStringLiteral("SELECT 金额 FROM zjsz WHERE 活动名称 = ? ORDER BY ID DESC"), {item}).toDouble();
    }
};

TEST_F(LedgerTest, AnExpenseIsStoredNegativeAndShownPositive)
{
    LedgerPage &p = openPage();
    EXPECT_EQ(window->activePage(), window->spSkinTabSheet8);
    EXPECT_EQ(f(p).SZje->text(), QStringLiteral("0"));
    EXPECT_EQ(f(p).szjsr->currentText(), QStringLiteral("超级用户"));
    EXPECT_TRUE(f(p).ComHdmc->findText(QStringLiteral("房租(经营支出)")) >= 0);
    // The kind in brackets decides the sign: 支出 is stored negative, 存入 and 收入 positive. 零星支出
    // carries no bracketed kind and is still stored as an expense, 50 becoming -50.
    const struct {
        const char *item;
        const char *typed;
        double stored;
    } cases[] = {{"房租(经营支出)", "100", -100}, {"零星支出", "50", -50}, {"银行存款(银行存入)", "100", 100}, {"经营鼓励资金(经营收入)", "0.5", 0.5}};
    for (const auto &c : cases) {
        const QString item = QString::fromUtf8(c.item);
        enter(p, item, QString::fromUtf8(c.typed));
        f(p).szADDbtn->click();
        EXPECT_EQ(ui->lastText(), QStringLiteral("登记成功！")) << c.item;
        EXPECT_DOUBLE_EQ(storedAmount(item), c.stored) << c.item;
        // The new entry heads the list; clicking it shows the amount as typed.
        ListGrid *grid = f(p).DBGridEh6;
        ASSERT_GE(grid->rowCount(), 1);
        // The signal is emitted directly, so no visible window is needed. It fills the boxes and
        // sets CurrentRowId, which later decides the row an edit goes to.
        Q_EMIT grid->rowClicked(0);
        EXPECT_EQ(f(p).ComHdmc->currentText(), item);
        EXPECT_EQ(f(p).SZje->text(), QString::fromUtf8(c.typed)) << c.item;
        EXPECT_FALSE(window->CurrentRowId.isEmpty());
    }
    // The footer adds the signed amounts, not the positive ones shown in the box: -100 - 50 + 100
    // + 0.5 = -49.5.
    EXPECT_DOUBLE_EQ(f(p).DBGridEh6->footerSum(4), -49.5);
    EXPECT_EQ(f(p).DBGridEh6->footerText(1), QStringLiteral("合计"));
}

TEST_F(LedgerTest, BadEntriesAreToldAndWriteNothing)
{
    LedgerPage &p = openPage();
    // An item of blanks counts as empty. "-5" is refused although it is a number, since the item
    // alone gives the sign. 100000000 is just 0.01 above the largest amount accepted.
    const struct {
        const char *item, *amount, *message;
    } cases[] = {{"  ", "10", "活动名称不能为空！"}, {"房租(经营支出)", "abc", "金额有误,应为数字！"},
                 {"房租(经营支出)", "-5", "金额有误,应为数字！"}, {"房租(经营支出)", "", "金额有误,应为数字！"},
                 // A bar code scanned into the amount is no amount: a money box takes at most 99,999,999.99.
                 {"银行存款(银行存入)", "6901234567892", "金额有误,应为数字！"}, {"房租(经营支出)", "100000000", "金额有误,应为数字！"}};
    for (const auto &c : cases) {
        // Five of the six cases expect the same message, so without clearing, one left from the
        // case before could pass for this one's.
        ui->clear();
        enter(p, QString::fromUtf8(c.item), QString::fromUtf8(c.amount));
        f(p).szADDbtn->click();
        EXPECT_EQ(ui->lastText(), QString::fromUtf8(c.message)) << c.item << c.amount;
        // Every box of the journal is captioned "提示".
        ASSERT_FALSE(ui->shown.isEmpty());
        EXPECT_EQ(ui->shown.last().caption, QStringLiteral("提示")) << c.item << c.amount;
    }
    // Texts longer than the journal holds (the boxes take no more; the rule checks anyway),
    // and a new counterpart longer than a partner's short name: nothing at all is written.
    const ledger::Entry tooLong[] = {
        {QStringLiteral("房租(经营支出)"), {}, QStringLiteral("超级用户"), QDate(2026, 12, 1), QStringLiteral("1"), QString(36, QChar(0x5b57))},
        {QString(31, QChar(0x5b57)), {}, QStringLiteral("超级用户"), QDate(2026, 12, 1), QStringLiteral("1"), {}},
        {QStringLiteral("房租(经营支出)"), QString(21, QChar(0x5b57)), QStringLiteral("超级用户"), QDate(2026, 12, 1), QStringLiteral("1"), {}},
    };
    // These go straight to ledger::add, past the boxes and their limits. Each has one text a
    // single character too long: a note of 36 against 35, an item of 31 against 30, a counterpart
    // of 21 against 20.
    for (const ledger::Entry &e : tooLong) {
        try {
            ledger::add(e);
            // Reached only when add() returns normally. ADD_FAILURE records the failure without
            // leaving the loop, so the remaining entries are still tried.
            ADD_FAILURE() << "accepted";
        } catch (const AppError &error) {
            EXPECT_EQ(error.text(), QStringLiteral("数据处理失败！"));
        }
    }
    // Counted once after all the refused entries, from the page and from the direct calls. The
    // partner table is checked too, because the entry with the long counterpart would otherwise
    // have created a partner on its way to failing.
    EXPECT_EQ(db::count(QStringLiteral("SELECT 1 FROM zjsz")), 0);
    EXPECT_EQ(db::count(QStringLiteral("SELECT 1 FROM KhGHS WHERE Peotype = '3'")), 0);
    EXPECT_EQ(textlimit::limitOf(f(p).szmm), 35);
    EXPECT_EQ(textlimit::limitOf(f(p).ComHdmc->lineEdit()), 30);
    EXPECT_EQ(textlimit::limitOf(f(p).comwldw->lineEdit()), ledger::PartnerLength); // it becomes a partner
}

TEST_F(LedgerTest, ANewCounterpartBecomesAPartnerOnce)
{
    LedgerPage &p = openPage();
    // The first pass creates the partner, the second finds it there: one partner row, but two
    // journal entries naming it.
    for (int i = 0; i < 2; ++i) {
        enter(p, QStringLiteral("房租(经营支出)"), QStringLiteral("10"), QStringLiteral("物业公司"));
        f(p).szADDbtn->click();
    }
    EXPECT_EQ(db::count(QStringLiteral("SELECT 1 FROM KhGHS WHERE Peocode = '物业公司' AND Peotype = '3'")), 1);
    EXPECT_EQ(db::count(QStringLiteral("SELECT 1 FROM zjsz WHERE 往来单位 = '物业公司'")), 2);
    EXPECT_GE(f(p).comwldw->findText(QStringLiteral("物业公司")), 0);
}

TEST_F(LedgerTest, EnterMovesOnFromTheItemAndTheAmount)
{
    LedgerPage &p = openPage();
    show();
    // hasFocus() is true only inside the active window, so the window has to be shown and
    // activated before any key is sent.
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    f(p).SZje->setFocus();
    QTest::keyClick(f(p).SZje, Qt::Key_Return);
    // In an editable combo box the focus may be reported by the box or by its line edit; either
    // one means that Enter moved on to it.
    EXPECT_TRUE(f(p).szjsr->hasFocus() || f(p).szjsr->lineEdit()->hasFocus());
    f(p).ComHdmc->setFocus();
    QTest::keyClick(f(p).ComHdmc->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(f(p).comwldw->hasFocus() || f(p).comwldw->lineEdit()->hasFocus());
}

TEST_F(LedgerTest, EditRewritesTheClickedEntryAndDeleteAsks)
{
    entry(QStringLiteral("2026-12-01"), QStringLiteral("房租(经营支出)"), -2000);
    entry(QStringLiteral("2026-12-02"), QStringLiteral("水电费(经营支出)"), -100);
    LedgerPage &p = openPage();
    ListGrid *grid = f(p).DBGridEh6;
    // The row is looked up by item because the newest entry heads the list, which puts the rent
    // below the later electricity entry.
    const int rent = grid->rowOf(QStringLiteral("活动名称"), QStringLiteral("房租(经营支出)"));
    Q_EMIT grid->rowClicked(rent);
    EXPECT_EQ(f(p).SZje->text(), QStringLiteral("2000"));
    const QString rentId = window->CurrentRowId;
    // A search moves the list on; the edit still goes to the entry clicked.
    f(p).szfindbtn->click();
    f(p).RBSZZL_3->setChecked(true);
    f(p).Comcxhdmc->setEditText(QStringLiteral("水电"));
    f(p).timeFiltersz->setKind(period::Kind::All);
    f(p).spSkinButton8->click();
    EXPECT_EQ(grid->rowCount(), 1);
    // The rent is no longer in the list, which now holds only the electricity entry. Restoring the
    // ID sets up the case where the clicked entry and the listed one differ.
    window->CurrentRowId = rentId; // as the click left it
    // click() does nothing on a disabled button, so the button is enabled by hand to make sure the
    // handler runs.
    f(p).szeditbtn->setEnabled(true);
    // A bad amount is told in the journal's own box and changes nothing.
    f(p).SZje->setText(QStringLiteral("x"));
    f(p).szeditbtn->click();
    ASSERT_FALSE(ui->shown.isEmpty());
    EXPECT_EQ(ui->shown.last().text, QStringLiteral("金额有误,应为数字！"));
    EXPECT_EQ(ui->shown.last().caption, QStringLiteral("提示"));
    EXPECT_DOUBLE_EQ(db::scalar(QStringLiteral("SELECT 金额 FROM zjsz WHERE ID = ?"), {rentId}).toDouble(), -2000);
    f(p).SZje->setText(QStringLiteral("2100"));
    f(p).szeditbtn->click();
    EXPECT_EQ(ui->lastText(), QStringLiteral("修改成功！"));
    EXPECT_DOUBLE_EQ(db::scalar(QStringLiteral("SELECT 金额 FROM zjsz WHERE ID = ?"), {rentId}).toDouble(), -2100);
    // The electricity entry was the one on screen during the edit. Its unchanged -100 shows that
    // the edit is addressed by CurrentRowId and not by the row in the list.
    EXPECT_DOUBLE_EQ(storedAmount(QStringLiteral("水电费(经营支出)")), -100);

    f(p).szallbtn->click();
    Q_EMIT grid->rowClicked(0);
    // The first call starts a new selection and the second adds to it, giving the two records that
    // the question must name.
    grid->selectRow(0, false);
    grid->selectRow(1, true);
    // The question is asked while szdelbtn's click is still running, so its answer must be waiting
    // beforehand.
    ui->answers.enqueue(true);
    f(p).szdelbtn->click();
    EXPECT_TRUE(ui->texts().contains(QStringLiteral("您确定要删除选中的这2条记录吗？！")));
    EXPECT_EQ(ui->lastText(), QStringLiteral("删除记录成功！"));
    EXPECT_EQ(db::count(QStringLiteral("SELECT 1 FROM zjsz")), 0);
    EXPECT_FALSE(f(p).szdelbtn->isEnabled());
}

TEST_F(LedgerTest, SearchByKindAndGroupedSums)
{
    entry(QStringLiteral("2026-03-01"), QStringLiteral("经营鼓励资金(经营收入)"), 500);
    entry(QStringLiteral("2026-03-02"), QStringLiteral("银行存款(银行存入)"), 100);
    entry(QStringLiteral("2026-03-03"), QStringLiteral("银行取款(银行支出)"), -50);
    entry(QStringLiteral("2026-03-04"), QStringLiteral("房租(经营支出)"), -2000);
    entry(QStringLiteral("2026-03-20"), QStringLiteral("房租(经营支出)"), -2000);
    entry(QStringLiteral("2026-04-01"), QStringLiteral("房租(经营支出)"), -2000);
    LedgerPage &p = openPage();
    ListGrid *grid = f(p).DBGridEh6;
    EXPECT_EQ(grid->rowCount(), 6);
    f(p).szfindbtn->click();
    // A child of a window that is not shown never reports itself visible, hence the second
    // alternative.
    EXPECT_TRUE(f(p).Panelsz->isVisible() || !window->isVisible());
    f(p).timeFiltersz->setKind(period::Kind::All);
    // This choice keeps the income side, bank deposits included: two of the six entries. Sorting
    // the items makes the comparison independent of the list's order.
    f(p).RBSZZL_0->setChecked(true);
    f(p).spSkinButton8->click();
    QStringList items;
    for (int r = 0; r < grid->rowCount(); ++r)
        items << grid->value(r, QStringLiteral("活动名称")).toString();
    items.sort();
    EXPECT_EQ(items, (QStringList{QStringLiteral("经营鼓励资金(经营收入)"), QStringLiteral("银行存款(银行存入)")}));

    // "归类统计" for March: one row per item, the column titled by the month.
    f(p).szfindbtn->click();
    f(p).timeFiltersz->setKind(period::Kind::Month);
    f(p).timeFiltersz->monthOrYearBox()->setEditText(QStringLiteral("3"));
    f(p).timeFiltersz->yearBox()->setEditText(QStringLiteral("2026"));
    f(p).RBSZZL_1->setChecked(true);
    f(p).RBmx_1->setChecked(true);
    f(p).spSkinButton8->click();
    EXPECT_TRUE(p.grouped());
    // March has two expense items. The two rents merge into one row of -4000 and the withdrawal
    // gives -50, so the footer shows -4050. The April rent falls outside the month, and the two
    // income entries outside the chosen kind.
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->listModel()->title(1), QStringLiteral("3月金额"));
    EXPECT_DOUBLE_EQ(grid->footerSum(1), -4050);
    EXPECT_EQ(grid->footerText(0), QStringLiteral("合计"));
    // A click on a grouped row takes nothing into the entry.
    f(p).ComHdmc->setEditText(QString());
    Q_EMIT grid->rowClicked(0);
    EXPECT_EQ(f(p).ComHdmc->currentText(), QString());

    // A month that is no month is told; the list stays.
    ui->clear();
    f(p).szfindbtn->click();
    f(p).timeFiltersz->monthOrYearBox()->setEditText(QStringLiteral("13"));
    f(p).spSkinButton8->click();
    EXPECT_EQ(ui->lastText(), QStringLiteral("月份输入有误,应为1到12的数字！"));
    EXPECT_EQ(ui->shown.last().caption, QStringLiteral("提示")); // the journal's caption, as every box of it
    EXPECT_EQ(grid->rowCount(), 2);
}

TEST_F(LedgerTest, AnOperatorLimitedToOwnRecordsSeesOnlyThem)
{
    // The operator may open the page but is held to own records and barred from editing. The two
    // entries differ in handler and amount, so a sum tells whose were counted.
    addStaff(QStringLiteral("u1"), QStringLiteral("小王"), {QStringLiteral("SZright"), QStringLiteral("Nockqtyhright"), QStringLiteral("Noeditright")});
    entry(QStringLiteral("2026-12-01"), QStringLiteral("房租(经营支出)"), -2000, QStringLiteral("小王"));
    entry(QStringLiteral("2026-12-01"), QStringLiteral("房租(经营支出)"), -1000, QStringLiteral("小李"));
    LedgerPage &p = openPage(QStringLiteral("u1"));
    ListGrid *grid = f(p).DBGridEh6;
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->value(0, QStringLiteral("经手人")).toString(), QStringLiteral("小王"));
    f(p).szfindbtn->click();
    EXPECT_FALSE(f(p).Comjsr1->isEnabled());
    f(p).timeFiltersz->setKind(period::Kind::All);
    f(p).RBmx_1->setChecked(true);
    f(p).spSkinButton8->click();
    ASSERT_EQ(grid->rowCount(), 1);
    // Both entries have the same item and would share one grouped row, so the row count alone
    // proves little. The sum does: -2000 is the operator's own entry, while -3000 would include
    // the other one.
    EXPECT_DOUBLE_EQ(grid->footerSum(1), -2000);

    // No edit or delete: the buttons are grey and refuse.
    f(p).szallbtn->click();
    Q_EMIT grid->rowClicked(0);
    EXPECT_FALSE(f(p).szeditbtn->isEnabled());
    EXPECT_FALSE(f(p).szdelbtn->isEnabled());
    // The handlers are called directly because a click on a grey button never reaches them; this
    // way their own check of the right is tested as well.
    p.szdelbtnClick();
    EXPECT_EQ(ui->lastText(), QStringLiteral("您无此权限。"));
    p.szeditbtnClick();
    EXPECT_EQ(ui->lastText(), QStringLiteral("您无此权限。"));
    EXPECT_EQ(db::count(QStringLiteral("SELECT 1 FROM zjsz")), 2);
}

TEST_F(LedgerTest, TheItemPickerFillsTheItemBox)
{
    LedgerPage &p = openPage();
    // The script plays the operator inside the picker. BtnSelSP closes the dialog with its own
    // result, which is passed on so that the page sees a real pick. The picker lists 税费 by its
    // bare name; the page receives it with the kind in brackets.
    ui->dialogs[QStringLiteral("FrmHdlx")] = [](QDialog &d) {
        auto &w = static_cast<TFrmHdlx &>(d);
        EXPECT_TRUE(w.SelectMode);
        ListGrid *grid = w.form().DBGridEh7;
        Q_EMIT grid->rowClicked(grid->rowOf(QStringLiteral("活动名称"), QStringLiteral("税费")));
        w.form().BtnSelSP->click();
        return w.result();
    };
    f(p).spSkinSpeedButton3->click();
    EXPECT_EQ(f(p).ComHdmc->currentText(), QStringLiteral("税费(经营支出)"));
    // Left without a pick the next time: the earlier pick is not used again.
    f(p).ComHdmc->setEditText(QString());
    // The item box was emptied before this, so a pick remembered from the first dialog would
    // reappear in it.
    ui->dialogs[QStringLiteral("FrmHdlx")] = [](QDialog &) { return int(QDialog::Rejected); };
    f(p).spSkinSpeedButton3->click();
    EXPECT_EQ(f(p).ComHdmc->currentText(), QString());
}

TEST_F(LedgerTest, SummaryAddsUpTheMonth)
{
    // December 2026: rent and an operating income in the journal, a bank withdrawal that
    // takes no part, a purchase partly paid, a purchase return, a sale and a return bill.
    entry(QStringLiteral("2026-12-03"), QStringLiteral("房租(经营支出)"), -2000);
    entry(QStringLiteral("2026-12-04"), QStringLiteral("经营鼓励资金(经营收入)"), 500);
    entry(QStringLiteral("2026-12-05"), QStringLiteral("银行取款(银行支出)"), -300);
    purchase(QStringLiteral("2026-12-01"), 10, 100, 60);
    purchase(QStringLiteral("2026-12-02"), -2, -20, -30);
    purchase(QStringLiteral("2027-01-01"), 10, 500, 500); // after the month
    sale(QStringLiteral("2026-12-06 10:00:00"), 4, 80);
    bill(QStringLiteral("2026-12-06 10:00:00"), 80, 80);
    bill(QStringLiteral("2026-12-07 11:00:00"), -50, -50);
    sale(QStringLiteral("2026-12-08 10:00:00"), 1, 9, QStringLiteral("超级用户"), QStringLiteral("000"), false); // still open

    LedgerPage &p = openPage();
    // No period is set here: the expected figures rely on the panel opening on December 2026, the
    // month of the test's date.
    ListGrid *grid = p.summary().form().DBGridEh7;
    ASSERT_EQ(grid->rowCount(), 1);
    const QStringList columns = businesssummary::columns();
    // In the order of businesssummary::columns(). Purchases count by money paid, so 60 and not
    // 100, and 30 for the return. The 40 is the sale of 80 less four units at 10, and 40 + 500 -
    // 2000 = -1460. Money in is 500 + 30 + 80 = 610, money out 2000 + 60 + 50 = 2110, and the
    // difference is -1500. The bank withdrawal, the open sale and the January purchase appear
    // nowhere.
    const double expected[] = {500, 2000, 60, 30, 80, 50, 40, -1460, 610, 2110, -1500};
    for (int c = 0; c < columns.size(); ++c)
        EXPECT_DOUBLE_EQ(grid->value(0, columns[c]).toDouble(), expected[c]) << columns[c].toStdString();

    // A new entry runs the summary again.
    enter(p, QStringLiteral("经营鼓励资金(经营收入)"), QStringLiteral("100"));
    f(p).szADDbtn->click();
    // 500 from before plus the 100 just entered; the entry's date is left as the page set it,
    // which falls in the month.
    EXPECT_DOUBLE_EQ(grid->value(0, QStringLiteral("经营收入")).toDouble(), 600);

    // All time takes the January purchase in; no data gives zeros.
    p.summary().form().timeFilterLR->setKind(period::Kind::All);
    p.summary().form().btncxsz->click();
    // 60 paid in December plus the 500 paid in January.
    EXPECT_DOUBLE_EQ(grid->value(0, QStringLiteral("采购进货")).toDouble(), 560);
    const businesssummary::Summary none = businesssummary::compute(period::DateRange::year(2020));
    for (const QVariant &v : none.row())
        EXPECT_DOUBLE_EQ(v.toDouble(), 0);
}

namespace {

// The text of what a print preview would print, read back from a PDF.
QString previewText(QDialog &d, const QString &pdf)
{
    // The cast holds only for the dialog hooked as "PrintPreview". Emitting paintRequested by hand
    // makes the page draw onto the PDF printer given here, so the preview need not be shown.
    auto &preview = static_cast<QPrintPreviewDialog &>(d);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    Q_EMIT preview.paintRequested(&printer);
    QProcess p;
    // Needs the pdftotext program on the search path; "-" sends the text to standard output. If it
    // cannot start, the result is empty and the callers' contains() checks fail.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(events::PatienceMs);
    // Text extracted from a PDF can hold compatibility forms of characters. KC normalization folds
    // them, a full-width colon becoming ":" for example, so expected texts must be written in the
    // folded form.
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

}

TEST_F(LedgerTest, PrintoutsCarryTheirTitlesAndTheShop)
{
    {
        // Written and synced in a scope of its own, so the settings are on disk and the file
        // object is gone before the page opens and prints.
        IniFile ini;
        ini.writeString(QStringLiteral("Sys"), QStringLiteral("top1"), QStringLiteral("青山小铺"));
        ini.writeString(QStringLiteral("Sys"), QStringLiteral("top3"), QStringLiteral("河西路八号"));
        ini.sync();
    }
    entry(QStringLiteral("2026-12-01"), QStringLiteral("房租(经营支出)"), -2000);
    LedgerPage &p = openPage();
    QString text;
    // This script stays registered and serves both printouts of the test; the second overwrites
    // the first one's PDF and its text.
    ui->dialogs[QStringLiteral("PrintPreview")] = [&](QDialog &d) {
        text = previewText(d, file(QStringLiteral("journal.pdf")));
        return int(QDialog::Rejected);
    };
    f(p).szprintbtn->click();
    EXPECT_TRUE(text.contains(QStringLiteral("经营收支清单"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("青山小铺")));
    EXPECT_TRUE(text.contains(QStringLiteral("河西路八号")));
    EXPECT_TRUE(text.contains(QStringLiteral("打印日期:2026-12-12")));

    sale(QStringLiteral("2026-03-05 09:00:00"), 1, 10);
    window->trigger(QStringLiteral("N1Click"));
    // Without this, text from the journal's printout could stand in for a second printout that
    // never came.
    text.clear();
    MonthlyStatisticsPage::of(*window)->form().spSkinButton6->click();
    EXPECT_TRUE(text.contains(QStringLiteral("2026年各月销售额统计"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("实际销售金额")));
}

TEST_F(LedgerTest, APasteLongerThanTheAmountOrCounterpartBoxIsRefusedNotCut)
{
    LedgerPage &p = openPage();
    enter(p, QStringLiteral("房租(经营支出)"), QStringLiteral("100"), QStringLiteral("物业公司"));
    ui->clear();
    // Both boxes already hold valid text, so a refusal shows as that text unchanged, while a cut
    // paste would leave the first part of the pasted one. The 21 characters for the counterpart
    // are one more than it takes. The messages come in the order of the two pastes.
    pasteInto(f(p).SZje, QString(19, QChar(u'9')));
    pasteInto(f(p).comwldw->lineEdit(), QString(21, QChar(u'单')));
    EXPECT_EQ(f(p).SZje->text(), "100");
    EXPECT_EQ(f(p).comwldw->currentText(), "物业公司");
    EXPECT_EQ(ui->messages(), (QStringList{"金额有误,应为数字！", "往来单位不能超过20个字！"}));
    EXPECT_EQ(db::count(QStringLiteral("SELECT 1 FROM zjsz")), 0);
}

// An entry clicked in the list shows its stored amount whole and keeps it with its box: an edit
// that leaves the amount (an older version stored more decimals than a box takes now) writes it
// back exactly as stored, with the sign its item gives it; an amount typed keeps the rule.
TEST_F(LedgerTest, AnEditThatLeavesTheAmountStoresTheStoredAmount)
{
    const QString rent = QStringLiteral("房租(经营支出)");
    const QString income = QStringLiteral("经营鼓励资金(经营收入)");
    // The first and fourth cases end with the same text in the box. Left alone, 100.00005 goes
    // back as stored; typed again, it counts as a new amount and is refused for its fifth decimal.
    // The third changes only the item, and the amount turns from -100.00005 to 100.00005 with it.
    const struct {
        QString item;
        double stored;
        const char *shown;
        QString newItem;      // empty: the item stays
        const char *newAmount; // empty: the amount stays as shown
        QString message;
        const char *after;    // 金额 as stored after the edit, "%.6f"
    } cases[] = {
        {rent, -100.00005, "100.00005", {}, "", QStringLiteral("修改成功！"), "-100.000050"},
        {income, 0.123456, "0.123456", {}, "", QStringLiteral("修改成功！"), "0.123456"},
        {rent, -100.00005, "100.00005", income, "", QStringLiteral("修改成功！"), "100.000050"},
        {rent, -100.00005, "100.00005", {}, "100.00005", QStringLiteral("金额最多只能有4位小数！"), "-100.000050"},
        {rent, -100.00005, "100.00005", {}, "100.0001", QStringLiteral("修改成功！"), "-100.000100"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item.toStdString() + " " + c.shown + " -> " + c.newItem.toStdString() + " " + c.newAmount);
        // Leaves one row per case, which lets the queries below go without a WHERE clause.
        db::exec(QStringLiteral("DELETE FROM zjsz"));
        entry(QStringLiteral("2026-12-01"), c.item, c.stored);
        LedgerPage &p = openPage();
        window->show();
        QApplication::setActiveWindow(window.get());
        ListGrid *grid = f(p).DBGridEh6;
        ASSERT_EQ(grid->rowCount(), 1);
        const QRect cell = grid->visualRect(grid->model()->index(0, grid->column(QStringLiteral("活动名称"))));
        ASSERT_TRUE(cell.isValid());
        // A real click on a visible cell, unlike the emitted signal used elsewhere, so the box
        // gets its amount the way the operator would cause it.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        EXPECT_EQ(f(p).SZje->text(), c.shown);
        // The note changes in every case, so a saved edit leaves a trace even where the amount is
        // meant to stay the same.
        retypeText(f(p).szmm, QStringLiteral("改备注"));
        if (!c.newItem.isEmpty())
            f(p).ComHdmc->setEditText(c.newItem);
        if (*c.newAmount)
            retypeText(f(p).SZje, QString::fromUtf8(c.newAmount));
        ui->clear();
        QTest::mouseClick(f(p).szeditbtn, Qt::LeftButton);
        EXPECT_EQ(ui->messages(), QStringList{c.message});
        // Compared as text with six decimals, so a stored amount rounded to four, -100.0001
        // instead of -100.00005, would be noticed.
        EXPECT_EQ(db::scalar(QStringLiteral("SELECT printf('%.6f', 金额) FROM zjsz")).toString(), c.after);
        // A refused amount must hold back the whole edit: the new note is stored only along with
        // the success message, and otherwise stays empty.
        EXPECT_EQ(db::scalar(QStringLiteral("SELECT 备注 FROM zjsz")).toString(),
                  c.message == QStringLiteral("修改成功！") ? QStringLiteral("改备注") : QString());
    }
}
