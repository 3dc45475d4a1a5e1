/*
 * Drives the member settings window and the goods dialog it opens, then checks what ends up in the
 * ini file and in the spxx table. Scripts are registered before the window or dialog they work is
 * opened, so a script for the goods dialog is set up inside the settings script, just before the
 * button click. Two columns of spxx decide which list a goods item is in: 每件积分 for special goods,
 * where NULL means ordinary and 0 does not, and 折扣率 for fixed prices.
 */
#include "members/UHYSZ.h"
#include "members/Uxfspjf.h"
#include "membersfixture.h"
#include "platform/settings.h"
#include "ui_UHYSZ.h"
#include "ui_Uxfspjf.h"
#include "widgets/listgrid.h"

#include <QCheckBox>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

// The names are sorted, so comparisons don't depend on the grid's row order. Expected lists must
// be written in QString order, by character code: 休闲运动裤, 清心绿茶, 青山老窖.
QStringList goods(const ListGrid *grid)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << grid->value(r, "商品名称").toString();
    out.sort();
    return out;
}

// Gives -1 when the name is not listed. Rows are looked up again before each click, since a search
// or a move between the lists can shift them.
int rowOf(const ListGrid *grid, const QString &name)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->value(r, "商品名称").toString() == name)
            return r;
    return -1;
}

// Clicks the 商品名称 cell of a row that must exist. With ControlModifier the row joins the selection
// instead of replacing it.
void clickRow(ListGrid *grid, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QRect cell = grid->visualRect(grid->model()->index(row, grid->column("商品名称")));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, cell.center());
}

}

class PointsRulesTest : public MembersTest {
protected:
    // Returns the dialog result: Accepted after a save, Rejected when the window is left without
    // one.
    int settings(const std::function<void(TFrmhysz &)> &script)
    {
        whenShown<TFrmhysz>("TFrmhysz", script);
        return TFrmhysz::openSettings(true, true);
    }
    void fixedPriceTab(const std::function<void(TFrmhysz &)> &script)
    {
        settings([script](TFrmhysz &w) {
            w.form().pghysz->setCurrentWidget(w.form().SPGDJGXS);
            script(w);
        });
    }
    // A column name can't be bound in SQL, so it is joined into the text and must be a literal of
    // the test; the goods name is bound.
    static QVariant goodsValue(const QString &column, const QString &name)
    {
        return value("SELECT " + column + " FROM spxx WHERE 商品名称 = ?", {name});
    }
};

TEST_F(PointsRulesTest, TheRulesStartFromTheirDefaultsAndAreAllWrittenBesideTheProgram)
{
    // The window is opened from an empty working directory, to prove that the ini file is not
    // looked up or created there.
    QTemporaryDir elsewhere;
    const QString home = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path())); // no filename.ini in the working directory
    const int result = settings([](TFrmhysz &w) {
        const auto &f = w.form();
        EXPECT_TRUE(f.ckmxfjf->isChecked());
        EXPECT_EQ(f.edmxfjf->text(), "2");
        EXPECT_FALSE(f.ckjsrjf->isChecked());
        EXPECT_FALSE(f.ckhyjsr->isChecked());
        EXPECT_TRUE(f.edjsrjf->text().isEmpty());
        EXPECT_TRUE(f.edhyjsr->text().isEmpty());
        // Switching the rule off disables its box but keeps the number: 0 is written for the check
        // box and still 2 for the amount.
        f.ckmxfjf->click();
        EXPECT_FALSE(f.edmxfjf->isEnabled());
        f.ckjsrjf->click();
        type(f.edjsrjf, "１０"); // full-width digits as an input method types them
        f.btnbc->click();
    });
    // The working directory is shared by the whole process, so it is put back before anything else
    // is checked and before the temporary directory is removed.
    QDir::setCurrent(home);
    EXPECT_EQ(result, QDialog::Accepted);
    const IniFile ini;
    EXPECT_EQ(ini.readString("hyjf", "ckmxfjf"), "0");
    EXPECT_EQ(ini.readString("hyjf", "edmxfjf"), "2");
    EXPECT_EQ(ini.readString("hyjf", "ckjsrjf"), "1");
    EXPECT_EQ(ini.readString("hyjf", "edjsrjf"), "10");
    EXPECT_EQ(ini.readString("hyjf", "ckhyjsr"), "0");
    EXPECT_EQ(ini.readString("hyjf", "edhyjsr"), "0"); // empty: no introducer share
    EXPECT_FALSE(QFile::exists(elsewhere.filePath("filename.ini")));

    // Shown again, the window reads them back.
    settings([](TFrmhysz &w) {
        EXPECT_FALSE(w.form().ckmxfjf->isChecked());
        EXPECT_FALSE(w.form().edmxfjf->isEnabled());
        EXPECT_EQ(w.form().edjsrjf->text(), "10");
        w.form().But_findcancel->click();
    });
}

