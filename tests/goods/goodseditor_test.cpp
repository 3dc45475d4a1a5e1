/*
 * Runs the goods editor through whole sessions and checks what it shows, what it refuses and what
 * it stores. Most tests give runEditor two callbacks: one opens the editor for a new or a stored
 * item, the other fills the fields and saves or leaves while it is open. Afterwards the dialog
 * result, the messages and the rows of spxx and its related tables are compared. The editor is a
 * shared instance, so its last saved code and the continuous-adding box can be read after the
 * window has closed. A refused save leaves the window open, so such callbacks must close it
 * themselves.
 */
#include "goods/goodsrules.h"
#include "goodsfixture.h"
#include "platform/settings.h"
#include "support/paste.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTest>

namespace {

// A goods item that does not exist yet, typed into the editor.
void fillNew(TFrmSPXXXX &e)
{
    // This item passes every check as it stands, so a refusal comes from what a test changes
    // afterwards. The internal code is left as the opener proposed it.
    e.form().Com_productClass->setEditText("饮料");
    e.form().Com_product->setText("新茶");
    e.form().Com_number->setText("690000000001");
    e.form().Com_model->setText("250ML");
    e.form().Edcgdj->setText("2");
    e.form().Edxsdj->setText("3.5");
}

// F2 in the box for a new specification moves its text into the list, trimmed; a specification
// already listed is refused with a message.
void addSpec(TFrmSPXXXX &e, const QString &spec)
{
    e.form().EDNewGG->setText(spec);
    QTest::keyClick(e.form().EDNewGG, Qt::Key_F2);
}

// The message quotes the text left in the box, so it fits only the 大瓶 typed by manyWithUnlisted.
const QString NotListed = QStringLiteral("录入的新商品规格:大瓶尚未增加到左边的规格列表中，请先按\"增加规格\"按钮！");

}

TEST_F(GoodsTest, NextInternalCodeCountsOnlyCodesOfExactlyThatManyDigits)
{
    // The highest five-digit code is 00003, so 00004 follows; S7060 has five characters but is
    // passed over because of its letter.
    EXPECT_EQ(goodsrules::NextInternalCode(5), "00004"); // seed: 00001..00003 and S7060
    // There is no four-digit code yet, so that sequence starts at 1, padded to its width.
    EXPECT_EQ(goodsrules::NextInternalCode(4), "0001");
    const struct {
        const char *code;
        // What both sequences must give once this row has been added to those of the steps before
        // it.
        const char *next4, *next5;
    } steps[] = {
        {"12a45", "0001", "00004"}, // not digits
        {" 0099", "0001", "00004"}, // a blank is not a digit
        {"1E3", "0001", "00004"},
        {"0041", "0042", "00004"},
        {"000041", "0042", "00004"}, // six digits belong to neither sequence
        {"09998", "0042", "09999"},
        {"99999", "0042", ""}, // used up: nothing rather than a duplicate
        {"9999", "", ""},
    };
    // The rows stay from step to step, so the order matters: 0041 moves the four-digit sequence to
    // 0042, and it stays there until 9999 uses it up. Likewise 09998 gives 09999, and then 99999
    // leaves nothing.
    for (const auto &s : steps) {
        // The prefix gives every step a goods code of its own, apart from the internal code under
        // test.
        db::exec("INSERT INTO spxx (商品大类, 商品名称, 商品编码, 商品内部编码) VALUES ('酒', 'x', ?, ?)",
                 {QVariant(QString("c") + s.code), QVariant(QString(s.code))});
        EXPECT_EQ(goodsrules::NextInternalCode(4), QString(s.next4)) << s.code;
        EXPECT_EQ(goodsrules::NextInternalCode(5), QString(s.next5)) << s.code;
    }
}

