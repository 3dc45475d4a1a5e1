/*
 * Checks member levels at three points: the lookup of a level by points, the editor that adds or
 * changes a level, and the settings window that lists and deletes them. Scripts registered through
 * whenShown act as the operator: the test opens a dialog, the script fills its boxes and clicks,
 * and the test then compares the recorded messages with the table hydjsz. A script has to be
 * registered before the call that opens its window, and an answer queued before the click that
 * asks for it. Level names matter across tables, because members hold their level by name.
 */
#include "core/startup.h"
#include "members/UHYSZ.h"
#include "members/UHYSZXX.h"
#include "members/levels.h"
#include "membersfixture.h"
#include "ui_UHYSZ.h"
#include "ui_UHYSZXX.h"
#include "widgets/listgrid.h"

#include <QTabWidget>

namespace {

// Returns the first row whose level cell equals the name, or -1 when the list has none. The tests
// also use that -1 to prove that a deleted level has left the list.
int rowOf(const ListGrid *grid, const QString &level)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->value(r, "会员等级").toString() == level)
            return r;
    return -1;
}

// visualRect answers in viewport coordinates, so the click goes to the viewport and not to the
// grid itself. The row has to exist in the grid. With Qt::ControlModifier the clicked row joins
// the selection and becomes the current row.
void clickRow(ListGrid *grid, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QRect cell = grid->visualRect(grid->model()->index(row, grid->column("会员等级")));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, cell.center());
}

}

class LevelsTest : public MembersTest {
protected:
    // Opens the settings window on its level tab and works it with `script`.
    void levelTab(const std::function<void(TFrmhysz &)> &script)
    {
        // The script is stored first, since openSettings below is what shows the window and
        // thereby runs it. The tab is made current before the script, so that its grid is visible
        // and can take mouse clicks.
        whenShown<TFrmhysz>("TFrmhysz", [script](TFrmhysz &w) {
            w.form().pghysz->setCurrentWidget(w.form().spskntbsht1);
            script(w);
        });
        TFrmhysz::openSettings(true, false);
    }
};

TEST_F(LevelsTest, FirstLevelForPointsTakesTheFirstBandInTheOrderTheLevelsWereAdded)
{
    // Bounds belong to their band: 200 is still in the first one and 201 starts the next. 200000
    // lies in no band, which gives nullopt and not the highest level.
    const std::pair<double, std::optional<QString>> cases[] = {
        {0, "普通会员"}, // before 无卡客户, whose band 0..0 also holds it
        {200, "普通会员"},
        {201, "初级会员"},
        {5001, "贵宾会员"},
        {200000, std::nullopt},
    };
    for (const auto &[points, level] : cases)
        EXPECT_EQ(levels::FirstLevelForPoints(points), level) << points;
}

