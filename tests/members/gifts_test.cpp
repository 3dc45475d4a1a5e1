/*
 * Works the gift registration dialog, the gift list and the gift exchange dialog through their
 * widgets, then compares the notices, the returned values and the rows of zpxx. Windows open
 * inside one another, so the script of an inner window is registered before the click or call that
 * opens it, and it runs while the outer one waits. A script has to leave its window closed, by a
 * successful save or choice or by reject(), or the modal call would not return. The goods and
 * gifts stored in SetUp() are the common starting point for the row numbers and expected lists
 * below.
 */
#include "core/OLEExpExcel.h"
#include "core/startup.h"
#include "goods/USPXX.h"
#include "members/UHYSZ.h"
#include "members/UZP.h"
#include "members/UZPXX.h"
#include "members/Uzpxf.h"
#include "membersfixture.h"
#include "platform/xlsx.h"
#include "support/comboitems.h"
#include "ui_UHYSZ.h"
#include "ui_USPXX.h"
#include "ui_UZP.h"
#include "ui_UZPXX.h"
#include "ui_Uzpxf.h"
#include "widgets/listgrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QTabWidget>

// Starts with goods code G1 in red, blue and green, of which green is not yet a gift. That leaves
// one spec free to register and two to collide with.
class GiftsTest : public MembersTest {
protected:
    void SetUp() override
    {
        MembersTest::SetUp();
        // One goods code with three specs, two of them gifts already.
        for (const char *spec : {"红", "蓝", "绿"})
            db::exec("INSERT INTO spxx (商品大类, 商品名称, 商品规格, 商品编码, 商品内部编码) VALUES ('衣服', '围巾', ?, 'G1', '0100')",
                     {QString::fromUtf8(spec)});
        addGift("衣服", "围巾", "红", "G1", "30");
        addGift("衣服", "围巾", "蓝", "G1", "45");
    }
    // Writes the row directly, past the checks of the dialog, so a test can also store points that
    // the dialog would refuse.
    static void addGift(const QString &category, const QString &name, const QString &spec, const QString &code, const QString &points)
    {
        db::exec("INSERT INTO zpxx (赠品大类, 赠品名称, 赠品规格, 赠品编码, 赠品所需积分) VALUES (?, ?, ?, ?, ?)",
                 {category, name, spec, code, points});
    }
    // Rows come in ID order, joined with '|', so last() is the gift added most recently.
    static QStringList giftRows()
    {
        QStringList out;
        QSqlQuery q = db::exec("SELECT 赠品大类, 赠品名称, 赠品规格, 赠品编码, 赠品所需积分 FROM zpxx ORDER BY ID");
        while (q.next())
            out << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                               q.value(4).toString()}
                       .join('|');
        return out;
    }
    // The click goes to the viewport because an item view receives its mouse events there, and
    // visualRect() is in viewport coordinates. The row counts from 0 in the grid as it is
    // currently filtered.
    static void clickRow(ListGrid *grid, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QRect cell = grid->visualRect(grid->model()->index(row, grid->column("赠品名称")));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, cell.center());
    }
    // The gift dialog worked by `script` whenever it is shown.
    void onGiftDialog(std::function<void(TFrmzpxf &)> script) { whenShown<TFrmzpxf>("TFrmzpxf", std::move(script)); }
};

