/*
 * Drives adding, editing and recharging a member through the real editor and checks what reaches
 * the database. A script registered with whenShown fills the editor and clicks save; memberops
 * then writes the member row, its points journal in JFZC, the introducer's bonus and, after a
 * change of card, the records kept under the old one. Each test compares the messages with the
 * tables, and the refusal cases also check that nothing was written. The editor is one shared
 * instance, so what a test leaves in its boxes could reach the next use.
 */
#include "members/UHYXX.h"
#include "members/Uhyczkxf.h"
#include "members/memberops.h"
#include "members/pointsrules.h"
#include "members/recharge.h"
#include "membersfixture.h"
#include "platform/numbers.h"
#include "platform/settings.h"
#include "ui_UHYXX.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPlainTextEdit>

class MemberOpsTest : public MembersTest {
protected:
    // An add from member management with the editor filled by `fill` and saved.
    std::optional<QString> add(const std::function<void(TFrmHYXX &)> &fill, const QString &level = QString())
    {
        // fill runs before the click on save, so expectations about the editor's defaults belong
        // at its start. It is captured by copy, because the script outlives this statement.
        whenShown<TFrmHYXX>("TFrmHYXX", [fill](TFrmHYXX &e) {
            fill(e);
            e.form().btnsave->click();
        });
        memberops::AddPresets presets;
        presets.points = "0";
        presets.level = level;
        return memberops::AddMember(presets, nullptr);
    }
    // Gives one text per journal row, "time|event|points after|operator", in the order of writing,
    // so that last() is the newest row.
    static QStringList journal(const QString &card)
    {
        QStringList out;
        QSqlQuery q = db::exec("SELECT 操作时间, 操作事件, 操作后会员积分, 操作员 FROM JFZC WHERE 会员卡号 = ? ORDER BY ID", {card});
        while (q.next())
            out << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()}.join('|');
        return out;
    }
    // Sets the introducer rule: a switch, and the bonus as text, which may be empty. sync() writes
    // the settings out before the add that follows reads them.
    static void bonusRule(bool on, const QString &bonus)
    {
        IniFile ini;
        ini.writeBool("hyjf", "ckjsrjf", on);
        ini.writeString("hyjf", "edjsrjf", bonus);
        ini.sync();
    }
};

TEST_F(MemberOpsTest, ANewMemberWithoutOptionsGetsItsRowAndFirstJournalRowAndNoRecharge)
{
    const auto card = add([](TFrmHYXX &e) {
        EXPECT_EQ(e.form().PeoHYjf->text(), "0");
        EXPECT_EQ(e.form().PeoHYzt->currentText(), "可用");
        EXPECT_TRUE(e.form().PeoHYISSj->isChecked());
        EXPECT_EQ(e.form().PeoHYsxrq->date(), QDate(2027, 12, 12));
        // The blanks around the card and the mobile number are there on purpose: the row is found
        // under "002" and the number is stored without them.
        e.form().PeoHYcode->setText(" 002 ");
        e.form().PeoHYname->setText("周晓");
        e.form().EdPeomobil->setText(" 13900000002 ");
    });
    ASSERT_EQ(card, "002");
    EXPECT_EQ(messages(), QStringList{"会员增加成功！"});
    // With no stored value entered, the recharge window must stay closed.
    EXPECT_EQ(dialogsShown("TFrmhyczkxf"), 0);
    QSqlQuery q = db::exec("SELECT PeoHYname, PeoHYjf, PeoHYczje, PeoHYzt, PeoHYJRRQ, PeoHYsxrq, PeoHYcsrq, Peomobil, PeoHYJSR, "
                           "PeoHYISSJ, PeoHYdj FROM HYXX WHERE PeoHYcode = '002'");
    // Stops here if the row is missing, since the values below can be read only after next() has
    // succeeded.
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "周晓");
    EXPECT_EQ(q.value(1).toDouble(), 0.0);
    EXPECT_EQ(q.value(2).toDouble(), 0.0);
    EXPECT_EQ(q.value(3).toString(), "可用");
    EXPECT_EQ(q.value(4).toString(), "2026-12-12");
    EXPECT_TRUE(q.value(5).isNull()); // the default expiry, unticked: no expiry
    EXPECT_TRUE(q.value(6).isNull()); // the default birthday, unticked: no birthday
    EXPECT_EQ(q.value(7).toString(), "13900000002");
    EXPECT_EQ(q.value(8).toString(), "");
    EXPECT_EQ(q.value(9).toInt(), 1);
    EXPECT_EQ(q.value(10).toString(), "普通会员");
    // The journal names the salesman chosen in the editor: none here.
    EXPECT_EQ(journal("002"), QStringList{"2026-12-12|增加会员信息，初始会员积分为0|0|"});
    // The editor is left clean for its next use.
    EXPECT_TRUE(TFrmHYXX::instance().form().PeoHYcode->text().isEmpty());
    // -1 means that no sex is chosen. The instance is reused, so a choice left behind would be
    // given to the next member.
    EXPECT_EQ(TFrmHYXX::instance().form().edpeosex->currentIndex(), -1);

    // A cancelled editor writes nothing.
    ui->reject("TFrmHYXX");
    EXPECT_EQ(memberops::AddMember({}, nullptr), std::nullopt);
    // The new member and the two rows that were there before; the cancelled add brought no fourth.
    EXPECT_EQ(count("SELECT count(*) FROM HYXX"), 3);
}