TEST_F(GoodsTest, SaveChecksComeInTheirOrderAndWriteNothing)
{
    using Setup = std::function<void(TFrmSPXXXX &)>;
    // The list is empty as well, yet the text waiting in the box is reported first, as it is what
    // the user most likely forgot to add.
    const Setup manyWithUnlisted = [](TFrmSPXXXX &e) {
        const Ui::FrmSPXXXX &f = e.form();
        f.RGGGMany->click();
        f.EDNewGG->setText("大瓶");
    };
    // Blanks must count as empty, here and in the name.
    const Setup noCategory = [](TFrmSPXXXX &e) { e.form().Com_productClass->setEditText("  "); };
    const Setup noName = [](TFrmSPXXXX &e) { e.form().Com_product->setText(" "); };
    const Setup noCode = [](TFrmSPXXXX &e) { e.form().Com_number->setText(""); };
    const Setup badPurchase = [](TFrmSPXXXX &e) { e.form().Edcgdj->setText("1.2.3"); };
    const Setup badSale = [](TFrmSPXXXX &e) { e.form().Edxsdj->setText("abc"); };
    // Name, code and specification together make the key. The blanks around 500ML must not make it
    // a different item, and the message shows the specification without them.
    const Setup sameKey = [](TFrmSPXXXX &e) {
        const Ui::FrmSPXXXX &f = e.form();
        f.Com_product->setText("清心绿茶");
        f.Com_number->setText("6908221421234");
        f.Com_model->setText(" 500ML ");
    };
    // Only the code is taken from another item; the name stays 新茶, so the key is new and the later
    // check on the code alone has to catch it.
    const Setup codeOfOther = [](TFrmSPXXXX &e) { e.form().Com_number->setText("6908221421234"); };
    // 00002 is the internal code of 清心绿茶.
    const Setup internalOfOther = [](TFrmSPXXXX &e) { e.form().Com_numbernbbm->setText("00002"); };

    // Each case piles up several faults, so its message also proves which check runs first. The
    // last member names the box that the refusal empties, or is null where no such box is checked.
    const struct {
        const char *label;
        std::vector<Setup> faults; // the first one decides the message
        QString message;
        QLineEdit *(*cleared)(TFrmSPXXXX &);
    } cases[] = {
        {"unlisted spec", {manyWithUnlisted, noCategory, noName, noCode, badPurchase}, NotListed, nullptr},
        {"empty spec list",
         {[](TFrmSPXXXX &e) { e.form().RGGGMany->click(); }, noCategory, noName},
         QStringLiteral("规格列表中还没有规格，请先录入新商品规格并按\"增加规格\"按钮！"),
         nullptr},
        {"category", {noCategory, noName, noCode, badPurchase, badSale}, QStringLiteral("商品大类不能为空！"), nullptr},
        {"name", {noName, noCode, badPurchase}, QStringLiteral("商品名称不能为空！"), nullptr},
        {"code", {noCode, badPurchase, badSale}, QStringLiteral("商品编码不能为空！"), nullptr},
        {"purchase price", {badPurchase, badSale, sameKey}, QStringLiteral("采购单价输入有误,应为合法的数字值"), nullptr},
        {"sale price", {badSale, sameKey}, QStringLiteral("销售单价输入有误,应为合法的数字值"), nullptr},
        {"same key", {sameKey, internalOfOther}, QStringLiteral("该商品(名称:清心绿茶 规格:500ML)已登记存在！"), nullptr},
        {"same key in other letters' case",
         {[sameKey](TFrmSPXXXX &e) {
              // Only the case of the letters differs from the stored 500ML. It is still the same
              // key, and the message quotes the specification as typed.
              sameKey(e);
              e.form().Com_model->setText("500ml");
          }},
         QStringLiteral("该商品(名称:清心绿茶 规格:500ml)已登记存在！"),
         nullptr},
        {"same key among several specs",
         {[sameKey](TFrmSPXXXX &e) {
              // 1L would be a new item, but one known specification in the list is enough to
              // refuse the whole save.
              sameKey(e);
              e.form().RGGGMany->click();
              addSpec(e, "1L");
              addSpec(e, "500ML");
          }},
         QStringLiteral("该商品(名称:清心绿茶 规格:500ML)已登记存在！"),
         nullptr},
        {"code of another item",
         {codeOfOther, internalOfOther},
         QStringLiteral("该商品编码已存在！"),
         [](TFrmSPXXXX &e) { return e.form().Com_number; }},
        {"internal code of another item",
         {internalOfOther},
         QStringLiteral("该商品内部编码已存在！"),
         [](TFrmSPXXXX &e) { return e.form().Com_numbernbbm; }},
        {"code used as internal code of another item",
         {[](TFrmSPXXXX &e) {
              // With the internal code left empty, the goods code stands in for it, so 00002
              // collides with another item's internal code although no goods code equals it.
              const Ui::FrmSPXXXX &f = e.form();
              f.Com_number->setText("00002");
              f.Com_numbernbbm->setText("");
          }},
         QStringLiteral("该商品内部编码已存在！"),
         [](TFrmSPXXXX &e) { return e.form().Com_numbernbbm; }},
    };
    // Taken once before the cases: since none of them may write, the same number must hold after
    // each.
    const int goods = count("SELECT count(*) FROM spxx");
    for (const auto &c : cases) {
        ui->clear();
        QLineEdit *cleared = nullptr;
        const int result = runEditor(
            [&](TFrmSPXXXX &e) {
                const Ui::FrmSPXXXX &f = e.form();
                fillNew(e);
                // The loop variable hides the form reference of the same name, so within this loop
                // f is a fault to apply, and after it the form again.
                for (const Setup &f : c.faults)
                    f(e);
                // The save key has to work from an ordinary field, not only through the button.
                QTest::keyClick(f.Com_product, Qt::Key_F5);
                EXPECT_TRUE(e.isVisible()) << c.label;
                if (c.cleared) {
                    cleared = c.cleared(e);
                    EXPECT_TRUE(cleared->text().isEmpty()) << c.label;
                }
                // The window is still open after the refusal; without this the session would not
                // end. Leaving without a save gives Rejected.
                f.sbexit->click();
            },
            [](TFrmSPXXXX &e) { return e.openForAdd("", goodsrules::NextInternalCode(5), false); });
        EXPECT_EQ(result, QDialog::Rejected) << c.label;
        EXPECT_EQ(messages(), QStringList{c.message}) << c.label;
        EXPECT_EQ(ui->shown.value(1).caption, "提示") << c.label;
        EXPECT_EQ(count("SELECT count(*) FROM spxx"), goods) << c.label;
        // A refused save must not leave a code behind for whoever opened the editor to pick up.
        EXPECT_TRUE(TFrmSPXXXX::instance().SavedCode.isEmpty()) << c.label;
    }
}

