/*
 * Drives the member editor through real key presses and clicks, then checks its modal result, the
 * notices it raised and what it reports to its opener. A script has to be registered before the
 * editor is shown, because showModal() returns only once the window has closed. The editor is one
 * shared instance, so what a test sets on it is still there at the next showing. The last test
 * leaves the window aside and checks directly in the database how a card's records move to a new
 * card.
 */
#include "core/startup.h"
#include "members/UHYXX.h"
#include "members/UfindHY.h"
#include "members/cardrename.h"
#include "membersfixture.h"
#include "ui_UHYXX.h"
#include "ui_UfindHY.h"

#include <QComboBox>
#include <QLabel>

class EditorTest : public MembersTest {
protected:
    // Shows the editor as an opener does and works it with `script`; the modal result.
    int edit(int mode, const QString &oldCard, const std::function<void(TFrmHYXX &)> &script)
    {
        // PresetLevel is not set here, so a test that depends on it sets or clears it on the
        // shared instance first.
        TFrmHYXX &e = TFrmHYXX::instance();
        e.EditMode = mode;
        e.OldCard = oldCard;
        whenShown<TFrmHYXX>("TFrmHYXX", script);
        return e.showModal();
    }
    static void fill(TFrmHYXX &e, const QString &card, const QString &name)
    {
        // setText() replaces the whole text without key events, so blanks and odd characters reach
        // the save checks as they are written.
        e.form().PeoHYcode->setText(card);
        e.form().PeoHYname->setText(name);
    }
};

