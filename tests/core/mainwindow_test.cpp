/*
 * Exercises the main window on a real database while the clock, the message and file dialogs, the
 * desktop and the news server are under the test's control. A typical test adds staff rows,
 * registers actions in mainhooks, calls open() for a login and then triggers entries or ticks the
 * timer by hand. What happened is read from ui->shown, the status text, the active page or a
 * counter. Each open() replaces the fixture's window, so a reference from an earlier open() must
 * not be used after the next one. Rights and registered actions have to be in place before open(),
 * or be followed by a new window or refreshEntries().
 */
#include "core/staffpage.h"
#include "mainwindow_fixture.h"
#include "platform/clock.h"
#include "platform/programfolder.h"
#include "platform/settings.h"
#include "support/httpserver.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Shown when an entry is triggered without the right for it.
const QString NoRight = QStringLiteral("对不起，您无此权限");

// Records what would have been started or opened.
struct RecordingDesktop : shell::Desktop {
    // Holds program paths and URLs together, in the order they were requested.
    QStringList started;
    bool startDetached(const QString &program, const QStringList &) override
    {
        started << program;
        // Reports success, so the window has no failure to tell and a test can expect no message.
        return true;
    }
    bool openUrl(const QUrl &url) override
    {
        started << url.toString();
        return true;
    }
};

}

TEST_F(MainWindowTest, StatusBarNamesTheOperatorTheTimeAndNoUserIdForTheSuperUser)
{
    addStaff("xiaoli", "小李");
    TFrm_shopmanage &boss = open();
    boss.Timer1Timer();
    // The id is empty for the super user, which leaves the two pairs of blanks around it side by
    // side.
    EXPECT_EQ(boss.statusText(), QStringLiteral("用户:    姓名:  超级用户  时间:  2026-12-12 09:30:00"));
    EXPECT_EQ(boss.windowTitle(), QStringLiteral("小铺会员管家"));

    // The stored spelling of the login shows, whatever the letter case typed at the login.
    TFrm_shopmanage &staff = open("XiaoLi");
    // 61 seconds make both the minute and the second change: 09:30:00 becomes 09:31:01.
    Clock::advance(61);
    staff.Timer1Timer();
    EXPECT_EQ(staff.OperatorName, QStringLiteral("小李"));
    EXPECT_EQ(staff.statusText(), QStringLiteral("用户:  xiaoli  姓名:  小李  时间:  2026-12-12 09:31:01"));
}

TEST_F(MainWindowTest, NewsItemsTurnEveryFifthTickAndWrapAfterTheLast)
{
    FakeHttpServer server;
    // An item is the text between its number and the next one, so the closing "4." is what ends
    // the third item.
    server.setAnswer(200, QStringLiteral("<p>TOPCNT3ENDCNT 1.会员日全场九折 2.新品到店 3.周末营业到十点 4.</p>").toUtf8());
    // Written before FormShow(), which starts the fetch from this address.
    IniFile().writeString("Sys", TFrm_shopmanage::newsUrlKey(), server.url("/news.htm"));
    TFrm_shopmanage &w = open();
    w.FormShow();
    // The answer arrives through the event loop; ticking before it is in would shift the turns
    // counted below.
    ASSERT_TRUE(waitFor([&] { return w.NewsCount == 3; }));

    QStringList lines;
    for (int tick = 1; tick <= 20; ++tick) {
        w.Timer1Timer();
        // Just before each turn: at tick 4 there is no news yet, while at 9, 14 and 19 the
        // previous item must still be showing.
        if (tick % 5 == 4) {
            EXPECT_EQ(w.statusText().contains("新闻中心"), tick > 4) << tick;
        } else if (tick % 5 == 0) {
            // Ticks 5, 10, 15 and 20 give four lines for three items, so the fourth line proves
            // the return to the first. Each keeps the blank that stood before the next number.
            lines << w.statusText().section(QStringLiteral("  新闻中心: "), 1);
        }
    }
    EXPECT_EQ(lines, QStringList({"会员日全场九折 ", "新品到店 ", "周末营业到十点 ", "会员日全场九折 "}));
}