TEST_F(GoodsTest, SeveralSpecificationsAreSavedTogetherWithOneInternalCodeAndANewCategory)
{
    db::exec("DELETE FROM spdlxx WHERE ID = 1"); // the root need not have ID 1
    db::exec("INSERT INTO spdlxx (ID, pid, 商品大类) VALUES (40, 0, '所有类别')");
    // The old categories move under the new root, so that it is the only row with pid 0 and
    // nothing is orphaned.
    db::exec("UPDATE spdlxx SET pid = 40 WHERE pid = 1");
    const int result = runEditor(
        [this](TFrmSPXXXX &e) {
            const Ui::FrmSPXXXX &f = e.form();
            EXPECT_EQ(f.Com_numbernbbm->text(), "00004");
            EXPECT_EQ(f.Com_productClass->currentText(), "鞋");
            f.Com_number->setText("6900000000099");
            // Enter looks the code up, but no goods have it, so the category and the proposed
            // internal code must survive.
            QTest::keyClick(f.Com_number, Qt::Key_Return);
            f.Com_product->setText("跑鞋");
            f.RGGGMany->click();
            EXPECT_TRUE(f.PLGG->isHidden());
            // Stored as 40码 without its blanks, which is why the third call counts as a duplicate
            // and the list ends with two entries.
            addSpec(e, " 40码 ");
            addSpec(e, "41码");
            addSpec(e, "40码");
            EXPECT_EQ(messages(), QStringList{"该规格已在规格列表中"});
            EXPECT_EQ(e.specList(), (QStringList{"40码", "41码"}));
            // Only digits and stops reach a price; the full-width stop counts as ".".
            QTest::keyClicks(f.Edcgdj, "1a2");
            // keyClicks sends Latin-1 characters only, so the full-width stop needs an event of
            // its own that carries it as text.
            QKeyEvent stop(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("。"));
            QApplication::sendEvent(f.Edcgdj, &stop);
            QTest::keyClicks(f.Edcgdj, "5-");
            // From "1a2" remain 1 and 2, the stop becomes ".", and "5-" leaves 5.
            EXPECT_EQ(f.Edcgdj->text(), "12.5");
            // The note is a multi-line box, and the save key must get through from there too.
            QTest::keyClick(f.memo_rk, Qt::Key_F5);
        },
        [](TFrmSPXXXX &e) { return e.openForAdd("鞋", goodsrules::NextInternalCode(5), false); });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(messages(), (QStringList{"该规格已在规格列表中", "商品登记成功！"}));
    EXPECT_EQ(TFrmSPXXXX::instance().SavedCode, "6900000000099");
    // Of several specifications saved together, the first in the list is the one handed back.
    EXPECT_EQ(TFrmSPXXXX::instance().SavedSpec, "40码");

    QSqlQuery q = db::exec("SELECT 商品大类, 商品名称, 商品规格, 商品内部编码, 采购单价, 销售单价 FROM spxx "
                           "WHERE 商品编码 = '6900000000099' ORDER BY ID");
    QStringList rows;
    while (q.next())
        rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                            q.value(4).toString(), q.value(5).toString()}
                    .join('|');
    // One row for each specification, in list order, sharing the internal code; the sale price was
    // never entered and is stored as 0.
    EXPECT_EQ(rows, (QStringList{"鞋|跑鞋|40码|00004|12.5|0", "鞋|跑鞋|41码|00004|12.5|0"}));
    // The new category hangs under 40, so the root was found by its pid and not by a fixed ID.
    EXPECT_EQ(count("SELECT pid FROM spdlxx WHERE 商品大类 = '鞋'"), 40);

    // Another item may not take that internal code; the same item may for a new spec.
    ui->clear();
    runEditor(
        [](TFrmSPXXXX &e) {
            const Ui::FrmSPXXXX &f = e.form();
            f.Com_productClass->setEditText("鞋");
            f.Com_product->setText("布鞋");
            f.Com_number->setText("6900000000100");
            // This code now belongs to 跑鞋. Two rows of that item may share it, but 布鞋 with another
            // goods code may not.
            f.Com_numbernbbm->setText("00004");
            f.SBSAVE->click();
            f.sbexit->click();
        },
        [](TFrmSPXXXX &e) { return e.openForAdd("", "", false); });
    EXPECT_EQ(messages(), QStringList{"该商品内部编码已存在！"});
}