TEST_F(LevelsTest, TheLevelEditorChecksASaveInItsOrder)
{
    // Inserted past the editor, because 150 to 300 overlaps 普通会员 with its 0 to 200. With this row
    // present, a band check on an unchanged 普通会员 would refuse it, so the later case that alters
    // just the multiplier proves that the check is skipped.
    db::exec("INSERT INTO hydjsz (会员等级, 积分下限, 积分上限, 折扣率) VALUES ('重叠', 150, 300, 1)");
    const qint64 ordinary = value("SELECT ID FROM hydjsz WHERE 会员等级 = '普通会员'").toLongLong();
    const qint64 walkIn = value("SELECT ID FROM hydjsz WHERE 会员等级 = '无卡客户'").toLongLong();
    struct Case {
        const char *what;
        std::optional<qint64> edit; // the level edited, or an add
        QString name, low, high, rate;
        QString message;            // empty: saved
        QString nameAfter;
        QString lowAfter = {}; // checked when given: an empty bound becomes "0"
    };
    // The order of the cases counts, as they share one table. 钻石 is saved by the case with 100001
    // to 999999. The minus cases after it reuse that name and still get the number messages, which
    // shows that the numbers are checked before the name in use.
    const Case cases[] = {
        {"walk-in is never edited", walkIn, "无卡客户", "0", "0", "0.9", "无卡客户为系统默认，不能修改", "无卡客户"},
        {"walk-in is never added", {}, "无卡客户", "1", "2", "1", "无卡客户系统已经存在", ""},
        {"a name is needed", {}, "  ", "1", "2", "1", "会员卡级别不能为空！", "  "},
        {"lower bound", {}, "钻石", "1x", "2", "1", "积分区间（下）输入有误,应为数字！", "钻石"},
        {"upper bound", {}, "钻石", " ", "2x", "", "积分区间（上）输入有误,应为数字！", "钻石", "0"},
        {"multiplier", {}, "钻石", "200001", "300000", "abc", "折扣率输入有误,应为数字！", "钻石"},
        {"multiplier above 1", {}, "钻石", "200001", "300000", "1.5", "折扣请输入0至1之间的小数 如0.6，0.85等", "钻石"},
        {"multiplier 0", {}, "钻石", "200001", "300000", "0", "折扣请输入0至1之间的小数 如0.6，0.85等", "钻石"},
        {"name in use", {}, "初级会员", "200001", "300000", "1", "该会员等级已被使用,请重新输入另外一个会员等级", "初级会员"},
        {"rename onto another level", ordinary, "初级会员", "0", "200", "1", "该会员等级已被使用,请重新输入另外一个会员等级", "初级会员"},
        {"bounds swapped", {}, "钻石", "500", "200", "1", "积分区间第1格子录入数据应小于第2格子录入的数据，请调换位置重新输入！", "钻石"},
        {"shared end point", {}, "钻石", "100000", "200000", "1", "其他已登记的积分区间已经包含了您新录入的积分区间，请重新输入！", "钻石"},
        {"0 to 0 beside other levels", {}, "钻石", "0", "0", "1", "该积分区间已经存在，请输入新的积分区间！", "钻石"},
        {"only the multiplier changed: no band check", ordinary, "普通会员", "0", "200", "0.98", "", "普通会员"},
        {"a band that holds another one whole", {}, "钻石", "100001", "999999", "0.7", "", "钻石"},
        {"a minus in the lower bound", {}, "钻石", "-50", "100", "1", "积分区间（下）输入有误,应为数字！", "钻石"},
        {"a minus in the upper bound", {}, "钻石", "0", "-1", "1", "积分区间（上）输入有误,应为数字！", "钻石"},
        {"a minus in the multiplier", {}, "钻石", "200001", "300000", "-0.5", "折扣请输入0至1之间的小数 如0.6，0.85等", "钻石"},
    };
    for (const Case &c : cases) {
        // Drops the messages of the previous case, so the comparisons below see those of this save
        // alone.
        ui->clear();
        whenShown<TFrmHYDJSZXX>("TFrmHYDJSZXX", [&c](TFrmHYDJSZXX &d) {
            d.form().edhykjb->setText(c.name);
            // The numbers come as a paste does, past the keys that keep a minus out.
            paste(d.form().edjfqjx, c.low);
            paste(d.form().Edjfqjs, c.high);
            paste(d.form().Edzkl, c.rate);
            d.form().sbok->click();
            // The boxes are read inside the script, right after the click. Adding the walk-in
            // level empties the name box, while the other refusals leave the name as typed.
            EXPECT_EQ(d.form().edhykjb->text(), c.nameAfter) << c.what;
            if (!c.lowAfter.isEmpty())
                EXPECT_EQ(d.form().edjfqjx->text(), c.lowAfter) << c.what;
        });
        const int before = count("SELECT count(*) FROM hydjsz");
        const bool saved = c.edit ? TFrmHYDJSZXX::editLevel(*c.edit) : TFrmHYDJSZXX::addLevel();
        EXPECT_EQ(saved, c.message.isEmpty()) << c.what;
        if (c.message.isEmpty()) {
            EXPECT_EQ(messages(), QStringList{c.edit ? "修改成功！" : "增加成功！"}) << c.what;
            // An add leaves one more row and an edit the same number; a refusal, below, must not
            // change the number either.
            EXPECT_EQ(count("SELECT count(*) FROM hydjsz"), before + (c.edit ? 0 : 1)) << c.what;
        } else {
            EXPECT_EQ(messages(), QStringList{c.message}) << c.what;
            EXPECT_EQ(count("SELECT count(*) FROM hydjsz"), before) << c.what;
        }
    }
    // Read after all the cases: the two saves reached the table, and no later refusal overwrote
    // them.
    EXPECT_EQ(value("SELECT 折扣率 FROM hydjsz WHERE 会员等级 = '普通会员'").toDouble(), 0.98);
    EXPECT_EQ(value("SELECT 积分上限 FROM hydjsz WHERE 会员等级 = '钻石'").toDouble(), 999999.0);
}

