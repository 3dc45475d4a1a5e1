/*
 * Plays the cashier in the payment dialog and checks the payment that comes back: method, split
 * into cash, stored value, bank card or scan, change, and the balance left on the member's card. A
 * test builds a Request with sale() or refund() and passes it to pay() together with a function
 * that types, clicks and confirms. That function runs while the dialog is shown, and its outcome
 * decides whether pay() returns a payment or nothing. Settings such as the default method live in
 * the ini file and have to be written before the dialog opens. The dialog is one instance reused
 * by successive payments, so several tests also check that nothing of the previous bill remains.
 */
#include "support/scanstub.h"
#include "checkout/USZfkfs.h"
#include "checkout/uhyfukuan.h"
#include "payment/UWxZfbSK.h"
#include "platform/serialport.h"
#include "platform/settings.h"
#include "support/events.h"
#include "support/fixture.h"
#include "support/pty.h"
#include "support/typing.h"
#include "ui_USZfkfs.h"
#include "ui_UWxZfbSK.h"
#include "ui_uhyfukuan.h"
#include "widgets/instances.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using checkoutpay::Method;
using Request = TFrmhyfukuan::Request;

namespace {

Money yuan(double v) { return Money::fromDouble(v); }

}

// Lets GoogleTest print amounts as text when a comparison fails. It finds the function through the
// argument's type, a lookup that does not search the unnamed namespace, so this stands outside it.
void PrintTo(const Money &m, std::ostream *os) { *os << m.toText().toStdString(); }

namespace {

// Builds a sale from the amount due, the card's balance, and what this same bill had already paid
// from the card, which is zero for a new bill.
Request sale(double due, double balance, double prior = 0)
{
    return Request{yuan(due), yuan(balance), yuan(prior), false, QString(), yuan(due)};
}

// Same fields with the refund flag set and nothing paid before; due is the amount to give back.
Request refund(double due, double balance)
{
    return Request{yuan(due), yuan(balance), Money(), true, QString(), yuan(due)};
}

void setIni(const QString &section, const QString &key, const QString &value)
{
    IniFile ini;
    ini.writeString(section, key, value);
    // Pushes the value out at once, since the dialog reads it through an IniFile of its own.
    ini.sync();
}

// Types the text key by key (full-width characters as an input method delivers them).
void type(QWidget *field, const QString &text)
{
    for (const QChar c : text) {
        // keyClick can only send characters that have a plain key; anything beyond ASCII goes in
        // as text input.
        if (c.unicode() < 128)
            QTest::keyClick(field, char(c.unicode()));
        else
            typeText(field, QString(c));
    }
}

// Replaces a field's text the way the cashier does: everything selected, then typed over.
void retype(QLineEdit *field, const QString &text)
{
    // Real key events matter here: setText would pass by the field's key handling and would not
    // count as an edit by the user.
    field->setFocus();
    field->selectAll();
    type(field, text);
}

void pressEnter(QWidget *w) { QTest::keyClick(w, Qt::Key_Return); }

// The arrow keys move between the methods of the window that has the focus.
void activate(QWidget &window)
{
    window.activateWindow();
    // ASSERT leaves only this helper, not the calling test; a window that did not become active
    // shows up as a failure here first.
    ASSERT_TRUE(events::active(&window));
}

// A click on the radio button's circle.
void choose(QRadioButton *method) { QTest::mouseClick(method, Qt::LeftButton, {}, QPoint(6, method->height() / 2)); }

// Each test gets a program folder and a database of its own, and a dialog that lives until
// TearDown.
class PaymentDialogTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        createDatabase(); // a merchant scan keeps its order in the journal
    }

    // The message boxes shown, without the dialogs.
    QStringList messages() const { return ui->messages(); }

    void TearDown() override
    {
        serialport::com_rest();
        // Drops the shared dialog, so the next test starts with a new one and not with the last
        // method and amounts.
        instances::reset();
        ProgramFolderTest::TearDown();
    }

    TFrmhyfukuan &dialog() { return TFrmhyfukuan::instance(); }
    const Ui::TFrmhyfukuan &f() { return dialog().form(); }

    // Shows the dialog for the request; `work` acts on it as the cashier would. The payment
    // when the dialog closed with OK.
    std::optional<checkoutpay::PaymentResult> pay(const Request &request, std::function<void(TFrmhyfukuan &)> work)
    {
        // The handler is replaced on each call, so each payment gets its own script. It returns
        // the result the script left in the dialog by confirming or rejecting; without OK, Pay
        // gives no payment.
        ui->dialogs[QStringLiteral("TFrmhyfukuan")] = [work](QDialog &d) {
            work(static_cast<TFrmhyfukuan &>(d));
            return d.result();
        };
        return dialog().Pay(request);
    }
};

}

