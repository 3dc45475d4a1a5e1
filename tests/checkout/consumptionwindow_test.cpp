/*
 * Drives the member consumption window through its card box and function keys, then checks the
 * labels, messages, dialogs and database rows that result. A scenario at the counter passes a
 * script to counter(), which shows the shared window modally and runs the script inside it;
 * dialogs opened from there run their own scripts nested within the first. A dialog's script must
 * therefore be registered before the key or call that opens it. An opener set in SetUp takes the
 * place of the checkout and notes each call in checkouts, so a started sale or return can be told
 * from a refused one.
 */
#include "checkout/UYZMM.h"
#include "checkout/huiyuanxf.h"
#include "checkout/memberpanel.h"
#include "checkout/registration_consumption.h"
#include "core/mainhooks.h"
#include "members/UHYGL.h"
#include "members/UHYXX.h"
#include "members/Uhyczkxf.h"
#include "members/memberops.h"
#include "members/membersfixture.h"
#include "ui_UHYGL.h"
#include "ui_UHYXX.h"
#include "ui_UYZMM.h"
#include "ui_Uhyczkxf.h"
#include "ui_huiyuanxf.h"
#include "support/paste.h"
#include "widgets/listgrid.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

class ConsumptionWindowTest : public MembersTest {
protected:
    void SetUp() override
    {
        MembersTest::SetUp();
        checkout::registerConsumptionWindows();
        // Returning Rejected makes every checkout look cancelled to the window, so the scenarios
        // see what it does before and after a checkout without any sale being made.
        TFrmhyxfmain::setCheckoutOpener([this](TFrmhyxfmain &w, TFrmhyxfmain::SaleKind kind) {
            checkouts << QStringLiteral("%1|%2|%3").arg(kind == TFrmhyxfmain::SaleKind::Sale ? "sale" : "return", w.shownCard(),
                                                         QString::number(w.MemberDebt));
            return int(QDialog::Rejected);
        });
    }
    // The hooks are set through static or free functions and so outlast the fixture. The opener
    // captures this, and one page builder captures a test's local list; left in place, either
    // could be called after its target is gone.
    void TearDown() override
    {
        TFrmhyxfmain::setCheckoutOpener({});
        TFrmhyxfmain::setPageBuilder("spSkinTabSheet1", {});
        memberops::setRechargeCompletion({});
        mainhooks::reset();
        MembersTest::TearDown();
    }
    // The window as the main window shows it, worked by `script`.
    void counter(const std::function<void(TFrmhyxfmain &)> &script)
    {
        // Registered first because showModal() does not return until the window closes. The window
        // is one shared instance that keeps its state between tests, so the operator, the right to
        // manage members and the card box are set anew each time.
        whenShown<TFrmhyxfmain>("TFrmhyxfmain", script);
        TFrmhyxfmain &w = TFrmhyxfmain::instance();
        w.OperatorName = "小王";
        w.CanManageMembers = true;
        w.form().poskh->clear();
        w.showModal();
    }
    static void enterCard(TFrmhyxfmain &w, const QString &card)
    {
        w.form().poskh->setText(card);
        QTest::keyClick(w.form().poskh, Qt::Key_Return);
    }
    // The keys go to the card box, so they also check that the window answers its function keys
    // while the focus is there.
    static void key(TFrmhyxfmain &w, Qt::Key k) { QTest::keyClick(w.form().poskh, k); }
    // One entry per checkout started, as kind, card shown and MemberDebt: "sale|001|0". It grows
    // over the whole test; ui->clear() does not empty it.
    QStringList checkouts;
};

