#include "support/scanstub.h"
#include "checkout/huiyuanxf.h"
#include "checkout/hyxfglxx.h"
#include "checkout/registration_consumption.h"
#include "checkout/settlement.h"
#include "checkout/uhyfukuan.h"
#include "core/mainhooks.h"
#include "members/Uhyczkxf.h"
#include "members/memberops.h"
#include "members/membersfixture.h"
#include "payment/UWxZfbSK.h"
#include "platform/money.h"
#include "platform/numbers.h"
#include "platform/settings.h"
#include "ui_Uhyczkxf.h"
#include "ui_UWxZfbSK.h"
#include "ui_huiyuanxf.h"
#include "ui_hyxfglxx.h"
#include "ui_uhyfukuan.h"
#include "widgets/listgrid.h"

#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>

namespace {

// The settle button and leaving the checkout form, worked from the member consumption window
// as the cashier does: F8, F9 and the bill edit.
class CheckoutSettleTest : public MembersTest {
protected:
    void SetUp() override
    {
        MembersTest::SetUp();
        checkout::registerConsumptionWindows();
        db::exec("INSERT INTO spxx (商品大类, 商品名称, 商品规格, 商品编码, 商品内部编码, 销售单价, 折扣率) "
                 "VALUES ('饮料', '橙汁', '1L', 'J001', '0101', 10, 0)");
        db::exec("INSERT INTO HYXX (PeoHYcode, PeoHYname, PeoHYdj, PeoHYzt, PeoHYjf, PeoHYczje) "
                 "VALUES ('A01', '周青', '普通会员', '可用', 10, 80)");
        IniFile ini;
        ini.writeString("hyjf", "edmxfjf", "2");
        ini.sync();
    }
    void TearDown() override
    {
        TFrmhyxfmain::setCheckoutOpener({});
        memberops::setRechargeCompletion({});
        mainhooks::reset();
        MembersTest::TearDown();
    }

    // The consumption window with `card` shown, worked by `script`.
    void counter(const QString &card, const std::function<void(TFrmhyxfmain &)> &script, bool autoOffsetDebt = false)
    {
        whenShown<TFrmhyxfmain>("TFrmhyxfmain", [card, script](TFrmhyxfmain &w) {
            w.form().poskh->setText(card);
            QTest::keyClick(w.form().poskh, Qt::Key_Return);
            script(w);
        });
        TFrmhyxfmain &w = TFrmhyxfmain::instance();
        w.OperatorName = "小王";
        w.CanEditGoods = true;
        w.AutoOffsetDebt = autoOffsetDebt;
        w.form().poskh->clear();
        w.showModal();
    }
    void onCheckout(const std::function<void(TFrmhyxfglxx &)> &script) { whenShown<TFrmhyxfglxx>("TFrmhyxfglxx", script); }
    void onPayment(const std::function<void(TFrmhyfukuan &)> &script) { whenShown<TFrmhyfukuan>("TFrmhyfukuan", script); }
    void onScan(const QString &amount, const QString &order, const QString &wallet)
    {
        ui->dialogs["TFrmsk"] = [=](QDialog &d) {
            auto &sk = static_cast<TFrmsk &>(d);
            sk.form().edtTotal->setText(amount);
            return acceptScan(sk, wallet, order);
        };
    }
    static void scan(TFrmhyxfglxx &f, const QString &code, const QString &qty = "1")
    {
        QLineEdit *box = f.form().poscode->lineEdit();
        retype(box, code);
        f.form().possl->setText(qty);
        QTest::keyClick(f.form().possl, Qt::Key_Return);
    }
    static void key(TFrmhyxfglxx &f, Qt::Key k) { QTest::keyClick(f.form().possl, k); }

    static QVariantMap header(const QString &where, const QVariantList &values = {})
    {
        QSqlQuery q = db::exec("SELECT * FROM ypckfb WHERE " + where, values);
        QVariantMap m;
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                m.insert(q.record().fieldName(i), q.value(i));
        return m;
    }
    // The bill's lines without their ids, in the order stored.
    static QList<QVariantList> lines(const QString &number)
    {
        QList<QVariantList> out;
        QSqlQuery q = db::exec("SELECT * FROM ypck WHERE 单据号 = ? ORDER BY ID", {number});
        while (q.next()) {
            QVariantList row;
            for (int i = 1; i < q.record().count(); ++i)
                row << q.value(i);
            out << row;
        }
        return out;
    }
    static QVariantList member(const QString &card = "A01")
    {
        QSqlQuery q = db::exec("SELECT PeoHYjf, PeoHYczje, Peolastxfrq FROM HYXX WHERE PeoHYcode = ?", {card});
        return q.next() ? QVariantList{q.value(0), q.value(1), q.value(2)} : QVariantList{};
    }

    // A stored bill of A01, settled as the checkout does: 100 of J001 (a return when
    // `returnBill`), 50 points, paid `paid` from stored value.
    static qint64 storedBill(const QString &number, bool returnBill, double paid)
    {
        const double q = returnBill ? -10 : 10;
        db::exec("INSERT INTO ypck (商品大类, 商品名称, 商品规格, 商品编码, 出库单价, 折扣率, 折后单价, 出库数量, 合计, 客户, 出库人, "
                 "出库日期, 单据号, 是否出库, fagth) VALUES ('饮料', '橙汁', '1L', 'J001', 10, 1, 10, ?, ?, 'A01', '小王', "
                 "'2026-12-10', ?, 0, ?)",
                 {q, q * 10, number, returnBill});
        settlement::Bill b;
        b.billNumber = number;
        b.card = "A01";
        b.returnBill = returnBill;
        b.date = QDate(2026, 12, 10);
        b.handler = "小王";
        b.totalText = "100";
        b.paidText = Money::fromDouble(paid).toText();
        b.points = {Money::fromDouble(100), 50, 0, 50};
        checkoutpay::PaymentResult p;
        p.refund = returnBill;
        p.method = checkoutpay::Method::StoredValue;
        p.amounts.stored = p.paid = p.tendered = Money::fromDouble(paid);
        settlement::write(b, p);
        return db::scalar("SELECT ID FROM ypckfb WHERE 单据号 = ?", {number}).toLongLong();
    }
};

}

