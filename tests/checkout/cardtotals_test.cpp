// Each card's bill count and sums, kept beside the bills as they are written, are those of its
// bills added up afresh: after sales, returns, edits, repayments and their deletion, deleted
// bills, a card renamed, a new accounting period, many awkward amounts, amounts stored as
// texts, and in a file that did not have them yet. The consumption window's bill list and
// panel show them.
#include "checkout/huiyuanxf.h"
#include "checkout/memberbills.h"
#include "checkout/memberbillspage.h"
#include "checkout/registration_consumption.h"
#include "checkout/settlement.h"
#include "core/cardtotals.h"
#include "core/schema.h"
#include "members/cardrename.h"
#include "members/memberrepayment.h"
#include "members/membersfixture.h"
#include "peers/cashbill.h"
#include "platform/dbcursor.h"
#include "platform/numbers.h"
#include "platform/settings.h"
#include "sales/newperiod.h"
#include "support/cardtotalscheck.h"
#include "ui_huiyuanxf.h"
#include "ui_memberbillspage.h"
#include "widgets/listgrid.h"

#include <QRandomGenerator>
#include <cmath>

namespace {

class CardTotalsTest : public MembersTest {
protected:
    void SetUp() override
    {
        MembersTest::SetUp();
        db::exec("INSERT INTO HYXX (PeoHYcode, PeoHYname, PeoHYdj, PeoHYzt, PeoHYjf, PeoHYczje) VALUES ('C01', '周青', '普通会员', '可用', 0, 1000)");
        db::exec("INSERT INTO HYXX (PeoHYcode, PeoHYname, PeoHYdj, PeoHYzt, PeoHYjf, PeoHYczje) VALUES ('C02', '吴白', '普通会员', '可用', 0, 0)");
        db::exec("INSERT INTO spxx (商品大类, 商品名称, 商品规格, 商品编码, 销售单价, 折扣率) VALUES ('饮料', '橙汁', '1L', 'J001', 10, 0)");
    }

    // A bill settled as the checkout settles it: one line of `quantity` at `price` (a
    // return: given back), `paid` of it in cash, `stored` from the card; the rest stays owed.
    QString settle(const QString &card, double price, int quantity, double paid, bool returnBill = false, double stored = 0)
    {
        const QString number = QString("20261212%1A").arg(++bills, 4, 10, QChar('0'));
        const double sign = returnBill ? -1 : 1;
        db::exec("INSERT INTO ypck (商品大类, 商品名称, 商品规格, 商品编码, 出库单价, 折扣率, 折后单价, 出库数量, 合计, 客户, 出库人, "
                 "出库日期, 单据号, 是否出库, fagth) VALUES ('饮料', '橙汁', '1L', 'J001', ?, 1, ?, ?, ?, ?, '小王', '2026-12-12', ?, 0, ?)",
                 {price, price, sign * quantity, sign * quantity * price, card, number, returnBill});
        pay(card, number, Money::fromDouble(price * quantity), paid, stored, returnBill, false);
        return number;
    }
    // The stored bill paid anew, as a saved edit pays it.
    static void edit(const QString &card, const QString &number, double paid)
    {
        const bool returnBill = value("SELECT fagth FROM ypckfb WHERE 单据号 = ?", {number}).toBool();
        const double total = std::abs(value("SELECT 总金额 FROM ypckfb WHERE 单据号 = ?", {number}).toDouble());
        pay(card, number, Money::fromDouble(total), paid, 0, returnBill, true);
    }
    static void pay(const QString &card, const QString &number, Money total, double paid, double stored, bool returnBill, bool edit)
    {
        settleInCash(card, number, total, Money::fromDouble(paid), Money::fromDouble(stored), returnBill, edit);
    }
    static QString id(const QString &number) { return value("SELECT ID FROM ypckfb WHERE 单据号 = ?", {number}).toString(); }

    int bills = 0;
};

}

