// The edit of a stored bill in the checkout form, worked from the member consumption window as
// the cashier does ("修改消费"): the copy of the bill stored with the first line change, dropped
// by saving or leaving, and put back at start; lines left pending under a settled bill.
#include "checkout/billedits.h"
#include "checkout/huiyuanxf.h"
#include "checkout/hyxfglxx.h"
#include "checkout/registration_consumption.h"
#include "checkout/settlement.h"
#include "checkout/uhyfukuan.h"
#include "core/mainhooks.h"
#include "core/startup.h"
#include "members/memberops.h"
#include "members/membersfixture.h"
#include "platform/dbfile.h"
#include "platform/settings.h"
#include "ui_huiyuanxf.h"
#include "ui_hyxfglxx.h"
#include "ui_uhyfukuan.h"
#include "widgets/listgrid.h"

#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>

namespace {

// The number is written out again in the pending line of the first test, so the two must change
// together.
const QString Number = QStringLiteral("202612100001A");

// Stores one settled bill for each test and works its edit through the real windows. The tests
// take lines() and header() before the edit and compare them afterwards, while copies() tells
// whether a stored copy of the bill exists.
class BillEditTest : public MembersTest {
protected:
    void SetUp() override
    {
        // The base comes first, because the inserts below need its database.
        MembersTest::SetUp();
        checkout::registerConsumptionWindows();
        db::exec("INSERT INTO spxx (商品大类, 商品名称, 商品规格, 商品编码, 商品内部编码, 销售单价, 折扣率) "
                 "VALUES ('饮料', '橙汁', '1L', 'J001', '0101', 10, 0)");
        db::exec("INSERT INTO HYXX (PeoHYcode, PeoHYname, PeoHYdj, PeoHYzt, PeoHYjf, PeoHYczje) "
                 "VALUES ('A01', '周青', '普通会员', '可用', 0, 80)");
        IniFile ini;
        ini.writeString("hyjf", "edmxfjf", "2");
        ini.sync();
        billId = storedBill();
    }
    // Takes back the opener, hooks and start steps, which are not members of the fixture and could
    // otherwise reach the next test. The base is torn down last.
    void TearDown() override
    {
        TFrmhyxfmain::setCheckoutOpener({});
        memberops::setRechargeCompletion({});
        mainhooks::reset();
        startup::clearStartSteps();
        MembersTest::TearDown();
    }

    // A sale of 100 to A01 on two lines of J001 (60 and 40), settled in cash as the checkout
    // settles it.
    static qint64 storedBill()
    {
        // Quantities 6 and 4 at 10 each give the totals 60 and 40. Both lines go in with 是否出库 at
        // 0, and the tests expect 1 on them once the bill is settled.
        for (const int q : {6, 4})
            db::exec("INSERT INTO ypck (商品大类, 商品名称, 商品规格, 商品编码, 出库单价, 折扣率, 折后单价, 出库数量, 合计, 客户, 出库人, "
                     "出库日期, 单据号, 是否出库, fagth) VALUES ('饮料', '橙汁', '1L', 'J001', 10, 1, 10, ?, ?, 'A01', '小王', "
                     "'2026-12-10', ?, 0, 0)",
                     {q, q * 10, Number});
        settlement::Bill b;
        b.billNumber = Number;
        b.card = "A01";
        b.date = QDate(2026, 12, 10);
        b.handler = "小王";
        b.totalText = "100";
        b.paidText = "100";
        b.points = {Money::fromDouble(100), 50, 0, 50};
        checkoutpay::PaymentResult p;
        p.method = checkoutpay::Method::Cash;
        p.amounts.cash = p.paid = p.tendered = Money::fromDouble(100);
        settlement::write(b, p);
        return db::scalar("SELECT ID FROM ypckfb WHERE 单据号 = ?", {Number}).toLongLong();
    }

    // The bill's lines without their ids, each as one text, sorted: what an edit put back
    // must equal.
    static QStringList lines()
    {
        QStringList out;
        QSqlQuery q = db::exec("SELECT * FROM ypck WHERE 单据号 = ?", {Number});
        while (q.next()) {
            QStringList row;
            // Column 0, the id, is skipped because a line put back may have a new one. NULL
            // becomes "-" so that it differs from an empty text.
            for (int i = 1; i < q.record().count(); ++i)
                row << (q.value(i).isNull() ? QStringLiteral("-") : q.value(i).toString());
            out << row.join('|');
        }
        // The query gives no order, so sorting keeps the comparison from depending on it.
        out.sort();
        return out;
    }
    // Reads the bill's row by its id, unlike lines(): a header put back under another id would
    // give an empty map and fail the comparison.
    QVariantMap header() const
    {
        QSqlQuery q = db::exec("SELECT * FROM ypckfb WHERE ID = ?", {billId});
        QVariantMap m;
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                m.insert(q.record().fieldName(i), q.value(i));
        return m;
    }
    // Adds up the rows of both copy tables, whatever bill they belong to: 3 for the stored bill of
    // two lines, and 0 when no copy is left.
    static int copies() { return db::scalar("SELECT count(*) FROM djxgkz").toInt() + db::scalar("SELECT count(*) FROM djxgkzmx").toInt(); }

