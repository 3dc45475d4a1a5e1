/*
 * Drives the tabs of the member consumption window through its real widgets: gift exchanges, the
 * points journal, income by payment method, and the function keys. A test hands a script to
 * counter(), which opens the window modally and runs the script while it is shown; the script
 * enters a card, picks a tab and clicks. Nested dialogs are answered by handlers registered before
 * the click that opens them. Results are then read twice, from the grids on screen and from the
 * database tables, so a display that disagrees with the stored data fails. Members 001 and 002
 * start with 500 points each, and gift G1 costs 150, which the sums in the exchange tests build
 * on.
 */
#include "checkout/giftexchange.h"
#include "checkout/huiyuanxf.h"
#include "checkout/huiyuanxf_gifts.h"
#include "checkout/huiyuanxf_income.h"
#include "checkout/huiyuanxf_points.h"
#include "checkout/registration_consumption.h"
#include "core/OLEExpExcel.h"
#include "core/mainhooks.h"
#include "members/UHK.h"
#include "members/UHYSZ.h"
#include "members/UZP.h"
#include "members/Uqkhk.h"
#include "members/memberops.h"
#include "members/membersfixture.h"
#include "platform/errors.h"
#include "platform/xlsx.h"
#include "ui_UHYSZ.h"
#include "ui_UZP.h"
#include "ui_huiyuanxf.h"
#include "ui_huiyuanxf_cash.h"
#include "ui_huiyuanxf_gifts.h"
#include "ui_huiyuanxf_methods.h"
#include "ui_huiyuanxf_points.h"
#include "widgets/listgrid.h"
#include "widgets/periodfilter.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Clicks the middle of the row's card number cell. visualRect gives viewport coordinates, so the
// click goes to the viewport and not to the grid; the grid must have that column. Modifiers allow
// Ctrl to extend a selection.
void clickRow(ListGrid *grid, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QRect cell = grid->visualRect(grid->model()->index(row, grid->column("会员卡号")));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, cell.center());
}

// Lists one field from the top row down, so comparing the result also checks the sort order.
QStringList column(const ListGrid *grid, const QString &field)
{
    QStringList out;
    for (int row = 0; row < grid->rowCount(); ++row)
        out << grid->value(row, field).toString();
    return out;
}

}

// Shared ground for the tab tests: the starting members and gift, the way the window is opened,
// and helpers that read points and journal back from the database.
class MemberTabsTest : public MembersTest {
protected:
    void SetUp() override
    {
        MembersTest::SetUp();
        checkout::registerConsumptionWindows();
        // Member 001 is only updated here, so the base fixture has to create it first; 002 is
        // added and then given the same 500 points.
        db::exec("UPDATE HYXX SET PeoHYjf = 500, PeoHYmm = '' WHERE PeoHYcode = '001'");
        addMember("002", "周二");
        db::exec("UPDATE HYXX SET PeoHYjf = 500, PeoHYmm = '' WHERE PeoHYcode = '002'");
        db::exec("INSERT INTO zpxx (赠品大类, 赠品名称, 赠品规格, 赠品编码, 赠品所需积分) VALUES ('衣服', '围巾', '蓝', 'G1', '150')");
    }
    void TearDown() override
    {
        // An empty completion and the reset hooks keep what one test installed from being called
        // in the next.
        memberops::setRechargeCompletion({});
        mainhooks::reset();
        MembersTest::TearDown();
    }
    // The consumption window as the main window opens it, worked by `script`.
    void counter(const std::function<void(TFrmhyxfmain &)> &script, const QString &operatorName = "小王", bool ownRecords = false)
    {
        // Set at the end of the script's run. Without it a window that never opened would skip the
        // expectations inside the script and the test would pass.
        bool ran = false;
        whenShown<TFrmhyxfmain>("TFrmhyxfmain", [&](TFrmhyxfmain &w) {
            script(w);
            ran = true;
        });
        // The window is one shared instance, so operator, own-records flag and card box are set on
        // each call; values from the previous call would otherwise carry over.
        TFrmhyxfmain &w = TFrmhyxfmain::instance();
        w.OperatorName = operatorName;
        w.OwnRecordsOnly = ownRecords;
        w.form().poskh->clear();
        w.showModal();
        EXPECT_TRUE(ran);
    }
    // Setting the text alone does not load the member; the Return key in the card box does.
    static void enterCard(TFrmhyxfmain &w, const QString &card)
    {
        w.form().poskh->setText(card);
        QTest::keyClick(w.form().poskh, Qt::Key_Return);
    }
    template <class Tab>
    static Tab &tab(TFrmhyxfmain &w, QWidget *page)
    {
        // Brings the page to the front before its tab is used. findChild returns null when the
        // page holds no Tab, so page and template argument have to match.
        w.form().pageconxf->setCurrentWidget(page);
        return *page->findChild<Tab *>();
    }
    // The exchange dialog answered with the gift G1 and a quantity.
    void exchangeDialog(const QString &quantity)
    {
        // The quantity is captured by value because the handler runs after this function has
        // returned. One registration also answers later openings, which is how the first exchange
        // test clicks add again without calling this anew.
        whenShown<TFrmZP>("TFrmZP", [quantity](TFrmZP &d) {
            d.form().com_number->setText("G1");
            d.form().SLZS->setText(quantity);
            d.form().SBOK->click();
        });
    }
    // Matches the G1 row inserted in SetUp, including its spec, so that a caller can spoil one
    // field at a time and know which rule refuses it.
    static giftexchange::Exchange scarf(double quantity, const QString &handler = "小王")
    {
        giftexchange::Exchange x;
        x.code = "G1";
        x.category = "衣服";
        x.name = "围巾";
        x.spec = "蓝";
        x.quantity = quantity;
        x.date = QDate(2026, 12, 12);
        x.handler = handler;
        return x;
    }
    static double points(const QString &card) { return value("SELECT PeoHYjf FROM HYXX WHERE PeoHYcode = ?", {card}).toDouble(); }
    // Gives one string per entry, oldest first: event, points after it, operator. Reading the
    // three together shows whether each balance follows from the event before it.
    static QStringList journal(const QString &card)
    {
        QStringList out;
        QSqlQuery q = db::exec("SELECT 操作事件, 操作后会员积分, 操作员 FROM JFZC WHERE 会员卡号 = ? ORDER BY ID", {card});
        while (q.next())
            out << q.value(0).toString() + "|" + q.value(1).toString() + "|" + q.value(2).toString();
        return out;
    }
};

