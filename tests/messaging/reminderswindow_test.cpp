/*
 * Opens the reminders window in each of its ways and checks its tabs, lists, footers and month
 * box, then the menu entries and buttons that lead to it and to related windows. Dialogs are
 * answered by handlers stored in ui->dialogs under the dialog's name: a test sets the handler
 * first, opens the window, and the handler inspects or operates it and returns the result. Values
 * noted inside a handler are checked after the opening call returns. Today is pinned in SetUp,
 * because birthdays and the lapsed list are worked out from it.
 */
#include "core/mainhooks.h"
#include "members/UHYGL.h"
#include "messaging/UCYDX.h"
#include "messaging/UQFDX.h"
#include "support/accessiblewalk.h"
#include "support/focuschain.h"
#include "ui_UHYGL.h"
#include "core/tillwick.h"
#include "messaging/Usjtx.h"
#include "messaging/Utx.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/settings.h"
#include "support/fixture.h"
#include "ui_Usjtx.h"
#include "ui_Utx.h"
#include "widgets/instances.h"
#include "widgets/listgrid.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QTimer>

class RemindersWindowTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        createDatabase();
        // A 31st is chosen because going back six months meets a shorter month, which the lapsed
        // list has to handle.
        Clock::setNow(QDateTime(QDate(2026, 8, 31), QTime(9, 0, 0)));
        db::exec("DELETE FROM HYXX"); // the sample members
    }
    void TearDown() override
    {
        instances::reset();
        // Takes back what messaging::registerWindows adds in some tests, so that it does not reach
        // the next one.
        mainhooks::reset();
        ProgramFolderTest::TearDown();
    }
    // lastBuy is a QVariant so that an empty one can be stored as NULL, meaning the member never
    // bought anything.
    static void member(const QString &card, const QString &name, const QString &birthday, bool birthdaySet,
                       const QVariant &lastBuy)
    {
        db::exec("INSERT INTO HYXX (PeoHYcode, PeoHYname, PeoHYcsrq, PeoHYiscsrq, Peolastxfrq) VALUES (?, ?, ?, ?, ?)",
                 {card, name, birthday, birthdaySet ? 1 : 0, lastBuy});
    }
    static QStringList column(const ListGrid &grid, const QString &field)
    {
        QStringList out;
        for (int r = 0; r < grid.rowCount(); ++r)
            out << grid.value(r, field).toString();
        return out;
    }
    // Opens the window through `open` and records the tab shown, the tabs visible and the
    // rows of the shown list, then closes it with the close box.
    struct Seen {
        QString tab;
        QList<bool> tabsVisible;
        QStringList rows;
    };
    // The handler fills seen while `open` is still running, so seen is complete when that call
    // returns.
    Seen openWith(const std::function<void(TFrmTX &)> &open, const QString &field)
    {
        Seen seen;
        ui->dialogs["FrmTX"] = [&](QDialog &d) {
            auto &tx = static_cast<TFrmTX &>(d);
            seen.tab = tx.form().PCTX->currentWidget()->objectName();
            // By index the tabs are birthdays, due reminders and the lapsed list.
            for (int i = 0; i < 3; ++i)
                seen.tabsVisible << tx.form().PCTX->isTabVisible(i);
            seen.rows = column(tx.shownGrid(), field);
            d.reject(); // the close box
            return d.result();
        };
        open(instances::get<TFrmTX>());
        return seen;
    }
};

