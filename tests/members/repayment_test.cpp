/*
 * Plays the repayment dialog as an operator would and checks what a session leaves in two tables:
 * ypckfb, the bills with their paid and owed amounts, and hkjl, the log with one row for each bill
 * paid. A test passes a script to repay(), which registers it and then opens the dialog; the
 * script ticks bills, sets an amount, may pick a method and presses 还款. Ticks are kept in the
 * database column 是否还款, so ticks() can follow them while the dialog is open. The expected figures
 * start from the bills of SetUp, except where a test puts in its own.
 */
#include "support/scanstub.h"
#include "members/UHK.h"
#include "membersfixture.h"
#include "payment/UWxZfbSK.h"
#include "ui_UHK.h"
#include "ui_UWxZfbSK.h"
#include "widgets/listgrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QRadioButton>

class RepaymentTest : public MembersTest {
protected:
    void SetUp() override
    {
        MembersTest::SetUp();
        db::exec("INSERT INTO userinfo (userId, userName) VALUES ('u1', '小王')");
        // Two sale bills owing 30 and 50, and a return bill on which the shop owes 50.
        addBill("001", "XS001", 100, 70, 30, 70);
        // In these bills the owed amount is the total less the paid one, signs included: 50 - 0 =
        // 50 here, and -80 + 30 = -50 for the return bill below.
        addBill("001", "XS002", 50, 0, 50, 0);
        addBill("001", "TH001", -80, -30, -50, -30);
        addBill("A5", "XS003", 20, 0, 20, 0); // another member's
    }
    // The cash share goes into both 现金结帐 and 现金结帐1. A repayment may change the first but not the
    // second, so the two drift apart once a bill is repaid in cash.
    static void addBill(const QString &card, const QString &number, double total, double paid, double owed, double cash)
    {
        db::exec("INSERT INTO ypckfb (客户, 单据号, 日期, 总金额, 已付金额, 欠款金额, 现金结帐, 现金结帐1, 是否还款) VALUES (?, ?, '2026-12-01', ?, ?, ?, ?, ?, 0)",
                 {card, number, total, paid, owed, cash, cash});
    }
    // 已付金额, 欠款金额 and the column of a method, of a bill.
    static QList<double> bill(const QString &number, const QString &column = "现金结帐")
    {
        // A column name cannot be bound as a parameter, so it is joined into the text. IFNULL
        // turns a method that was not used yet into 0.
        QSqlQuery q = db::exec("SELECT 已付金额, 欠款金额, IFNULL(" + column + ", 0), 现金结帐1 FROM ypckfb WHERE 单据号 = ?", {number});
        // An unknown bill gives an empty list, which makes the comparison in the test fail without
        // reading a missing row.
        if (!q.next())
            return {};
        return {q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble()};
    }
    static QStringList logRows()
    {
        QStringList out;
        QSqlQuery q = db::exec("SELECT HKDH, PeoHYcode, djh, HKRQ, HKJE, HDLX, HKFS, JSR, bz FROM hkjl ORDER BY ID");
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < 9; ++i)
                row << q.value(i).toString();
            out << row.join('|');
        }
        return out;
    }
    // Counts over all members and both kinds of bill, so a tick left on a bill that the dialog
    // does not list is found as well.
    static int ticks() { return count("SELECT count(*) FROM ypckfb WHERE 是否还款 <> 0"); }
    static int rowOf(const ListGrid *grid, const QString &number)
    {
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->value(r, "单据号").toString() == number)
                return r;
        return -1;
    }
    // A click on a bill outside its tick box, as the operator ticks at the counter.
    static void tick(const TFrmHK &d, const QString &number)
    {
        ListGrid *grid = d.form().DBqkhk;
        const int row = rowOf(grid, number);
        ASSERT_GE(row, 0) << number.toStdString();
        // visualRect() gives viewport coordinates, so the click has to go to the viewport and not
        // to the grid itself.
        const QRect cell = grid->visualRect(grid->model()->index(row, grid->column("单据号")));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }
    // The script is registered first because open() returns only after the dialog has closed. With
    // lockHandler the handler field cannot be changed.
    int repay(const QString &card, std::function<void(TFrmHK &)> script, bool lockHandler = false)
    {
        whenShown<TFrmHK>("TFrmHK", std::move(script));
        return TFrmHK::open(card, "小王", lockHandler);
    }
    // The scan-to-pay dialog as the customer's phone answers it; the amounts asked are kept.
    void scanAnswers(const QString &wallet, QStringList *asked)
    {
        // The list is written to without a null check, so a caller must pass one, and it has to
        // live until the last scan is over.
        ui->dialogs["TFrmsk"] = [wallet, asked](QDialog &d) {
            auto &sk = static_cast<TFrmsk &>(d);
            *asked << sk.windowTitle() + "|" + sk.form().edtTotal->text();
            if (wallet.isEmpty())
                return int(QDialog::Rejected);
            return acceptScan(sk, wallet);
        };
    }
};