// ---- gift exchanges ------------------------------------------------------------------------

TEST_F(MemberTabsTest, AnExchangeTakesItsPointsAndOneShortIsRefused)
{
    counter([this](TFrmhyxfmain &w) {
        enterCard(w, "001");
        auto &gifts = tab<GiftExchangeTab>(w, w.form().spSkinTabSheet2);
        exchangeDialog("2");
        gifts.form().btnzpadd->click();
        // Two pieces cost 2 × 150 = 300, and 500 - 300 leaves 200 on the panel.
        EXPECT_EQ(w.form().Lhyjf->text(), "200");
        EXPECT_EQ(column(gifts.form().DBGridEh4, "兑换积分"), QStringList{"300"});

        // 299 points do not buy 2 × 150.
        db::exec("UPDATE HYXX SET PeoHYjf = 299 WHERE PeoHYcode = '001'");
        gifts.form().btnzpadd->click();
        EXPECT_EQ(messages(), QStringList{"该会员积分不够兑换所选赠品！"});

        // The member row went away while the panel still shows the card: nothing is written.
        ui->clear();
        // Renaming the card in the database leaves the open window with a card number that no
        // longer has a member row.
        db::exec("UPDATE HYXX SET PeoHYcode = '001x' WHERE PeoHYcode = '001'");
        gifts.form().btnzpadd->click();
        EXPECT_EQ(messages(), QStringList{"未找到该会员资料！"});

        ui->reject("TFrmhysz");
        gifts.form().spSkinButton1->click(); // the gift settings, gifts only
    });
    // The points are read under the renamed card: still 299, so neither refused attempt took
    // anything. The single journal entry and single exchange row below say the same.
    EXPECT_EQ(points("001x"), 299.0);
    EXPECT_EQ(journal("001"), QStringList{"积分兑换赠品，消耗积分300|200|小王"});
    EXPECT_EQ(count("SELECT count(*) FROM hysdzpb"), 1);
    // Quantity and points are stored as real numbers, which is why they read 2.0 and 300.0 once
    // joined into text.
    EXPECT_EQ(value("SELECT PeoHYcode || '|' || ZSSL || '|' || DHJF || '|' || spbm || '|' || spgg || '|' || zsrq || '|' || JBR "
                    "FROM hysdzpb")
                  .toString(),
              "001|2.0|300.0|G1|蓝|2026-12-12|小王");
    EXPECT_EQ(dialogsShown("TFrmhysz"), 1);
    EXPECT_EQ(TFrmhysz::instance().windowTitle(), "赠品设置");
}