TEST_F(GiftsTest, AnInternalCodeTypedStoresTheGiftUnderItsGoodsCodeFromTheSettingsTab)
{
    // A purchase of 12 gives the stock figure that the dialog is expected to show.
    db::exec("INSERT INTO ypRk (商品大类, 商品名称, 商品规格, 商品编码, 入库数量) VALUES ('饮料', '清心绿茶', '500ML', '6908221421234', 12)");
    onGiftDialog([](TFrmzpxf &d) {
        const auto &f = d.form();
        EXPECT_EQ(d.windowTitle(), "赠品设置");
        EXPECT_EQ(f.lbl1->text(), "该商品赠送一件需");
        EXPECT_EQ(f.edxfjf->text(), "1");
        type(f.Com_number->lineEdit(), "00002"); // the internal code of the green tea
        // The typed internal code is replaced by the goods code, and the gift is stored under that
        // one.
        EXPECT_EQ(f.Com_number->currentText(), "6908221421234");
        EXPECT_EQ(f.Com_productClass->text(), "饮料");
        EXPECT_EQ(f.Com_product->text(), "清心绿茶");
        EXPECT_EQ(comboItems(f.Com_model), QStringList{"500ML"});
        EXPECT_EQ(f.Labkc->text(), "12"); // purchased, never sold or given
        // Full-width digits and a trailing ideographic stop: the stored points come out as 100.
        retype(f.edxfjf, "１００。");
        // Enter in the points field saves just as the button does.
        QTest::keyClick(f.edxfjf, Qt::Key_Return);
    });
    whenShown<TFrmhysz>("TFrmhysz", [](TFrmhysz &w) {
        const auto &f = w.form();
        EXPECT_EQ(f.pghysz->currentWidget(), f.spskntbsht3);
        EXPECT_EQ(f.DBGridEh4->rowCount(), 2);
        EXPECT_FALSE(f.DBGridEh4->isColumnHidden(f.DBGridEh4->column("赠品所需积分")));
        EXPECT_TRUE(f.DBGridEh4->isColumnHidden(f.DBGridEh4->column("ID")));
        f.btnzpadd->click();
        // The list behind the dialog has reloaded by the time click() returns, so the new gift is
        // already counted.
        EXPECT_EQ(f.DBGridEh4->rowCount(), 3);
    });
    TFrmhysz::openGifts(true);
    EXPECT_EQ(messages(), QStringList{"赠品增加成功！"});
    EXPECT_EQ(giftRows().last(), "饮料|清心绿茶|500ML|6908221421234|100");
}

TEST_F(GiftsTest, ARegisteredSpecIsRefusedAndTheDialogStaysOpenForAnother)
{
    onGiftDialog([this](TFrmzpxf &d) {
        const auto &f = d.form();
        type(f.Com_number->lineEdit(), "G1");
        // All specs of the goods code are offered, including those already registered; the
        // duplicate is only caught on saving.
        EXPECT_EQ(comboItems(f.Com_model), QStringList({"红", "蓝", "绿"}));
        // G1 has goods records but no purchase, so its stock is 0 and shown in red. That does not
        // prevent registering it.
        EXPECT_EQ(f.Labkc->text(), "0");
        EXPECT_TRUE(f.Labkc->styleSheet().contains("red"));
        f.Com_model->setCurrentText("蓝");
        f.Button_in->click();
        EXPECT_EQ(messages(), QStringList{"该赠品积分设置已经登记"});
        EXPECT_EQ(ui->shown.last().caption, startup::programTitle()); // a plain notice
        EXPECT_TRUE(d.isVisible());
        // A second stop cannot be typed, but a pasted text may hold one.
        f.edxfjf->setText("1.2.3");
        f.Com_model->setCurrentText("绿");
        // Green is free, so the points are the only thing left to refuse.
        f.Button_in->click();
        EXPECT_EQ(messages().last(), "赠品所需积分输入有误,应为数字！");
        retype(f.edxfjf, "60");
        f.Button_in->click();
    });
    // The result tells whether a gift was stored in the end; the two refusals before it do not
    // matter.
    EXPECT_TRUE(TFrmzpxf::addGift(false));
    EXPECT_EQ(giftRows(), QStringList({"衣服|围巾|红|G1|30", "衣服|围巾|蓝|G1|45", "衣服|围巾|绿|G1|60"}));

    // No goods found: nothing to register.
    ui->clear();
    onGiftDialog([](TFrmzpxf &d) {
        type(d.form().Com_number->lineEdit(), "NOSUCH");
        // The code matches no goods, so the save is refused and the dialog stays open until
        // reject().
        d.form().Button_in->click();
        d.reject();
    });
    EXPECT_FALSE(TFrmzpxf::addGift(false));
    EXPECT_EQ(messages(), QStringList{"尚未输入或选中商品！"});
}

