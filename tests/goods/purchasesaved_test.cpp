// What the purchase list shows after an add, an edit and a delete: the line brought into the
// list where a reload of its statement puts it, the footer as a reload sums it, the layout of
// a list after a save; and what an edit keeps of a stored line.
#include "purchasefixture.h"
#include "platform/numbers.h"
#include "support/events.h"
#include "widgets/listgrid.h"

#include <QApplication>
#include <QSignalSpy>

namespace {

// The ids of the rows in the order the grid shows them.
QList<qint64> idsOf(const ListGrid &grid)
{
    QList<qint64> ids;
    for (int r = 0; r < grid.rowCount(); ++r)
        ids << grid.value(r, "id").toLongLong();
    return ids;
}

}

class PurchaseSavedTest : public PurchaseTest {
protected:
    // The page's list against the same statement loaded afresh in the same order: rows,
    // count and footer sums alike.
    void expectAsReload(PurchasePage &p, const char *step)
    {
        ListGrid *shown = list(p).DBGridEh1;
        ListGrid fresh;
        fresh.load(p.list().PurchaseListSql, p.list().PurchaseListValues);
        if (shown->sortedColumn() >= 0)
            fresh.sortBy(shown->sortedColumn(), shown->sortedOrder());
        EXPECT_EQ(idsOf(*shown), idsOf(fresh)) << step;
        for (const char *field : {"进货数量", "合计", "已付金额", "欠款金额"}) {
            const int c = shown->column(field);
            fresh.setFooterSum(c);
            EXPECT_DOUBLE_EQ(shown->footerSum(c), fresh.footerSum(c)) << step << " " << field;
        }
    }
};

TEST_F(PurchaseSavedTest, AnAddAnEditAndADeleteShowWhatAReloadShowsWithoutRunningTheListAgain)
{
    for (int i = 0; i < 30; ++i)
        line(i % 3 ? "华润" : "新华", 1 + i % 4, 10 + i, i % 2 ? 0 : 5, QString("2026-11-%1").arg(1 + i % 28, 2, 10, QChar('0')),
             i % 2 ? Tea : Liquor);
    PurchasePage &p = openPage();
    ListGrid *grid = list(p).DBGridEh1;
    ASSERT_EQ(grid->rowCount(), 30);
    // Sorted by the totals, descending: a saved line has its place in the middle.
    grid->titleClick(grid->column("合计"));
    grid->titleClick(grid->column("合计"));
    ASSERT_EQ(grid->sortedOrder(), Qt::DescendingOrder);
    QSignalSpy resets(grid->listModel(), &QAbstractItemModel::modelReset);

    enter(p, Tea, "1", "25.5", "新华", "20");
    commands(p).Button_in->click();
    ASSERT_EQ(messages().last(), "进货登记成功！");
    const qint64 added = lastLineId();
    EXPECT_EQ(grid->rowCount(), 31);
    expectAsReload(p, "add");

    // An edit moves the line to its new place.
    const int row = grid->rowOf("id", added);
    ASSERT_GE(row, 0);
    p.DBGridEh1CellClick(row);
    entry(p).Edit_productcount->setText("3");
    commands(p).BtnEditRK->click();
    ASSERT_EQ(messages().last(), "修改成功！");
    expectAsReload(p, "edit");
    EXPECT_EQ(grid->currentRow(), grid->rowOf("id", added)); // the cursor goes with the line

    // A line deleted leaves the list and the sums.
    p.DBGridEh1CellClick(grid->rowOf("id", added));
    ui->answers.enqueue(true);
    commands(p).Button_del->click();
    ASSERT_EQ(messages().last(), "删除入库记录成功！");
    EXPECT_EQ(grid->rowCount(), 30);
    expectAsReload(p, "delete");
    EXPECT_EQ(resets.count(), 0); // none of the three ran the whole list again
}

