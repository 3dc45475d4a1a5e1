/*
 * Checks what reaches the member windows when they are opened from the shop window: the operator's
 * name, the rights turned into flags, the window title, and the page left active behind them. A
 * test adds staff with named rights, opens the shop window as one of them and triggers a menu
 * handler or action. No dialog waits for a user: a function stored in ui->dialogs under the class
 * name inspects the window and returns Rejected. What was shown is recorded in ui->shown, so
 * ui->clear() marks where the next expectation starts counting.
 */
#include "checkout/huiyuanxf.h"
#include "checkout/registration_consumption.h"
#include "core/mainwindow_fixture.h"
#include "members/UHYGL.h"
#include "members/registration_members.h"
#include "platform/settings.h"
#include "ui_UHYGL.h"
#include "ui_huiyuanxf.h"

#include <QTabWidget>
#include <QTest>
#include <functional>

class MemberOpenersTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        members::registerMemberWindows();
        checkout::registerConsumptionWindows();
    }
    // Keeps kind and text together, so a message box cannot pass for an opened dialog when the
    // list is compared.
    QStringList shownDialogs() const
    {
        QStringList out;
        for (const Shown &s : ui->shown)
            out << s.kind + ":" + s.text;
        return out;
    }
};

TEST_F(MemberOpenersTest, TheMemberWindowsOpenWithTheOperatorsRights)
{
    // The two operators mirror each other: the seller has ckright and is refused member
    // management, the clerk has khglright and is refused the consumption window.
    addStaff("seller", "小卖", {"ckright", "Noeditright"});
    addStaff("clerk", "小管", {"khglright", "Nockqtyhright"});

    TFrm_shopmanage &seller = open("seller");
    for (const char *handler : {"SBHYGLClick", "SBKhglClick"})
        seller.trigger(handler);
    EXPECT_EQ(ui->texts(), QStringList(2, "对不起，您无此权限"));

    ui->clear();
    // Written after the seller's window is open, so the flag expected below has to be picked up
    // when the entry is pressed.
    IniFile().writeBool("Sys", "zddkqk", true);
    ui->dialogs["TFrmhyxfmain"] = [](QDialog &d) {
        auto &w = static_cast<TFrmhyxfmain &>(d);
        EXPECT_EQ(w.OperatorName, "小卖");
        EXPECT_TRUE(w.NoEditDelete);
        EXPECT_TRUE(w.AutoOffsetDebt);
        EXPECT_FALSE(w.CanManageMembers);
        EXPECT_EQ(w.form().Lhykh->text(), "000");
        return int(QDialog::Rejected);
    };
    // Another page is made current first; otherwise the later check for TabJMDH could hold without
    // any switch having happened.
    seller.setActivePage(seller.spSkinTabSheet2);
    seller.trigger("SBHYXfClick");
    EXPECT_EQ(shownDialogs(), QStringList{"dialog:TFrmhyxfmain"});
    EXPECT_TRUE(seller.AutoOffsetDebt);
    EXPECT_EQ(seller.activePage(), seller.TabJMDH);

    TFrm_shopmanage &clerk = open("clerk");
    ui->clear();
    clerk.trigger("SBHYXfClick");
    EXPECT_EQ(ui->texts(), QStringList{"对不起，您无此权限"});
    ui->dialogs["TFrmHYGL"] = [](QDialog &d) {
        auto &w = static_cast<TFrmHYGL &>(d);
        EXPECT_EQ(w.windowTitle(), "会员管理");
        EXPECT_TRUE(w.OwnRecordsOnly);
        EXPECT_FALSE(w.CanMemberSettings);
        EXPECT_FALSE(w.PickMode);
        EXPECT_FALSE(w.form().pghygl->isTabVisible(1));
        return int(QDialog::Rejected);
    };
    clerk.setActivePage(clerk.spSkinTabSheet2);
    clerk.trigger("SBKhglClick");
    EXPECT_EQ(clerk.activePage(), clerk.spSkinTabSheet2); // the people menu's entry stays on the page
    clerk.trigger("SBHYGLClick");
    EXPECT_EQ(clerk.activePage(), clerk.TabJMDH);
    // Both entries lead to the same dialog class, and they differ in the page they leave active.
    EXPECT_EQ(shownDialogs().count("dialog:TFrmHYGL"), 2);
}

TEST_F(MemberOpenersTest, AnOperatorWhoMaySellButNotPurchaseStartsAtTheConsumptionWindow)
{
    addStaff("seller", "小卖", {"ckright"});
    IniFile().writeBool("Sys", "QDTX", false);
    // Registered before the window is shown, because the consumption window comes up by itself
    // here, with no handler triggered.
    ui->reject("TFrmhyxfmain");
    open("seller");
    show();
    EXPECT_EQ(shownDialogs(), QStringList{"dialog:TFrmhyxfmain"});
    EXPECT_EQ(window->activePage(), window->TabJMDH);
}

// Member management is captioned by what it is opened for: the member list (managing or
// picking) by "会员管理", one query by that query's page. Each row presses its key in the
// consumption window or its entry in the main window; the order catches a caption left over
// from the opening before.
TEST_F(MemberOpenersTest, MemberManagementIsCaptionedByThePageItIsOpenedFor)
{
    TFrm_shopmanage &main = open();
    QStringList captions;
    ui->dialogs["TFrmHYGL"] = [&](QDialog &d) {
        captions << d.windowTitle();
        return int(QDialog::Rejected);
    };
    // The consumption window opened from the main window, the member 001 shown, `k` pressed.
    const auto counterKey = [&](Qt::Key k) {
        // k is copied because it is counterKey's parameter and is gone by the time the loop runs
        // press; main outlives the table, so a reference is enough.
        return [&main, k, this] {
            ui->dialogs["TFrmhyxfmain"] = [k](QDialog &d) {
                auto &w = static_cast<TFrmhyxfmain &>(d);
                w.form().poskh->setText("001");
                QTest::keyClick(w.form().poskh, Qt::Key_Return);
                QTest::keyClick(w.form().poskh, k);
                return int(QDialog::Rejected);
            };
            main.trigger("SBHYXfClick");
        };
    };
    const auto entry = [](QAction *a) { return [a] { a->trigger(); }; };
    const struct {
        const char *pressed;
        std::function<void()> press;
        QString caption;
    } openings[] = {
        {"会员消费 F3", counterKey(Qt::Key_F3), "会员消费查询"},
        {"会员消费 F4", counterKey(Qt::Key_F4), "储值卡充值明细查询"},
        {"会员消费 F6 (picker)", counterKey(Qt::Key_F6), "会员管理"},
        {"会员消费 F4", counterKey(Qt::Key_F4), "储值卡充值明细查询"},
        {"会员消费 F1", counterKey(Qt::Key_F1), "会员管理"},
        {"销售记录汇总", entry(main.form().Nxsjlhz), "会员消费查询"},
        {"会员管理", entry(main.form().SBHYGL), "会员管理"},
        {"会员消费记录查询", entry(main.form().MHYXFCX), "会员消费查询"},
    };
    for (const auto &o : openings) {
        SCOPED_TRACE(o.pressed);
        // Emptied for each row, so comparing with a one-element list also proves that the press
        // opened member management exactly once.
        captions.clear();
        o.press();
        EXPECT_EQ(captions, QStringList{o.caption});
    }
}