TEST_F(MemberOpsTest, ExpiryAndBirthdayAreKeptWhenTickedOrChanged)
{
    struct Case {
        const char *card;
        bool expiryTicked;
        QDate expiry;
        QString stored; // empty: no date kept
    };
    // A date is stored if its box is ticked or if it differs from the default. The default
    // 2027-12-12 is kept for e1, which is ticked, and dropped for e3, which is not; e2 is unticked
    // but changed, so it is kept.
    const Case cases[] = {
        {"e1", true, QDate(2027, 12, 12), "2027-12-12"},
        {"e2", false, QDate(2027, 6, 1), "2027-06-01"},
        {"e3", false, QDate(2027, 12, 12), QString()},
    };
    for (const Case &c : cases) {
        add([&c](TFrmHYXX &e) {
            e.form().PeoHYcode->setText(c.card);
            e.form().PeoHYname->setText("某人");
            e.form().PeoHYissx->setChecked(c.expiryTicked);
            e.form().PeoHYsxrq->setDate(c.expiry);
            // The birthday is not ticked in any case; the changed date alone is enough to have it
            // stored.
            e.form().PeoHYCSrq->setDate(QDate(1990, 3, 7));
        });
        const QVariant expiry = value("SELECT PeoHYsxrq FROM HYXX WHERE PeoHYcode = ?", {c.card});
        EXPECT_EQ(expiry.isNull(), c.stored.isEmpty()) << c.card;
        EXPECT_EQ(expiry.toString(), c.stored) << c.card;
        EXPECT_EQ(value("SELECT PeoHYcsrq FROM HYXX WHERE PeoHYcode = ?", {c.card}).toString(), "1990-03-07");
    }
}

TEST_F(MemberOpsTest, TheIntroducerGetsTheBonusAndTheLevelItsPointsReach)
{
    addMember("J9", "介绍人甲");
    // 195 is five short of the end of the first band, so a bonus of 10 gives 205 and crosses into
    // 初级会员, which starts at 201.
    db::exec("UPDATE HYXX SET PeoHYjf = 195, PeoHYISSJ = 1 WHERE PeoHYcode = 'J9'");
    struct Case {
        const char *card;
        bool on;
        QString bonus;
        double pointsAfter;
        QString level;
        int journalRows;
    };
    // The cases build on one another: the introducer's points and journal grow from row to row, so
    // they cannot be reordered.
    const Case cases[] = {
        {"n1", false, "10", 195, "普通会员", 0}, // the rule off: the introducer is stored, nothing more
        {"n2", true, "10", 205, "初级会员", 1},
        {"n3", true, "", 205, "初级会员", 2}, // an empty setting counts 0
    };
    for (const Case &c : cases) {
        bonusRule(c.on, c.bonus);
        add([&c](TFrmHYXX &e) {
            e.form().PeoHYcode->setText(c.card);
            e.form().PeoHYname->setText("新会员");
            // Typed with blanks and expected without them in PeoHYJSR, which holds the
            // introducer's card and not the name.
            e.form().jsrkh->setText(" J9 ");
            e.form().edPeoywy->setEditText("小王");
        });
        EXPECT_EQ(value("SELECT PeoHYJSR FROM HYXX WHERE PeoHYcode = ?", {c.card}).toString(), "J9") << c.card;
        EXPECT_EQ(value("SELECT PeoHYjf FROM HYXX WHERE PeoHYcode = 'J9'").toDouble(), c.pointsAfter) << c.card;
        EXPECT_EQ(value("SELECT PeoHYdj FROM HYXX WHERE PeoHYcode = 'J9'").toString(), c.level) << c.card;
        EXPECT_EQ(journal("J9").size(), c.journalRows) << c.card;
    }
    // Both rows show 205 points: n2 raised them from 195, and n3 added 0 but is journalled all the
    // same. The operator column holds the salesman typed into the new member's editor.
    EXPECT_EQ(journal("J9"), QStringList({"2026-12-12|介绍会员n2加入，增加积分为 10|205|小王",
                                          "2026-12-12|介绍会员n3加入，增加积分为 0|205|小王"}));

    // An introducer card that two members share gives nobody a bonus.
    db::exec("UPDATE HYXX SET PeoHYcode = 'J9' WHERE PeoHYcode = 'n1'");
    // Card J9 now matches two rows, so the bonus has no single receiver and the call returns
    // false.
    EXPECT_FALSE(memberops::writeReferralBonus("J9", "n4", "小王"));
    // The walk-in card is turned down as well, with the rule still switched on from the last case.
    EXPECT_FALSE(memberops::writeReferralBonus("000", "n4", "小王"));
    // Looked up by name, because the card no longer identifies one member.
    EXPECT_EQ(value("SELECT PeoHYjf FROM HYXX WHERE PeoHYname = '介绍人甲'").toDouble(), 205.0);
}