TEST_F(MainWindowTest, NoAddressNoAnswerOrNoCountLeavesTheStatusBarWithoutNews)
{
    FakeHttpServer server;
    struct Case {
        const char *name;
        int status;
        QByteArray body;
        bool silent;
        bool address;
    } cases[] = {
        {"no address", 200, "TOPCNT1ENDCNT1.x2.", false, false},
        {"not found", 404, "TOPCNT1ENDCNT1.x2.", false, true},
        {"no count", 200, "1.x2.y3.", false, true},
        {"count not a number", 200, "TOPCNTtwoENDCNT1.x2.", false, true},
        {"no answer", 200, "", true, true},
    };
    for (const Case &c : cases) {
        server.setAnswer(c.status, c.body);
        server.setSilent(c.silent);
        IniFile().writeString("Sys", TFrm_shopmanage::newsUrlKey(), c.address ? server.url() : QString());
        TFrm_shopmanage &w = open();
        // Connected before FormShow(), so the signal cannot be missed.
        QSignalSpy fetched(&w, &TFrm_shopmanage::newsFetched);
        w.FormShow(); // returns at once whatever the server does
        // The other two cases are not waited for: one has no address to ask, the other a server
        // told to stay silent, and waiting would only use up the patience.
        if (c.address && !c.silent) {
            EXPECT_TRUE(fetched.wait(events::PatienceMs)) << c.name;
        }
        // The first item appears at the fifth tick, so fewer ticks would pass even if news had
        // been taken in.
        for (int tick = 0; tick < 5; ++tick)
            w.Timer1Timer();
        EXPECT_EQ(w.NewsCount, 0) << c.name;
        EXPECT_FALSE(w.statusText().contains("新闻中心")) << c.name;
    }
}

