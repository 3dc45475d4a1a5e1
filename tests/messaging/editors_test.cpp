#include "messaging/UCYDX.h"
#include "messaging/Usjtx.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "support/fixture.h"
#include "support/paste.h"
#include "ui_UCYDX.h"
#include "ui_Usjtx.h"
#include "widgets/instances.h"
#include "widgets/listgrid.h"
#include "widgets/timebox.h"

#include <QTest>

// The event reminder editor and the common SMS texts, worked through their controls.
class EditorsTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        createDatabase();
    }
    void TearDown() override
    {
        instances::reset();
        ProgramFolderTest::TearDown();
    }
    static QList<QStringList> txRows()
    {
        QList<QStringList> out;
        QSqlQuery q = db::exec("SELECT TXLX, TXSJ, bz, IFNULL(week, '') FROM tx ORDER BY ID");
        while (q.next())
            out << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
        return out;
    }
    // The row of the editor's list holding `content`.
    static int rowOf(const TFrmsjtx &w, const QString &content) { return w.form().DBGridEh2->rowOf("提醒内容", content); }
};

TEST_F(EditorsTest, EachKindIsWrittenAsItsTimeTextAndReadBackIntoItsPanel)
{
    TFrmsjtx w;
    w.FormShow();
    const auto &f = w.form();
    const QTime t(8, 0, 0);
    f.RGTXNX0->setChecked(true);
    f.timeycx->setTime(t);
    f.comycx->setDate(QDate(2026, 12, 24));
    f.EDTXLR->setText("  once  ");
    f.cButton_in->click();
    f.RGTXNX1->setChecked(true);
    f.timemt->setTime(t);
    f.EDTXLR->setText("daily");
    f.cButton_in->click();
    f.RGTXNX2->setChecked(true);
    f.timemz->setTime(t);
    f.RGMZ6->setChecked(true);
    f.EDTXLR->setText("sunday");
    f.cButton_in->click();
    f.RGMZ5->setChecked(true);
    f.EDTXLR->setText("saturday");
    f.cButton_in->click();
    f.RGTXNX3->setChecked(true);
    f.timemy->setTime(t);
    f.commy->setCurrentText("5");
    f.EDTXLR->setText("monthly");
    f.cButton_in->click();
    f.RGTXNX4->setChecked(true);
    f.timemn->setTime(t);
    f.commn->setDate(QDate(2027, 2, 28));
    f.EDTXLR->setText("yearly");
    f.cButton_in->click();
    EXPECT_EQ(ui->texts().count("提醒增加成功！"), 6);
    EXPECT_EQ(txRows(), QList<QStringList>({{"一次性", "08:00:00 2026-12-24", "once", ""},
                                            {"每天", "08:00:00", "daily", ""},
                                            {"每周", "08:00:00 星期天", "sunday", "1"},
                                            {"每周", "08:00:00 星期六", "saturday", "7"},
                                            {"每月", "08:00:00 每月5号", "monthly", ""},
                                            {"每年", "08:00:00 2027-02-28", "yearly", ""}}));

    // Every panel reads its row back.
    f.RGTXNX1->setChecked(true);
    f.timemy->setTime(QTime(1, 1, 1));
    w.rowClick(rowOf(w, "monthly"));
    EXPECT_TRUE(f.RGTXNX3->isChecked());
    EXPECT_TRUE(f.PMY->isVisibleTo(&w));
    EXPECT_FALSE(f.pmt->isVisibleTo(&w));
    EXPECT_EQ(f.timemy->time(), t);
    EXPECT_EQ(f.commy->currentText(), "5");
    w.rowClick(rowOf(w, "yearly"));
    EXPECT_TRUE(f.RGTXNX4->isChecked());
    EXPECT_EQ(f.commn->date(), QDate(2027, 2, 28));
    w.rowClick(rowOf(w, "sunday"));
    EXPECT_TRUE(f.RGMZ6->isChecked());
    w.rowClick(rowOf(w, "once"));
    EXPECT_EQ(f.comycx->date(), QDate(2026, 12, 24));
    EXPECT_EQ(f.EDTXLR->text(), "once");

    // An edit into another kind drops the weekday, so the row matches on no weekday.
    w.rowClick(rowOf(w, "saturday"));
    f.RGTXNX1->setChecked(true);
    f.timemt->setTime(QTime(9, 0, 0));
    f.BtnEditCK->click();
    EXPECT_EQ(ui->lastText(), "提醒修改成功！");
    EXPECT_EQ(txRows()[3], QStringList({"每天", "09:00:00", "saturday", ""}));

    // A stored text in another form: only the content is taken.
    db::exec("INSERT INTO tx (TXLX, TXSJ, bz) VALUES ('其它', 'x', 'other')");
    w.loadAll();
    w.rowClick(rowOf(w, "other"));
    EXPECT_TRUE(f.RGTXNX1->isChecked());
    EXPECT_EQ(f.EDTXLR->text(), "other");
}