TEST_F(PaymentDialogTest, CashSaleOfHundredGivesChangeAndSendsItToTheDisplay)
{
    // The pseudo terminal takes the place of the customer display: its path is entered as COM2,
    // and whatever the dialog sends can be read back.
    PseudoTerminal display;
    ASSERT_TRUE(display.isValid());
    setIni("Ports", "COM2", display.path());
    setIni("Sys", "GXJK", "COM2");
    setIni("Sys", "topdj8", "1");

    const auto paid = pay(sale(100, 20), [&](TFrmhyfukuan &d) {
        EXPECT_EQ(d.windowTitle(), "付款");
        EXPECT_EQ(d.form().Lyf->text(), "应付金额");
        EXPECT_EQ(d.form().LHEdsfje->text(), "100");
        EXPECT_EQ(d.form().edfkje->text(), "100");
        EXPECT_EQ(d.focusWidget(), d.form().edfkje);
        // Full-width digits and stop are taken as typed; letters are dropped.
        retype(d.form().edfkje, QStringLiteral("１5x0。5"));
        EXPECT_EQ(d.form().edfkje->text(), "150.5");
        // 150.5 handed over for 100 due gives 50.50 back, updated while typing and before Enter.
        EXPECT_EQ(d.form().Edzlje->text(), "50.50");
        pressEnter(d.form().edfkje);
    });
    ASSERT_TRUE(paid);
    EXPECT_EQ(paid->method, Method::Cash);
    EXPECT_EQ(paid->amounts.cash, yuan(100));
    EXPECT_EQ(paid->amounts.total(), yuan(100));
    // paid is what the bill receives, 100, while tendered keeps the 150.5 handed over and change
    // the difference. The card's 20 are untouched by cash.
    EXPECT_EQ(paid->paid, yuan(100));
    EXPECT_EQ(paid->tendered, yuan(150.5));
    EXPECT_EQ(paid->change, yuan(50.5));
    EXPECT_EQ(paid->balanceAfter, yuan(20));
    EXPECT_EQ(paid->paymentWords(), QStringList{"现金"});
    // The prefixes have an explicit length and stay apart from the figure: a hex escape swallows
    // the hex digits that follow it, so 50.50 in the same literal would change the last byte.
    EXPECT_EQ(display.readAll(), QByteArray("\x1b\x73\x35", 3) + QByteArray("\x1b\x51\x41", 3) + "50.50\r");

    // A display that is not there never keeps the cashier from taking the money; a paid
    // amount below the amount due is accepted with a negative change.
    setIni("Sys", "GXJK", "COM3");
    setIni("Ports", "COM3", file("no-such-device"));
    const auto short_ = pay(sale(100, 0), [&](TFrmhyfukuan &d) {
        retype(d.form().edfkje, "80");
        EXPECT_EQ(d.form().Edzlje->text(), "-20.00");
        pressEnter(d.form().edfkje);
    });
    ASSERT_TRUE(short_);
    EXPECT_EQ(short_->change, yuan(-20));
}

