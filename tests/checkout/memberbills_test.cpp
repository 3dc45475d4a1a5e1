/*
 * Drives the member window and its bill page through their real widgets, then compares the
 * database tables, labels, messages and printed output with amounts worked out by hand. A test
 * seeds bills straight into the tables, and counter() shows the modal window, runs the test's
 * script inside it and closes it. Database, settings, clock, preview and queued answers are shared
 * state that the script and the checks after it both see. Anything that answers a dialog or
 * question must be registered before the action that opens it, because that action blocks until
 * the dialog closes.
 */
#include "checkout/UJMCSSZ.h"
#include "checkout/cashdrawer.h"
#include "checkout/huiyuanxf.h"
#include "checkout/memberbills.h"
#include "checkout/memberbillspage.h"
#include "checkout/receipttext.h"
#include "checkout/registration_consumption.h"
#include "core/Udjdy.h"
#include "members/UHYXX.h"
#include "members/Uhyczkxf.h"
#include "members/memberops.h"
#include "members/membersfixture.h"
#include "platform/clock.h"
#include "platform/serialport.h"
#include "platform/settings.h"
#include "support/events.h"
#include "support/pty.h"
#include "ui_UHYXX.h"
#include "ui_UJMCSSZ.h"
#include "ui_Uhyczkxf.h"
#include "ui_huiyuanxf.h"
#include "ui_memberbillspage.h"
#include "widgets/listgrid.h"
#include "support/templates.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {

// Writes through a short-lived IniFile and syncs it, so that an IniFile constructed later reads
// the new value.
void set(const QString &section, const QString &key, const QString &value)
{
    IniFile ini;
    ini.writeString(section, key, value);
    ini.sync();
}

class MemberBillsTest : public MembersTest {
protected:
    void SetUp() override
    {
        MembersTest::SetUp();
        checkout::registerConsumptionWindows();
        // The preview is dropped before the test as well as after it, so no report text, data set
        // or printer output file is inherited from an earlier test.
        Tfpreview::resetInstance();
    }
    void TearDown() override
    {
        serialport::com_rest();
        Tfpreview::resetInstance();
        // The page builder and the recharge completion are process-wide hooks; empty ones replace
        // them here so they do not outlast the test.
        TFrmhyxfmain::setPageBuilder("spSkinTabSheet1", {});
        memberops::setRechargeCompletion({});
        MembersTest::TearDown();
    }

    // The window as the main window shows it, worked by `script`.
    void counter(const std::function<void(TFrmhyxfmain &, MemberBillsPage &)> &script)
    {
        // Registered before showModal(), which returns only once the window is closed. A failed
        // ASSERT in the script leaves just the script, so reject() still runs and the test does
        // not hang in the modal loop.
        whenShown<TFrmhyxfmain>("TFrmhyxfmain", [script](TFrmhyxfmain &w) {
            MemberBillsPage *page = MemberBillsPage::of(w);
            ASSERT_NE(page, nullptr);
            script(w, *page);
            w.reject();
        });
        // The operator has the same name as the default handler of Bill, so bills count as the
        // operator's own unless a test names someone else. The card field is emptied because a
        // test may call counter() twice and would otherwise start with the previous card.
        TFrmhyxfmain &w = TFrmhyxfmain::instance();
        w.OperatorName = "小王";
        w.form().poskh->clear();
        w.showModal();
    }
    // Setting the text alone looks nothing up; the Return key does. For a card that does not
    // exist, the caller first queues the answer to the offer to add it.
    static void enterCard(TFrmhyxfmain &w, const QString &card)
    {
        w.form().poskh->setText(card);
        QTest::keyClick(w.form().poskh, Qt::Key_Return);
    }
    // Finds a menu action by its object name. A name that does not exist gives a null pointer,
    // which the callers use unchecked.
    static QAction *action(MemberBillsPage &page, const char *name) { return page.findChild<QAction *>(QString::fromLatin1(name)); }
    // Reads the bill numbers from the top row down, so comparing the result checks the order of
    // the list as well as its content.
    static QStringList listedBills(const MemberBillsPage &page)
    {
        QStringList out;
        const ListGrid *g = page.form().DBGridEh1;
        for (int row = 0; row < g->rowCount(); ++row)
            out << g->value(row, "单据号").toString();
        return out;
    }

