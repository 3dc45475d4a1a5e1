/*
 * Exercises the settling of a bill against a database: the checks before payment, the payment and
 * scan dialogs, the header, line, member and journal writes, and the receipt and cash drawer that
 * follow. Helpers store pending lines and build a bill, handlers keyed by dialog name act as the
 * cashier, and the results are read back by column. Tests either go through the session, which can
 * hold a scan payment over a failed write, or call settlement::write with a ready payment to skip
 * the dialogs. The expected figures start from one member with 10 points and 80 stored.
 */
#include "support/scanstub.h"
#include "checkout/cashdrawer.h"
#include "checkout/receipt.h"
#include "checkout/receipttext.h"
#include "checkout/settlement.h"
#include "members/membersfixture.h"
#include "payment/UWxZfbSK.h"
#include "platform/clock.h"
#include "platform/serialport.h"
#include "platform/settings.h"
#include "support/pty.h"
#include "widgets/inputpause.h"
#include "ui_UWxZfbSK.h"
#include "ui_uhyfukuan.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>

using checkoutpay::Method;
using checkoutpay::PaymentResult;
using settlement::Bill;

// Lets the test framework print a row when two of them differ. It has to stand outside the unnamed
// namespace: the framework finds it through the namespace of the argument's type, which is the
// global one.
void PrintTo(const QVariantMap &m, std::ostream *os)
{
    for (auto i = m.cbegin(); i != m.cend(); ++i)
        *os << i.key().toStdString() << "=" << i.value().toString().toStdString() << " ";
}

namespace {

Money yuan(double v) { return Money::fromDouble(v); }

// Syncs at once, so that the setting is in the file before the settlement looks for it.
void setIni(const QString &section, const QString &key, const QString &value)
{
    IniFile ini;
    ini.writeString(section, key, value);
    ini.sync();
}

class SettlementTest : public MembersTest {
protected:
    void SetUp() override
    {
        MembersTest::SetUp();
        // The last sale is dated before all bills of the tests, so a changed date shows that a
        // settlement wrote it.
        db::exec("INSERT INTO HYXX (PeoHYcode, PeoHYname, PeoHYdj, PeoHYzt, PeoHYjf, PeoHYczje, Peolastxfrq) "
                 "VALUES ('A01', '周青', '普通会员', '可用', 10, 80, '2026-11-30')");
    }
    void TearDown() override
    {
        serialport::com_rest();
        MembersTest::TearDown();
    }

    // Pending lines of a bill, as the checkout form stores them: (code, quantity, price);
    // a return stores negative quantities and totals.
    static void addLines(const QString &number, const QString &card, QList<std::tuple<QString, double, double>> lines,
                         bool returnBill = false)
    {
        for (const auto &[code, qty, price] : lines) {
            // Only quantity and total change sign, the price stays positive: 1 at 100 is stored as
            // −1 and −100 for a return.
            const double q = returnBill ? -qty : qty;
            // The rate is 1, so list price and discounted price get the same value. 是否出库 0 leaves
            // the line pending until a settlement issues it; a later call with the same number
            // adds to the bill.
            db::exec("INSERT INTO ypck (商品大类, 商品名称, 商品规格, 商品编码, 出库单价, 折扣率, 折后单价, 出库数量, 合计, 客户, "
                     "出库人, 出库日期, 单据号, 是否出库, fagth) VALUES ('饮料', ?, '500ML', ?, ?, 1, ?, ?, ?, ?, '小王', "
                     "'2026-12-12', ?, 0, ?)",
                     {QVariant(QStringLiteral("商品") + code), code, price, price, q, q * price, card, number, returnBill});
        }
    }

    // Builds what the checkout form hands over. Amounts are positive for a return too; returnBill
    // is what makes them negative in the stored header. The total is not taken from the lines, so
    // the caller passes both.
    static Bill bill(const QString &number, double total, double paid, qint64 points, bool returnBill = false)
    {
        Bill b;
        b.billNumber = number;
        b.card = "A01";
        b.returnBill = returnBill;
        b.date = QDate(2026, 12, 12);
        b.handler = "小王";
        b.operatorName = "小王";
        // Total and paid amount travel as text, which is why settle has to check that the paid
        // amount is there and is a number.
        b.totalText = Money::fromDouble(total).toText();
        b.paidText = Money::fromDouble(paid).toText();
        // The points all come from the amount: the cash sale below reads 100 back as 普通金额, and 50
        // as both 金额积分 and 消费积分.
        b.points = {yuan(total), points, 0, points};
        b.memo = "备注一";
        b.discount = "1";
        return b;
    }

