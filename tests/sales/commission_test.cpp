/*
 * Works the commission form through the main window's menu and checks the amounts, titles and
 * saved settings it produces. The fixture stores one purchase, two sales and a gift; openForm
 * registers a handler for the dialog, triggers the menu entry, and the handler then runs the
 * test's own steps while the form is up. The form reads its saved settings on opening and stores
 * those of the last valid run, so the tests look into the ini file after the form has closed.
 */
#include "sales/UYGTC.h"
#include "salesfixture.h"
#include "platform/numbers.h"
#include "platform/settings.h"
#include "widgets/listgrid.h"
#include "ui_UYGTC.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>

namespace {

// All expected amounts follow from the few records made in SetUp, so a change there changes the
// numbers in each test.
class CommissionTest : public SalesTest {
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        addStaff("wang", "小王", {"splrright"});
        // 100 pieces for 300 make a unit cost of 3. 小王 sells 10 and gives away 2, so his cost is
        // 12 times 3, or 36, against sales of 1234.567. The other handler sells 1 piece for 9.
        purchase(Tea, 100, 300, "2026-12-01");
        sale(Tea, 10, 1234.567, "2026-12-05 10:00:00", "001", "小王");
        gift(Tea, 2, "2026-12-06", "001", "小王");
        sale(Tea, 1, 9, "2026-12-07", "000", "超级用户");
    }

    // Opens the commission form as the toolbar's menu does and works it while it is shown.
    void openForm(const std::function<void(TFrmYGTC &)> &work, const QString &login = "超级用户")
    {
        open(login);
        // The handler has to be in place before the trigger, which shows the form and lets the
        // handler work it before it returns.
        ui->dialogs["TFrmYGTC"] = [&](QDialog &d) {
            work(static_cast<TFrmYGTC &>(d));
            // The form is left as cancelled, and its settings are saved all the same.
            return int(QDialog::Rejected);
        };
        window->trigger("BTYGTCClick");
    }
    // Reads a figure from the row of the given handler, so the checks do not depend on the order
    // of the rows.
    static double cell(const TFrmYGTC &f, const QString &handler, const QString &field)
    {
        const ListGrid &g = *f.form().DBYGTC;
        return g.value(g.rowOf("员工", handler), field).toDouble();
    }
};

}