TEST_F(PointsRulesTest, ARuleThatIsNoNumberIsRefusedAndNothingIsWritten)
{
    const std::pair<const char *, const char *> cases[] = {
        {"edmxfjf", "每消费金额输入有误,应为数字！"},
        {"edjsrjf", "介绍人奖励积分输入有误,应为数字！"},
        {"edhyjsr", "介绍人奖励积分所需积分输入有误,应为数字！"},
    };
    // Three boxes with two bad values each make six runs, each in a newly opened window.
    for (const auto &[field, message] : cases)
        for (const char *pasted : {"1.2.3", "-2"}) { // keys would not let either in
            ui->clear();
            // The init capture is needed because a lambda can't capture a structured binding by
            // name before C++20.
            const int result = settings([field = field, pasted](TFrmhysz &w) {
                // The other boxes get a valid 1, so the one message expected can only come from
                // the box under test.
                for (QLineEdit *e : {w.form().edmxfjf, w.form().edjsrjf, w.form().edhyjsr})
                    e->setText("1");
                // The strings in cases are the object names of the boxes, which is how findChild
                // reaches them.
                paste(w.findChild<QLineEdit *>(field), pasted);
                w.form().btnbc->click();
                EXPECT_TRUE(w.isVisible());
            });
            // The script ends with the window still open after the refusal, and that counts as
            // leaving it without saving.
            EXPECT_EQ(result, QDialog::Rejected);
            EXPECT_EQ(messages(), QStringList{message}) << field << " " << pasted;
            // ckmxfjf belongs to a rule that is valid in some of the runs, so its absence shows
            // that no part of the rules is saved when one is refused.
            EXPECT_FALSE(IniFile().hasKey("hyjf", "ckmxfjf"));
        }
}

TEST_F(PointsRulesTest, SpecialGoodsEarnPointsPerPieceUntilTheyAreReturnedToOrdinaryGoods)
{
    // 0 is stored on purpose: a test for a value above zero, instead of for NULL, would put this
    // item among the ordinary goods.
    db::exec("UPDATE spxx SET 每件积分 = 0 WHERE 商品名称 = '运动上衣'");
    settings([this](TFrmhysz &w) {
        ListGrid *all = w.form().DBGridEh2;
        ListGrid *special = w.form().DBGridEh3;
        EXPECT_EQ(goods(all), QStringList({"休闲运动裤", "清心绿茶", "青山老窖"}));
        EXPECT_EQ(goods(special), QStringList{"运动上衣"}); // 0 points per piece is special too
        EXPECT_TRUE(all->isColumnHidden(all->column("每件积分")));

        // The search filters both lists at once: 6908 begins the code of 清心绿茶, and the special
        // list becomes empty because 运动上衣 does not match.
        type(w.form().Edbh, "6908"); // part of a goods code
        EXPECT_EQ(goods(all), QStringList{"清心绿茶"});
        EXPECT_TRUE(goods(special).isEmpty());
        w.form().Edbh->clear();

        clickRow(all, rowOf(all, "青山老窖"));
        whenShown<TFrmxfspjf>("TFrmxfspjf", [](TFrmxfspjf &d) {
            EXPECT_EQ(d.windowTitle(), "特殊商品积分设置");
            EXPECT_EQ(d.form().edspmc->text(), "青山老窖");
            EXPECT_EQ(d.form().edxfjf->text(), "1");
            // setText passes the key filter, so the check made by the OK button has to refuse abc
            // and keep the dialog open for the 5.
            d.form().edxfjf->setText("abc");
            d.form().Button_in->click();
            EXPECT_TRUE(d.isVisible());
            retype(d.form().edxfjf, "5");
            d.form().Button_in->click();
        });
        w.form().btnadd->click();
        EXPECT_EQ(goods(special), QStringList({"运动上衣", "青山老窖"}));

        // Changing the points shows the goods' own points.
        clickRow(special, rowOf(special, "青山老窖"));
        // Adding is off while a special item is selected, since it already has its points.
        EXPECT_FALSE(w.form().btnadd->isEnabled());
        whenShown<TFrmxfspjf>("TFrmxfspjf", [](TFrmxfspjf &d) {
            EXPECT_EQ(d.form().edxfjf->text(), "5");
            retype(d.form().edxfjf, "8");
            d.form().Button_in->click();
        });
        w.form().btnedit->click();

        // The plain click starts a new selection and the Ctrl click extends it, which gives the 2
        // in the question checked below.
        clickRow(special, rowOf(special, "青山老窖"));
        clickRow(special, rowOf(special, "运动上衣"), Qt::ControlModifier);
        // The answer must be queued before the click, because the question is asked while the
        // click is handled.
        ui->answers.enqueue(true);
        w.form().btndel->click();
        EXPECT_TRUE(goods(special).isEmpty());
    });
    EXPECT_EQ(messages(), QStringList{"每件积分输入有误,应为数字！"});
    EXPECT_TRUE(ui->texts().contains("您确定要删除选中的这2条记录吗？！"));
    // Returned goods hold NULL again. A 0 would leave them in the special list, as 运动上衣 showed at
    // the start.
    EXPECT_TRUE(goodsValue("每件积分", "青山老窖").isNull());
    EXPECT_TRUE(goodsValue("每件积分", "运动上衣").isNull());
}

