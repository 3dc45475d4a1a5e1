/*
 * Drives the recharge dialog through scripted sessions, then compares the messages the operator
 * saw with what was left in the database: the rows of hycz and the card's balance in
 * HYXX.PeoHYczje. A test gives recharge() a preset and a script; the script fills in and clicks
 * while the dialog is open, and the result comes back once it has closed. Where a merchant scan is
 * to be paid, scanAnswers() must have set the customer's reply beforehand, because the scan dialog
 * opens in the middle of the click on 确定. The dialog is a shared instance, so its last recharge
 * can still be read after closing.
 */
#include "support/scanstub.h"
#include "members/Uhyczkxf.h"
#include "membersfixture.h"
#include "payment/UWxZfbSK.h"
#include "support/events.h"
#include "ui_UWxZfbSK.h"
#include "ui_Uhyczkxf.h"
#include "widgets/listgrid.h"

#include <QDateEdit>
#include <QLabel>
#include <QRadioButton>

class RechargeTest : public MembersTest {
protected:
    // The base set-up has to come first, because the UPDATE needs the row of card 001 to exist.
    // The 20 is where the sums below start: a recharge of 100 makes 120.
    void SetUp() override
    {
        MembersTest::SetUp();
        db::exec("INSERT INTO userinfo (userId, userName) VALUES ('u1', '小王')");
        db::exec("UPDATE HYXX SET PeoHYczje = 20 WHERE PeoHYcode = '001'");
    }
    // The script must be registered before open(), which does not return until the dialog has
    // closed, and then gives Accepted or Rejected.
    int recharge(const TFrmhyczkxf::Preset &preset, const std::function<void(TFrmhyczkxf &)> &script)
    {
        whenShown<TFrmhyczkxf>("TFrmhyczkxf", script);
        return TFrmhyczkxf::open(preset);
    }
    // The scan-to-pay dialog as the customer's phone answers it: the wallet that paid, or a
    // cancel; the amount it was asked for is kept.
    void scanAnswers(const QString &wallet, QStringList *asked = nullptr)
    {
        // A new call replaces the earlier answer, so a test can change what the customer does
        // between two recharges. The handler keeps the bare pointer, so the list has to outlive
        // the last scan.
        ui->dialogs["TFrmsk"] = [wallet, asked](QDialog &d) {
            auto &sk = static_cast<TFrmsk &>(d);
            // Caption and amount go into one string, for example "微信支付宝扫码收款|50.5", so a single
            // comparison proves both.
            if (asked)
                *asked << sk.windowTitle() + "|" + sk.form().edtTotal->text();
            if (wallet.isEmpty())
                return int(QDialog::Rejected);
            return acceptScan(sk, wallet);
        };
    }
    // There is no ORDER BY, so call it while hycz holds a single row. Positions follow the SELECT,
    // which makes value(3) the payment method; with no row the list is empty.
    static QVariantList rechargeRow()
    {
        QSqlQuery q = db::exec("SELECT 充值日期, 会员卡号, 充值金额, 付款方式, 经手人, 备注 FROM hycz");
        QVariantList out;
        if (q.next())
            for (int i = 0; i < 6; ++i)
                out << q.value(i);
        return out;
    }
};