TEST_F(CheckoutSettleTest, SaleSettledByF5ClosesTheFormAndTheWindowShowsTheMemberAnew)
{
    onPayment([](TFrmhyfukuan &d) {
        EXPECT_EQ(d.AmountDue.toText(), "30");
        d.form().rbMethod1->click(); // from stored value
        d.form().SBSure->click();
    });
    QString number;
    int result = -1;
    onCheckout([&](TFrmhyxfglxx &f) {
        scan(f, "J001", "3");
        number = f.billNumber();
        key(f, Qt::Key_F5);
        result = f.result();
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(f.form().Lknje->text(), "50");
    });
    counter("A01", [](TFrmhyxfmain &w) {
        QTest::keyClick(w.form().poskh, Qt::Key_F8);
        EXPECT_EQ(w.form().Lknje->text(), "50");
        EXPECT_EQ(w.form().Lhyjf->text(), "25");
    });
    EXPECT_EQ(result, QDialog::Accepted);
    const QVariantMap h = header("单据号 = ?", {number});
    EXPECT_EQ(h.value("储值卡结帐").toDouble(), 30);
    EXPECT_EQ(h.value("消费积分").toDouble(), 15);
    EXPECT_EQ(count("SELECT count(*) FROM ypck WHERE 是否出库 = 1"), 1);
}

TEST_F(CheckoutSettleTest, ReturnOffsetsTheDebtAndTheButtonTogglesIt)
{
    db::exec("INSERT INTO ypckfb (客户, 单据号, 日期, 总金额, 已付金额, 欠款金额, fagth) "
             "VALUES ('A01', '202612010001B', '2026-12-01', 130, 100, 30, 0)");
    onScan("60", "R2026121200007", "zfb");
    onPayment([](TFrmhyfukuan &d) {
        EXPECT_EQ(d.AmountDue.toText(), "70");
        d.form().rbMethod4->click();
        d.form().SBSure->click();
    });
    QString number;
    onCheckout([&](TFrmhyxfglxx &f) {
        const auto &u = f.form();
        EXPECT_TRUE(u.cgdkqk->isHidden());
        scan(f, "J001", "10");
        EXPECT_EQ(u.EDZJE->text(), "100");
        EXPECT_EQ(u.Edhjje->text(), "70");
        EXPECT_EQ(u.edqkje->text(), "30");
        EXPECT_FALSE(u.cgdkqk->isHidden());
        EXPECT_EQ(u.Labghsqkje->text(), "该会员欠款:30");
        EXPECT_EQ(u.cgdkqk->text(), "不抵扣欠款");
        u.cgdkqk->click();
        EXPECT_EQ(u.Edhjje->text(), "100");
        EXPECT_EQ(u.edqkje->text(), "0");
        EXPECT_EQ(u.cgdkqk->text(), "抵扣欠款");
        u.cgdkqk->click();
        EXPECT_EQ(u.Edhjje->text(), "70");
        number = f.billNumber();
        key(f, Qt::Key_F5);
    });
    counter("A01", [](TFrmhyxfmain &w) { QTest::keyClick(w.form().poskh, Qt::Key_F9); }, true);
    const QVariantMap h = header("单据号 = ?", {number});
    EXPECT_EQ(h.value("总金额").toDouble(), -100);
    EXPECT_EQ(h.value("已付金额").toDouble(), -60);
    EXPECT_EQ(h.value("欠款金额").toDouble(), -40);
    EXPECT_EQ(h.value("商家扫码支付宝").toDouble(), -60);
    EXPECT_EQ(h.value("商家扫码支付宝1").toDouble(), -60);
}

// The member's debt is the exact sum of the stored debts, in the panel and in a return's
// label and offset: a debt below the thousandth, or one with more decimals than the money
// keeps, shows as stored. (A refund is paid in ten-thousandths, so an offset of 0.00004 is
// not asserted here.)
TEST_F(CheckoutSettleTest, AReturnOffsetsTheMembersDebtAsStored)
{
    const struct Case {
        QList<double> debts;
        QString debt, refund;
    } cases[] = {
        {{0.00004}, "0.00004", "99.99996"},
        {{0.0006}, "0.0006", "99.9994"},
        {{10.00006, 10.00004}, "20.0001", "79.9999"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.debt.toStdString());
        db::exec("DELETE FROM ypckfb");
        int n = 0;
        for (double debt : c.debts)
            db::exec("INSERT INTO ypckfb (客户, 单据号, 日期, 总金额, 已付金额, 欠款金额, fagth) VALUES ('A01', ?, '2026-12-01', ?, 0, ?, 0)",
                     {QString("20261201000%1B").arg(++n), debt, debt});
        bool shown = false;
        onCheckout([&](TFrmhyxfglxx &f) {
            const auto &u = f.form();
            scan(f, "J001", "10");
            EXPECT_EQ(u.Labghsqkje->text(), "该会员欠款:" + c.debt);
            EXPECT_EQ(u.Edhjje->text(), c.refund);
            EXPECT_EQ(u.edqkje->text(), c.debt);
            shown = true;
            f.reject();
        });
        counter("A01", [&](TFrmhyxfmain &w) {
            EXPECT_EQ(Numbers::plainText(w.MemberDebt), c.debt); // the panel's
            QTest::keyClick(w.form().poskh, Qt::Key_F9);
        }, true);
        EXPECT_TRUE(shown);
    }
}