TEST_F(PaymentDialogTest, CombinedSaleSplitsHundredIntoCashStoredValueAndBankCard)
{
    const auto paid = pay(sale(100, 30), [&](TFrmhyfukuan &d) {
        choose(d.form().rbMethod6);
        EXPECT_FALSE(d.form().panlh->isHidden());
        EXPECT_TRUE(d.form().panxj->isHidden());
        // The dialog proposes a split by itself: the card gives what it holds, 30, cash takes the
        // remaining 70, and the bank card starts at 0.
        EXPECT_EQ(d.form().LHEDCZKJZ->text(), "30");
        EXPECT_EQ(d.form().LHEDXJJZ->text(), "70");
        EXPECT_EQ(d.form().LHEDYHKJZ->text(), "0");
        EXPECT_EQ(d.form().LHEDZLJE->text(), "0");
        retype(d.form().LHEDYHKJZ, "20");
        // Cash is the part that gives way: 100 - 30 - 20 = 50.
        EXPECT_EQ(d.form().LHEDXJJZ->text(), "50.00");
        EXPECT_EQ(d.form().LHEDZLJE->text(), "0");
        pressEnter(d.form().LHEDXJJZ);
    });
    ASSERT_TRUE(paid);
    EXPECT_EQ(paid->method, Method::Combined);
    EXPECT_EQ(paid->amounts.cash, yuan(50));
    EXPECT_EQ(paid->amounts.stored, yuan(30));
    EXPECT_EQ(paid->amounts.bank, yuan(20));
    EXPECT_EQ(paid->paid, yuan(100));
    EXPECT_EQ(paid->tendered, yuan(50));
    EXPECT_EQ(paid->change, Money());
    EXPECT_EQ(paid->balanceAfter, Money());
    // Stored value took 30 of the bill but is not among the words, which name cash and bank card
    // only.
    EXPECT_EQ(paid->paymentWords(), (QStringList{"现金", "银行卡"}));
}

TEST_F(PaymentDialogTest, CombinedSaleRefusesTooMuchFromTheCardAndTooLittleInAll)
{
    const auto paid = pay(sale(100, 30), [&](TFrmhyfukuan &d) {
        choose(d.form().rbMethod6);
        retype(d.form().LHEDCZKJZ, "40");
        // Discards whatever typing may have raised, so the message checked next comes from the
        // Enter key.
        ui->clear();
        pressEnter(d.form().LHEDCZKJZ);
        EXPECT_EQ(messages(), QStringList{"您输入的储值卡结帐金额大于该客户的储值卡内金额(30)"});
        // The refused 40 is replaced by the 30 the card holds, so the checks that follow start
        // from a valid card part.
        EXPECT_EQ(d.form().LHEDCZKJZ->text(), "30");
        EXPECT_TRUE(d.isVisible());

        retype(d.form().LHEDXJJZ, "60");
        ui->clear();
        pressEnter(d.form().LHEDXJJZ);
        // 30 from the card and 60 in cash make 90, ten short of the bill. A plain cash payment
        // accepts a shortfall; a combined one does not.
        EXPECT_EQ(messages(), QStringList{"储值卡+现金+银行卡结帐金额仍小于应付金额"});
        EXPECT_TRUE(d.isVisible());

        // A bank-card part beyond the bill would pay cash out.
        retype(d.form().LHEDYHKJZ, "90");
        ui->clear();
        pressEnter(d.form().LHEDYHKJZ);
        // 30 + 90 = 120 from the two cards exceeds the 100 due.
        EXPECT_EQ(messages(), QStringList{"储值卡+银行卡结帐金额不能大于应付金额"});
        d.reject();
    });
    EXPECT_FALSE(paid);
}

