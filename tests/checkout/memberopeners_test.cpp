#include "checkout/huiyuanxf.h"
#include "checkout/registration_consumption.h"
#include "core/mainwindow_fixture.h"
#include "members/UHYGL.h"
#include "members/registration_members.h"
#include "platform/settings.h"
#include "ui_UHYGL.h"
#include "ui_huiyuanxf.h"

#include <QTabWidget>

class MemberOpenersTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        members::registerMemberWindows();
        checkout::registerConsumptionWindows();
    }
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
    addStaff("seller", "小卖", {"ckright", "Noeditright"});
    addStaff("clerk", "小管", {"khglright", "Nockqtyhright"});

    TFrm_shopmanage &seller = open("seller");
    for (const char *handler : {"SBHYGLClick", "SBKhglClick"})
        seller.trigger(handler);
    EXPECT_EQ(ui->texts(), QStringList(2, "对不起，您无此权限"));

    ui->clear();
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
    EXPECT_EQ(shownDialogs().count("dialog:TFrmHYGL"), 2);
}

TEST_F(MemberOpenersTest, AnOperatorWhoMaySellButNotPurchaseStartsAtTheConsumptionWindow)
{
    addStaff("seller", "小卖", {"ckright"});
    IniFile().writeBool("Sys", "QDTX", false);
    ui->reject("TFrmhyxfmain");
    open("seller");
    show();
    EXPECT_EQ(shownDialogs(), QStringList{"dialog:TFrmhyxfmain"});
    EXPECT_EQ(window->activePage(), window->TabJMDH);
}