// A time box is typed over its mask from where a click puts the cursor: each digit replaces
// the one under the cursor and the colons are skipped; a key that makes no time of day is
// refused. Only a whole time is saved, whatever got into the box.
TEST_F(EditorsTest, TimeDigitsAreTypedOverTheMaskFromWhereAClickPutsTheCursor)
{
    TFrmsjtx w;
    w.FormShow();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const auto &f = w.form();
    f.RGTXNX1->click(); // 每天
    TimeBox *box = f.timemt;
    ASSERT_TRUE(box->isVisible());
    // A point on the character at `position` (just left of its middle, where the cursor
    // between characters turns to the next position).
    const auto at = [box](int position) {
        for (int x = 0; x < box->width(); ++x)
            if (box->cursorPositionAt(QPoint(x, box->height() / 2)) == position + 1)
                return QPoint(x - 1, box->height() / 2);
        ADD_FAILURE() << "no point for position " << position;
        return QPoint();
    };
    const struct {
        int click;     // cursor position clicked, -1: Ctrl+A instead
        QString keys;
        QString shown;
    } cases[] = {
        {0, "0815", "08:15:47"},
        {6, "3", "06:50:37"},
        {4, "9", "06:59:47"},
        {0, "23", "23:50:47"}, // 2 over 06 takes the units to 0, then 3
        {0, "9", "06:50:47"},  // no hour begins with 9
        {1, "8", "08:50:47"},
        {0, "28", "20:50:47"}, // 28 is no hour: the 8 is refused
        {3, "7", "06:50:47"},
        {-1, "1", "1 :  :  "}, // what is selected is blanked and typed over
        {-1, "123456", "12:34:56"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys.toStdString() + " at " + std::to_string(c.click));
        box->setTime(QTime(6, 50, 47));
        if (c.click >= 0) {
            box->setCursorPosition(8);
            QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, at(c.click));
            ASSERT_FALSE(box->hasSelectedText());
        } else {
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        }
        QTest::keyClicks(box, c.keys);
        EXPECT_EQ(box->displayText(), c.shown);
    }

    // A half-typed time is refused where it is saved, with the box's message.
    box->setTime(QTime(6, 50, 47));
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, at(0));
    QTest::keyClicks(box, "0815");
    f.EDTXLR->setText("早会");
    f.cButton_in->click();
    box->selectAll();
    QTest::keyClicks(box, "1");
    f.EDTXLR->setText("half");
    f.cButton_in->click();
    EXPECT_EQ(ui->lastText(), "请输入完整的提醒时间（时:分:秒）！");
    EXPECT_TRUE(box->hasFocus());
    // A paste is judged whole: one that is no time of day leaves the box as it was.
    const struct {
        const char *pasted;
        QString message;
    } pastes[] = {{"25:00:00", "时间输入有误！"}, {"12:3", "时间输入有误！"}, {"12:30:000", "时间不能超过8个字！"}};
    for (const auto &p : pastes) {
        SCOPED_TRACE(p.pasted);
        box->setTime(QTime(9, 0, 0));
        pasteInto(box, p.pasted);
        EXPECT_EQ(box->displayText(), "09:00:00");
        EXPECT_EQ(ui->lastText(), p.message);
    }
    pasteInto(box, "12:30:00");
    EXPECT_EQ(box->time(), QTime(12, 30, 0));
    EXPECT_EQ(txRows(), QList<QStringList>({{"每天", "08:15:47", "早会", ""}}));

    // A stored time is shown whole when its row is clicked.
    box->setTime(QTime(1, 2, 3));
    w.rowClick(rowOf(w, "早会"));
    EXPECT_EQ(box->displayText(), "08:15:47");
}