// Every kind of write the program makes to the bills, each checked against the bills
// added up afresh.
TEST_F(CardTotalsTest, EveryWriteOfTheBillsKeepsTheirCardsTotals)
{
    const auto agree = [](const char *step) {
        SCOPED_TRACE(step);
        cardtotalscheck::expectKeptTotalsAgree();
    };
    const QString owed = settle("C01", 12.34, 3, 20, false, 7.05);
    settle("C01", 0.1, 7, 0.7);
    settle("000", 33.33, 1, 33.33);
    const QString walkIn = settle("000", 0.3, 3, 0.9);
    const QString other = settle("C02", 19.99, 2, 10);
    agree("sales, one partly paid from stored value, some owed");
    EXPECT_EQ(count("SELECT bills FROM ypckfb_card WHERE 客户 = 'C01'"), 2);
    // One card's figures as the window reads them, stated: C01's sales of 37.02 (20 in cash,
    // 7.05 from the card, 9.97 owed, 12 points) and 0.7 (in cash, no point).
    {
        const cardtotals::Statement s = cardtotals::of("C01", {"总金额", "已付金额", "欠款金额", "现金结帐", "储值卡结帐", "微信结帐", "消费积分"});
        QSqlQuery q = db::exec(s.sql, s.values);
        ASSERT_TRUE(q.next());
        QStringList figures;
        for (int i = 0; i < 8; ++i)
            figures << Numbers::floatToText(q.value(i).toDouble());
        EXPECT_EQ(figures, QStringList({"2", "37.72", "27.75", "9.97", "20.7", "7.05", "0", "12"}));
    }

    const QString returned = settle("C01", 5.55, 2, 11.1, true);
    agree("a return");

    edit("C01", owed, 30);
    edit("C01", returned, 3.3);
    agree("bills edited");

    memberrepayment::Repayment r;
    r.number = memberrepayment::RepaymentNumber(QDate(2026, 12, 12));
    r.card = "C01";
    r.amount = Money::fromDouble(2.5);
    r.word = memberrepayment::cashWord();
    r.date = QDate(2026, 12, 12);
    r.handler = "小王";
    memberrepayment::repay(r, {id(owed).toLongLong()}); // paid in part
    r.number = "20261212002";
    r.card = "C02";
    r.amount = Money::fromDouble(29.98);
    memberrepayment::repay(r, {id(other).toLongLong()}); // paid in full
    agree("repayments");
    memberrepayment::deleteRepayments({r.number});
    agree("a repayment deleted");

    memberbills::deleteBills({id(walkIn), id(returned)}, "小王");
    agree("bills deleted");

    {
        db::Transaction tx;
        cardrename::renameCard("C02", "C03");
        db::exec("UPDATE HYXX SET PeoHYcode = 'C03' WHERE PeoHYcode = 'C02'");
        tx.commit();
    }
    agree("a card renamed");
    EXPECT_EQ(count("SELECT count(*) FROM ypckfb_card WHERE 客户 = 'C02'"), 0);
    EXPECT_EQ(count("SELECT bills FROM ypckfb_card WHERE 客户 = 'C03'"), 1);

    // A write that fails leaves the kept figures with the bills, as they were.
    EXPECT_THROW(settle("000", 1, 1, 1, false, 1), AppError); // the walk-in card holds no stored value
    db::exec("DELETE FROM ypck WHERE 是否出库 = 0");
    agree("a refused settlement");

    memberbills::deleteBills({id(owed)}, "小王");
    memberbills::deleteBills({id(other)}, "小王");
    EXPECT_EQ(count("SELECT count(*) FROM ypckfb_card WHERE 客户 = 'C03'"), 0) << "a card without bills keeps no row";
    agree("a card's last bill deleted");

    newperiod::replaceHistory(newperiod::openingStock(), QDate(2026, 12, 12));
    EXPECT_EQ(count("SELECT count(*) FROM ypckfb_card"), 0);
    agree("a new accounting period");
}

