/*
 * Drives suppliers, customers and counterparts through the party dialog TFrmWLDW and through the
 * people page, then compares the messages shown, the grid and the rows of KhGHS with what is
 * expected. The kinds share that one table and differ by Peotype, so several tests seed two kinds
 * to see that one leaves the other alone. A test seeds staff and partners, opens the main window
 * under a login, triggers a menu entry and works the form's controls. Dialog scripts and answers
 * must be in `ui` before the click that needs them, and its record of what was shown grows until
 * ui->clear().
 */
#include "core/mainwindow_fixture.h"
#include "core/startup.h"
#include "goods/USPXX.h"
#include "goods/Uwldw.h"
#include "goods/peoplepage.h"
#include "goods/registration_catalogue.h"
#include "platform/programfolder.h"
#include "ui_USPXX.h"
#include "ui_Uwldw.h"
#include "ui_partnerform.h"
#include "ui_peoplepage.h"
#include "widgets/listgrid.h"
#include "widgets/staffcombo.h"
#include "platform/settings.h"
#include "support/paste.h"
#include "support/typing.h"

#include "core/staffpage.h"

#include <QCheckBox>
#include <QLabel>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// Counts instead of fetching, so a refused duplicate shows as 1 and a wrongly stored one as 2. The
// kind is bound as text, as the SQL elsewhere in these tests compares Peotype with quoted digits.
int partnersNamed(const QString &name, int type)
{
    return db::scalar("SELECT count(*) FROM KhGHS WHERE Peocode = ? AND Peotype = ?", {name, QString::number(type)}).toInt();
}

// Seeds a partner through partners::add, without any window and so without messages in `ui`. Order
// of calls matters: the page lists the latest one first. A partner seeded without a handler
// belongs to nobody in particular.
void addPartner(int type, const QString &name, const QString &handler = {})
{
    partners::Partner p;
    p.shortName = name;
    p.handler = handler;
    partners::add(type, p);
}

// The column is found by its title, which starts with the kind: "供货商" reads 供货商简称, "客户" reads
// 客户简称. Names come in row order, so comparing the result checks the sorting as well as the
// content; an empty grid gives an empty list.
QStringList shortNames(ListGrid *grid, const QString &word)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << grid->value(r, word + "简称").toString();
    return out;
}

}

// Adds to the main window fixture the catalogue windows and two ways to a partner: the people page
// and the scripted party dialog.
class PartnersTest : public MainWindowTest {
protected:
    // The base goes first, and the windows are registered before a test calls open(), so that the
    // menu entries used below find them.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        goods::registerCatalogueWindows();
    }
    // Valid only after open(), since it dereferences the main window. It is looked up anew on each
    // call, so it follows the window when a test opens another one.
    PeoplePage &people() { return *PeoplePage::of(*window); }

    // The party dialog as an opener shows it, with `name` typed and Enter pressed.
    std::optional<QString> addWithDialog(int type, const QString &name, const QString &operatorName = "超级用户")
    {
        // The script stands in for the operator while TFrmWLDW::addPartner shows the dialog, so it
        // must be set before that call. Its return value is the dialog's result.
        ui->dialogs["FrmWLDW"] = [&](QDialog &d) {
            auto &w = static_cast<TFrmWLDW &>(d);
            // The tests reach the dialog through a shared instance(), so from the second call on
            // this checks that the name typed before is gone.
            EXPECT_TRUE(w.form().partner->form().EdPeoName->text().isEmpty());
            w.form().partner->form().EdPeoName->setText(name);
            // The blanks around the number are deliberate: the test below expects 0571-1234 in
            // PeoTel, which proves the trimming.
            w.form().partner->form().EdPeoTel->setText(" 0571-1234 ");
            QTest::keyClick(w.form().partner->form().EdPeoTel, Qt::Key_Return);
            // Enter closes the dialog when the add succeeds. After a refusal it stays open, and
            // Escape ends it so that the caller gets std::nullopt.
            if (w.isVisible())
                QTest::keyClick(w.form().partner->form().EdPeoName, Qt::Key_Escape);
            return w.result();
        };
        return TFrmWLDW::addPartner(type, operatorName);
    }
};