TEST_F(RechargeTest, ACashRechargeWritesOneCompleteRowAndTheBalanceOfItsCard)
{
    // The blanks around the card number are dropped: the row is stored under "001".
    const int result = recharge(forCard(" 001 ", "100"), [](TFrmhyczkxf &d) {
        const auto &f = d.form();
        EXPECT_EQ(f.lhyxm->text(), "会员姓名：林小满");
        EXPECT_EQ(f.Lknje->text(), "20");
        EXPECT_TRUE(f.PLHYXM->isVisible());
        EXPECT_TRUE(f.rbCash->isChecked());
        EXPECT_EQ(f.CZRQ->date(), QDate(2026, 12, 12));
        EXPECT_EQ(f.SZJSR->currentText(), "小王");
        EXPECT_TRUE(f.Edczje->hasFocus());
        f.edbz->setText("开业酬宾");
        // Enter in the note field is enough to store the recharge; this script presses no button.
        QTest::keyClick(f.edbz, Qt::Key_Return);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(count("SELECT count(*) FROM hycz"), 1);
    EXPECT_EQ(rechargeRow(), QVariantList({"2026-12-12", "001", 100.0, "现金", "小王", "开业酬宾"}));
    EXPECT_EQ(value("SELECT PeoHYczje FROM HYXX WHERE PeoHYcode = '001'").toDouble(), 120.0);
    EXPECT_EQ(TFrmhyczkxf::instance().amountText(), "100");
    // ASSERT rather than EXPECT, because the next line dereferences saved() and may not run when
    // nothing was saved.
    ASSERT_TRUE(TFrmhyczkxf::instance().saved());
    EXPECT_EQ(TFrmhyczkxf::instance().saved()->balance.toText(), "120");
}

TEST_F(RechargeTest, ARechargeIsRefusedWithTheFirstCheckThatFails)
{
    // A card of blanks alone gets past the check for an empty one and fails as unregistered. "1e3"
    // is refused although a general number parser would read it as 1000.
    const std::tuple<QString, QString, QString> cases[] = {
        {"", "100", "请先选择需要储值的会员！"},
        {"000", "100", "该会员为系统默认的无卡客户,不能储值！"},
        {"   ", "100", "您输入的会员卡号尚未登记，请重新输入或查找会员！"},
        {"999", "100", "您输入的会员卡号尚未登记，请重新输入或查找会员！"},
        {"001", "", "充值金额输入有误,应为数字！"},
        {"001", "1e3", "充值金额输入有误,应为数字！"},
        {"001", "99999999999999999", "充值金额输入有误,应为数字！"},
        {"001", "0", "充值金额请输入大于0的数值"},
    };
    for (const auto &[card, amount, message] : cases) {
        ui->clear();
        const int result = recharge(forCard(card, amount), [](TFrmhyczkxf &d) { d.form().SBSure->click(); });
        EXPECT_EQ(result, QDialog::Rejected) << card.toStdString() << amount.toStdString();
        // The list must hold exactly one message, so a refusal has to stop at the first failed
        // check instead of reporting the later ones too.
        EXPECT_EQ(messages(), QStringList{message}) << card.toStdString() << amount.toStdString();
    }
    EXPECT_EQ(count("SELECT count(*) FROM hycz"), 0);
}

TEST_F(RechargeTest, TheMerchantScanStoresTheWalletThatPaid)
{
    QStringList asked;
    TFrmsk::instance().setWindowTitle(TFrmsk::refundCaption()); // the checkout's last use was a refund
    for (const char *wallet : {"zfb", "wx"}) {
        scanAnswers(wallet, &asked);
        // Full-width digits and the ideographic full stop count as ordinary ones: "５０。5" becomes
        // 50.5 in the scan dialog and in the stored row.
        recharge(forCard("001", "５０。5"), [](TFrmhyczkxf &d) {
            d.form().rbMerchantScan->setChecked(true);
            d.form().SBSure->click();
        });
    }
    // The collection caption shows that the recharge replaced the refund caption set above instead
    // of showing whatever title was left.
    EXPECT_EQ(asked, QStringList({"微信支付宝扫码收款|50.5", "微信支付宝扫码收款|50.5"}));
    // Sorted by ID, the rows come in the order of the loop: zfb first, then wx.
    QSqlQuery q = db::exec("SELECT 付款方式, 充值金额 FROM hycz ORDER BY ID");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "商家扫码支付宝");
    EXPECT_EQ(q.value(1).toDouble(), 50.5);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "商家扫码微信");

    // A scan without payment stores nothing and leaves the dialog open.
    scanAnswers(QString());
    recharge(forCard("001", "10"), [](TFrmhyczkxf &d) {
        d.form().rbMerchantScan->setChecked(true);
        d.form().SBSure->click();
        EXPECT_TRUE(d.isVisible());
    });
    EXPECT_EQ(count("SELECT count(*) FROM hycz"), 2);
}

