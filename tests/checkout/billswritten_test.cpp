// The consumption window after an operation that writes bills shows what it would show after
// loading everything again: panel, totals, the bill list (rows, order, marker, footers),
// the current bill with SelectedBillId and its lines. It brings the written bills in
// without running the list's statement again.
#include "checkout/billwatch.h"
#include "checkout/huiyuanxf.h"
#include "checkout/hyxfglxx.h"
#include "checkout/memberbills.h"
#include "checkout/memberbillspage.h"
#include "checkout/registration_consumption.h"
#include "members/memberrepayment.h"
#include "members/membersfixture.h"
#include "platform/clock.h"
#include "platform/settings.h"
#include "ui_huiyuanxf.h"
#include "ui_memberbillspage.h"
#include "widgets/listgrid.h"

#include <QHeaderView>

namespace {

using Writer = std::function<int(TFrmhyxfmain &)>;

class BillsWrittenTest : public MembersTest {
protected:
    void SetUp() override
    {
        MembersTest::SetUp();
        checkout::registerConsumptionWindows();
        TFrmhyxfmain::setCheckoutOpener([this](TFrmhyxfmain &w, TFrmhyxfmain::SaleKind) { return write ? write(w) : int(QDialog::Rejected); });
        TFrmhyxfmain::setRepaymentOpener([this](TFrmhyxfmain &w) { return write ? write(w) : int(QDialog::Rejected); });
        addMember("002", "周一");
        db::exec("UPDATE HYXX SET PeoHYjf = 100, PeoHYczje = 50, PeoHYmm = '', PeoHYqrmm = '' WHERE PeoHYcode = '002'");
    }
    void TearDown() override
    {
        TFrmhyxfmain::setCheckoutOpener({});
        TFrmhyxfmain::setRepaymentOpener({});
        MembersTest::TearDown();
    }

    Writer write;

    static qint64 addBill(const QString &card, const QString &number, const QString &date, double total, double paid, double points = 0)
    {
        db::exec("INSERT INTO ypck (商品大类,商品名称,商品规格,商品编码,出库单价,出库数量,合计,客户,出库人,出库日期,单据号,是否出库,折扣率,折后单价) "
                 "VALUES ('日用','毛巾','条','6901',?,1,?,?,'小王',?,?,1,1,?)",
                 {total, total, card, date, number, total});
        db::exec("INSERT INTO ypckfb (客户,单据号,日期,总金额,已付金额,欠款金额,现金结帐,现金结帐1,消费积分,出库人,fagth) "
                 "VALUES (?,?,?,?,?,?,?,?,?,'小王',?)",
                 {card, number, date, total, paid, total - paid, paid, paid, points, total < 0});
        return value("SELECT last_insert_rowid()").toLongLong();
    }

    // Everything the bill tab and the panel show.
    static QStringList shown(TFrmhyxfmain &w, MemberBillsPage &page)
    {
        QStringList out;
        const auto &f = w.form();
        for (QLabel *l : {f.Lhykh, f.lhydj, f.lblhyzk, f.Lhyjf, f.Lknje, f.lljxf})
            out << l->objectName() + "=" + l->text();
        out << "debt=" + QString::number(w.MemberDebt, 'g', 17) << "bill=" + w.SelectedBillId << "caption=" + page.form().pnlypckfb->text();
        for (const ListGrid *g : {page.form().DBGridEh1, page.form().DBGridEh2}) {
            out << QString("rows=%1 current=%2 marker=%3/%4").arg(g->rowCount()).arg(g->currentRow()).arg(g->sortedColumn()).arg(int(g->sortedOrder()));
            for (int r = 0; r < g->rowCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < g->listModel()->fieldCount(); ++c)
                    cells << g->listModel()->displayText(r, c);
                out << cells.join('|');
            }
            QStringList footer;
            for (int c = 0; c < g->listModel()->fieldCount(); ++c)
                footer << g->footerText(c);
            out << "footer=" + footer.join('|');
            QStringList hidden;
            for (int c = 0; c < g->listModel()->fieldCount(); ++c)
                hidden << (g->isColumnHidden(c) ? "h" : "s");
            out << "columns=" + hidden.join("");
        }
        return out;
    }