TEST_F(ConsumptionWindowTest, EveryOpeningStartsAtTheWalkInCustomer)
{
    // The bill tab, filled by a file of its own, follows the member shown.
    QStringList billTab;
    // The handler notes the card at the moment the tab is told to refresh, so billTab holds both
    // how often that happened and for whom. The builder must be set before the window is first
    // shown in this test.
    TFrmhyxfmain::setPageBuilder("spSkinTabSheet1", [&billTab](TFrmhyxfmain &w, QWidget &page) {
        w.setTabShowHandler(&page, [&w, &billTab] { billTab << w.shownCard(); });
    });
    // The first opening ends with member 001 in the panel. The second finds the same instance and
    // must still start at 000, which a single opening could not prove.
    for (int opening = 0; opening < 2; ++opening) {
        ui->clear();
        counter([this](TFrmhyxfmain &w) {
            const auto &f = w.form();
            EXPECT_TRUE(w.isMaximized());
            EXPECT_EQ(f.Lhykh->text(), "000");
            EXPECT_EQ(f.lhyxm->text(), "无卡客户");
            EXPECT_EQ(f.lhydj->text(), "无卡客户");
            EXPECT_EQ(f.lhyzt->text(), "可用");
            EXPECT_EQ(f.lblhyzk->text(), "1");
            EXPECT_TRUE(f.poskh->text().isEmpty());
            key(w, Qt::Key_F10);
            key(w, Qt::Key_F11);
            key(w, Qt::Key_F8); // no password for the walk-in customer
            key(w, Qt::Key_F9);
            // The blanks around the number are dropped before the lookup.
            enterCard(w, "  001 ");
            EXPECT_EQ(f.Lhykh->text(), "001");
            EXPECT_EQ(f.lhyxm->text(), "林小满");
            EXPECT_EQ(f.llxdz->text(), "幸福路8号");
            EXPECT_TRUE(f.poskh->text().isEmpty());
            key(w, Qt::Key_Escape);
        });
        EXPECT_EQ(messages(), QStringList({"该会员为系统默认的无卡客户,不能储值！", "没有需要还款的会员"}));
    }
    EXPECT_EQ(checkouts, QStringList({"sale|000|0", "return|000|0", "sale|000|0", "return|000|0"}));
    EXPECT_EQ(dialogsShown("TFYZMM"), 0);
    // At each opening, after each checkout and after each card.
    EXPECT_EQ(billTab, QStringList({"000", "000", "000", "001", "000", "000", "000", "001"}));
}

TEST_F(ConsumptionWindowTest, AnUnknownCardEmptiesThePanelOrAddsTheMember)
{
    counter([this](TFrmhyxfmain &w) {
        const auto &f = w.form();
        // Answers the question an unknown card raises; it must be queued before the card is
        // entered. No leaves the panel without a member, not even the walk-in customer.
        ui->answers.enqueue(false);
        enterCard(w, "888");
        EXPECT_TRUE(f.Lhykh->text().isEmpty());
        EXPECT_TRUE(f.lhyxm->text().isEmpty());
        // The order of the keys is the order of the first four messages expected below: sale,
        // return, recharge, repayment.
        for (Qt::Key k : {Qt::Key_F8, Qt::Key_F9, Qt::Key_F10, Qt::Key_F5})
            key(w, k);

        ui->answers.enqueue(true);
        whenShown<TFrmHYXX>("TFrmHYXX", [](TFrmHYXX &e) {
            EXPECT_EQ(e.form().PeoHYcode->text(), "888"); // the card typed
            EXPECT_TRUE(e.form().PeoHYjf->text().isEmpty());
            EXPECT_EQ(e.form().edpeosex->currentIndex(), -1);
            e.form().PeoHYname->setText("新顾客");
            e.form().btnsave->click();
        });
        enterCard(w, "888");
        EXPECT_EQ(f.Lhykh->text(), "888");
        EXPECT_EQ(f.lhyxm->text(), "新顾客");

        // F7 with an empty card box: the new member comes into the panel and the card box.
        EXPECT_TRUE(f.poskh->text().isEmpty());
        whenShown<TFrmHYXX>("TFrmHYXX", [](TFrmHYXX &e) {
            EXPECT_TRUE(e.form().PeoHYcode->text().isEmpty());
            e.form().PeoHYcode->setText("889");
            e.form().PeoHYname->setText("又一位");
            e.form().btnsave->click();
        });
        key(w, Qt::Key_F7);
        EXPECT_EQ(f.Lhykh->text(), "889");
        EXPECT_EQ(f.lhyxm->text(), "又一位");
        EXPECT_EQ(f.poskh->text(), "889");
    });
    EXPECT_EQ(messages(), QStringList({"请先选择会员，再增加消费！", "请先选择会员，再进行退货！", "请先选择需要储值的会员！",
                                       "请先选择会员，再进行还款！", "会员增加成功！", "会员增加成功！"}));
    EXPECT_TRUE(checkouts.isEmpty());
    // The points box was left empty in the editor, and the member reads back with 0 points.
    EXPECT_EQ(value("SELECT PeoHYjf FROM HYXX WHERE PeoHYcode = '888'").toDouble(), 0.0);
}

