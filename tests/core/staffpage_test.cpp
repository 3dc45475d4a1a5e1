/*
 * Drives the staff accounts page through its widgets and checks the result in the userinfo table,
 * in the page's list and in the messages the fixture's ui records. Each test starts with two
 * accounts, xiaoli in row 0 and laowang in row 1. An edit goes from Button_add, or a clicked row
 * and Button_change, to the panel's fields and then but_sure, which either saves and hides the
 * panel or shows a message and leaves it open. Answers to questions are queued before the click
 * that asks them, and rows changed directly in the database appear after spSkinTabSheet4Show.
 */
#include "core/staffpage.h"
#include "ui_staffpage.h"
#include "mainwindow_fixture.h"
#include "platform/settings.h"
#include "widgets/listgrid.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QSignalSpy>
#include <QTest>

class StaffPageTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The accounts go in before the window opens, so the page's first load already finds them.
        addStaff("xiaoli", "小李", {"ckright", "kcright"}, "pw1");
        addStaff("laowang", "老王", {"rkright"}, "pw2");
        open();
        // Without a shown window isVisible() would be false for every panel, and the mouse clicks
        // need cells that are laid out.
        window->show();
        window->nygglClick();
        page = window->spSkinTabSheet4;
    }

    void clickRow(int row, Qt::KeyboardModifiers modifiers = {})
    {
        // visualRect is in viewport coordinates, so the click has to go to the viewport and not to
        // the grid itself.
        QTableView *grid = page->form().DBGridEh4;
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, cell.center());
    }
    void clickTitle(int column)
    {
        // The section position already allows for horizontal scrolling. The point lies five pixels
        // inside the column and five above the header's lower edge.
        QHeaderView *h = page->form().DBGridEh4->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(column) + 5, h->height() - 5));
    }
    // Overwrites all three fields: leaving out the password empties it, so a test that wants to
    // keep a loaded one must pass it or set the fields singly.
    void fill(const QString &login, const QString &name, const QString &password = {})
    {
        page->form().Edit_userId->setText(login);
        page->form().Edit_userName->setText(name);
        page->form().Edit_userPass->setText(password);
    }
    // Rowid order is the order of insertion, which an update does not change.
    static QStringList ids() { return texts("SELECT userId FROM userinfo ORDER BY rowid"); }
    static QStringList texts(const QString &sql, const QVariantList &values = {})
    {
        QStringList out;
        QSqlQuery q = db::exec(sql, values);
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    // The 22 right columns of an account as "0"/"1", in the order of the rights table.
    static QString rightsOf(const QString &id)
    {
        QString out;
        // A column name cannot be bound as a value, so it is put into the SQL text; a NULL right
        // reads as '0'.
        for (const rights::Right &r : rights::all())
            out += db::scalar(QStringLiteral("SELECT %1 FROM userinfo WHERE userId = ?").arg(r.column), {id}).toBool() ? '1' : '0';
        return out;
    }

    // Set in SetUp to the window's own page; the tests do not delete it.
    StaffPage *page = nullptr;
};