TEST_F(GoodsTest, AFailedWriteLeavesNoRowAndNoCategory)
{
    // Only the second specification is refused, so the first row and the new category may already
    // have been written when the save fails; all of it has to be undone.
    db::exec("CREATE TRIGGER refuse BEFORE INSERT ON spxx WHEN NEW.商品规格 = '41码' BEGIN SELECT RAISE(ABORT, 'no'); END");
    runEditor(
        [](TFrmSPXXXX &e) {
            const Ui::FrmSPXXXX &f = e.form();
            f.Com_productClass->setEditText("鞋");
            f.Com_product->setText("跑鞋");
            f.Com_number->setText("6900000000099");
            f.RGGGMany->click();
            addSpec(e, "40码");
            addSpec(e, "41码");
            f.SBSAVE->click();
            // The window stays open after a failed write, so what was typed is not lost.
            EXPECT_TRUE(e.isVisible());
            f.sbexit->click();
        },
        [](TFrmSPXXXX &e) { return e.openForAdd("", "00004", false); });
    EXPECT_EQ(messages(), QStringList{"数据处理失败！"});
    EXPECT_EQ(count("SELECT count(*) FROM spxx WHERE 商品编码 = '6900000000099'"), 0);
    // A category created for goods that were not saved would be left over empty, so it belongs to
    // the same transaction.
    EXPECT_EQ(count("SELECT count(*) FROM spdlxx WHERE 商品大类 = '鞋'"), 0);
}

TEST_F(GoodsTest, AnEditNeverMovesTheItemOntoAnotherItemsCodes)
{
    // This item has the code 6908221421234 and the internal code 00002; the cases change one of
    // them at a time to those of 青山老窖.
    const qint64 tea = db::scalar("SELECT ID FROM spxx WHERE 商品名称 = '清心绿茶'").toLongLong();
    const struct {
        const char *code, *internal;
        QString message;
    } cases[] = {
        {"6901263792834", "00002", "该商品编码已存在！"},   // 青山老窖's code
        {"6908221421234", "00001", "该商品内部编码已存在！"}, // 青山老窖's internal code
        {"6908221421234", "00002", "商品修改成功！"},         // itself: not a duplicate
    };
    for (const auto &c : cases) {
        ui->clear();
        const int result = runEditor(
            [&](TFrmSPXXXX &e) {
                const Ui::FrmSPXXXX &f = e.form();
                // An edit concerns one stored row, so the choice of several specifications and
                // continuous adding are both hidden.
                EXPECT_TRUE(f.RGGG->isHidden());
                EXPECT_TRUE(f.RBLXBC->isHidden());
                EXPECT_EQ(f.SBSAVE->text(), "修改（F5）");
                EXPECT_EQ(f.Edxsdj->text(), "3");
                f.Com_number->setText(c.code);
                f.Com_numbernbbm->setText(c.internal);
                f.Edxsdj->setText("3.2");
                f.SBSAVE->click();
                // A successful edit closes the window by itself, while a refused one keeps it
                // open; only then is the exit button needed.
                if (e.isVisible())
                    f.sbexit->click();
            },
            [&](TFrmSPXXXX &e) { return e.openForEdit(tea, false); });
        EXPECT_EQ(messages(), QStringList{c.message}) << c.code << c.internal;
        // The three cases run on the same row: the two refusals give Rejected, and only the last,
        // which keeps its own codes, is accepted.
        EXPECT_EQ(result, c.message == "商品修改成功！" ? QDialog::Accepted : QDialog::Rejected);
    }
    // Still one row, so the refused edit did not give the tea the other item's code.
    EXPECT_EQ(count("SELECT count(*) FROM spxx WHERE 商品编码 = '6901263792834'"), 1);
    EXPECT_EQ(db::scalar("SELECT 销售单价 FROM spxx WHERE ID = ?", {tea}).toDouble(), 3.2);
}