TEST_F(MainWindowTest, TextBetweenTakesWhatLiesBetweenTheFirstMarkers)
{
    // An empty result stands both for a missing marker and for markers with nothing between them;
    // a caller cannot tell the two apart.
    const struct {
        const char *text, *start, *end, *expected;
    } cases[] = {
        {"TOPCNT12ENDCNT", "TOPCNT", "ENDCNT", "12"},
        {"1.a2.b3.", "2.", "3.", "b"},
        {"1.a2.b", "2.", "3.", ""},     // the last item needs the next number after it
        {"1.a3.c4.", "2.", "3.", ""},   // a missing item is empty, not the text before it
        {"3.x1.y", "1.", "3.", ""},     // markers in the wrong order
        {"1.2.", "1.", "2.", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TFrm_shopmanage::TextBetween(c.text, c.start, c.end), QString::fromUtf8(c.expected)) << c.text;
}

// After the login the navigation page shows and no working page is passed through, so none
// reads its list unseen; only an operator who sells but may not purchase gets the member
// consumption window at once.
TEST_F(MainWindowTest, ShowingOpensTheNavigationPageWithoutFillingAWorkingPage)
{
    QStringList ran;
    // The pages' show handlers and the window actions only note their names, so anything run while
    // the window opens ends up in this list. h is captured by value because the loop variable
    // moves on.
    for (const char *h : {"spSkinTabSheet1Show", "spSkinTabSheet3Show", "spSkinTabSheet6Show", "spSkinTabSheet8Show",
                          "SBKCCKClick", "SBKCLRClick", "MenuItem6Click", "SBHYXfClick"})
        mainhooks::setAction(h, [&ran, h](TFrm_shopmanage &) { ran << h; });
    const struct {
        QStringList rights;
        QStringList expected;
    } cases[] = {
        {{"rkright", "kcright", "yhright"}, {}},
        {{"kcright", "splrright"}, {}},
        {{"yhright", "khglright"}, {}},
        {{"khglright"}, {}},
        {{"ckright"}, {"SBHYXfClick"}},
        {{"ckright", "rkright"}, {}},
        {{}, {}},
    };
    // Makes the ids staff1 to staff7 and ends as the number of staff rows, which the last check
    // uses.
    int n = 0;
    for (const auto &c : cases) {
        const QString id = QStringLiteral("staff%1").arg(++n);
        addStaff(id, id, c.rights);
        // Emptied before open(), so that actions run by the constructor count as well as those run
        // on showing.
        ran.clear();
        TFrm_shopmanage &w = open(id);
        QSignalSpy pages(w.pagecontrol_xz, &QTabWidget::currentChanged);
        show();
        EXPECT_EQ(ran, c.expected) << c.rights.join(",").toStdString();
        EXPECT_EQ(w.activePage(), w.TabJMDH);
        // A disabled button cannot take the focus; this one is enabled because SBHYXfClick was
        // registered above.
        EXPECT_EQ(w.focusWidget(), navigation(w).BBHYXF) << c.rights.join(",").toStdString();
        // Catches a page that was opened and left again, which the check of the final page alone
        // would miss.
        for (const QList<QVariant> &page : pages)
            EXPECT_EQ(w.pagecontrol_xz->widget(page.first().toInt()), w.TabJMDH) << c.rights.join(",").toStdString();
        EXPECT_TRUE(w.spSkinTabSheet4->listedIds().isEmpty()); // the staff list is read when its page opens
    }
    TFrm_shopmanage &w = open("staff3");
    show();
    w.setActivePage(w.spSkinTabSheet4);
    // Seven rows were added and seven are listed, so the super user does not appear as an extra
    // entry.
    EXPECT_EQ(w.spSkinTabSheet4->listedIds().size(), n);
}

TEST_F(MainWindowTest, PurchasePricesAreHiddenFromABarredOperator)
{
    // Gives the page just two controls, under the object names that the window looks for when it
    // hides purchase prices.
    mainhooks::setPageBuilder("spSkinTabSheet1", [](TFrm_shopmanage &, QWidget &page) {
        (new QLabel("进货单价", &page))->setObjectName("spSkinLabel4");
        (new QPushButton("抵扣欠款", &page))->setObjectName("cgdkqk");
    });
    // rkright grants purchasing, but cgdjright is a restriction: setting it takes the prices away.
    addStaff("buyer", "采购员", {"rkright", "cgdjright"});
    for (const QString &login : {QStringLiteral("buyer"), QStringLiteral("超级用户")}) {
        TFrm_shopmanage &w = open(login);
        show();
        // isVisible() is also false for a control on a page that is not showing, so the page must
        // be the active one for the check to mean anything.
        w.setActivePage(w.spSkinTabSheet1);
        const bool hidden = login == "buyer";
        EXPECT_EQ(w.spSkinTabSheet1->findChild<QLabel *>("spSkinLabel4")->isVisible(), !hidden);
        EXPECT_EQ(w.spSkinTabSheet1->findChild<QPushButton *>("cgdkqk")->isVisible(), !hidden);
    }
}

TEST_F(MainWindowTest, OnlyTheNavigationTabShowsAndLaterWindowsAreDisabledUntilRegistered)
{
    TFrm_shopmanage &w = open();
    int visibleTabs = 0;
    for (int i = 0; i < w.pagecontrol_xz->count(); ++i)
        visibleTabs += w.pagecontrol_xz->isTabVisible(i);
    EXPECT_EQ(visibleTabs, 1);
    // All pages exist as tabs from the start; only the tab headers are hidden, so a page can still
    // be found by index and keep its caption.
    EXPECT_EQ(w.pagecontrol_xz->count(), 13);
    EXPECT_EQ(w.page("TabSheetYGLR") ? w.pagecontrol_xz->tabText(w.pagecontrol_xz->indexOf(w.page("TabSheetYGLR"))) : QString(),
              QStringLiteral("员工销售业绩"));

    // No action is registered for SBHYXfClick yet, so the toolbar button and the navigation button
    // that lead to it are both disabled.
    EXPECT_FALSE(toolButton(w, w.form().SBHYXf)->isEnabled());
    EXPECT_FALSE(navigation(w).BBHYXF->isEnabled());
    EXPECT_FALSE(w.findChild<QAction *>("N10")->isEnabled());
    EXPECT_TRUE(w.findChild<QAction *>("nyggl")->isEnabled());
    EXPECT_TRUE(navigation(w).spSkinButton51->isEnabled());
    EXPECT_FALSE(w.findChild<QAction *>("NPDBD")->isVisible());
    EXPECT_EQ(w.findChild<QAction *>("NZXSJ")->shortcut(), QKeySequence("Ctrl+S"));

    int opened = 0;
    mainhooks::setAction("SBHYXfClick", [&](TFrm_shopmanage &) { ++opened; });
    // The window was built before the action was registered, so its entries have to be brought up
    // to date.
    w.refreshEntries();
    ASSERT_TRUE(navigation(w).BBHYXF->isEnabled());
    navigation(w).BBHYXF->click();
    toolButton(w, w.form().SBHYXf)->click();
    w.findChild<QAction *>("MenuHYXF")->trigger();
    // Navigation button, toolbar button and menu entry all lead to the one registered action, one
    // call each.
    EXPECT_EQ(opened, 3);
}

TEST_F(MainWindowTest, TheStaffEntryNeedsItsRightAndSetsTheNavigationHintEvenWhenRefused)
{
    addStaff("clerk", "店员", {"ckright"});
    TFrm_shopmanage &w = open("clerk");
    navigation(w).spSkinButton51->click();
    EXPECT_EQ(ui->lastText(), NoRight);
    // The hint changes although the page was refused, so it does not depend on the right.
    EXPECT_EQ(w.navigationCaption(), QStringLiteral("界面导航--操作提示：按\"增加\"按钮增加员工名，并分配该员工对应的权限"));
    EXPECT_EQ(w.activePage(), w.TabJMDH);

    // Replaces the clerk's window; w must not be used from here on.
    TFrm_shopmanage &boss = open();
    boss.findChild<QAction *>("nyggl")->trigger();
    EXPECT_EQ(boss.activePage(), boss.spSkinTabSheet4);
}

TEST_F(MainWindowTest, ToolProgramsStartFromTheProgramFolderAndAMissingOneIsTold)
{
    RecordingDesktop desktop;
    // The shell is given the address of a local object; the fixture's TearDown sets it back to
    // null so that later tests do not reach it.
    shell::setDesktop(&desktop);
    addStaff("clerk", "店员", {"ckright"});
    TFrm_shopmanage &clerk = open("clerk");
    clerk.findChild<QAction *>("NWNL")->trigger();
    EXPECT_EQ(ui->lastText(), QStringLiteral("没有找到“WNL.exe”，请确认它在程序文件夹中。"));
    clerk.findChild<QAction *>("NHELP")->trigger();
    EXPECT_EQ(ui->lastText(), QStringLiteral("没有找到“帮助.chm”，请确认它在程序文件夹中。"));
    clerk.findChild<QAction *>("NZXSJ")->trigger();
    // The program is missing here too, yet the refusal is what shows: the right is checked before
    // the file. The two entries before it need no such right.
    EXPECT_EQ(ui->lastText(), NoRight);
    EXPECT_TRUE(desktop.started.isEmpty());
    // With the right, a missing upgrade program is told like the others.
    TFrm_shopmanage &owner = open();
    owner.findChild<QAction *>("NZXSJ")->trigger();
    EXPECT_EQ(ui->lastText(), QStringLiteral("没有找到“TillwickUpdate.exe”，请确认它在程序文件夹中。"));
    EXPECT_TRUE(desktop.started.isEmpty());

    for (const char *name : {"WNL.exe", "TillwickUpdate.exe", "帮助.chm"}) {
        QFile f(ProgramFolder::file(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        // The files only have to exist and be executable; their content is not run, since the
        // recording desktop takes the request.
        f.setPermissions(f.permissions() | QFile::ExeOwner);
    }
    // Drops the messages about missing files, so an empty list below means that all three were
    // found.
    ui->clear();
    TFrm_shopmanage &boss = open();
    boss.findChild<QAction *>("NWNL")->trigger();
    boss.findChild<QAction *>("NZXSJ")->trigger();
    boss.findChild<QAction *>("NHELP")->trigger();
    EXPECT_TRUE(ui->shown.isEmpty()) << ui->lastText().toStdString();
    ASSERT_EQ(desktop.started.size(), 3);
    EXPECT_TRUE(desktop.started[0].endsWith("/WNL.exe"));
    EXPECT_TRUE(desktop.started[1].endsWith("/TillwickUpdate.exe"));
    // The help file is opened as a URL rather than started as a program. toString() leaves the
    // Chinese name readable instead of percent-encoding it.
    EXPECT_TRUE(desktop.started[2].startsWith("file://") && desktop.started[2].endsWith(QStringLiteral("帮助.chm")));
}

TEST_F(MainWindowTest, RightsAreLoadedOnceWhenTheWindowIsCreated)
{
    addStaff("xiaoli", "小李", {"ckright", "cgdjright"});
    // A NULL right must count as not given, just like 0.
    db::exec("UPDATE userinfo SET kcright = NULL WHERE userId = 'xiaoli'");
    TFrm_shopmanage &w = open("xiaoli");
    OperatorRights expected;
    expected.CanSell = true;
    expected.HidePurchasePrice = true;
    // Comparing the whole set also proves that no other flag is on, including the one behind the
    // NULL column.
    EXPECT_TRUE(w.rightsFlags() == expected);

    db::exec("UPDATE userinfo SET rkright = 1 WHERE userId = 'xiaoli'");
    EXPECT_FALSE(w.CanPurchase); // until the next login
    // A new window reads the changed row; the earlier w is gone after this call.
    EXPECT_TRUE(open("xiaoli").CanPurchase);

    // The super user without a row: every granting right, no restriction.
    TFrm_shopmanage &boss = open(" 超级用户 ");
    // The blanks typed around the name are removed before it is kept as the login id.
    EXPECT_EQ(boss.LoginId, QStringLiteral("超级用户"));
    EXPECT_TRUE(boss.CanUpgrade && boss.CanEditGoods && boss.CanPurchase);
    EXPECT_FALSE(boss.HidePurchasePrice || boss.NoExcelExport || boss.LockHandler);

    // An old file without a right column: that right counts as not given.
    db::exec("ALTER TABLE userinfo DROP COLUMN rkright");
    EXPECT_FALSE(open("xiaoli").CanPurchase);
    // One missing column must not cost the operator the remaining rights; window is the one opened
    // in the line above.
    EXPECT_TRUE(window->CanSell);
}

TEST_F(MainWindowTest, BackupAndRestoreKeepTheReplacedDataAndStartAfresh)
{
    addStaff("clerk", "店员", {"ckright"});
    open("clerk").findChild<QAction *>("NSJBF")->trigger();
    EXPECT_EQ(ui->lastText(), NoRight);

    TFrm_shopmanage &w = open();
    // Answers the file dialog, so it has to be queued before the entry is triggered.
    ui->files.enqueue(file("backup.db"));
    w.findChild<QAction *>("NSJBF")->trigger();
    EXPECT_EQ(ui->lastText(), QStringLiteral("数据备份成功！"));
    // Added after the backup, so the row count tells the two states apart: 2 before the restore, 1
    // after it.
    addStaff("later", "后来的");

    QFile junk(file("junk.db"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a database at all, just text");
    junk.close();
    ui->files.enqueue(junk.fileName());
    w.findChild<QAction *>("NSJHY")->trigger();
    EXPECT_TRUE(ui->lastText().startsWith(QStringLiteral("所选文件不能用于还原"))) << ui->lastText().toStdString();
    // The unsuitable file was turned down with the current data untouched.
    EXPECT_EQ(db::count("SELECT 1 FROM userinfo"), 2);

    ui->files.enqueue(file("backup.db"));
    // The yes to the confirmation question.
    ui->answers.enqueue(true);
    QSignalSpy closed(&w, &TFrm_shopmanage::closed);
    ui->clear();
    w.findChild<QAction *>("NSJHY")->trigger();
    // Three entries are expected; the second is the question and the last the success message, and
    // the lines below index into the list.
    ASSERT_EQ(ui->shown.size(), 3) << ui->lastText().toStdString();
    // The backup name carries the test clock's time: 2026-12-12 09:30:00 becomes 20261212093000.
    EXPECT_EQ(ui->shown[1].text, QStringLiteral("还原将用所选备份替换当前的全部数据，当前数据将保存为“dbOffice.db.20261212093000.bak”。\n确定要还原吗？"));
    EXPECT_EQ(ui->lastText(), QStringLiteral("数据还原成功！程序将重新启动，请重新登录。"));
    EXPECT_EQ(closed.count(), 1);
    // The query works again without a new login window, so the restored file is already open at
    // this point.
    EXPECT_EQ(db::count("SELECT 1 FROM userinfo"), 1);
    EXPECT_TRUE(QFile::exists(file("dbOffice.db.20261212093000.bak")));
}

TEST_F(MainWindowTest, PrintSettingsShopInformationAndTheTemplateEditorOpenFromTheToolsMenu)
{
    TFrm_shopmanage &w = open();
    ui->clear();
    // Both dialogs are set to be dismissed before they are triggered; each is then recorded under
    // its object name.
    ui->reject("FrmDysz");
    ui->reject("FrmGSSZ");
    w.findChild<QAction *>("NDYSZ")->trigger();
    w.findChild<QAction *>("N3")->trigger();
    ASSERT_EQ(ui->shown.size(), 2);
    EXPECT_EQ(ui->shown[0].text, QStringLiteral("FrmDysz"));
    EXPECT_EQ(ui->shown[1].text, QStringLiteral("FrmGSSZ"));
    // The template editor is only checked for being available; it is not opened here.
    EXPECT_TRUE(w.findChild<QAction *>("N27")->isEnabled());
}

// After login the focus is on "会员消费": Enter opens it, as Space does; so does Enter on a
// toolbar button that has the focus.
TEST_F(MainWindowTest, EnterOnTheFocusedButtonOpensItsWindow)
{
    int opened = 0;
    // Registered before open(), so the button is enabled and can receive the focus when the window
    // shows.
    mainhooks::setAction(QStringLiteral("SBHYXfClick"), [&](TFrm_shopmanage &) { ++opened; });
    TFrm_shopmanage &w = open();
    show();
    // The keys below go to whatever has the focus, so a wrong widget must stop the test here.
    ASSERT_EQ(w.focusWidget(), navigation(w).BBHYXF);
    QTest::keyClick(w.focusWidget(), Qt::Key_Return);
    EXPECT_EQ(opened, 1);
    QTest::keyClick(w.focusWidget(), Qt::Key_Space);
    EXPECT_EQ(opened, 2);
    QToolButton *toolbar = toolButton(w, w.form().SBHYXf);
    toolbar->setFocus();
    // The keypad's Enter is a different key code from the Return used above, so both are covered.
    QTest::keyClick(toolbar, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(opened, 3);
}