TEST_F(PurchaseSavedTest, AfterASaveTheListSumsTheSignedTotalsAndKeepsItsColumns)
{
    // A return list with no rows yet takes its first line; the layout after a save is the
    // same for the first line and every later one.
    line("华润", 10, 30, 0);
    PurchasePage &p = openReturns();
    ListGrid *grid = list(p).DBGridEh1;
    ASSERT_EQ(grid->rowCount(), 0);
    QList<int> shownAfterFirst;
    for (const QString &quantity : {"2", "1"}) {
        enter(p, Tea, quantity, "3.333", "新华");
        commands(p).Button_in->click();
        ASSERT_EQ(messages().last(), "退货登记成功！");
        EXPECT_TRUE(grid->isColumnHidden(grid->column("退货合计")));
        EXPECT_TRUE(grid->isColumnHidden(grid->column("入库数量")));
        EXPECT_FALSE(grid->isColumnHidden(grid->column("合计")));
        if (shownAfterFirst.isEmpty())
            shownAfterFirst = grid->visibleColumns();
        else
            EXPECT_EQ(grid->visibleColumns(), shownAfterFirst);
    }
    EXPECT_EQ(grid->footerText(1), "全部采购退货记录合计");
    EXPECT_EQ(grid->footerText(grid->column("退货数量")), "3");
    EXPECT_EQ(grid->footerText(grid->column("合计")), "-10");   // -6.666 - 3.333, "#0.##"
    EXPECT_EQ(grid->footerText(grid->column("已付金额")), "-10");
    EXPECT_EQ(grid->footerText(grid->column("欠款金额")), "0");
    EXPECT_EQ(grid->footerText(grid->column("退货合计")), "");

    // Purchase mode: sums under quantity, total, paid and debt; total and debt in "#0.##".
    PurchasePage &purchases = openPage();
    ListGrid *bought = list(purchases).DBGridEh1;
    enter(purchases, Tea, "3", "0.333", "新华", "0.5");
    commands(purchases).Button_in->click();
    ASSERT_EQ(messages().last(), "进货登记成功！");
    EXPECT_EQ(bought->footerText(bought->column("进货数量")), "13");
    EXPECT_EQ(bought->footerText(bought->column("合计")), "31");     // 30 + 0.999
    EXPECT_EQ(bought->footerText(bought->column("已付金额")), "0.5");
    EXPECT_EQ(bought->footerText(bought->column("欠款金额")), "30.5"); // 30 + 0.499

    // An operator barred from purchase prices sees no signed total after a save either.
    addStaff("buyer", "采购员", {"rkright", "cgdjright"});
    PurchasePage &barred = openReturns("buyer");
    enter(barred, Tea, "1", "2", "新华");
    commands(barred).Button_in->click();
    ASSERT_EQ(messages().last(), "退货登记成功！");
    ListGrid *returned = list(barred).DBGridEh1;
    for (const char *field : {"退货单价", "退货合计", "已付金额", "欠款金额", "合计"})
        EXPECT_TRUE(returned->isColumnHidden(returned->column(field))) << field;
}

TEST_F(PurchaseSavedTest, AnEditedLinesPaidAmountFollowsItsNewTotalUnlessTypedAndTheLineKeepsItsGoods)
{
    const qint64 id = line("华润", 1, 100, 40);
    purchasing::repay({{id, Money6::fromDouble(30)}}, {QDate(2026, 12, 5), "超级用户", QString()});
    ASSERT_EQ(stored(id), QVariantList({1.0, 100.0, 100.0, 70.0, 30.0, QString("华润")}));
    PurchasePage &p = openPage();
    p.DBGridEh1CellClick(list(p).DBGridEh1->rowOf("id", id));
    EXPECT_EQ(entry(p).Edit_sumYF->text(), "70"); // as stored
    EXPECT_EQ(entry(p).cgqkje->text(), "30");

    // A new quantity: the paid box shows the new total, as for any purchase; the operator
    // types what was really paid before saving.
    entry(p).Edit_productcount->setText("2");
    EXPECT_EQ(entry(p).Edit_sum->text(), "200");
    EXPECT_EQ(entry(p).Edit_sumYF->text(), "200");
    EXPECT_EQ(entry(p).cgqkje->text(), "0");
    entry(p).Edit_sumYF->setText("70");
    EXPECT_EQ(entry(p).cgqkje->text(), "130");
    commands(p).BtnEditRK->click();
    ASSERT_EQ(messages().last(), "修改成功！");
    EXPECT_EQ(stored(id), QVariantList({2.0, 100.0, 200.0, 70.0, 130.0, QString("华润")}));

    // A new price saved as shown: paid in full.
    p.DBGridEh1CellClick(list(p).DBGridEh1->rowOf("id", id));
    EXPECT_EQ(entry(p).Edit_sumYF->text(), "70");
    entry(p).Edit_productmoney->setText("40");
    EXPECT_EQ(entry(p).Edit_sumYF->text(), "80");
    commands(p).BtnEditRK->click();
    ASSERT_EQ(messages().last(), "修改成功！");
    EXPECT_EQ(stored(id), QVariantList({2.0, 40.0, 80.0, 80.0, 0.0, QString("华润")}));

    // The supplier's debt and its repayment log agree: 100 bought, 40 paid at once, 30 repaid.
    EXPECT_EQ(db::scalar("SELECT sum(HKJE) FROM hkjl WHERE HDLX = '还供货商款'").toDouble(), 30.0);

    // The goods item is deleted from the catalogue; an edit of the price keeps its fields.
    const QVariantList goods = {"饮料", "清心绿茶", "500ML", Tea};
    db::exec("DELETE FROM spxx WHERE 商品编码 = ?", {Tea});
    p.DBGridEh1CellClick(list(p).DBGridEh1->rowOf("id", id));
    entry(p).Edit_productmoney->setText("90");
    commands(p).BtnEditRK->click();
    ASSERT_EQ(messages().last(), "修改成功！");
    QSqlQuery q = db::exec("SELECT 商品大类, 商品名称, 商品规格, 商品编码, 入库单价 FROM ypRk WHERE ID = ?", {id});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(QVariantList({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()}), goods);
    EXPECT_EQ(q.value(4).toDouble(), 90.0);
}

