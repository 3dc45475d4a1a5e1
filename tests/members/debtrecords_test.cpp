/*
 * Drives the debt and repayment records window through its real controls and checks the grids it
 * shows against the rows in ypckfb (bills) and hkjl (repayment rows). Each test starts from the
 * same seeded bills, adds its own bills or repayments, and hands a script to the fixture, which
 * runs it once the window appears. Scripts, answers and rejections therefore have to be registered
 * before the call or click that opens the dialog they serve. Repaying and deleting move amounts
 * between a bill's paid, owed and per-method columns, so several tests compare those columns
 * before and after.
 */
#include "core/OLEExpExcel.h"
#include "members/UHK.h"
#include "members/Uqkhk.h"
#include "members/memberrepayment.h"
#include "membersfixture.h"
#include "platform/numbers.h"
#include "platform/xlsx.h"
#include "ui_UHK.h"
#include "ui_Uqkhk.h"
#include "widgets/listgrid.h"
#include "widgets/periodfilter.h"

#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>

// Shared seed data and helpers. The helpers that write or read bills go straight to the database,
// so a window's result can be checked independently of what its grids display.
class DebtRecordsTest : public MembersTest {
protected:
    // Leaves card 001 owing 30 + 50 and card A5 owing 20. Card 001 isn't added here: it comes from
    // the base set-up, which therefore runs first. XS004 and XS005 are there to be left out of the
    // debt list.
    void SetUp() override
    {
        MembersTest::SetUp();
        addMember("A5", "王芳");
        addBill("001", "XS001", "2026-12-01", 100, 70, 30);
        addBill("001", "XS002", "2026-12-05", 50, 0, 50);
        addBill("A5", "XS003", "2026-11-20", 20, 0, 20);
        addBill("001", "XS004", "2026-12-06", 10, 10, 0); // paid
        addBill("999", "XS005", "2026-12-06", 10, 0, 10); // no member's
        // Goods are given to XS002 alone, and their totals 30 + 20 match the bill's 50, which the
        // footer check of the goods grid relies on.
        db::exec("INSERT INTO ypck (单据号, 商品大类, 商品名称, 商品规格, 商品编码, 出库单价, 折扣率, 折后单价, 出库数量, 合计) VALUES "
                 "('XS002', '饮料', '清心绿茶', '500ML', '6908221421234', 3, 1, 3, 10, 30), "
                 "('XS002', '酒', '青山老窖', '500 透明', '6901263792834', 20, 1, 20, 1, 20)");
    }
    // Books `paid` twice, as the paid amount and as its cash part, and leaves the bank card column
    // unset. A bill made here thus starts with its whole payment in cash.
    static void addBill(const QString &card, const QString &number, const QString &date, double total, double paid, double owed)
    {
        db::exec("INSERT INTO ypckfb (客户, 单据号, 日期, 总金额, 已付金额, 欠款金额, 现金结帐) VALUES (?, ?, ?, ?, ?, ?, ?)",
                 {card, number, date, total, paid, owed, paid});
    }
    // Returns paid, owed, cash and bank card amounts in that order, or an empty list when no bill
    // has the number. An unset bank card amount reads as 0, so bills that never saw a card payment
    // compare cleanly.
    static QList<double> bill(const QString &number)
    {
        QSqlQuery q = db::exec("SELECT 已付金额, 欠款金额, 现金结帐, IFNULL(银行卡结帐, 0) FROM ypckfb WHERE 单据号 = ?", {number});
        if (!q.next())
            return {};
        return {q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble()};
    }
    // Books a repayment through memberrepayment directly, without a window. Bill numbers are
    // turned into row IDs in the order given, because repay() takes IDs.
    static void repay(const QString &number, const QString &card, const QList<QString> &bills, double amount,
                      const QString &word = "现金", const QString &date = "2026-12-10")
    {
        memberrepayment::Repayment r;
        r.number = number;
        r.card = card;
        r.amount = Money::fromDouble(amount);
        r.word = word;
        r.date = QDate::fromString(date, Qt::ISODate);
        r.handler = "小王";
        QList<qint64> ids;
        for (const QString &b : bills)
            ids << value("SELECT ID FROM ypckfb WHERE 单据号 = ?", {b}).toLongLong();
        memberrepayment::repay(r, ids);
    }
    static QStringList column(const ListGrid *grid, const QString &field)
    {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out << grid->value(r, field).toString();
        return out;
    }
    // Clicks with the mouse instead of selecting the row in code, so the window's own click
    // handling runs. The event goes to the viewport, where an item view receives its mouse input,
    // and `field` must be a visible column, since a hidden one has no cell rectangle to aim at.
    static void clickRow(ListGrid *grid, int row, const QString &field)
    {
        const QRect cell = grid->visualRect(grid->model()->index(row, grid->column(field)));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }
    // Registers the script before opening the window, because it runs while openForMember() is
    // showing it. By default the window belongs to card 001 and deletion is allowed.
    void records(std::function<void(TFrmqkhk &)> script, const QString &card = "001", bool noEditDelete = false)
    {
        whenShown<TFrmqkhk>("TFrmqkhk", std::move(script));
        TFrmqkhk::openForMember(card, "小王", false, noEditDelete);
    }
};