TEST_F(GoodsTest, EditingAGoodsKeyCarriesItIntoEveryRecordOfTheItem)
{
    const qint64 liquor = db::scalar("SELECT ID FROM spxx WHERE 商品名称 = '青山老窖'").toLongLong();
    // The four values in the order of the columns: category, name, specification, code. The same
    // list fills every table below, so all of them point at the same item.
    const QVariantList key{"酒", "青山老窖", "500 透明", "6901263792834"};
    for (const char *table : {"ypRk", "ypRktemp", "ypck"})
        db::exec(QString("INSERT INTO %1 (商品大类, 商品名称, 商品规格, 商品编码) VALUES (?, ?, ?, ?)").arg(table), key);
    // A record of another item, which the edit must leave alone.
    db::exec("INSERT INTO ypRk (商品大类, 商品名称, 商品规格, 商品编码) VALUES ('饮料', '清心绿茶', '500ML', '6908221421234')");
    // The same four values under other column names, so these tables need updates of their own.
    db::exec("INSERT INTO hysdzpb (spDL, spmc, spgg, spbm) VALUES (?, ?, ?, ?)", key);
    db::exec("INSERT INTO zpxx (赠品大类, 赠品名称, 赠品规格, 赠品编码) VALUES (?, ?, ?, ?)", key);

    runEditor(
        [](TFrmSPXXXX &e) {
            const Ui::FrmSPXXXX &f = e.form();
            // All four parts of the key change at once, so the records can be found only by the
            // values from before the edit.
            f.Com_productClass->setEditText("白酒");
            f.Com_product->setText("青山老窖 特曲");
            f.Com_model->setText("500ML");
            f.Com_number->setText("6901263799999");
            f.SBSAVE->click();
        },
        [&](TFrmSPXXXX &e) { return e.openForEdit(liquor, false); });
    EXPECT_EQ(messages(), QStringList{"商品修改成功！"});
    const QString moved = "白酒|青山老窖 特曲|500ML|6901263799999";
    // ypRk also holds the tea's row; the liquor's was inserted first, so the lowest ID picks it.
    for (const char *table : {"ypRk", "ypRktemp", "ypck"})
        EXPECT_EQ(db::scalar(QString("SELECT 商品大类||'|'||商品名称||'|'||商品规格||'|'||商品编码 FROM %1 ORDER BY ID LIMIT 1")
                                 .arg(table))
                      .toString(),
                  moved)
            << table;
    EXPECT_EQ(db::scalar("SELECT spDL||'|'||spmc||'|'||spgg||'|'||spbm FROM hysdzpb").toString(), moved);
    EXPECT_EQ(db::scalar("SELECT 赠品大类||'|'||赠品名称||'|'||赠品规格||'|'||赠品编码 FROM zpxx").toString(), moved);
    EXPECT_EQ(count("SELECT count(*) FROM ypRk WHERE 商品名称 = '清心绿茶'"), 1);
    // An edit may name a category that does not exist yet; it is created under the root, as when
    // adding.
    EXPECT_EQ(count("SELECT pid FROM spdlxx WHERE 商品大类 = '白酒'"), 1);
}

TEST_F(GoodsTest, ContinuousAddingKeepsTheWindowOpenForTheNextItem)
{
    int saves = 0;
    // The dialog result cannot show saves made while the window stays open, so they are counted by
    // the signal.
    QObject::connect(&TFrmSPXXXX::instance(), &TFrmSPXXXX::goodsSaved, [&] { ++saves; });
    const int result = runEditor(
        [](TFrmSPXXXX &e) {
            const Ui::FrmSPXXXX &f = e.form();
            EXPECT_FALSE(f.RBLXBC->isChecked());
            f.RBLXBC->click();
            // Two rounds, so the second starts from the fields as the first save left them, not
            // from a freshly opened window.
            for (const char *code : {"6900000000201", "6900000000202"}) {
                f.Com_number->setText(code);
                f.Com_product->setText(QString("饼干") + code);
                f.Com_Ghs->setEditText("远山食品");
                f.memo_rk->setPlainText("散装");
                QTest::keyClick(f.Com_number, Qt::Key_F5);
                // Inside the callback a fatal assertion ends only the callback, not the test.
                ASSERT_TRUE(e.isVisible());
                EXPECT_EQ(f.Com_productClass->currentText(), "零食"); // the category stays
                EXPECT_TRUE(f.Com_number->text().isEmpty());
                EXPECT_TRUE(f.Com_product->text().isEmpty());
                EXPECT_TRUE(f.Com_Ghs->currentText().isEmpty());
                EXPECT_TRUE(f.memo_rk->toPlainText().isEmpty());
            }
            // The proposal moves on after every save: 00004 and 00005 were used, so 00006 is next.
            EXPECT_EQ(f.Com_numbernbbm->text(), "00006");
            EXPECT_NE(f.Com_productClass->findText("零食"), -1); // the new category is offered
            QTest::keyClick(f.Com_product, Qt::Key_Escape);
        },
        [](TFrmSPXXXX &e) { return e.openForAdd("零食", goodsrules::NextInternalCode(5), false); });
    // Esc gives Rejected although two items were stored; the result tells only how the window was
    // closed, so a caller has to look at SavedCode or the signal.
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(messages(), (QStringList{"商品登记成功！", "商品登记成功！"}));
    EXPECT_EQ(TFrmSPXXXX::instance().SavedCode, "6900000000202"); // Esc keeps the last added code
    EXPECT_EQ(count("SELECT count(*) FROM spxx WHERE 商品大类 = '零食' AND 生产商 = '远山食品'"), 2);
    EXPECT_EQ(db::scalar("SELECT 商品内部编码 FROM spxx WHERE 商品编码 = '6900000000202'").toString(), "00005");
    // The choice is also written to the settings, yet the new instance below starts unticked, so
    // this value does not decide how the box begins.
    EXPECT_TRUE(IniFile().readBool("Sys", "lxbc", false));

    // The box keeps its state for the next showing, but a new start begins unticked.
    EXPECT_TRUE(TFrmSPXXXX::instance().form().RBLXBC->isChecked());
    TFrmSPXXXX::resetInstance();
    EXPECT_FALSE(TFrmSPXXXX::instance().form().RBLXBC->isChecked());
}