// A paste gets a minus past the points field's keys: a gift of negative points would pay the
// member for taking it.
TEST_F(GiftsTest, PastedPointsBelowZeroOrBlankAreRefused)
{
    // Pasted text and the refusal it must bring; an empty refusal means the gift is stored. The
    // last one mixes full-width digits with an ideographic stop and is stored as 12.5.
    const std::pair<QString, QString> cases[] = {
        {"-100", "赠品所需积分输入有误,应为数字！"},
        {" ", "赠品所需积分输入有误,应为数字！"},
        {"１２。5", ""},
    };
    for (const auto &[pasted, refusal] : cases) {
        SCOPED_TRACE(pasted.toStdString());
        // The instance of the recorder serves all three cases, and each compares the whole list of
        // notices.
        ui->clear();
        onGiftDialog([&pasted](TFrmzpxf &d) {
            type(d.form().Com_number->lineEdit(), "G1");
            d.form().Com_model->setCurrentText("绿");
            paste(d.form().edxfjf, pasted);
            d.form().Button_in->click();
            // An accepted save has already closed the dialog; only a refused one still has to be
            // closed.
            if (d.isVisible())
                d.reject();
        });
        EXPECT_EQ(TFrmzpxf::addGift(false), refusal.isEmpty());
        EXPECT_EQ(messages(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
    }
    // Just one green row, with 12.5: the two refused attempts stored nothing.
    EXPECT_EQ(giftRows(), QStringList({"衣服|围巾|红|G1|30", "衣服|围巾|蓝|G1|45", "衣服|围巾|绿|G1|12.5"}));
}

TEST_F(GiftsTest, AnEditChecksForDuplicatesOnlyWhenCodeOrSpecChangedAndNeverAgainstItself)
{
    // Edits address the gift by its row ID, so it is read before anything is changed.
    const qint64 red = value("SELECT ID FROM zpxx WHERE 赠品规格 = '红'").toLongLong();
    // Unchanged: stored without a word. Points only: stored.
    onGiftDialog([](TFrmzpxf &d) {
        EXPECT_EQ(d.form().Com_model->currentText(), "红"); // its own spec among the code's three
        EXPECT_EQ(d.form().edxfjf->text(), "30");
        EXPECT_EQ(d.form().lbl1->text(), "该赠品赠送一件需");
        d.form().Button_in->click();
    });
    // The text passed in is what the dialog shows in front of the points field, as the script
    // checks.
    EXPECT_TRUE(TFrmzpxf::editGift(red, "该赠品赠送一件需", false));
    onGiftDialog([](TFrmzpxf &d) {
        retype(d.form().edxfjf, "35");
        d.form().Button_in->click();
    });
    EXPECT_TRUE(TFrmzpxf::editGift(red, "该赠品赠送一件需", false));
    // Covers both showings: neither the unchanged save nor the change of points raised the
    // duplicate notice, although code and spec are registered by this very gift.
    EXPECT_TRUE(messages().isEmpty());
    // Onto a spec registered by another gift: refused.
    onGiftDialog([](TFrmzpxf &d) {
        d.form().Com_model->setCurrentText("蓝");
        d.form().Button_in->click();
        d.reject();
    });
    EXPECT_FALSE(TFrmzpxf::editGift(red, "该赠品赠送一件需", false));
    EXPECT_EQ(messages(), QStringList{"该赠品积分设置已经登记"});
    // Red keeps the 35 of the second save, and the refused move to blue changed neither row.
    EXPECT_EQ(giftRows(), QStringList({"衣服|围巾|红|G1|35", "衣服|围巾|蓝|G1|45"}));
}

// The gift list window's own edit: an unchanged save ends with the duplicate notice and
// stores nothing; a code and spec of another gift is refused; a change of points is stored.
TEST_F(GiftsTest, TheGiftListRefusesAnUnchangedSaveAsRegisteredUnderTheProgramsTitle)
{
    // The trigger adds a row for every updated gift. An update that writes the same values back
    // would not show in giftRows(), but it is counted here.
    db::exec("CREATE TEMP TABLE writes (n)");
    db::exec("CREATE TEMP TRIGGER counted AFTER UPDATE ON zpxx BEGIN INSERT INTO writes VALUES (1); END");
    // The same script serves both showings; this tells them apart.
    int opened = 0;
    onGiftDialog([&](TFrmzpxf &d) {
        const auto &f = d.form();
        EXPECT_EQ(f.lbl1->text(), "该商品赠送一件需");
        EXPECT_EQ(f.Com_model->currentText(), "红");
        if (++opened == 1) {
            f.Button_in->click(); // as it stands
            // The unchanged save closes the dialog although it gives the notice. Compare the
            // second showing, where another gift's spec keeps it open.
            EXPECT_FALSE(d.isVisible());
            return;
        }
        f.Com_model->setCurrentText("蓝");
        f.Button_in->click();
        EXPECT_TRUE(d.isVisible()); // a code and spec to put right
        // Back on its own spec, but now with 35 points instead of 30. The changed points make this
        // a real edit, so it is stored without a further notice.
        f.Com_model->setCurrentText("红");
        retype(f.edxfjf, "35");
        f.Button_in->click();
    });
    whenShown<Tfrmzpxx>("Tfrmzpxx", [&](Tfrmzpxx &w) {
        clickRow(w.form().DBGridEh4, 0);
        w.form().btnzpedit->click();
        // Checked between the two edits, while the unchanged save is the only one that has run.
        EXPECT_EQ(value("SELECT count(*) FROM writes").toInt(), 0);
        EXPECT_EQ(messages(), QStringList{"该赠品积分设置已经登记"});
        EXPECT_EQ(ui->shown.last().caption, startup::programTitle());
        // No new click on the row: the selection is still on red, which the dialog script confirms
        // through the spec.
        w.form().btnzpedit->click();
        w.reject();
    });
    Tfrmzpxx::open(false, false);
    EXPECT_EQ(opened, 2);
    // One notice from the unchanged save, one from the attempt to switch to blue.
    EXPECT_EQ(messages(), QStringList({"该赠品积分设置已经登记", "该赠品积分设置已经登记"}));
    EXPECT_EQ(giftRows(), QStringList({"衣服|围巾|红|G1|35", "衣服|围巾|蓝|G1|45"}));
}

TEST_F(GiftsTest, TheCodeListOffersRegisteredGoodsAndNeverTakesItsItemForACode)
{
    // Stands in for the goods list: it searches, selects the first hit, presses the choose button
    // and hands back the dialog's own result.
    ui->dialogs["FrmSPXX"] = [](QDialog &d) {
        auto &list = static_cast<TFrmSPXX &>(d);
        ListGrid *grid = list.form().DBGridEh7;
        list.listSearch("休闲运动裤");
        const QRect cell = grid->visualRect(grid->model()->index(0, grid->column("商品名称")));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        list.form().BtnSelSP->click();
        return d.result();
    };
    onGiftDialog([this](TFrmzpxf &d) {
        const auto &f = d.form();
        // A real code has to be in the field first, so that the refused entry below has something
        // to return to.
        type(f.Com_number->lineEdit(), "G1");
        // Selecting an entry puts its caption into the edit field, as a user's choice would. The
        // signal is then emitted by hand, because Qt does not send activated() for a change made
        // in code.
        f.Com_number->setCurrentIndex(0); // "-----新添赠品----" without the right to add goods
        Q_EMIT f.Com_number->activated(0);
        EXPECT_EQ(messages(), QStringList{"对不起，您无此权限"});
        // The refusal puts the former code back; the caption must not remain there and be taken
        // for a code.
        EXPECT_EQ(f.Com_number->currentText(), "G1");
        EXPECT_EQ(f.Com_product->text(), "围巾");

        f.Com_number->setCurrentIndex(1); // "---选择已登记赠品--"
        Q_EMIT f.Com_number->activated(1);
        EXPECT_EQ(f.Com_number->currentText(), "6802149891462");
        EXPECT_EQ(f.Com_product->text(), "休闲运动裤");
        f.Button_in->click();
    });
    EXPECT_TRUE(TFrmzpxf::addGift(false));
    // Only the second entry led to the goods list; the first was refused for want of the right.
    EXPECT_EQ(dialogsShown("FrmSPXX"), 1);
    // The points were not touched, so the 1 that the dialog starts with is stored.
    EXPECT_EQ(giftRows().last(), "衣服|休闲运动裤|白|6802149891462|1");
}

TEST_F(GiftsTest, TheGiftListPicksSearchesDeletesExportsAndPrints)
{
    // A third gift, last in ID order: rows 0, 1 and 2 are red, blue and tea.
    addGift("饮料", "清心绿茶", "500ML", "6908221421234", "8");
    whenShown<Tfrmzpxx>("Tfrmzpxx", [this](Tfrmzpxx &w) {
        const auto &f = w.form();
        // Opened to pick a gift, the window hides adding and exporting.
        EXPECT_FALSE(f.btnzpadd->isVisible());
        EXPECT_FALSE(f.Btn_ExcelRK->isVisible());
        // Part of a name is enough to find the tea.
        type(f.edsp, "绿茶");
        ASSERT_EQ(f.DBGridEh4->rowCount(), 1);
        type(f.edsp, "x");
        EXPECT_EQ(f.DBGridEh4->rowCount(), 0);
        // With no row to choose, the button gives a notice and the window stays open for another
        // search.
        f.Btnxzhy->click();
        EXPECT_EQ(messages(), QStringList{"你尚未在下表中选择某一赠品。"});
        // G1 matches red and blue, so row 1 of the filtered grid is blue.
        retype(f.edsp, "G1");
        clickRow(f.DBGridEh4, 1);
        f.Btnxzhy->click();
    });
    const auto pick = Tfrmzpxx::open(true, false);
    ASSERT_TRUE(pick);
    EXPECT_EQ(QStringList({pick->code, pick->spec, pick->points}), QStringList({"G1", "蓝", "45"}));

    // The next showing starts without a choice: closing gives nothing.
    whenShown<Tfrmzpxx>("Tfrmzpxx", [](Tfrmzpxx &w) {
        // The previous showing picked G1, and the window is a shared instance, so the choice has
        // to be cleared on opening. Otherwise closing would hand out the old gift.
        EXPECT_TRUE(w.PickedGiftCode.isEmpty());
        w.form().SBCANCEL->click();
    });
    EXPECT_FALSE(Tfrmzpxx::open(true, false));
    EXPECT_TRUE(Tfrmzpxx::instance().PickedGiftCode.isEmpty());

    QStringList opened;
    // Catches the path of the exported workbook instead of opening it.
    TOLEExcel::setOpener([&](const QString &path) {
        opened << path;
        return true;
    });
    // The answer to the question before deleting. It must be queued now, as the question comes up
    // inside the modal window.
    ui->answers.enqueue(true);
    whenShown<Tfrmzpxx>("Tfrmzpxx", [](Tfrmzpxx &w) {
        const auto &f = w.form();
        EXPECT_TRUE(f.btnzpdel->isVisible());
        clickRow(f.DBGridEh4, 0);
        // Ctrl adds the third row to the first, so red and tea are deleted and blue between them
        // remains.
        clickRow(f.DBGridEh4, 2, Qt::ControlModifier);
        f.btnzpdel->click();
        EXPECT_EQ(f.DBGridEh4->rowCount(), 1);
        // Exported after the deletion, so the workbook holds blue as its only gift.
        f.Btn_ExcelRK->click();
        f.btnprintzp->click();
        w.reject();
    });
    // Has to be set before open(), because the preview appears while the list is still running.
    ui->reject("PrintPreview");
    Tfrmzpxx::open(false, false);
    // The opener is set on the class and holds a reference to the local list, so it must not
    // outlive this test.
    TOLEExcel::setOpener({});
    EXPECT_TRUE(ui->texts().contains("您确定要删除选中的这2条记录吗？！"));
    EXPECT_EQ(giftRows(), QStringList{"衣服|围巾|蓝|G1|45"});
    ASSERT_EQ(opened.size(), 1);
    const auto sheet = xlsx::readFirstSheet(opened.first());
    ASSERT_TRUE(sheet);
    // Arguments are row and column, from 0: the title is in row 0, the headings in row 2 and the
    // first gift in row 3. Without the ID column the points are in column 4.
    EXPECT_EQ(sheet->text(0, 1), "赠品记录");
    EXPECT_EQ(sheet->text(2, 0), "赠品大类"); // no ID column
    EXPECT_EQ(sheet->text(3, 4), "45");
    // The print preview came last, after the deletion and the export.
    EXPECT_TRUE(ui->shown.last().caption.contains("赠品清单"));
}

// ---- the gift exchange dialog ------------------------------------------------------------

class ExchangeDialogTest : public GiftsTest {
protected:
    // Opens the dialog with a preset operator. The result is empty when the script closes the
    // dialog without a valid OK.
    std::optional<TFrmZP::Exchange> exchange(const std::function<void(TFrmZP &)> &script)
    {
        whenShown<TFrmZP>("TFrmZP", script);
        TFrmZP::Preset p;
        p.operatorName = "小王";
        return TFrmZP::open(p);
    }
};

TEST_F(ExchangeDialogTest, OkNeedsARegisteredGiftAndAQuantityAboveZero)
{
    addGift("衣服", "手套", "黑", "G9", "-100"); // stored before gifts were checked
    const QString wrongQuantity = "赠送数量输入有误,应为大于0且不超过99999的数字！";
    // The quantity is pasted: a paste, or a scanner, gets past the key filter.
    const std::tuple<QString, QString, QString, QString> cases[] = {
        {"", "", "1", "请选择要赠送给客户的赠品！"},
        {"6908221421234", "", "1", "您输入的赠品编码尚未登记为赠品，请重新输入或查找赠品！"},
        {"G1", "绿", "1", "您输入的赠品编码尚未登记为赠品，请重新输入或查找赠品！"},
        {"G9", "黑", "1", "赠品所需积分输入有误,应为数字！"},
        {"G1", "蓝", "0", wrongQuantity},
        {"G1", "蓝", "", wrongQuantity},
        {"G1", "蓝", "-5", wrongQuantity},
        {"G1", "蓝", "2件", wrongQuantity},
        {"G1", "蓝", "6901234567890", wrongQuantity}, // a bar code scanned into the quantity
        {"G1", "蓝", "100000", wrongQuantity},
    };
    for (const auto &[code, spec, quantity, message] : cases) {
        ui->clear();
        const auto result = exchange([&](TFrmZP &d) {
            const auto &f = d.form();
            // The code is set first, since it decides which specs the dialog offers; the spec is
            // chosen after it.
            f.com_number->setText(code);
            if (!spec.isEmpty())
                f.Com_model->setCurrentText(spec);
            paste(f.SLZS, quantity);
            // Enter in the quantity field acts as OK, so each case goes through the checks.
            QTest::keyClick(f.SLZS, Qt::Key_Return);
            EXPECT_TRUE(d.isVisible());
            d.reject();
        });
        EXPECT_FALSE(result) << code.toStdString();
        // Exactly one notice: the first failed check ends the attempt.
        EXPECT_EQ(messages(), QStringList{message}) << code.toStdString() << spec.toStdString();
    }

    const auto result = exchange([](TFrmZP &d) {
        const auto &f = d.form();
        EXPECT_EQ(f.jbr->currentText(), "小王");
        EXPECT_EQ(f.DateZS->date(), QDate(2026, 12, 12));
        type(f.com_number, "G1");
        // Green is missing here. This dialog offers only specs registered as gifts, while the
        // registration dialog lists all specs of the goods.
        EXPECT_EQ(comboItems(f.Com_model), QStringList({"红", "蓝"}));
        EXPECT_EQ(f.edxfjf->text(), "30");
        // No activated() is needed: the points follow a change of the index made in code as well.
        f.Com_model->setCurrentIndex(1);
        EXPECT_EQ(f.edxfjf->text(), "45"); // the second spec's own points
        EXPECT_EQ(f.Com_product->text(), "围巾");
        // The full-width digit is accepted and arrives in the result as 2.0.
        retype(f.SLZS, "２");
        // The blanks around the note are cut off in the result.
        f.MEMOZS->setText(" 生日 ");
        f.SBOK->click();
    });
    ASSERT_TRUE(result);
    EXPECT_EQ(QStringList({result->code, result->category, result->name, result->spec, result->handler, result->note}),
              QStringList({"G1", "衣服", "围巾", "蓝", "小王", "生日"}));
    EXPECT_EQ(result->quantity, 2.0);
    // Points for one piece, not for the whole exchange: with quantity 2 this is still 45 and not
    // 90.
    EXPECT_EQ(result->points, 45.0);
}

TEST_F(ExchangeDialogTest, AGiftChosenInTheListFillsCodeSpecAndPoints)
{
    // The list is opened twice from the same dialog, once to choose and once to close without
    // choosing.
    int listed = 0;
    whenShown<Tfrmzpxx>("Tfrmzpxx", [&](Tfrmzpxx &w) {
        EXPECT_TRUE(w.PickMode);
        if (++listed == 1) {
            clickRow(w.form().DBGridEh4, 1);
            w.form().Btnxzhy->click();
        } else {
            w.reject(); // closed without a choice: the code stays as it is
        }
    });
    const auto result = exchange([](TFrmZP &d) {
        const auto &f = d.form();
        f.BTNFINDHY->click();
        EXPECT_EQ(f.com_number->text(), "G1");
        EXPECT_EQ(f.Com_model->currentText(), "蓝");
        EXPECT_EQ(f.edxfjf->text(), "45");
        EXPECT_TRUE(f.Labkc->styleSheet().contains("red"));
        // The second visit ends in reject(), so the choice of the first has to survive it.
        f.BTNFINDHY->click();
        EXPECT_EQ(f.Com_model->currentText(), "蓝");
        // No quantity was entered, so the one the dialog starts with passes the check.
        f.SBOK->click();
    });
    ASSERT_TRUE(result);
    EXPECT_EQ(result->spec, "蓝");
    EXPECT_EQ(listed, 2);
}