TEST_F(PointsRulesTest, FixedPriceGoodsAreMarkedWithOneAndUnmarkedWithZero)
{
    // Only a rate of 1 marks a fixed price, so an item with 0.5 must stay out of that list.
    db::exec("UPDATE spxx SET 折扣率 = 0.5 WHERE 商品名称 = '清心绿茶'");
    fixedPriceTab([this](TFrmhysz &w) {
        ListGrid *all = w.form().DBGridEh6;
        ListGrid *fixed = w.form().DBGridEh5;
        EXPECT_EQ(all->rowCount(), 4); // 0.5 is an ordinary discount
        EXPECT_EQ(fixed->rowCount(), 0);
        EXPECT_TRUE(all->isColumnHidden(all->column("折扣率")));
        clickRow(all, rowOf(all, "清心绿茶"));
        whenShown<TFrmxfspjf>("TFrmxfspjf", [](TFrmxfspjf &d) {
            // The dialog serves points and prices alike; for a price, the points panel is hidden
            // and the box starts from the current price.
            EXPECT_FALSE(d.form().PLJF->isVisible());
            EXPECT_EQ(d.form().EDXSJG->text(), "3");
            retype(d.form().EDXSJG, "2.5");
            QTest::keyClick(d.form().EDXSJG, Qt::Key_Return);
        });
        w.form().BTNADDGDJ->click();
        EXPECT_EQ(goods(fixed), QStringList{"清心绿茶"});
        // Removal stays off until a row of the fixed list is selected, even though the list now
        // has one.
        EXPECT_FALSE(w.form().btndelgdjg->isEnabled());

        clickRow(fixed, 0);
        ui->answers.enqueue(true);
        w.form().btndelgdjg->click();
        EXPECT_EQ(fixed->rowCount(), 0);
    });
    // Unmarking keeps the new price of 2.5 and sets the rate to 0; the earlier 0.5 does not come
    // back.
    EXPECT_EQ(goodsValue("销售单价", "清心绿茶").toDouble(), 2.5);
    EXPECT_EQ(goodsValue("折扣率", "清心绿茶").toDouble(), 0.0);
    EXPECT_FALSE(goodsValue("折扣率", "清心绿茶").isNull());
    EXPECT_EQ(ui->texts().last(), "您确定要删除这条记录吗？！");
}