// A keystroke in the code box that finds nothing new repaints nothing of the page but the box
// itself: the labels and the spec box keep what they show, untouched, and nothing moves.
TEST_F(PurchaseSavedTest, KeystrokesThatChangeNothingRepaintOnlyTheCodeBox)
{
    PurchasePage &p = openPage();
    show();
    window->trigger("SBCgjhClick"); // the page in sight
    struct Counter : QObject {
        QWidget *page = nullptr, *box = nullptr;
        QStringList painted;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Paint && o->isWidgetType()) {
                auto *w = static_cast<QWidget *>(o);
                // The box repaints with the backgrounds of the widgets it stands on.
                if (page->isAncestorOf(w) && w != box && !box->isAncestorOf(w) && !w->isAncestorOf(box))
                    painted << w->objectName();
            }
            return false;
        }
    } counter;
    counter.page = &p;
    counter.box = entry(p).Com_number;
    const auto type = [&](const QString &text) {
        entry(p).Com_number->setEditText(text);
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    };
    type(Tea);
    ASSERT_EQ(entry(p).Com_product->text(), "清心绿茶");
    type("6");
    events::settle(); // the page settles after the goods went
    qApp->installEventFilter(&counter);
    for (const QString &text : {"69", "690", "6909"}) // no goods, as before
        type(text);
    EXPECT_EQ(counter.painted, QStringList()) << counter.painted.join(' ').toStdString();
    type(Tea); // goods found: the labels change
    EXPECT_TRUE(counter.painted.contains("Com_product")) << counter.painted.join(" ").toStdString();
    qApp->removeEventFilter(&counter);
}

// A line clicked in the list and saved with "修改" while its day is left as shown keeps its
// stored date as it is stored, a time with it; an edit of something else keeps it too. A day
// changed is the day stored.
TEST_F(PurchaseSavedTest, AnEditThatLeavesTheDayKeepsTheStoredDateAndTime)
{
    const auto row = [](qint64 id) { return rowAsText("ypRk", id); };
    const struct {
        bool ret;
        const char *date;
    } cases[] = {{false, "2026-12-03 10:00:00"}, {true, "2026-12-03 10:00:00"}, {false, "2026-12-03"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.ret ? "return " : "purchase ") + c.date);
        db::exec("DELETE FROM ypRk");
        const qint64 id = c.ret ? line("华润", -3, -30, -30, c.date) : line("华润", 3, 30, 10, c.date);
        const QStringList before = row(id);
        PurchasePage &p = c.ret ? openReturns() : openPage();
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(events::active(window.get()));
        ListGrid *g = list(p).DBGridEh1;
        const auto clickLine = [&] {
            const QRect cell = g->visualRect(g->model()->index(g->rowOf("id", id), g->column("供货商")));
            ASSERT_TRUE(cell.isValid());
            QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
            ASSERT_EQ(entry(p).Edit_Date->date(), QDate(2026, 12, 3));
        };
        const auto edit = [&] {
            ui->clear();
            QTest::mouseClick(commands(p).BtnEditRK, Qt::LeftButton);
            EXPECT_EQ(messages(), QStringList{"修改成功！"});
        };
        clickLine();
        edit();
        EXPECT_EQ(row(id), before);

        // Another note, the day as shown: the date stays as stored.
        clickLine();
        entry(p).memo_rk->setFocus();
        QTest::keyClicks(entry(p).memo_rk, "x");
        edit();
        EXPECT_EQ(db::scalar("SELECT 入库日期 || '|' || 备注 FROM ypRk WHERE ID = ?", {id}).toString(), QString(c.date) + "|x");

        // The day changed is the day stored.
        clickLine();
        entry(p).Edit_Date->setFocus();
        entry(p).Edit_Date->setDate(QDate(2026, 12, 5));
        edit();
        EXPECT_EQ(db::scalar("SELECT 入库日期 FROM ypRk WHERE ID = ?", {id}).toString(), "2026-12-05");
    }
}
