#include "goods/UCGHK.h"
#include "core/Udjdy.h"
#include "goods/UGHSqkhk.h"
#include "purchasefixture.h"
#include "ui_UCGHK.h"
#include "ui_UGHSqkhk.h"
#include "widgets/listgrid.h"
#include "platform/dbcursor.h"
#include "platform/numbers.h"
#include "widgets/rowdetail.h"
#include "support/events.h"
#include "support/paste.h"
#include "support/statementtrace.h"
#include "support/typing.h"
#include "widgets/uiservices.h"
#include "support/templates.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QSignalSpy>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <sqlite3.h>

namespace {

struct Log {
    QString supplier, goods, date;
    double amount;
    bool operator==(const Log &) const = default;
};
void PrintTo(const Log &l, std::ostream *os) { *os << l.supplier.toStdString() << "/" << l.goods.toStdString() << "/" << l.amount; }

QList<Log> repaymentLog()
{
    QList<Log> out;
    QSqlQuery q = db::exec("SELECT PeoHYcode, spmc, rq, HKJE FROM hkjl WHERE HDLX = '还供货商款' ORDER BY ID");
    while (q.next())
        out << Log{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toDouble()};
    return out;
}

}

class SupplierRepaymentTest : public PurchaseTest {
protected:
    // Opens the repayment dialog with F9 on the purchase page and works it with `script`.
    int repay(PurchasePage &p, const std::function<void(TFrmcgHK &)> &script)
    {
        int result = -1;
        ui->dialogs["FrmcgHK"] = [&](QDialog &d) {
            auto &dialog = static_cast<TFrmcgHK &>(d);
            script(dialog);
            result = dialog.result();
            return result;
        };
        QTest::keyClick(entry(p).Com_number, Qt::Key_F9);
        return result;
    }
};

