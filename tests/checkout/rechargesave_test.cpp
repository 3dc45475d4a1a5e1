/*
 * Checks through the real windows that a recharge, and the adding of a member with a first
 * recharge, are written whole or not at all. Each case queues scripts for the dialogs, opens the
 * main window through a shared helper and, once it has closed, compares the database and the
 * messages with the table. A failing write is produced by a temporary trigger that aborts inserts
 * into one table and is dropped again in the same case. The cases of one test share its database,
 * so figures are either reset or counted up.
 */
#include "checkout/huiyuanxf.h"
#include "checkout/registration_consumption.h"
#include "core/mainhooks.h"
#include "members/UHYXX.h"
#include "members/Uhyczkxf.h"
#include "members/memberops.h"
#include "members/membersfixture.h"
#include "platform/settings.h"
#include "ui_UHYXX.h"
#include "ui_Uhyczkxf.h"
#include "ui_huiyuanxf.h"

#include <QLabel>
#include <QPushButton>

// A recharge and a member add are each one save: the record, the balance of the same card,
// the new member and the introducer's bonus are all written or none.
class RechargeSaveTest : public MembersTest {
protected:
    void SetUp() override
    {
        MembersTest::SetUp();
        checkout::registerConsumptionWindows();
        addMember("A01", "甲");
        addMember("B02", "乙");
        // Equal balances on both cards, so a credit to the wrong one shows whichever way it goes.
        db::exec("UPDATE HYXX SET PeoHYczje = 100 WHERE PeoHYcode IN ('A01', 'B02')");
    }
    void TearDown() override
    {
        memberops::setRechargeCompletion({});
        mainhooks::reset();
        MembersTest::TearDown();
    }
    // Runs one visit to the counter. The script is queued first because showModal blocks until the
    // window closes; on return its effects can be checked. The window is a single instance, so its
    // card box is emptied of the last visit's card.
    void counter(const std::function<void(TFrmhyxfmain &)> &script)
    {
        whenShown<TFrmhyxfmain>("TFrmhyxfmain", script);
        TFrmhyxfmain &w = TFrmhyxfmain::instance();
        w.OperatorName = "小王";
        w.CanManageMembers = true;
        w.form().poskh->clear();
        w.showModal();
    }
    static void showCard(TFrmhyxfmain &w, const QString &card)
    {
        w.form().poskh->setText(card);
        QTest::keyClick(w.form().poskh, Qt::Key_Return);
    }
    // A card without a member row reads as 0, as the cases that end with no member expect.
    static double balance(const QString &card)
    {
        return value("SELECT PeoHYczje FROM HYXX WHERE PeoHYcode = ?", {card}).toDouble();
    }
    // Card and amount are joined for each row, in order of booking, so that one comparison covers
    // both and their number.
    static QStringList recharges()
    {
        QStringList out;
        QSqlQuery q = db::exec("SELECT 会员卡号, 充值金额 FROM hycz ORDER BY ID");
        while (q.next())
            out << q.value(0).toString() + "|" + q.value(1).toString();
        return out;
    }
    // Makes inserts into the table fail as a write error would. The trigger has a fixed name, so
    // only one can exist at a time and the caller has to drop it. The table name is put in as text
    // because a name cannot be a bound value.
    static void refuse(const QString &table)
    {
        db::exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'disk full'); END").arg(table));
    }
};