TEST_F(PartnersTest, AShortNameIsUniqueWithinItsKindOnly)
{
    open();
    // Four calls in turn: a new supplier goes in trimmed, the same supplier is refused, the same
    // name as a counterpart is accepted, and a name of blanks is refused. Two refusals therefore
    // give two messages.
    EXPECT_EQ(addWithDialog(partners::Supplier, " 华联 "), "华联");
    EXPECT_EQ(TFrmWLDW::instance().windowTitle(), "新添供货商");
    EXPECT_EQ(db::scalar("SELECT PeoTel FROM KhGHS WHERE Peocode = '华联'").toString(), "0571-1234");
    EXPECT_EQ(addWithDialog(partners::Supplier, "华联"), std::nullopt);
    EXPECT_EQ(addWithDialog(partners::Counterpart, "华联"), "华联");
    EXPECT_EQ(TFrmWLDW::instance().windowTitle(), "新添往来单位");
    EXPECT_EQ(addWithDialog(partners::Supplier, "  "), std::nullopt);
    // `ui->shown` also records the dialogs themselves, here four openings of FrmWLDW, so the
    // messages are picked out by kind before they are counted.
    const QList<Shown> messages = [this] {
        QList<Shown> out;
        for (const Shown &s : ui->shown)
            if (s.kind == "message")
                out << s;
        return out;
    }();
    // Asserted, not expected, because the lines below index both messages.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].text, "该供货商简称已被使用,请重新输入另外一个供货商简称");
    EXPECT_EQ(messages[0].caption, startup::programTitle()); // a plain notice
    EXPECT_EQ(messages[1].text, "供货商名称不能为空！");
    EXPECT_EQ(messages[1].caption, "提示");

    // The people page keeps the same rule.
    ui->clear();
    window->trigger("MenuItem6Click");
    people().form().partner->form().EdPeoName->setText("华联");
    people().form().SBKHGLAdd->click();
    window->trigger("MenuwldwClick");
    people().form().partner->form().EdPeoName->setText("万达");
    people().form().SBKHGLAdd->click();
    EXPECT_EQ(ui->texts(), (QStringList{"该供货商简称已被使用,请重新输入另外一个供货商简称", "往来单位增加成功"}));
    // One row each after the refused add on the page: the refusal wrote nothing, and the
    // counterpart of the same name is still there.
    EXPECT_EQ(partnersNamed("华联", partners::Supplier), 1);
    EXPECT_EQ(partnersNamed("华联", partners::Counterpart), 1);
    EXPECT_EQ(partnersNamed("万达", partners::Counterpart), 1);
}