TEST_F(GoodsTest, AnExistingCodeFillsTheEditorWithItsGoods)
{
    // A second row with the code of the seeded tea but another specification, price and note, so
    // that one code now stands for two goods.
    db::exec("INSERT INTO spxx (商品大类, 商品名称, 商品规格, 商品编码, 商品内部编码, 采购单价, 销售单价, 生产商, 备注) "
             "VALUES ('饮料', '清心绿茶', '1L', '6908221421234', '00002', 3, 5.5, '清泉饮品', '大瓶')");
    runEditor(
        [](TFrmSPXXXX &e) {
            const Ui::FrmSPXXXX &f = e.form();
            f.Com_number->setText("6902132356572");
            // One row has this code, so its values go straight into the fields and the
            // single-specification mode stays.
            QTest::keyClick(f.Com_number, Qt::Key_Return);
            EXPECT_EQ(f.Com_productClass->currentText(), "衣服");
            EXPECT_EQ(f.Com_product->text(), "运动上衣");
            EXPECT_EQ(f.Com_model->text(), "红色 中号");
            EXPECT_EQ(f.Edcgdj->text(), "85");
            // A looked-up item brings its own internal code, but a new item must not take that
            // over.
            EXPECT_EQ(f.Com_numbernbbm->text(), "00004"); // the proposal stays
            EXPECT_EQ(e.specChoice(), 0);

            f.Com_number->setText("6908221421234");
            QTest::keyClick(f.Com_number, Qt::Key_Return);
            // Two rows share this code, so the editor switches to several specifications and lists
            // those already stored, 500ML and 1L, in a panel of their own.
            EXPECT_EQ(e.specChoice(), 1);
            EXPECT_FALSE(f.YYPlgg->isHidden());
            ASSERT_EQ(f.YYLbgg->count(), 2);
            EXPECT_EQ(f.YYLbgg->item(1)->text(), "1L");
            // 5.5 belongs to the 1L row; the seeded 500ML row sells at 3.
            EXPECT_EQ(f.Edxsdj->text(), "5.5"); // from the last row
            EXPECT_EQ(f.memo_rk->toPlainText(), "大瓶");
            f.sbexit->click();
        },
        [](TFrmSPXXXX &e) { return e.openForAdd("", "00004", false); });
}

TEST_F(GoodsTest, HiddenPurchasePriceIsNeitherShownNorLost)
{
    const qint64 tea = db::scalar("SELECT ID FROM spxx WHERE 商品名称 = '清心绿茶'").toLongLong();
    runEditor(
        [](TFrmSPXXXX &e) {
            const Ui::FrmSPXXXX &f = e.form();
            EXPECT_TRUE(f.Edcgdj->isHidden());
            EXPECT_TRUE(f.Label_cgdj->isHidden());
            // Enter skips the hidden field.
            f.Com_model->setFocus();
            // Enter moves from the specification to the next field that can be seen; focus on the
            // hidden price would leave the user typing into nothing.
            QTest::keyClick(f.Com_model, Qt::Key_Return);
            EXPECT_EQ(e.focusWidget(), f.Edxsdj);
            f.SBSAVE->click();
        },
        [&](TFrmSPXXXX &e) { return e.openForEdit(tea, true); });
    // The save goes through with the box hidden, and the stored 1.8 must neither become 0 nor be
    // emptied.
    EXPECT_EQ(db::scalar("SELECT 采购单价 FROM spxx WHERE ID = ?", {tea}).toDouble(), 1.8);
}

// The editor's boxes refuse a paste beyond their limit with a message naming the field, so
// nothing cut is stored; its prices take the largest amount a price may be.
TEST_F(GoodsTest, APasteBeyondABoxIsRefusedAndAPriceIsAMoneyAmountOfZeroOrAbove)
{
    // What fits the price boxes but is no price: refused at save with the box's message.
    const struct {
        // One of the two prices is wrong in each case, so the message has to name the right box.
        const char *purchase, *sale, *message;
    } refused[] = {
        {"-5", "3.5", "采购单价输入有误,应为合法的数字值"},
        {"9999999999", "3.5", "采购单价输入有误,应为合法的数字值"}, // a scanned code's first ten digits
        {"2", "-0.01", "销售单价输入有误,应为合法的数字值"},
        {"2", "6901234567", "销售单价输入有误,应为合法的数字值"},
    };
    for (const auto &c : refused) {
        // The window is opened anew for each case, so no price of the case before is left in a
        // box.
        runEditor(
            [&](TFrmSPXXXX &e) {
                const Ui::FrmSPXXXX &f = e.form();
                fillNew(e);
                // Ten characters are the limit of the boxes, so all of these pastes are taken in;
                // it is the check at the save that has to refuse them.
                pasteInto(f.Edcgdj, c.purchase);
                pasteInto(f.Edxsdj, c.sale);
                ui->clear();
                f.SBSAVE->click();
                // Only the message of the save is expected, none from the pastes.
                EXPECT_EQ(messages(), QStringList{c.message}) << c.purchase << " " << c.sale;
                e.form().sbexit->click();
            },
            [](TFrmSPXXXX &e) { return e.openForAdd("", "00004", false); });
        EXPECT_EQ(count("SELECT COUNT(*) FROM spxx WHERE 商品编码 = '690000000001'"), 0);
    }

    runEditor(
        [&](TFrmSPXXXX &e) {
            const Ui::FrmSPXXXX &f = e.form();
            fillNew(e);
            ui->clear();
            // One character over the limit of 30. The paste is refused as a whole and not cut, so
            // the name from before stays.
            pasteInto(f.Com_product, QString(31, QChar(u'茶')));
            EXPECT_EQ(f.Com_product->text(), "新茶");
            // 9999999.99 has exactly ten characters and is the largest price; with one more 9 the
            // text has eleven, so the sale price keeps its 3.5.
            pasteInto(f.Edcgdj, "9999999.99");
            pasteInto(f.Edxsdj, "99999999.99");
            EXPECT_EQ(f.Edcgdj->text(), "9999999.99");
            EXPECT_EQ(f.Edxsdj->text(), "3.5");
            EXPECT_EQ(messages(), (QStringList{"商品名称不能超过30个字！", "销售单价不能超过10个字！"}));
            f.SBSAVE->click();
        },
        [](TFrmSPXXXX &e) { return e.openForAdd("", "00004", false); });
    // The two refused pastes come first in the list, so the save's message is the third.
    EXPECT_EQ(messages().value(2), "商品登记成功！");
    QSqlQuery q = db::exec("SELECT 商品名称, 采购单价, 销售单价 FROM spxx WHERE 商品编码 = '690000000001'");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "新茶");
    EXPECT_EQ(q.value(1).toDouble(), 9999999.99);
    EXPECT_EQ(q.value(2).toDouble(), 3.5);
}