TEST_F(LevelsTest, ANameInUseIsAPlainNoticeUnderTheProgramTitle)
{
    whenShown<TFrmHYDJSZXX>("TFrmHYDJSZXX", [](TFrmHYDJSZXX &d) {
        d.form().edhykjb->setText("贵宾会员");
        d.form().sbok->click();
    });
    EXPECT_FALSE(TFrmHYDJSZXX::addLevel());
    // The first entry is the editor and the second the notice, hence index 1 below. The ASSERT
    // stops the test before that index is read from a shorter list.
    ASSERT_EQ(ui->shown.size(), 2);
    EXPECT_EQ(ui->shown[1].caption, startup::programTitle());
}

TEST_F(LevelsTest, LeavingTheMultiplierForAnotherFieldChecksIt)
{
    whenShown<TFrmHYDJSZXX>("TFrmHYDJSZXX", [](TFrmHYDJSZXX &d) {
        // Four values give three messages: 0 and 1.5 are out of range, the empty text gets a
        // wording of its own, and 1 passes in silence because the upper limit is allowed.
        for (const char *rate : {"0", "1.5", "", "1"}) {
            d.form().Edzkl->setFocus();
            d.form().Edzkl->setText(rate);
            // Moving the focus away is what starts the check, with no click on save. The events
            // are processed within each round, so that a value is judged before the next one
            // replaces it.
            d.form().edjfqjx->setFocus();
            QApplication::processEvents();
        }
    });
    TFrmHYDJSZXX::addLevel();
    EXPECT_EQ(messages(), QStringList({"折扣请输入0至1之间的小数 如0.6，0.85等", "折扣请输入0至1之间的小数 如0.6，0.85等",
                                       "折扣输入有误,应为合法的数字值"}));
}

TEST_F(LevelsTest, ARenamedLevelIsCarriedIntoItsMembers)
{
    levelTab([this](TFrmhysz &w) {
        ListGrid *grid = w.form().DBGridEh1;
        // Nothing is selected yet, so there is no level to edit; the click on a row below comes
        // before the use of this button.
        EXPECT_FALSE(w.form().btnEDITDJ->isEnabled());
        EXPECT_TRUE(grid->isColumnHidden(grid->column("ID")));
        EXPECT_EQ(grid->value(0, "折扣率").toDouble(), 1.0); // highest multiplier first
        clickRow(grid, rowOf(grid, "普通会员"));
        // The editor opens from within the settings window, so its script is registered inside the
        // outer one and before the button is clicked.
        whenShown<TFrmHYDJSZXX>("TFrmHYDJSZXX", [](TFrmHYDJSZXX &d) {
            EXPECT_EQ(d.form().edhykjb->text(), "普通会员");
            EXPECT_EQ(d.form().Edjfqjs->text(), "200");
            d.form().edhykjb->setText("白银会员");
            d.form().sbok->click();
        });
        w.form().btnEDITDJ->click();
        EXPECT_NE(rowOf(grid, "白银会员"), -1); // the list shows the change
    });
    EXPECT_EQ(messages(), QStringList{"修改成功！"});
    // HYXX stores the name of the level and not its ID. Without this update member 001 would keep
    // a name that no level has any more.
    EXPECT_EQ(value("SELECT PeoHYdj FROM HYXX WHERE PeoHYcode = '001'").toString(), "白银会员");
}