// Thousands of amounts that binary fractions cannot hold exactly, added, changed and taken
// away again at random, leave the figures of adding the bills left up once; amounts stored as
// texts are read from the bills while they are there; a bill without a card counts for none.
TEST_F(CardTotalsTest, ManyAwkwardAmountsAddUpWithoutDrift)
{
    QRandomGenerator random(20261212);
    {
        db::Transaction tx;
        db::Statement insert("INSERT INTO ypckfb (客户, 单据号, 日期, 总金额, 已付金额, 欠款金额, 现金结帐, 消费积分, 微信结帐) "
                             "VALUES (?, ?, '2026-01-01', ?, ?, ?, ?, ?, ?)");
        for (int i = 0; i < 20000; ++i) {
            const double total = random.bounded(1000000) / 100.0 + (i % 10) * 0.1;
            const double paid = i % 5 == 0 ? std::round(total * 37) / 100.0 : total;
            insert.run({i % 7 == 0 ? "c01" : "000", QString::number(i), total, paid, total - paid, paid, total / 3, i % 3 ? 0.1 : -0.2});
        }
        tx.commit();
    }
    db::exec("UPDATE ypckfb SET 总金额 = 总金额 * 1.1, 已付金额 = 0.01 WHERE ID % 3 = 0");
    db::exec("DELETE FROM ypckfb WHERE ID % 4 = 1");
    db::exec("UPDATE ypckfb SET 客户 = 'C01' WHERE ID % 11 = 0"); // a card of the same letters in the other case
    db::exec("INSERT INTO ypckfb (客户, 单据号, 总金额) VALUES (NULL, 'none', 5)");
    EXPECT_EQ(cardtotalscheck::expectKeptTotalsAgree(), 2);
    EXPECT_GT(count("SELECT bills FROM ypckfb_card WHERE 客户 = '000'"), 10000);

    // An amount stored as a text: counted apart; the figures come from the bills meanwhile.
    db::exec("INSERT INTO ypckfb (客户, 单据号, 总金额, 已付金额) VALUES ('000', 'text', '１２。５', 'abc')");
    EXPECT_EQ(count("SELECT odd FROM ypckfb_card WHERE 客户 = '000'"), 2);
    cardtotalscheck::expectKeptTotalsAgree();
    const cardtotals::Statement s = cardtotals::of("000", {"总金额"});
    QSqlQuery shown = db::exec(s.sql, s.values);
    ASSERT_TRUE(shown.next());
    EXPECT_DOUBLE_EQ(shown.value(1).toDouble(), db::scalar("SELECT ctotal(总金额) FROM ypckfb WHERE 客户 = '000'").toDouble());
    db::exec("UPDATE ypckfb SET 总金额 = 12.5, 已付金额 = 0 WHERE 单据号 = 'text'");
    EXPECT_EQ(count("SELECT odd FROM ypckfb_card WHERE 客户 = '000'"), 0);
    cardtotalscheck::expectKeptTotalsAgree();
}

// A file whose bills were written before the figures were kept gets them at its start; a file
// that has them as this version makes them keeps them as they are; one whose triggers went
// missing gets them made anew.
TEST_F(CardTotalsTest, AFileWithoutThemGetsThemAtItsStart)
{
    settle("C01", 12.34, 3, 20);
    settle("000", 0.1, 3, 0.3);
    db::exec("DROP TRIGGER ypckfb_card_insert");
    db::exec("DROP TRIGGER ypckfb_card_update");
    db::exec("DROP TRIGGER ypckfb_card_delete");
    db::exec("DROP TABLE ypckfb_card");
    db::exec("INSERT INTO ypckfb (客户, 单据号, 总金额, 欠款金额) VALUES ('C01', 'old', 7.77, 1.11)");
    schema::UpgradeSchema();
    EXPECT_EQ(cardtotalscheck::expectKeptTotalsAgree(), 2);
    EXPECT_EQ(count("SELECT bills FROM ypckfb_card WHERE 客户 = 'C01'"), 2);

    // In place: nothing is read again (a row set by hand stays as it is).
    db::exec("UPDATE ypckfb_card SET bills = 99 WHERE 客户 = '000'");
    schema::UpgradeSchema();
    EXPECT_EQ(count("SELECT bills FROM ypckfb_card WHERE 客户 = '000'"), 99);

    db::exec("DROP TRIGGER ypckfb_card_update");
    schema::UpgradeSchema();
    EXPECT_EQ(count("SELECT bills FROM ypckfb_card WHERE 客户 = '000'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM sqlite_master WHERE name LIKE 'ypckfb_card%'"), 4);
    cardtotalscheck::expectKeptTotalsAgree();
}