TEST_F(PaymentDialogTest, StoredValueIsCheckedAgainstTheBalanceAndWhatThisBillPaidBefore)
{
    // A request together with what choosing stored value shows; balanceAfter is compared only for
    // accepted cases.
    struct Case {
        const char *name;
        Request request;
        QString message;     // empty: accepted
        QString line;        // the stored-value line shown
        double balanceAfter;
    };
    // In the edit case the 50 paid before count as available again: 20 + 50 = 70, less 60 due,
    // leaves 10. A refund adds instead: 10 + 40 = 50.
    const Case cases[] = {
        {"short", sale(100, 30), "该客户的储值卡金额不够支付本次消费,请选择\"现金结帐\"", "当前储值卡金额为30", 30},
        {"empty", sale(100, 0), "该客户的储值卡金额为0,请选择\"现金结帐\"", "当前储值卡金额为0", 0},
        {"exact", sale(100, 100), "", "当前储值卡内余额为100\n\n消费后储值卡剩余金额为0", 0},
        // An edited bill that paid 50 from the card: the member may spend it again.
        {"edit", sale(60, 20, 50), "", "当前储值卡内余额为70\n\n消费后储值卡剩余金额为10", 10},
        {"refund", refund(40, 10), "", "当前储值卡内余额为10\n\n退款后储值卡剩余金额为50", 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui->clear();
        const auto paid = pay(c.request, [&](TFrmhyfukuan &d) {
            // The check runs when the method is chosen, before any attempt to confirm.
            choose(d.form().rbMethod1);
            EXPECT_EQ(d.form().Ldqczkje->text(), c.line);
            if (!c.message.isEmpty()) {
                EXPECT_EQ(messages(), QStringList{c.message});
                EXPECT_EQ(d.method(), int(Method::Cash)); // back to cash
                EXPECT_FALSE(d.form().panxj->isHidden());
                d.reject();
                return;
            }
            pressEnter(d.form().SBSure);
        });
        if (c.message.isEmpty()) {
            ASSERT_TRUE(paid);
            EXPECT_EQ(paid->method, Method::StoredValue);
            EXPECT_EQ(paid->amounts.stored, c.request.amountDue);
            EXPECT_EQ(paid->balanceAfter, yuan(c.balanceAfter));
        }
    }

    // Opening with stored value as the default method checks at once.
    setIni("Sys", "FKFS", "1");
    ui->clear();
    pay(sale(100, 30), [&](TFrmhyfukuan &d) {
        EXPECT_EQ(messages(), QStringList{"该客户的储值卡金额不够支付本次消费,请选择\"现金结帐\""});
        EXPECT_EQ(d.method(), int(Method::Cash));
        d.reject();
    });

    // Stored value chosen and left again charges nothing to the card.
    const auto bank = pay(sale(60, 20, 50), [&](TFrmhyfukuan &d) {
        choose(d.form().rbMethod1);
        choose(d.form().rbMethod5);
        pressEnter(d.form().SBSure);
    });
    ASSERT_TRUE(bank);
    EXPECT_EQ(bank->amounts.bank, yuan(60));
    // Paying by bank card returns the earlier 50 to the card: 20 + 50 = 70.
    EXPECT_EQ(bank->balanceAfter, yuan(70));
}

TEST_F(PaymentDialogTest, ReturnRefundedByScanFollowsTheAmountThePaymentProviderPaidBack)
{
    // Counts the openings of the scan window, because the first one is cancelled and the second
    // one goes through.
    int scans = 0;
    ui->dialogs[QStringLiteral("TFrmsk")] = [&](QDialog &d) {
        auto &sk = static_cast<TFrmsk &>(d);
        EXPECT_EQ(sk.windowTitle(), "微信支付宝扫码退款");
        EXPECT_EQ(sk.form().edtTotal->text(), "100");
        if (++scans == 1)
            return int(QDialog::Rejected); // the customer walked off: nothing moved
        // The scan ends with 60 although 100 were asked for, so the payment has to follow the scan
        // and not the request.
        sk.form().edtTotal->setText("60");
        return acceptScan(sk, "zfb", "T2026121200001");
    };
    const auto paid = pay(refund(100, 0), [&](TFrmhyfukuan &d) {
        EXPECT_EQ(d.windowTitle(), "退款");
        EXPECT_EQ(d.form().rbMethod4->text(), "商家扫码退款(商家扫客户)");
        EXPECT_EQ(d.form().Lzlxj->text(), "客户找回");
        EXPECT_TRUE(d.form().LHEDZLJE->isHidden());
        choose(d.form().rbMethod4);
        pressEnter(d.form().SBSure);
        EXPECT_TRUE(d.isVisible()); // scan cancelled: still open
        // Enter opens the scan window a second time; the method is still chosen after the
        // cancelled attempt.
        pressEnter(d.form().SBSure);
    });
    EXPECT_EQ(scans, 2);
    ASSERT_TRUE(paid);
    EXPECT_TRUE(paid->refund);
    EXPECT_EQ(paid->method, Method::MerchantScan);
    // The total and the wallet's share both follow the 60 given back; the 100 requested appear in
    // neither.
    EXPECT_EQ(paid->paid, yuan(60));
    EXPECT_EQ(paid->amounts.merchantScanAli, yuan(60));
    EXPECT_EQ(paid->amounts.total(), yuan(60));
    EXPECT_EQ(paid->paymentWords(), QStringList{"商家扫码支付宝"});
    ASSERT_TRUE(paid->scan);
    EXPECT_EQ(paid->scan->wallet, "zfb");
    EXPECT_EQ(paid->scan->amount, yuan(60));
    EXPECT_EQ(paid->scan->orderNumber, "T2026121200001");
    // Wallet and amount can also be read from the dialog after it has closed.
    EXPECT_EQ(dialog().ScanWallet, "zfb");
    EXPECT_EQ(dialog().ScanAmount, "60");

    // The next payment is a sale again.
    pay(sale(10, 0), [&](TFrmhyfukuan &d) {
        EXPECT_EQ(d.windowTitle(), "付款");
        EXPECT_EQ(d.form().rbMethod4->text(), "商家扫码(商家扫客户)");
        EXPECT_FALSE(d.form().LHEDZLJE->isHidden());
        d.reject();
    });
}

TEST_F(PaymentDialogTest, CombinedRefundMovesTheRestToTheCardAndRefusesANegativePart)
{
    const auto paid = pay(refund(100, 5), [&](TFrmhyfukuan &d) {
        choose(d.form().rbMethod6);
        // In a refund the roles are reversed: the card takes the whole 100 at first and then
        // whatever the cash part leaves over.
        EXPECT_EQ(d.form().LHEDCZKJZ->text(), "100");
        EXPECT_EQ(d.form().LHEDXJJZ->text(), "0");
        retype(d.form().LHEDXJJZ, "120");
        // 100 - 120 = -20 is shown while typing and refused only on Enter, which leaves room to
        // correct the entry.
        EXPECT_EQ(d.form().LHEDCZKJZ->text(), "-20.00");
        ui->clear();
        pressEnter(d.form().LHEDXJJZ);
        EXPECT_EQ(messages(), QStringList{"退回储值卡金额不能为负数！"});
        EXPECT_TRUE(d.isVisible());
        retype(d.form().LHEDXJJZ, "70");
        EXPECT_EQ(d.form().LHEDCZKJZ->text(), "30.00");
        pressEnter(d.form().LHEDXJJZ);
    });
    ASSERT_TRUE(paid);
    EXPECT_EQ(paid->amounts.cash, yuan(70));
    EXPECT_EQ(paid->amounts.stored, yuan(30));
    EXPECT_EQ(paid->paid, yuan(100));
    // 5 on the card plus the 30 returned to it.
    EXPECT_EQ(paid->balanceAfter, yuan(35));
}

TEST_F(PaymentDialogTest, DefaultMethodIsStoredAndTakesEffectAtTheNextShowing)
{
    ui->dialogs[QStringLiteral("TFrmSZFKFS")] = [](QDialog &d) {
        auto &s = static_cast<TFrmSZFKFS &>(d);
        EXPECT_EQ(s.windowTitle(), "打开界面默认显示的付款方式");
        EXPECT_TRUE(s.form().rbFkfs0->isChecked());
        choose(s.form().rbFkfs5);
        QTest::mouseClick(s.form().btnSURE, Qt::LeftButton);
        return d.result();
    };
    pay(sale(100, 0), [&](TFrmhyfukuan &d) {
        QTest::mouseClick(d.form().btnszfkfs, Qt::LeftButton);
        // The new default is saved while this dialog stands open, and the payment in progress must
        // not jump to another method.
        EXPECT_EQ(d.method(), int(Method::Cash)); // this payment keeps its choice
        d.reject();
    });
    // -1 is the fallback for a missing key, so a setting that was never written cannot pass as a
    // valid method.
    EXPECT_EQ(IniFile().readInteger("Sys", "FKFS", -1), 5);

    // Cancel writes nothing.
    ui->dialogs[QStringLiteral("TFrmSZFKFS")] = [](QDialog &d) {
        choose(static_cast<TFrmSZFKFS &>(d).form().rbFkfs2);
        QTest::mouseClick(static_cast<TFrmSZFKFS &>(d).form().btnCLOSE, Qt::LeftButton);
        return d.result();
    };
    const auto paid = pay(sale(100, 0), [&](TFrmhyfukuan &d) {
        // The default of 5 saved a moment ago is read when the dialog is shown again, and the
        // focus goes to OK.
        EXPECT_EQ(d.method(), int(Method::BankCard));
        EXPECT_EQ(d.focusWidget(), d.form().SBSure);
        QTest::mouseClick(d.form().btnszfkfs, Qt::LeftButton);
        pressEnter(d.form().SBSure);
    });
    // A different method was selected before closing, yet the file still holds 5.
    EXPECT_EQ(IniFile().readInteger("Sys", "FKFS", -1), 5);
    ASSERT_TRUE(paid);
    EXPECT_EQ(paid->amounts.bank, yuan(100));
}

// The cashier chooses the method with the arrow keys and confirms with Enter where the focus
// is; a stored value that falls short takes the focus back to cash with the method; a
// focused "取消（Esc）" cancels.
TEST_F(PaymentDialogTest, EnterOnAMethodChosenWithTheArrowsConfirmsAndAFocusedCancelCancels)
{
    const auto stored = pay(sale(50, 80), [&](TFrmhyfukuan &d) {
        activate(d);
        d.form().rbMethod0->setFocus();
        // Right moves the focus and checks the neighbouring method in one step, so Enter then
        // lands on the method itself. 80 - 50 leaves 30 on the card.
        QTest::keyClick(d.form().rbMethod0, Qt::Key_Right);
        ASSERT_TRUE(d.form().rbMethod1->isChecked());
        ASSERT_EQ(d.focusWidget(), d.form().rbMethod1);
        pressEnter(d.form().rbMethod1);
    });
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->method, Method::StoredValue);
    EXPECT_EQ(stored->balanceAfter, yuan(30));

    const auto cash = pay(sale(100, 30), [&](TFrmhyfukuan &d) {
        activate(d);
        d.form().rbMethod0->setFocus();
        QTest::keyClick(d.form().rbMethod0, Qt::Key_Right);
        EXPECT_EQ(messages().last(), "该客户的储值卡金额不够支付本次消费,请选择\"现金结帐\"");
        EXPECT_TRUE(d.form().rbMethod0->isChecked());
        // Lets queued events run first, since the focus need not be back on cash yet when the key
        // press returns.
        QCoreApplication::processEvents();
        ASSERT_EQ(d.focusWidget(), d.form().rbMethod0);
        // Sent to whatever has the focus, as a keyboard would do it, so a focus left in the wrong
        // place would show up here.
        pressEnter(d.focusWidget());
    });
    ASSERT_TRUE(cash);
    EXPECT_EQ(cash->method, Method::Cash);
    EXPECT_EQ(cash->balanceAfter, yuan(30));

    // The bank card puts the focus on OK, where Enter confirms.
    const auto bank = pay(sale(100, 0), [&](TFrmhyfukuan &d) {
        activate(d);
        d.form().rbMethod0->setFocus();
        // Down and then Right leads from cash over the merchant scan to the bank card, without
        // touching stored value and its check.
        QTest::keyClick(d.form().rbMethod0, Qt::Key_Down); // the merchant scan keeps the focus
        ASSERT_TRUE(d.form().rbMethod4->isChecked());
        QTest::keyClick(d.form().rbMethod4, Qt::Key_Right);
        QCoreApplication::processEvents();
        ASSERT_EQ(d.focusWidget(), d.form().SBSure);
        pressEnter(d.focusWidget());
    });
    ASSERT_TRUE(bank);
    EXPECT_EQ(bank->method, Method::BankCard);

    const auto cancelled = pay(sale(100, 0), [&](TFrmhyfukuan &d) {
        d.form().But_findcancel->setFocus();
        // Enter on a focused cancel button must not count as the confirmation it means on a
        // method.
        pressEnter(d.form().But_findcancel);
    });
    EXPECT_FALSE(cancelled);
}