    // The payment dialog worked by `work` whenever it is shown.
    void onPayment(std::function<void(TFrmhyfukuan &)> work)
    {
        // Returns the dialog's own result, so the payment goes through only if the clicks in work
        // get the dialog accepted. The handler stays for repeated showings, and work is copied in
        // because it is needed after this call.
        ui->dialogs["TFrmhyfukuan"] = [work](QDialog &d) {
            work(static_cast<TFrmhyfukuan &>(d));
            return d.result();
        };
    }
    // The scan dialog: takes `amount` under the order number, by the wallet.
    void onScan(const QString &amount, const QString &order, const QString &wallet, int *shown = nullptr)
    {
        // Captures by value, since the handler is run after this call. The counter is a copied
        // pointer, so the caller's variable has to live as long as a scan dialog can open.
        ui->dialogs["TFrmsk"] = [=](QDialog &d) {
            auto &sk = static_cast<TFrmsk &>(d);
            if (shown)
                ++*shown;
            sk.form().edtTotal->setText(amount);
            return acceptScan(sk, wallet, order);
        };
    }

    // Takes the whole row by column name, which lets an edited header be compared field for field.
    // A bill that is not stored gives an empty map, whose fields read as 0 or empty text.
    static QVariantMap header(const QString &number)
    {
        QSqlQuery q = db::exec("SELECT * FROM ypckfb WHERE 单据号 = ?", {number});
        QVariantMap m;
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                m.insert(q.record().fieldName(i), q.value(i));
        return m;
    }
    // An unknown card gives an empty map, so its figures would read as 0.
    static QVariantMap member(const QString &card = "A01")
    {
        QSqlQuery q = db::exec("SELECT PeoHYjf, PeoHYczje, Peolastxfrq, PeoHYdj FROM HYXX WHERE PeoHYcode = ?", {card});
        QVariantMap m;
        if (q.next())
            m = {{"points", q.value(0)}, {"balance", q.value(1)}, {"last", q.value(2)}, {"level", q.value(3)}};
        return m;
    }
    // Each entry joins the event and the points after it, such as 会员退货，减少积分50|-40, in order of
    // writing.
    static QStringList journal(const QString &card = "A01")
    {
        QStringList out;
        QSqlQuery q = db::exec("SELECT 操作事件 || '|' || 操作后会员积分 FROM JFZC WHERE 会员卡号 = ? ORDER BY ID", {card});
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    // The method columns and their copies, in the order 现金, 储值卡, 银行卡, 微信, 支付宝, 商家扫码微信, 商家扫码支付宝.
    static QList<double> methods(const QVariantMap &h)
    {
        QList<double> out;
        for (const char *c : {"现金结帐", "储值卡结帐", "银行卡结帐", "微信结帐", "支付宝结帐", "商家扫码微信", "商家扫码支付宝"})
            out << h.value(QString::fromUtf8(c)).toDouble();
        return out;
    }
    // Six values, not seven: the stored-value copy is left out, so the bank card is second here
    // but third in methods. The cash sale checks that the left-out column stays null.
    static QList<double> copies(const QVariantMap &h)
    {
        QList<double> out;
        for (const char *c : {"现金结帐1", "银行卡结帐1", "微信结帐1", "支付宝结帐1", "商家扫码微信1", "商家扫码支付宝1"})
            out << h.value(QString::fromUtf8(c)).toDouble();
        return out;
    }
    // Zero means that the lines of the bill have been issued, or that it has none.
    static int pendingLines(const QString &number)
    {
        return db::scalar("SELECT count(*) FROM ypck WHERE 单据号 = ? AND 是否出库 = 0", {number}).toInt();
    }

    // One session for the whole test, so that a payment kept by a failed settle is there for the
    // next call.
    settlement::Session session;
};

}

TEST_F(SettlementTest, CashSaleOfHundredWritesHeaderLinesMemberAndJournal)
{
    // 2 × 30 + 1 × 40 = 100, the total given to the bill below.
    addLines("202612120001A", "A01", {{"1", 2, 30}, {"2", 1, 40}});
    onPayment([](TFrmhyfukuan &d) {
        EXPECT_EQ(d.AmountDue, yuan(100));
        EXPECT_EQ(d.StoredBalance, yuan(80));
        EXPECT_EQ(d.form().FKMEMO->text(), "备注一");
        // 120 against 100 leaves 20 as change. The cash columns then hold 100, what the bill took;
        // the 120 goes into 付款金额.
        d.form().edfkje->setText("120");
        d.form().SBSure->click();
    });
    ASSERT_TRUE(session.settle(bill("202612120001A", 100, 100, 50)));
    EXPECT_EQ(messages(), QStringList());

    const QVariantMap h = header("202612120001A");
    EXPECT_EQ(h["客户"].toString(), "A01");
    EXPECT_EQ(h["日期"].toString(), "2026-12-12");
    EXPECT_EQ(h["总金额"].toDouble(), 100);
    EXPECT_EQ(h["已付金额"].toDouble(), 100);
    EXPECT_EQ(h["欠款金额"].toDouble(), 0);
    EXPECT_EQ(methods(h), (QList<double>{100, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(copies(h), (QList<double>{100, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(h["储值卡结帐1"].isNull());
    EXPECT_EQ(h["付款金额"].toDouble(), 120);
    EXPECT_EQ(h["找零金额"].toDouble(), 20);
    EXPECT_EQ(h["消费积分"].toDouble(), 50);
    EXPECT_EQ(h["金额积分"].toDouble(), 50);
    EXPECT_EQ(h["普通金额"].toDouble(), 100);
    EXPECT_EQ(h["fagth"].toInt(), 0);
    EXPECT_EQ(h["出库人"].toString(), "小王");
    EXPECT_EQ(h["备注"].toString(), "备注一");
    EXPECT_EQ(count("SELECT count(*) FROM ypckfb"), 1);

    EXPECT_EQ(pendingLines("202612120001A"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM ypck WHERE 是否出库 = 1 AND 出库日期 = '2026-12-12'"), 2);

    const QVariantMap m = member();
    // 10 + 50; a cash payment leaves the stored 80 alone.
    EXPECT_EQ(m["points"].toDouble(), 60);
    EXPECT_EQ(m["balance"].toDouble(), 80);
    EXPECT_EQ(m["last"].toString(), "2026-12-12");
    EXPECT_EQ(journal(), QStringList{"会员消费，增加积分50|60"});
    // The session hands out the member's figures after the sale, and they have to equal those just
    // read from the database.
    EXPECT_EQ(session.outcome().points, 60);
    EXPECT_EQ(session.outcome().balance, 80);
}

TEST_F(SettlementTest, CombinedPaymentSplitsCashStoredValueAndBankCard)
{
    addLines("202612120001A", "A01", {{"1", 1, 100}});
    onPayment([](TFrmhyfukuan &d) {
        d.form().rbMethod6->click();
        // The dialog fills the cash box with what the other parts leave: 100 − 30 − 20 = 50.
        d.form().LHEDCZKJZ->setText("30");
        d.form().LHEDYHKJZ->setText("20");
        EXPECT_EQ(d.form().LHEDXJJZ->text(), "50.00");
        d.form().SBSure->click();
    });
    ASSERT_TRUE(session.settle(bill("202612120001A", 100, 100, 50)));
    const QVariantMap h = header("202612120001A");
    EXPECT_EQ(methods(h), (QList<double>{50, 30, 20, 0, 0, 0, 0}));
    EXPECT_EQ(copies(h), (QList<double>{50, 20, 0, 0, 0, 0}));
    EXPECT_EQ(h["已付金额"].toDouble(), 100);
    // Counts only the cash handed over, 50, while 已付金额 covers all three parts.
    EXPECT_EQ(h["付款金额"].toDouble(), 50);
    EXPECT_EQ(h["找零金额"].toDouble(), 0);
    EXPECT_EQ(member()["balance"].toDouble(), 50); // 80 − 30, from the stored balance
}

// Works on values alone, so it needs neither the fixture nor a database.
TEST(DebtOffset, RefundIsCutByTheMembersDebt)
{
    struct Case {
        QString total;
        double debt;
        QString shownTotal, paid, kept;
    };
    // The part kept back is the smaller of debt and total, and the rest is paid out: 100 with 30
    // owing pays 70, with 150 owing it pays 0 and keeps 100. An empty total counts as 0.
    const Case cases[] = {
        {"100", 30, "100", "70", "30"},
        {"100", 150, "100", "0", "100"},
        {"100", 0, "100", "100", "0"},
        {"100", -20, "100", "100", "0"}, // money owed to the member cuts nothing
        {"", 30, "0", "0", "0"},
        {"12.5", 0.25, "12.5", "12.25", "0.25"},
    };
    for (const Case &c : cases) {
        const settlement::DebtOffset o = settlement::ApplyDebtDeduction(c.total, c.debt);
        EXPECT_EQ(o.total, c.shownTotal) << c.total.toStdString() << " " << c.debt;
        EXPECT_EQ(o.paid, c.paid) << c.total.toStdString() << " " << c.debt;
        EXPECT_EQ(o.debt, c.kept) << c.total.toStdString() << " " << c.debt;
    }
    EXPECT_EQ(settlement::debtLabel(30), "该会员欠款:30");
}

TEST_F(SettlementTest, ReturnAgainstDebtFollowsTheAmountTheScanRefunded)
{
    // An earlier sale left 30 owing.
    db::exec("INSERT INTO ypckfb (客户, 单据号, 日期, 总金额, 已付金额, 欠款金额, 现金结帐, 消费积分, fagth) "
             "VALUES ('A01', '202612010001B', '2026-12-01', 130, 100, 30, 100, 0, 0)");
    addLines("202612120002C", "A01", {{"1", 1, 100}}, true);
    // 100 returned less 30 owed leaves 70 to refund, and that text replaces the bill's paid
    // amount.
    const settlement::DebtOffset offset = settlement::ApplyDebtDeduction("100", 30);
    Bill b = bill("202612120002C", 100, 70, 50, true);
    b.paidText = offset.paid;

    int scans = 0;
    // The scan gives back 60 although 70 is due, so the stored amounts can be seen to follow the
    // scan and not the dialog.
    onScan("60", "R2026121200007", "zfb", &scans);
    onPayment([](TFrmhyfukuan &d) {
        EXPECT_TRUE(d.RefundMode);
        EXPECT_EQ(d.AmountDue, yuan(70));
        // This choice leads on to the scan dialog, which the handler above answers.
        d.form().rbMethod4->click();
        d.form().SBSure->click();
    });
    ASSERT_TRUE(session.settle(b));
    EXPECT_EQ(scans, 1);
    const QVariantMap h = header("202612120002C");
    EXPECT_EQ(h["总金额"].toDouble(), -100);
    // A total of −100 with −60 paid leaves −40 owing. The full 70 would have left −30, just
    // cancelling the old debt.
    EXPECT_EQ(h["已付金额"].toDouble(), -60);
    EXPECT_EQ(h["欠款金额"].toDouble(), -40);
    EXPECT_EQ(methods(h), (QList<double>{0, 0, 0, 0, 0, 0, -60}));
    EXPECT_EQ(copies(h), (QList<double>{0, 0, 0, 0, 0, -60}));
    EXPECT_EQ(h["消费积分"].toDouble(), -50);
    EXPECT_EQ(h["fagth"].toInt(), 1);
    // 30 − 40 = −10: the 10 that the scan did not refund stands to the member's credit.
    EXPECT_EQ(db::scalar("SELECT sum(欠款金额) FROM ypckfb WHERE 客户 = 'A01'").toDouble(), -10);
    // 10 − 50: a return may take the points below zero.
    EXPECT_EQ(member()["points"].toDouble(), -40);
    EXPECT_EQ(journal(), QStringList{"会员退货，减少积分50|-40"});
}

TEST_F(SettlementTest, RefusalsBeforeThePaymentWriteNothing)
{
    addLines("202612120001A", "A01", {{"1", 1, 100}});
    struct Case {
        Bill bill;
        QString text; // empty: stops without a word
    };
    Bill noPaid = bill("202612120001A", 100, 100, 50);
    // A single space, to show that blank text counts as empty.
    noPaid.paidText = " ";
    Bill notNumber = bill("202612120001A", 100, 100, 50);
    notNumber.paidText = "1.2.3";
    // An edited bill without lines ends the call silently, where a new one gets a message.
    Bill editWithout = bill("202612120009Z", 0, 0, 0);
    editWithout.edit = true;
    // The number ending in 9Z has no lines stored, which is what the last three cases run into.
    const Case cases[] = {
        {noPaid, "已付金额为空，请输入已付金额"},
        {notNumber, "已付金额输入有误,应为数字！"},
        {bill("202612120001A", 100, 100.5, 50), "已付金额不能大于总金额，请重新输入"},
        {bill("202612120009Z", 0, 0, 0), "请选择要消费的商品"},
        {bill("202612120009Z", 0, 0, 0, true), "请选择要退货的商品"},
        {editWithout, ""},
    };
    for (const Case &c : cases) {
        ui->clear();
        EXPECT_FALSE(session.settle(c.bill));
        EXPECT_EQ(messages(), c.text.isEmpty() ? QStringList() : QStringList{c.text});
        // The checks come before the payment dialog, so no money is asked for on a bill that is
        // then refused.
        EXPECT_EQ(dialogsShown("TFrmhyfukuan"), 0);
    }
    EXPECT_EQ(count("SELECT count(*) FROM ypckfb"), 0);
    EXPECT_EQ(pendingLines("202612120001A"), 1);
}

TEST_F(SettlementTest, FailedWritesLeaveTheBillOpenAndNothingHalfWritten)
{
    addLines("202612120001A", "A01", {{"1", 1, 100}});
    // The lines are issued after the stored value and the header: their failure must take
    // those back too.
    db::exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON ypck BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    onPayment([](TFrmhyfukuan &d) {
        // Paying 60 from the stored 80 gives the rollback a balance to restore: the member has to
        // be back at 80 afterwards.
        d.form().rbMethod1->click(); // stored value
        d.form().SBSure->click();
    });
    EXPECT_FALSE(session.settle(bill("202612120001A", 60, 60, 30)));
    EXPECT_EQ(messages(), QStringList{"数据处理失败！"});
    // A stored-value payment exists only in the database and went with the rollback, so unlike a
    // scan there is nothing to keep.
    EXPECT_FALSE(session.keptPayment());
    EXPECT_EQ(count("SELECT count(*) FROM ypckfb"), 0);
    EXPECT_EQ(pendingLines("202612120001A"), 1);
    EXPECT_EQ(member()["balance"].toDouble(), 80);
    EXPECT_EQ(member()["points"].toDouble(), 10);
    EXPECT_EQ(journal(), QStringList());

    // Nothing was taken, so the next press asks for the payment again.
    db::exec("DROP TRIGGER refuse");
    ASSERT_TRUE(session.settle(bill("202612120001A", 60, 60, 30)));
    // Counts both presses, as the record was not cleared in between. This time the writes stand:
    // 80 − 60 = 20 and 10 + 30 = 40.
    EXPECT_EQ(dialogsShown("TFrmhyfukuan"), 2);
    EXPECT_EQ(member()["balance"].toDouble(), 20);
    EXPECT_EQ(member()["points"].toDouble(), 40);
}

TEST_F(SettlementTest, ScanPaymentOfAFailedSettlementIsKeptAndSettlesWithoutScanningAgain)
{
    addLines("202612120001A", "A01", {{"1", 1, 100}});
    // Refuses the journal row, so the scan has already taken the money when the bill fails.
    db::exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON JFZC BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    int scans = 0;
    onScan("100", "W2026121200042", "wx", &scans);
    onPayment([](TFrmhyfukuan &d) {
        d.form().rbMethod4->click();
        d.form().SBSure->click();
    });
    const Bill b = bill("202612120001A", 100, 100, 50);
    EXPECT_FALSE(session.settle(b));
    // An ASSERT, since the next lines read the first message and would reach past an empty list.
    ASSERT_EQ(messages().size(), 1);
    // The message names amount and order number because the money was taken outside the database,
    // where no rollback returns it.
    EXPECT_TRUE(messages()[0].contains("已通过商家扫码收款100元")) << messages()[0].toStdString();
    EXPECT_TRUE(messages()[0].contains("W2026121200042"));
    ASSERT_TRUE(session.keptPayment());
    EXPECT_EQ(count("SELECT count(*) FROM ypckfb"), 0);
    EXPECT_EQ(pendingLines("202612120001A"), 1);
    EXPECT_EQ(member()["points"].toDouble(), 10);

    // Leaving asks first, naming the order; No stays.
    ui->clear();
    // Queues the reply to the question that mayLeave is about to ask; false is No.
    ui->answers.enqueue(false);
    EXPECT_FALSE(session.mayLeave());
    ASSERT_EQ(ui->shown.size(), 1);
    EXPECT_EQ(ui->shown[0].kind, "question");
    EXPECT_TRUE(ui->shown[0].text.contains("W2026121200042"));
    EXPECT_TRUE(session.keptPayment());

    db::exec("DROP TRIGGER refuse");
    ui->clear();
    // The same bill settles with the kept payment: the scan count stays at 1 and the payment
    // dialog is not shown, the record having been cleared just above.
    ASSERT_TRUE(session.settle(b));
    EXPECT_EQ(scans, 1);
    EXPECT_EQ(dialogsShown("TFrmhyfukuan"), 0);
    EXPECT_FALSE(session.keptPayment());
    // The wallet wx puts the scanned 100 into 商家扫码微信, the sixth column.
    EXPECT_EQ(methods(header("202612120001A")), (QList<double>{0, 0, 0, 0, 0, 100, 0}));
    EXPECT_EQ(journal(), QStringList{"会员消费，增加积分50|60"});
    // The payment is used up, so leaving is allowed with no answer queued.
    EXPECT_TRUE(session.mayLeave());
}

TEST_F(SettlementTest, LeavingWithAKeptPaymentDropsItOnYes)
{
    addLines("202612120001A", "A01", {{"1", 1, 100}});
    // This time the header itself is refused, which also comes after the scan.
    db::exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON ypckfb BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    onScan("100", "W1", "wx");
    onPayment([](TFrmhyfukuan &d) {
        d.form().rbMethod4->click();
        d.form().SBSure->click();
    });
    EXPECT_FALSE(session.settle(bill("202612120001A", 100, 100, 50)));
    // True is Yes: leaving is allowed and the session forgets the payment.
    ui->answers.enqueue(true);
    EXPECT_TRUE(session.mayLeave());
    EXPECT_FALSE(session.keptPayment());
}

TEST_F(SettlementTest, EditingAReturnUnchangedLeavesHeaderAndPointsAsTheyWere)
{
    db::exec("INSERT INTO ypckfb (客户, 单据号, 日期, 总金额, 已付金额, 欠款金额, 现金结帐, 消费积分, fagth) "
             "VALUES ('A01', '202612010001B', '2026-12-01', 130, 100, 30, 100, 0, 0)");
    addLines("202612120002C", "A01", {{"1", 1, 100}}, true);
    PaymentResult refund;
    refund.refund = true;
    // Amounts in the result are positive and the refund flag gives the direction: 70 goes onto the
    // card, 80 + 70 = 150.
    refund.amounts.stored = refund.paid = refund.tendered = yuan(70);
    refund.memo = "备注一";
    settlement::write(bill("202612120002C", 100, 70, 50, true), refund);
    const QVariantMap stored = header("202612120002C");
    const QVariantMap memberBefore = member();
    // −100 − (−70) = −30, the part of the return that was set against the debt.
    EXPECT_EQ(stored["欠款金额"].toDouble(), -30);
    EXPECT_EQ(memberBefore["balance"].toDouble(), 150);
    EXPECT_EQ(memberBefore["points"].toDouble(), -40);

    // Opened for edit with the values the list shows made absolute, saved as they are.
    Bill edit = bill("202612120002C", 100, 70, 50, true);
    edit.edit = true;
    onPayment([](TFrmhyfukuan &d) {
        // The dialog learns what this bill has already moved on the card; 70 refunded is −70 seen
        // as a payment.
        EXPECT_EQ(d.PriorStoredPayment, yuan(-70));
        d.form().rbMethod1->click();
        d.form().SBSure->click();
    });
    ASSERT_TRUE(session.settle(edit));
    // Whole rows are compared, ID included, so the edit has to keep the same row and change no
    // field in it.
    EXPECT_EQ(header("202612120002C"), stored);
    EXPECT_EQ(member(), memberBefore);
    EXPECT_EQ(journal(), QStringList{"会员退货，减少积分50|-40"}); // the edit changed no points
    EXPECT_EQ(count("SELECT count(*) FROM ypckfb"), 2);
}

TEST_F(SettlementTest, EditMovesStoredValueAndPointsByTheDifferenceOnly)
{
    addLines("202612120001A", "A01", {{"1", 1, 30}});
    // A ready payment goes straight to write, so no dialog takes part. The first save leaves 80 −
    // 30 = 50 on the card.
    PaymentResult byCard;
    byCard.amounts.stored = byCard.paid = byCard.tendered = yuan(30);
    settlement::write(bill("202612120001A", 30, 30, 15), byCard);
    ASSERT_EQ(member()["balance"].toDouble(), 50);
    // Remembered to show that the edit updates the header row and does not replace it.
    const qint64 id = header("202612120001A")["ID"].toLongLong();

    // A line added during the edit: 40 now, all from the card, on an earlier date.
    addLines("202612120001A", "A01", {{"2", 1, 10}});
    Bill edit = bill("202612120001A", 40, 40, 20);
    edit.edit = true;
    edit.date = QDate(2026, 12, 10);
    // The payment states the new whole, 40, not the extra 10; write works out the difference from
    // what the bill had stored.
    byCard.amounts.stored = byCard.paid = byCard.tendered = yuan(40);
    settlement::write(edit, byCard);

    const QVariantMap h = header("202612120001A");
    EXPECT_EQ(h["ID"].toLongLong(), id);
    EXPECT_EQ(h["总金额"].toDouble(), 40);
    EXPECT_EQ(h["日期"].toString(), "2026-12-10");
    EXPECT_EQ(count("SELECT count(*) FROM ypckfb"), 1);
    // The line added during the edit was still pending and is issued together with it.
    EXPECT_EQ(pendingLines("202612120001A"), 0);
    const QVariantMap m = member();
    EXPECT_EQ(m["balance"].toDouble(), 40);  // 80 − 40
    EXPECT_EQ(m["points"].toDouble(), 30);   // 10 + 20
    EXPECT_EQ(m["last"].toString(), "2026-12-10");      // it was this bill's date: the newest bill's now
    // The journal gives both figures and their difference, 20 − 15 = 5.
    EXPECT_EQ(journal().last(), "修改消费单，修改前单据积分为15修改后积分为20修改前后积分差为5|30");
}

TEST_F(SettlementTest, ReceiptCopiesThenTheDrawerOneSecondLaterOnTheSamePort)
{
    PseudoTerminal printer;
    ASSERT_TRUE(printer.isValid());
    setIni("Ports", "COM1", printer.path());
    setIni("Sys", "topdj5", "1");
    setIni("Sys", "topdyfs", "小票打印");
    setIni("Sys", "topdj11", "COM1");
    // Asks for two copies, which the comparison of halves further down rests on.
    setIni("Sys", "topdysl", "2");
    setIni("Sys", "topdj7", "1");
    addLines("202612120001A", "A01", {{"1", 2, 30}, {"2", 1, 40}});

    QByteArray beforeDrawer;
    QList<int> pauses;
    // The second before the drawer keeps the windows painted and takes no key.
    struct Window : QLineEdit {
        // Counts repaints, while the text of the line edit shows whether a key got through.
        int paints = 0;
        void paintEvent(QPaintEvent *e) override
        {
            ++paints;
            QLineEdit::paintEvent(e);
        }
    } window;
    window.show();
    // Gets the first paint over with, so that it is not taken for one made during the wait.
    QCoreApplication::processEvents();
    int paintsBefore = 0, paintsInWait = 0;
    bool inputPaused = false;
    // Stands in for real waiting, so the test sees the moment of each pause. The one of 1000 ms
    // falls between the last copy and the drawer: reading the port there empties it, and what is
    // read after the settlement belongs to the drawer alone.
    Clock::setSleeper([&](int ms) {
        pauses << ms;
        if (ms == 1000) {
            beforeDrawer = printer.readAll();
            paintsInWait = window.paints;
            inputPaused = inputpause::active();
        }
    });
    onPayment([&](TFrmhyfukuan &d) {
        d.form().edfkje->setText("120");
        d.form().SBSure->click();
        // What comes while the bill is written: a repaint and a stray key.
        paintsBefore = window.paints;
        // update only schedules a paint and postEvent only queues the key, so both are still
        // waiting when the bill is written. The event is allocated with new because the queue
        // takes ownership of it.
        window.update();
        QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5")));
    });
    ASSERT_TRUE(session.settle(bill("202612120001A", 100, 100, 50)));
    const QByteArray afterDrawer = printer.readAll();
    EXPECT_TRUE(inputPaused);
    // The paint scheduled in the payment dialog had been carried out by the time of the wait.
    EXPECT_GT(paintsInWait, paintsBefore);
    EXPECT_EQ(window.text(), QString());

    // Two copies of the same receipt, the change as the dialog showed it.
    const QByteArray one = beforeDrawer.left(beforeDrawer.size() / 2);
    // The receipt leaves out the first two digits of the bill number.
    EXPECT_TRUE(one.contains("2612120001A"));
    EXPECT_TRUE(one.contains(receipttext::gbk(QStringLiteral("现金支付:120       找零:20.00\r"))));
    EXPECT_EQ(beforeDrawer, one + one);
    EXPECT_EQ(afterDrawer, cashdrawer::SerialPrinterKick);
    EXPECT_TRUE(pauses.contains(1000));
    EXPECT_EQ(messages(), QStringList());
}

TEST_F(SettlementTest, PrinterFailureKeepsTheBillSettledAndAnEditPrintsNothing)
{
    // A path in a directory that does not exist, so the port cannot be opened and printing fails.
    setIni("Ports", "COM1", file("no/such/port"));
    setIni("Sys", "topdj5", "1");
    setIni("Sys", "topdyfs", "小票打印");
    setIni("Sys", "topdj11", "COM1");
    addLines("202612120001A", "A01", {{"1", 1, 100}});
    onPayment([](TFrmhyfukuan &d) { d.form().SBSure->click(); });
    // The receipt comes after the commit, so its failure is reported but settle still returns true
    // and the bill stays.
    ASSERT_TRUE(session.settle(bill("202612120001A", 100, 100, 50)));
    EXPECT_EQ(messages(), QStringList{"打印失败，请检查打印机！"});
    EXPECT_EQ(ui->icons(), QStringList{"error"});
    EXPECT_EQ(count("SELECT count(*) FROM ypckfb"), 1);
    EXPECT_EQ(pendingLines("202612120001A"), 0);

    ui->clear();
    Bill edit = bill("202612120001A", 100, 100, 50);
    edit.edit = true;
    // The port is still unusable, so an empty message list shows that the edit did not try to
    // print.
    ASSERT_TRUE(session.settle(edit));
    EXPECT_EQ(messages(), QStringList());
    EXPECT_EQ(count("SELECT count(*) FROM ypckfb"), 1);
}

TEST_F(SettlementTest, ANewBillIsNeverSettledTwice)
{
    addLines("202612120001A", "A01", {{"1", 1, 100}});
    PaymentResult cash;
    cash.amounts.cash = cash.paid = cash.tendered = yuan(100);
    settlement::write(bill("202612120001A", 100, 100, 50), cash);
    // The same number again, not marked as an edit, throws. The points stay at 10 + 50 = 60, not
    // 110, so the second call added nothing.
    EXPECT_THROW(settlement::write(bill("202612120001A", 100, 100, 50), cash), AppError);
    EXPECT_EQ(count("SELECT count(*) FROM ypckfb"), 1);
    EXPECT_EQ(member()["points"].toDouble(), 60);
}