TEST_F(MemberTabsTest, TheExchangeRulesRefuseWhatIsNoGiftOrNoQuantity)
{
    // One exchange that has to be refused, with the exact message expected.
    struct Case {
        QString code;
        QString spec;
        double quantity;
        QString refusal;
    };
    const QString wrongQuantity = "赠送数量输入有误,应为大于0且不超过99999的数字！";
    const QString notAGift = "您输入的赠品编码尚未登记为赠品，请重新输入或查找赠品！";
    const QString noMember = "未找到该会员资料！";
    // The first three probe the quantity range on both sides, the next two a wrong code and a
    // wrong spec. Four pieces cost 600 against 500 points, and 3.333333334 pieces cost
    // 500.0000001.
    const Case cases[] = {
        {"G1", "蓝", 0, wrongQuantity},
        {"G1", "蓝", -1, wrongQuantity},
        {"G1", "蓝", 100000, wrongQuantity},
        {"G2", "蓝", 1, notAGift},
        {"G1", "红", 1, notAGift},
        {"G1", "蓝", 4, "该会员积分不够兑换所选赠品！"},
        {"G1", "蓝", 3.333333334, "该会员积分不够兑换所选赠品！"}, // 500.0000001: a hair above 500 is above it
        {"G1", "蓝", 1, noMember}, // on a card without member
    };
    for (const Case &c : cases) {
        giftexchange::Exchange x = scarf(c.quantity);
        x.code = c.code;
        x.spec = c.spec;
        // The last case is valid in everything but the card, so 999 isolates the missing member
        // from the other rules.
        const QString card = c.refusal == noMember ? "999" : "001";
        try {
            giftexchange::add(card, x);
            // Reached only when add returns without throwing, which means the rule let the
            // exchange through.
            ADD_FAILURE() << c.code.toStdString() << " " << c.quantity;
        } catch (const AppError &e) {
            EXPECT_EQ(e.text(), c.refusal);
        }
    }
    // Checked after the whole run: a refusal may leave neither an exchange row, nor a journal
    // entry, nor changed points.
    EXPECT_EQ(count("SELECT count(*) FROM hysdzpb"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM JFZC"), 0);
    EXPECT_EQ(points("001"), 500.0);
    // A cost equal to the balance is taken.
    EXPECT_EQ(giftexchange::add("001", scarf(500.0 / 150)).pointsAfter, 0.0);
}

// Quantities are pasted into the exchange dialog as the clipboard does it; the walk-in card
// keeps the points it holds (here 400 from an old file) whatever it exchanges or deletes.
TEST_F(MemberTabsTest, PastedQuantitiesAreCheckedAndTheWalkInCardsPointsNeverMove)
{
    db::exec("UPDATE HYXX SET PeoHYjf = 400 WHERE PeoHYcode = '000'");
    // A gift costing 0 points separates the quantity limit from the points check: 99999 pieces
    // cost nothing and must pass, while a 13-digit number must still be refused.
    db::exec("INSERT INTO zpxx (赠品大类, 赠品名称, 赠品规格, 赠品编码, 赠品所需积分) VALUES ('衣服', '袜子', '白', 'G0', '0')");
    // An exchange already on file for the walk-in card, with 100 points and another handler, to be
    // deleted at the end of the test.
    db::exec("INSERT INTO hysdzpb (PeoHYcode, spmc, spgg, ZSSL, zsrq, DHJF, spDL, spbm, JBR) "
             "VALUES ('000', '围巾', '蓝', 1, '2026-01-02', 100, '衣服', 'G1', '老李')");
    const QString wrongQuantity = "赠送数量输入有误,应为大于0且不超过99999的数字！";
    struct Case {
        QString card, gift, pasted;
        QString refusal; // empty: exchanged
        double points;   // of the card afterwards
    };
    // The walk-in card is refused G1 although its 400 points exceed 150, because its points cannot
    // be spent; the free G0 goes through.
    const Case cases[] = {
        {"001", "G1", "-2", wrongQuantity, 500},
        {"001", "G1", "", wrongQuantity, 500},
        {"001", "G0", "6901234567890", wrongQuantity, 500}, // a bar code scanned into the quantity
        {"001", "G0", "99999", "", 500},
        {"000", "G1", "1", "该会员积分不够兑换所选赠品！", 400},
        {"000", "G0", "1", "", 400},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString(c.card + " " + c.gift + " " + c.pasted).toStdString());
        ui->clear();
        // Counted anew for each case, since accepted cases add rows that the following ones would
        // otherwise trip over.
        const int before = count("SELECT count(*) FROM hysdzpb");
        counter([this, &c](TFrmhyxfmain &w) {
            enterCard(w, c.card);
            auto &gifts = tab<GiftExchangeTab>(w, w.form().spSkinTabSheet2);
            whenShown<TFrmZP>("TFrmZP", [&c](TFrmZP &d) {
                d.form().com_number->setText(c.gift);
                paste(d.form().SLZS, c.pasted);
                d.form().SBOK->click();
                // If the dialog is still open after OK it has to be rejected here, or the click on
                // the add button would not return.
                if (d.isVisible())
                    d.reject();
            });
            gifts.form().btnzpadd->click();
        });
        EXPECT_EQ(messages(), c.refusal.isEmpty() ? QStringList() : QStringList{c.refusal});
        EXPECT_EQ(count("SELECT count(*) FROM hysdzpb"), before + (c.refusal.isEmpty() ? 1 : 0));
        EXPECT_EQ(points(c.card), c.points);
    }
    // One value is enough: of the cases on card 001, only the one with 99999 pieces was accepted.
    EXPECT_EQ(value("SELECT ZSSL FROM hysdzpb WHERE PeoHYcode = '001'").toDouble(), 99999.0);

    // Deleting the walk-in's old exchange of 100 points gives nothing back.
    ui->clear();
    counter([this](TFrmhyxfmain &w) {
        enterCard(w, "000");
        auto &gifts = tab<GiftExchangeTab>(w, w.form().spSkinTabSheet2);
        const auto &f = gifts.form();
        // The newer exchange, G0 from the loop, stands on top; the old one of 100 points is
        // therefore row 1.
        ASSERT_EQ(column(f.DBGridEh4, "兑换积分"), QStringList({"0", "100"}));
        clickRow(f.DBGridEh4, 1);
        // Queued before the click, because the delete button asks for confirmation while the click
        // is still being handled.
        ui->answers.enqueue(true);
        f.btnzpdel->click();
    });
    EXPECT_EQ(points("000"), 400.0);
    // Both actions are journalled with a change of 0 and the balance still at 400. The operator is
    // the one at the window, not the handler of the deleted exchange.
    EXPECT_EQ(journal("000"), QStringList({"积分兑换赠品，消耗积分0|400|小王", "删除积分兑换赠品，增加积分0|400|小王"}));
}

TEST_F(MemberTabsTest, AfterAllMembersChangeAndDeletionActOnTheRowsOwnMember)
{
    giftexchange::add("001", scarf(1)); // 001: 350
    giftexchange::add("002", scarf(2)); // 002: 200
    counter([this](TFrmhyxfmain &w) {
        enterCard(w, "001");
        auto &gifts = tab<GiftExchangeTab>(w, w.form().spSkinTabSheet2);
        const auto &f = gifts.form();
        EXPECT_EQ(column(f.DBGridEh4, "会员卡号"), QStringList{"001"});
        // The panel keeps member 001 while the list now holds both members, so the row clicked and
        // the member shown differ from here on.
        f.But_findall->click();
        ASSERT_EQ(column(f.DBGridEh4, "会员卡号"), QStringList({"002", "001"}));

        // Cheaper: one piece instead of two gives 150 back to 002.
        clickRow(f.DBGridEh4, 0);
        exchangeDialog("1");
        // The row falls from 300 to 150 points and the difference goes back: 200 + 150 = 350 for
        // member 002.
        f.btnzpedit->click();
        EXPECT_EQ(column(f.DBGridEh4, "会员卡号"), QStringList({"002", "001"}));
        EXPECT_EQ(column(f.DBGridEh4, "兑换积分"), QStringList({"150", "150"}));
        // Editing is disabled once the change is done, so each following step clicks its row again
        // first.
        EXPECT_FALSE(f.btnzpedit->isEnabled());

        // Dearer than 002 has (350 + 150 < 600): refused like a new exchange.
        clickRow(f.DBGridEh4, 0);
        exchangeDialog("4");
        f.btnzpedit->click();
        EXPECT_EQ(messages(), QStringList{"该会员积分不够兑换所选赠品！"});

        ui->clear();
        ui->answers.enqueue(true);
        clickRow(f.DBGridEh4, 0);
        f.btnzpdel->click();
        EXPECT_EQ(ui->texts(), QStringList({"您确定要删除这条记录吗？！", "删除记录成功！"}));
        EXPECT_EQ(column(f.DBGridEh4, "会员卡号"), QStringList{"001"});
        EXPECT_EQ(w.form().Lhyjf->text(), "350"); // the member shown is not touched
    });
    EXPECT_EQ(points("001"), 350.0);
    EXPECT_EQ(points("002"), 500.0);
    // The balances run 200, 350, 500: 300 taken, 150 returned by the change, 150 by the deletion.
    // The refused change to four pieces leaves no entry.
    EXPECT_EQ(journal("002"), QStringList({"积分兑换赠品，消耗积分300|200|小王", "修改积分兑换赠品，修改前后积分差150|350|小王",
                                           "删除积分兑换赠品，增加积分150|500|小王"}));
    EXPECT_EQ(journal("001"), QStringList{"积分兑换赠品，消耗积分150|350|小王"});
}

TEST_F(MemberTabsTest, OwnRecordsShowTheHandlersExactNameOnly)
{
    giftexchange::add("001", scarf(1, "张"));
    giftexchange::add("001", scarf(1, "张三"));
    // Runs the same search with and without own records, as operator 张, and returns the handlers
    // listed.
    const auto query = [this](bool own) {
        QStringList handlers;
        counter(
            [&handlers, own](TFrmhyxfmain &w) {
                enterCard(w, "001");
                auto &gifts = tab<GiftExchangeTab>(w, w.form().spSkinTabSheet2);
                const auto &f = gifts.form();
                f.cButton_find->click();
                // With own records the handler box is locked and already holds the operator's
                // name; otherwise the test types the same name. Both searches thus run with
                // identical text, and only the matching differs.
                EXPECT_EQ(f.Com_chr1->isEnabled(), !own);
                if (!own)
                    f.Com_chr1->setEditText("张");
                EXPECT_EQ(f.Com_chr1->currentText(), "张");
                // The period is opened to all dates, leaving the handler as the condition under
                // test.
                f.timeFilter->button(period::Kind::All)->click();
                f.But_find->click();
                handlers = column(f.DBGridEh4, "经手人");
            },
            "张", own);
        return handlers;
    };
    // Two handlers where one name contains the other: an exact match gives 张 alone, a partial
    // match would also let the operator see the records of 张三.
    EXPECT_EQ(query(true), QStringList{"张"});
    EXPECT_EQ(query(false), QStringList({"张三", "张"})); // typed, the handler is a part of the name
}

// ---- points journal ------------------------------------------------------------------------

TEST_F(MemberTabsTest, DeletingJournalRowsLeavesThePoints)
{
    for (const char *event : {"一", "二", "三"})
        db::exec("INSERT INTO JFZC (会员卡号, 操作时间, 操作事件, 操作后会员积分, 操作员) VALUES ('001', '2026-12-12', ?, '500', '小王')",
                 {QString::fromUtf8(event)});
    // A journal row for a card that has no member; deleting all rows of 001 must not reach it.
    db::exec("INSERT INTO JFZC (会员卡号, 操作事件) VALUES ('777', '无此会员')");
    counter([this](TFrmhyxfmain &w) {
        enterCard(w, "001");
        w.form().spSkinButton2->click();
        ASSERT_EQ(w.form().pageconxf->currentWidget(), w.form().spSkinTabSheet4);
        const auto &f = w.form().spSkinTabSheet4->findChild<PointsJournalTab *>()->form();
        EXPECT_EQ(column(f.Dgjfzc, "操作事件"), QStringList({"三", "二", "一"}));
        clickRow(f.Dgjfzc, 0);
        // Ctrl adds the third row to the selection without the second, so deleting has to follow
        // the selected rows and not a range between them.
        clickRow(f.Dgjfzc, 2, Qt::ControlModifier);
        f.BTNDELJFLY->click();
        EXPECT_EQ(column(f.Dgjfzc, "操作事件"), QStringList{"二"});
        // Nothing is selected after the deletion, so the second click has to ask for a selection
        // instead of deleting again.
        f.BTNDELJFLY->click();
        EXPECT_EQ(messages(), QStringList({"删除记录成功！", "请选中要删除的记录。"}));

        ui->clear();
        // Clearing the member's whole journal asks first, with the card number in the question;
        // deleting selected rows above asked nothing.
        ui->answers.enqueue(true);
        f.MenuItem11->trigger();
        EXPECT_EQ(ui->texts(), QStringList({"您确定要删除会员001的所有积分来源记录吗？", "删除记录成功！"}));
        EXPECT_EQ(f.Dgjfzc->rowCount(), 0);

        ui->clear();
        // The flag changes while the window is open. The menu entry refuses when triggered, and
        // the button is disabled as well.
        w.NoEditDelete = true;
        f.MenuItem11->trigger();
        EXPECT_EQ(messages(), QStringList{"您无此权限。"});
        EXPECT_FALSE(f.BTNDELJFLY->isEnabled());
    });
    // The journal records points but does not carry them: its rows are gone and the member still
    // has 500.
    EXPECT_EQ(points("001"), 500.0);
    EXPECT_EQ(count("SELECT count(*) FROM JFZC"), 1); // the row of a card without member stays
}

// ---- income by payment method ----------------------------------------------------------------

class IncomeTabsTest : public MemberTabsTest {
protected:
    void SetUp() override
    {
        MemberTabsTest::SetUp();
        // Today: a bill of 30 in cash and 20 by bank card, a cash recharge, a bank repayment;
        // yesterday a merchant-scan WeChat bill of another handler.
        db::exec("INSERT INTO ypckfb (客户, 单据号, 日期, 总金额, 现金结帐1, 银行卡结帐1, 出库人, 备注) "
                 "VALUES ('001', '202612120001A', '2026-12-12 09:00:00', 50, 30, 20, '张', '')");
        db::exec("INSERT INTO hycz (充值日期, 会员卡号, 充值金额, 付款方式, 经手人, 备注) "
                 "VALUES ('2026-12-12 09:10:00', '002', 100, '现金', '张三', '生日')");
        db::exec("INSERT INTO hkjl (HKDH, PeoHYcode, HKRQ, HKJE, HDLX, HKFS, JSR) "
                 "VALUES ('20261212001', '001', '2026-12-12 09:20:00', 15, '收销售余款', '银行卡', '张')");
        // The only row dated the day before, on card 888, for which no member is added; it shows
        // up once the period is widened.
        db::exec("INSERT INTO ypckfb (客户, 单据号, 日期, 总金额, 商家扫码微信1, 出库人) "
                 "VALUES ('888', '202612110001B', '2026-12-11 10:00:00', 8, 8, '张三')");
    }
    // Joins card, amount, event and handler. The amount is taken by position because the field
    // behind column 4 changes with the chosen method, and as displayed text instead of the raw
    // value.
    static QStringList rows(const ListGrid *grid)
    {
        QStringList out;
        for (int row = 0; row < grid->rowCount(); ++row)
            out << grid->value(row, "会员卡号").toString() + "|" + grid->listModel()->displayText(row, 4) + "|" +
                       grid->value(row, "事件").toString() + "|" + grid->value(row, "经手人").toString();
        return out;
    }
};

TEST_F(IncomeTabsTest, ABillPaidInTwoWaysGivesTwoRows)
{
    counter([this](TFrmhyxfmain &w) {
        const auto &f = tab<MethodIncomeTab>(w, w.form().spSkinTabSheet6).form();
        EXPECT_EQ(f.comfs->currentText(), "全部付款方式收入");
        QStringList today = rows(f.DGYHK);
        today.sort(); // the bill's two rows share its date
        EXPECT_EQ(today, QStringList({"001|15|会员还款银行卡收入|张", "001|20|会员消费银行卡收入|张", "001|30|会员消费现金结帐收入|张",
                                      "002|100|会员储值现金收入|张三"}));
        // 30 + 20 from the bill, 100 recharged and 15 repaid make 165; the 8 of the day before
        // stay out.
        EXPECT_EQ(f.LTS1->text(), "当日全部付款方式收入累计为：165");
        f.BTQBYHK->click();
        EXPECT_EQ(f.DGYHK->rowCount(), 5);
        // Row 4 is the last and oldest one, the WeChat bill on card 888.
        EXPECT_EQ(f.DGYHK->value(4, "会员姓名").toString(), ""); // a card without member

        // One method: its own column names the amount today.
        f.comfs->setCurrentIndex(int(income::Method::Bank));
        // setCurrentIndex does not emit activated, which Qt reserves for a choice by the user, so
        // the signal is sent by hand. The enum value doubles as the index in the box.
        Q_EMIT f.comfs->activated(int(income::Method::Bank));
        EXPECT_EQ(f.BTDRYHK->text(), "当日银行卡收入");
        EXPECT_EQ(f.DGYHK->listModel()->fieldName(4), "银行卡结帐");
        EXPECT_EQ(rows(f.DGYHK), QStringList({"001|15|会员还款银行卡收入|张", "001|20|会员消费银行卡收入|张"}));

        // The query panel's method takes all rows of that method, sales included.
        f.btyhsrcx->click();
        // The panel asks for cash while the box above the list still stands on bank card, so the
        // result shows which of the two the query obeys.
        f.comsyfs->setCurrentIndex(int(income::Method::Cash));
        f.BTYHKCX->click();
        EXPECT_EQ(rows(f.DGYHK), QStringList({"002|100|会员储值现金收入|张三", "001|30|会员消费现金结帐收入|张"}));
        EXPECT_FALSE(f.plYHsrcx->isVisible());

        // Export and print take the rows shown.
        QStringList opened;
        // The opener takes the path of the finished workbook, so the test can read the file back
        // instead of starting a program.
        TOLEExcel::setOpener([&opened](const QString &path) {
            opened << path;
            return true;
        });
        f.BTYHKDCEXCEL->click();
        // Removed before the next ASSERT, which may leave the script early: the opener refers to
        // the local list and must not outlive it.
        TOLEExcel::setOpener({});
        ASSERT_EQ(opened.size(), 1);
        const auto sheet = xlsx::readFirstSheet(opened.first());
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->text(0, 1), "银行卡收入明细");
        // The first data row carries the cash recharge, the same row that heads the grid after the
        // query.
        EXPECT_EQ(sheet->text(3, 4), "会员储值现金收入");
        ui->reject("PrintPreview");
        f.BTPRINTYHKSRMX->click();
        EXPECT_TRUE(ui->shown.last().caption.contains("银行卡/微信/支付宝收入明细"));

        const auto &cash = tab<CashIncomeTab>(w, w.form().spSkinTabSheet5).form();
        EXPECT_EQ(rows(cash.DGSZ), QStringList({"002|100|会员储值现金收入|张三", "001|30|会员消费现金结帐收入|张"}));
        // 100 recharged and 30 from the cash part of the bill; the 20 paid by bank card do not
        // count here.
        EXPECT_EQ(cash.LTS->text(), "当日现金收入累计为：￥130");
        cash.BTXJSRCX->click();
        type(cash.comsj->lineEdit(), "会员储值");
        cash.btnczcx->click();
        // The typed text is just the beginning of the event's name, so the search has to match
        // parts of it.
        EXPECT_EQ(rows(cash.DGSZ), QStringList{"002|100|会员储值现金收入|张三"});

        // Both income grids carry the bill list's menu, whose reprint acts on the bill list.
        for (const QWidget *grid : {static_cast<const QWidget *>(cash.DGSZ), static_cast<const QWidget *>(f.DGYHK)}) {
            // With this policy Qt builds the menu from the widget's own actions, so the entries
            // can be checked by name without opening it.
            EXPECT_EQ(grid->contextMenuPolicy(), Qt::ActionsContextMenu);
            QStringList names;
            for (const QAction *a : grid->actions())
                names << a->objectName();
            EXPECT_TRUE(names.contains("MenuItem3") && names.contains("MenuItemDelxf")) << names.join(",").toStdString();
        }
    });
}

