/*
 * Starts a new period on a small shop history and checks the result: ypck, ypckfb and hysdzpb end
 * up empty, while goods with stock left return as opening lines in ypRk marked 新建账套. The fixture
 * writes the same history before each test, and stockByCode() gives the figures that must survive
 * the change. The first two tests work through the main window, so their dialog handlers must be
 * registered before N10Click is triggered. The last one runs the work in a helper process, kills
 * it at varying points and reopens the same database after each run.
 */
#include "sales/Upassword.h"
#include "sales/newperiod.h"
#include "sales/xjzt.h"
#include "salesfixture.h"
#include "platform/dbfile.h"
#include "support/cardtotalscheck.h"
#include "support/crashloop.h"
#include "widgets/listgrid.h"
#include "ui_Upassword.h"
#include "ui_xjzt.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QFileInfo>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

namespace {

const GoodsKey Short{"饮料", "矿泉水", "瓶", "W01"};  // more sold than bought
const GoodsKey NoPrice{"杂货", "纸巾", "包", "Z01"}; // no catalogue row
// Bought 2 and sold 2, so nothing is on hand and no opening line may appear for it.
const GoodsKey SoldOut{"饮料", "果汁", "盒", "J01"};

// Every goods item's stock on hand that is not 0, by code.
QMap<QString, double> stockByCode()
{
    // Rounding to 4 places comes before the test for 0, so a tiny floating-point remainder does
    // not count as stock. Tea shows the rounding: 10 + 3.33333 bought, less 4 sold and 1 given, is
    // 8.33333 and is kept as 8.3333.
    QMap<QString, double> out;
    const auto all = stock::movementsOfAll();
    for (auto it = all.begin(); it != all.end(); ++it) {
        const double s = stock::roundQuantity(it.value().onHand(), 4);
        if (it.value().moved() && s != 0)
            out.insert(it.key().code, s);
    }
    return out;
}

// Leaves five lines in ypRk and three in ypck, counts the tests below rely on. Stock comes to
// 8.3333 tea, -3 water, 7 tissues and 0 juice.
void history()
{
    // Only tea and water get a catalogue price here; the opening line of the tissues therefore has
    // no price to be valued at.
    db::exec("INSERT INTO spxx (商品大类, 商品名称, 商品规格, 商品编码, 采购单价) VALUES ('饮料', '乌龙茶', '500ML', '6901000000017', 2.5)");
    db::exec("INSERT INTO spxx (商品大类, 商品名称, 商品规格, 商品编码, 采购单价) VALUES ('饮料', '矿泉水', '瓶', 'W01', 1)");
    purchase(Tea, 10, 20, "2026-11-05");
    purchase(Tea, 3.33333, 10, "2026-11-06");
    sale(Tea, 4, 40, "2026-12-05", "001", "小王");
    gift(Tea, 1, "2026-12-06");
    purchase(Short, 2, 2, "2026-11-05");
    sale(Short, 5, 10, "2026-12-05");
    purchase(NoPrice, 7, 14, "2026-11-05");
    purchase(SoldOut, 2, 4, "2026-11-05");
    sale(SoldOut, 2, 8, "2026-11-05");
    gift(Cup, 3, "2026-12-01"); // only ever given
    db::exec("INSERT INTO ypckfb (客户, 单据号, 日期, 总金额, 已付金额) VALUES ('001', 'B1', '2026-12-05', 40, 40)");
}

class NewPeriodTest : public SalesTest {
protected:
    void SetUp() override
    {
        // The base class has to run first, because history() writes to the database it prepares.
        SalesTest::SetUp();
        history();
    }
};

}