TEST_F(StaffPageTest, ListsTheAccountsUnderGroupedTitlesWithoutPasswords)
{
    EXPECT_EQ(page->listedIds(), QStringList({"xiaoli", "laowang"}));
    const QAbstractItemModel *m = page->form().DBGridEh4->model();
    ASSERT_EQ(m->columnCount(), 22);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("登录名"));
    // The part before '|' is the shared group title, the part after it the column's own.
    EXPECT_EQ(m->headerData(5, Qt::Horizontal).toString(), QStringLiteral("员工享有权限|库存查看"));
    EXPECT_EQ(m->headerData(21, Qt::Horizontal).toString(), QStringLiteral("不允许更改出货日期"));
    // Column 5 is kcright, granted to xiaoli but not to laowang, so the ticks must differ between
    // the rows.
    EXPECT_EQ(m->index(0, 5).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(m->index(1, 5).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    for (int c = 0; c < m->columnCount(); ++c)
        EXPECT_NE(m->index(0, c).data().toString(), QStringLiteral("pw1"));
    EXPECT_FALSE(page->form().pan_usermaneage->isVisible());
}

TEST_F(StaffPageTest, TitleClicksSortAscendingThenDescendingThenAscending)
{
    clickTitle(0);
    EXPECT_EQ(page->listedIds(), QStringList({"laowang", "xiaoli"}));
    clickTitle(0);
    EXPECT_EQ(page->listedIds(), QStringList({"xiaoli", "laowang"}));
    // The third click goes back to ascending; there is no unsorted state in between.
    clickTitle(0);
    EXPECT_EQ(page->listedIds(), QStringList({"laowang", "xiaoli"}));
    // Only laowang has rkright, so xiaoli comes first, the reverse of the order the login sort
    // left. A new column starts ascending.
    clickTitle(3); // a right column: accounts without it first
    EXPECT_EQ(page->listedIds(), QStringList({"xiaoli", "laowang"}));
    EXPECT_EQ(page->form().DBGridEh4->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
}

TEST_F(StaffPageTest, AddingStartsWithOnlySellingAndSavesEveryRightColumn)
{
    // Ticked beforehand so that the click on Button_add shows which boxes it resets and which it
    // leaves.
    page->form().Checkcgdj->setChecked(true);
    page->form().CheckHK->setChecked(true);
    page->userRightItems()[4]->setChecked(true);
    page->form().Button_add->click();
    EXPECT_TRUE(page->form().pan_usermaneage->isVisible());
    EXPECT_EQ(page->form().but_sure->text(), QStringLiteral("增加"));
    // Index 1 is ckright, the only granting right a new account starts with; box 4, ticked above,
    // must be off again.
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(page->userRightItems()[i]->isChecked(), i == 1) << i;
    EXPECT_FALSE(page->form().Checkcgdj->isChecked());
    EXPECT_TRUE(page->form().CheckHK->isChecked()); // kept what it showed

    // The blanks around both values must be gone from the stored row.
    fill(" xiaozhang ", " 小张 ", "secret");
    // Box 1 comes from Button_add, box 12 from here and CheckHK from before, so the saved string
    // has ones at positions 1 and 12 of the first thirteen and one in the fifth place of the last
    // nine.
    page->userRightItems()[12]->setChecked(true);
    page->form().but_sure->click();
    EXPECT_EQ(ui->lastText(), QStringLiteral("数据处理成功！"));
    EXPECT_EQ(ids(), QStringList({"xiaoli", "laowang", "xiaozhang"}));
    EXPECT_EQ(texts("SELECT userName || '/' || userPass FROM userinfo WHERE userId = 'xiaozhang'"), QStringList("小张/secret"));
    //                     granting 13       restricting 9
    EXPECT_EQ(rightsOf("xiaozhang"), QStringLiteral("0100000000001" "000010000"));
    EXPECT_TRUE(page->form().Edit_userId->text().isEmpty());
    EXPECT_FALSE(page->form().pan_usermaneage->isVisible());
    EXPECT_EQ(page->listedIds().size(), 3);
}

TEST_F(StaffPageTest, AddingRefusesTheSuperUserDuplicatesAndEmptyFields)
{
    // The blanks around the second login show that it is trimmed before the comparison, and
    // "XiaoLi" that an existing login is found in any letter case.
    const struct {
        const char *login, *name, *message;
    } cases[] = {
        {"超级用户", "老板", "\"超级用户\"系统已经默认存在,请重新输入用户名"},
        {" 超级用户 ", "老板", "\"超级用户\"系统已经默认存在,请重新输入用户名"},
        {"XiaoLi", "另一个小李", "该用户名已经存在,请重新输入用户名"},
        {"  ", "无名", "用户名不能为空！"},
        {"newbie", "  ", "用户名称不能为空！"},
    };
    for (const auto &c : cases) {
        page->form().Button_add->click();
        fill(c.login, c.name);
        // Drops earlier messages, so texts() must hold this case's message and no other.
        ui->clear();
        page->form().but_sure->click();
        EXPECT_EQ(ui->texts(), QStringList(QString::fromUtf8(c.message))) << c.login;
        EXPECT_EQ(ids(), QStringList({"xiaoli", "laowang"}));
        EXPECT_EQ(page->listedIds(), QStringList({"xiaoli", "laowang"})) << c.login; // the grid keeps every account
        // A refusal keeps the panel open, so the entry can be corrected.
        EXPECT_TRUE(page->form().pan_usermaneage->isVisible());
    }
}

TEST_F(StaffPageTest, ChangingLoadsTheClickedAccountAndWritesAllItsRights)
{
    // No row has been clicked yet, so there is nothing to load.
    page->form().Button_change->click();
    EXPECT_EQ(ui->lastText(), QStringLiteral("请指定您要修改的记录！"));

    clickRow(0);
    EXPECT_EQ(window->SelectedUserId, QStringLiteral("xiaoli"));
    page->form().Button_change->click();
    EXPECT_EQ(page->form().but_sure->text(), QStringLiteral("修改"));
    EXPECT_EQ(page->form().Edit_userId->text(), QStringLiteral("xiaoli"));
    // The stored password is loaded into its field, which is why the save below keeps pw1 although
    // only the name is edited.
    EXPECT_EQ(page->form().Edit_userPass->text(), QStringLiteral("pw1"));
    EXPECT_TRUE(page->userRightItems()[1]->isChecked() && page->userRightItems()[2]->isChecked());
    EXPECT_FALSE(page->userRightItems()[0]->isChecked());

    // A click on another row while changing loads that row.
    clickRow(1);
    EXPECT_EQ(page->form().Edit_userName->text(), QStringLiteral("老王"));
    // Back to xiaoli before editing, since the save applies to the row loaded last.
    clickRow(0);

    page->form().Edit_userName->setText("李小");
    // Box 1 stays on, box 2 goes off and checkDCexcel comes on, so rightsOf must give a one at
    // index 1 and one in the very last place.
    page->userRightItems()[2]->setChecked(false);
    page->form().checkDCexcel->setChecked(true);
    page->form().but_sure->click();
    EXPECT_EQ(ui->lastText(), QStringLiteral("修改成功"));
    EXPECT_EQ(texts("SELECT userName || '/' || userPass FROM userinfo WHERE userId = 'xiaoli'"), QStringList("李小/pw1"));
    EXPECT_EQ(rightsOf("xiaoli"), QStringLiteral("0100000000000" "000000001"));
    EXPECT_FALSE(page->form().pan_usermaneage->isVisible());
}

TEST_F(StaffPageTest, ARenameIsRefusedOntoAnotherAccountOrTheSuperUserButNotOntoItsOwnName)
{
    // "LAOWANG" differs from the other account only in case, and the super user's name carries a
    // trailing blank; neither gets past the check.
    const struct {
        const char *login, *name, *message;
    } refused[] = {
        {"LAOWANG", "小李", "该用户名已经存在,请重新输入用户名"},
        {"超级用户 ", "小李", "\"超级用户\"系统已经默认存在,请重新输入用户名"},
        {"", "小李", "用户名不能为空！"},
        {"xiaoli", " ", "用户名称不能为空！"},
    };
    for (const auto &c : refused) {
        // From the second pass on the panel is still open with the refused entry, so the row is
        // chosen and loaded afresh.
        clickRow(0);
        page->form().Button_change->click();
        fill(c.login, c.name, "pw1");
        ui->clear();
        page->form().but_sure->click();
        EXPECT_EQ(ui->texts(), QStringList(QString::fromUtf8(c.message))) << c.login;
        EXPECT_EQ(texts("SELECT userId || '/' || userName FROM userinfo ORDER BY rowid"), QStringList({"xiaoli/小李", "laowang/老王"}));
    }
    // Only the letter case of its own login changes.
    page->form().but_cancel->click();
    clickRow(0);
    page->form().Button_change->click();
    // Equal to the stored login when case is ignored, so the duplicate check has to leave out the
    // account being edited.
    page->form().Edit_userId->setText("XiaoLi");
    page->form().but_sure->click();
    EXPECT_EQ(ui->lastText(), QStringLiteral("修改成功"));
    EXPECT_EQ(ids(), QStringList({"XiaoLi", "laowang"}));
}

TEST_F(StaffPageTest, DeletingRemovesExactlyTheAccountsTheQuestionNamed)
{
    addStaff("xiaozhang", "小张");
    // The third account was written straight to the table; row 2 exists in the grid only after
    // this reload.
    page->spSkinTabSheet4Show();

    // Nothing chosen: nothing deleted and no success.
    page->form().Button_dele->click();
    EXPECT_EQ(ui->texts(), QStringList("请指定您要删除的记录！"));

    clickRow(2);
    // Answers No. The question for a single row names the account, while the one for several rows
    // gives their number.
    ui->answers.enqueue(false);
    page->form().Button_dele->click();
    EXPECT_EQ(ui->lastText(), QStringLiteral("您确定要删除用户xiaozhang ( 小张)吗！"));
    EXPECT_EQ(ids().size(), 3);

    clickRow(0);
    // Control adds row 2 to row 0 and leaves laowang between them unselected, so deleting a whole
    // range would show up here.
    clickRow(2, Qt::ControlModifier);
    ui->answers.enqueue(true);
    ui->clear();
    page->form().Button_dele->click();
    EXPECT_EQ(ui->texts(), QStringList({"您确定要删除选中的这2条记录吗？！", "删除成功！"}));
    EXPECT_EQ(ids(), QStringList({"laowang"}));
    EXPECT_EQ(page->listedIds(), QStringList({"laowang"}));

    // A row the operator unselected again is not deleted.
    clickRow(0);
    // The second click takes the row out of the selection. It was still the last one clicked, so
    // deletion must go by what is selected and not by the last click.
    clickRow(0, Qt::ControlModifier);
    ui->clear();
    page->form().Button_dele->click();
    EXPECT_EQ(ui->texts(), QStringList("请指定您要删除的记录！"));
    EXPECT_EQ(ids(), QStringList({"laowang"}));

    db::exec("DELETE FROM userinfo");
    // With an empty table the message is about the table, not about a missing choice.
    page->spSkinTabSheet4Show();
    page->form().Button_dele->click();
    EXPECT_EQ(ui->lastText(), QStringLiteral("当前用户表中记录为空"));
}

TEST_F(StaffPageTest, TheStockAndDebtOptionsAreStoredWhenClicked)
{
    EXPECT_FALSE(page->form().CheckFKC->isChecked());
    // No row exists yet, so the first click has to create one. The second must change that same
    // row, as a single "0" is expected afterwards.
    ASSERT_EQ(db::count("SELECT 1 FROM cjyhpwd"), 0);
    page->form().CheckFKC->click();
    EXPECT_EQ(texts("SELECT fkc FROM cjyhpwd"), QStringList("1"));
    page->form().CheckFKC->click();
    EXPECT_EQ(texts("SELECT fkc FROM cjyhpwd"), QStringList("0"));

    // This option is kept in the ini file, not in the database.
    page->form().ckdkqk->click();
    EXPECT_TRUE(IniFile().readBool("Sys", "zddkqk", false));
    // The second click left the box off, so finding it ticked after the reload proves that the
    // value was read again.
    db::exec("UPDATE cjyhpwd SET fkc = 1");
    page->spSkinTabSheet4Show();
    EXPECT_TRUE(page->form().CheckFKC->isChecked());
    EXPECT_TRUE(page->form().ckdkqk->isChecked());
}

TEST_F(StaffPageTest, AnOldFileWithoutARightColumnStillListsAndSaves)
{
    // Listing and saving must both manage without this column, although the page still has a right
    // for it.
    db::exec("ALTER TABLE userinfo DROP COLUMN Zxsjright");
    page->spSkinTabSheet4Show();
    EXPECT_EQ(page->listedIds(), QStringList({"xiaoli", "laowang"}));
    page->form().Button_add->click();
    fill("newbie", "新人");
    page->form().but_sure->click();
    EXPECT_EQ(ui->lastText(), QStringLiteral("数据处理成功！"));
    // The tick set by Button_add is still saved when another right has no column.
    EXPECT_EQ(texts("SELECT ckright FROM userinfo WHERE userId = 'newbie'"), QStringList("1"));
}

// An account added or renamed comes into the list where a reload puts it, without the list
// being read again; the list shows what a reload shows, and no row stays chosen.
TEST_F(StaffPageTest, ASavedAccountTakesItsPlaceInTheListWithoutAReload)
{
    ListGrid *grid = page->form().DBGridEh4;
    // Attached after the first load, so only resets caused by the saves below are counted.
    QSignalSpy resets(grid->listModel(), &QAbstractItemModel::modelReset);
    page->form().Button_add->click();
    fill("xiaozhang", "小张");
    page->form().but_sure->click();
    ASSERT_EQ(ui->lastText(), QStringLiteral("数据处理成功！"));
    EXPECT_EQ(page->listedIds(), QStringList({"xiaoli", "laowang", "xiaozhang"}));

    // Renaming laowang to laoli must leave it in row 1, since the list follows rowid and not the
    // login.
    clickRow(1);
    page->form().Button_change->click();
    page->form().Edit_userId->setText("laoli");
    page->form().Edit_userName->setText("老李");
    page->form().but_sure->click();
    ASSERT_EQ(ui->lastText(), QStringLiteral("修改成功"));
    EXPECT_EQ(page->listedIds(), ids());
    EXPECT_EQ(page->listedIds(), QStringList({"xiaoli", "laoli", "xiaozhang"}));
    EXPECT_EQ(grid->value(1, "username").toString(), QStringLiteral("老李"));
    // The saved row is no longer chosen, so a further change or deletion needs a new click.
    EXPECT_TRUE(window->SelectedUserId.isEmpty());
    EXPECT_TRUE(grid->selectedRowNumbers().isEmpty());
    // Zero resets means that both saves updated the model in place.
    EXPECT_EQ(resets.count(), 0);
}
