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

// Gives the main window tests two staff members to compare, xs without any right and tj with four,
// and registers the member windows that the menu handlers open.
class MainOpenersTest : public MainWindowTest {
protected:
    // The base set-up runs first, since the registration and the staff rows build on what it
    // prepares.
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
    // Builds a text such as "spskntbsht2 / spskntbsht2": the object names of the visible tabs
    // joined by commas, then the current tab. Object names are used because they do not change
    // with the captions.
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
    // Stands in for the operator: it notes the state in which the window was opened and closes it
    // at once with Rejected, so that trigger returns.
    ui->dialogs["TFrmHYGL"] = [&](QDialog &d) {
        auto &w = static_cast<TFrmHYGL &>(d);
        seen << memberTabs(w) + QStringLiteral(" %1 %2 %3").arg(w.OperatorName).arg(w.OwnRecordsOnly).arg(w.PickMode);
        return int(QDialog::Rejected);
    };
    open("xs");
    window->trigger("MHYXFCXClick");
    window->trigger("NxsjlhzClick");
    // The window name comes from the consumption query, which opens for xs; the sales summary then
    // yields just the refusal.
    EXPECT_EQ(ui->texts(), QStringList({"TFrmHYGL", "对不起，您无此权限"}));
    open("tj");
    window->trigger("NxsjlhzClick");
    window->trigger("MHYXFCXClick");
    // Three entries for four triggers, as the refused one opened nothing. The two numbers are
    // OwnRecordsOnly and PickMode: the first is 0 for xs and 1 for tj, whichever entry opened the
    // window.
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
    // The text is appended to the caption set above, although the statistics window did not open.
    EXPECT_EQ(window->navigationCaption(), "界面导航--轻松查看会员欠款还款");

    QString state;
    ui->dialogs["TFrmqkhk"] = [&](QDialog &d) {
        auto &w = static_cast<TFrmqkhk &>(d);
        const auto &f = w.form();
        // isVisibleTo tells whether a button would show if the dialog did, so the answer does not
        // depend on the dialog being on screen. "buttons0000" therefore means that all four are
        // hidden.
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

#include "core/UDREXECEL.h"
#include "support/workbooks.h"
#include "ui_UDREXECEL.h"
#include "widgets/listgrid.h"

#include <QPlainTextEdit>

TEST_F(MainOpenersTest, TheMemberListImportsMembersAndListsThemAfterwards)
{
    // One header row and one member. The headers are a subset of the titles that the import window
    // offers, so columns may be missing.
    const QString path = file("members.xlsx");
    ASSERT_TRUE(workbooks::write(path, {{"会员卡号", "会员姓名", "手机"}, {"301", "王五", "13900000000"}}));
    QString titles;
    bool memberMode = false;
    ui->dialogs["FrmDREXECEL"] = [&](QDialog &d) {
        auto &w = static_cast<TFrmDREXECEL &>(d);
        titles = w.form().DRMEMO->toPlainText();
        // The modes exclude one another here: the member list has to open the import for members,
        // with the goods and record modes off and PartyType at 0.
        memberMode = w.MemberMode && !w.GoodsMode && !w.RecordMode && w.PartyType == 0;
        // The path is queued before the click, because the button's file dialog takes its answer
        // from this queue.
        ui->files.enqueue(path);
        w.form().spSkinButton1->click();
        w.form().BtDRExc->click();
        // Hands back the result that the import itself set, so that the member list reacts as it
        // would to a real run.
        return d.result();
    };
    ui->reject("FrmDRBG"); // the import's report
    int listed = -1;
    // The handlers nest: trigger() opens the import window and returns once that is closed. The
    // rows are counted after it, so the count shows whether the list was reloaded.
    ui->dialogs["TFrmHYGL"] = [&](QDialog &d) {
        auto &w = static_cast<TFrmHYGL &>(d);
        w.form().MenuDREXECEL->trigger();
        listed = w.form().DBGridEh5->rowCount();
        return int(QDialog::Rejected);
    };
    open();
    window->trigger("SBHYGLClick");
    EXPECT_TRUE(memberMode);
    EXPECT_TRUE(titles.startsWith("会员卡号(*),会员姓名,联系电话,手机,会员等级,")) << titles.toStdString();
    EXPECT_FALSE(titles.contains("peoHYid"));
    EXPECT_EQ(db::scalar("SELECT PeoHYname FROM HYXX WHERE PeoHYcode = '301'").toString(), "王五");
    // Compared with the whole table, so both the imported member and those present before must be
    // listed.
    EXPECT_EQ(listed, db::scalar("SELECT count(*) FROM HYXX").toInt());
}