TEST_F(PartnersTest, ThePeoplePageListsChangesAndDeletesOneKind)
{
    // Inserted in this order, the suppliers fill the grid backwards: row 0 is 丙商行, row 1 乙商行 and
    // row 2 甲商行. The row numbers used below rest on that.
    for (const char *name : {"甲商行", "乙商行", "丙商行"})
        addPartner(partners::Supplier, name);
    addPartner(partners::Counterpart, "丁单位");
    open();
    window->trigger("MenuItem6Click");
    EXPECT_EQ(window->activePage(), window->spSkinTabSheet7);
    EXPECT_EQ(window->navigationCaption(), "界面导航--登记您的供货商的姓名，联系电话，地址等资料");
    PeoplePage &p = people();
    ListGrid *grid = p.form().DBGridEh5;
    EXPECT_EQ(shortNames(grid, "供货商"), (QStringList{"丙商行", "乙商行", "甲商行"})); // newest first
    EXPECT_EQ(p.form().spSkinGroupBox1->title(), "供货商管理");
    EXPECT_EQ(p.form().partner->form().spSkinLabel41->text(), "供货商名称(必填)");
    EXPECT_EQ(window->pagecontrol_xz->tabText(window->pagecontrol_xz->indexOf(window->spSkinTabSheet7)), "供货商清单");
    EXPECT_TRUE(p.form().RBIsHY->isHidden());
    for (const char *hidden : {"peoid", "peotype", "是否会员"})
        EXPECT_TRUE(grid->isColumnHidden(grid->column(hidden))) << hidden;
    EXPECT_TRUE(QFileInfo::exists(ProgramFolder::file("hyplcolumn/ghscolumn.ini")));
    // Editing needs a clicked row; until then there is no record for the button to change.
    EXPECT_FALSE(p.form().SBKHGLEdit->isEnabled());

    // Editing keeps its own name without a check; another supplier's name is refused.
    grid->selectRow(1, false);
    // selectRow only places the cursor. The click handler is what loads the row into the form, so
    // the test calls it explicitly.
    p.DBGridEh5CellClick(1);
    EXPECT_EQ(p.form().partner->form().EdPeoName->text(), "乙商行");
    p.form().partner->form().EdPeoContPeoname->setText("王经理");
    p.form().SBKHGLEdit->click();
    // Same record, now with the name of another supplier, then with a blank one. Both are refused,
    // so the record keeps 乙商行, as the query by that name confirms.
    p.form().partner->form().EdPeoName->setText("甲商行");
    p.form().SBKHGLEdit->click();
    p.form().partner->form().EdPeoName->setText(" ");
    p.form().SBKHGLEdit->click();
    EXPECT_EQ(ui->texts(), (QStringList{"供货商修改成功！", "该供货商简称已被使用,请重新输入另外一个供货商简称", "供货商简称不能为空！"}));
    EXPECT_EQ(db::scalar("SELECT PeoContPeoname FROM KhGHS WHERE Peocode = '乙商行'").toString(), "王经理");
    EXPECT_EQ(grid->value(grid->currentRow(), "主联系人").toString(), "王经理");

    // The find panel looks in every field of the kind.
    p.form().SBKHGLQuery->click();
    EXPECT_EQ(p.form().PalKhgl->title(), "供货商查询");
    EXPECT_TRUE(p.form().RBHY->isHidden());
    // No short name contains this text. It is the beginning of the contact 王经理 saved above, so a
    // hit proves that the search goes beyond the name and matches parts of a field.
    p.form().EdfindKh->setText("王经");
    p.form().SBFindKH->click();
    EXPECT_EQ(shortNames(grid, "供货商"), QStringList{"乙商行"});
    EXPECT_TRUE(p.form().PalKhgl->isHidden());

    // Deleting two selected suppliers.
    ui->clear();
    // The deletion asks first; the answer has to be queued before the button is clicked.
    ui->answers << true;
    p.form().SBKHGLAll->click();
    grid->selectRow(0, false);
    p.DBGridEh5CellClick(0);
    // The second argument extends the selection instead of replacing it: rows 0 and 2 are chosen,
    // 丙商行 and 甲商行, and row 1 stays.
    grid->selectRow(2, true);
    p.form().SBKHGLDel->click();
    EXPECT_EQ(ui->texts(), (QStringList{"您确定要删除选中的这2条记录吗？！", "删除记录成功！"}));
    EXPECT_EQ(shortNames(grid, "供货商"), QStringList{"乙商行"});
    // Read from the table without a kind, so it also shows that the counterpart 丁单位 survived the
    // deletion of suppliers.
    EXPECT_EQ(db::scalar("SELECT group_concat(Peocode) FROM KhGHS").toString(), "乙商行,丁单位");
}

