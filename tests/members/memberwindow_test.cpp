/*
 * Works the member management window as a user would and checks the lists, the messages and the
 * stored rows afterwards. Each test places a script for every window it expects, then opens the
 * member window, either for management or to pick a member. Inside the script, rows are looked up
 * by card or level name, clicked through a helper, and followed by a command button. Messages and
 * questions are recorded in order, so the tests also pin down which refusal or confirmation came
 * from which step.
 */
#include "members/UHYGL.h"
#include "members/UHYSZXX.h"
#include "members/UHYXX.h"
#include "membersfixture.h"
#include "ui_UHYGL.h"
#include "ui_UHYSZXX.h"
#include "ui_UHYXX.h"
#include "widgets/listgrid.h"

#include <QComboBox>
#include <QAction>
#include <QTabWidget>
#include <QToolButton>

// Adds two members to the seeded 000 and 001. 002 is the one whose name contains "张", and 003 is
// the one holder of 贵宾会员, so a search or a level click singles out one row.
class MemberWindowTest : public MembersTest {
protected:
    void SetUp() override
    {
        MembersTest::SetUp();
        addMember("002", "张小二", "普通会员", "13700000002");
        addMember("003", "王三", "贵宾会员");
    }
    // Member management as the main window opens it, worked by `script` while shown.
    int manage(const std::function<void(TFrmHYGL &)> &script, bool noEditDelete = false, bool canMemberSettings = true)
    {
        whenShown<TFrmHYGL>("TFrmHYGL", script);
        // The defaults describe an operator with full rights; a test takes away one right at a
        // time.
        TFrmHYGL::ManagementOptions o;
        o.canMemberSettings = canMemberSettings;
        o.noEditDelete = noEditDelete;
        o.operatorName = "小王";
        return TFrmHYGL::openManagement(o);
    }
    static QStringList cards(const TFrmHYGL &w)
    {
        QStringList out;
        const ListGrid *grid = w.form().DBGridEh5;
        for (int r = 0; r < grid->rowCount(); ++r)
            out << grid->value(r, "会员卡号").toString();
        return out;
    }
    // Gives -1 for a card that is not listed. Rows are looked up anew at each use because
    // searches, level clicks and deletions change their numbers.
    static int rowOf(const TFrmHYGL &w, const QString &card) { return int(cards(w).indexOf(card)); }
    static void click(ListGrid *grid, int row)
    {
        // The row is selected before the signal goes out, so that whatever answers the click
        // already finds it as the selection.
        grid->selectRow(row, false);
        Q_EMIT grid->rowClicked(row);
    }
};

// Follows the member list through searches and a level click, then adds a member while that level
// is chosen. The search text reaches past the name, to the mobile and the address.
TEST_F(MemberWindowTest, SearchLevelsAndTheLevelANewMemberStartsWith)
{
    manage([this](TFrmHYGL &w) {
        const auto &f = w.form();
        EXPECT_EQ(w.windowTitle(), "会员管理");
        EXPECT_TRUE(f.pnlhy->isVisible());
        EXPECT_EQ(cards(w), QStringList({"000", "001", "002", "003"}));
        EXPECT_FALSE(f.DBGridEh5->isColumnHidden(f.DBGridEh5->column("储值金额")));
        EXPECT_EQ(f.DBGridEh5->column("会员密码"), -1); // passwords never come into the list

        type(f.EdHY, "张");
        EXPECT_EQ(cards(w), QStringList{"002"});
        retype(f.EdHY, "137");
        EXPECT_EQ(cards(w), QStringList{"002"}); // the mobile
        retype(f.EdHY, "幸福路");
        EXPECT_EQ(cards(w), QStringList{"001"}); // the address
        retype(f.EdHY, "%");
        EXPECT_TRUE(cards(w).isEmpty()); // typed wildcards are plain characters
        f.EdHY->clear();
        EXPECT_EQ(cards(w).size(), 4);

        // A level lists its members and is the level an added member starts with.
        const int vip = [&] {
            for (int r = 0; r < f.DBGridEh1->rowCount(); ++r)
                if (f.DBGridEh1->value(r, "会员等级").toString() == "贵宾会员")
                    return r;
            // Would be returned if no level had that name, and the checks after the click would
            // then fail.
            return -1;
        }();
        click(f.DBGridEh1, vip);
        EXPECT_EQ(cards(w), QStringList{"003"});
        // The commands follow the list clicked last: a level row enables level editing and
        // switches member editing off.
        EXPECT_TRUE(f.Btneditdj->isEnabled());
        EXPECT_FALSE(f.btnEDITHY->isEnabled());
        // Placed before the button is pressed, since the editor opens and closes within that
        // click.
        whenShown<TFrmHYXX>("TFrmHYXX", [](TFrmHYXX &e) {
            EXPECT_EQ(e.form().PeoHYdj->currentText(), "贵宾会员");
            EXPECT_EQ(e.form().PeoHYjf->text(), "0");
            e.form().PeoHYcode->setText("004");
            e.form().PeoHYname->setText("赵四");
            e.form().btnsave->click();
        });
        f.BTNADDHY->click();
        EXPECT_EQ(cards(w).size(), 5); // all members listed again
    });
    EXPECT_EQ(value("SELECT PeoHYdj FROM HYXX WHERE PeoHYcode = '004'").toString(), "贵宾会员");
    EXPECT_EQ(messages(), QStringList{"会员增加成功！"});
}