    // The bill opened for edit from the consumption window, worked by `script`; paid in cash
    // when the edit is saved.
    void edit(const std::function<void(TFrmhyxfglxx &)> &script, bool saved)
    {
        // The handlers are set before showModal() at the end, because the windows open from inside
        // that call: the consumption window's handler clicks the button that opens the edit, and
        // saving there leads to the payment.
        whenShown<TFrmhyxfglxx>("TFrmhyxfglxx", script);
        if (saved)
            whenShown<TFrmhyfukuan>("TFrmhyfukuan", [](TFrmhyfukuan &d) {
                d.form().rbMethod0->click();
                d.form().SBSure->click();
            });
        // The bill is chosen by setting SelectedBillId and enabling the button directly, so the
        // edit doesn't depend on a click in a list.
        whenShown<TFrmhyxfmain>("TFrmhyxfmain", [this](TFrmhyxfmain &w) {
            w.form().poskh->setText("A01");
            QTest::keyClick(w.form().poskh, Qt::Key_Return);
            w.SelectedBillId = QString::number(billId);
            w.form().Btneditxf->setEnabled(true);
            w.form().Btneditxf->click();
        });
        // instance() may hand back the window an earlier case used, so the card field is emptied
        // before it is shown.
        TFrmhyxfmain &w = TFrmhyxfmain::instance();
        w.OperatorName = "小王";
        w.form().poskh->clear();
        w.showModal();
    }