TEST_F(CommissionTest, OpensWithTheSavedSettingsAndComputesEachBase)
{
    // Shows that the handler ran; without it a form that never opened would pass with no check
    // made.
    bool worked = false;
    openForm([&](TFrmYGTC &f) {
        worked = true;
        // Month, sales amount, 0.05 by default: 1234.567 gives 61.72835.
        ASSERT_EQ(f.form().DBYGTC->rowCount(), 2);
        EXPECT_EQ(f.form().DBYGTC->value(0, "员工").toString(), "超级用户");
        EXPECT_DOUBLE_EQ(cell(f, "小王", "提成金额"), 61.72835);
        EXPECT_DOUBLE_EQ(cell(f, "小王", "销售数量合计"), 12); // the gift counts
        // Sales less cost, with the cost of the two gifts included: 1234.567 - 36 = 1198.567.
        EXPECT_DOUBLE_EQ(cell(f, "小王", "员工利润"), 1234.567 - 36);
        EXPECT_EQ(f.form().GBTCB->title(), "12月员工销售业绩提成表");
        const ListGrid &g = *f.form().DBYGTC;
        // The column is found by its field name, while the header shown names the month and the
        // base of the commission.
        EXPECT_EQ(g.listModel()->headerData(g.column("提成金额"), Qt::Horizontal).toString(), "12月按销售额提成金额");
        EXPECT_EQ(g.footerText(0), "合计");
        // Quantity at 0.5 per piece; Enter in the rate box makes the commission.
        f.form().RBYGTC2->click();
        // 12 pieces, gifts included, at 0.5 each make 6.
        f.form().EdYGTCBL->setText("0.5");
        QTest::keyClick(f.form().EdYGTCBL, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(cell(f, "小王", "提成金额"), 6);
        // A negative rate on profit gives a negative commission.
        f.form().RBYGTC1->click();
        f.form().EdYGTCBL->setText("-0.1");
        f.form().BTCSTC->click();
        // 1198.567 times -0.1 is -119.8567; the amount is rounded to 5 decimals.
        EXPECT_DOUBLE_EQ(cell(f, "小王", "提成金额"), Numbers::roundTo(-(1234.567 - 36) * 0.1, 5));
    });
    EXPECT_TRUE(worked);
    IniFile ini;
    // The ini file holds the last run, the one on profit at -0.1, and not the quantity run before
    // it. The period was never changed and is saved as 1, the month.
    EXPECT_EQ(ini.readString("Sys", "RBYGTC"), "1");
    EXPECT_EQ(ini.readString("Sys", "EdYGTCBL"), "-0.1");
    EXPECT_EQ(ini.readString("Sys", "RBYGTCSJD"), "1");
}

TEST_F(CommissionTest, ABadRateKeepsTheSavedOneAndExportNeedsItsRight)
{
    {
        // Written before the form opens, because it takes its rate and period from here; 4 is the
        // choice of all time.
        IniFile ini;
        ini.writeString("Sys", "EdYGTCBL", "0.1");
        ini.writeString("Sys", "RBYGTCSJD", "4");
    }
    addStaff("li", "小李", {"splrright", "DCexcelright"});
    openForm(
        [&](TFrmYGTC &f) {
            EXPECT_EQ(f.form().EdYGTCBL->text(), "0.1");
            EXPECT_TRUE(f.form().timeFilter->button(period::Kind::All)->isChecked());
            // One sale of 9 at the saved rate of 0.1.
            EXPECT_DOUBLE_EQ(cell(f, "超级用户", "提成金额"), 0.9);
            f.form().EdYGTCBL->setText("0.1x");
            f.form().BTCSTC->click();
            EXPECT_EQ(ui->lastText(), "提成比例输入有误,应为数字！");
            // The text that is no number stops the run before anything is computed, so the amounts
            // of the last good rate stay in the grid.
            EXPECT_DOUBLE_EQ(cell(f, "超级用户", "提成金额"), 0.9);
            QTest::keyClick(f.form().DBYGTC, Qt::Key_F8);
            EXPECT_EQ(ui->lastText(), "对不起，您无此权限");
        },
        "li");
    EXPECT_EQ(IniFile().readString("Sys", "EdYGTCBL"), "0.1");

    // Without the profit right the form does not open.
    addStaff("zhao", "小赵", {"kcright"});
    open("zhao");
    // Leaves only what the next trigger brings, so the empty list of dialogs speaks for this login
    // alone.
    ui->clear();
    window->trigger("BTYGTCClick");
    EXPECT_EQ(ui->dialogsShown(), QStringList());
    EXPECT_EQ(ui->lastText(), "对不起，您无此权限");
}

// Every showing starts the period afresh (this year, this month) before it computes: a run
// for 2021 is not what the form shows the next time.
TEST_F(CommissionTest, ReopenedAfterARunForAnotherYearItShowsThisYear)
{
    openForm([&](TFrmYGTC &f) {
        f.form().timeFilter->setKind(period::Kind::Year);
        // The year box is looked up by its object name among the form's children.
        auto *year = f.findChild<QComboBox *>("com_seltimeYGLR");
        ASSERT_TRUE(year);
        year->setEditText("2021");
        f.form().BTCSTC->click();
        // The title follows the chosen year even when there is nothing to list, as all sales of
        // the fixture are in 2026.
        EXPECT_EQ(f.form().GBTCB->title(), "2021年员工销售业绩提成表");
        EXPECT_EQ(f.form().DBYGTC->rowCount(), 0);
    });
    // The kind of period is saved, 2 for the year, which is why the second showing opens on a year
    // and only the year itself starts afresh.
    EXPECT_EQ(IniFile().readString("Sys", "RBYGTCSJD"), "2");
    bool shown = false;
    // Replaces the handler that openForm registered, so this showing is only looked at and no run
    // is started by hand.
    ui->dialogs["TFrmYGTC"] = [&](QDialog &d) {
        const TFrmYGTC &f = static_cast<TFrmYGTC &>(d);
        shown = true;
        EXPECT_EQ(f.form().GBTCB->title(), "2026年员工销售业绩提成表");
        EXPECT_EQ(f.findChild<QComboBox *>("com_seltimeYGLR")->currentText(), "2026");
        EXPECT_EQ(f.form().DBYGTC->rowCount(), 2);
        return int(QDialog::Rejected);
    };
    window->trigger("BTYGTCClick");
    EXPECT_TRUE(shown);
}
