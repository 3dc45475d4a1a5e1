// The item window "活动管理" and the item editor "活动名称".
#include "sales/statisticsfixture.h"

#include "sales/Uhdlx.h"
#include "sales/Uhdmc.h"
#include "platform/errors.h"
#include "sales/activityitems.h"
#include "widgets/textlimit.h"
#include "ui_Uhdlx.h"
#include "ui_Uhdmc.h"
#include "support/paste.h"
#include "widgets/listgrid.h"

#include <QPlainTextEdit>

namespace {

// Finds the node of a type among the direct children of the first top-level node; deeper levels
// are not searched. Returns null when no child has that text.
QTreeWidgetItem *typeNode(const TFrmHdlx &w, const QString &type)
{
    QTreeWidgetItem *root = w.form().TreeView1->topLevelItem(0);
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->text(0) == type)
            return root->child(i);
    return nullptr;
}

// Looks the item up by its shown name; the tests take 0 or more as found. The number holds only
// until the list is filtered or loaded again.
int rowNamed(const ListGrid *grid, const QString &name) { return grid->rowOf(QStringLiteral("活动名称"), name); }

}

class ActivityItemsTest : public StatisticsTest {
protected:
    // Opens the program and returns the item window kept in instances, so the tests do not own it.
    // The result of editor(), the TFrmHdmc, is not needed here and is dropped.
    TFrmHdlx &items()
    {
        open();
        TFrmHdlx::editor();
        return instances::get<TFrmHdlx>();
    }
};

TEST_F(ActivityItemsTest, ListsTheSeedItemsByTypeAndByName)
{
    TFrmHdlx &w = items();
    ListGrid *grid = w.form().DBGridEh7;
    EXPECT_EQ(grid->rowCount(), 13);
    EXPECT_TRUE(grid->isColumnHidden(0));
    w.form().TreeView1->setCurrentItem(typeNode(w, QStringLiteral("经营支出")));
    EXPECT_EQ(grid->rowCount(), 5);
    // The name filter works within the chosen type and matches anywhere in the name: of the 5
    // items of this type, only 员工工资 contains the text.
    w.form().Edbh->setText(QStringLiteral("工资"));
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->value(0, QStringLiteral("活动名称")).toString(), QStringLiteral("员工工资"));
    w.form().Edbh->setText(QStringLiteral("%"));
    EXPECT_EQ(grid->rowCount(), 0); // a wildcard is a plain character
}

TEST_F(ActivityItemsTest, AddProposesATypeAndRefusesADuplicateName)
{
    TFrmHdlx &w = items();
    // The root node stands for no single type, so the type the editor shows next is its own
    // proposal.
    w.form().TreeView1->setCurrentItem(w.form().TreeView1->topLevelItem(0));
    int shown = 0;
    // Registered before the click, because the editor runs while the click is being handled. The
    // value returned at the end is what the dialog reports to its caller.
    ui->dialogs[QStringLiteral("FrmHdmc")] = [&](QDialog &d) {
        auto &e = static_cast<TFrmHdmc &>(d);
        ++shown;
        EXPECT_EQ(e.form().Com_productClass->text(), QStringLiteral("经营支出"));
        EXPECT_EQ(e.form().Com_product->text(), QString());
        // 房租 is one of the seed items, so saving it as new has to be refused: the name box is
        // emptied and the editor does not close.
        e.form().Com_product->setText(QStringLiteral("房租"));
        e.form().btnSave->click();
        EXPECT_EQ(ui->lastText(), QStringLiteral("该活动名称已存在！"));
        EXPECT_EQ(e.form().Com_product->text(), QString());
        EXPECT_EQ(e.result(), 0); // still open
        e.form().Com_product->setText(QStringLiteral("网费"));
        e.form().memo_rk->setPlainText(QStringLiteral("宽带"));
        e.form().btnSave->click();
        return e.result();
    };
    w.form().btnadd->click();
    // The checks inside the lambda run only if the editor was shown; the counter makes sure that
    // it was, and just once.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(ui->lastText(), QStringLiteral("活动登记成功！"));
    EXPECT_EQ(db::count(QStringLiteral("SELECT 1 FROM hdmc WHERE 活动名称 = '网费' AND 活动类型 = '经营支出' AND 备注 = '宽带'")), 1);
    // The new item is in the list without the window being opened again.
    EXPECT_GE(rowNamed(w.form().DBGridEh7, QStringLiteral("网费")), 0);
}