    // Filled by position: card, number, date, points, stored, total, paid, then handler and return
    // flag. A return carries negative points and amounts, and paid includes the part taken from
    // stored value.
    struct Bill {
        QString card, number, date;
        double points = 0, stored = 0, total = 0, paid = 0;
        QString handler = "小王";
        bool isReturn = false;
        double introducer = 0;
    };
    // A settled bill: one issued line of its total, and its header.
    static void addBill(const Bill &b)
    {
        // For a return the quantity is −1 and the unit price is made positive, so price times
        // quantity still gives the signed total: −8 becomes 8 × −1. The discounted price keeps the
        // sign.
        db::exec("INSERT INTO ypck (商品大类,商品名称,商品规格,商品编码,出库单价,出库数量,合计,客户,出库人,出库日期,单据号,是否出库,折扣率,折后单价,fagth) "
                 "VALUES ('日用','毛巾','条','6901',?,?,?,?,?,?,?,1,1,?,?)",
                 {std::abs(b.total), b.isReturn ? -1 : 1, b.total, b.card, b.handler, b.date, b.number, b.total, b.isReturn});
        // Debt and cash are derived: total − paid and paid − stored. A bill of 40, paid 40 with 20
        // from stored value, gets no debt and 20 in cash; the return of −8 refunded to the card
        // gets 0 for both.
        db::exec("INSERT INTO ypckfb (客户,单据号,日期,总金额,已付金额,欠款金额,现金结帐,储值卡结帐,消费积分,出库人,fagth,jsrjf) "
                 "VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
                 {b.card, b.number, b.date, b.total, b.paid, b.total - b.paid, b.paid - b.stored, b.stored, b.points, b.handler, b.isReturn,
                  b.introducer});
    }
};

}

// ---- deleting bills ---------------------------------------------------------------------------