TEST_F(RepaymentTest, RepaymentNumbersCountOnFromTheDaysLargest)
{
    QStringList numbers;
    // The script only reads the number and does not repay, so showing the dialog uses up no
    // number.
    const auto shown = [&] {
        repay("001", [&](TFrmHK &d) { numbers << d.form().EDHKDH->text(); });
    };
    shown();
    // The day's largest is 007, so 008 follows. The 999 belongs to the day before and must not
    // count, although its last three digits are larger.
    db::exec("INSERT INTO hkjl (HKDH, HDLX) VALUES ('20261212007', '收销售余款'), ('20261211999', '收销售余款')");
    shown();
    EXPECT_EQ(numbers, QStringList({"20261212001", "20261212008"}));
}

TEST_F(RepaymentTest, AnAmountSpreadsOverTheTickedBillsInListOrder)
{
    const int result = repay(" 001 ", [](TFrmHK &d) {
        const auto &f = d.form();
        EXPECT_EQ(f.hyxm->text(), "会员姓名：林小满");
        EXPECT_EQ(f.HKRQ->date(), QDate(2026, 12, 12));
        EXPECT_EQ(f.SZJSR->currentText(), "小王");
        EXPECT_TRUE(f.SZJSR->isEnabled());
        ListGrid *grid = f.DBqkhk;
        ASSERT_EQ(grid->rowCount(), 2); // the sale bills only
        EXPECT_EQ(grid->footerText(grid->column("是否还款")), "合计");
        EXPECT_EQ(grid->footerText(grid->column("欠款金额")), "80");
        EXPECT_TRUE(grid->isColumnHidden(grid->column("欠款金额1")));
        tick(d, "XS001");
        tick(d, "XS002");
        EXPECT_EQ(f.hkje->text(), "80");
        EXPECT_EQ(ticks(), 2);
        // Less than the 80 ticked, so the last bill is paid in part: XS001 takes its 30 and XS002
        // the 30 that remain of 60.
        retype(f.hkje, "60");
        f.BZ->setText(" 月底结清 ");
        f.btnbc->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(messages(), QStringList{"还款成功"});
    // Paid 70 + 30 = 100 and cash 70 + 30 = 100, while the fourth figure, 现金结帐1, keeps its 70.
    EXPECT_EQ(bill("XS001"), QList<double>({100, 0, 100, 70})); // paid in full; the sale-time split untouched
    EXPECT_EQ(bill("XS002"), QList<double>({30, 20, 30, 0}));    // paid in part
    // Both rows carry the same repayment number, one for each bill, and the blanks around the note
    // are gone.
    EXPECT_EQ(logRows(), QStringList({"20261212001|001|XS001|2026-12-12|30|收销售余款|现金|小王|月底结清",
                                      "20261212001|001|XS002|2026-12-12|30|收销售余款|现金|小王|月底结清"}));
    EXPECT_EQ(ticks(), 0);
}

TEST_F(RepaymentTest, TheReturnSidePaysTheMemberOutWithNegativeAmounts)
{
    repay("001", [](TFrmHK &d) {
        const auto &f = d.form();
        f.EDHDLX->setCurrentIndex(1);
        EXPECT_EQ(f.hkje->text(), "0");
        EXPECT_FALSE(f.rbMerchantScan->isEnabled()); // a payout is never a scan collection
        ASSERT_EQ(f.DBqkhk->rowCount(), 1);
        // The list shows the debt as a positive 50 although the bill holds -50; the sign comes
        // back when the payout is written.
        EXPECT_EQ(f.DBqkhk->value(0, "欠款金额").toDouble(), 50.0);
        f.hkje->clear();
        tick(d, "TH001");
        EXPECT_EQ(f.hkje->text(), "50");
        retype(f.hkje, "30");
        f.rbBankCard->setChecked(true);
        f.btnbc->click();
    });
    // Paying out 30 moves each figure by -30: paid -30 - 30 = -60, owed -50 + 30 = -20, and bank
    // card 0 - 30 = -30. The cash at the sale stays at -30.
    EXPECT_EQ(bill("TH001", "银行卡结帐"), QList<double>({-60, -20, -30, -30}));
    ASSERT_EQ(logRows().size(), 1);
    EXPECT_TRUE(logRows().first().contains("|TH001|2026-12-12|-30|付退货余款|银行卡|")) << logRows().first().toStdString();
}

TEST_F(RepaymentTest, TenthsThatDoNotAddUpInBinaryArePaidInFull)
{
    // The bills of SetUp would spoil the total, so the two small ones have to stand alone.
    db::exec("DELETE FROM ypckfb");
    addBill("001", "XS101", 0.1, 0, 0.1, 0);
    addBill("001", "XS102", 0.2, 0, 0.2, 0);
    repay("001", [](TFrmHK &d) {
        // Ticks both bills and fills in their sum. In binary doubles 0.1 + 0.2 gives
        // 0.30000000000000004, yet the field must read "0.3".
        d.form().btnqbhq->click();
        EXPECT_EQ(d.form().btnqbhq->text(), "取消全部还清");
        EXPECT_EQ(d.form().hkje->text(), "0.3");
        EXPECT_EQ(ticks(), 2);
        ListGrid *grid = d.form().DBqkhk; // the list shown anew keeps its presentation
        EXPECT_TRUE(grid->isColumnHidden(grid->column("id")));
        EXPECT_TRUE(grid->listModel()->isCheckColumn(grid->column("是否还款")));
        d.form().btnbc->click();
    });
    EXPECT_EQ(messages(), QStringList{"还款成功"});
    EXPECT_EQ(bill("XS101"), QList<double>({0.1, 0, 0.1, 0}));
    // With doubles, 0.3 - 0.1 leaves 0.19999999999999998, and a trace of debt would stay on this
    // bill. The comparison is exact, so the owed amount has to be a true 0.
    EXPECT_EQ(bill("XS102"), QList<double>({0.2, 0, 0.2, 0}));
}

TEST_F(RepaymentTest, ARepaymentIsRefusedWithTheFirstCheckThatFails)
{
    struct Case {
        QString amount;
        bool tickFirst;
        QString message;
    };
    // XS001 owes 30, so 30.01 is the smallest step in cents above what is ticked. The amount 10
    // would pass, which leaves the missing tick as the reason for refusal.
    const Case cases[] = {
        {"", true, "还款金额输入有误,应为数字！"},
        {"abc", true, "还款金额输入有误,应为数字！"},
        {"0", true, "还款金额输入有误,应为数字！"},
        {"-5", true, "还款金额输入有误,应为数字！"},
        {"10", false, "请勾取需要还款的单据"},
        {"30.01", true, "您输入的还款金额大于已勾取记录的累计欠款金额，请重新输入还款金额"},
    };
    for (const Case &c : cases) {
        ui->clear();
        const int result = repay("001", [&](TFrmHK &d) {
            if (c.tickFirst)
                tick(d, "XS001");
            d.form().hkje->setText(c.amount);
            d.form().btnbc->click();
            EXPECT_TRUE(d.isVisible());
            d.form().But_findcancel->click();
        });
        EXPECT_EQ(result, QDialog::Rejected);
        EXPECT_EQ(messages(), QStringList{c.message}) << c.amount.toStdString();
    }
    EXPECT_TRUE(logRows().isEmpty());
    EXPECT_EQ(bill("XS001"), QList<double>({70, 30, 70, 70}));
    // The ticks were in the database while the dialog was open; cancelling has to take them back.
    EXPECT_EQ(ticks(), 0);

    // "全部还清" with nothing owed.
    ui->clear();
    repay("999", [](TFrmHK &d) {
        EXPECT_TRUE(d.form().hyxm->text().isEmpty());
        d.form().btnqbhq->click();
    });
    EXPECT_EQ(messages(), QStringList{"表格记录为空，选中的会员没有欠款"});
}

TEST_F(RepaymentTest, TicksOfBothKindsAreClearedOnShowOnLoadAndOnClose)
{
    db::exec("UPDATE ypckfb SET 是否还款 = 1 WHERE 单据号 IN ('TH001', 'XS003')"); // left by a crash
    repay("001", [](TFrmHK &d) {
        // XS003 belongs to another member and TH001 is not in the list first shown, so opening has
        // to clear ticks well beyond the bills on view.
        EXPECT_EQ(ticks(), 0);
        tick(d, "XS001");
        d.form().EDHDLX->setCurrentIndex(1); // the sale tick goes with the list it was in
        EXPECT_EQ(ticks(), 0);
        tick(d, "TH001");
        EXPECT_EQ(ticks(), 1);
        QTest::keyClick(d.form().hkje, Qt::Key_Escape);
    });
    EXPECT_EQ(ticks(), 0);
}

TEST_F(RepaymentTest, TypingOverTheAmountStopsItFollowingTheTicks)
{
    repay("001", [](TFrmHK &d) {
        const auto &f = d.form();
        tick(d, "XS001");
        type(f.hkje, "5"); // appended to "30": the operator's own amount now
        EXPECT_EQ(f.hkje->text(), "305");
        tick(d, "XS002"); // outside the tick box: no tick, no change
        EXPECT_EQ(f.hkje->text(), "305");
        EXPECT_EQ(ticks(), 1);
        f.hkje->clear();
        type(f.hkje, "4");
        // The expected 54 is the typed 4 plus the 50 owed on XS002, and not the 80 that both bills
        // owe together.
        tick(d, "XS002");
        EXPECT_EQ(f.hkje->text(), "54");
        d.reject();
    }, true);
    // Read after closing: the shared instance keeps the state that the last opening gave it.
    EXPECT_FALSE(TFrmHK::instance().form().SZJSR->isEnabled());
}

TEST_F(RepaymentTest, AMerchantScanIsTakenOnceAndSavedEvenAfterAFailedSave)
{
    QStringList asked;
    scanAnswers(QString(), &asked);
    TFrmsk::instance().setWindowTitle(TFrmsk::refundCaption()); // a refund was the scan dialog's last use
    db::exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON hkjl BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    const int result = repay("001", [&](TFrmHK &d) {
        const auto &f = d.form();
        tick(d, "XS001");
        tick(d, "XS002");
        f.rbMerchantScan->setChecked(true);
        // A declined scan is no error: no message appears and the amount stays open to change,
        // unlike after a payment.
        f.btnbc->click(); // the customer did not pay
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(f.hkje->isEnabled());
        EXPECT_TRUE(messages().isEmpty());

        scanAnswers("zfb", &asked);
        f.btnbc->click(); // paid, but the save fails
        EXPECT_TRUE(d.isVisible());
        EXPECT_FALSE(f.hkje->isEnabled());
        EXPECT_FALSE(f.DBqkhk->isEnabled());
        // The refused log row must take the bill changes with it: paid 70 and owed 30 are as
        // before, and the wallet's column is still 0.
        EXPECT_EQ(bill("XS001", "商家扫码支付宝"), QList<double>({70, 30, 0, 70})); // nothing of it written
        QTest::keyClick(f.BZ, Qt::Key_Escape); // asked, and the operator stays
        EXPECT_TRUE(d.isVisible());

        db::exec("DROP TRIGGER refuse");
        f.btnbc->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // Two entries for three clicks: the declined scan and the paid one. The last click saves
    // without asking for money.
    EXPECT_EQ(asked, QStringList({"微信支付宝扫码收款|80", "微信支付宝扫码收款|80"}));
    EXPECT_EQ(messages(), QStringList({"已通过商家扫码支付宝收款80元，但还款记录保存失败。请再按“还款”保存，不会重复收款。", "还款成功"}));
    EXPECT_TRUE(ui->texts().contains("已通过商家扫码支付宝收款80元，还款记录尚未保存。确定不保存就退出吗？"));
    // The wallet's column holds just the 30 of this repayment; the 70 paid at the sale stays in
    // 现金结帐1.
    EXPECT_EQ(bill("XS001", "商家扫码支付宝"), QList<double>({100, 0, 30, 70}));
    EXPECT_EQ(bill("XS002", "商家扫码支付宝"), QList<double>({50, 0, 50, 0}));
    EXPECT_EQ(count("SELECT count(*) FROM hkjl WHERE HKFS = '商家扫码支付宝'"), 2);
}

// What a paste brings into the amount is checked at "还款": the bills and the log stay as they
// were until an amount passes.
TEST_F(RepaymentTest, APastedAmountIsCheckedAtRepay)
{
    // "1000" is accepted as an amount and fails against the 30 ticked, while "100000000" is
    // already refused as an amount. The case that passes stands last, so the others still find
    // XS001 owing 30.
    const std::pair<QString, QString> cases[] = {
        {"-30", "还款金额输入有误,应为数字！"},
        {"30元", "还款金额输入有误,应为数字！"},
        {"99999999999999999", "还款金额输入有误,应为数字！"},
        {"6901234567890", "还款金额输入有误,应为数字！"}, // a scanned bar code: no amount
        {"100000000", "还款金额输入有误,应为数字！"},
        {"1000", "您输入的还款金额大于已勾取记录的累计欠款金额，请重新输入还款金额"},
        {"２０。5", ""},
    };
    for (const auto &[pasted, refusal] : cases) {
        SCOPED_TRACE(pasted.toStdString());
        ui->clear();
        const int result = repay("001", [&pasted](TFrmHK &d) {
            tick(d, "XS001");
            // The paste takes the place of the 30 that the tick filled in. Added to it, the last
            // case would read 3020.5 and be refused.
            paste(d.form().hkje, pasted);
            d.form().btnbc->click();
            if (d.isVisible())
                d.form().But_findcancel->click();
        });
        EXPECT_EQ(result == QDialog::Accepted, refusal.isEmpty());
        EXPECT_EQ(messages(), QStringList{refusal.isEmpty() ? "还款成功" : refusal});
    }
    // The full-width "２０。5" counts as 20.5: paid 70 + 20.5 = 90.5 and owed 30 - 20.5 = 9.5. A
    // refused case that had written anything would show in these sums or in the log.
    EXPECT_EQ(bill("XS001"), QList<double>({90.5, 9.5, 90.5, 70}));
    ASSERT_EQ(logRows().size(), 1);
    EXPECT_TRUE(logRows().first().contains("|XS001|2026-12-12|20.5|收销售余款|现金|")) << logRows().first().toStdString();
}