TEST_F(ActivityItemsTest, EditRewritesTheClickedItemEvenAfterTheListMoved)
{
    TFrmHdlx &w = items();
    ListGrid *grid = w.form().DBGridEh7;
    const int rent = rowNamed(grid, QStringLiteral("房租"));
    ASSERT_GE(rent, 0);
    // The id is kept before the list changes, since the row number means another item afterwards.
    const qint64 rentId = grid->value(rent, QStringLiteral("id")).toLongLong();
    // The signal is emitted directly in place of a mouse click; it is what makes the window
    // remember the item and enable the edit button.
    Q_EMIT grid->rowClicked(rent);
    EXPECT_TRUE(w.form().btnedit->isEnabled());
    w.form().Edbh->setText(QStringLiteral("工资")); // the list now holds another item only
    ui->dialogs[QStringLiteral("FrmHdmc")] = [&](QDialog &d) {
        auto &e = static_cast<TFrmHdmc &>(d);
        EXPECT_EQ(e.form().Com_product->text(), QStringLiteral("房租"));
        e.form().Com_product->setText(QStringLiteral("店租"));
        e.form().btnSave->click();
        return e.result();
    };
    w.form().btnedit->click();
    EXPECT_EQ(ui->lastText(), QStringLiteral("活动修改成功！"));
    // Looked up by the id taken at the start: the clicked item was renamed, though it was no
    // longer in the list.
    EXPECT_EQ(db::scalar(QStringLiteral("SELECT 活动名称 FROM hdmc WHERE id = ?"), {rentId}).toString(), QStringLiteral("店租"));
    // The item that was in the list at the time keeps its name.
    EXPECT_EQ(db::count(QStringLiteral("SELECT 1 FROM hdmc WHERE 活动名称 = '员工工资'")), 1);
}

TEST_F(ActivityItemsTest, TextsLongerThanTheTableHoldsAreRefused)
{
    TFrmHdlx &w = items();
    // The boxes take no more.
    const TFrmHdmc &e = TFrmHdlx::editor();
    EXPECT_EQ(textlimit::limitOf(w.form().Edbh), 10);
    EXPECT_EQ(textlimit::limitOf(e.form().Com_product), 20);
    e.form().memo_rk->clear();
    // A paste of 60 characters over a limit of 50 is refused as a whole, not cut to fit, so the
    // box stays empty. The limit counts characters, not bytes.
    pasteInto(e.form().memo_rk, QString(60, QChar(0x5b57)));
    EXPECT_EQ(e.form().memo_rk->toPlainText(), QString());
    EXPECT_EQ(ui->lastText(), QStringLiteral("备注不能超过50个字！"));
    // The rule checks anyway.
    for (const auto &[name, note] : {std::pair{QString(21, QChar(0x5b57)), QString()}, std::pair{QStringLiteral("广告费"), QString(51, QChar(0x5b57))}}) {
        // Each pair breaks one limit by one character: a name of 21, then a note of 51 under a
        // valid name. Calling add() directly goes past the boxes, so only the rule itself can stop
        // it; if it returns, the line after it fails the test.
        try {
            activityitems::add(QStringLiteral("经营支出"), name, note);
            ADD_FAILURE() << "accepted";
        } catch (const AppError &error) {
            EXPECT_EQ(error.text(), QStringLiteral("数据处理失败！"));
        }
    }
    // Still the 13 seed items, so neither attempt left a row behind.
    EXPECT_EQ(db::count(QStringLiteral("SELECT 1 FROM hdmc")), 13);
}

TEST_F(ActivityItemsTest, DeleteAsksWithTheCountOfSelectedRows)
{
    TFrmHdlx &w = items();
    ListGrid *grid = w.form().DBGridEh7;
    // Drops the texts shown so far, so the next check sees only what the disabled button does.
    ui->clear();
    w.form().BtnDel->click(); // disabled: nothing
    EXPECT_TRUE(ui->texts().isEmpty());
    Q_EMIT grid->rowClicked(0);
    // The first call starts a new selection and the second adds to it, which gives the 2 rows
    // named in the question.
    grid->selectRow(0, false);
    grid->selectRow(1, true);
    // The answer is queued before the click, because the question is asked and answered within it.
    ui->answers.enqueue(true);
    w.form().BtnDel->click();
    EXPECT_TRUE(ui->texts().contains(QStringLiteral("您确定要删除选中的这2条记录吗？！")));
    EXPECT_EQ(ui->lastText(), QStringLiteral("删除记录成功！"));
    // Two of the 13 seed items are gone, and the list shows the same number.
    EXPECT_EQ(db::count(QStringLiteral("SELECT 1 FROM hdmc")), 11);
    EXPECT_EQ(grid->rowCount(), 11);
    // After the deletion no row counts as clicked, so the button needs a new click on a row first.
    EXPECT_FALSE(w.form().BtnDel->isEnabled());
}

TEST_F(ActivityItemsTest, PickCountsOnlyForTheShowingItWasMadeIn)
{
    TFrmHdlx &w = items();
    // Set before show(), so that the window is already in select mode when it appears.
    w.SelectMode = true;
    w.show();
    ListGrid *grid = w.form().DBGridEh7;
    Q_EMIT grid->rowDoubleClicked(rowNamed(grid, QStringLiteral("水电费")));
    EXPECT_EQ(w.PickedName, QStringLiteral("水电费"));
    EXPECT_EQ(w.PickedType, QStringLiteral("经营支出"));
    // Hiding and showing again begins a new choice: the picked name and the current id are both
    // emptied, so a caller cannot receive the pick of an earlier showing.
    w.hide();
    w.show();
    EXPECT_TRUE(w.PickedName.isEmpty());
    EXPECT_TRUE(w.CurrentId.isEmpty());
    // Confirming without a pick brings a message instead of handing over an empty name.
    w.form().BtnSelSP->click();
    EXPECT_EQ(ui->lastText(), QStringLiteral("你尚未在下表中选择某一活动。"));
    w.hide();
}