    // Runs `operation` in the window on card 002 and compares what it shows afterwards with
    // a full reload (then the buttons as the operation leaves them).
    void expectAsReloaded(const std::function<void(TFrmhyxfmain &, MemberBillsPage &)> &operation, bool buttonsAfter, bool loaded = false)
    {
        whenShown<TFrmhyxfmain>("TFrmhyxfmain", [&](TFrmhyxfmain &w) {
            MemberBillsPage *page = MemberBillsPage::of(w);
            ASSERT_NE(page, nullptr);
            w.form().poskh->setText("002");
            QTest::keyClick(w.form().poskh, Qt::Key_Return);
            int loads = 0;
            QObject::connect(page->form().DBGridEh1->listModel(), &ListModel::columnsReset, [&loads] { ++loads; });
            operation(w, *page);
            EXPECT_EQ(loads, loaded ? 1 : 0) << "the list's statement ran again";
            EXPECT_EQ(w.form().Btneditxf->isEnabled(), buttonsAfter);
            EXPECT_EQ(w.form().Btndelxf->isEnabled(), buttonsAfter);
            const QStringList after = shown(w, *page);
            w.RefreshMemberTotals(true);
            page->spSkinTabSheet1Show();
            const QStringList reloaded = shown(w, *page);
            EXPECT_EQ(after.size(), reloaded.size());
            for (int i = 0; i < qMin(after.size(), reloaded.size()); ++i)
                if (after.at(i) != reloaded.at(i)) {
                    ADD_FAILURE() << "differs from a reload: " << after.at(i).toStdString() << " <> " << reloaded.at(i).toStdString();
                    break;
                }
            w.reject();
        });
        TFrmhyxfmain &w = TFrmhyxfmain::instance();
        w.OperatorName = "小王";
        w.NoEditDelete = false;
        w.showModal();
    }
};

// A sale, a return and a sale the operator cancels, over a list longer than one stretch
// of rows, with amounts that do not add up exactly in binary.
TEST_F(BillsWrittenTest, ASaleAndAReturnComeToTheTopOfTheList)
{
    for (int i = 0; i < 260; ++i)
        addBill("002", QString("20260101%1A").arg(i, 4, 10, QChar('0')), "2026-01-01", 0.1 * (i % 7) + 0.01, 0.1 * (i % 3));
    addBill("001", "202612120001X", "2026-12-12", 99, 99);
    write = [](TFrmhyxfmain &) {
        db::Transaction tx;
        addBill("002", "202612120002A", "2026-12-12 10:00:00", 12.3, 10, 12);
        db::exec("UPDATE HYXX SET PeoHYjf = PeoHYjf + 12 WHERE PeoHYcode = '002'");
        tx.commit();
        return int(QDialog::Accepted);
    };
    expectAsReloaded([](TFrmhyxfmain &w, MemberBillsPage &page) {
        w.form().btnaddxf->click();
        EXPECT_EQ(page.form().DBGridEh1->value(0, "单据号").toString(), "202612120002A");
        EXPECT_EQ(w.form().Lhyjf->text(), "112");
    }, false);

    write = [](TFrmhyxfmain &) {
        db::Transaction tx;
        addBill("002", "202612120003A", "2026-12-12 11:00:00", -3.3, -3.3, -3);
        tx.commit();
        return int(QDialog::Accepted);
    };
    expectAsReloaded([](TFrmhyxfmain &w, MemberBillsPage &) { w.form().Btnhyth->click(); }, true);

    // Written and rolled back: nothing changes, nothing is loaded.
    write = [](TFrmhyxfmain &) {
        db::Transaction tx;
        addBill("002", "202612120004A", "2026-12-12 12:00:00", 5, 5);
        return int(QDialog::Rejected);
    };
    expectAsReloaded([](TFrmhyxfmain &w, MemberBillsPage &page) {
        const int before = page.form().DBGridEh1->rowCount();
        w.form().btnaddxf->click();
        EXPECT_EQ(page.form().DBGridEh1->rowCount(), before);
    }, false);
}