TEST_F(DebtRecordsTest, TheDebtTabListsMembersOpenBillsWithTheGoodsOfTheBillInFocus)
{
    addBill("A5", "XS006", "2026-11-21", 0.00004, 0, 0.00004); // owing less than a ten-thousandth, still owing
    records([](TFrmqkhk &w) {
        const auto &f = w.form();
        EXPECT_EQ(f.pgqkhk->currentWidget(), f.spSkinTabSheet1);
        ListGrid *bills = f.DBGridEh1;
        // A5's bills are listed although the window was opened for 001. The order doesn't follow
        // the bill date: XS006 of 21 November stands above XS002 of 5 December.
        EXPECT_EQ(column(bills, "单据号"), QStringList({"XS006", "XS003", "XS002", "XS001"})); // newest first, members only
        EXPECT_EQ(bills->value(1, "会员姓名").toString(), "王芳");
        // 0.00004 + 20 + 50 + 30: the footer keeps the fifth decimal instead of rounding the small
        // debt away.
        EXPECT_EQ(bills->footerText(bills->column("欠款金额")), "100.00004");
        EXPECT_TRUE(f.DBGridEh2->rowCount() == 0);

        // Row 2 is XS002, the bill that has goods. Until this click no bill is in focus and the
        // goods grid stays empty.
        clickRow(bills, 2, "单据号");
        ListGrid *lines = f.DBGridEh2;
        ASSERT_EQ(lines->rowCount(), 2);
        EXPECT_EQ(lines->value(0, "商品名称").toString(), "青山老窖");
        EXPECT_EQ(lines->footerText(lines->column("合计")), "50");
        EXPECT_EQ(lines->footerText(lines->column("商品大类")), "合计");

        f.btdqhyqk->click();
        EXPECT_EQ(column(bills, "单据号"), QStringList({"XS002", "XS001"}));

        // A card condition matches every card that holds the text, with the time condition.
        f.btnqkcx->click();
        EXPECT_TRUE(f.plqkcx->isVisible());
        // No member has the card "A", so the name stays blank; the next key makes it "A5" and the
        // name appears. The name needs the full card, unlike the query itself, which accepts a
        // part.
        type(f.edhykh1, "A");
        EXPECT_EQ(f.EDHYxm1->text(), "");
        type(f.edhykh1, "5");
        EXPECT_EQ(f.EDHYxm1->text(), "会员姓名：王芳");
        w.RB_SeltimeType1->setKind(period::Kind::Month);
        f.But_find1->click();
        EXPECT_FALSE(f.plqkcx->isVisible());
        EXPECT_EQ(bills->rowCount(), 0); // November's bill, December chosen
        w.RB_SeltimeType1->setKind(period::Kind::All);
        f.But_find1->click();
        EXPECT_EQ(column(bills, "单据号"), QStringList({"XS006", "XS003"}));
        EXPECT_TRUE(w.MemberListMode);
    });
}