TEST_F(EditorsTest, TheEditorRefusesWhatTheRightOrTheTableDoesNotAllow)
{
    TFrmsjtx w;
    w.FormShow();
    const auto &f = w.form();
    f.RGTXNX3->setChecked(true);
    f.commy->setCurrentText("32");
    f.cButton_in->click();
    EXPECT_EQ(ui->lastText(), "请输入1至31之间的日期！");
    f.commy->setCurrentText("31");
    f.EDTXLR->setText(QString(200, QChar(0x4E00)));
    f.cButton_in->click();
    EXPECT_EQ(txRows().size(), 1);
    EXPECT_EQ(db::scalar("SELECT length(bz) FROM tx").toInt(), 200);

    f.cButton_del->setEnabled(true);
    f.cButton_del->click();
    EXPECT_EQ(ui->lastText(), "当前表记录为空。");

    w.NoEditDelete = true;
    f.cButton_in->click(); // adding is allowed all the same
    EXPECT_EQ(txRows().size(), 2);
    w.rowClick(0);
    f.BtnEditCK->click();
    EXPECT_EQ(ui->lastText(), "您无此权限。");
    EXPECT_FALSE(f.BtnEditCK->isEnabled());
    f.cButton_del->click();
    EXPECT_EQ(ui->lastText(), "您无此权限。");
    EXPECT_EQ(txRows().size(), 2);

    w.NoEditDelete = false;
    f.cButton_in->click();
    w.loadAll();
    w.rowClick(0);
    for (int r = 0; r < 3; ++r)
        f.DBGridEh2->selectRow(r, r > 0);
    ui->answers.enqueue(true);
    f.cButton_del->click();
    EXPECT_TRUE(ui->texts().contains("您确定要删除选中的这3条记录吗？！"));
    EXPECT_EQ(ui->lastText(), "删除记录成功！");
    EXPECT_TRUE(txRows().isEmpty());
}

TEST_F(EditorsTest, CommonTextsNeverEditADeletedRowsNeighbourAndPickOnlyForTheirShowing)
{
    TFrmCYDX &w = instances::get<TFrmCYDX>();
    w.FormShow();
    const auto &f = w.form();
    ASSERT_EQ(f.DBGridEh1->rowCount(), 2); // the two seed texts
    f.edDX->setPlainText("新品到店");
    f.cButton_in->click();
    EXPECT_EQ(ui->lastText(), "增加成功！");
    EXPECT_EQ(f.DBGridEh1->rowCount(), 3);

    w.rowClick(0);
    ui->answers.enqueue(true);
    f.cButton_del->click();
    EXPECT_EQ(ui->lastText(), "删除记录成功！");
    EXPECT_EQ(f.DBGridEh1->rowCount(), 2);
    EXPECT_TRUE(w.currentId().isEmpty());
    f.BtnEditCK->click(); // disabled: nothing happens
    f.edDX->setPlainText("改过");
    w.BtnEditCKClick();
    EXPECT_EQ(ui->lastText(), "您尚未选中记录。");
    EXPECT_EQ(db::scalar("SELECT count(*) FROM cydx WHERE 短信内容 = '改过'").toInt(), 0);

    f.edDX->setPlainText(QString(256, QChar(0x4E00)));
    f.cButton_in->click();
    EXPECT_EQ(ui->lastText(), "短信内容不能超过255个字！");
    EXPECT_EQ(db::scalar("SELECT count(*) FROM cydx").toInt(), 2);

    // A pick counts for its own showing only.
    ui->dialogs["FrmCYDX"] = [&](QDialog &d) {
        w.rowClick(w.form().DBGridEh1->rowOf("短信内容", "新品到店"));
        w.form().sbxz->click();
        return d.result();
    };
    EXPECT_EQ(TFrmCYDX::pick(nullptr), "新品到店");
    ui->dialogs["FrmCYDX"] = [&](QDialog &d) {
        w.form().sbcancel->click();
        return d.result();
    };
    EXPECT_EQ(TFrmCYDX::pick(nullptr), "");
}