TEST_F(MemberBillsTest, DeletingTwoBillsPutsBackPointsStoredValueAndTheLastPurchaseDateOfTheBillsMember)
{
    // A stored value with more decimals than a typed amount keeps, as an older file holds it.
    db::exec("UPDATE HYXX SET PeoHYjf = 100, PeoHYczje = 50.00001, Peolastxfrq = '2026-12-10' WHERE PeoHYcode = '001'");
    addMember("002", "周一");
    db::exec("UPDATE HYXX SET PeoHYjf = 7, PeoHYczje = 9 WHERE PeoHYcode = '002'");
    addBill({"001", "202612010001A", "2026-12-01", 30, 20, 40, 40});
    addBill({"001", "202612050001C", "2026-12-05", -5, -8, -8, -8, "小王", true}); // a return refunded to the card
    // This date carries a time while the others do not; the list must still put it first.
    addBill({"001", "202612100001B", "2026-12-10 15:20:00", 10, 0, 25, 25});
    addBill({"002", "202612100002D", "2026-12-10", 3, 3, 3, 3});

    counter([this](TFrmhyxfmain &w, MemberBillsPage &page) {
        ListGrid *grid = page.form().DBGridEh1;
        enterCard(w, "001");
        ASSERT_EQ(listedBills(page), QStringList({"202612100001B", "202612050001C", "202612010001A"}));
        // The first call starts a new selection and the second extends it, so two bills are
        // selected, which is the 2 in the expected question.
        grid->selectRow(0, false);
        grid->selectRow(1, true);
        // Queued before the click, since the question is asked and answered while the click is
        // being handled.
        ui->answers.enqueue(true);
        w.form().Btndelxf->click();
        EXPECT_EQ(listedBills(page), QStringList{"202612010001A"});
        EXPECT_EQ(w.form().Lhyjf->text(), "95"); // 100 − 10 − (−5)
        EXPECT_EQ(w.form().Lknje->text(), "42.00001"); // 50.00001 + 0 + (−8)
        // The total of the one bill left; all three together would give 57 (40 − 8 + 25).
        EXPECT_EQ(w.form().lljxf->text(), "40");
    });
    // One message for the whole deletion, not one for each bill.
    EXPECT_EQ(messages(), QStringList{"删除消费记录成功！"});
    QStringList questions;
    for (const Shown &s : ui->shown)
        if (s.kind == "question")
            questions << s.text;
    EXPECT_EQ(questions, QStringList{"您确定要删除选中的这2条消费记录吗？删除消费将一并删除消费单下对应的详细商品消费记录！！"});
    EXPECT_EQ(value("SELECT PeoHYjf FROM HYXX WHERE PeoHYcode = '001'").toDouble(), 95.0);
    // Compared without tolerance: a balance rounded to two decimals would be 42 and fail here.
    EXPECT_EQ(value("SELECT PeoHYczje FROM HYXX WHERE PeoHYcode = '001'").toDouble(), 42.00001);
    // The date is worked out again from the bills that remain. With the 10th and the 5th gone, the
    // 1st is the newest.
    EXPECT_EQ(value("SELECT Peolastxfrq FROM HYXX WHERE PeoHYcode = '001'").toString(), "2026-12-01");
    EXPECT_EQ(count("SELECT count(*) FROM ypck WHERE 单据号 IN ('202612100001B','202612050001C')"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM ypckfb WHERE 客户 = '001'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM ypck WHERE 单据号 = '202612010001A'"), 1);
    QStringList journal;
    // Each deleted bill writes its own journal row with the running balance: 100 − 10 = 90, then
    // 90 − (−5) = 95. Ordering by ID shows they were handled from the top of the list down.
    QSqlQuery j = db::exec("SELECT 操作事件, 操作后会员积分 FROM JFZC WHERE 会员卡号 = '001' ORDER BY ID");
    while (j.next())
        journal << j.value(0).toString() + "|" + j.value(1).toString();
    EXPECT_EQ(journal, QStringList({"删除消费单，减少积分10|90", "删除消费单，减少积分-5|95"}));
    // Another member's bill and balance stay.
    EXPECT_EQ(value("SELECT PeoHYjf FROM HYXX WHERE PeoHYcode = '002'").toDouble(), 7.0);
    EXPECT_EQ(value("SELECT PeoHYczje FROM HYXX WHERE PeoHYcode = '002'").toDouble(), 9.0);
    EXPECT_EQ(count("SELECT count(*) FROM ypckfb WHERE 客户 = '002'"), 1);

    // The last bill goes: no purchase date is left.
    memberbills::deleteBills({value("SELECT ID FROM ypckfb WHERE 单据号 = '202612010001A'").toString()}, "小王");
    // Called without the window, so no question is asked; the date becomes NULL, not an empty or
    // stale value.
    EXPECT_TRUE(value("SELECT Peolastxfrq FROM HYXX WHERE PeoHYcode = '001'").isNull());
    // Continues from the balances left above: 95 − 30 = 65 points, and 42.00001 + 20 = 62.00001
    // stored.
    EXPECT_EQ(value("SELECT PeoHYjf FROM HYXX WHERE PeoHYcode = '001'").toDouble(), 65.0);
    EXPECT_EQ(value("SELECT PeoHYczje FROM HYXX WHERE PeoHYcode = '001'").toDouble(), 62.00001);
}

// An old file may hold a walk-in bill that earned points and was paid from stored value:
// deleting it moves neither on the walk-in card.
TEST_F(MemberBillsTest, DeletingAWalkInBillGivesTheWalkInCardNothing)
{
    // Start values are not zero so that a wrong booking would show: an ordinary member would end
    // at 3 − 30 = −27 points and 50 + 20 = 70 stored.
    db::exec("UPDATE HYXX SET PeoHYjf = 3, PeoHYczje = 50 WHERE PeoHYcode = '000'");
    addBill({"000", "202612010001A", "2026-12-01", 30, 20, 40, 40});
    memberbills::deleteBills({value("SELECT ID FROM ypckfb WHERE 单据号 = '202612010001A'").toString()}, "小王");
    EXPECT_EQ(count("SELECT count(*) FROM ypckfb"), 0);
    EXPECT_EQ(value("SELECT PeoHYjf FROM HYXX WHERE PeoHYcode = '000'").toDouble(), 3.0);
    EXPECT_EQ(value("SELECT PeoHYczje FROM HYXX WHERE PeoHYcode = '000'").toDouble(), 50.0);
    // No journal row either, since no points moved.
    EXPECT_EQ(count("SELECT count(*) FROM JFZC WHERE 会员卡号 = '000'"), 0);
}

// Makes three attempts on the same two selected bills: one stopped by the handler lock, one by the
// missing right, and one that passes both checks and then fails in the database.
TEST_F(MemberBillsTest, ADeleteIsRefusedForAnyOtherHandlersBillAndFailsWhole)
{
    db::exec("UPDATE HYXX SET PeoHYjf = 100, PeoHYczje = 50 WHERE PeoHYcode = '001'");
    addBill({"001", "202612010001A", "2026-12-01", 30, 20, 40, 40, "张三"});
    addBill({"001", "202612100001B", "2026-12-10", 10, 5, 25, 25});
    counter([this](TFrmhyxfmain &w, MemberBillsPage &page) {
        ListGrid *grid = page.form().DBGridEh1;
        enterCard(w, "001");
        // The focused bill is the operator's own, the other selected one is not.
        grid->selectRow(1, false);
        grid->selectRow(0, true);
        // Checking only the focused bill would let this through. No answer is queued for this
        // click or the next, because both are expected to end at the refusal.
        w.LockHandler = true;
        w.form().Btndelxf->click();
        w.LockHandler = false;
        w.NoEditDelete = true;
        w.form().Btndelxf->click();
        // Both flags must be off again, or the third attempt would be refused before it reached
        // the database.
        w.NoEditDelete = false;
        // A failure part-way leaves every bill and balance as it was.
        db::exec("ALTER TABLE JFZC RENAME TO JFZC_gone");
        // With the journal table renamed, writing the points entry fails after the deletion has
        // begun, so only a rollback can keep the bills and balances intact.
        ui->answers.enqueue(true);
        w.form().Btndelxf->click();
        // Renamed back at once, so that later code finds the journal table again.
        db::exec("ALTER TABLE JFZC_gone RENAME TO JFZC");
        EXPECT_EQ(listedBills(page).size(), 2);
        EXPECT_EQ(w.form().Lhyjf->text(), "100");
    });
    // One message for each click, in click order; the last is the database failure, so no success
    // message may appear beside it.
    EXPECT_EQ(messages(), QStringList({"您无权删除其他出库人录入的记录。", "您无此权限。", "数据处理失败！"}));
    EXPECT_EQ(count("SELECT count(*) FROM ypckfb"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM ypck"), 2);
    EXPECT_EQ(value("SELECT PeoHYjf FROM HYXX WHERE PeoHYcode = '001'").toDouble(), 100.0);
    EXPECT_EQ(value("SELECT PeoHYczje FROM HYXX WHERE PeoHYcode = '001'").toDouble(), 50.0);
}

// Loads a member with a bill first, so that both lists, the selected ID and the buttons have
// something to lose when the next card is not found.
TEST_F(MemberBillsTest, AnUnknownCardLeavesNoBillOfTheMemberBeforeToEditOrDelete)
{
    addBill({"001", "202612010001A", "2026-12-01", 30, 20, 40, 40});
    counter([this](TFrmhyxfmain &w, MemberBillsPage &page) {
        enterCard(w, "001");
        EXPECT_EQ(listedBills(page), QStringList{"202612010001A"});
        EXPECT_FALSE(w.SelectedBillId.isEmpty());
        EXPECT_TRUE(w.form().Btndelxf->isEnabled());
        ui->answers.enqueue(false); // not added
        enterCard(w, "404");
        EXPECT_TRUE(listedBills(page).isEmpty());
        EXPECT_EQ(page.form().DBGridEh2->rowCount(), 0);
        EXPECT_TRUE(w.SelectedBillId.isEmpty());
        // The buttons depend on a member being loaded, not on bills being listed: a member without
        // bills keeps the delete button enabled.
        EXPECT_FALSE(w.form().Btndelxf->isEnabled());
        EXPECT_FALSE(w.form().Btneditxf->isEnabled());
    });
    EXPECT_EQ(count("SELECT count(*) FROM ypckfb"), 1);
}

// ---- the list, its periods and footers --------------------------------------------------------

TEST_F(MemberBillsTest, PeriodsOfTheMenu)
{
    using memberbills::periodOf;
    struct Case {
        int item;
        QDate today;
        QString year, period;
    };
    // Year "0" means no limit at all, and period "0" with a year means the whole year. A day is
    // month-day without leading zeros, "3-7". In January last month moves the year back too:
    // 2026-01-20 gives 2025 and 12.
    const Case cases[] = {
        {memberbills::All, {2026, 3, 7}, "0", "0"},        {memberbills::Today, {2026, 3, 7}, "2026", "3-7"},
        {memberbills::ThisMonth, {2026, 3, 7}, "2026", "3"}, {memberbills::ThisYear, {2026, 3, 7}, "2026", "0"},
        {memberbills::LastMonth, {2026, 3, 7}, "2026", "2"}, {memberbills::LastMonth, {2026, 1, 20}, "2025", "12"},
        {memberbills::LastYear, {2026, 1, 20}, "2025", "0"},
    };
    for (const Case &c : cases) {
        const memberbills::Period p = periodOf(c.item, c.today);
        EXPECT_EQ(p.year + "|" + p.period, c.year + "|" + c.period) << c.item;
    }
    // The stored number comes from the settings and can be anything. Values outside 0 to 5 fall
    // back to all bills, and 6 is the first one past the end.
    for (const int stored : {-1, 6, 7, 99})
        EXPECT_EQ(memberbills::defaultPeriodItem(stored), memberbills::All) << stored;
    EXPECT_EQ(memberbills::defaultPeriodItem(5), memberbills::LastYear);
}

TEST_F(MemberBillsTest, TheListShowsThePeriodWithFootersAndTheIssuedLinesOfTheBill)
{
    // The periods are counted from this fixed day, so the bills below fall into today, last month,
    // earlier this year and last year.
    Clock::setNow(QDateTime(QDate(2026, 3, 7), QTime(10, 0)));
    addBill({"001", "202512310001D", "2025-12-31", 1, 0, 2, 2});
    addBill({"001", "202601150001C", "2026-01-15", -2, 0, -4, -4, "小王", true});
    addBill({"001", "202602100001B", "2026-02-10", 5, 0, 10.5, 10.5});
    addBill({"001", "202603070001A", "2026-03-07 09:00:00", 12, 0, 30, 20});
    // Another member's bill on the same day; if it slipped in, the total in the footer would be
    // 137.5 instead of 38.5.
    addBill({"002", "202603070002E", "2026-03-07", 9, 0, 99, 99});
    // A return line and a pending one on the newest bill.
    db::exec("INSERT INTO ypck (商品名称,出库单价,出库数量,合计,客户,单据号,是否出库,折后单价) VALUES ('毛巾',7.5,-2,-15,'001','202603070001A',1,-7.5)");
    // The pending line is marked as not issued, so it must stay out of the line list and its
    // footer.
    db::exec("INSERT INTO ypck (商品名称,出库单价,出库数量,合计,客户,单据号,是否出库) VALUES ('未结',1,1,1,'001','202603070001A',0)");
    set("Sys", "XSCHJL", "9"); // outside the menu: all bills

    counter([this](TFrmhyxfmain &w, MemberBillsPage &page) {
        const auto &f = page.form();
        ListGrid *bills = f.DBGridEh1;
        ListGrid *lines = f.DBGridEh2;
        enterCard(w, "001");
        EXPECT_EQ(f.pnlypckfb->text(), "会员001消费全部记录");
        EXPECT_EQ(listedBills(page), QStringList({"202603070001A", "202602100001B", "202601150001C", "202512310001D"}));
        EXPECT_EQ(bills->footerText(1), "合计");
        // 30 + 10.5 − 4 + 2: returns count with their sign here, unlike in the line list.
        EXPECT_DOUBLE_EQ(bills->footerSum(4), 38.5);  // 总金额
        // 12 + 5 − 2 + 1.
        EXPECT_DOUBLE_EQ(bills->footerSum(3), 16.0);  // 积分
        // Only the newest bill is not fully paid: 30 − 20.
        EXPECT_DOUBLE_EQ(bills->footerSum(6), 10.0);  // 欠款
        EXPECT_EQ(bills->sortedColumn(), 1);
        EXPECT_TRUE(bills->horizontalHeader()->isSortIndicatorShown());
        EXPECT_EQ(bills->listModel()->title(9), "客户扫码|微信");
        EXPECT_TRUE(bills->isColumnHidden(0));
        EXPECT_TRUE(bills->isColumnHidden(19)); // fagth
        EXPECT_FALSE(bills->isColumnHidden(15));

        // The newest bill's issued lines, a return line as positive amounts.
        EXPECT_EQ(w.SelectedBillId, bills->value(0, "ID").toString());
        // Two of the three lines of this bill: the one addBill made and the return line, without
        // the pending one.
        ASSERT_EQ(lines->rowCount(), 2);
        EXPECT_EQ(lines->value(0, "商品名称").toString(), "毛巾");
        EXPECT_EQ(lines->value(0, "数量").toDouble(), 2.0);
        EXPECT_EQ(lines->value(0, "合计").toDouble(), 15.0);
        EXPECT_EQ(lines->footerText(1), "合计");
        // 30 + 15, the sum of the amounts as shown. With the stored sign of the return line it
        // would be 15.
        EXPECT_DOUBLE_EQ(lines->footerSum(9), 45.0);

        struct Period {
            const char *item;
            QString caption;
            QStringList bills;
        };
        // The caption for today names the date but no card, and the other periods name the card.
        // All bills come last, so the checks after the loop work on the full list again.
        const Period periods[] = {
            {"jrxsjl", "会员:2026-03-07消费记录", {"202603070001A"}},
            {"byxsjl", "会员:001 2026年3月消费记录", {"202603070001A"}},
            {"syxsjl", "会员:001 2026年2月消费记录", {"202602100001B"}},
            {"bnxsjl", "会员:001 2026年消费记录", {"202603070001A", "202602100001B", "202601150001C"}},
            {"qnxsjl", "会员:001 2025年消费记录", {"202512310001D"}},
            {"qbxsjl", "会员001消费全部记录", {"202603070001A", "202602100001B", "202601150001C", "202512310001D"}},
        };
        for (const Period &p : periods) {
            action(page, p.item)->trigger();
            EXPECT_EQ(f.pnlypckfb->text(), p.caption) << p.item;
            EXPECT_EQ(listedBills(page), p.bills) << p.item;
        }
        // The mark stays on the default period whatever was chosen.
        EXPECT_TRUE(action(page, "qbxsjl")->isChecked());
        EXPECT_FALSE(action(page, "jrxsjl")->isChecked());

        // A click on another bill lists its lines.
        bills->selectRow(2, false);
        // In newest-first order row 2 is the return of January; the selected ID and the line list
        // must both follow the click.
        EXPECT_EQ(w.SelectedBillId, bills->value(2, "ID").toString());
        EXPECT_EQ(page.currentBill("单据号").toString(), "202601150001C");
        EXPECT_TRUE(page.currentBill("fagth").toBool());
        EXPECT_EQ(lines->value(0, "数量").toDouble(), 1.0); // the return line shown positive
        EXPECT_EQ(lines->value(0, "合计").toDouble(), 4.0);

        // One click on a title sorts once, ascending (the two-level titles sort as the grid's own).
        Q_EMIT bills->horizontalHeader()->sectionClicked(4);
        // Were the click handled twice, the second pass would turn the order around and the next
        // check would find it descending.
        EXPECT_EQ(bills->sortedColumn(), 4);
        EXPECT_EQ(bills->sortedOrder(), Qt::AscendingOrder);
        EXPECT_EQ(listedBills(page).value(0), "202601150001C"); // -4 first

        // A member without bills: nothing listed, no footer, the buttons still on.
        addMember("003", "新客");
        // Follows a member with bills, so rows, footers or a selected ID left over from before
        // would show.
        enterCard(w, "003");
        EXPECT_EQ(bills->rowCount(), 0);
        EXPECT_FALSE(bills->hasFooter());
        EXPECT_FALSE(lines->hasFooter());
        EXPECT_TRUE(w.SelectedBillId.isEmpty());
        EXPECT_TRUE(w.form().Btndelxf->isEnabled());
    });
}

// Opens the dialog twice from the bill menu, confirming a choice the first time and cancelling
// another the second.
TEST_F(MemberBillsTest, TheDefaultPeriodIsChosenInItsDialogAndShownAtOnce)
{
    Clock::setNow(QDateTime(QDate(2026, 3, 7), QTime(10, 0)));
    addBill({"001", "202602100001B", "2026-02-10", 1, 0, 3, 3});
    addBill({"001", "202603070001A", "2026-03-07", 1, 0, 3, 3});
    counter([this](TFrmhyxfmain &w, MemberBillsPage &page) {
        enterCard(w, "001");
        EXPECT_EQ(listedBills(page).size(), 2);
        whenShown<TFrmJMCSSZ>("TFrmJMCSSZ", [](TFrmJMCSSZ &d) {
            // Nothing has been stored yet, so the dialog starts on all bills.
            EXPECT_TRUE(d.form().GPCSJL0->isChecked());
            d.form().GPCSJL2->setChecked(true);
            d.form().BtnSure->click();
        });
        action(page, "xsmrfw")->trigger();
        // The confirmed choice takes effect without entering the card again: the bill of February
        // drops out.
        EXPECT_EQ(listedBills(page), QStringList{"202603070001A"});
        EXPECT_TRUE(action(page, "byxsjl")->isChecked());

        whenShown<TFrmJMCSSZ>("TFrmJMCSSZ", [](TFrmJMCSSZ &d) {
            // The dialog opens on the value stored a moment ago, which shows that it was saved and
            // not merely applied to the list.
            EXPECT_TRUE(d.form().GPCSJL2->isChecked());
            d.form().GPCSJL3->setChecked(true);
            d.form().BtnCancel->click();
        });
        action(page, "xsmrfw")->trigger();
        EXPECT_EQ(listedBills(page), QStringList{"202603070001A"});
        // Cancelling leaves the list as it was, yet no period item is marked afterwards, not even
        // the default.
        for (QAction *a : page.periodActions())
            EXPECT_FALSE(a->isChecked()) << a->objectName().toStdString();
    });
    // Still 2, the confirmed choice; the cancelled 3 was never written.
    EXPECT_EQ(IniFile().readInteger("Sys", "XSCHJL", -1), 2);
    // The fallback −1 comes back because this key is absent: the dialog opened from here saves
    // only the setting of the bill list.
    EXPECT_EQ(IniFile().readInteger("Sys", "CGJHJL", -1), -1);
}

// ---- prints ---------------------------------------------------------------------------------

TEST_F(MemberBillsTest, AReprintPrintsTheChosenBillWithTheDebtOfTheOthers)
{
    ASSERT_TRUE(copyShippedTemplates(folder.path()));
    addBill({"001", "202612010001A", "2026-12-01", 0, 0, 40, 30});  // owes 10
    addBill({"001", "202612100001B", "2026-12-10", 0, 0, 25, 20});  // owes 5
    // A second line with another name and total, 5 against 40, so that the order of the printed
    // lines can be told apart.
    db::exec("INSERT INTO ypck (商品名称,出库单价,出库数量,合计,客户,单据号,是否出库,折后单价,fagth) "
             "VALUES ('香皂',5,1,5,'001','202612010001A',1,5,0)");
    set("Sys", "topdyfs", "普通打印机（可设计）");
    set("Sys", "topzjdy", "1");
    const QString pdf = file("reprint.pdf");
    // Printing to a PDF lets the text be read back. The preview keeps this printer for both
    // windows below, so the batch print writes to the same file.
    fpreview().printer().setOutputFormat(QPrinter::PdfFormat);
    fpreview().printer().setOutputFileName(pdf);

    counter([this](TFrmhyxfmain &w, MemberBillsPage &page) {
        // Without a member nothing prints.
        ui->answers.enqueue(false);
        enterCard(w, "404");
        // Without a member this gives only a message, which has to be the single one of the
        // script.
        action(page, "N3")->trigger();
        enterCard(w, "001");
        // Row 1 is the older bill, so a print that simply took the newest one would be noticed.
        page.form().DBGridEh1->selectRow(1, false);
        action(page, "MenuItem3")->trigger();
        // The lines print in the order the line list shows: as read, or as sorted by a title.
        EXPECT_EQ(fpreview().RMDBDataSet1.value(0, "商品名称").toString(), "香皂");
        // The first click sorts ascending and the second descending, which brings the towel at 40
        // ahead of the soap at 5.
        page.form().DBGridEh2->titleClick(9);
        page.form().DBGridEh2->titleClick(9); // 合计, descending
        action(page, "MenuItem3")->trigger();
        EXPECT_EQ(fpreview().RMDBDataSet1.value(0, "商品名称").toString(), "毛巾");
    });
    EXPECT_EQ(messages(), QStringList{"请先选择会员，再批量打印！"});
    EXPECT_EQ(fpreview().RMReport1.text("mwqqk"), "5"); // the other bill's debt only
    // 10 + 5, the debt of both bills together.
    EXPECT_EQ(fpreview().RMReport1.text("Mljqk"), "15");
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished(events::PatienceMs);
    // Text taken from a PDF can come back with compatibility forms of the same characters. Form KC
    // folds those and the full-width colon to plain ones, so the expected text further down is
    // normalised the same way.
    const QString text = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    EXPECT_TRUE(text.contains("202612010001A")) << text.toStdString();
    EXPECT_FALSE(text.contains("202612100001B"));
    EXPECT_TRUE(text.contains(QString("开单人：小王").normalized(QString::NormalizationForm_KC))) << text.toStdString();

    // The print button's batch print: every bill of the member in one run of the batch report.
    counter([](TFrmhyxfmain &w, MemberBillsPage &page) {
        enterCard(w, "001");
        action(page, "MenuItem7")->trigger();
    });
    // Shows that the batch used its own report template and not the one of the single bill; the
    // case of the file name may differ on disk.
    EXPECT_TRUE(QFileInfo(fpreview().RMReport3.fileName()).fileName().compare("HYXSDJ.chm", Qt::CaseInsensitive) == 0);
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished(events::PatienceMs);
    const QString batch = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(batch.contains("202612010001A") && batch.contains("202612100001B")) << batch.toStdString();
}

// ---- recharge completion ----------------------------------------------------------------------

TEST_F(MemberBillsTest, ARechargePrintsItsReceiptAndOpensTheDrawerASecondLater)
{
    // A pseudo terminal stands in for the printer: the port setting points at its path, so the
    // test can read the exact bytes sent.
    PseudoTerminal printer;
    ASSERT_TRUE(printer.isValid());
    set("Ports", "COM2", printer.path());
    set("Sys", "topdyfs", "小票打印机（固定样式）");
    set("Sys", "topdj11", "COM2");
    set("Sys", "topdj5", "1");
    set("Sys", "topdj7", "1");
    set("Sys", "topdj1", "小铺");
    db::exec("UPDATE HYXX SET PeoHYczje = 100 WHERE PeoHYcode = '001'");
    // What the printer had received when the one-second pause began, and the pauses.
    QByteArray beforePause;
    QList<int> pauses;
    // Replaces the real wait, so the test does not lose a second. Reading here empties the
    // terminal, which splits the output in two: the receipt before the pause and whatever follows
    // it.
    Clock::setSleeper([&](int ms) {
        beforePause = printer.readAll();
        pauses << ms;
    });

    // Waits for the recharge dialog that F10 opens from within the script below.
    whenShown<TFrmhyczkxf>("TFrmhyczkxf", [](TFrmhyczkxf &d) {
        d.form().Edczje->setText("50");
        d.form().SBSure->click();
    });
    counter([](TFrmhyxfmain &w, MemberBillsPage &) {
        enterCard(w, "001");
        QTest::keyClick(w.form().poskh, Qt::Key_F10);
        EXPECT_EQ(w.form().Lknje->text(), "150");
    });
    EXPECT_EQ(pauses, QList<int>{1000});
    auto gbk = [](const char *utf8) { return receipttext::gbk(QString::fromUtf8(utf8)); };
    // Padding is counted in GBK bytes, two for each Chinese character. The five member lines are
    // filled to 29 bytes: the card line has 8 + 1 + 3 = 12 and gets 17 blanks, the name line has
    // 15 and gets 14. Lines end in a bare carriage return, and six more close the slip.
    const QByteArray slip = QByteArray(14, ' ') + gbk("小铺") + "\r" +                 // (32 − 4) div 2 blanks
                            QByteArray(16, '\xa1') + gbk("会员充值") + "\r" +          // eight full-width blanks
                            QByteArray(40, '-') + "\r" +                               //
                            gbk("收银员:小王") + QByteArray(16, ' ') + "\r" +           //
                            gbk("日期:2026-12-12        时间:09:30:00") + "\r" +       //
                            QByteArray(40, '-') + "\r" +                               //
                            gbk("会员卡号:001") + QByteArray(17, ' ') + "\r" +          //
                            gbk("会员姓名:林小满") + QByteArray(14, ' ') + "\r" +       //
                            gbk("充值金额:50") + QByteArray(18, ' ') + "\r" +           //
                            gbk("卡内金额:150") + QByteArray(17, ' ') + "\r" +          //
                            gbk("会员积分:0") + QByteArray(19, ' ') + "\r" +            //
                            QByteArray(6, '\r');
    EXPECT_EQ(beforePause, slip);
    // After the pause only the drawer's pulse, through the printer's port.
    EXPECT_EQ(printer.readAll(), cashdrawer::SerialPrinterKick);

    // A new member's first stored value from member management, the window never shown.
    instances::reset();
    // Pauses and messages from the first recharge are dropped, so the counts below belong to the
    // new member alone.
    pauses.clear();
    ui->clear();
    // Two dialogs open during one AddMember() call, so both handlers are set beforehand. The
    // second only confirms, since the 80 typed in the first is already its amount.
    whenShown<TFrmHYXX>("TFrmHYXX", [](TFrmHYXX &e) {
        e.form().PeoHYcode->setText("s1");
        e.form().PeoHYname->setText("储值会员");
        e.form().PeoHYczjE->setText("80");
        e.form().btnsave->click();
    });
    whenShown<TFrmhyczkxf>("TFrmhyczkxf", [](TFrmhyczkxf &d) { d.form().SBSure->click(); });
    memberops::AddPresets presets;
    presets.points = "0";
    ASSERT_EQ(memberops::AddMember(presets, nullptr), "s1");
    EXPECT_EQ(value("SELECT PeoHYczje FROM HYXX WHERE PeoHYcode = 's1'").toDouble(), 80.0);
    EXPECT_EQ(pauses.size(), 1);
    EXPECT_TRUE(beforePause.contains(receipttext::gbk(QStringLiteral("会员卡号:s1"))));
    EXPECT_EQ(printer.readAll(), cashdrawer::SerialPrinterKick);
    // The recharge runs while the member is being added, so its message comes before the one for
    // the new member.
    EXPECT_EQ(messages(), QStringList({"充值成功！", "会员增加成功！"}));

    // Printing off: neither receipt nor drawer, whatever topdj7 says.
    set("Sys", "topdj5", "0");
    // The handler for the pause is still installed, so an empty list proves that no wait was asked
    // for.
    pauses.clear();
    whenShown<TFrmhyczkxf>("TFrmhyczkxf", [](TFrmhyczkxf &d) {
        d.form().Edczje->setText("5");
        d.form().SBSure->click();
    });
    counter([](TFrmhyxfmain &w, MemberBillsPage &) {
        enterCard(w, "001");
        QTest::keyClick(w.form().poskh, Qt::Key_F10);
    });
    EXPECT_TRUE(pauses.isEmpty());
    EXPECT_TRUE(printer.readAll().isEmpty());
    // 150 + 5: with printing off the recharge itself is still booked.
    EXPECT_EQ(value("SELECT PeoHYczje FROM HYXX WHERE PeoHYcode = '001'").toDouble(), 155.0);
}

// ---- keys --------------------------------------------------------------------------------------

// The window's keys work from every control of it, and at once after a bill was deleted by
// keyboard alone (the focus goes back to the bill list).
TEST_F(MemberBillsTest, TheKeysWorkFromEveryControlAndRightAfterADeletion)
{
    addBill({"001", "202612010001A", "2026-12-01", 30, 0, 40, 40});
    addBill({"001", "202612100001B", "2026-12-10", 10, 0, 25, 25});
    // Counts how often the picker has been shown so far. The number only grows, so each check
    // compares it with the value taken just before the key.
    const auto pickers = [this] { return int(ui->dialogsShown().count("TFrmHYGL")); };
    ui->reject("TFrmHYGL"); // the member picker F6 opens, counted each time
    counter([&](TFrmhyxfmain &w, MemberBillsPage &page) {
        enterCard(w, "001");
        w.activateWindow();
        // Keyboard focus needs an active window; without one the focus checks at the end would
        // mean nothing.
        ASSERT_TRUE(events::active(&w));
        // Object names of the controls, looked up one by one, so a renamed control fails with its
        // name instead of being skipped.
        const char *listed[] = {"poskh",     "DBGridEh1", "DBGridEh2", "DGSZ",     "DGYHK",   "btnhygl",   "BTNHYSZ",
                                "BTNCXXF",   "BTNCXCZ",   "BTNQKHKCX", "BtnDYYJSZ", "btnclose", "Btnhyth",   "Btneditxf",
                                "Btndelxf",  "btnhyhk",   "BTNFINDHY", "BTNADDHY",  "btnczkcz", "spSkinButton2", "mmo1"};
        for (const char *name : listed) {
            QWidget *control = w.findChild<QWidget *>(QString::fromLatin1(name));
            ASSERT_NE(control, nullptr) << name;
            const int before = pickers();
            QTest::keyClick(control, Qt::Key_F6);
            EXPECT_EQ(pickers(), before + 1) << name;
        }

        // Delete by keyboard: the list, the delete button, Enter, Yes.
        ListGrid *grid = page.form().DBGridEh1;
        // The list gets the focus first, as it would for someone moving through the window by
        // keyboard, and then the button that takes the Return key.
        grid->setFocus();
        grid->selectRow(0, false);
        w.form().Btndelxf->setFocus();
        ui->answers.enqueue(true);
        QTest::keyClick(w.form().Btndelxf, Qt::Key_Return);
        EXPECT_EQ(listedBills(page), QStringList{"202612010001A"});
        // The next key goes to whatever holds the focus, not to a control picked by name, so F6
        // works there only if the focus really came back into the window.
        EXPECT_EQ(QApplication::focusWidget(), grid);
        const int before = pickers();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        EXPECT_EQ(pickers(), before + 1);
    });
    EXPECT_EQ(count("SELECT count(*) FROM ypckfb WHERE 单据号 = '202612100001B'"), 0);
}
