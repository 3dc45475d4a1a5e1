// What is typed into a box that takes money or points is booked exactly as typed, or refused
// where it is typed with the box's own message, which says how many decimals it takes; the
// points journal states what was booked. Points may be below 0.
#include "members/UHYGL.h"
#include "members/UHYSZ.h"
#include "members/UHYXX.h"
#include "members/Uhyczkxf.h"
#include "membersfixture.h"
#include "platform/numbers.h"
#include "platform/settings.h"
#include "ui_UHYGL.h"
#include "ui_UHYSZ.h"
#include "ui_UHYXX.h"
#include "ui_Uhyczkxf.h"
#include "widgets/listgrid.h"

#include <QTabWidget>

namespace {

// A stored number as the journal writes it; "-" for none.
QString digits(const QVariant &v) { return v.isValid() && !v.isNull() ? Numbers::plainText(v.toDouble()) : QStringLiteral("-"); }

}

class BookedAsTypedTest : public MembersTest {
protected:
    void SetUp() override
    {
        MembersTest::SetUp();
        db::exec("INSERT INTO userinfo (userId, userName) VALUES ('u1', '小王')");
        addMember("8001", "介绍人");
        db::exec("UPDATE HYXX SET PeoHYjf = 5, PeoHYczje = 20 WHERE PeoHYcode = '8001'");
        addMember("8002", "欠分会员");
        db::exec("UPDATE HYXX SET PeoHYjf = -200 WHERE PeoHYcode = '8002'");
    }

    // What a box did with a typed value: its messages, the value booked and the last journal
    // row of the card it books on ("event|points after").
    struct Outcome {
        QStringList messages;
        QString booked;
        QString journal;
    };

    QString lastJournal(const QString &card) const
    {
        QSqlQuery q = db::exec("SELECT 操作事件, 操作后会员积分 FROM JFZC WHERE 会员卡号 = ? ORDER BY ID DESC LIMIT 1", {card});
        return q.next() ? q.value(0).toString() + "|" + q.value(1).toString() : QStringLiteral("-");
    }

    // Member management as the main window opens it, worked by `script`.
    void manage(const std::function<void(TFrmHYGL &)> &script)
    {
        int ran = 0;
        whenShown<TFrmHYGL>("TFrmHYGL", [&](TFrmHYGL &w) {
            ++ran;
            script(w);
        });
        TFrmHYGL::ManagementOptions o;
        o.canMemberSettings = true;
        o.operatorName = "小王";
        TFrmHYGL::openManagement(o);
        ui->dialogs.remove("TFrmHYGL"); // its script lives no longer than this call
        ASSERT_EQ(ran, 1);
    }

    // The member editor as member management opens it (增加会员, or 修改会员 on `card`), the
    // value pasted into `box` and saved with F5 from there; left if it stays open. `saved` runs
    // when the editor took it, before its opener goes on.
    void editor(const QString &card, QLineEdit *(*box)(const Ui::TFrmHYXX &), const QString &typed,
                const std::function<void()> &saved = {})
    {
        int ran = 0;
        whenShown<TFrmHYXX>("TFrmHYXX", [&](TFrmHYXX &e) {
            ++ran;
            if (card.isEmpty()) {
                e.form().PeoHYcode->setText("N1");
                e.form().PeoHYname->setText("新会员");
            }
            QLineEdit *field = box(e.form());
            paste(field, typed);
            QTest::keyClick(field, Qt::Key_F5);
            if (e.isVisible())
                e.reject();
            else if (saved)
                saved();
        });
        manage([&](TFrmHYGL &w) {
            ListGrid *grid = w.form().DBGridEh5;
            if (card.isEmpty()) {
                w.form().BTNADDHY->click();
                return;
            }
            for (int r = 0; r < grid->rowCount(); ++r)
                if (grid->value(r, "会员卡号").toString() == card) {
                    grid->selectRow(r, false);
                    Q_EMIT grid->rowClicked(r);
                }
            w.form().btnEDITHY->click();
        });
        ui->dialogs.remove("TFrmHYXX");
        EXPECT_EQ(ran, 1);
    }

public:
    // The boxes, each given the typed value.
    Outcome newMemberPoints(const QString &typed)
    {
        editor(QString(), [](const Ui::TFrmHYXX &f) { return f.PeoHYjf; }, typed);
        return {messages(), digits(value("SELECT PeoHYjf FROM HYXX WHERE PeoHYcode = 'N1'")), lastJournal("N1")};
    }

    Outcome editedPoints(const QString &typed)
    {
        editor("8002", [](const Ui::TFrmHYXX &f) { return f.PeoHYjf; }, typed);
        return {messages(), digits(value("SELECT PeoHYjf FROM HYXX WHERE PeoHYcode = '8002'")), lastJournal("8002")};
    }

