#include "core/mainhooks.h"
#include "core/tillwick.h"
#include "messaging/Utx.h"
#include "ui_Utx.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/settings.h"
#include "support/fixture.h"
#include "support/focuschain.h"
#include "widgets/instances.h"
#include "widgets/listgrid.h"
#include "widgets/workhold.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

// The main window's timer with today's reminders window in place, as the program has them.
class DueRemindersTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        createDatabase();
        messaging::registerWindows();
        // Each test says through `openings` whether and how often the window opened.
        ui->dialogs["FrmTX"].maybe([this](QDialog &d) {
            auto &tx = static_cast<TFrmTX &>(d);
            Opening o;
            o.timerRunning = window->Timer1->isActive();
            o.tab = tx.form().PCTX->currentWidget()->objectName();
            o.birthdaysShown = tx.form().PCTX->isTabVisible(0);
            ListGrid &grid = tx.shownGrid();
            const QString field = o.tab == "tssjtx" ? "提醒内容" : "会员姓名";
            for (int r = 0; r < grid.rowCount(); ++r)
                o.rows << grid.value(r, field).toString();
            openings << o;
            Clock::advance(secondsOpen);
            tx.form().SBOK->click();
            return d.result();
        });
    }
    void TearDown() override
    {
        window.reset();
        instances::reset();
        mainhooks::reset();
        ProgramFolderTest::TearDown();
    }
    TFrm_shopmanage &open()
    {
        window = std::make_unique<TFrm_shopmanage>(QStringLiteral("超级用户"));
        window->Timer1->stop();
        return *window;
    }
    void tickAt(const char *time)
    {
        Clock::setNow(QDateTime(QDate(2026, 12, 12), QTime::fromString(time, "HH:mm:ss")));
        window->Timer1Timer();
    }
    static void add(const QString &time, const QString &text)
    {
        db::exec("INSERT INTO tx (TXLX, TXSJ, bz) VALUES ('每天', ?, ?)", {time, text});
    }

    struct Opening {
        bool timerRunning = true;
        QString tab;
        bool birthdaysShown = true;
        QStringList rows;
    };
    QList<Opening> openings;
    int secondsOpen = 0;
    std::unique_ptr<TFrm_shopmanage> window;
};

TEST_F(DueRemindersTest, ADueReminderStopsTheTimerWhileItsWindowIsOpen)
{
    add("09:30:05", "给张姐打电话");
    open();
    tickAt("09:30:04");
    EXPECT_TRUE(openings.isEmpty());
    tickAt("09:30:05");
    ASSERT_EQ(openings.size(), 1);
    EXPECT_FALSE(openings[0].timerRunning);
    EXPECT_EQ(openings[0].tab, QStringLiteral("tssjtx"));
    EXPECT_FALSE(openings[0].birthdaysShown);
    EXPECT_EQ(openings[0].rows, QStringList("给张姐打电话"));
    EXPECT_TRUE(window->Timer1->isActive()); // started again when the window closed
    tickAt("09:30:05");                       // the same second is not looked at twice
    EXPECT_EQ(openings.size(), 1);
}

TEST_F(DueRemindersTest, ASecondTheWindowWasTooBusyToTickInIsStillChecked)
{
    add("09:30:06", "busy second");
    open();
    tickAt("09:30:05");
    tickAt("09:30:08");
    ASSERT_EQ(openings.size(), 1);
    EXPECT_EQ(openings[0].rows, QStringList("busy second"));
}

TEST_F(DueRemindersTest, RemindersFallingDueWhileTheWindowIsOpenAreNotShownLater)
{
    add("09:30:05", "first");
    add("09:30:10", "while open");
    open();
    tickAt("09:30:04");
    secondsOpen = 20; // the operator reads for twenty seconds
    tickAt("09:30:05");
    secondsOpen = 0;
    Clock::advance(1);
    window->Timer1Timer();
    ASSERT_EQ(openings.size(), 1);
}

// A long save holds timed work while its transaction is open and the windows answer: the
// reminders falling due meanwhile wait, and show once it is over, however long it took.
TEST_F(DueRemindersTest, RemindersFallingDueWhileASaveHoldsTimedWorkShowOnceItIsOver)
{
    add("09:30:05", "给张姐打电话");
    open();
    tickAt("09:30:00");
    {
        const workhold::Hold hold;
        tickAt("09:30:05");
        tickAt("09:45:00"); // longer than a gap that is otherwise caught up
        EXPECT_TRUE(openings.isEmpty());
    }
    EXPECT_TRUE(openings.isEmpty()); // after the save's own turn
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(openings.size(), 1);
    EXPECT_EQ(openings[0].rows, QStringList("给张姐打电话"));
}

TEST_F(DueRemindersTest, TodaysRemindersOpenAtStartOnTheLapsedCustomersUnlessSwitchedOff)
{
    add("23:00:00", "盘点");
    open().FormShow();
    ASSERT_EQ(openings.size(), 1);
    EXPECT_FALSE(openings[0].timerRunning);
    EXPECT_EQ(openings[0].tab, "tslstx");
    EXPECT_TRUE(openings[0].birthdaysShown);
    EXPECT_TRUE(window->Timer1->isActive());

    IniFile().writeBool("Sys", "QDTX", false);
    openings.clear();
    open().FormShow();
    EXPECT_TRUE(openings.isEmpty());
}

TEST_F(DueRemindersTest, TabReachesEveryControlOfTheRemindersWindow)
{
    TFrmTX tx;
    EXPECT_EQ(offTabChain(tx), QStringList());
}