TEST_F(MemberOpsTest, AnEditWithANewCardMovesEveryRecordButSupplierRepayments)
{
    addMember("J9", "介绍人甲");
    // Member 001 is given both roles: introduced by J9 here, and introducer of 005 below. A change
    // of card has to rewrite the reference in 005 and leave the one to J9 alone.
    db::exec("UPDATE HYXX SET PeoHYJSR = 'J9', PeoHYjf = 30 WHERE PeoHYcode = '001'");
    addMember("005", "被介绍");
    db::exec("UPDATE HYXX SET PeoHYJSR = '001' WHERE PeoHYcode = '005'");
    db::exec("INSERT INTO ypck (客户, 单据号) VALUES ('001', 'B1')");
    db::exec("INSERT INTO ypckfb (客户, 单据号) VALUES ('001', 'B1')");
    db::exec("INSERT INTO hycz (会员卡号, 充值金额) VALUES ('001', 10)");
    db::exec("INSERT INTO JFZC (会员卡号, 操作事件) VALUES ('001', 'x')");
    db::exec("INSERT INTO hysdzpb (PeoHYcode, ZSSL) VALUES ('001', 1)");
    db::exec("INSERT INTO tx (PeoHYcode, TXLX) VALUES ('001', '每天')");
    db::exec("INSERT INTO hkjl (PeoHYcode, HDLX, HKJE) VALUES ('001', '收销售余款', 5)");
    // hkjl holds customers and suppliers in the same column. HDLX tells them apart, so the move of
    // the card has to look at it.
    db::exec("INSERT INTO hkjl (PeoHYcode, HDLX, HKJE) VALUES ('001', '还供货商款', 7)"); // a supplier named "001"
    // The ID stays the same when the card changes, so it serves for all three edits below.
    const qint64 id = value("SELECT PeoHYId FROM HYXX WHERE PeoHYcode = '001'").toLongLong();

    whenShown<TFrmHYXX>("TFrmHYXX", [](TFrmHYXX &e) {
        EXPECT_EQ(e.EditMode, 1);
        EXPECT_EQ(e.OldCard, "001");
        // The introducer is fixed once the member exists: its card box is disabled, and the name
        // is shown in a box of its own.
        EXPECT_FALSE(e.form().jsrkh->isEnabled());
        EXPECT_EQ(e.form().PeoHYJSR->text(), "介绍人甲");
        EXPECT_EQ(e.form().PeoHYjf->text(), "30");
        EXPECT_EQ(e.form().edpeosex->currentText(), "男");
        e.form().PeoHYcode->setText("009");
        e.form().btnsave->click();
    });
    ASSERT_TRUE(memberops::EditMember(id, nullptr));
    EXPECT_EQ(messages(), QStringList{"会员修改成功！"});
    // Each table had one row for 001, so a count of 1 under 009 means that it was moved and
    // neither lost nor doubled. The last statement also checks that the member's own introducer is
    // still J9.
    for (const char *sql : {"SELECT count(*) FROM ypck WHERE 客户 = '009'", "SELECT count(*) FROM ypckfb WHERE 客户 = '009'",
                            "SELECT count(*) FROM hycz WHERE 会员卡号 = '009'", "SELECT count(*) FROM JFZC WHERE 会员卡号 = '009'",
                            "SELECT count(*) FROM hysdzpb WHERE PeoHYcode = '009'", "SELECT count(*) FROM tx WHERE PeoHYcode = '009'",
                            "SELECT count(*) FROM hkjl WHERE PeoHYcode = '009'", "SELECT count(*) FROM HYXX WHERE PeoHYJSR = '009'",
                            "SELECT count(*) FROM HYXX WHERE PeoHYcode = '009' AND PeoHYJSR = 'J9'"})
        EXPECT_EQ(count(sql), 1) << sql;
    // The supplier's repayment stays under "001", although the customer's row in the same table
    // has moved.
    EXPECT_EQ(count("SELECT count(*) FROM hkjl WHERE PeoHYcode = '001' AND HDLX = '还供货商款'"), 1);
    // Points unchanged: no journal row of the edit.
    EXPECT_EQ(count("SELECT count(*) FROM JFZC"), 1);

    // A refused save leaves every record on the old card.
    whenShown<TFrmHYXX>("TFrmHYXX", [](TFrmHYXX &e) {
        e.form().PeoHYcode->setText("00A");
        e.form().PeoHYjf->setText("50");
        e.form().btnsave->click();
    });
    // Makes every UPDATE of HYXX fail, so the save breaks off at the member row, whatever else it
    // has written by then.
    db::exec("CREATE TRIGGER refuse BEFORE UPDATE ON HYXX BEGIN SELECT RAISE(ABORT, 'no'); END");
    ui->clear();
    EXPECT_FALSE(memberops::EditMember(id, nullptr));
    EXPECT_EQ(messages(), QStringList{"数据处理失败！"});
    // The records are still under 009 and not 00A, and the journal has no row for the 50 points:
    // the failed save was undone as a whole.
    EXPECT_EQ(count("SELECT count(*) FROM ypck WHERE 客户 = '009'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM JFZC"), 1);
    // The trigger has to go before the next edit, which would otherwise be refused too.
    db::exec("DROP TRIGGER refuse");

    // Changed points are journalled under the salesman of the editor.
    whenShown<TFrmHYXX>("TFrmHYXX", [](TFrmHYXX &e) {
        e.form().PeoHYjf->setText("50");
        e.form().edPeoywy->setEditText("小李");
        e.form().btnsave->click();
    });
    ASSERT_TRUE(memberops::EditMember(id, nullptr));
    // The points go from 30 to 50, so this edit adds a journal row, unlike the first one, which
    // changed just the card.
    EXPECT_EQ(journal("009").last(), "2026-12-12|修改会员信息，重设会员积分为50|50|小李");
    EXPECT_EQ(value("SELECT PeoHYjf FROM HYXX WHERE PeoHYcode = 'J9'").toDouble(), 0.0); // the introducer untouched
}