// An add leaves the page as 全部记录 does, whatever it showed: every supplier, the new one
// first, 修改 and 删除 disabled, the find panel hidden, the boxes empty for the next one and
// the focus in the short name. The supplier keeps its texts trimmed and no member or SMS tick.
TEST_F(PartnersTest, AfterAnAddThePageIsAsAfterLoadingTheList)
{
    addPartner(partners::Supplier, "甲商行");
    addPartner(partners::Supplier, "乙商行");
    IniFile().writeBool("Sys", "QDTX", false);
    open();
    show();
    window->trigger("MenuItem6Click");
    PeoplePage &p = people();
    const Ui::PartnerForm &f = p.form().partner->form();
    ListGrid *grid = p.form().DBGridEh5;
    // A search shown, a row clicked, the find panel open again.
    p.form().SBKHGLQuery->click();
    typeText(p.form().EdfindKh, "甲");
    QTest::keyClick(p.form().EdfindKh, Qt::Key_Return);
    ASSERT_EQ(shortNames(grid, "供货商"), QStringList{"甲商行"});
    grid->selectRow(0, false);
    p.DBGridEh5CellClick(0);
    // The search has hidden the panel, so it is opened again. The add then meets a filtered list,
    // a loaded row and an open panel, each of which it must undo.
    p.form().SBKHGLQuery->click();
    ASSERT_TRUE(p.form().SBKHGLEdit->isEnabled());
    ASSERT_TRUE(p.form().PalKhgl->isVisibleTo(&p));

    retypeText(f.EdPeoName, "  丁供货 ");
    retypeText(f.EdPeoContPeoname, " 李四 ");
    retypeText(f.EdPeoTel, " 0571-1234 ");
    typeText(f.MemoPeoAddr, "幸福路8号");
    // The focus is moved away from the short name first; otherwise the focus check after the add
    // could pass without the add having moved it.
    f.MemoPeoAddr->setFocus();
    ui->clear();
    p.form().SBKHGLAdd->click();
    EXPECT_EQ(ui->texts(), QStringList{"供货商增加成功"});
    EXPECT_EQ(shortNames(grid, "供货商"), (QStringList{"丁供货", "乙商行", "甲商行"}));
    EXPECT_FALSE(p.form().SBKHGLEdit->isEnabled());
    EXPECT_FALSE(p.form().SBKHGLDel->isEnabled());
    EXPECT_FALSE(p.form().PalKhgl->isVisibleTo(&p));
    for (const QLineEdit *e : {f.EdPeoName, f.EdPeoContPeoname, f.EdPeoTel})
        EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
    EXPECT_TRUE(f.MemoPeoAddr->toPlainText().isEmpty());
    EXPECT_EQ(window->focusWidget(), f.EdPeoName);
    // Each IS NULL yields 1, so the closing 11 means that neither tick was stored, not even as 0.
    // A NULL among the three texts would turn the whole string into NULL and fail the comparison.
    EXPECT_EQ(db::scalar("SELECT Peocode || '|' || PeoContPeoname || '|' || PeoTel || '|' || (ishy IS NULL) || (PeoDXTX IS NULL) "
                         "FROM KhGHS WHERE Peotype = '2' ORDER BY PeoId DESC LIMIT 1")
                  .toString(),
              "丁供货|李四|0571-1234|11");

    // The next supplier goes in at once; the same name again is refused.
    retypeText(f.EdPeoName, "戊供货");
    // No reload or click comes between the two adds: the page must be ready for the next supplier
    // as the first add left it.
    p.form().SBKHGLAdd->click();
    retypeText(f.EdPeoName, "丁供货");
    p.form().SBKHGLAdd->click();
    EXPECT_EQ(ui->texts(), (QStringList{"供货商增加成功", "供货商增加成功", "该供货商简称已被使用,请重新输入另外一个供货商简称"}));
    EXPECT_EQ(shortNames(grid, "供货商"), (QStringList{"戊供货", "丁供货", "乙商行", "甲商行"}));
}

TEST_F(PartnersTest, AnOperatorRestrictedToHisOwnRecordsSeesAndRegistersOnlyHis)
{
    addStaff("li", "小李", {"khglright", "Nockqtyhright", "ggyhright", "Noeditright"});
    addStaff("wang", "小王");
    addPartner(partners::Supplier, "李的供货商", "小李");
    addPartner(partners::Supplier, "王的供货商", "小王");
    open("li");
    window->trigger("MenuItem6Click");
    PeoplePage &p = people();
    EXPECT_EQ(shortNames(p.form().DBGridEh5, "供货商"), QStringList{"李的供货商"});
    // The word occurs in both suppliers' names, so finding one row shows that the restriction also
    // holds for a search, not just for the first listing.
    p.form().EdfindKh->setText("供货商");
    p.form().SBFindKH->click();
    EXPECT_EQ(shortNames(p.form().DBGridEh5, "供货商"), QStringList{"李的供货商"});

    EXPECT_FALSE(p.form().partner->form().edPeoywy->isEnabled());
    EXPECT_EQ(p.form().partner->form().edPeoywy->currentText(), "小李");
    p.form().partner->form().EdPeoName->setText("新供货商");
    p.form().SBKHGLAdd->click();
    // The handler was not typed: it comes from the locked box, which holds the operator's name.
    // That is also why the new supplier appears in his restricted list.
    EXPECT_EQ(db::scalar("SELECT Peoywy FROM KhGHS WHERE Peocode = '新供货商'").toString(), "小李");
    EXPECT_EQ(shortNames(p.form().DBGridEh5, "供货商"), (QStringList{"新供货商", "李的供货商"}));

    // Under the edit-and-delete restriction neither goes through.
    p.form().DBGridEh5->selectRow(0, false);
    p.DBGridEh5CellClick(0);
    ui->clear();
    p.form().SBKHGLEdit->click();
    EXPECT_FALSE(p.form().SBKHGLDel->isEnabled());
    // The refused edit has left the delete button disabled, and a click on it would do nothing.
    // The handler is called directly to check that it tests the right itself.
    p.SBKHGLDelClick();
    EXPECT_EQ(ui->texts(), (QStringList{"您无此权限。", "您无此权限。"}));
    // Two seeded suppliers and the one he added: neither refused action changed the number of
    // rows.
    EXPECT_EQ(db::count("SELECT * FROM KhGHS"), 3);

    // The party dialog lets only the super user name another handler.
    ui->dialogs["FrmWLDW"] = [](QDialog &d) {
        auto &w = static_cast<TFrmWLDW &>(d);
        EXPECT_FALSE(w.form().partner->form().edPeoywy->isEnabled());
        EXPECT_EQ(w.form().partner->form().edPeoywy->currentText(), "小李");
        return int(QDialog::Rejected);
    };
    TFrmWLDW::addPartner(partners::Supplier, "小李");
    // Proves that the dialog was really shown, since the expectations in its script would
    // otherwise be skipped in silence.
    EXPECT_EQ(ui->shown.last().text, "FrmWLDW");
}