    // Adds a line the way the cashier does: the code, then the quantity, then Return in the
    // quantity box. J001 costs 10, so a quantity of 3 adds 30.
    static void scan(TFrmhyxfglxx &f, const QString &qty)
    {
        retype(f.form().poscode->lineEdit(), "J001");
        f.form().possl->setText(qty);
        QTest::keyClick(f.form().possl, Qt::Key_Return);
    }
    static void clickRow(TFrmhyxfglxx &f, int row)
    {
        ListGrid &grid = f.lineGrid();
        // The cell is taken from the first visible column, since a hidden one has no rectangle to
        // click. The click goes to the viewport, which is where an item view takes its mouse
        // events.
        const QRect cell = grid.visualRect(grid.model()->index(row, grid.visibleColumns().first()));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Sends the key to the quantity box whatever it does. The cases use F8 to change the clicked
    // line, F7 to delete it, F5 to save and Escape to leave.
    static void key(TFrmhyxfglxx &f, Qt::Key k) { QTest::keyClick(f.form().possl, k); }

    qint64 billId = 0;
};

}

TEST_F(BillEditTest, TheCopyOfTheBillLivesFromTheFirstLineChangeUntilTheEditIsSavedOrLeft)
{
    // A line of 5 at 10, so 50, under the settled bill's number but with 是否出库 at 0: it would raise
    // the bill to 150 if it were counted.
    const QString pendingLine = "INSERT INTO ypck (商品大类, 商品名称, 商品规格, 商品编码, 出库单价, 折扣率, 折后单价, 出库数量, 合计, 客户, "
                                "出库日期, 单据号, 是否出库, fagth) VALUES ('饮料', '橙汁', '1L', 'J001', 10, 1, 10, 5, 50, 'A01', "
                                "'2026-12-10', '202612100001A', 0, 0)";
    struct Case {
        const char *name;
        std::function<void()> before; // what an earlier run left behind
        std::function<void(TFrmhyxfglxx &)> work;
        bool saved;
        double total; // the header's total afterwards
        int lines;
    };
    // The total and line count of each case are those in the database after the edit. An edit that
    // is left ends at 100 and 2 again, whatever its script did.
    const Case cases[] = {
        {"left unchanged: nothing stored", nullptr, [](TFrmhyxfglxx &f) { key(f, Qt::Key_Escape); }, false, 100, 2},
        {"left after an add, an edit and a delete",
         nullptr,
         [](TFrmhyxfglxx &f) {
             scan(f, "3");
             EXPECT_EQ(copies(), 1 + 2) << "the bill as it was stored with the first change";
             clickRow(f, 0);
             f.form().possl->setText("5");
             key(f, Qt::Key_F8);
             clickRow(f, 1);
             key(f, Qt::Key_F7);
             EXPECT_EQ(copies(), 1 + 2) << "stored once";
             // From 60 + 40 + 30 = 130, one line becomes 5 × 10 = 50 and another is deleted. 110
             // is 60 + 50, so the line of 60 is untouched.
             EXPECT_EQ(f.form().EDZJE->text(), "110");
             key(f, Qt::Key_Escape);
         },
         false, 100, 2},
        {"saved after an add",
         nullptr,
         [](TFrmhyxfglxx &f) {
             // Adds 20, which gives the 120 and three lines expected after the save. The copy
             // exists until F5 and must be gone afterwards.
             scan(f, "2");
             EXPECT_EQ(copies(), 3);
             key(f, Qt::Key_F5);
         },
         true, 120, 3},
        {"a line left pending under the bill is neither shown nor issued",
         [&] { db::exec(pendingLine); },
         [](TFrmhyxfglxx &f) {
             // With the pending line there would be 3 rows and a sum of 150. The count after the
             // save includes pending lines, so 2 there means that the line was removed, not just
             // hidden.
             EXPECT_EQ(f.lineGrid().rowCount(), 2);
             EXPECT_EQ(f.lineGrid().footerSum(f.lineGrid().column("合计")), 100);
             key(f, Qt::Key_F5);
         },
         true, 100, 2},
        {"a copy left stored puts the bill back before the edit shows it",
         [&] {
             // The copy is taken while the bill is still whole, and the damage is done after it,
             // as in an edit that was cut off.
             billedits::store(Number, checkoutlines::takeSnapshot(Number));
             db::exec("UPDATE ypck SET 出库数量 = 1, 合计 = 10 WHERE ID = (SELECT min(ID) FROM ypck)");
             db::exec(pendingLine);
         },
         [](TFrmhyxfglxx &f) {
             EXPECT_EQ(copies(), 0);
             // The row count matters beside the sum: if the line cut to 10 was the one of 60, then
             // 10 + 40 + 50 is 100 as well.
             EXPECT_EQ(f.lineGrid().rowCount(), 2);
             EXPECT_EQ(f.lineGrid().footerSum(f.lineGrid().column("合计")), 100);
             key(f, Qt::Key_Escape);
         },
         false, 100, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh bill, with the member's points and balance set back. The
        // new header row has its own id, so billId is read again.
        db::exec("DELETE FROM ypck");
        db::exec("DELETE FROM ypckfb");
        db::exec("UPDATE HYXX SET PeoHYjf = 0, PeoHYczje = 80 WHERE PeoHYcode = 'A01'");
        billId = storedBill();
        // Taken before the case's own preparation, so that a bill damaged there is compared with
        // its whole state.
        const QStringList linesBefore = lines();
        const QVariantMap headerBefore = header();
        if (c.before)
            c.before();
        // Cleared just before the edit, so that the check for no messages covers this edit alone.
        ui->clear();
        edit(c.work, c.saved);

        EXPECT_EQ(messages(), QStringList());
        EXPECT_EQ(copies(), 0);
        EXPECT_EQ(count("SELECT count(*) FROM ypck WHERE 单据号 = ?", {Number}), c.lines);
        EXPECT_EQ(count("SELECT count(*) FROM ypck WHERE 单据号 = ? AND 是否出库 = 1", {Number}), c.lines) << "no line left pending";
        // The lines and the header are checked apart, since an edit must keep the two in step.
        EXPECT_EQ(db::scalar("SELECT total(合计) FROM ypck WHERE 单据号 = ?", {Number}).toDouble(), c.total);
        EXPECT_EQ(header().value("总金额").toDouble(), c.total);
        // Only an edit that was left must restore every column. A saved one may rewrite the lines
        // and the header.
        if (!c.saved) {
            EXPECT_EQ(lines(), linesBefore);
            EXPECT_EQ(header(), headerBefore);
        }
    }
}

// A run cut off during an edit: the next start puts the bill back from its stored copy.
TEST_F(BillEditTest, AtStartAStoredCopyPutsItsBillBack)
{
    const QStringList before = lines();
    const QVariantMap headerBefore = header();
    // What an edit cut off after two changes leaves: an issued line rewritten in place and a
    // new pending line.
    billedits::store(Number, checkoutlines::takeSnapshot(Number));
    db::exec("UPDATE ypck SET 出库数量 = 1, 合计 = 10 WHERE ID = (SELECT min(ID) FROM ypck)");
    db::exec("INSERT INTO ypck (商品编码, 商品规格, 单据号, 出库数量, 合计, 是否出库) VALUES ('J001', '1L', ?, 15, 150, 0)", {Number});
    // The database is closed before its file is stamped, and programStart() then has to open it as
    // a new run would.
    db::close();
    dbfile::StampFileMagic(dbfile::databasePath());

    // Stops the test when the start fails, because the checks below query the database it opened.
    ASSERT_TRUE(startup::programStart().databaseReady);
    EXPECT_EQ(lines(), before);
    EXPECT_EQ(header(), headerBefore);
    EXPECT_EQ(copies(), 0);
}