TEST_F(RemindersWindowTest, EachOpeningShowsItsTabsAndList)
{
    member("001", "今天生日", "1990-08-31", true, "2026-08-01");
    // Two near misses in one row: the birthday is today but its flag is 0, and the last purchase
    // falls on 28 February itself, which is not yet before the limit.
    member("002", "生日未设", "1991-08-31", false, "2026-02-28");
    // One day before the limit, with a time of day in the text that must not disturb the
    // comparison.
    member("003", "半年前", "1992-01-01", true, "2026-02-27 18:00:00");
    member("004", "从未消费", "1993-01-01", true, QVariant());
    const Seen today = openWith([](TFrmTX &w) { w.showToday(); }, "会员姓名");
    EXPECT_EQ(today.tab, "tssrtx");
    EXPECT_EQ(today.tabsVisible, QList<bool>({true, true, true}));
    EXPECT_EQ(today.rows, QStringList({"今天生日"})); // a birthday not set never counts

    // Six months before 31 August is 28 February: bought before it, or never.
    const Seen lapsed = openWith([](TFrmTX &w) { w.showLapsed(); }, "会员姓名");
    EXPECT_EQ(lapsed.tab, "tslstx");
    EXPECT_EQ(lapsed.tabsVisible, QList<bool>({false, false, true}));
    EXPECT_EQ(lapsed.rows, QStringList({"半年前", "从未消费"}));

    const Seen start = openWith([](TFrmTX &w) { w.showAtStart(); }, "会员姓名");
    EXPECT_EQ(start.tab, "tslstx");
    // The two tabs hidden by the previous opening must be back.
    EXPECT_EQ(start.tabsVisible, QList<bool>({true, true, true}));
    EXPECT_EQ(start.rows, lapsed.rows);

    // Stored for 31 August 2025 at 08:00:00, so the yearly reminder is due again at that second in
    // 2026.
    db::exec("INSERT INTO tx (TXLX, TXSJ, bz) VALUES ('每年', '08:00:00 2025-08-31', '店庆')");
    const Seen due = openWith(
        [](TFrmTX &w) {
            // The due rows are loaded before the window is shown, since showDue is given no rows
            // of its own.
            w.loadDue(reminders::dueAt(QDateTime(QDate(2026, 8, 31), QTime(8, 0, 0))));
            w.showDue();
        },
        "提醒内容");
    EXPECT_EQ(due.tab, "tssjtx");
    EXPECT_EQ(due.tabsVisible, QList<bool>({false, true, true}));
    EXPECT_EQ(due.rows, QStringList({"店庆"}));
}

// Each list carries its one footer row under its columns, after every load (the due rows
// included), and an assistive tool reaches it beside the list's rows.
TEST_F(RemindersWindowTest, EveryListCarriesItsFooterRow)
{
    member("001", "林小满", "1990-08-31", true, "2025-01-01");
    db::exec("INSERT INTO tx (TXLX, TXSJ, bz) VALUES ('每天', '08:00:00', '开门')");
    QStringList footed;
    // An ASSERT that fails in here leaves just this lambda; the test then goes on with the next
    // list.
    const auto expectFooter = [&](TFrmTX &tx) {
        ListGrid &g = tx.shownGrid();
        // Names the list in each failure, as the same checks run for several of them.
        SCOPED_TRACE(g.objectName().toStdString());
        QStringList titles;
        for (int c : g.visibleColumns())
            titles << g.listModel()->title(c);
        ASSERT_FALSE(titles.isEmpty());
        EXPECT_TRUE(g.hasFooter());
        EXPECT_TRUE(g.footerWidget()->isVisible());
        const QList<accessiblewalk::Footer> reached = accessiblewalk::footers(&tx);
        // Finds this list's own footer: the accessible parent of the footer table must belong to
        // the grid under test.
        const auto it = std::find_if(reached.cbegin(), reached.cend(), [&g](const accessiblewalk::Footer &f) {
            return f.table->parent() && f.table->parent()->object() == &g;
        });
        ASSERT_NE(it, reached.cend());
        EXPECT_EQ(it->titles, titles);
        EXPECT_EQ(it->texts, QStringList(titles.size(), QString())); // these lists sum nothing
        EXPECT_FALSE(it->table->state().invisible);
        // Notes which list was checked and its row count, so the closing comparison shows that no
        // list was skipped or empty.
        footed << g.objectName() + ":" + QString::number(g.rowCount());
    };
    ui->dialogs["FrmTX"] = [&](QDialog &d) {
        auto &tx = static_cast<TFrmTX &>(d);
        expectFooter(tx);
        QTabBar *bar = tx.form().PCTX->tabBar();
        for (int i = 0; i < bar->count(); ++i) {
            // The current tab was checked before the loop. Hidden tabs are passed over, as a user
            // could not click them.
            if (!bar->isTabVisible(i) || i == bar->currentIndex())
                continue;
            // A real click on the tab, so the list is reached the way the operator reaches it.
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(i).center());
            expectFooter(tx);
        }
        d.reject();
        return d.result();
    };
    TFrmTX &w = instances::get<TFrmTX>();
    w.showToday();
    w.loadDue(reminders::dueAt(QDateTime(QDate(2026, 8, 31), QTime(8, 0, 0))));
    w.showDue();
    // The first opening walks all three tabs. The second starts at the due rows and has the
    // birthday tab hidden, which leaves two.
    EXPECT_EQ(footed, QStringList({"DBHY:1", "DBtx:1", "DBLS:1", "DBtx:1", "DBLS:1"}));
}