TEST_F(RechargeTest, APaymentTakenButNotSavedIsSavedLaterWithoutScanningAgain)
{
    QStringList asked;
    scanAnswers("wx", &asked);
    // Makes the save fail after the money has been taken. A TEMP trigger exists only for the
    // connection that created it, so the dialog has to write through the same one.
    db::exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON hycz BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    const int result = recharge(forCard("001", "30"), [this](TFrmhyczkxf &d) {
        d.form().rbMerchantScan->setChecked(true);
        d.form().SBSure->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_FALSE(d.form().Edczje->isEnabled()); // what was paid cannot change
        EXPECT_FALSE(d.form().Lhykh->isEnabled());

        QTest::keyClick(d.form().edbz, Qt::Key_Escape); // asked, and the operator stays
        EXPECT_TRUE(d.isVisible());

        db::exec("DROP TRIGGER refuse");
        // The same button now goes straight to saving. The payment is remembered, so no second
        // scan is opened and asked keeps its one entry.
        d.form().SBSure->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(asked.size(), 1);
    ASSERT_EQ(ui->texts().size(), 4); // the two dialogs, the notice, the question
    EXPECT_EQ(ui->texts()[2], "已通过商家扫码微信收款30元，但充值记录保存失败。请再按“确定”保存，不会重复收款。");
    EXPECT_EQ(ui->texts()[3], "已通过商家扫码微信收款30元，充值记录尚未保存。确定不保存就退出吗？");
    EXPECT_EQ(rechargeRow().mid(1, 3), QVariantList({"001", 30.0, "商家扫码微信"}));
}

TEST_F(RechargeTest, TypingAnotherCardShowsItsMemberAndHistory)
{
    addMember("A5", "王芳");
    db::exec("INSERT INTO hycz (充值日期, 会员卡号, 充值金额, 付款方式, 经手人) VALUES "
             "('2026-11-01', 'A5', 10, '现金', '小王'), ('2026-11-02', 'A5', 15, '银行卡', '小王')");
    recharge(forCard("001"), [](TFrmhyczkxf &d) {
        ListGrid *history = d.form().DBGridEh1;
        EXPECT_EQ(history->rowCount(), 0);
        EXPECT_NE(history->column("经手人"), -1);
        // type() adds to the text already in the field, so the old card number has to be cleared
        // first.
        d.form().Lhykh->clear();
        type(d.form().Lhykh, "A5");
        EXPECT_EQ(d.form().lhyxm->text(), "会员姓名：王芳");
        ASSERT_EQ(history->rowCount(), 2);
        EXPECT_EQ(history->value(0, "充值金额").toDouble(), 15.0); // newest first
        EXPECT_EQ(history->value(0, "会员姓名").toString(), "王芳");
        EXPECT_EQ(history->footerText(history->column("充值金额")), "25");
        // Added to what is there, this makes "A5x", which no member has: the name panel goes and
        // the balance is emptied, so nothing of 王芳 stays on show.
        type(d.form().Lhykh, "x");
        EXPECT_FALSE(d.form().PLHYXM->isVisible());
        EXPECT_TRUE(d.form().Lknje->text().isEmpty());
        QTest::keyClick(d.form().Lhykh, Qt::Key_Escape);
    });
    EXPECT_EQ(TFrmhyczkxf::instance().result(), QDialog::Rejected);
}

// By keyboard alone: a method chosen with the arrow keys and Enter on it stores the recharge;
// Enter on a focused "取消（Esc）" cancels without asking for money.
TEST_F(RechargeTest, EnterOnAnArrowChosenMethodStoresAndEnterOnCancelCancels)
{
    // Builds the script for one arrow key. The window must be active for keyboard focus to work.
    // The arrow moves the focus along with the choice, so Enter is sent to focusWidget() and no
    // longer to rbCash.
    const auto byArrow = [](Qt::Key arrow) {
        return [arrow](TFrmhyczkxf &d) {
            d.activateWindow();
            ASSERT_TRUE(events::active(&d));
            d.form().rbCash->setFocus();
            QTest::keyClick(d.form().rbCash, arrow);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        };
    };
    EXPECT_EQ(recharge(forCard("001", "50"), byArrow(Qt::Key_Down)), QDialog::Accepted);
    EXPECT_EQ(rechargeRow().value(3), "客户扫码微信");

    scanAnswers("wx");
    // rechargeRow() reads the first row it meets, so the row of the recharge before must be gone.
    db::exec("DELETE FROM hycz");
    EXPECT_EQ(recharge(forCard("001", "50"), byArrow(Qt::Key_Right)), QDialog::Accepted);
    EXPECT_EQ(rechargeRow().value(3), "商家扫码微信");

    db::exec("DELETE FROM hycz");
    // The record still lists the scan of the recharge before; without this the loop at the end
    // would find "TFrmsk" there.
    ui->clear();
    const int cancelled = recharge(forCard("001", "50"), [](TFrmhyczkxf &d) {
        d.form().But_findcancel->setFocus();
        QTest::keyClick(d.form().But_findcancel, Qt::Key_Return);
    });
    EXPECT_EQ(cancelled, QDialog::Rejected);
    EXPECT_EQ(count("SELECT count(*) FROM hycz"), 0);
    for (const Shown &s : ui->shown)
        EXPECT_NE(s.text, "TFrmsk");
}

// Opened on a card, the dialog reads that card's history once.
TEST_F(RechargeTest, TheHistoryIsReadOnceWhenTheDialogOpens)
{
    TFrmhyczkxf &dialog = TFrmhyczkxf::instance();
    int loads = 0;
    QObject::connect(dialog.form().DBGridEh1->listModel(), &ListModel::columnsReset, [&loads] { ++loads; });
    recharge(forCard("001"), [&loads](TFrmhyczkxf &d) {
        EXPECT_EQ(loads, 1);
        EXPECT_NE(d.form().DBGridEh1->column("经手人"), -1);
        QTest::keyClick(d.form().Lhykh, Qt::Key_Escape);
    });
}

// A paste gets past the amount's key filter: what it brings is checked at 确定, and a refused
// amount writes neither a record nor a balance.
TEST_F(RechargeTest, APastedAmountIsCheckedAtOk)
{
    // With the 200000000000000 pasted below, the sum would be 1000000000000000. The amount is
    // refused because of the balance it leads to.
    db::exec("UPDATE HYXX SET PeoHYczje = 800000000000000 WHERE PeoHYcode = '001'");
    addMember("002", "周二");
    struct Case {
        QString card, pasted;
        QString refusal; // empty: saved
        double balance;  // of the card afterwards
    };
    // The case that saves stands last, because it leaves card 002 at 10.5 while the cases before
    // it expect 0. It also leaves the single row that rechargeRow() needs.
    const Case cases[] = {
        {"002", "-50", "充值金额请输入大于0的数值", 0},
        {"002", "   ", "充值金额输入有误,应为数字！", 0},
        {"002", "50元", "充值金额输入有误,应为数字！", 0},
        {"002", "99999999999999999", "充值金额输入有误,应为数字！", 0},
        {"001", "200000000000000", "充值金额输入有误,应为数字！", 800000000000000}, // the balance would leave the money type
        {"002", "１０。5", "", 10.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pasted.toStdString());
        ui->clear();
        const int result = recharge(forCard(c.card), [&c](TFrmhyczkxf &d) {
            paste(d.form().Edczje, c.pasted);
            d.form().SBSure->click();
            // After a refusal the dialog is still open and has to be closed by hand; after a save
            // it is already gone and its Accepted result must stand.
            if (d.isVisible())
                d.reject();
        });
        EXPECT_EQ(result == QDialog::Accepted, c.refusal.isEmpty());
        EXPECT_EQ(messages(), c.refusal.isEmpty() ? QStringList() : QStringList{c.refusal});
        EXPECT_EQ(value("SELECT PeoHYczje FROM HYXX WHERE PeoHYcode = ?", {c.card}).toDouble(), c.balance);
    }
    EXPECT_EQ(rechargeRow(), QVariantList({"2026-12-12", "002", 10.5, "现金", "小王", ""}));
    EXPECT_EQ(count("SELECT count(*) FROM hycz"), 1);
}