TEST_F(ConsumptionWindowTest, AMemberIsUnusableFromTheStartOfItsExpiryDay)
{
    using memberpanel::EffectiveMemberStatus;
    // One second apart, on either side of the start of 13 December, so the same expiry date gives
    // 可用 with the first clock and 不可用 with the second.
    const QDateTime lastMinute(QDate(2026, 12, 12), QTime(23, 59, 59));
    const QDateTime midnight(QDate(2026, 12, 13), QTime(0, 0));
    struct Case {
        bool expires;
        QVariant date;
        QString stored;
        QDateTime now;
        QString status;
    };
    // An unticked expiry ignores even a date long past. A ticked one can only take usability away:
    // the last row has a date still to come, yet the stored 不可用 stands.
    const Case cases[] = {
        {false, "2020-01-01", "可用", midnight, "可用"},
        {true, "2026-12-13", "可用", lastMinute, "可用"},
        {true, "2026-12-13", "可用", midnight, "不可用"},
        {true, "2026-12-13 00:00:00", "可用", midnight, "不可用"},
        {true, QVariant(), "可用", lastMinute, "不可用"}, // ticked without a date
        {true, "2027-01-01", "不可用", lastMinute, "不可用"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EffectiveMemberStatus(c.expires, c.date, c.stored, c.now), c.status) << c.date.toString().toStdString();

    // At the counter: expiring today, the member can neither buy, return nor recharge.
    db::exec("UPDATE HYXX SET PeoHYissx = 1, PeoHYsxrq = '2026-12-12', PeoHYmm = '' WHERE PeoHYcode = '001'");
    counter([this](TFrmhyxfmain &w) {
        enterCard(w, "001");
        EXPECT_EQ(w.form().lhyzt->text(), "不可用");
        for (Qt::Key k : {Qt::Key_F8, Qt::Key_F9, Qt::Key_F10})
            key(w, k);
    });
    EXPECT_EQ(messages(), QStringList(3, "该会员的状态为不可用！"));
    EXPECT_TRUE(checkouts.isEmpty());
}

TEST_F(ConsumptionWindowTest, ALevelWithoutARowShowsNoDiscount)
{
    addMember("003", "王三", "贵宾会员");
    addMember("004", "李四", "已删除的等级");
    counter([](TFrmhyxfmain &w) {
        enterCard(w, "003");
        EXPECT_EQ(w.form().lblhyzk->text(), "0.8");
        // Entered after 003 on purpose: the label still holds 0.8 then, so a 1 shows that it was
        // reset and not merely left alone.
        enterCard(w, "004");
        EXPECT_EQ(w.form().lblhyzk->text(), "1");
    });
}

TEST_F(ConsumptionWindowTest, AWrongCardPasswordKeepsThePromptOpen)
{
    db::exec("UPDATE HYXX SET PeoHYmm = 'Ab1' WHERE PeoHYcode = '001'");
    // Registered ahead of counter() because F8 opens this prompt from within the window's script.
    // Both attempts are made in one showing of the dialog.
    whenShown<TFYZMM>("TFYZMM", [this](TFYZMM &d) {
        const auto &f = d.form();
        EXPECT_EQ(d.windowTitle(), "请会员输入会员卡密码");
        EXPECT_TRUE(f.Edit_Password->hasFocus());
        type(f.Edit_Password, "ab1"); // letter case counts
        QTest::keyClick(f.Edit_Password, Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(messages(), QStringList{"密码输入错误，请重新输入！"});
        // Blanks around the typed password are ignored, although letter case is not.
        f.Edit_Password->setText(" Ab1 ");
        QTest::keyClick(f.Edit_Password, Qt::Key_Return);
    });
    counter([this](TFrmhyxfmain &w) {
        enterCard(w, "001");
        key(w, Qt::Key_F8);
        EXPECT_EQ(checkouts, QStringList{"sale|001|0"});
        // The right password given for F8 is not remembered: F9 asks again, with an empty box.
        whenShown<TFYZMM>("TFYZMM", [](TFYZMM &d) {
            EXPECT_TRUE(d.form().Edit_Password->text().isEmpty());
            QTest::keyClick(d.form().Edit_Password, Qt::Key_Escape);
        });
        key(w, Qt::Key_F9);
    });
    EXPECT_EQ(checkouts, QStringList{"sale|001|0"}); // the cancelled prompt starts no return
}

TEST_F(ConsumptionWindowTest, MemberManagementAndThePickerBringTheirMemberWithItsOwnPassword)
{
    addMember("003", "王三", "贵宾会员"); // password "secret"
    addMember("002", "过期会员");
    db::exec("UPDATE HYXX SET PeoHYissx = 1, PeoHYsxrq = '2026-01-01' WHERE PeoHYcode = '002'");
    // Returns a script that holds its own copy of the card, since it runs later, when the dialog
    // is shown. The row is looked up by card number, so the grid's order does not matter.
    const auto pickRow = [](const QString &card) {
        return [card](TFrmHYGL &g) {
            ListGrid *grid = g.form().DBGridEh5;
            for (int r = 0; r < grid->rowCount(); ++r)
                if (grid->value(r, "会员卡号").toString() == card) {
                    grid->selectRow(r, false);
                    // Emitted by hand so that whatever listens for a click on the row runs before
                    // the choose button is pressed.
                    Q_EMIT grid->rowClicked(r);
                }
            g.form().Btnxzhy->click();
        };
    };
    counter([&](TFrmhyxfmain &w) {
        whenShown<TFrmHYGL>("TFrmHYGL", pickRow("003"));
        key(w, Qt::Key_F1);
        EXPECT_EQ(w.form().lhyxm->text(), "王三");
        EXPECT_EQ(w.form().lblhyzk->text(), "0.8");
        whenShown<TFYZMM>("TFYZMM", [](TFYZMM &d) {
            d.form().Edit_Password->setText("secret");
            d.form().Button_in->click();
        });
        key(w, Qt::Key_F8);

        whenShown<TFrmHYGL>("TFrmHYGL", pickRow("002"));
        key(w, Qt::Key_F6);
        EXPECT_EQ(w.form().Lhykh->text(), "002");
        EXPECT_EQ(w.form().lhyzt->text(), "不可用"); // its own status, not the last member's
        EXPECT_TRUE(w.form().poskh->text().isEmpty());
    });
    EXPECT_EQ(checkouts, QStringList{"sale|003|0"});
    // Only the sale asked for a password; bringing a member into the panel does not.
    EXPECT_EQ(dialogsShown("TFYZMM"), 1);
}

TEST_F(ConsumptionWindowTest, ARechargeAddsToTheStoredBalanceNotToTheLabel)
{
    db::exec("UPDATE HYXX SET PeoHYczje = 100 WHERE PeoHYcode = '001'");
    whenShown<TFrmhyczkxf>("TFrmhyczkxf", [](TFrmhyczkxf &d) {
        EXPECT_TRUE(d.form().Edczje->text().isEmpty());
        d.form().Edczje->setText("50");
        d.form().SBSure->click();
    });
    counter([](TFrmhyxfmain &w) {
        enterCard(w, "001");
        // Starting from the label would give 999 + 50 = 1049. The expected 150 is the stored 100
        // plus 50, and the label is rewritten to match.
        w.form().Lknje->setText("999"); // whatever the panel shows
        key(w, Qt::Key_F10);
        EXPECT_EQ(w.form().Lknje->text(), "150");
    });
    EXPECT_EQ(value("SELECT PeoHYczje FROM HYXX WHERE PeoHYcode = '001'").toDouble(), 150.0);
    EXPECT_EQ(messages(), QStringList{"充值成功！"});
    EXPECT_EQ(count("SELECT count(*) FROM hycz WHERE 会员卡号 = '001' AND 充值金额 = 50"), 1);
}

TEST_F(ConsumptionWindowTest, ANewMembersFirstStoredValueIsTheConfirmedRecharge)
{
    // Member management's add, before the consumption window was ever shown.
    for (const bool confirmed : {true, false}) {
        ui->clear();
        // Both rounds write to the same database, so each needs a card of its own.
        const QString card = confirmed ? "s1" : "s2";
        whenShown<TFrmHYXX>("TFrmHYXX", [card](TFrmHYXX &e) {
            e.form().PeoHYcode->setText(card);
            e.form().PeoHYname->setText("储值会员");
            e.form().PeoHYczjE->setText("50");
            e.form().btnsave->click();
        });
        whenShown<TFrmhyczkxf>("TFrmhyczkxf", [confirmed](TFrmhyczkxf &d) {
            EXPECT_EQ(d.form().Edczje->text(), "50");
            // The 50 typed in the editor is only carried over as a proposal; the balance is still
            // 0 here. Changing it to 80 shows that the confirmed amount counts, not the one first
            // typed.
            EXPECT_EQ(d.form().Lknje->text(), "0");
            d.form().Edczje->setText("80");
            if (confirmed)
                d.form().SBSure->click();
        });
        memberops::AddPresets presets;
        presets.points = "0";
        // The checks below look the member up by this card, so the test stops here if adding
        // failed.
        ASSERT_EQ(memberops::AddMember(presets, nullptr), card);
        EXPECT_EQ(value("SELECT PeoHYczje FROM HYXX WHERE PeoHYcode = ?", {card}).toDouble(), confirmed ? 80.0 : 0.0);
        EXPECT_EQ(count("SELECT count(*) FROM hycz WHERE 会员卡号 = ?", {card}), confirmed ? 1 : 0);
        // The recharge reports before the add does. Without confirmation the member is still
        // added, with a balance of 0 and no row in hycz.
        EXPECT_EQ(messages(), confirmed ? QStringList({"充值成功！", "会员增加成功！"}) : QStringList{"会员增加成功！"});
    }
    EXPECT_FALSE(TFrmhyxfmain::instance().isVisible());
}

TEST_F(ConsumptionWindowTest, TheMemoTabShowsAndSavesTheMembersMemo)
{
    db::exec("UPDATE HYXX SET PeoMemo = ' 爱喝绿茶 ' WHERE PeoHYcode = '001'");
    counter([this](TFrmhyxfmain &w) {
        const auto &f = w.form();
        ui->answers.enqueue(false);
        enterCard(w, "404");
        f.pageconxf->setCurrentWidget(f.spSkinTabSheet3);
        EXPECT_EQ(messages(), QStringList{"请先选择会员，再查看备注！"});
        // The memo tab is not selected again, so entering the card must fill the memo by itself,
        // with the stored blanks trimmed.
        enterCard(w, "001");
        EXPECT_EQ(f.mmo1->toPlainText(), "爱喝绿茶");
        // At most 200 characters: a longer paste is refused, the memo keeps its text.
        f.mmo1->selectAll();
        pasteInto(f.mmo1, QString(210, QChar(0x8336)));
        EXPECT_EQ(f.mmo1->toPlainText(), "爱喝绿茶");
        EXPECT_EQ(messages().last(), "会员备注不能超过200个字！");
        f.mmo1->selectAll();
        // The selection is replaced, so exactly 200 characters result; added to the four already
        // there it would be 204 and refused. The limit counts characters, not bytes: this one
        // takes three bytes in UTF-8.
        pasteInto(f.mmo1, QString(200, QChar(0x8336)));
        f.btnsavememo->click();
        EXPECT_EQ(f.lblbz->text().size(), 200);
    });
    EXPECT_EQ(messages().last(), "保存成功！");
    EXPECT_EQ(value("SELECT length(PeoMemo) FROM HYXX WHERE PeoHYcode = '001'").toInt(), 200);
}