TEST_F(PaymentDialogTest, ABarCodePastedIntoAnAmountBoxIsNoAmountAndALongerPasteIsRefused)
{
    const auto paid = pay(sale(100, 30), [&](TFrmhyfukuan &d) {
        QLineEdit *box = d.form().edfkje;
        // Selects the old text and pastes over it, so the pasted text replaces the amount instead
        // of being added to it.
        const auto paste = [box](const QString &text) {
            QApplication::clipboard()->setText(text);
            box->selectAll();
            QTest::keySequence(box, QKeySequence::Paste);
            QCoreApplication::processEvents(); // a refusal's message follows the paste
        };
        ui->clear();
        paste("6901234567892");
        pressEnter(box);
        // A 13-digit number fits into the box and is caught on Enter, with the dialog left open.
        EXPECT_TRUE(messages().contains("付款金额有误,应为数字！")) << qPrintable(messages().join('|'));
        EXPECT_TRUE(d.isVisible());
        retype(box, "100");
        ui->clear();
        // 21 digits are refused at the paste itself, so the box keeps its 100 and the message
        // comes without Enter.
        paste(QString(21, QChar(u'9')));
        EXPECT_EQ(box->text(), "100");
        EXPECT_EQ(messages(), QStringList{"付款金额有误,应为数字！"});
        d.reject();
    });
    EXPECT_FALSE(paid);
}