// A bill edit moves a bill out of the default period (this month); a delete takes two bills;
// a repayment pays the debt of two bills.
TEST_F(BillsWrittenTest, AnEditADeleteAndARepaymentChangeTheirOwnRows)
{
    IniFile ini;
    ini.writeString("Sys", "XSCHJL", "2");
    ini.sync();
    const QString month = Clock::today().toString("yyyy-MM");
    const qint64 first = addBill("002", "B1", month + "-01", 10, 4);
    const qint64 second = addBill("002", "B2", month + "-02", 20.25, 20.25);
    const qint64 third = addBill("002", "B3", month + "-03", 7.5, 1);
    addBill("002", "B0", "2020-05-05", 1000, 0); // outside the period: in the totals only
    addBill("001", "X1", month + "-03", 3, 0);

    // The edit of the newest bill (the one current after loading) sets a date of years ago;
    // the checkout form saves it.
    whenShown<QDialog>("TFrmhyxfglxx", [third](QDialog &form) {
        db::exec("UPDATE ypckfb SET 日期 = '2019-01-01', 总金额 = 8, 已付金额 = 8, 欠款金额 = 0 WHERE ID = ?", {third});
        form.accept();
    });
    expectAsReloaded([third](TFrmhyxfmain &w, MemberBillsPage &page) {
        EXPECT_EQ(w.SelectedBillId, QString::number(third));
        w.form().Btneditxf->click();
        EXPECT_EQ(page.form().DBGridEh1->rowCount(), 2);
    }, false);

    // Two bills deleted at once.
    expectAsReloaded([this](TFrmhyxfmain &w, MemberBillsPage &page) {
        ListGrid *grid = page.form().DBGridEh1;
        ASSERT_EQ(grid->rowCount(), 2);
        grid->selectRow(0, false);
        grid->selectRow(1, true);
        ui->answers.enqueue(true);
        w.form().Btndelxf->click();
        EXPECT_EQ(grid->rowCount(), 0);
        EXPECT_FALSE(grid->hasFooter());
    }, false);

    // A repayment of two bills, one paid in full and one in part.
    const qint64 fourth = addBill("002", "B4", month + "-04", 30, 0);
    const qint64 fifth = addBill("002", "B5", month + "-05", 10, 2);
    write = [fourth, fifth](TFrmhyxfmain &) {
        memberrepayment::Repayment r;
        r.number = "20261212001";
        r.card = "002";
        r.amount = Money::fromDouble(35);
        r.word = "现金";
        r.date = Clock::today();
        r.handler = "小王";
        memberrepayment::repay(r, {fourth, fifth});
        return int(QDialog::Accepted);
    };
    Q_UNUSED(first);
    Q_UNUSED(second);
    expectAsReloaded([](TFrmhyxfmain &w, MemberBillsPage &) {
        const double before = w.MemberDebt;
        w.form().btnhyhk->click();
        EXPECT_DOUBLE_EQ(before - w.MemberDebt, 35);
    }, true);
}

// A list the operator sorted by a title, or showing another period, is loaded again as the
// tab's show handler loads it.
TEST_F(BillsWrittenTest, ASortedListIsLoadedAgain)
{
    addBill("002", "B1", "2026-01-01", 10, 10);
    addBill("002", "B2", "2026-01-02", 5, 5);
    write = [](TFrmhyxfmain &) {
        addBill("002", "B3", "2026-01-03", 1, 1);
        return int(QDialog::Accepted);
    };
    expectAsReloaded([](TFrmhyxfmain &w, MemberBillsPage &page) {
        page.form().DBGridEh1->titleClick(4);
        w.form().btnaddxf->click();
        EXPECT_EQ(page.form().DBGridEh1->sortedColumn(), 1);
    }, false, true);
}

}