    Outcome newMemberStoredValue(const QString &typed)
    {
        // The first recharge is answered once the editor took the stored value.
        int confirmed = 0;
        editor(QString(), [](const Ui::TFrmHYXX &f) { return f.PeoHYczjE; }, typed, [this, &confirmed] {
            whenShown<TFrmhyczkxf>("TFrmhyczkxf", [&confirmed](TFrmhyczkxf &d) {
                ++confirmed;
                QTest::keyClick(d.form().Edczje, Qt::Key_Return);
            });
        });
        ui->dialogs.remove("TFrmhyczkxf");
        const QString recorded = digits(value("SELECT 充值金额 FROM hycz WHERE 会员卡号 = 'N1'"));
        const QString booked = digits(value("SELECT PeoHYczje FROM HYXX WHERE PeoHYcode = 'N1'"));
        // The first recharge runs exactly when the member is booked with a stored value.
        EXPECT_EQ(confirmed, booked == "-" ? 0 : 1);
        return {messages(), booked, recorded};
    }

    Outcome recharged(const QString &typed)
    {
        int ran = 0;
        whenShown<TFrmhyczkxf>("TFrmhyczkxf", [&](TFrmhyczkxf &d) {
            ++ran;
            paste(d.form().Edczje, typed);
            QTest::keyClick(d.form().Edczje, Qt::Key_Return);
            if (d.isVisible())
                d.reject();
        });
        TFrmhyczkxf::open(forCard("8001"));
        ui->dialogs.remove("TFrmhyczkxf");
        EXPECT_EQ(ran, 1);
        const QString recorded = digits(value("SELECT 充值金额 FROM hycz WHERE 会员卡号 = '8001' ORDER BY ID DESC LIMIT 1"));
        const QString balance = digits(value("SELECT PeoHYczje FROM HYXX WHERE PeoHYcode = '8001'"));
        return {messages(), balance, recorded};
    }

    // The referral bonus typed into 会员积分设置 and saved; when it is taken, a member
    // introduced by 8001 is added, which books it.
    Outcome bonus(const QString &typed)
    {
        int ran = 0;
        whenShown<TFrmhysz>("TFrmhysz", [&](TFrmhysz &w) {
            ++ran;
            EXPECT_EQ(w.form().pghysz->currentWidget(), w.form().spskntbsht2);
            w.form().ckjsrjf->setChecked(true);
            paste(w.form().edjsrjf, typed);
            w.form().btnbc->click();
            if (w.isVisible())
                w.reject();
        });
        TFrmhysz::openSettings(true, true);
        ui->dialogs.remove("TFrmhysz");
        EXPECT_EQ(ran, 1);
        const QStringList told = messages();
        const QString stored = IniFile().readString("hyjf", "edjsrjf", "-");
        if (told.isEmpty())
            introduced("N1");
        return {told + QStringList{stored}, digits(value("SELECT PeoHYjf FROM HYXX WHERE PeoHYcode = '8001'")), lastJournal("8001")};
    }

protected:
    // A member introduced by 8001, added from member management.
    void introduced(const QString &card)
    {
        int ran = 0;
        whenShown<TFrmHYXX>("TFrmHYXX", [&](TFrmHYXX &e) {
            ++ran;
            e.form().PeoHYcode->setText(card);
            e.form().PeoHYname->setText("新会员");
            e.form().jsrkh->setText("8001");
            QTest::keyClick(e.form().PeoHYname, Qt::Key_F5);
        });
        manage([](TFrmHYGL &w) { w.form().BTNADDHY->click(); });
        ui->dialogs.remove("TFrmHYXX");
        EXPECT_EQ(ran, 1);
    }
};