TEST_F(PartnersTest, CustomersCarryTheMemberTickAndTheirOwnLayout)
{
    open();
    // The kind is set by hand and the page activated directly, without a menu entry, so the list
    // has to be loaded with the button afterwards.
    window->PartyTypeName = "客户";
    window->setActivePage(window->spSkinTabSheet7);
    PeoplePage &p = people();
    p.form().SBKHGLAll->click();
    EXPECT_FALSE(p.form().RBIsHY->isHidden());
    EXPECT_FALSE(p.form().DBGridEh5->isColumnHidden(p.form().DBGridEh5->column("是否会员")));
    EXPECT_TRUE(QFileInfo::exists(ProgramFolder::file("hyplcolumn/khcolumn.ini")));
    p.form().partner->form().EdPeoName->setText("张三");
    p.form().RBIsHY->setChecked(true);
    p.form().SBKHGLAdd->click();
    p.form().partner->form().EdPeoName->setText("李四");
    // Unticked explicitly, as the first customer was ticked. It is stored as 0, while a supplier's
    // ishy stays NULL.
    p.form().RBIsHY->setChecked(false);
    p.form().SBKHGLAdd->click();
    p.form().SBKHGLQuery->click();
    EXPECT_FALSE(p.form().RBHY->isHidden());
    p.form().RBHY->setChecked(true);
    p.form().SBFindKH->click();
    EXPECT_EQ(shortNames(p.form().DBGridEh5, "客户"), QStringList{"张三"});
    // The member tick goes in as ticked; the SMS tick is left to the mass SMS window.
    EXPECT_EQ(db::scalar("SELECT group_concat(Peocode || ishy || ifnull(PeoDXTX, '-'), ',') FROM KhGHS").toString(), "张三1-,李四0-");

    // A layout the operator changed is what the next listing shows.
    const int tel = p.form().DBGridEh5->column("联系电话");
    p.form().DBGridEh5->saveLayout("khcolumn.ini");
    p.form().DBGridEh5->setColumnHidden(tel, true);
    p.form().DBGridEh5->saveLayout("khcolumn.ini");
    p.form().SBKHGLAll->click();
    EXPECT_TRUE(p.form().DBGridEh5->isColumnHidden(tel));
}

TEST_F(PartnersTest, OpenersCheckTheirRightsAndShowTheirHintsEvenWhenRefused)
{
    addStaff("li", "小李");
    open("li");
    // The entries are available even without the rights; the refusal comes when one is triggered.
    for (const char *entry : {"MenuItem6Click", "MenuwldwClick", "SBSPglClick", "nygglClick"})
        EXPECT_TRUE(window->available(entry)) << entry;
    window->trigger("MenuwldwClick");
    // The hint belongs to the entry just refused, so it is set whether or not the page opens.
    EXPECT_EQ(window->navigationCaption(), "界面导航--登记您的往来单位（对应其他收支界面）的姓名，联系电话，地址等资料");
    window->trigger("MenuItem6Click");
    window->trigger("SBSPglClick");
    EXPECT_EQ(ui->texts(), QStringList(3, "对不起，您无此权限"));
    EXPECT_NE(window->activePage(), window->spSkinTabSheet7);

    // With the goods right the catalogue opens and the navigation page follows it.
    window.reset();
    instances::reset();
    addStaff("zhao", "小赵", {"spglright", "cgdjright"});
    open("zhao");
    // Starts from another page, so that TabJMDH being active at the end can be put down to the
    // catalogue's opener.
    window->setActivePage(window->spSkinTabSheet4);
    ui->clear();
    ui->dialogs["FrmSPXX"] = [](QDialog &d) {
        auto &l = static_cast<TFrmSPXX &>(d);
        // Opened from the menu the catalogue is for editing, not picking: the select button is
        // hidden and the edit button shown. With cgdjright it hides the purchase prices.
        EXPECT_FALSE(l.PickMode);
        EXPECT_TRUE(l.CanEditGoods);
        EXPECT_TRUE(l.HidePurchasePrice);
        EXPECT_FALSE(l.form().BtnSelSP->isVisible());
        EXPECT_TRUE(l.form().btnedit->isVisible());
        return int(QDialog::Rejected);
    };
    window->trigger("SBSPglClick");
    // The dialog's name alone: no refusal was shown before it.
    EXPECT_EQ(ui->texts(), QStringList{"FrmSPXX"});
    EXPECT_EQ(window->activePage(), window->TabJMDH);
}