// A combined amount refused on one bill, the dialog then left without OK, is gone at the next
// bill's payment: the boxes open fresh and the bill settles without a word about the last one.
TEST_F(PaymentDialogTest, ACombinedAmountRefusedOnOneBillNeverMeetsTheNext)
{
    const auto first = pay(sale(100, 30), [&](TFrmhyfukuan &d) {
        choose(d.form().rbMethod6);
        ui->clear();
        // The entry raises its message while being typed, and the box keeps the refused number;
        // this is the state the dialog is left in.
        retype(d.form().LHEDYHKJZ, "6901234567892");
        EXPECT_FALSE(messages().isEmpty());
        EXPECT_EQ(d.form().LHEDYHKJZ->text(), "6901234567892");
        d.reject();
    });
    EXPECT_FALSE(first);

    ui->clear();
    const auto second = pay(sale(50, 0), [&](TFrmhyfukuan &d) {
        // Silent twice, on opening and after the switch to the combined method, where the refused
        // number would otherwise be checked again.
        EXPECT_EQ(messages(), QStringList());
        choose(d.form().rbMethod6);
        EXPECT_EQ(messages(), QStringList());
        EXPECT_EQ(d.form().LHEdsfje->text(), "50");
        // With nothing on the card, cash takes the full 50 and the bank box is back at 0.
        EXPECT_EQ(d.form().LHEDCZKJZ->text(), "0");
        EXPECT_EQ(d.form().LHEDXJJZ->text(), "50");
        EXPECT_EQ(d.form().LHEDYHKJZ->text(), "0");
        pressEnter(d.form().LHEDXJJZ);
    });
    EXPECT_EQ(messages(), QStringList());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->method, Method::Combined);
    EXPECT_EQ(second->amounts.cash, yuan(50));
    EXPECT_EQ(second->amounts.bank, Money());
}