TEST_F(DebtRecordsTest, ARepaymentOfTwoBillsShowsAsOneAndItsDeletionRestoresBoth)
{
    // The repayment made through the window's own button for its member.
    whenShown<TFrmHK>("TFrmHK", [](TFrmHK &d) {
        // This dialog opens from inside the records script below, so its own script is registered
        // first. It takes over the full debt, 30 + 50 = 80, and saves.
        EXPECT_EQ(d.card(), "001");
        d.form().btnqbhq->click();
        d.form().btnbc->click();
    });
    records([this](TFrmqkhk &w) {
        const auto &f = w.form();
        f.pgqkhk->setCurrentWidget(f.spSkinTabSheet2);
        EXPECT_TRUE(f.cButton_in->isVisible());
        EXPECT_EQ(f.DBhkjl->rowCount(), 0);
        f.cButton_in->click();
        ASSERT_EQ(f.DBhkjl->rowCount(), 1);
        EXPECT_EQ(f.DBhkjl->value(0, "累计还款金额").toDouble(), 80.0);
        EXPECT_EQ(f.DBhkjl->value(0, "会员姓名").toString(), "林小满");
        EXPECT_EQ(f.DBhkjlMX->rowCount(), 2);
        // The repayment number remains a column of the detail grid, so it can still be looked up
        // by field, but it is hidden from the user and missing from the headings below.
        EXPECT_TRUE(f.DBhkjlMX->isColumnHidden(f.DBhkjlMX->column("还款单号")));
        QStringList shown;
        for (int c : f.DBhkjlMX->visibleColumns())
            shown << f.DBhkjlMX->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(shown, QStringList({"还款日期", "会员卡号", "会员姓名", "还款金额", "活动类型", "单据号", "经手人", "备注"}));
        // XS001 had 70 paid in cash; the 30 repaid raises both paid and cash to 100 and clears the
        // debt.
        EXPECT_EQ(bill("XS001"), QList<double>({100, 0, 100, 0}));

        EXPECT_FALSE(f.BTNSCHKJL->isEnabled());
        clickRow(f.DBhkjl, 0, "会员卡号");
        EXPECT_EQ(w.ClickedRepaymentNo, "20261212001");
        EXPECT_EQ(column(f.DBhkjlMX, "单据号"), QStringList({"XS001", "XS002"}));
        // The confirmation is asked during the click, so its answer has to be queued beforehand.
        ui->answers.enqueue(true);
        f.BTNSCHKJL->click();
        EXPECT_EQ(f.DBhkjl->rowCount(), 0);
        EXPECT_EQ(f.DBhkjlMX->rowCount(), 0);
    });
    EXPECT_TRUE(ui->texts().contains("您确定要删除这条记录吗？！"));
    // The confirmation question is found among texts() but not here: messages() holds the two
    // notices alone.
    EXPECT_EQ(messages(), QStringList({"还款成功", "删除记录成功！"}));
    EXPECT_EQ(bill("XS001"), QList<double>({70, 30, 70, 0}));
    EXPECT_EQ(bill("XS002"), QList<double>({0, 50, 0, 0}));
    EXPECT_EQ(count("SELECT count(*) FROM hkjl"), 0);
}