// What the editor shows of a stored goods row is the row whole, however long for its box, and
// a save that leaves a box as it was writes its value back exactly as stored: the prices also
// when only the note changed, a price in a hidden box, a note longer than the column.
TEST_F(GoodsTest, AStoredRowIsShownWholeAndSavedBackAsStored)
{
    const qint64 tea = db::scalar("SELECT ID FROM spxx WHERE 商品名称 = '清心绿茶'").toLongLong();
    // 69 characters are more than the 50 the note takes from the editor, as in a row that was
    // stored by other means.
    const QString longNote = QString(69, QChar(u'旧'));
    // Each case gives the stored values, what the boxes must show for them, what is typed, and the
    // note expected after the save. The price is written to both columns.
    const struct {
        double price;
        const char *shown;
        QString note;
        const char *typedIntoNote; // typed at the end of the note before the save
        bool hidePurchasePrice;
        QString storedNote;
    } cases[] = {
        {99999999.99, "99999999.99", "老客户", "", false, "老客户"},
        {99999999.99, "99999999.99", "老客户", "d", false, "老客户d"}, // a note-only change
        {3.14159265358, "3.14159265358", "", "", false, ""},
        {1234567.891, "1234567.891", "", "", true, ""},
        {0.1 + 0.2, "0.3", "", "x", false, "x"}, // more digits than a box shows
        {5, "5", longNote, "", false, longNote},
        {5, "5", longNote, "x", false, longNote}, // nothing is added to a note beyond the column
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString(QString::fromUtf8(c.shown) + " " + c.note.left(3) + " " + QString::fromUtf8(c.typedIntoNote)).toStdString());
        db::exec("UPDATE spxx SET 采购单价 = ?, 销售单价 = ?, 备注 = ? WHERE ID = ?", {c.price, c.price, c.note, tea});
        ui->clear();
        runEditor(
            [&](TFrmSPXXXX &e) {
                const Ui::FrmSPXXXX &f = e.form();
                // The text is checked also where the purchase price is hidden, so the hidden box
                // holds the value too.
                EXPECT_EQ(f.Edcgdj->text(), c.shown);
                EXPECT_EQ(f.Edxsdj->text(), c.shown);
                EXPECT_EQ(f.memo_rk->toPlainText(), c.note);
                f.memo_rk->setFocus();
                // The typed text must follow the note; from the start of the text it would come
                // out as "d老客户".
                f.memo_rk->moveCursor(QTextCursor::End);
                // An empty string presses no key, so those cases save an untouched note. The x
                // typed after the 69 characters is refused, as the note is already beyond the
                // limit.
                QTest::keyClicks(f.memo_rk, c.typedIntoNote);
                QTest::keyClick(f.memo_rk, Qt::Key_F5);
            },
            [&](TFrmSPXXXX &e) { return e.openForEdit(tea, c.hidePurchasePrice); });
        EXPECT_EQ(messages(), QStringList{"商品修改成功！"});
        QSqlQuery q = db::exec("SELECT 采购单价, 销售单价, 备注 FROM spxx WHERE ID = ?", {tea});
        ASSERT_TRUE(q.next());
        // Compared exactly on purpose: 0.1 + 0.2 is not the same double as 0.3, so writing back
        // the shown text "0.3" would fail here. An untouched box has to return the stored value,
        // not its text.
        EXPECT_EQ(q.value(0).toDouble(), c.price);
        EXPECT_EQ(q.value(1).toDouble(), c.price);
        EXPECT_EQ(q.value(2).toString(), c.storedNote);
    }

    // A changed price is the one typed.
    runEditor(
        [&](TFrmSPXXXX &e) {
            // The last case left 5 in both prices; selecting it first makes the typing replace it
            // instead of giving "52.5".
            e.form().Edxsdj->selectAll();
            QTest::keyClicks(e.form().Edxsdj, "2.5");
            QTest::keyClick(e.form().Edxsdj, Qt::Key_F5);
        },
        [&](TFrmSPXXXX &e) { return e.openForEdit(tea, false); });
    EXPECT_EQ(db::scalar("SELECT 销售单价 FROM spxx WHERE ID = ?", {tea}).toDouble(), 2.5);
    // Only the sale price was typed, so the purchase price keeps the 5 of the last case.
    EXPECT_EQ(db::scalar("SELECT 采购单价 FROM spxx WHERE ID = ?", {tea}).toDouble(), 5.0);
}