TEST_F(SupplierRepaymentTest, TheAmountIsSpreadOverTheTickedLinesInOrderAndLoggedPerLine)
{
    const qint64 first = line("华润", 10, 100, 0, "2026-11-01", Liquor);
    const qint64 second = line("华润", 10, 50, 0, "2026-11-20");
    const qint64 other = line("新华", 1, 80, 0);
    PurchasePage &p = openPage();
    const int result = repay(p, [&](TFrmcgHK &d) {
        EXPECT_EQ(d.form().hykh->count(), 2);
        EXPECT_EQ(d.form().DBqkhk->rowCount(), 0); // nothing before a supplier is chosen
        d.form().hykh->setEditText("华润");
        ASSERT_EQ(d.form().DBqkhk->rowCount(), 2);
        EXPECT_EQ(d.form().LKHHJQK->text(), "累计欠该供货商金额：150");
        d.DBqkhkCellClick(0, false);
        d.DBqkhkCellClick(1, true);
        EXPECT_EQ(d.form().hkje->text(), "150");
        EXPECT_EQ(count("SELECT count(*) FROM ypRk WHERE 是否还款 = 1"), 2); // ticks live in the lines

        // Refusals leave everything as it is.
        for (const char *amount : {"0", "abc", "200"}) {
            d.form().hkje->setText(amount);
            d.form().btnbc->click();
        }
        d.form().hkje->setText("120");
        d.form().btnbc->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(messages(), QStringList({"还款金额输入有误,应为数字！", "还款金额输入有误,应为数字！",
                                       "您输入的还款金额大于该客户的累计欠款金额150,请重新输入还款金额", "还款成功"}));
    EXPECT_EQ(stored(first), QVariantList({10.0, 10.0, 100.0, 100.0, 0.0, QString("华润")}));
    EXPECT_EQ(stored(second), QVariantList({10.0, 5.0, 50.0, 20.0, 30.0, QString("华润")}));
    EXPECT_EQ(stored(other)[4].toDouble(), 80.0);
    EXPECT_EQ(repaymentLog(), QList<Log>({{"华润", "青山老窖", "2026-11-01", 100}, {"华润", "清心绿茶", "2026-11-20", 20}}));
    EXPECT_EQ(count("SELECT count(*) FROM hkjl WHERE HKRQ = '2026-12-12' AND JSR = '超级用户'"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM ypRk WHERE 是否还款 = 1"), 0);
}

TEST_F(SupplierRepaymentTest, AReturnLowersTheTickedTotalButTakesNoPayment)
{
    const qint64 bought = line("华润", 10, 100, 0);
    const qint64 returned = line("华润", -3, -30, 0);
    PurchasePage &p = openPage();
    repay(p, [&](TFrmcgHK &d) {
        d.form().hykh->setEditText("华润");
        EXPECT_EQ(d.form().LABTHDXQK->text(), "提示：下表中的负数代表退货抵消欠款");
        d.form().btnqbhq->click();
        EXPECT_EQ(d.form().hkje->text(), "70");
        EXPECT_EQ(d.form().btnqbhq->text(), "取消全部还清");
        d.form().hkje->setText("80");
        d.form().btnbc->click();
        d.form().hkje->setText("70");
        d.form().btnbc->click();
    });
    EXPECT_EQ(messages(), QStringList({"您输入的还款金额大于该客户的累计欠款金额70,请重新输入还款金额", "还款成功"}));
    EXPECT_EQ(stored(bought)[4].toDouble(), 30.0);
    EXPECT_EQ(stored(returned)[4].toDouble(), -30.0);
    EXPECT_EQ(purchasing::supplierDebt("华润"), 0.0);
    EXPECT_EQ(repaymentLog().size(), 1);
}

TEST_F(SupplierRepaymentTest, NothingOwedNoRightAndUntickedLinesAreRefused)
{
    PurchasePage &p = openPage();
    QTest::keyClick(entry(p).Com_number, Qt::Key_F9);
    EXPECT_EQ(ui->texts(), QStringList{"没有需要还款的供货商"});

    line("华润", 1, 100, 0);
    ui->clear();
    const int result = repay(p, [&](TFrmcgHK &d) {
        d.form().hykh->setEditText("华润");
        d.form().hkje->setText("10");
        d.form().btnbc->click();
        d.reject();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(messages(), QStringList{"请勾取需要还款的记录"});
    EXPECT_TRUE(repaymentLog().isEmpty());

    addStaff("xl", "小李", {"rkright", "NoHKright"});
    PurchasePage &staff = openPage("xl");
    ui->clear();
    commands(staff).btncghk->click();
    EXPECT_EQ(ui->texts(), QStringList{"您无此权限。"});
}

TEST_F(SupplierRepaymentTest, StatisticsListDebtsPerSupplierAndTheRepaymentLogCanBePruned)
{
    line("华润", 1, 100, 40, "2026-11-01");
    line("华润", 1, 50, 50, "2026-11-02"); // paid: not an open line
    line("华润", -1, -10, 0, "2026-11-03");
    line("新华", 1, 80, 0, "2025-05-05");
    db::exec("INSERT INTO hkjl (PeoHYcode, HKRQ, HKJE, HDLX, spmc) VALUES ('华润', '2026-11-05', 40, '还供货商款', '清心绿茶')");
    db::exec("INSERT INTO hkjl (PeoHYcode, HKRQ, HKJE, HDLX) VALUES ('001', '2026-11-06', 9, '收销售余款')");
    open();

    TFrmGHSqkhk *shown = nullptr;
    auto check = [&](TFrmGHSqkhk &w) {
        shown = &w;
        EXPECT_EQ(w.form().pgqkhk->currentWidget(), w.form().spSkinTabSheet1);
        ASSERT_EQ(w.form().DBGridEh1->rowCount(), 2);
        EXPECT_EQ(w.form().DBGridEh1->value(0, "供货商").toString(), "华润");
        EXPECT_EQ(w.form().DBGridEh1->value(0, "欠款金额").toDouble(), 50.0);
        EXPECT_EQ(w.form().DBGridEh1->value(0, "合计").toDouble(), 90.0);
        EXPECT_EQ(w.form().DBGridEh2->rowCount(), 2); // the open lines of 华润, newest first
        EXPECT_EQ(w.form().DBGridEh2->value(0, "欠款金额").toDouble(), -10.0);
        EXPECT_EQ(w.form().DBGridEh1->footerText(w.form().DBGridEh1->column("欠款金额")), "130");

        // A year's query.
        w.form().spSkinButton10->click();
        w.RB_SeltimeType1->setKind(period::Kind::Year);
        w.RB_SeltimeType1->monthOrYearBox()->setEditText("2025");
        w.form().But_find1->click();
        ASSERT_EQ(w.form().DBGridEh1->rowCount(), 1);
        EXPECT_EQ(w.detailSupplier(), "新华");

        // The records tab lists supplier repayments only; deleting needs a clicked row.
        w.form().pgqkhk->setCurrentWidget(w.form().spSkinTabSheet2);
        ASSERT_EQ(w.form().DBhkjl->rowCount(), 1);
        EXPECT_EQ(w.form().DBhkjl->value(0, "还款金额").toDouble(), 40.0);
        w.form().BTNSCHKJL->click();
        w.DBhkjlCellClick(0);
        ui->answers.enqueue(true);
        w.form().BTNSCHKJL->click();
        EXPECT_EQ(w.form().DBhkjl->rowCount(), 0);
    };
    ui->dialogs["FrmGHSqkhk"] = [&](QDialog &d) {
        check(static_cast<TFrmGHSqkhk &>(d));
        return int(QDialog::Rejected);
    };
    window->trigger("MenuItem22Click");
    ASSERT_TRUE(shown);
    EXPECT_EQ(ui->texts(), QStringList({"FrmGHSqkhk", "请指定要删除的记录。", "您确定要删除这条记录吗？！"}));
    EXPECT_EQ(count("SELECT count(*) FROM hkjl"), 1); // the member row stays
    // The purchase lines keep what the deleted repayment gave them.
    EXPECT_EQ(db::scalar("SELECT sum(欠款金额) FROM ypRk WHERE 供货商 = '华润'").toDouble(), 50.0);

    // From the statistics menu there is no deleting; an operator without the right gets none.
    ui->dialogs["FrmGHSqkhk"] = [&](QDialog &d) {
        EXPECT_FALSE(static_cast<TFrmGHSqkhk &>(d).form().BTNSCHKJL->isVisibleTo(&d));
        return int(QDialog::Rejected);
    };
    window->trigger("GHSQKTJClick");
    addStaff("xl", "小李", {"NoHKright", "Noeditright"});
    open("xl");
    ui->clear();
    window->trigger("GHSQKTJClick");
    window->trigger("MenuItem22Click");
    EXPECT_EQ(ui->texts(), QStringList({"对不起，您无此权限", "您无此权限。"}));
    EXPECT_EQ(window->navigationCaption(), "界面导航--轻松查看供货商欠款还款");
}

TEST_F(SupplierRepaymentTest, StatisticsSumTheDebtsAsTheLinesStoreThem)
{
    // Each supplier's sums are the stored amounts added on their digits: a debt below the
    // ten-thousandth stays listed, and debts that cancel list nothing.
    line("甲", 1, 10.0000006, 0);
    line("甲", 1, 10.0000004, 0);
    line("乙", 1, 0.1, 0);
    line("乙", 1, 0.2, 0);
    line("乙", -1, -0.3, 0);
    line("丙", 1, 0.0000004, 0);
    open();

    bool shown = false;
    ui->dialogs["FrmGHSqkhk"] = [&](QDialog &d) {
        const auto &f = static_cast<TFrmGHSqkhk &>(d).form();
        QStringList rows;
        for (int r = 0; r < f.DBGridEh1->rowCount(); ++r)
            rows << f.DBGridEh1->value(r, "供货商").toString() + "=" + Numbers::plainText(f.DBGridEh1->value(r, "欠款金额").toDouble());
        rows.sort();
        EXPECT_EQ(rows, QStringList({"丙=0.0000004", "甲=20.000001"}));
        f.spSkinButton10->click();
        QStringList offered;
        for (int i = 0; i < f.Com_Kh1->count(); ++i)
            offered << f.Com_Kh1->itemText(i);
        EXPECT_FALSE(offered.contains("乙")) << offered.join(",").toStdString();
        shown = true;
        return int(QDialog::Rejected);
    };
    window->trigger("GHSQKTJClick");
    EXPECT_TRUE(shown);

}

TEST_F(SupplierRepaymentTest, TheDebtReportPrintsEachSupplierWithItsOpenLines)
{
    ASSERT_TRUE(copyShippedTemplates(folder.path(), {"GHSQK.chm"}));
    Tfpreview::resetInstance();
    line("华润", 1, 100, 40, "2026-11-01", Liquor);
    line("新华", 2, 3.6, 0, "2026-11-02");
    open();
    QString printed;
    ui->dialogs["ReportPreview"] = [&](QDialog &) {
        printed = fpreview().PrepareReport(fpreview().RMReport1).plainText();
        return int(QDialog::Rejected);
    };
    ui->dialogs["FrmGHSqkhk"] = [](QDialog &d) {
        static_cast<TFrmGHSqkhk &>(d).form().spSkinButton8->click();
        return int(QDialog::Rejected);
    };
    window->trigger("GHSQKTJClick");
    for (const char *text : {"采购进货应付（欠款）报表", "供货商：华润", "供货商：新华", "青山老窖", "清心绿茶", "开单人：超级用户"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(text))) << text << "\n" << printed.toStdString();
    Tfpreview::resetInstance();
}

// Each supplier's row unfolds into its open lines under it; the lines of the first supplier
// are read once when the window opens; a line without supplier has a row of its own.
TEST_F(SupplierRepaymentTest, EachSupplierRowUnfoldsIntoItsOpenLinesUnderIt)
{
    line("华润", 1, 100, 40, "2026-11-01");
    line("新华", 1, 80, 0, "2026-11-02");
    line("新华", 2, 3.6, 1, "2026-11-03");
    line("新华", 1, 9, 9, "2026-11-04"); // paid: not an open line
    line("", 1, 7, 0, "2026-11-05");
    open();
    bool shown = false;
    int loadsAtOpen = -1;
    QSignalSpy *opening = nullptr;
    auto work = [&](TFrmGHSqkhk &w) {
        shown = true;
        loadsAtOpen = int(opening->count());
        ListGrid *debts = w.form().DBGridEh1;
        ListGrid *lines = w.form().DBGridEh2;
        EXPECT_EQ(w.form().LabHint->text(), QStringLiteral("操作提示：点以下行开头的加号“+”可看到欠款明细记录"));
        EXPECT_EQ(w.debtRows()->expandedRow(), -1);
        EXPECT_FALSE(lines->isVisible());

        // The "+" at the head of 新华's row opens its lines under that row, inside the list.
        ASSERT_EQ(debts->rowCount(), 3);
        const int xinhua = debts->rowOf("供货商", QStringLiteral("新华"));
        ASSERT_GE(xinhua, 0);
        QHeaderView *heads = debts->verticalHeader();
        QSignalSpy loads(lines->listModel(), &ListModel::columnsReset);
        QTest::mouseClick(heads->viewport(), Qt::LeftButton, {}, QPoint(heads->width() / 2, heads->sectionViewportPosition(xinhua) + 4));
        EXPECT_EQ(w.debtRows()->expandedRow(), xinhua);
        EXPECT_EQ(loads.count(), 1);
        EXPECT_TRUE(lines->isVisible());
        EXPECT_EQ(lines->parentWidget(), debts->viewport());
        EXPECT_EQ(lines->geometry().top(), debts->rowViewportPosition(xinhua) + heads->defaultSectionSize());
        const int below = xinhua + 1 < debts->rowCount() ? debts->rowViewportPosition(xinhua + 1) : -1;
        if (below >= 0)
            EXPECT_GE(below, lines->geometry().bottom());
        ASSERT_EQ(lines->rowCount(), 2);
        EXPECT_EQ(lines->value(0, "合计").toDouble(), 3.6); // newest first
        EXPECT_EQ(lines->footerText(lines->column("欠款金额")), "82.6");

        // The row without supplier unfolds into the line without supplier only; 新华's row
        // folds meanwhile. A second click folds it again.
        const int none = debts->rowOf("供货商", QStringLiteral(""));
        ASSERT_GE(none, 0);
        w.debtRows()->toggle(none);
        EXPECT_EQ(w.debtRows()->expandedRow(), none);
        EXPECT_EQ(heads->sectionSize(xinhua), heads->defaultSectionSize());
        ASSERT_EQ(lines->rowCount(), 1);
        EXPECT_EQ(lines->value(0, "合计").toDouble(), 7.0);
        w.debtRows()->toggle(none);
        EXPECT_EQ(w.debtRows()->expandedRow(), -1);
        EXPECT_FALSE(lines->isVisible());
        // The keys "+" and "-" unfold and fold the current row.
        debts->selectRow(xinhua, false);
        QTest::keyClick(debts, Qt::Key_Plus);
        EXPECT_EQ(w.debtRows()->expandedRow(), xinhua);
        EXPECT_EQ(lines->rowCount(), 2);
        QTest::keyClick(debts, Qt::Key_Minus);
        EXPECT_EQ(w.debtRows()->expandedRow(), -1);
    };
    ui->dialogs["FrmGHSqkhk"] = [&](QDialog &d) {
        work(static_cast<TFrmGHSqkhk &>(d));
        return int(QDialog::Rejected);
    };
    // Opening reads the first supplier's lines once.
    TFrmGHSqkhk &w = instances::get<TFrmGHSqkhk>();
    QSignalSpy loads(w.form().DBGridEh2->listModel(), &ListModel::columnsReset);
    opening = &loads;
    window->trigger("GHSQKTJClick");
    ASSERT_TRUE(shown);
    EXPECT_EQ(loadsAtOpen, 1);
}

// The debt window's sums and lines and the clearing of the repayment ticks find the open or
// ticked lines through their own indexes: no statement reads the whole purchase table.
TEST_F(SupplierRepaymentTest, DebtsAndTicksAreReadThroughTheirIndexes)
{
    for (int i = 0; i < 40; ++i)
        line(i % 2 ? "华润" : "新华", 1, 10, i % 3 ? 10 : 4);
    open();
    StatementTrace trace;
    ui->dialogs["FrmGHSqkhk"] = [](QDialog &d) {
        auto &w = static_cast<TFrmGHSqkhk &>(d);
        w.debtRows()->toggle(1); // the second supplier's lines
        return int(QDialog::Rejected);
    };
    window->trigger("GHSQKTJClick");
    purchasing::clearTicks();
    const QStringList statements = trace.stop();
    int read = 0;
    for (const QString &sql : std::as_const(statements)) {
        if (!sql.contains("ypRk", Qt::CaseInsensitive) || sql.startsWith("EXPLAIN"))
            continue;
        ++read;
        QSqlQuery plan = db::exec("EXPLAIN QUERY PLAN " + sql);
        while (plan.next()) {
            const QString step = plan.value(3).toString();
            EXPECT_FALSE(step.startsWith("SCAN ypRk") && !step.contains("INDEX")) << step.toStdString() << "\n" << sql.toStdString();
        }
    }
    EXPECT_GT(read, 3);
}

// The amount takes at most what a money box takes, however it comes in: refused with its
// message, nothing written, the dialog open with the amount as it came.
TEST_F(SupplierRepaymentTest, AnAmountBeyondWhatAMoneyBoxTakesIsRefusedAndNothingIsWritten)
{
    const qint64 owed = line("华润", 1, 99999999.99, 0);
    PurchasePage &p = openPage();
    struct Case {
        QString amount;
        bool scanned; // typed key by key, Enter at its end
        bool taken;
    };
    const Case cases[] = {{"100000000", false, false}, {"6901234567892", true, false}, {"-100000000", false, false}, {"99999999.99", false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.amount.toStdString());
        ui->clear();
        bool open = false;
        QString shown;
        repay(p, [&](TFrmcgHK &d) {
            d.form().hykh->setEditText("华润");
            d.DBqkhkCellClick(0, true);
            QLineEdit *box = d.form().hkje;
            if (c.scanned) {
                box->setFocus();
                box->clear();
                QTest::keyClicks(box, c.amount);
                QTest::keyClick(box, Qt::Key_Return);
            } else {
                pasteInto(box, c.amount);
            }
            if (messages().isEmpty())
                d.form().btnbc->click();
            open = d.isVisible();
            shown = box->text();
            if (open)
                d.reject();
        });
        if (c.taken) {
            EXPECT_EQ(messages(), QStringList{"还款成功"});
            EXPECT_EQ(stored(owed)[4].toDouble(), 0.0);
            continue;
        }
        EXPECT_EQ(messages(), QStringList{"还款金额输入有误,应为数字！"});
        EXPECT_TRUE(open);
        EXPECT_EQ(shown, c.amount);
        EXPECT_EQ(stored(owed)[4].toDouble(), 99999999.99);
        EXPECT_TRUE(repaymentLog().isEmpty());
    }
    EXPECT_EQ(repaymentLog().size(), 1);
}

// The repayment's note takes what hkjl.bz holds: a longer paste is refused with the field's
// message, a note that fits is logged with each line paid.
TEST_F(SupplierRepaymentTest, ANoteLongerThanTheLogKeepsIsRefused)
{
    line("华润", 10, 100, 0);
    PurchasePage &p = openPage();
    repay(p, [&](TFrmcgHK &d) {
        d.form().hykh->setEditText("华润");
        d.DBqkhkCellClick(0, false);
        pasteInto(d.form().BZ, QString(10000, QChar(u'注')));
        EXPECT_EQ(d.form().BZ->toPlainText(), QString());
        EXPECT_EQ(messages(), QStringList{"还款备注不能超过50个字！"});
        pasteInto(d.form().BZ, QString(50, QChar(u'注')));
        d.form().btnbc->click();
    });
    EXPECT_EQ(db::scalar("SELECT bz FROM hkjl").toString(), QString(50, QChar(u'注')));
}

namespace {

// Message boxes that take the focus as the program's own do: a window of their own comes over
// the dialog and becomes the active one while the text is shown, then goes and gives the
// focus back. Everything is recorded by the test's scripted services.
class FocusTakingMessages : public ui::Services {
public:
    explicit FocusTakingMessages(ScriptedUi &scripted) : m_scripted(scripted) { ui::setServices(this); }
    ~FocusTakingMessages() override { ui::setServices(&m_scripted); }

    // The widget that had the focus when each message came, and whether the message's window
    // took it.
    QList<QWidget *> focusBefore;
    QList<bool> focusTaken;

    void message(QWidget *parent, const QString &text, const QString &caption) override
    {
        QWidget *before = QApplication::focusWidget();
        focusBefore << before;
        if (m_showing) { // a message over a message: the first one has the focus
            focusTaken << false;
            m_scripted.message(parent, text, caption);
            return;
        }
        const QScopedValueRollback showing(m_showing, true);
        QWidget box;
        box.setWindowTitle(caption);
        box.setFocusPolicy(Qt::StrongFocus);
        box.show();
        box.activateWindow();
        QApplication::setActiveWindow(&box);
        box.setFocus();
        focusTaken << (events::active(&box) && QApplication::focusWidget() != before);
        m_scripted.message(parent, text, caption);
        box.hide();
        if (before && before->window()->isVisible()) {
            QApplication::setActiveWindow(before->window());
            before->setFocus();
        }
    }
    void errorMessage(QWidget *parent, const QString &text, const QString &caption) override { message(parent, text, caption); }
    bool question(QWidget *parent, const QString &text, const QString &caption) override
    {
        return m_scripted.question(parent, text, caption);
    }
    int runModal(QDialog &dialog) override { return m_scripted.runModal(dialog); }
    QString openFile(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override
    {
        return m_scripted.openFile(parent, caption, dir, filter);
    }
    QString saveFile(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override
    {
        return m_scripted.saveFile(parent, caption, dir, filter);
    }
    bool choosePrinter(QWidget *parent, QPrinter &printer) override { return m_scripted.choosePrinter(parent, printer); }

private:
    ScriptedUi &m_scripted;
    bool m_showing = false;
};

}

// The supplier typed into its box, which keeps the focus while the lines are paid in full: the
// box's edit losing the focus to "还款成功" counts as a choice of the supplier, who now owes
// nothing, and yet no message says so on top of the repayment that was booked.
TEST_F(SupplierRepaymentTest, NoMessageContradictsARepaymentThatWasBooked)
{
    line("华润", 10, 100, 0);
    line("华润", 5, 50, 20);
    PurchasePage &p = openPage();
    FocusTakingMessages boxes(*ui);
    QComboBox *supplierBox = nullptr;
    const int result = repay(p, [&](TFrmcgHK &d) {
        QApplication::setActiveWindow(&d);
        ASSERT_TRUE(events::active(&d));
        supplierBox = d.form().hykh;
        supplierBox->setFocus();
        typeText(supplierBox->lineEdit(), "华润");
        ASSERT_EQ(d.form().DBqkhk->rowCount(), 2);
        // The buttons pressed as an assistive tool or a touch screen presses them: the focus
        // stays in the supplier box.
        d.form().btnqbhq->click();
        EXPECT_EQ(d.form().hkje->text(), "130");
        ASSERT_TRUE(supplierBox->hasFocus());
        d.form().btnbc->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(messages(), QStringList{"还款成功"});
    ASSERT_EQ(boxes.focusBefore.size(), 1);
    EXPECT_EQ(boxes.focusBefore.first(), supplierBox);
    EXPECT_TRUE(boxes.focusTaken.first()); // the message box took the focus from the supplier box
    EXPECT_EQ(purchasing::supplierDebt("华润"), 0.0);
    EXPECT_EQ(repaymentLog().size(), 2);
}