// The goods dialog of both tabs checks what a paste brought before it hands a value back.
TEST_F(PointsRulesTest, TheGoodsDialogRefusesAPastedPointsOrPriceBelowZeroOrBlank)
{
    const goodsrules::GoodsKey tea{"饮料", "清心绿茶", "500ML", "6908221421234"};
    struct Case {
        bool price; // the fixed-price panel, else the points panel
        QString pasted;
        QString refusal; // empty: taken
    };
    // Both panels share one table. A full-width ５ is taken as 5 and a price of 0 is allowed, while
    // a blank, a negative number or a fifth decimal is refused, each with the message of its own
    // panel.
    const Case cases[] = {
        {false, "-5", "每件积分输入有误,应为数字！"},
        {false, " ", "每件积分输入有误,应为数字！"},
        {false, "５", ""},
        {false, "0.00001", "每件积分最多只能有4位小数！"}, // no points the books keep
        {true, "-2.5", "销售单价输入有误,应为数字！"},
        {true, "", "销售单价输入有误,应为数字！"},
        {true, "12.34567", "销售单价最多只能有4位小数！"},
        {true, "0", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pasted.toStdString());
        ui->clear();
        // A refused value leaves the dialog open, so the script rejects it and the ask function
        // returns no value. An accepted one has already closed it.
        whenShown<TFrmxfspjf>("TFrmxfspjf", [&c](TFrmxfspjf &d) {
            paste(c.price ? d.form().EDXSJG : d.form().edxfjf, c.pasted);
            d.form().Button_in->click();
            if (d.isVisible())
                d.reject();
        });
        const std::optional<double> taken = c.price ? TFrmxfspjf::askPrice(tea, 3) : TFrmxfspjf::askPoints(tea, 1.0);
        EXPECT_EQ(taken.has_value(), c.refusal.isEmpty());
        EXPECT_EQ(messages(), c.refusal.isEmpty() ? QStringList() : QStringList{c.refusal});
        // Just two cases are taken, the price 0 and the points ５, so the panel alone tells which
        // number to expect.
        if (taken)
            EXPECT_EQ(*taken, c.price ? 0.0 : 5.0);
    }
}

// The points a special goods item holds are shown in plain digits, in the list and in the box,
// and go back as stored when 修改 leaves them as shown; points beyond what a box takes (an older
// file) are named with where they are mended, and are taken once mended.
TEST_F(PointsRulesTest, StoredPointsPerPieceAreSavedBackAsStoredOrToldWhereToMendThem)
{
    db::exec("UPDATE spxx SET 每件积分 = 0.00001 WHERE 商品名称 = '运动上衣'");
    db::exec("UPDATE spxx SET 每件积分 = 100000000 WHERE 商品名称 = '青山老窖'");
    // Counts the dialogs that really opened; without it, a script that never ran would take its
    // checks with it unnoticed.
    int edits = 0;
    settings([&](TFrmhysz &w) {
        ListGrid *special = w.form().DBGridEh3;
        // Reads the text the cell displays, not the stored number, since the point is that 0.00001
        // must not appear as 1e-05.
        const auto shown = [special](const QString &name) {
            return special->model()->index(rowOf(special, name), special->column("每件积分")).data().toString();
        };
        EXPECT_EQ(shown("运动上衣"), "0.00001");
        EXPECT_EQ(shown("青山老窖"), "100000000");

        clickRow(special, rowOf(special, "运动上衣"));
        whenShown<TFrmxfspjf>("TFrmxfspjf", [&edits](TFrmxfspjf &d) {
            ++edits;
            EXPECT_EQ(d.form().edxfjf->text(), "0.00001");
            QTest::mouseClick(d.form().Button_in, Qt::LeftButton);
        });
        w.form().btnedit->click();

        clickRow(special, rowOf(special, "青山老窖"));
        whenShown<TFrmxfspjf>("TFrmxfspjf", [&edits](TFrmxfspjf &d) {
            ++edits;
            EXPECT_EQ(d.form().edxfjf->text(), "100000000");
            // Confirming without a change is refused here, because the stored 100000000 is above
            // the limit of 99999999.99. The table is read while the dialog is still open, to show
            // that the refusal wrote nothing.
            d.form().Button_in->click();
            EXPECT_TRUE(d.isVisible());
            EXPECT_TRUE(d.form().edxfjf->hasFocus());
            EXPECT_EQ(goodsValue("每件积分", "青山老窖").toDouble(), 100000000.0);
            retype(d.form().edxfjf, "99999999");
            d.form().Button_in->click();
        });
        w.form().btnedit->click();
    });
    EXPECT_EQ(edits, 2);
    EXPECT_EQ(messages(), QStringList{"该商品的每件积分100000000超过99999999.99，请改正后再保存！"});
    // 0.00001 has more than the 4 decimals a new entry may have, yet it is saved back without a
    // message because the box was left as shown.
    EXPECT_EQ(goodsValue("每件积分", "运动上衣").toDouble(), 0.00001);
    EXPECT_EQ(goodsValue("每件积分", "青山老窖").toDouble(), 99999999.0);
}