TEST_F(LevelsTest, ADeleteChecksEverySelectedLevelAndRefusesTheWholeDelete)
{
    // Two levels without members, with bands of their own above the others, so that they can be
    // deleted together at the end.
    db::exec("INSERT INTO hydjsz (会员等级, 积分下限, 积分上限, 折扣率) VALUES ('甲', 200001, 300000, 1), ('乙', 300001, 400000, 1)");
    levelTab([this](TFrmhysz &w) {
        ListGrid *grid = w.form().DBGridEh1;
        // 普通会员 is held by member 001; the current row 甲 is not.
        clickRow(grid, rowOf(grid, "普通会员"));
        clickRow(grid, rowOf(grid, "甲"), Qt::ControlModifier);
        w.form().btnDELDJ->click();
        clickRow(grid, rowOf(grid, "无卡客户"));
        clickRow(grid, rowOf(grid, "乙"), Qt::ControlModifier);
        w.form().btnDELDJ->click();
        // Both mixed selections were refused whole: 甲 and 乙 could have gone, yet all 8 rows
        // remain.
        EXPECT_EQ(count("SELECT count(*) FROM hydjsz"), 8);

        clickRow(grid, rowOf(grid, "甲"));
        clickRow(grid, rowOf(grid, "乙"), Qt::ControlModifier);
        // The confirmation takes this answer. The two refusals above needed none, because they
        // come before the question is asked.
        ui->answers.enqueue(true);
        w.form().btnDELDJ->click();
        EXPECT_EQ(rowOf(grid, "甲"), -1);
        // The reloaded list has no selection, so the delete button is disabled again.
        EXPECT_FALSE(w.form().btnDELDJ->isEnabled());
    });
    // mid(1) skips the entry of the settings window itself and leaves the two refusals and the
    // question, which names the number of selected rows.
    EXPECT_EQ(ui->texts().mid(1), QStringList({"该会员等级已有会员在使用，不能删除", "该等级为系统默认，不能删除",
                                               "您确定要删除选中的这2条记录吗？！"}));
    EXPECT_EQ(count("SELECT count(*) FROM hydjsz"), 6);
}

TEST_F(LevelsTest, TheSettingsWindowOpensWithAllTabsOrForGiftsOnly)
{
    // A false first argument means the right is missing: the call returns Rejected with a notice
    // and the window is not shown.
    EXPECT_EQ(TFrmhysz::openSettings(false, true), QDialog::Rejected);
    EXPECT_EQ(messages(), QStringList{"对不起，您无此权限"});
    EXPECT_EQ(dialogsShown("TFrmhysz"), 0);

    const auto visibleTabs = [](const TFrmhysz &w) {
        QStringList out;
        // count() includes hidden tabs, so each tab is asked for its visibility.
        for (int i = 0; i < w.form().pghysz->count(); ++i)
            if (w.form().pghysz->isTabVisible(i))
                out << w.form().pghysz->tabText(i);
        return out;
    };
    whenShown<TFrmhysz>("TFrmhysz", [&](TFrmhysz &w) {
        EXPECT_EQ(w.windowTitle(), "会员设置");
        EXPECT_EQ(w.form().pghysz->currentWidget(), w.form().spskntbsht2);
        EXPECT_EQ(visibleTabs(w), QStringList({"会员等级设置", "会员积分设置", "积分换赠品", "固定价格销售商品设置"}));
        EXPECT_TRUE(w.CanEditGoods);
    });
    TFrmhysz::openSettings(true, true);
    whenShown<TFrmhysz>("TFrmhysz", [&](TFrmhysz &w) {
        EXPECT_EQ(w.windowTitle(), "赠品设置");
        EXPECT_EQ(visibleTabs(w), QStringList{"积分换赠品"});
        EXPECT_FALSE(w.CanEditGoods);
    });
    TFrmhysz::openGifts(false);
    // Opened after the gift view, the window has its four tabs again: hiding them for gifts does
    // not carry over to the next opening.
    whenShown<TFrmhysz>("TFrmhysz", [&](TFrmhysz &w) { EXPECT_EQ(visibleTabs(w).size(), 4); });
    TFrmhysz::openSettings(true, false);
}