TEST_F(IncomeTabsTest, OwnRecordsListTheOperatorsExactName)
{
    counter(
        [](TFrmhyxfmain &w) {
            const auto &f = tab<MethodIncomeTab>(w, w.form().spSkinTabSheet6).form();
            QStringList today = rows(f.DGYHK);
            today.sort();
            EXPECT_EQ(today, QStringList({"001|15|会员还款银行卡收入|张", "001|20|会员消费银行卡收入|张", "001|30|会员消费现金结帐收入|张"}));
            // 30 + 20 + 15 = 65. The recharge of 100 belongs to 张三 and stays out, although that
            // name contains the operator's.
            EXPECT_EQ(f.LTS1->text(), "经手人:'张'录入的当日全部付款方式收入收入累计为：65");
            f.btyhsrcx->click();
            // The handler box is locked, so the query below cannot be widened to someone else's
            // records.
            EXPECT_FALSE(f.comYHsrjsr->isEnabled());
            f.BTYHKCX->click();
            EXPECT_EQ(column(f.DGYHK, "经手人"), QStringList(3, "张"));

            const auto &cash = tab<CashIncomeTab>(w, w.form().spSkinTabSheet5).form();
            cash.BTQBXJSR->click();
            // Even over all dates one row is left: the bill's cash part is the only cash income
            // entered under exactly this name.
            EXPECT_EQ(rows(cash.DGSZ), QStringList{"001|30|会员消费现金结帐收入|张"});
            EXPECT_EQ(cash.LTS->text(), "经手人:'张'录入的全部现金收入为：￥30");
        },
        "张", true);
}