TEST_F(NewPeriodTest, OpeningLinesKeepEveryStockAndAcopyIsWrittenFirst)
{
    const auto before = stockByCode();
    const int members = db::scalar("SELECT count(*) FROM HYXX").toInt();
    open();
    ui->dialogs["TFrmpassword"] = [](QDialog &d) {
        static_cast<TFrmpassword &>(d).form().Button_in->click(); // the empty password
        return d.result();
    };
    // Clicking Button_in does the whole job before the handler goes on, so the grid and the
    // progress bar can be checked right after it.
    ui->dialogs["TFrmxjzt"] = [](QDialog &d) {
        auto &f = static_cast<TFrmxjzt &>(d);
        f.form().Button_in->click();
        // The juice has no stock and gets no row, while negative stock does get one.
        EXPECT_EQ(f.form().DBGridEh1->rowCount(), 3); // tea, water (negative), tissues
        EXPECT_EQ(f.form().PBar->value(), f.form().PBar->maximum());
        return d.result();
    };
    window->trigger("N10Click");
    EXPECT_EQ(ui->lastText(), "导入完成");
    EXPECT_EQ(stockByCode().value(Tea.code), before.value(Tea.code));
    const QMap<QString, double> expected{{Tea.code, 8.3333}, {Short.code, -3}, {NoPrice.code, 7}};
    EXPECT_EQ(stockByCode(), expected);
    // Counts cannot be negative, so a sum of 0 proves that all three tables are empty.
    EXPECT_EQ(db::scalar("SELECT count(*) FROM ypck").toInt() + db::scalar("SELECT count(*) FROM ypckfb").toInt()
                  + db::scalar("SELECT count(*) FROM hysdzpb").toInt(),
              0);
    EXPECT_EQ(db::scalar("SELECT count(*) FROM HYXX").toInt(), members);
    QSqlQuery water = db::exec("SELECT 入库数量, 入库单价, 合计, 已付金额, 欠款金额, 入库日期, 备注 FROM ypRk WHERE 商品编码 = 'W01'");
    ASSERT_TRUE(water.next());
    // The negative stock is carried over as a negative purchase: -3 at the catalogue price of 1
    // gives a total of -3, entered as fully paid.
    EXPECT_EQ(water.value(0).toDouble(), -3);
    EXPECT_EQ(water.value(2).toDouble(), -3);
    EXPECT_EQ(water.value(3).toDouble(), -3);
    EXPECT_EQ(water.value(5).toString(), "2026-12-12");
    EXPECT_EQ(water.value(6).toString(), "新建账套");
    // Without a catalogue row the total is 0, although these 7 were bought for 14.
    EXPECT_EQ(db::scalar("SELECT 合计 FROM ypRk WHERE 商品编码 = 'Z01'").toDouble(), 0);

    // The copy holds the history as it was.
    const QStringList copies = QDir(folder.path()).entryList({"dbOffice-新建账套前-*.db"});
    ASSERT_EQ(copies, QStringList{"dbOffice-新建账套前-20261212-093000.db"}); // named by the shop's clock
    EXPECT_TRUE(ui->texts().contains("新建账套前的数据已备份为：" + copies[0]));
    {
        // The inner block destroys the query and the connection object before removeDatabase(),
        // since Qt requires that nothing still uses a connection when it is removed.
        QSqlDatabase copy = QSqlDatabase::addDatabase("QSQLITE", "copy");
        copy.setDatabaseName(file(copies[0]));
        ASSERT_TRUE(copy.open());
        QSqlQuery q(copy);
        ASSERT_TRUE(q.exec("SELECT count(*) FROM ypck") && q.next());
        // The three sales lines of history(): tea, water and juice.
        EXPECT_EQ(q.value(0).toInt(), 3);
        copy.close();
    }
    QSqlDatabase::removeDatabase("copy");
}