TEST_F(CheckoutSettleTest, CancelledEditGetsBackItsLinesAndTheHeaderStays)
{
    const qint64 id = storedBill("202612100001A", false, 30);
    const QList<QVariantList> before = lines("202612100001A");
    const QVariantMap headerBefore = header("ID = ?", {id});
    const QVariantList memberBefore = member();

    onCheckout([&](TFrmhyxfglxx &f) {
        const auto &u = f.form();
        EXPECT_EQ(f.windowTitle(), "修改消费");
        EXPECT_EQ(u.SBSure->text(), "保存(F5)");
        EXPECT_EQ(f.billNumber(), "202612100001A");
        EXPECT_EQ(u.cEdit_Date->date(), QDate(2026, 12, 10));
        EXPECT_EQ(u.EDZJE->text(), "100");
        EXPECT_EQ(u.Edhjje->text(), "30");
        EXPECT_EQ(u.edqkje->text(), "70");
        EXPECT_EQ(u.labjf->text(), "50");
        EXPECT_TRUE(f.CanEditGoods);
        // The line changed, another added, then the edit left.
        db::exec("UPDATE ypck SET 出库数量 = 2, 合计 = 20 WHERE 单据号 = '202612100001A'");
        scan(f, "J001", "4");
        EXPECT_EQ(count("SELECT count(*) FROM ypck WHERE 单据号 = '202612100001A'"), 2);
        QTest::keyClick(u.possl, Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible());
    });
    counter("A01", [id](TFrmhyxfmain &w) {
        w.SelectedBillId = QString::number(id);
        w.form().Btneditxf->setEnabled(true);
        w.form().Btneditxf->click();
        EXPECT_FALSE(w.form().Btneditxf->isEnabled());
    });
    EXPECT_EQ(messages(), QStringList());
    EXPECT_EQ(lines("202612100001A"), before);
    EXPECT_EQ(header("ID = ?", {id}), headerBefore);
    EXPECT_EQ(member(), memberBefore);
}

TEST_F(CheckoutSettleTest, ReturnBillSavedUnchangedFromItsEditStaysAsItWas)
{
    // A return of 100 against a debt of 30: 70 went back to the card.
    db::exec("INSERT INTO ypckfb (客户, 单据号, 日期, 总金额, 已付金额, 欠款金额, fagth) "
             "VALUES ('A01', '202612010001B', '2026-12-01', 130, 100, 30, 0)");
    const qint64 id = storedBill("202612100002R", true, 70);
    const QVariantMap before = header("ID = ?", {id});
    const QVariantList memberBefore = member();
    ASSERT_EQ(before.value("总金额").toDouble(), -100);

    onPayment([](TFrmhyfukuan &d) {
        EXPECT_TRUE(d.RefundMode);
        EXPECT_EQ(d.AmountDue.toText(), "70");
        EXPECT_EQ(d.PriorStoredPayment.toText(), "-70");
        d.form().rbMethod1->click();
        d.form().SBSure->click();
    });
    onCheckout([](TFrmhyxfglxx &f) {
        const auto &u = f.form();
        EXPECT_EQ(f.windowTitle(), "会员退货");
        EXPECT_EQ(f.SalesMode, 2);
        EXPECT_EQ(u.EDZJE->text(), "100");
        EXPECT_EQ(u.Edhjje->text(), "70");
        EXPECT_EQ(u.edqkje->text(), "30");
        EXPECT_EQ(u.labjf->text(), "50");
        EXPECT_EQ(u.LXFJE->text(), "100");
        key(f, Qt::Key_F5);
        EXPECT_FALSE(f.isVisible());
    });
    counter(
        "A01",
        [id](TFrmhyxfmain &w) {
            w.SelectedBillId = QString::number(id);
            w.form().Btneditxf->setEnabled(true);
            w.form().Btneditxf->click();
        },
        true);
    EXPECT_EQ(header("ID = ?", {id}), before);
    EXPECT_EQ(member(), memberBefore);
    EXPECT_EQ(count("SELECT count(*) FROM ypckfb"), 2);
}

TEST_F(CheckoutSettleTest, BillEditRefusals)
{
    const qint64 id = storedBill("202612100001A", false, 0);
    db::exec("INSERT INTO ypckfb (客户, 单据号, 日期, 出库人) VALUES ('001', '202612100009X', '2026-12-10', '小王')");
    const QString otherMembers = db::scalar("SELECT ID FROM ypckfb WHERE 客户 = '001'").toString();
    struct Case {
        bool noEditDelete, lockHandler;
        QString handler, selected, text;
    };
    const Case cases[] = {
        {true, false, "小王", QString::number(id), "您无此权限。"},
        {false, true, "小李", QString::number(id), "您无权修改其他出库人录入的记录。"},
        {false, false, "小王", "", "请选择您要修改的会员消费记录。"},
        {false, false, "小王", otherMembers, "请选择您要修改的会员消费记录。"}, // a pick left from another member
    };
    for (const Case &c : cases) {
        ui->clear();
        counter("A01", [&c](TFrmhyxfmain &w) {
            w.NoEditDelete = c.noEditDelete;
            w.LockHandler = c.lockHandler;
            w.OperatorName = c.handler;
            w.SelectedBillId = c.selected;
            w.form().Btneditxf->setEnabled(true); // as a click on a bill row leaves it
            w.form().Btneditxf->click();
            w.NoEditDelete = w.LockHandler = false;
        });
        EXPECT_EQ(messages(), QStringList{c.text});
        EXPECT_EQ(dialogsShown("TFrmhyxfglxx"), 0);
    }
}