// ---- keys ----------------------------------------------------------------------------------

TEST_F(MemberTabsTest, F5AndF11OpenTheDebtRecordsAndTheRepayment)
{
    // The debt belongs to 002 while the counter shows 001; both windows still have to open for the
    // card shown.
    db::exec("INSERT INTO ypckfb (客户, 单据号, 日期, 总金额, 已付金额, 欠款金额, 出库人) "
             "VALUES ('002', '202612120001A', '2026-12-12', 50, 40, 10, '小王')");
    QStringList opened;
    whenShown<TFrmqkhk>("TFrmqkhk", [&opened](TFrmqkhk &d) { opened << "qkhk|" + d.MemberCard + "|" + d.OperatorName; });
    whenShown<TFrmHK>("TFrmHK", [&opened](TFrmHK &d) { opened << "hk|" + d.card() + "|" + d.OperatorName; });
    counter([](TFrmhyxfmain &w) {
        enterCard(w, "001");
        QTest::keyClick(w.form().poskh, Qt::Key_F5);
        QTest::keyClick(w.form().poskh, Qt::Key_F11);
    });
    // Each entry names its window, so the list proves the order of the keys as well as the card
    // and operator handed over.
    EXPECT_EQ(opened, QStringList({"qkhk|001|小王", "hk|001|小王"}));
}