TEST_F(NewPeriodTest, RefusedToStaffAndAWrongPasswordChangesNothing)
{
    db::exec("INSERT INTO cjyhpwd (pwd) VALUES ('abc')");
    // Even a member of staff holding these three rights is turned away, before any password is
    // asked for.
    addStaff("wang", "小王", {"kcright", "splrright", "SZright"});
    open("wang");
    window->trigger("N10Click");
    EXPECT_EQ(ui->lastText(), "对不起，您无此权限");

    open();
    int prompts = 0;
    ui->dialogs["TFrmpassword"] = [&](QDialog &d) {
        auto &p = static_cast<TFrmpassword &>(d);
        ++prompts;
        // The wrong password leaves the dialog unaccepted, so the handler has to close it with
        // spSkinButton2.
        p.form().Edit_Password->setText("abd");
        p.form().Button_in->click();
        EXPECT_EQ(ui->lastText(), "您输入的超级用户密码不正确,请重新输入");
        EXPECT_EQ(d.result(), QDialog::Rejected);
        p.form().spSkinButton2->click();
        return d.result();
    };
    // Registered before the wrong password is tried as well: if that were let through, this
    // handler would start the new period and the counts below would change.
    ui->dialogs["TFrmxjzt"] = [](QDialog &d) {
        static_cast<TFrmxjzt &>(d).form().Button_in->click();
        return d.result();
    };
    window->trigger("N10Click");
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(db::scalar("SELECT count(*) FROM ypck").toInt(), 3);
    EXPECT_EQ(db::scalar("SELECT count(*) FROM ypRk").toInt(), 5);
    EXPECT_TRUE(QDir(folder.path()).entryList({"dbOffice-新建账套前-*.db"}).isEmpty());

    // The right password, typed with blanks around it, is read afresh at each showing.
    db::exec("UPDATE cjyhpwd SET pwd = 'xyz'");
    ui->dialogs["TFrmpassword"] = [&](QDialog &d) {
        auto &p = static_cast<TFrmpassword &>(d);
        p.form().Edit_Password->setText(" xyz ");
        p.form().Button_in->click();
        return d.result();
    };
    window->trigger("N10Click");
    EXPECT_EQ(ui->lastText(), "导入完成");
    EXPECT_EQ(db::scalar("SELECT count(*) FROM ypck").toInt(), 0);
}