TEST_F(MemberOpsTest, AMemberWhoseIntroducerIsGoneCanStillBeEditedAndKeepsTheCard)
{
    // Leaves a reference to a card that no member has, as when the introducer was deleted.
    db::exec("UPDATE HYXX SET PeoHYJSR = 'GONE' WHERE PeoHYcode = '001'");
    const qint64 id = value("SELECT PeoHYId FROM HYXX WHERE PeoHYcode = '001'").toLongLong();
    whenShown<TFrmHYXX>("TFrmHYXX", [](TFrmHYXX &e) {
        EXPECT_TRUE(e.form().jsrkh->text().isEmpty());
        e.form().PeoHYname->setText("林小满二");
        e.form().btnsave->click();
    });
    EXPECT_TRUE(memberops::EditMember(id, nullptr));
    // The box was empty on saving, yet the stored card survives: an edit does not write the empty
    // box over it.
    EXPECT_EQ(value("SELECT PeoHYJSR FROM HYXX WHERE PeoHYcode = '001'").toString(), "GONE");
    EXPECT_EQ(value("SELECT PeoHYname FROM HYXX WHERE PeoHYcode = '001'").toString(), "林小满二");
}

TEST_F(MemberOpsTest, ARechargeSavesItsRecordAndTheBalanceOfTheSameCardTogether)
{
    db::exec("UPDATE HYXX SET PeoHYczje = 100.1 WHERE PeoHYcode = '001'");
    // amountOf returns an optional, empty for a text it refuses, so it may be dereferenced here
    // only because "50.2" is a valid amount.
    const recharge::Record r{QDate(2026, 12, 12), "001", *recharge::amountOf("50.2"), "小王", "现金", ""};
    // 100.1 + 50.2 is compared in the amount type itself; the column below is read as a double and
    // therefore compared with a tolerance.
    EXPECT_EQ(recharge::save(r).balance, *recharge::amountOf("150.3"));
    EXPECT_DOUBLE_EQ(value("SELECT PeoHYczje FROM HYXX WHERE PeoHYcode = '001'").toDouble(), 150.3);
    // The amount is read once and exactly: a fifth decimal is one the books do not keep.
    EXPECT_EQ(recharge::amountOf("10.1234")->toText(), "10.1234");
    // Four decimals pass and a fifth is refused, not rounded. amountRefusal gives the operator the
    // reason for the same text.
    EXPECT_FALSE(recharge::amountOf("10.12345").has_value());
    EXPECT_EQ(recharge::amountRefusal("10.12345"), "充值金额最多只能有4位小数！");
    // A card no member has, or a statement of the same save that fails, leaves nothing.
    EXPECT_THROW(recharge::save({QDate(2026, 12, 12), "404", *recharge::amountOf("1"), "", "现金", ""}), AppError);
    // The callback runs as part of the save, and its insert fails because the table does not
    // exist. Without a rollback the balance would be 200.5 and hycz would hold a second row.
    EXPECT_THROW(recharge::save(r, [](const recharge::Saved &) { db::exec("INSERT INTO nowhere VALUES (1)"); }), DbError);
    // The one row is that of the first save; neither failed call left a record.
    EXPECT_EQ(count("SELECT count(*) FROM hycz"), 1);
    EXPECT_DOUBLE_EQ(value("SELECT PeoHYczje FROM HYXX WHERE PeoHYcode = '001'").toDouble(), 150.3);
}