TEST_F(DebtRecordsTest, ARepaymentsAmountIsTheSumOfItsRowsAsStored)
{
    // Two bills owing 0.00006 and 10.00004 paid whole by one repayment: its amount is 10.0001,
    // and a repayment of less than the ten-thousandth is listed with what it paid.
    addBill("A5", "XS007", "2026-12-07", 0.00006, 0, 0.00006);
    addBill("A5", "XS008", "2026-12-07", 10.00004, 0, 10.00004);
    addBill("A5", "XS009", "2026-12-07", 0.00004, 0, 0.00004);
    // The rows are inserted directly, so the bills themselves stay unpaid; the records tab is
    // expected to take its amounts from hkjl.
    db::exec("INSERT INTO hkjl (HKDH, PeoHYcode, djh, HKRQ, HKJE, HDLX, HKFS) VALUES "
             "('20261210001', 'A5', 'XS007', '2026-12-10', 0.00006, '收销售余款', '现金'), "
             "('20261210001', 'A5', 'XS008', '2026-12-10', 10.00004, '收销售余款', '现金'), "
             "('20261210002', 'A5', 'XS009', '2026-12-10', 0.00004, '收销售余款', '现金')");
    bool shown = false;
    records([&](TFrmqkhk &w) {
        const auto &f = w.form();
        f.pgqkhk->setCurrentWidget(f.spSkinTabSheet2);
        QStringList amounts;
        for (int r = 0; r < f.DBhkjl->rowCount(); ++r)
            amounts << f.DBhkjl->value(r, "还款单号").toString() + "=" + Numbers::plainText(f.DBhkjl->value(r, "累计还款金额").toDouble());
        amounts.sort();
        // The second repayment is the sharper check. Rounding each row to four decimals would
        // still give 0.0001 + 10 = 10.0001 for the first, but would turn 0.00004 into 0.
        EXPECT_EQ(amounts, QStringList({"20261210001=10.0001", "20261210002=0.00004"}));
        shown = true;
    }, "A5");
    // Guards against a window that never opened, in which case the checks inside the script would
    // be skipped without a failure.
    EXPECT_TRUE(shown);
}

TEST_F(DebtRecordsTest, DeletingTakesEachMethodAndSideBackAndIsAllOrNothing)
{
    // A return bill carries negative amounts: of the 80 due to the member, 30 is paid out and 50
    // is still owed.
    addBill("001", "TH001", "2026-12-07", -80, -30, -50);
    repay("20261210001", "001", {"XS001"}, 30, "银行卡");
    memberrepayment::Repayment payout;
    payout.number = "20261210002";
    payout.card = "001";
    payout.side = memberrepayment::Side::Return;
    // The payout is given as a positive 20, and the Return side makes it count downwards: paid
    // goes from -30 to -50 and owed from -50 to -30.
    payout.amount = Money::fromDouble(20);
    payout.word = "现金";
    payout.date = QDate(2026, 12, 10);
    memberrepayment::repay(payout, {value("SELECT ID FROM ypckfb WHERE 单据号 = 'TH001'").toLongLong()});
    // A second row of the same repayment names a bill that doesn't exist. Deleting the repayment
    // has to remove this row too, with no bill to restore.
    db::exec("INSERT INTO hkjl (HKDH, PeoHYcode, djh, HKJE, HDLX, HKFS) VALUES ('20261210002', '001', 'GONE', 5, '付退货余款', '现金')");
    db::exec("INSERT INTO hkjl (PeoHYcode, HKJE, HDLX) VALUES ('供货商甲', 9, '还供货商款')");
    EXPECT_EQ(bill("TH001"), QList<double>({-50, -30, -50, 0}));

    // A failure part-way leaves everything as it was.
    db::exec("CREATE TEMP TRIGGER refuse BEFORE DELETE ON hkjl WHEN old.HKDH = '20261210002' BEGIN SELECT RAISE(ABORT, 'locked'); END");
    EXPECT_THROW(memberrepayment::deleteRepayments({"20261210001", "20261210002"}), DbError);
    EXPECT_EQ(bill("XS001"), QList<double>({100, 0, 70, 30}));
    EXPECT_EQ(count("SELECT count(*) FROM hkjl"), 4);
    db::exec("DROP TRIGGER refuse");

    memberrepayment::deleteRepayments({"20261210001", "20261210002"});
    // The 30 comes off the bank card column it was booked to, and cash stays at 70.
    EXPECT_EQ(bill("XS001"), QList<double>({70, 30, 70, 0}));
    EXPECT_EQ(bill("TH001"), QList<double>({-30, -50, -30, 0}));
    EXPECT_EQ(count("SELECT count(*) FROM hkjl"), 1); // the supplier's row stays
}