TEST_F(RemindersWindowTest, TheMonthBoxReloadsTheLapsedListAndRefusesWhatIsNoNumber)
{
    member("003", "半年前", "1992-01-01", true, "2026-02-27");
    member("005", "上月", "1992-01-01", true, "2026-07-15");
    TFrmTX &w = instances::get<TFrmTX>();
    ui->dialogs["FrmTX"] = [&](QDialog &d) {
        // One month before 31 August is 31 July, so the purchase of 15 July now counts as lapsed
        // too.
        w.form().lstxmonth->setCurrentText("1");
        EXPECT_EQ(column(*w.form().DBLS, "会员姓名"), QStringList({"半年前", "上月"}));
        // "2." is no whole number: the list empties and the operator is told, instead of the old
        // rows staying under a month they do not match.
        w.form().lstxmonth->setCurrentText("2.");
        EXPECT_EQ(w.form().DBLS->rowCount(), 0);
        EXPECT_EQ(ui->lastText(), "月数应为0至1200之间的整数！");
        w.form().lstxmonth->setCurrentText("6");
        // Enter in the list keeps the choices without closing the window.
        QTest::keyClick(w.form().DBLS, Qt::Key_Return);
        d.reject();
        return d.result();
    };
    // Starts from a stored 3, so the 6 read at the end can only come from the choice made in the
    // window.
    IniFile().writeString("Sys", "lstxmonth", "3");
    w.showLapsed();
    EXPECT_EQ(IniFile().readString("Sys", "lstxmonth"), "6");
}

// The month box takes digits only: a paste it cannot take is told, and the box keeps its
// months.
TEST_F(RemindersWindowTest, APasteTheMonthBoxCannotTakeIsTold)
{
    TFrmTX &w = instances::get<TFrmTX>();
    // Proves that the handler ran; without it, a window that never opened would skip all the
    // checks inside and still pass.
    bool shown = false;
    ui->dialogs["FrmTX"] = [&](QDialog &d) {
        shown = true;
        QComboBox *months = w.form().lstxmonth;
        // Letters, a minus sign, and digits that are too many: three different reasons to refuse.
        for (const char *pasted : {"abc", "-1", "1234567"}) {
            SCOPED_TRACE(pasted);
            // Clears the messages of the round before, so the comparison below demands exactly one
            // for each paste.
            ui->clear();
            QApplication::clipboard()->setText(QString::fromLatin1(pasted));
            months->setFocus();
            // With everything selected, an accepted paste would replace the 3, so the unchanged
            // text shows the refusal.
            months->lineEdit()->selectAll();
            QTest::keySequence(months, QKeySequence::Paste);
            // Lets events still waiting in the queue run before the box and the messages are read.
            QCoreApplication::processEvents();
            EXPECT_EQ(months->currentText(), "3");
            EXPECT_EQ(ui->messages(), QStringList{"月数应为0至1200之间的整数！"});
        }
        d.reject();
        return d.result();
    };
    IniFile().writeString("Sys", "lstxmonth", "3");
    w.showLapsed();
    EXPECT_TRUE(shown);
    EXPECT_EQ(IniFile().readString("Sys", "lstxmonth"), "3");
}