// A pasted minus gets past the stored value's key filter; the walk-in card introduces nobody.
TEST_F(MemberOpsTest, TheEditorRefusesANegativeStoredValueAndTheWalkInCardAsIntroducer)
{
    struct Case {
        const char *name;
        bool edit;         // of member 001, whose balance is -20
        QString stored;    // pasted; empty leaves it
        QString introducer;
        QString refusal;   // empty: saved
    };
    // A negative value is accepted only if it is the stored one left as it is: -20 may stay, -30
    // is refused, 10 is taken. The case that keeps -20 has to come before the one that replaces
    // it.
    const Case cases[] = {
        {"a new member at -50", false, "-50", "", "会员储值金额输入有误,应为数字！"},
        {"introduced by the walk-in card", false, "", "000", "该会员为系统默认的无卡客户,不能作为介绍人！"},
        {"an edit keeping -20", true, "", "", ""},
        {"an edit lowering to -30", true, "-30", "", "会员储值金额输入有误,应为数字！"},
        {"an edit raising to 10", true, "10", "", ""},
    };
    db::exec("UPDATE HYXX SET PeoHYczje = -20 WHERE PeoHYcode = '001'");
    const qint64 id = value("SELECT PeoHYId FROM HYXX WHERE PeoHYcode = '001'").toLongLong();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui->clear();
        // Read anew in each round, since an earlier case may have changed the balance.
        const double before = value("SELECT PeoHYczje FROM HYXX WHERE PeoHYcode = '001'").toDouble();
        whenShown<TFrmHYXX>("TFrmHYXX", [&c](TFrmHYXX &e) {
            if (!c.edit) {
                e.form().PeoHYcode->setText("n1");
                e.form().PeoHYname->setText("新会员");
            }
            if (!c.stored.isEmpty())
                paste(e.form().PeoHYczjE, c.stored);
            if (!c.introducer.isEmpty())
                e.form().jsrkh->setText(c.introducer);
            e.form().btnsave->click();
        });
        const bool saved = c.edit ? memberops::EditMember(id, nullptr) : memberops::AddMember({}, nullptr).has_value();
        EXPECT_EQ(saved, c.refusal.isEmpty());
        // The first message decides: the success text of the add or the edit, or the refusal.
        // value(0) gives an empty text if there was none, so the comparison fails without a crash.
        EXPECT_EQ(messages().value(0), c.refusal.isEmpty() ? (c.edit ? "会员修改成功！" : "会员增加成功！") : c.refusal);
        // Neither add in the table may succeed, and the edits do not touch n1, so the card must
        // stay unused.
        EXPECT_EQ(count("SELECT count(*) FROM HYXX WHERE PeoHYcode = 'n1'"), 0);
        const double after = value("SELECT PeoHYczje FROM HYXX WHERE PeoHYcode = '001'").toDouble();
        // The pasted number is expected only if it was saved. In a refused case, or one where
        // nothing was pasted, the balance has to equal the one read before.
        EXPECT_EQ(after, saved && !c.stored.isEmpty() ? c.stored.toDouble() : before);
    }
}