TEST_F(RechargeSaveTest, ARechargeIsBookedOnTheCardItRecordsWithTheAmountItRecords)
{
    struct Case {
        const char *name;
        QString card;   // typed into the dialog's card box; empty keeps the card shown
        QString amount; // pasted into the amount box
        bool diskFull;
        QStringList recharges;
        double a01, b02;
        QString panel; // the stored value the panel shows afterwards
        QStringList messages;
    };
    // The second case credits B02, 100 + 100 = 200, while the panel goes on showing A01's 100.
    // Five decimals are turned away with nothing written; four are kept exactly, 100 + 10.1234 =
    // 110.1234.
    const Case cases[] = {
        {"the card shown", "", "50", false, {"A01|50"}, 150, 100, "150", {"充值成功！"}},
        {"another card typed", "B02", "100", false, {"B02|100"}, 100, 200, "100", {"充值成功！"}},
        {"a fifth decimal", "", "10.12345", false, {}, 100, 100, "100", {"充值金额最多只能有4位小数！"}},
        {"four decimals", "", "10.1234", false, {"A01|10.1234"}, 110.1234, 100, "110.1234", {"充值成功！"}},
        {"a full disk", "", "50", true, {}, 100, 100, "100", {"数据处理失败！"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui->clear();
        // Each case starts with no recharges and 100 on both cards.
        db::exec("DELETE FROM hycz");
        db::exec("UPDATE HYXX SET PeoHYczje = 100 WHERE PeoHYcode IN ('A01', 'B02')");
        if (c.diskFull)
            refuse("hycz");
        // Capturing c by reference holds because the dialog opens and closes within this pass of
        // the loop.
        whenShown<TFrmhyczkxf>("TFrmhyczkxf", [&c](TFrmhyczkxf &d) {
            if (!c.card.isEmpty())
                d.form().Lhykh->setText(c.card);
            paste(d.form().Edczje, c.amount);
            d.form().SBSure->click();
        });
        counter([](TFrmhyxfmain &w) {
            showCard(w, "A01");
            QTest::keyClick(w.form().poskh, Qt::Key_F10);
            // F10 returns after the recharge dialog is done, so this shows that recharging B02
            // leaves A01 on the panel.
            EXPECT_EQ(w.form().Lhykh->text(), "A01");
        });
        if (c.diskFull)
            db::exec("DROP TRIGGER refuse");
        EXPECT_EQ(recharges(), c.recharges);
        EXPECT_DOUBLE_EQ(balance("A01"), c.a01);
        EXPECT_DOUBLE_EQ(balance("B02"), c.b02);
        // The single window keeps its labels after closing, so the panel can still be read here.
        EXPECT_EQ(TFrmhyxfmain::instance().form().Lknje->text(), c.panel);
        EXPECT_EQ(messages(), c.messages);
    }
}

TEST_F(RechargeSaveTest, AMemberAddIsOneSaveWithItsFirstRechargeAndTheIntroducersBonus)
{
    // Turns on the introducer's bonus and sets it to 10 points for each member added.
    IniFile ini;
    ini.writeBool("hyjf", "ckjsrjf", true);
    ini.writeString("hyjf", "edjsrjf", "10");
    ini.sync();
    struct Case {
        const char *name;
        QString card;
        QString stored;    // typed in the editor
        bool confirmed;    // the recharge dialog's OK
        QString refusedAt; // a table whose insert fails
        // Whether the member row and its journal row exist afterwards; it also decides whether the
        // introducer gains 10.
        bool added;
        double storedAfter;
        int rechargeRows;
        QStringList messages;
    };
    // A typed stored value counts only through a confirmed recharge: cancelled, the member is
    // added with 0, not 200. In the bonus case the recharge was confirmed but goes with the rest,
    // so its row count and the balance are 0 too.
    const Case cases[] = {
        {"no stored value", "n1", "", false, "", true, 0, 0, {"会员增加成功！"}},
        {"a first recharge", "n2", "200", true, "", true, 200, 1, {"充值成功！", "会员增加成功！"}},
        {"the recharge cancelled", "n3", "200", false, "", true, 0, 0, {"会员增加成功！"}},
        // The introducer's journal row fails: nothing of the add stays, and no success is told.
        {"the bonus failing", "n4", "200", true, "JFZC", false, 0, 0, {"数据处理失败！", "数据处理失败！"}},
        // The recharge fails and the dialog stays open; leaving it then is a cancel.
        {"the record failing", "n5", "200", true, "hycz", true, 0, 0, {"数据处理失败！", "会员增加成功！"}},
        {"no stored value, failing", "n6", "", false, "JFZC", false, 0, 0, {"数据处理失败！"}},
    };
    // A01 is not reset between cases, so the expected points add up: the four adds that succeed
    // end at 40.
    double introducerPoints = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui->clear();
        if (!c.refusedAt.isEmpty())
            refuse(c.refusedAt);
        whenShown<TFrmHYXX>("TFrmHYXX", [&c](TFrmHYXX &e) {
            e.form().PeoHYcode->setText(c.card);
            e.form().PeoHYname->setText("新会员");
            e.form().PeoHYczjE->setText(c.stored);
            // A01 is named as the introducer, so the bonus and its journal row go to that card.
            e.form().jsrkh->setText("A01");
            e.form().btnsave->click();
        });
        if (!c.stored.isEmpty()) // the first recharge follows a stored value, and only then
            whenShown<TFrmhyczkxf>("TFrmhyczkxf", [&c](TFrmhyczkxf &d) {
                // The new card is the one recharged: it cannot be changed here.
                EXPECT_FALSE(d.form().Lhykh->isEnabled());
                EXPECT_FALSE(d.form().btnfinxfhy->isEnabled());
                EXPECT_EQ(d.form().Lhykh->text(), c.card);
                // Without the click the script just ends and the dialog counts as cancelled.
                if (c.confirmed)
                    d.form().SBSure->click();
            });
        counter([](TFrmhyxfmain &w) { QTest::keyClick(w.form().poskh, Qt::Key_F7); });
        if (!c.refusedAt.isEmpty())
            db::exec("DROP TRIGGER refuse");
        EXPECT_EQ(count("SELECT count(*) FROM HYXX WHERE PeoHYcode = ?", {c.card}), c.added ? 1 : 0);
        // The new member has one journal row of their own, beside the introducer's.
        EXPECT_EQ(count("SELECT count(*) FROM JFZC WHERE 会员卡号 = ?", {c.card}), c.added ? 1 : 0);
        EXPECT_DOUBLE_EQ(balance(c.card), c.storedAfter);
        EXPECT_EQ(count("SELECT count(*) FROM hycz WHERE 会员卡号 = ? AND 充值金额 = 200", {c.card}), c.rechargeRows);
        introducerPoints += c.added ? 10 : 0;
        EXPECT_DOUBLE_EQ(value("SELECT PeoHYjf FROM HYXX WHERE PeoHYcode = 'A01'").toDouble(), introducerPoints);
        // One journal row for each bonus of 10; a bonus that was rolled back leaves no row either.
        EXPECT_EQ(count("SELECT count(*) FROM JFZC WHERE 会员卡号 = 'A01'"), int(introducerPoints / 10));
        EXPECT_EQ(messages(), c.messages);
    }
}