// The window opened on the walk-in card with more bills than one screen: its count and footer
// sums over all dates are those of the bills added up, and the panel's total and debt too.
TEST_F(CardTotalsTest, TheBillListAndThePanelShowTheKeptFigures)
{
    checkout::registerConsumptionWindows();
    {
        db::Transaction tx;
        for (int i = 0; i < 450; ++i)
            db::exec("INSERT INTO ypckfb (客户, 单据号, 日期, 总金额, 已付金额, 欠款金额, 现金结帐, 消费积分, 银行卡结帐) VALUES "
                     "('000', ?, '2026-01-01', ?, ?, ?, ?, 0, ?)",
                     {QString::number(i), 0.1 * i + 0.01, 0.07 * i, 0.03 * i + 0.01, 0.07 * i, i % 2 ? 0.3 : 0.0});
        tx.commit();
    }
    IniFile ini;
    ini.writeInteger("Sys", "XSCHJL", 0);
    ini.sync();
    whenShown<TFrmhyxfmain>("TFrmhyxfmain", [](TFrmhyxfmain &w) {
        w.form().poskh->setText("000");
        QTest::keyClick(w.form().poskh, Qt::Key_Return);
        ListGrid *grid = MemberBillsPage::of(w)->form().DBGridEh1;
        EXPECT_FALSE(grid->listModel()->totalsPending()) << "the kept figures are read with the first screen";
        EXPECT_EQ(grid->rowCount(), 450);
        // The list's statement added up afresh, as a list without kept figures adds it up.
        ListModel fresh;
        fresh.load(grid->listModel()->statement(), grid->listModel()->statementValues());
        for (int c = 3; c <= 13; ++c)
            EXPECT_EQ(grid->footerText(c), ListModel::formatNumber(QString(), fresh.sum(c))) << fresh.fieldName(c).toStdString();
        EXPECT_EQ(grid->footerText(4), Numbers::floatToText(db::scalar("SELECT ctotal(总金额) FROM ypckfb WHERE 客户 = '000'").toDouble()));
        EXPECT_EQ(w.form().lljxf->text(), Numbers::floatToText(db::scalar("SELECT round(total(总金额), 3) FROM ypckfb WHERE 客户 = '000'").toDouble()));
        EXPECT_NEAR(w.MemberDebt, db::scalar("SELECT total(欠款金额) FROM ypckfb WHERE 客户 = '000'").toDouble(), 1e-9);
        // The same figures stated: 450 bills of 0.01 to 44.91, 0.07 i paid and 0.03 i + 0.01
        // owed on the i-th, 0.3 by bank card on every other one.
        const auto footer = [grid](const QString &field) -> QString {
            for (int c = 0; c < grid->listModel()->columnCount(); ++c)
                if (grid->listModel()->fieldName(c) == field)
                    return grid->footerText(c);
            return QStringLiteral("no column ") + field;
        };
        EXPECT_EQ(QStringList({footer("总金额"), footer("已付"), footer("欠款"), footer("现金"), footer("银行")}),
                  QStringList({"10107", "7071.75", "3035.25", "7071.75", "67.5"}));
        EXPECT_EQ(w.form().lljxf->text(), "10107");
        EXPECT_NEAR(w.MemberDebt, 3035.25, 1e-9);
        w.reject();
    });
    TFrmhyxfmain &w = TFrmhyxfmain::instance();
    w.OperatorName = "小王";
    w.showModal();
}