// Points may be below 0 (a gift edit or a return can take a member there, and the operator
// sets them right in the editor); a number beyond the money type is refused.
TEST_F(MemberOpsTest, TheEditorTakesPointsBelowZeroAndRefusesPointsTooLarge)
{
    struct Case {
        const char *name;
        bool edit;      // of member 001, whose points are -5
        QString points; // pasted; empty leaves it
        QString refusal; // empty: saved
    };
    // Full-width digits and the full stop 。 are read as a number, so "１２。5" is stored as 12.5. The
    // edits run from -5 to -8 to 30, each starting from what the one before saved.
    const Case cases[] = {
        {"a new member at -10", false, "-10", ""},
        {"a new member beyond the money type", false, "999999999999999", "会员积分输入有误,应为数字！"}, // the box's 15 characters
        {"a new member at full-width 12.5", false, "１２。5", ""},
        {"an edit keeping -5", true, "", ""},
        {"an edit lowering to -8", true, "-8", ""},
        {"an edit raising to 30", true, "30", ""},
    };
    db::exec("UPDATE HYXX SET PeoHYjf = -5 WHERE PeoHYcode = '001'");
    const qint64 id = value("SELECT PeoHYId FROM HYXX WHERE PeoHYcode = '001'").toLongLong();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui->clear();
        // Frees the card for the next add; an n1 saved by an earlier case would otherwise still
        // hold it.
        db::exec("DELETE FROM HYXX WHERE PeoHYcode = 'n1'");
        const int journalRows = count("SELECT count(*) FROM JFZC");
        const double before = value("SELECT PeoHYjf FROM HYXX WHERE PeoHYcode = '001'").toDouble();
        whenShown<TFrmHYXX>("TFrmHYXX", [&c](TFrmHYXX &e) {
            if (!c.edit) {
                e.form().PeoHYcode->setText("n1");
                e.form().PeoHYname->setText("新会员");
            }
            if (!c.points.isEmpty())
                paste(e.form().PeoHYjf, c.points);
            e.form().btnsave->click();
            // A refused save can leave the editor open. It is closed here so that the add or edit
            // below returns with its refusal.
            if (e.isVisible())
                e.reject();
        });
        const bool saved = c.edit ? memberops::EditMember(id, nullptr) : memberops::AddMember({}, nullptr).has_value();
        EXPECT_EQ(saved, c.refusal.isEmpty());
        EXPECT_EQ(messages().value(0), c.refusal.isEmpty() ? (c.edit ? "会员修改成功！" : "会员增加成功！") : c.refusal);
        if (c.edit)
            EXPECT_EQ(value("SELECT PeoHYjf FROM HYXX WHERE PeoHYcode = '001'").toDouble(),
                      saved && !c.points.isEmpty() ? c.points.toDouble() : before);
        else
            EXPECT_EQ(value("SELECT PeoHYjf FROM HYXX WHERE PeoHYcode = 'n1'"),
                      saved ? QVariant(*Numbers::parse(c.points)) : QVariant());
        // A refusal writes nothing, not even a journal row.
        EXPECT_EQ(count("SELECT count(*) FROM JFZC") > journalRows, saved && !(c.edit && c.points.isEmpty()));
    }
}