// The history must outlive the member: the recharge of 002 is still counted after 002 itself is
// gone.
TEST_F(MemberWindowTest, DeletingAskTheCountSkipsTheWalkInCustomerAndKeepsTheHistory)
{
    db::exec("INSERT INTO hycz (会员卡号, 充值金额) VALUES ('002', 10)");
    manage([this](TFrmHYGL &w) {
        ListGrid *grid = w.form().DBGridEh5;
        click(grid, rowOf(w, "000"));
        w.form().BTNDELHY->click(); // the walk-in customer alone
        // Extends the selection, so 000 stays in it. Three rows are selected, but the question
        // speaks of 2, because the walk-in customer is taken out first.
        grid->selectRow(rowOf(w, "001"), true);
        grid->selectRow(rowOf(w, "002"), true);
        ui->answers.enqueue(false);
        w.form().BTNDELHY->click(); // asked, answered No
        ui->answers.enqueue(true);
        // Nothing is selected again after the No, so the same question with the same count shows
        // that refusing keeps the selection.
        w.form().BTNDELHY->click();
        EXPECT_EQ(cards(w), QStringList({"000", "003"}));
        EXPECT_FALSE(w.form().BTNDELHY->isEnabled());
    });
    const QString walkIn = "会员卡号为“000”，会员名称为“无卡客户”的会员为系统默认,不能删除 ！";
    // In order: the window's name, the notice for 000 alone, the notice and question answered No,
    // then the notice, the question and the success message. 000 alone brings no question, as
    // nothing is left to delete.
    EXPECT_EQ(ui->texts(), QStringList({"TFrmHYGL", walkIn, walkIn, "您确定要删除选中的这2条记录吗？！", walkIn,
                                        "您确定要删除选中的这2条记录吗？！", "删除记录成功！"}));
    EXPECT_EQ(count("SELECT count(*) FROM HYXX"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM hycz WHERE 会员卡号 = '002'"), 1);
}

TEST_F(MemberWindowTest, EditingIsRefusedForTheWalkInCustomerAndWithoutTheRight)
{
    // Without the right to edit, a double click and the delete button are each refused, which
    // gives the two equal messages below.
    manage(
        [this](TFrmHYGL &w) {
            click(w.form().DBGridEh5, rowOf(w, "002"));
            Q_EMIT w.form().DBGridEh5->rowDoubleClicked(rowOf(w, "002"));
            w.form().BTNDELHY->click();
        },
        true);
    EXPECT_EQ(messages(), QStringList({"您无此权限。", "您无此权限。"}));
    EXPECT_EQ(dialogsShown("TFrmHYXX"), 0);

    // Clears the refusals and the shown windows, so the second half is judged by itself.
    ui->clear();
    whenShown<TFrmHYXX>("TFrmHYXX", [](TFrmHYXX &e) {
        e.form().EdPeoTel->setText("0571-888");
        e.form().btnsave->click();
    });
    manage([this](TFrmHYGL &w) {
        click(w.form().DBGridEh5, rowOf(w, "000"));
        w.form().btnEDITHY->click();
        // The signal names the row of 002 while 000 was the row clicked last. The member edited
        // has to be the one double-clicked, or the refusal for 000 would come again.
        Q_EMIT w.form().DBGridEh5->rowDoubleClicked(rowOf(w, "002"));
        // After saving, the list shows the new number and its current row is still the edited
        // member.
        EXPECT_EQ(w.form().DBGridEh5->currentValue("联系电话").toString(), "0571-888");
        EXPECT_TRUE(w.form().btnEDITHY->isEnabled());
    });
    EXPECT_EQ(messages(), QStringList({"该会员为系统默认,不能修改 ！", "会员修改成功！"}));
}

// The same double click that opens the editor in management here ends the window and hands the
// card back.
TEST_F(MemberWindowTest, PickModeClosesOnADoubleClickAndHidesTheManagementCommands)
{
    whenShown<TFrmHYGL>("TFrmHYGL", [this](TFrmHYGL &w) {
        const auto &f = w.form();
        EXPECT_FALSE(f.pnlhy->isVisible());
        EXPECT_FALSE(f.BTNDELHY->isVisible());
        EXPECT_FALSE(f.bthydy->isVisible());
        EXPECT_TRUE(f.BTNADDHY->isVisible());
        EXPECT_TRUE(f.Btnxzhy->isVisible());
        click(f.DBGridEh5, rowOf(w, "003"));
        Q_EMIT f.DBGridEh5->rowDoubleClicked(rowOf(w, "003"));
    });
    EXPECT_EQ(TFrmHYGL::pickMember("小王"), "003");
    EXPECT_EQ(dialogsShown("TFrmHYXX"), 0);
    // Closed without OK: nothing picked.
    whenShown<TFrmHYGL>("TFrmHYGL", [](TFrmHYGL &w) { w.form().SBCANCEL->click(); });
    // Leaving without a choice gives no value at all, which a caller can tell apart from an empty
    // card.
    EXPECT_EQ(TFrmHYGL::pickMember("小王"), std::nullopt);
}

TEST_F(MemberWindowTest, LevelCommandsNeedTheMemberSettingsRightAndHeldLevelsStay)
{
    // The last argument withholds the member settings right. Clicking a level stays allowed; the
    // double click and the add button bring one refusal each.
    manage(
        [this](TFrmHYGL &w) {
            click(w.form().DBGridEh1, 0);
            Q_EMIT w.form().DBGridEh1->rowDoubleClicked(0);
            w.form().Btnadddj->click();
        },
        false, false);
    EXPECT_EQ(messages(), QStringList({"对不起，您无此权限", "对不起，您无此权限"}));
    EXPECT_EQ(dialogsShown("TFrmHYDJSZXX"), 0);

    ui->clear();
    manage([this](TFrmHYGL &w) {
        ListGrid *levels = w.form().DBGridEh1;
        type(w.form().EdHY, "张"); // the list shows 002 only; 贵宾会员 is held by 003 all the same
        // Two different reasons to refuse: the first level has a member, the second is built in.
        // Neither deletion reaches the table, so all six levels remain.
        for (const char *name : {"贵宾会员", "无卡客户"}) {
            for (int r = 0; r < levels->rowCount(); ++r)
                if (levels->value(r, "会员等级").toString() == name)
                    click(levels, r);
            w.form().Btndeldj->click();
        }
    });
    EXPECT_EQ(messages(), QStringList({"该会员等级已有会员在使用，不能删除", "该等级为系统默认，不能删除"}));
    EXPECT_EQ(count("SELECT count(*) FROM hydjsz"), 6);
}

// A right click on a level row makes it current, so the context menu's commands act on it.
TEST_F(MemberWindowTest, TheLevelMenuActsOnTheRightClickedRow)
{
    QString edited;
    // Reads the level name and changes nothing, so the dialog ends with its own result and no
    // level is saved.
    whenShown<TFrmHYDJSZXX>("TFrmHYDJSZXX", [&](TFrmHYDJSZXX &d) { edited = d.form().edhykjb->text(); });
    manage([&](TFrmHYGL &w) {
        ListGrid *levels = w.form().DBGridEh1;
        // Sends a real mouse press instead of emitting a signal, because the behaviour tested is
        // how the grid itself treats the right button.
        const auto rightClick = [levels](const char *name) {
            for (int r = 0; r < levels->rowCount(); ++r)
                if (levels->value(r, "会员等级").toString() == QString::fromUtf8(name)) {
                    // visualRect gives viewport coordinates, so the click goes to the viewport and
                    // not to the grid around it.
                    const QRect cell = levels->visualRect(levels->model()->index(r, levels->column("会员等级")));
                    QTest::mouseClick(levels->viewport(), Qt::RightButton, {}, cell.center());
                    return;
                }
            // FAIL() needs a function returning void and leaves just this lambda; the script goes
            // on after it.
            FAIL() << name;
        };
        rightClick("贵宾会员");
        EXPECT_EQ(levels->currentValue("会员等级").toString(), "贵宾会员");
        EXPECT_EQ(cards(w), QStringList{"003"}); // its members, as a click shows them
        // Triggers the menu's action directly; the level it edits comes from the row made current
        // by the right click.
        w.form().PopEditdj->trigger();
        EXPECT_EQ(edited, "贵宾会员");
        rightClick("无卡客户");
        w.form().PopDeldj->trigger();
    });
    EXPECT_EQ(messages(), QStringList{"该等级为系统默认，不能删除"});
}