// Each refused row passes the checks of the rows above it, so the notice it gets also proves the
// order of the checks.
TEST_F(EditorTest, TheSaveChecksRunInTheirOrder)
{
    addMember("a01", "王芳");
    struct Case {
        const char *what;
        QString card, name, password, confirm, stored, points, introducer;
        QString message; // empty: OK
        // The points text right after the save attempt. It tells whether the step that turns an
        // empty field into 0 was reached: the stored value row stops before it and stays empty,
        // the introducer rows show 0.
        QString pointsAfter;
    };
    // Blanks and letter case matter here: "12 " and " 12" count as equal passwords, " b1 " is the
    // member B1 itself, and A01 collides with the stored a01. In the last row full-width digits
    // and the ideographic stop pass as numbers, and the points field keeps its full-width text.
    const Case cases[] = {
        {"card", " ", "张三", "", "", "0", "0", "", "会员卡号不能为空！", "0"},
        {"name", "B1", " ", "", "", "0", "0", "", "会员姓名不能为空！", "0"},
        {"passwords", "B1", "张三", "12", "13", "0", "0", "", "两次输入的密码不一致，请重新输入！", "0"},
        {"stored value", "B1", "张三", "12 ", " 12", "1x", "", "", "会员储值金额输入有误,应为数字！", ""},
        {"points", "B1", "张三", "", "", "", "abc", "", "会员积分输入有误,应为数字！", "abc"},
        // an empty points field shows 0 even though a later step refuses the save
        {"introducer is the member", "B1", "张三", "", "", "", "", " b1 ", "介绍人不能为自己，请选择其他会员！", "0"},
        {"introducer unknown", "B1", "张三", "", "", "", "", "ZZ", "未找到该介绍人卡号对应的介绍人，请重新输入或查找介绍人！", "0"},
        {"card in use, any letter case", "A01", "张三", "", "", "", "", "", "该会员卡号已被使用,请重新输入另外一个卡号", "0"},
        {"full-width amounts", "B1", "张三", "", "", "１２。5", "１０", "a01", "", "１０"},
    };
    for (const Case &c : cases) {
        // messages() is compared as a whole list, so notices of the previous case have to go
        // first.
        ui->clear();
        const int result = edit(0, QString(), [&c](TFrmHYXX &e) {
            fill(e, c.card, c.name);
            e.form().PeoHYmm->setText(c.password);
            e.form().PeoHYqrmm->setText(c.confirm);
            e.form().PeoHYczjE->setText(c.stored);
            e.form().PeoHYjf->setText(c.points);
            e.form().jsrkh->setText(c.introducer);
            // F5 pressed in the name field saves, with no click on the button.
            QTest::keyClick(e.form().PeoHYname, Qt::Key_F5);
            EXPECT_EQ(e.form().PeoHYjf->text(), c.pointsAfter) << c.what;
        });
        EXPECT_EQ(result, c.message.isEmpty() ? QDialog::Accepted : QDialog::Rejected) << c.what;
        EXPECT_EQ(messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.what;
    }
    // Left from the last case, the only one accepted: introducer a01 was resolved to its name, and
    // the name can still be read after the window closed.
    EXPECT_EQ(TFrmHYXX::instance().introducerName(), "王芳");
}

TEST_F(EditorTest, AnEditKeepingItsCardClosesAtOnceAndALetterCaseChangeIsRefused)
{
    addMember("a01", "王芳");
    EXPECT_EQ(edit(1, "a01", [](TFrmHYXX &e) {
                  // The blanks around the card are dropped before it is compared with OldCard, so
                  // this counts as the same card.
                  fill(e, " a01 ", "王芳");
                  db::close(); // no statement may run: the next one would open the file again
                  e.form().btnsave->click();
                  EXPECT_FALSE(db::isOpen());
              }),
              QDialog::Accepted);
    EXPECT_FALSE(TFrmHYXX::instance().cardChanged());

    // A01 is not exactly the old card a01, so the short way out does not apply, and the card
    // counts as in use because a01 is stored.
    EXPECT_EQ(edit(1, "a01", [](TFrmHYXX &e) {
                  fill(e, "A01", "王芳");
                  e.form().btnsave->click();
              }),
              QDialog::Rejected);
    // Two showings of the editor and then the refusal, which is index 2. The ASSERT keeps the
    // index below within the list.
    ASSERT_EQ(ui->shown.size(), 3);
    EXPECT_EQ(ui->shown[2].caption, startup::programTitle());

    EXPECT_EQ(edit(1, "a01", [](TFrmHYXX &e) {
                  fill(e, "a02", "王芳");
                  e.form().btnsave->click();
              }),
              QDialog::Accepted);
    // The editor only reports the new card. Moving the records that refer to the old one is the
    // work of cardrename::renameCard, tested at the end.
    EXPECT_TRUE(TFrmHYXX::instance().cardChanged());
    EXPECT_EQ(TFrmHYXX::instance().card(), "a02");
    EXPECT_EQ(count("SELECT count(*) FROM HYXX WHERE PeoHYcode = 'a01'"), 1); // the caller writes the member
}

TEST_F(EditorTest, TheLevelListSelectsThePresetOrTheSecondEntryAndExplainsTheLevel)
{
    TFrmHYXX &e = TFrmHYXX::instance();
    // Without a preset the second entry, index 1, is selected.
    e.PresetLevel.clear();
    edit(0, QString(), [](TFrmHYXX &e) {
        EXPECT_EQ(e.form().PeoHYdj->itemText(0), "无卡客户"); // 折扣率 1 twice: the later row first
        EXPECT_EQ(e.form().PeoHYdj->currentText(), "普通会员");
        EXPECT_EQ(e.form().lzkv->text(), "折扣率：1");
        EXPECT_TRUE(e.form().PeoHYcode->hasFocus());
    });
    e.PresetLevel = "贵宾会员";
    edit(0, QString(), [](TFrmHYXX &e) {
        EXPECT_EQ(e.form().lzkv->text(), "折扣率：0.8");
        EXPECT_EQ(e.form().LJFQJ->text(), "会员等级:＂贵宾会员＂所要求的会员积分区间范围为5001分至100000分 "
                                          "（积分区间所要求的分数设置请在“会员管理”界面的“会员等级”中进行详细设置）");
        EXPECT_TRUE(e.form().LJFQJ->isVisible());
        // Unticking swaps the explanation: the points range disappears and the text about the
        // unticked box takes its place.
        e.form().PeoHYISSj->setChecked(false);
        EXPECT_FALSE(e.form().LJFQJ->isVisible());
        EXPECT_TRUE(e.form().LJFJB->text().startsWith("（此勾不勾上"));
        e.form().PeoHYdj->setCurrentText("无卡客户");
        // Qt emits activated() only for a choice by the user, so after setCurrentText() it is
        // emitted by hand. Index 0 is the entry just set.
        Q_EMIT e.form().PeoHYdj->activated(0);
        EXPECT_EQ(e.form().PeoHYISSj->text(), "无卡客户消费将不产生积分,积分永远为0");
        EXPECT_FALSE(e.form().LJFJB->isVisible());
    });
    // An unknown preset leaves nothing selected; it does not fall back to the second entry as an
    // empty preset does.
    e.PresetLevel = "不存在";
    edit(0, QString(), [](TFrmHYXX &e) {
        EXPECT_EQ(e.form().PeoHYdj->currentIndex(), -1);
        EXPECT_TRUE(e.form().lzkv->text().isEmpty());
    });
}

TEST_F(EditorTest, EnterWalksTheFieldsAndTheIntroducerIsFoundByCardOrPicker)
{
    addMember("J9", "介绍人甲");
    edit(0, QString(), [this](TFrmHYXX &e) {
        const auto &f = e.form();
        // Pairs of the field where Enter is pressed and the field that must get the focus. They
        // are not one chain, so the focus is set anew for each pair.
        const std::pair<QWidget *, QWidget *> hops[] = {
            {f.PeoHYcode, f.PeoHYname}, {f.PeoHYczjE, f.PeoHYzt},        {f.PeoHYzt, f.edpeojob},
            {f.edpeojob, f.edpeosex},   {f.MemoPeoAddr, f.EdPeopostcode}, {f.edpeozjhm, f.EdPeowww},
            {f.jsrkh, f.EdPeowww},      {f.edPeoywy, f.MemoPeoMemo},
        };
        for (const auto &[from, to] : hops) {
            from->setFocus();
            QTest::keyClick(from, Qt::Key_Return);
            EXPECT_TRUE(to->hasFocus()) << from->objectName().toStdString();
        }
        EXPECT_FALSE(f.PLJSRXM->isVisible());
        type(f.jsrkh, "J9");
        EXPECT_EQ(f.PeoHYJSR->text(), "介绍人甲");
        EXPECT_TRUE(f.PLJSRXM->isVisible());
        type(f.jsrkh, "x");
        EXPECT_TRUE(f.PeoHYJSR->text().isEmpty());

        // Registered before the click, since the picker runs while click() is still on the stack.
        whenShown<TFrmfindhy>("TFrmfindhy", [](TFrmfindhy &p) {
            p.form().EdHY->setText("介绍人");
            QTest::keyClick(p.form().EdHY, Qt::Key_Return);
        });
        f.But_FCode->click();
        EXPECT_EQ(f.jsrkh->text(), "J9");
        EXPECT_EQ(f.PeoHYJSR->text(), "介绍人甲");

        f.PeoHYczjE->clear();
        // The letter is dropped and the full-width stop becomes a plain one, so 1a2．5 ends as
        // 12.5.
        type(f.PeoHYczjE, "1a2．5"); // the stored value takes digits and stops only
        EXPECT_EQ(f.PeoHYczjE->text(), "12.5");
        QTest::keyClick(f.MemoPeoMemo, Qt::Key_Escape);
    });
    // The return value of edit() was not kept, so the outcome of Escape is read from the instance.
    EXPECT_EQ(TFrmHYXX::instance().result(), QDialog::Rejected);
}

TEST_F(EditorTest, ACardRenameMovesEveryRecordOfTheCardButNoSupplierRepayment)
{
    addMember("K1", "老卡");
    addMember("K2", "被介绍人");
    db::exec("UPDATE HYXX SET PeoHYJSR = 'K1' WHERE PeoHYcode = 'K2'");
    db::exec("INSERT INTO hysdzpb (PeoHYcode) VALUES ('K1')");
    db::exec("INSERT INTO tx (PeoHYcode) VALUES ('K1')");
    // Two rows for K1 in one table, of which only the first may move.
    db::exec("INSERT INTO hkjl (PeoHYcode, HDLX) VALUES ('K1', '收销售余款'), ('K1', '还供货商款')");
    db::exec("INSERT INTO ypckfb (客户) VALUES ('K1')");
    db::exec("INSERT INTO ypck (客户) VALUES ('K1')");
    db::exec("INSERT INTO JFZC (会员卡号) VALUES ('K1')");
    db::exec("INSERT INTO hycz (会员卡号) VALUES ('K1')");
    // Each entry is the end of a query up to the column; held() adds the comparison with the card.
    // The last one counts members introduced by the card, here K2.
    const QString places[] = {"hysdzpb WHERE PeoHYcode", "tx WHERE PeoHYcode", "hkjl WHERE PeoHYcode",
                              "ypckfb WHERE 客户",       "ypck WHERE 客户",     "JFZC WHERE 会员卡号",
                              "hycz WHERE 会员卡号",     "HYXX WHERE PeoHYJSR"};
    const auto held = [&](const QString &card) {
        int n = 0;
        for (const QString &p : places)
            n += count("SELECT count(*) FROM " + p + " = ?", {card});
        return n;
    };
    {
        // Nothing commits this transaction, so leaving the block rolls the rename back.
        db::Transaction failed; // the member's own save fails: nothing moves
        cardrename::renameCard("K1", "K9");
        EXPECT_EQ(held("K9"), 8);
    }
    // Eight places, with two rows in hkjl, make 9. After the rename 8 are under K9 and the
    // supplier repayment stays with K1.
    EXPECT_EQ(held("K1"), 9);
    cardrename::renameCard("K1", "K9");
    EXPECT_EQ(held("K9"), 8);
    EXPECT_EQ(value("SELECT PeoHYcode FROM hkjl WHERE HDLX = '还供货商款'").toString(), "K1");
}