TEST_F(RemindersWindowTest, TheFirstOkWithoutASettingsFileKeepsTheOperatorsChoices)
{
    // The premise of the test: the choices have to be kept even though there is no file to update
    // yet.
    ASSERT_FALSE(QFile::exists(file("filename.ini")));
    ui->dialogs["FrmTX"] = [](QDialog &d) {
        auto &tx = static_cast<TFrmTX &>(d);
        tx.form().BISQdxs->setChecked(false);
        // The caption follows the tick and now says that the window will not show at start.
        EXPECT_EQ(tx.form().BISQdxs->text(), "启动时不显示此提醒窗口");
        tx.form().lstxmonth->setCurrentText("12");
        // The OK button closes the window itself, so the handler has no reject() and passes on the
        // result the click left.
        tx.form().SBOK->click();
        return d.result();
    };
    instances::get<TFrmTX>().showToday();
    // The default given is true, so a setting that was never written would fail here.
    EXPECT_FALSE(IniFile().readBool("Sys", "QDTX", true));
    EXPECT_EQ(IniFile().readString("Sys", "lstxmonth"), "12");
}

TEST_F(RemindersWindowTest, TheMenuEntriesOpenTheirWindowsWithTheTimerStopped)
{
    // Comes before the triggers, so that the menu entries have windows to open.
    messaging::registerWindows();
    TFrm_shopmanage main(QStringLiteral("超级用户"));
    QStringList opened;
    // Starts as true, so the check passes only if the handler ran and found the timer stopped.
    bool timerRan = true;
    ui->dialogs["FrmTX"] = [&](QDialog &d) {
        opened << static_cast<TFrmTX &>(d).form().PCTX->currentWidget()->objectName();
        timerRan = main.Timer1->isActive();
        return QDialog::Accepted;
    };
    ui->dialogs["Frmsjtx"] = [&](QDialog &d) {
        // Adds a mark when the editor received the restriction set on the main window below.
        opened << d.objectName() + (static_cast<TFrmsjtx &>(d).NoEditDelete ? "+noedit" : "");
        return QDialog::Accepted;
    };
    ui->dialogs["FrmQFDX"] = [&](QDialog &d) {
        opened << d.objectName();
        return QDialog::Accepted;
    };
    main.trigger("NJRTXClick");
    EXPECT_FALSE(timerRan);
    main.trigger("NHYLSTXClick");
    main.NoEditDelete = true;
    main.trigger("NSJTXClick");
    main.trigger("NQFDXClick");
    EXPECT_EQ(opened, QStringList({"tssrtx", "tslstx", "Frmsjtx+noedit", "FrmQFDX"}));
    // The timer is stopped only while a window is open and runs again afterwards.
    EXPECT_TRUE(main.Timer1->isActive());
    EXPECT_TRUE(main.available("NQFDXClick"));
}

TEST_F(RemindersWindowTest, MemberManagementAndTheRemindersWindowOpenMassSms)
{
    messaging::registerWindows();
    int opened = 0;
    // Counts the openings; the call comes from inside the handler of the window whose button was
    // clicked.
    ui->dialogs["FrmQFDX"] = [&](QDialog &) {
        ++opened;
        return QDialog::Accepted;
    };
    ui->dialogs["TFrmHYGL"] = [](QDialog &d) {
        static_cast<TFrmHYGL &>(d).form().BTdxqf->click();
        return QDialog::Accepted;
    };
    TFrmHYGL::ManagementOptions o;
    o.canMemberSettings = true;
    o.operatorName = QStringLiteral("超级用户");
    TFrmHYGL::openManagement(o);
    ui->dialogs["FrmTX"] = [](QDialog &d) {
        static_cast<TFrmTX &>(d).form().BTdxqf->click();
        return QDialog::Accepted;
    };
    instances::get<TFrmTX>().showToday();
    // One opening from each of the two windows.
    EXPECT_EQ(opened, 2);
}

TEST_F(RemindersWindowTest, TabReachesEveryControlOfTheNewWindows)
{
    TFrmsjtx editor;
    // offTabChain gives the controls that Tab does not reach. Comparing with an empty list, rather
    // than a count, makes a failure print their names.
    EXPECT_EQ(offTabChain(editor), QStringList());
    TFrmCYDX texts;
    EXPECT_EQ(offTabChain(texts), QStringList());
    TFrmQFDX sms;
    EXPECT_EQ(offTabChain(sms), QStringList());
}
