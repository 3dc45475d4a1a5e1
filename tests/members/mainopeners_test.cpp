// The main window's entries of the member queries and the member debt statistics.
#include "core/mainwindow_fixture.h"
#include "members/UHYGL.h"
#include "members/Uqkhk.h"
#include "members/registration_members.h"
#include "ui_UHYGL.h"
#include "ui_Uqkhk.h"

#include <QPushButton>
#include <QTabWidget>

namespace {

class MainOpenersTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        members::registerMemberWindows();
        addStaff("xs", "小孙");                          // no statistics right
        addStaff("tj", "小田", {"statright", "Nockqtyhright", "ggyhright", "Noeditright"});
    }
};

// The tabs of the member window that are shown, and its current one.
QString memberTabs(const TFrmHYGL &w)
{
    const QTabWidget *tabs = w.form().pghygl;
    QStringList shown;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->isTabVisible(i))
            shown << tabs->widget(i)->objectName();
    return shown.join(",") + " / " + tabs->currentWidget()->objectName();
}

}

TEST_F(MainOpenersTest, TheConsumptionQueryNeedsTheStatisticsRightOnlyAsTheSalesSummary)
{
    QStringList seen;
    ui->dialogs["TFrmHYGL"] = [&](QDialog &d) {
        auto &w = static_cast<TFrmHYGL &>(d);
        seen << memberTabs(w) + QStringLiteral(" %1 %2 %3").arg(w.OperatorName).arg(w.OwnRecordsOnly).arg(w.PickMode);
        return int(QDialog::Rejected);
    };
    open("xs");
    window->trigger("MHYXFCXClick");
    window->trigger("NxsjlhzClick");
    EXPECT_EQ(ui->texts(), QStringList({"TFrmHYGL", "对不起，您无此权限"}));
    open("tj");
    window->trigger("NxsjlhzClick");
    window->trigger("MHYXFCXClick");
    EXPECT_EQ(seen, QStringList({"spskntbsht2 / spskntbsht2 小孙 0 0", "spskntbsht2 / spskntbsht2 小田 1 0",
                                 "spskntbsht2 / spskntbsht2 小田 1 0"}));
    // The menus and the toolbar's drop-down reach them.
    EXPECT_TRUE(window->form().Nxsjlhz->isEnabled());
    EXPECT_TRUE(window->form().MHYXFCX->isEnabled());
    EXPECT_TRUE(window->form().MHYXFCXa->isEnabled());
}

TEST_F(MainOpenersTest, TheMemberDebtStatisticsHideTheMemberButtonsAndChangeTheCaptionEvenWhenRefused)
{
    open("xs");
    window->setNavigationCaption("界面导航");
    window->trigger("KHQKTJClick");
    EXPECT_EQ(ui->texts(), QStringList({"对不起，您无此权限"}));
    EXPECT_EQ(window->navigationCaption(), "界面导航--轻松查看会员欠款还款");

    QString state;
    ui->dialogs["TFrmqkhk"] = [&](QDialog &d) {
        auto &w = static_cast<TFrmqkhk &>(d);
        const auto &f = w.form();
        state = QStringLiteral("%1 %2 %3 page%4 buttons%5%6%7%8")
                    .arg(w.OperatorName)
                    .arg(w.LockHandler)
                    .arg(w.NoEditDelete)
                    .arg(f.pgqkhk->currentIndex())
                    .arg(f.btdqhyqk->isVisibleTo(&d))
                    .arg(f.BTNDQHYHKJL->isVisibleTo(&d))
                    .arg(f.cButton_in->isVisibleTo(&d))
                    .arg(f.BTNSCHKJL->isVisibleTo(&d));
        return int(QDialog::Rejected);
    };
    open("tj");
    window->trigger("KHQKTJClick");
    EXPECT_EQ(state, "小田 1 1 page0 buttons0000");
    EXPECT_TRUE(window->form().KHQKTJ->isEnabled());
    EXPECT_TRUE(window->form().NKHQKTJ->isEnabled());
}