// Small points stand in every list as the boxes show them, in plain digits: the exchange list
// and its sum, the points journal, and the gift list of a gift an older version stored as "1E-5".
TEST_F(MemberTabsTest, ListsShowSmallPointsInPlainDigits)
{
    db::exec("INSERT INTO zpxx (赠品大类, 赠品名称, 赠品规格, 赠品编码, 赠品所需积分) VALUES ('衣服', '手套', '灰', 'G2', '1E-5')");
    // Reads the text the grid displays, unlike column(), which reads the value behind it; the
    // number format is visible only here.
    const auto shown = [](const ListGrid *grid, int row, const QString &field) {
        return grid->model()->index(row, grid->column(field)).data().toString();
    };
    int settingsShown = 0;
    whenShown<TFrmhysz>("TFrmhysz", [&](TFrmhysz &s) {
        ++settingsShown;
        const ListGrid *list = s.form().DBGridEh4;
        ASSERT_EQ(list->rowCount(), 2);
        // G2 is looked up because the test does not rely on the order in which the gift list is
        // sorted.
        const int g2 = list->value(0, "赠品编码").toString() == "G2" ? 0 : 1;
        EXPECT_EQ(shown(list, g2, "赠品所需积分"), "0.00001");
    });
    counter([&](TFrmhyxfmain &w) {
        enterCard(w, "001");
        auto &gifts = tab<GiftExchangeTab>(w, w.form().spSkinTabSheet2);
        whenShown<TFrmZP>("TFrmZP", [](TFrmZP &d) {
            d.form().com_number->setText("G2");
            d.form().SLZS->setText("2");
            d.form().SBOK->click();
        });
        gifts.form().btnzpadd->click();
        const ListGrid *exchanges = gifts.form().DBGridEh4;
        ASSERT_EQ(exchanges->rowCount(), 1);
        EXPECT_EQ(shown(exchanges, 0, "兑换积分"), "0.00002");
        EXPECT_EQ(exchanges->footerText(exchanges->column("兑换积分")), "0.00002");
        // Two pieces at 0.00001 cost 0.00002, and 500 - 0.00002 is 499.99998.
        EXPECT_EQ(w.form().Lhyjf->text(), "499.99998");

        w.form().spSkinButton2->click();
        const ListGrid *journal = w.form().spSkinTabSheet4->findChild<PointsJournalTab *>()->form().Dgjfzc;
        ASSERT_EQ(journal->rowCount(), 1);
        EXPECT_EQ(shown(journal, 0, "操作事件"), "积分兑换赠品，消耗积分0.00002");
        EXPECT_EQ(shown(journal, 0, "操作后会员积分"), "499.99998");

        // Opening the journal switched pages, so the gift page is brought back before its settings
        // button is clicked.
        w.form().pageconxf->setCurrentWidget(w.form().spSkinTabSheet2);
        gifts.form().spSkinButton1->click(); // the gift settings, gifts only
    });
    // Shows that the expectations inside the settings handler really ran, and ran once.
    EXPECT_EQ(settingsShown, 1);
    // An exact comparison of doubles: the stored balance has to be the very number 499.99998, with
    // no rounding residue from the subtraction.
    EXPECT_EQ(points("001"), 499.99998);
}