// The note takes what spxx.备注 holds: a longer paste is refused with the field's message and
// nothing of it is stored. A goods code standing in for an empty internal code must fit the
// internal code's column: it is never cut to fit.
TEST_F(GoodsTest, ANoteOrAnInternalCodeLongerThanItsColumnIsRefused)
{
    // 25 digits fit the goods code but not the internal code, which takes 20.
    const QString longCode = QString(25, QChar(u'7'));
    runEditor(
        [&](TFrmSPXXXX &e) {
            fillNew(e);
            e.form().Com_number->setText(longCode);
            // Emptying the proposed code makes the goods code stand in for it at the save, which
            // is where the length has to be checked; no typing into this box could catch it.
            e.form().Com_numbernbbm->clear();
            e.form().SBSAVE->click();
            EXPECT_EQ(messages(), QStringList{"商品内部编码不能超过20个字！"});
            // The user has to enter a shorter internal code, so the focus goes to that box.
            EXPECT_EQ(e.focusWidget(), e.form().Com_numbernbbm);
            e.form().sbexit->click();
        },
        [](TFrmSPXXXX &e) { return e.openForAdd("", "00004", false); });
    EXPECT_EQ(count("SELECT count(*) FROM spxx WHERE 商品编码 = ?", {longCode}), 0);
    ui->clear();

    runEditor(
        [&](TFrmSPXXXX &e) {
            const Ui::FrmSPXXXX &f = e.form();
            fillNew(e);
            // Nothing of an oversized paste may stay, not even the first 50 characters.
            pasteInto(f.memo_rk, QString(10000, QChar(u'注')));
            EXPECT_EQ(f.memo_rk->toPlainText(), QString());
            EXPECT_EQ(messages(), QStringList{"备注不能超过50个字！"});
            // Exactly the limit: taken in without a message and stored in full.
            pasteInto(f.memo_rk, QString(50, QChar(u'注')));
            f.SBSAVE->click();
        },
        [](TFrmSPXXXX &e) { return e.openForAdd("", "00004", false); });
    EXPECT_EQ(db::scalar("SELECT 备注 FROM spxx WHERE 商品编码 = '690000000001'").toString(), QString(50, QChar(u'注')));

    // A full note replaced whole by one a character longer that begins and ends as it does:
    // the paste is refused and told, and the save keeps the note as it was.
    const qint64 tea = db::scalar("SELECT ID FROM spxx WHERE 商品名称 = '清心绿茶'").toLongLong();
    // 25 A's and 25 B's, just full. The pasted text has an X between them, so seen as a difference
    // from the old note it is one inserted character, even though the whole note was replaced.
    const QString note = QString(25, QChar(u'A')) + QString(25, QChar(u'B'));
    db::exec("UPDATE spxx SET 备注 = ? WHERE ID = ?", {note, tea});
    ui->clear();
    // Shows that the callback really ran; otherwise its checks would be skipped without a failure.
    bool shown = false;
    runEditor(
        [&](TFrmSPXXXX &e) {
            shown = true;
            QPlainTextEdit *memo = e.form().memo_rk;
            EXPECT_EQ(memo->toPlainText(), note);
            memo->setFocus();
            // The paste replaces the whole note, so the old text must come back after the refusal
            // instead of leaving the box empty.
            memo->selectAll();
            pasteInto(memo, QString(25, QChar(u'A')) + "X" + QString(25, QChar(u'B')));
            EXPECT_EQ(memo->toPlainText(), note);
            EXPECT_EQ(messages(), QStringList{"备注不能超过50个字！"});
            QTest::keyClick(memo, Qt::Key_F5);
        },
        [&](TFrmSPXXXX &e) { return e.openForEdit(tea, false); });
    EXPECT_TRUE(shown);
    // The save itself succeeds: the refused paste left a valid note, and it is written back
    // unchanged.
    EXPECT_EQ(messages(), (QStringList{"备注不能超过50个字！", "商品修改成功！"}));
    EXPECT_EQ(db::scalar("SELECT 备注 FROM spxx WHERE ID = ?", {tea}).toString(), note);
}