TEST_F(DebtRecordsTest, TheRecordsQueryNarrowsRepaymentsAndRowsAndDeletionNeedsTheRight)
{
    // 60 doesn't cover both bills: XS001 takes its 30 and XS002 the remaining 30 of its 50, giving
    // two rows under one number.
    repay("20261210001", "001", {"XS001", "XS002"}, 60);
    repay("20261210002", "A5", {"XS003"}, 5, "现金", "2026-11-25");
    records(
        [this](TFrmqkhk &w) {
            const auto &f = w.form();
            f.pgqkhk->setCurrentWidget(f.spSkinTabSheet2);
            EXPECT_EQ(column(f.DBhkjl, "还款单号"), QStringList({"20261210001", "20261210002"}));
            EXPECT_EQ(f.DBhkjlMX->rowCount(), 3);

            EXPECT_FALSE(f.BTNSCHKJL->isEnabled()); // until a repayment is clicked

            f.spSkinButton3->click();
            type(f.EDDJH, "XS002");
            f.btnczcx->click();
            ASSERT_EQ(f.DBhkjl->rowCount(), 1);
            EXPECT_EQ(f.DBhkjl->value(0, "累计还款金额").toDouble(), 30.0); // only the matching bill's part
            EXPECT_EQ(column(f.DBhkjlMX, "单据号"), QStringList{"XS002"});

            // Conditions combine, so the bill number is cleared first; XS002 has no repayment in
            // November and would leave the list empty.
            f.EDDJH->clear();
            w.RB_SeltimeType->setKind(period::Kind::Month);
            w.RB_SeltimeType->monthOrYearBox()->setCurrentText("11");
            f.btnczcx->click();
            EXPECT_EQ(column(f.DBhkjl, "会员卡号"), QStringList{"A5"});

            clickRow(f.DBhkjl, 0, "会员卡号");
            EXPECT_TRUE(f.BTNSCHKJL->isEnabled());
            // Set on the open window after the button was enabled, which shows that the right is
            // checked at the click. The refusal disables the button again and the three rows stay.
            w.NoEditDelete = true;
            f.BTNSCHKJL->click();
            EXPECT_FALSE(f.BTNSCHKJL->isEnabled());
            EXPECT_EQ(messages().last(), "您无此权限。");
        });
    EXPECT_EQ(count("SELECT count(*) FROM hkjl"), 3);
}

TEST_F(DebtRecordsTest, FromTheMainWindowAllMembersAreShownWithoutTheMemberButtons)
{
    repay("20261210001", "001", {"XS001"}, 30);
    QStringList opened;
    // Catches the path of the exported workbook instead of opening it, so the test can read the
    // file afterwards.
    TOLEExcel::setOpener([&](const QString &path) {
        opened << path;
        return true;
    });
    whenShown<TFrmqkhk>("TFrmqkhk", [this](TFrmqkhk &w) {
        const auto &f = w.form();
        for (QWidget *b : std::initializer_list<QWidget *>{f.btdqhyqk, f.BTNDQHYHKJL, f.cButton_in, f.BTNSCHKJL})
            EXPECT_FALSE(b->isVisible()) << b->objectName().toStdString();
        // XS001 is missing because the repayment above settled its 30 in full.
        EXPECT_EQ(column(f.DBGridEh1, "单据号"), QStringList({"XS003", "XS002"}));
        f.pgqkhk->setCurrentWidget(f.spSkinTabSheet2);
        f.btxfexcel->click();
        f.btxfprint->click();
    });
    // The print preview appears while the window's script is running, so its dismissal is arranged
    // before the window opens.
    ui->reject("PrintPreview");
    TFrmqkhk::openForAll("小王", false, false);
    // The opener outlives this test, and the lambda refers to the local `opened`, so it must be
    // removed before that list goes out of scope.
    TOLEExcel::setOpener({});
    EXPECT_TRUE(ui->shown.last().caption.contains("会员还款记录"));
    ASSERT_EQ(opened.size(), 1);
    const auto sheet = xlsx::readFirstSheet(opened.first());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->text(0, 1), "还款记录");
    EXPECT_EQ(sheet->text(3, 1), "001");
}