// The member editor's boxes refuse a paste beyond their limit and name their field; the name
// and the remark keep what they had and the member is saved with it.
TEST_F(MemberOpsTest, TheEditorRefusesAPasteBeyondItsBoxesAndSavesWhatTheyKept)
{
    // Hides the fixture's paste within this test and goes through the clipboard and the paste key,
    // so that the box's own limit is met. The focus is set first, because the key goes to that
    // box.
    const auto paste = [](QWidget *box, const QString &text) {
        QApplication::clipboard()->setText(text);
        box->setFocus();
        QTest::keySequence(box, QKeySequence::Paste);
        QCoreApplication::processEvents(); // the message follows the paste
    };
    QStringList refused;
    const std::optional<QString> card = add([&](TFrmHYXX &e) {
        const Ui::TFrmHYXX &f = e.form();
        f.PeoHYcode->setText("n1");
        f.PeoHYname->setText("新会员");
        // Three characters are in the box and 13 more would make 16, one above the limit of 15.
        // The paste is refused whole and not cut to fit.
        paste(f.PeoHYname, QString(13, QChar(u'名')));
        f.MemoPeoMemo->setPlainText("老顾客");
        f.MemoPeoMemo->moveCursor(QTextCursor::End);
        // 3 + 198 = 201 characters, again one too many, this time for the limit of 200.
        paste(f.MemoPeoMemo, QString(198, QChar(u'备')));
        // The notices are taken out before the save is clicked, so that afterwards messages()
        // holds just what the save said.
        refused = messages();
        ui->clear();
    });
    EXPECT_EQ(refused, (QStringList{"会员姓名不能超过15个字！", "备注不能超过200个字！"}));
    ASSERT_TRUE(card.has_value());
    EXPECT_EQ(messages(), QStringList{"会员增加成功！"});
    EXPECT_EQ(value("SELECT PeoHYname FROM HYXX WHERE PeoHYcode = 'n1'").toString(), "新会员");
    EXPECT_EQ(value("SELECT PeoMemo FROM HYXX WHERE PeoHYcode = 'n1'").toString(), "老顾客");
}

// Points and stored value are shown whole and, left as they are, saved back exactly as stored:
// no journal row of a change nobody made, even where the stored number has more digits than
// the box shows.
TEST_F(MemberOpsTest, StoredPointsAndValueLeftAsShownAreSavedBackAsStored)
{
    // 0.1 + 0.2 is 0.30000000000000004 as a double, not 0.3, but both read "0.3" at 15 digits.
    // Parsing the shown text on saving would change the number and journal it.
    const double points = 0.1 + 0.2, stored = 1234567.891 + 1e-9; // 17 digits stored, 15 shown
    db::exec("UPDATE HYXX SET PeoHYjf = ?, PeoHYczje = ? WHERE PeoHYcode = '001'", {points, stored});
    const qint64 id = value("SELECT PeoHYId FROM HYXX WHERE PeoHYcode = '001'").toLongLong();
    const int journalRows = count("SELECT count(*) FROM JFZC");
    whenShown<TFrmHYXX>("TFrmHYXX", [](TFrmHYXX &e) {
        EXPECT_EQ(e.form().PeoHYjf->text(), "0.3");
        EXPECT_EQ(e.form().PeoHYczjE->text(), "1234567.891");
        e.form().PeoHYname->setText("林小满二");
        e.form().btnsave->click();
    });
    ASSERT_TRUE(memberops::EditMember(id, nullptr));
    // EXPECT_EQ on purpose: it compares exactly, and a tolerance would hide the loss of the last
    // digits.
    EXPECT_EQ(value("SELECT PeoHYjf FROM HYXX WHERE PeoHYId = ?", {id}).toDouble(), points);
    EXPECT_EQ(value("SELECT PeoHYczje FROM HYXX WHERE PeoHYId = ?", {id}).toDouble(), stored);
    EXPECT_EQ(count("SELECT count(*) FROM JFZC"), journalRows);

    // Typed over, even with the text it showed, the box takes what is typed.
    whenShown<TFrmHYXX>("TFrmHYXX", [](TFrmHYXX &e) {
        // Setting "0.3" directly would not change the text, and Qt signals no change for an equal
        // text. The detour over "1" makes it an input.
        e.form().PeoHYjf->setText("1");
        e.form().PeoHYjf->setText("0.3");
        e.form().btnsave->click();
    });
    ASSERT_TRUE(memberops::EditMember(id, nullptr));
    EXPECT_EQ(value("SELECT PeoHYjf FROM HYXX WHERE PeoHYId = ?", {id}).toDouble(), 0.3);
    // The stored number went from 0.30000000000000004 to 0.3, so the points did change and one row
    // is added.
    EXPECT_EQ(count("SELECT count(*) FROM JFZC"), journalRows + 1);
}