TEST_F(BookedAsTypedTest, AmountsAndPointsAreBookedAsTypedOrRefusedSayingTheDecimalsTheyTake)
{
    using Box = Outcome (BookedAsTypedTest::*)(const QString &);
    struct Case {
        const char *box;
        Box work;
        QString typed;
        QStringList messages;
        QString booked;  // the points or amount the member holds afterwards
        QString journal; // the journal row of the card ("event|after"), or the recharge recorded
    };
    const Case cases[] = {
        {"new member's points", &BookedAsTypedTest::newMemberPoints, "10.12345", {"会员积分最多只能有4位小数！"}, "-", "-"},
        {"new member's points", &BookedAsTypedTest::newMemberPoints, "0.00001", {"会员积分最多只能有4位小数！"}, "-", "-"},
        {"new member's points", &BookedAsTypedTest::newMemberPoints, "-100", {"会员增加成功！"}, "-100", "增加会员信息，初始会员积分为-100|-100"},
        {"new member's points", &BookedAsTypedTest::newMemberPoints, "10.1234", {"会员增加成功！"}, "10.1234", "增加会员信息，初始会员积分为10.1234|10.1234"},
        {"points of a member at -200", &BookedAsTypedTest::editedPoints, "10.12345", {"会员积分最多只能有4位小数！"}, "-200", "-"},
        {"points of a member at -200", &BookedAsTypedTest::editedPoints, "0.00001", {"会员积分最多只能有4位小数！"}, "-200", "-"},
        {"points of a member at -200", &BookedAsTypedTest::editedPoints, "-100", {"会员修改成功！"}, "-100", "修改会员信息，重设会员积分为-100|-100"},
        {"new member's stored value", &BookedAsTypedTest::newMemberStoredValue, "10.12345", {"会员储值金额最多只能有4位小数！"}, "-", "-"},
        {"new member's stored value", &BookedAsTypedTest::newMemberStoredValue, "0.00001", {"会员储值金额最多只能有4位小数！"}, "-", "-"},
        {"new member's stored value", &BookedAsTypedTest::newMemberStoredValue, "-100", {"会员储值金额输入有误,应为数字！"}, "-", "-"},
        {"new member's stored value", &BookedAsTypedTest::newMemberStoredValue, "10.1234", {"充值成功！", "会员增加成功！"}, "10.1234", "10.1234"},
        {"recharge", &BookedAsTypedTest::recharged, "10.12345", {"充值金额最多只能有4位小数！"}, "20", "-"},
        {"recharge", &BookedAsTypedTest::recharged, "1.23456789", {"充值金额最多只能有4位小数！"}, "20", "-"},
        {"recharge", &BookedAsTypedTest::recharged, "0.00001", {"充值金额最多只能有4位小数！"}, "20", "-"},
        {"recharge", &BookedAsTypedTest::recharged, "-100", {"充值金额请输入大于0的数值"}, "20", "-"},
        {"recharge", &BookedAsTypedTest::recharged, "10.12340", {}, "30.1234", "10.1234"}, // its opener tells
        {"referral bonus", &BookedAsTypedTest::bonus, "10.12345", {"介绍人奖励积分最多只能有4位小数！", "-"}, "5", "-"},
        {"referral bonus", &BookedAsTypedTest::bonus, "0.00001", {"介绍人奖励积分最多只能有4位小数！", "-"}, "5", "-"},
        {"referral bonus", &BookedAsTypedTest::bonus, "-100", {"介绍人奖励积分输入有误,应为数字！", "-"}, "5", "-"},
        {"referral bonus", &BookedAsTypedTest::bonus, "0.0001", {"0.0001"}, "5.0001", "介绍会员N1加入，增加积分为 0.0001|5.0001"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed.toStdString());
        // Each case starts from the same shop.
        db::exec("DELETE FROM HYXX WHERE PeoHYcode = 'N1'");
        db::exec("DELETE FROM JFZC");
        db::exec("DELETE FROM hycz");
        db::exec("UPDATE HYXX SET PeoHYjf = 5, PeoHYczje = 20 WHERE PeoHYcode = '8001'");
        db::exec("UPDATE HYXX SET PeoHYjf = -200 WHERE PeoHYcode = '8002'");
        IniFile rules;
        for (const char *key : {"ckjsrjf", "edjsrjf"})
            rules.deleteKey("hyjf", key);
        rules.sync();
        ui->clear();
        const Outcome o = (this->*c.work)(c.typed);
        EXPECT_EQ(o.messages, c.messages);
        EXPECT_EQ(o.booked, c.booked);
        EXPECT_EQ(o.journal, c.journal);
    }
}

// A bonus an older version stored with more decimals than a box takes is shown, saved back as
// it stands, and booked exactly as the journal states it: the introducer's own points, off the
// ten-thousandths after a gift exchange, are never rounded on the way.
TEST_F(BookedAsTypedTest, AStoredBonusIsBookedAsTheJournalStatesIt)
{
    IniFile ini;
    ini.writeBool("hyjf", "ckjsrjf", true);
    ini.writeString("hyjf", "edjsrjf", "1E-5"); // as an older version wrote it
    ini.sync();
    db::exec("UPDATE HYXX SET PeoHYjf = 4.99996 WHERE PeoHYcode = '8001'");
    int ran = 0;
    whenShown<TFrmhysz>("TFrmhysz", [&](TFrmhysz &w) {
        ++ran;
        EXPECT_EQ(w.form().edjsrjf->text(), "0.00001");
        w.form().btnbc->click();
    });
    TFrmhysz::openSettings(true, true);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
    EXPECT_EQ(IniFile().readString("hyjf", "edjsrjf"), "0.00001");

    introduced("N2");
    EXPECT_EQ(messages(), QStringList{"会员增加成功！"});
    EXPECT_EQ(lastJournal("8001"), "介绍会员N2加入，增加积分为 0.00001|4.99997");
    EXPECT_EQ(digits(value("SELECT PeoHYjf FROM HYXX WHERE PeoHYcode = '8001'")), "4.99997");
}