// The address and the note take what PeoAddr and PeoMemo hold: a longer paste is refused with
// the field's message, in the party dialog as on the people page. An address stored longer
// by an older file is shown whole, and a change of another field keeps it as stored.
TEST_F(PartnersTest, TheAddressAndTheNoteTakeWhatTheirColumnsHold)
{
    open();
    ui->dialogs["FrmWLDW"] = [&](QDialog &d) {
        auto &w = static_cast<TFrmWLDW &>(d);
        const Ui::PartnerForm &f = w.form().partner->form();
        f.EdPeoName->setText("甲商行");
        // Far over the limit, and the box stays empty: a paste that does not fit is refused as a
        // whole, not cut to the first 60 characters.
        pasteInto(f.MemoPeoAddr, QString(10000, QChar(u'址')));
        pasteInto(f.MemoPeoMemo, QString(201, QChar(u'注')));
        EXPECT_EQ(f.MemoPeoAddr->toPlainText(), QString());
        EXPECT_EQ(f.MemoPeoMemo->toPlainText(), QString());
        EXPECT_EQ(ui->messages(), (QStringList{"通讯地址不能超过60个字！", "备注不能超过200个字！"}));
        // Exactly 60 and 200 characters, the largest that fit; the lengths read back from the
        // table show that both were stored whole.
        pasteInto(f.MemoPeoAddr, QString(60, QChar(u'址')));
        pasteInto(f.MemoPeoMemo, QString(200, QChar(u'注')));
        QTest::keyClick(f.EdPeoName, Qt::Key_Return);
        return w.result();
    };
    EXPECT_EQ(TFrmWLDW::addPartner(partners::Supplier, "超级用户"), std::optional<QString>("甲商行"));
    EXPECT_EQ(db::scalar("SELECT length(PeoAddr) || '/' || length(PeoMemo) FROM KhGHS WHERE Peocode = '甲商行'").toString(), "60/200");

    // 80 characters, 20 over what the box accepts, so the address is written by SQL. The form must
    // still show it uncut.
    const QString oldAddress = QString(80, QChar(u'旧'));
    db::exec("UPDATE KhGHS SET PeoAddr = ? WHERE Peocode = '甲商行'", {oldAddress});
    window->trigger("MenuItem6Click");
    PeoplePage &p = people();
    ui->clear();
    p.form().SBKHGLAll->click();
    p.form().DBGridEh5->selectRow(0, false);
    p.DBGridEh5CellClick(0);
    const Ui::PartnerForm &f = p.form().partner->form();
    EXPECT_EQ(f.MemoPeoAddr->toPlainText(), oldAddress);
    // Two more characters on an address already over the limit are refused, and the old text stays
    // as it was instead of being shortened to 60.
    pasteInto(f.MemoPeoAddr, "12");
    EXPECT_EQ(f.MemoPeoAddr->toPlainText(), oldAddress);
    f.EdPeoContPeoname->setText("王经理");
    // The limit guards what is put into the box, not what is saved: the edit succeeds with 80
    // characters in it, and the contact changes while the address does not.
    p.form().SBKHGLEdit->click();
    EXPECT_EQ(ui->texts(), (QStringList{"通讯地址不能超过60个字！", "供货商修改成功！"}));
    EXPECT_EQ(db::scalar("SELECT PeoAddr FROM KhGHS WHERE Peocode = '甲商行'").toString(), oldAddress);
    EXPECT_EQ(db::scalar("SELECT PeoContPeoname FROM KhGHS WHERE Peocode = '甲商行'").toString(), "王经理");
}