// A helper process starts the new period and is killed (SIGKILL, as a power cut) at a random
// moment: the history is then either as it was or wholly replaced, and the stock is the same.
TEST_F(NewPeriodTest, KilledInTheMiddleTheHistoryIsAsBeforeOrWhollyReplaced)
{
    // Enough goods that the run takes a while.
    for (int i = 0; i < 400; ++i) {
        // Each item keeps 9 + i on hand, so all 400 need an opening line of their own.
        const GoodsKey k{"批量", "商品" + QString::number(i), "", "P" + QString::number(i)};
        purchase(k, 10 + i, 20, "2026-11-01");
        sale(k, 1, 3, "2026-12-01");
    }
    for (int i = 0; i < 50; ++i) {
        const QString card = i % 2 ? "000" : "001";
        // The unpaid part is 0.1 * i, from 0 on the first document to 4.9 on the last, spread over
        // two cards.
        const double total = 0.1 * i + 1.1;
        db::exec("INSERT INTO ypckfb (客户, 单据号, 日期, 总金额, 已付金额, 欠款金额) VALUES (?, ?, '2026-12-01', ?, 1.1, ?)",
                 {card, QString("W%1").arg(i), total, total - 1.1});
    }
    const auto before = stockByCode();
    const int lines = db::scalar("SELECT count(*) FROM ypck").toInt();
    db::close();

    // The engine's steps and the time of a whole run, measured on a copy of the shop.
    const QString whole = file("whole");
    // The copy keeps its file name in a folder of its own, so the helper can be given that folder
    // just as it is given the shop's, and the measured run leaves the shop's history untouched.
    ASSERT_TRUE(QDir().mkpath(whole));
    ASSERT_TRUE(QFile::copy(dbfile::databasePath(), QDir(whole).filePath(QFileInfo(dbfile::databasePath()).fileName())));
    qint64 steps = 0, insideSteps = 0, micros = 0;
    {
        crashloop::Helper measured("newperiodrun", {whole});
        ASSERT_TRUE(measured.waitFor("saved").startsWith("saved")) << measured.errors();
        // The helper is ended before its figures are read; they become the upper bounds for the
        // random stops below.
        measured.end();
        ASSERT_TRUE(measured.endedWell());
        steps = measured.steps;
        insideSteps = measured.insideSteps;
        micros = measured.micros;
    }

    // A fixed seed repeats the same draws, though where a timed kill lands still depends on the
    // machine.
    QRandomGenerator random(20261212);
    int replaced = 0, kept = 0, inside = 0;
    // Runs 0 and 4 stop inside the transaction, 2 and 6 at any step, the odd ones up to 7 after a
    // random wait, and from 8 on the helper finishes. The loop ends at the first replaced history,
    // as there is nothing left to replace after it.
    for (int run = 0; run < 12 && replaced == 0; ++run) {
        // Kills land within the run at first, at a step of the engine (inside the transaction,
        // first, so that a run is cut off before its commit whatever the other kills meet, or
        // anywhere) or at a moment of the measured time; the last runs are left to finish.
        crashloop::Stop stop;
        if (run < 8 && run % 4 == 0)
            stop.atStepInside = 1 + random.bounded(insideSteps);
        else if (run < 8 && run % 4 == 2)
            stop.atStep = 1 + random.bounded(steps);
        const bool atStep = stop.atStep > 0 || stop.atStepInside > 0;
        crashloop::Helper p("newperiodrun", {folder.path()}, stop);
        ASSERT_EQ(p.waitFor("ready"), "ready") << p.errors();
        if (atStep) {
            // The helper reports that it has halted at the chosen step, so the kill lands exactly
            // there; an empty answer means it never got that far.
            const QByteArray stop = p.waitFor("stopped");
            ASSERT_FALSE(stop.isEmpty()) << p.errors();
            inside += stop == "stopped inside";
            p.kill();
        } else if (run < 8) {
            QThread::usleep(ulong(random.bounded(micros)));
            p.kill();
        } else {
            p.end();
            ASSERT_TRUE(p.endedWell()) << p.errors();
        }
        // Opening the file again lets SQLite roll back whatever the killed process left
        // uncommitted, so the checks see the state a restarted program would see.
        ASSERT_TRUE(db::open(dbfile::databasePath()));
        EXPECT_EQ(db::scalar("PRAGMA integrity_check").toString(), "ok");
        cardtotalscheck::expectKeptTotalsAgree();
        // An empty ypck marks a replaced history; otherwise all 403 lines must still be there, and
        // a number in between fails.
        const int left = db::scalar("SELECT count(*) FROM ypck").toInt();
        if (left == 0) {
            ++replaced;
            // In SQL a NULL compared with <> is not true, so lines without a remark have to be
            // asked for separately.
            EXPECT_EQ(db::scalar("SELECT count(*) FROM ypRk WHERE 备注 <> '新建账套' OR 备注 IS NULL").toInt(), 0);
            EXPECT_EQ(db::scalar("SELECT count(*) FROM ypckfb_card").toInt(), 0);
        } else {
            ++kept;
            EXPECT_EQ(left, lines);
            EXPECT_EQ(db::scalar("SELECT count(*) FROM ypRk WHERE 备注 = '新建账套'").toInt(), 0);
        }
        EXPECT_EQ(stockByCode(), before) << "run " << run;
        // Closed again so that the next helper does not share the file with a connection of this
        // process.
        db::close();
        // Stops at the first bad run, since later runs would start from the state it left behind.
        if (HasFailure())
            FAIL() << "after run " << run;
    }
    EXPECT_GT(kept, 0);
    EXPECT_GT(inside, 0);
    // The loop allows one replacement at most, so this fails only if no run ever completed the
    // change.
    EXPECT_EQ(replaced, 1);
}