TEST_F(CheckoutSettleTest, LeavingWithAKeptScanPaymentAsksNamingTheOrder)
{
    db::exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON ypckfb BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    onScan("30", "W2026121200042", "wx");
    onPayment([](TFrmhyfukuan &d) {
        d.form().rbMethod4->click();
        d.form().SBSure->click();
    });
    onCheckout([this](TFrmhyxfglxx &f) {
        scan(f, "J001", "3");
        key(f, Qt::Key_F5);
        EXPECT_TRUE(f.settlementSession().keptPayment());
        ui->answers.enqueue(false);
        key(f, Qt::Key_Escape);
        EXPECT_TRUE(f.isVisible()); // No: the bill stays open with the money kept
        EXPECT_EQ(count("SELECT count(*) FROM ypck"), 1);
        ui->answers.enqueue(true);
        key(f, Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible());
    });
    counter("A01", [](TFrmhyxfmain &w) { QTest::keyClick(w.form().poskh, Qt::Key_F8); });
    QStringList questions;
    for (const Shown &s : ui->shown)
        if (s.kind == "question")
            questions << s.text;
    ASSERT_EQ(questions.size(), 2);
    EXPECT_TRUE(questions[0].contains("W2026121200042"));
    EXPECT_EQ(count("SELECT count(*) FROM ypck"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM ypckfb"), 0);
}

// What a bill books as paid or refunded is the amount due the payment dialog shows at OK;
// each amount is checked where it is used, a pasted one too.
TEST_F(CheckoutSettleTest, ABillBooksTheAmountDueShownAtOk)
{
    struct Case {
        const char *name;
        QRadioButton *(*method)(const Ui::TFrmhyfukuan &);
        QString due;      // pasted into the amount due; empty leaves it
        QString tendered; // pasted into the cash box; empty leaves it
        QString refusal;  // the message OK gives; empty: settled
        double paid, debt, cash, bank, tenderedStored, change;
    };
    const auto cash = [](const Ui::TFrmhyfukuan &u) { return u.rbMethod0; };
    const auto bank = [](const Ui::TFrmhyfukuan &u) { return u.rbMethod5; };
    const Case cases[] = {
        {"cash, due lowered", cash, "20", "50", "", 20, 10, 20, 0, 50, 30},
        {"cash tendered below the due", cash, "", "10", "", 30, 0, 30, 0, 10, -20},
        {"bank card, due lowered", bank, "25", "", "", 25, 5, 0, 25, 25, 0},
        {"due above the total", bank, "40", "", "已付金额不能大于总金额，请重新输入"},
        {"due pasted negative", bank, "-50", "", "应付金额有误,应为数字！"},
        {"cash tendered pasted negative", cash, "", "-50", "付款金额有误,应为数字！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui->clear();
        onPayment([&c](TFrmhyfukuan &d) {
            const auto &u = d.form();
            c.method(u)->click();
            if (!c.due.isEmpty())
                paste(u.LHEdsfje, c.due);
            if (!c.tendered.isEmpty())
                paste(u.edfkje, c.tendered);
            u.SBSure->click();
            if (d.isVisible())
                d.reject(); // refused: the cashier leaves the payment
        });
        QString number;
        onCheckout([&](TFrmhyxfglxx &f) {
            scan(f, "J001", "3");
            number = f.billNumber();
            key(f, Qt::Key_F5);
            if (f.isVisible())
                f.reject();
        });
        counter("A01", [](TFrmhyxfmain &w) { QTest::keyClick(w.form().poskh, Qt::Key_F8); });
        const QVariantMap h = header("单据号 = ?", {number});
        if (!c.refusal.isEmpty()) {
            EXPECT_TRUE(h.isEmpty());
            EXPECT_EQ(messages(), QStringList{c.refusal});
            continue;
        }
        EXPECT_EQ(messages(), QStringList{});
        EXPECT_EQ(h.value("总金额").toDouble(), 30);
        EXPECT_EQ(h.value("已付金额").toDouble(), c.paid);
        EXPECT_EQ(h.value("欠款金额").toDouble(), c.debt);
        EXPECT_EQ(h.value("现金结帐").toDouble(), c.cash);
        EXPECT_EQ(h.value("现金结帐1").toDouble(), c.cash);
        EXPECT_EQ(h.value("银行卡结帐").toDouble(), c.bank);
        EXPECT_EQ(h.value("银行卡结帐1").toDouble(), c.bank);
        EXPECT_EQ(h.value("付款金额").toDouble(), c.tenderedStored);
        EXPECT_EQ(h.value("找零金额").toDouble(), c.change);
    }
}

// The stored value is shown and weighed as stored, to every decimal it holds: a balance a
// hair under the amount due is refused by the dialog itself, and the bill is then paid in cash.
TEST_F(CheckoutSettleTest, TheStoredValueIsShownAndWeighedAsStored)
{
    struct Case {
        const char *name;
        double balance;   // HYXX.PeoHYczje when the payment is taken
        double editPaid;  // a stored bill edited, that paid this from stored value; 0: a new sale of 5
        QString label;    // what 储值卡结帐 shows
        QString refusal;  // the message choosing it gives; empty: taken
        double balanceAfter;
    };
    const Case cases[] = {
        {"a sale of 5", 20.00011, 0, "当前储值卡内余额为20.00011\n\n消费后储值卡剩余金额为15.00011", "", 15.00011},
        {"a hair under the due", 4.99999, 0, "当前储值卡金额为4.99999", "该客户的储值卡金额不够支付本次消费,请选择\"现金结帐\"", 4.99999},
        {"an edit of a bill that paid 10", 0.00001, 10, "当前储值卡内余额为10.00001\n\n消费后储值卡剩余金额为0.00001", "", 0.00001},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui->clear();
        db::exec("DELETE FROM ypckfb");
        db::exec("DELETE FROM ypck");
        db::exec("UPDATE HYXX SET PeoHYczje = 80 WHERE PeoHYcode = 'A01'");
        const qint64 edited = c.editPaid > 0 ? storedBill("202612100001A", false, c.editPaid) : 0;
        db::exec("UPDATE HYXX SET PeoHYczje = ? WHERE PeoHYcode = 'A01'", {c.balance});
        QString label;
        onPayment([&](TFrmhyfukuan &d) {
            d.form().rbMethod1->click();
            label = d.form().Ldqczkje->text();
            EXPECT_EQ(d.method(), int(c.refusal.isEmpty() ? checkoutpay::Method::StoredValue : checkoutpay::Method::Cash));
            d.form().SBSure->click();
        });
        QString number;
        onCheckout([&](TFrmhyxfglxx &f) {
            if (!edited)
                scan(f, "J001", "0.5");
            number = f.billNumber();
            key(f, Qt::Key_F5);
            EXPECT_FALSE(f.isVisible());
        });
        counter("A01", [edited](TFrmhyxfmain &w) {
            if (!edited) {
                QTest::keyClick(w.form().poskh, Qt::Key_F8);
                return;
            }
            w.SelectedBillId = QString::number(edited);
            w.form().Btneditxf->setEnabled(true);
            w.form().Btneditxf->click();
        });
        EXPECT_EQ(label, c.label);
        EXPECT_EQ(messages(), c.refusal.isEmpty() ? QStringList() : QStringList{c.refusal});
        EXPECT_EQ(member().value(1).toDouble(), c.balanceAfter);
        EXPECT_EQ(header("单据号 = ?", {number}).value("储值卡结帐").toDouble(), c.refusal.isEmpty() ? (edited ? 10 : 5) : 0);
    }
}

// A line of 15 × 2.00005 makes a bill of 30.00075, more decimals than a typed amount keeps.
// Settled by every method, the bill is the sum of its lines, what the form and the payment
// dialog proposed is taken exactly, a bill paid whole owes exactly nothing, and stored value
// moves by exactly what it paid; an amount the cashier types keeps the money rule.
TEST_F(CheckoutSettleTest, ABillBeyondTheFourthDecimalIsSettledAsItsLinesSum)
{
    db::exec("INSERT INTO spxx (商品大类, 商品名称, 商品规格, 商品编码, 商品内部编码, 销售单价, 折扣率) "
             "VALUES ('散装', '红枣', 'kg', 'K015', '0102', 15, 0)");
    using Column = std::pair<const char *, double>;
    struct Case {
        const char *name;
        bool returnBill;
        double balance;        // the member's stored value before
        double debt;           // an earlier bill's debt, which a return offsets
        const char *paidTyped; // typed over the form's paid box; nullptr keeps the form's figure
        int method;            // the payment dialog's method
        QString refusal;       // what F5 says; empty: settled
        double total, paid, owed;   // the header, signed as stored
        QList<Column> columns;      // the method columns that are not 0, with their copies
        double tendered, change;    // 付款金额, 找零金额
        double balanceAfter;
    };
    const Case cases[] = {
        {"cash", false, 80, 0, nullptr, 0, "", 30.00075, 30.00075, 0, {{"现金结帐", 30.00075}}, 30.00075, 0, 80},
        {"stored value", false, 80, 0, nullptr, 1, "", 30.00075, 30.00075, 0, {{"储值卡结帐", 30.00075}}, 30.00075, 0, 49.99925},
        {"combined, the card short", false, 12.00001, 0, nullptr, 6, "", 30.00075, 30.00075, 0,
         {{"储值卡结帐", 12}, {"现金结帐", 18.00075}}, 18.00075, 0, 0.00001},
        {"merchant scan", false, 80, 0, nullptr, 4, "", 30.00075, 30.00075, 0, {{"商家扫码微信", 30.00075}}, 30.00075, 0, 80},
        {"paid in part, typed", false, 80, 0, "20", 0, "", 30.00075, 20, 10.00075, {{"现金结帐", 20}}, 20, 0, 80},
        {"the total typed by hand", false, 80, 0, "30.00075", 0, "已付金额最多只能有4位小数！"},
        {"a return offsetting a debt", true, 80, 10.00004, nullptr, 0, "", -30.00075, -20.00071, -10.00004,
         {{"现金结帐", -20.00071}}, 20.00071, 0, 80},
    };
    const QStringList methodColumns = {"现金结帐", "储值卡结帐", "银行卡结帐", "微信结帐", "支付宝结帐", "商家扫码微信", "商家扫码支付宝"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui->clear();
        db::exec("DELETE FROM ypckfb");
        db::exec("DELETE FROM ypck");
        db::exec("UPDATE HYXX SET PeoHYczje = ? WHERE PeoHYcode = 'A01'", {c.balance});
        if (c.debt != 0)
            db::exec("INSERT INTO ypckfb (客户, 单据号, 日期, 总金额, 已付金额, 欠款金额, fagth) "
                     "VALUES ('A01', '202612010001B', '2026-12-01', 50, 39.99996, ?, 0)",
                     {c.debt});
        QString scanned;
        if (c.method == 4)
            ui->dialogs["TFrmsk"] = [&scanned](QDialog &d) {
                auto &sk = static_cast<TFrmsk &>(d);
                scanned = sk.form().edtTotal->text();
                return acceptScan(sk, "wx");
            };
        QString due;
        if (c.refusal.isEmpty())
            onPayment([&](TFrmhyfukuan &d) {
            const auto &u = d.form();
            QRadioButton *const methods[] = {u.rbMethod0, u.rbMethod1, u.rbMethod2, u.rbMethod3, u.rbMethod4, u.rbMethod5, u.rbMethod6};
            methods[c.method]->click();
            due = u.LHEdsfje->text();
            u.SBSure->click();
            if (d.isVisible())
                d.reject();
        });
        QString number, shownTotal, shownPaid, shownDebt;
        onCheckout([&](TFrmhyxfglxx &f) {
            scan(f, "K015", "2.00005");
            number = f.billNumber();
            shownTotal = f.form().EDZJE->text();
            shownPaid = f.form().Edhjje->text();
            shownDebt = f.form().edqkje->text();
            if (c.paidTyped)
                retypeText(f.form().Edhjje, c.paidTyped);
            key(f, Qt::Key_F5);
            if (f.isVisible())
                f.reject();
        });
        counter("A01", [&c](TFrmhyxfmain &w) { QTest::keyClick(w.form().poskh, c.returnBill ? Qt::Key_F9 : Qt::Key_F8); }, c.returnBill);
        EXPECT_EQ(shownTotal, "30.00075");
        EXPECT_EQ(shownPaid, c.returnBill ? "20.00071" : "30.00075");
        EXPECT_EQ(shownDebt, c.returnBill ? "10.00004" : "0");
        const QVariantMap h = header("单据号 = ?", {number});
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(messages(), QStringList{c.refusal});
            EXPECT_TRUE(h.isEmpty());
            EXPECT_EQ(member().value(1).toDouble(), c.balance);
            continue;
        }
        EXPECT_EQ(messages(), QStringList());
        EXPECT_EQ(due, c.paidTyped ? QString(c.paidTyped) : shownPaid); // the dialog proposes what the form did
        if (c.method == 4)
            EXPECT_EQ(scanned, "30.00075");
        EXPECT_EQ(h.value("总金额").toDouble(), c.total);
        EXPECT_EQ(h.value("已付金额").toDouble(), c.paid);
        EXPECT_EQ(h.value("欠款金额").toDouble(), c.owed);
        for (const QString &column : methodColumns) {
            double expected = 0;
            for (const Column &m : c.columns)
                if (column == m.first)
                    expected = m.second;
            EXPECT_EQ(h.value(column).toDouble(), expected) << column.toStdString();
            if (column != "储值卡结帐")
                EXPECT_EQ(h.value(column + "1").toDouble(), expected) << column.toStdString() << "1";
        }
        EXPECT_EQ(h.value("付款金额").toDouble(), c.tendered);
        EXPECT_EQ(h.value("找零金额").toDouble(), c.change);
        // The bill is the sum of its lines as stored.
        ExactAmount lines;
        QSqlQuery q = db::exec("SELECT 合计 FROM ypck WHERE 单据号 = ?", {number});
        while (q.next())
            lines += ExactAmount::fromDouble(q.value(0).toDouble());
        EXPECT_EQ(lines.toText(), ExactAmount::fromDouble(h.value("总金额").toDouble()).toText());
        EXPECT_EQ(member().value(1).toDouble(), c.balanceAfter);
    }
}

TEST_F(CheckoutSettleTest, ARefundNeverExceedsTheReturnAndTheWalkInCardGetsNoStoredValue)
{
    struct Case {
        const char *name;
        QString card;
        int method;   // the refund method chosen
        QString due;  // pasted into the amount due; empty leaves it
        QString refusal; // told; the refund is then left, or made in cash
        double cash, stored;
    };
    const Case cases[] = {
        {"to the card", "A01", 1, "", "", 0, -100},
        {"combined, due raised", "A01", 6, "150", "已付金额不能大于总金额，请重新输入"},
        {"walk-in to the card: back to cash", "000", 1, "", "该会员为系统默认的无卡客户,不能储值！", -100, 0},
        {"walk-in combined", "000", 6, "", "", -100, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui->clear();
        db::exec("UPDATE HYXX SET PeoHYczje = 5 WHERE PeoHYcode = '000'");
        db::exec("UPDATE HYXX SET PeoHYczje = 80 WHERE PeoHYcode = 'A01'");
        onPayment([&c](TFrmhyfukuan &d) {
            const auto &u = d.form();
            const QList<QRadioButton *> methods = {u.rbMethod0, u.rbMethod1, u.rbMethod2, u.rbMethod3,
                                                   u.rbMethod4, u.rbMethod5, u.rbMethod6};
            methods[c.method]->click();
            if (c.method == 6 && c.card == "000")
                EXPECT_EQ(u.LHEDCZKJZ->text(), "0"); // the walk-in refund starts without stored value
            if (!c.due.isEmpty())
                paste(u.LHEdsfje, c.due);
            u.SBSure->click();
            if (d.isVisible())
                d.reject();
        });
        QString number;
        onCheckout([&](TFrmhyxfglxx &f) {
            scan(f, "J001", "10");
            number = f.billNumber();
            key(f, Qt::Key_F5);
            if (f.isVisible())
                f.reject();
        });
        counter(c.card, [](TFrmhyxfmain &w) { QTest::keyClick(w.form().poskh, Qt::Key_F9); });
        const QVariantMap h = header("单据号 = ?", {number});
        EXPECT_EQ(value("SELECT PeoHYczje FROM HYXX WHERE PeoHYcode = '000'").toDouble(), 5);
        EXPECT_EQ(messages(), c.refusal.isEmpty() ? QStringList() : QStringList{c.refusal});
        if (c.cash == 0 && c.stored == 0) {
            EXPECT_TRUE(h.isEmpty());
            EXPECT_EQ(value("SELECT PeoHYczje FROM HYXX WHERE PeoHYcode = 'A01'").toDouble(), 80);
            continue;
        }
        EXPECT_EQ(h.value("已付金额").toDouble(), -100);
        EXPECT_EQ(h.value("欠款金额").toDouble(), 0);
        EXPECT_EQ(h.value("现金结帐").toDouble(), c.cash);
        EXPECT_EQ(h.value("储值卡结帐").toDouble(), c.stored);
        EXPECT_EQ(value("SELECT PeoHYczje FROM HYXX WHERE PeoHYcode = 'A01'").toDouble(), c.card == "A01" ? 180 : 80);
    }
}

TEST_F(CheckoutSettleTest, AKeptScanPaymentHoldsTheLinesAndDeletingALineOfAReturnKeepsTheOffset)
{
    // A scan payment kept after a failed save: the lines cannot change under it.
    db::exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON ypckfb BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    onScan("30", "W2026121200042", "wx");
    onPayment([](TFrmhyfukuan &d) {
        d.form().rbMethod4->click();
        d.form().SBSure->click();
    });
    QString number;
    onCheckout([&](TFrmhyxfglxx &f) {
        scan(f, "J001", "3");
        number = f.billNumber();
        key(f, Qt::Key_F5);
        ASSERT_TRUE(f.settlementSession().keptPayment());
        f.form().DBGridEh2->selectRow(0, false);
        f.DBGridEh2CellClick(0);
        ASSERT_TRUE(f.form().DELJL->isEnabled());
        // Each change of the lines is refused and told.
        const QString held = "本单已通过商家扫码收款，款项已保留，不能再增加、修改或删除商品。\n请按“结帐(F5)”保存本单。";
        ui->clear();
        f.form().DELJL->click();
        key(f, Qt::Key_F8);
        scan(f, "J001", "5");
        EXPECT_EQ(ui->messages(), QStringList({held, held, held}));
        EXPECT_EQ(count("SELECT count(*) FROM ypck WHERE 单据号 = ?", {number}), 1);
        EXPECT_EQ(f.form().EDZJE->text(), "30");
        db::exec("DROP TRIGGER refuse");
        key(f, Qt::Key_F5);
        EXPECT_FALSE(f.isVisible());
    });
    counter("A01", [](TFrmhyxfmain &w) { QTest::keyClick(w.form().poskh, Qt::Key_F8); });
    QVariantMap h = header("单据号 = ?", {number});
    EXPECT_EQ(h.value("总金额").toDouble(), 30);
    EXPECT_EQ(h.value("已付金额").toDouble(), 30);
    EXPECT_EQ(h.value("欠款金额").toDouble(), 0);
    EXPECT_EQ(h.value("商家扫码微信").toDouble(), 30);

    // A return for a member owing 30: deleting a line leaves the refund cut by the debt.
    onCheckout([&](TFrmhyxfglxx &f) {
        const auto &u = f.form();
        scan(f, "J001", "10");
        scan(f, "J001", "2");
        EXPECT_EQ(u.EDZJE->text(), "120");
        EXPECT_EQ(u.Edhjje->text(), "90");
        const int row = u.DBGridEh2->value(0, "合计").toDouble() == -20 ? 0 : 1; // the line of 2
        u.DBGridEh2->selectRow(row, false);
        f.DBGridEh2CellClick(row);
        u.DELJL->click();
        EXPECT_EQ(u.EDZJE->text(), "100");
        EXPECT_EQ(u.Edhjje->text(), "70");
        EXPECT_EQ(u.edqkje->text(), "30");
        EXPECT_EQ(u.cgdkqk->text(), "不抵扣欠款");
        f.reject();
    });
    db::exec("INSERT INTO ypckfb (客户, 单据号, 日期, 总金额, 已付金额, 欠款金额, fagth) "
             "VALUES ('A01', '202612010001B', '2026-12-01', 130, 100, 30, 0)");
    counter("A01", [](TFrmhyxfmain &w) { QTest::keyClick(w.form().poskh, Qt::Key_F9); }, true);
}

// An edit moves each copy ending in 1 by the change of its method column: a repayment booked
// since the sale (it moved 现金结帐 and 已付金额, not 现金结帐1) is never counted twice.
TEST_F(CheckoutSettleTest, SavingAnEditOfARepaidBillMovesTheCopiesOnlyByTheChange)
{
    struct Case {
        const char *name;
        QString due;   // the amount due at OK of the edit; empty: unchanged
        double cash, copy;
    };
    const Case cases[] = {
        {"unchanged", "", 100, 50},
        {"paid 20 less", "80", 80, 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A sale of 100, 50 in cash and 50 owed; the debt repaid in cash later.
        const qint64 id = storedBill(QStringLiteral("20261210000%1C").arg(&c - cases), false, 0);
        db::exec("UPDATE ypckfb SET 已付金额 = 100, 欠款金额 = 0, 储值卡结帐 = 0, 现金结帐 = 100, 现金结帐1 = 50 WHERE ID = ?", {id});
        onPayment([&c](TFrmhyfukuan &d) {
            d.form().rbMethod0->click();
            if (!c.due.isEmpty())
                paste(d.form().LHEdsfje, c.due);
            d.form().SBSure->click();
        });
        onCheckout([](TFrmhyxfglxx &f) { key(f, Qt::Key_F5); });
        counter("A01", [id](TFrmhyxfmain &w) {
            w.SelectedBillId = QString::number(id);
            w.form().Btneditxf->setEnabled(true);
            w.form().Btneditxf->click();
        });
        const QVariantMap h = header("ID = ?", {id});
        EXPECT_EQ(h.value("现金结帐").toDouble(), c.cash);
        EXPECT_EQ(h.value("现金结帐1").toDouble(), c.copy);
        EXPECT_EQ(h.value("已付金额").toDouble(), c.cash);
    }
}

// A member's balance and points equal what the records say they moved, to every decimal: a
// stored value with more decimals than a recharge or a sale takes (an older file may hold one)
// is never rounded by a recharge, a cash sale or a sale from stored value, and the panel shows
// it in plain digits.
TEST_F(CheckoutSettleTest, BalancesEqualTheirRecordsToTheLastDecimal)
{
    const struct {
        double stored;
        const char *shown, *recharged, *afterStoredSale;
    } cases[] = {{10.0001, "10.0001", "20.0002", "15.0002"},
                 {32.5001, "32.5001", "42.5002", "37.5002"},
                 {0.00001, "0.00001", "10.00011", "5.00011"}};
    const auto text = [](const QVariant &v) { return Numbers::plainText(v.toDouble()); };
    // What the records say: the stored figure as it was, plus every recharge, less every bill's
    // stored-value part; the points plus every bill's points.
    const auto fromRecords = [](double stored, double points) {
        ExactAmount balance = ExactAmount::fromDouble(stored), earned = ExactAmount::fromDouble(points);
        QSqlQuery r = db::exec("SELECT 充值金额 FROM hycz WHERE 会员卡号 = 'A01'");
        while (r.next())
            balance += ExactAmount::fromDouble(r.value(0).toDouble());
        QSqlQuery b = db::exec("SELECT 储值卡结帐, 消费积分 FROM ypckfb WHERE 客户 = 'A01'");
        while (b.next()) {
            balance -= ExactAmount::fromDouble(b.value(0).toDouble());
            earned += ExactAmount::fromDouble(b.value(1).toDouble());
        }
        return QStringList{balance.toText(), earned.toText()};
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        db::exec("DELETE FROM hycz");
        db::exec("DELETE FROM ypckfb");
        db::exec("DELETE FROM ypck");
        db::exec("UPDATE HYXX SET PeoHYczje = ?, PeoHYjf = ? WHERE PeoHYcode = 'A01'", {c.stored, c.stored});
        const auto expectBooks = [&](const char *balance, const char *step) {
            SCOPED_TRACE(step);
            const QVariantList m = member();
            EXPECT_EQ(text(m.value(1)), QString::fromLatin1(balance));
            EXPECT_EQ(QStringList({text(m.value(1)), text(m.value(0))}), fromRecords(c.stored, c.stored));
        };
        whenShown<TFrmhyczkxf>("TFrmhyczkxf", [&](TFrmhyczkxf &d) {
            EXPECT_EQ(d.form().Lknje->text(), c.shown);
            d.form().Edczje->setText("10.0001");
            d.form().SBSure->click();
        });
        int payments = 0;
        onPayment([&](TFrmhyfukuan &d) {
            (payments++ == 0 ? d.form().rbMethod0 : d.form().rbMethod1)->click(); // cash, then stored value
            d.form().SBSure->click();
        });
        int checkouts = 0;
        onCheckout([&](TFrmhyxfglxx &f) {
            scan(f, "J001", checkouts++ == 0 ? "2" : "0.5");
            key(f, Qt::Key_F5);
        });
        counter("A01", [&](TFrmhyxfmain &w) {
            EXPECT_EQ(w.form().Lknje->text(), c.shown);
            QTest::keyClick(w.form().poskh, Qt::Key_F10);
            expectBooks(c.recharged, "a recharge of 10.0001");
            QTest::keyClick(w.form().poskh, Qt::Key_F8);
            expectBooks(c.recharged, "a cash sale of 20");
            QTest::keyClick(w.form().poskh, Qt::Key_F8);
            expectBooks(c.afterStoredSale, "a sale of 5 from stored value");
            EXPECT_EQ(w.form().Lknje->text(), c.afterStoredSale);
        });
        EXPECT_EQ(payments, 2);
        EXPECT_EQ(count("SELECT count(*) FROM ypckfb WHERE 客户 = 'A01'"), 2);
    }
}

// Goods whose stored points per piece lie beyond what a points box takes (an older file may hold
// such a number), or whose line would earn points beyond it, are not entered for a member in
// silence: the cashier is told which goods and where the number is mended, and nothing is
// booked. The walk-in customer earns no points: the goods are sold to it as ever.
TEST_F(CheckoutSettleTest, PointsBeyondTheRuleAreNeverBookedInSilence)
{
    const struct {
        const char *perPiece, *quantity, *card, *message;
        const char *points = nullptr; // the bill's points when the line is taken; none: perPiece
    } cases[] = {
        {"100000000", "1", "A01", "商品“橙汁（1L）”的每件积分100000000超过99999999.99，不能按此积分销售，请先在“会员设置”的“会员积分设置”中修改该商品的每件积分！"},
        {"50000000", "3", "A01", "商品“橙汁（1L）”每件积分50000000，本行积分将超过99999999.99，请减少数量！"},
        {"50000000", "1", "A01", nullptr},
        {"100000000", "1", "000", nullptr},
        // The rule checks the points booked, Trunc of the exact product: 99999999.9999998… is
        // 99999999, and 100000000.0000000026… (a double makes it 99999999.99999999) is beyond.
        {"29398069.9575", "3.4015838503877", "A01", nullptr, "99999999"},
        {"1094451.7121", "91.3699516337026", "A01", "商品“橙汁（1L）”每件积分1094451.7121，本行积分将超过99999999.99，请减少数量！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.perPiece) + " × " + c.quantity + " for " + c.card);
        ui->clear();
        db::exec("DELETE FROM ypck");
        db::exec("UPDATE spxx SET 每件积分 = ? WHERE 商品编码 = 'J001'", {QString::fromLatin1(c.perPiece).toDouble()});
        QString number;
        onCheckout([&](TFrmhyxfglxx &f) {
            scan(f, "J001", c.quantity);
            number = f.billNumber();
            EXPECT_EQ(f.form().labjf->text(), c.message || QLatin1String(c.card) == "000" ? "0" : c.points ? c.points : c.perPiece);
            QTest::keyClick(f.form().possl, Qt::Key_Escape);
        });
        counter(c.card, [](TFrmhyxfmain &w) { QTest::keyClick(w.form().poskh, Qt::Key_F8); });
        EXPECT_EQ(messages(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
        // Left without settling: no line stays, and the member's points are as they were.
        EXPECT_EQ(count("SELECT count(*) FROM ypck"), 0);
        EXPECT_EQ(member().value(0).toDouble(), 10);
    }
}
