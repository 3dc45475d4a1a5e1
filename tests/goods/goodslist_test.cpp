/*
 * Works the goods list window with mouse clicks and key strokes, both as a picker that hands back
 * one item and as the catalogue where goods are added, edited, deleted and printed as labels. A
 * test passes a script to pick() or catalogue(). These go through run(), which registers the
 * script as the handler of the "FrmSPXX" dialog and then opens the window, so the script runs
 * while the list is shown and has to close it itself. Expected answers and handlers for nested
 * dialogs must be set before the step that opens them. The list and the label preview are shared
 * instances, so what one showing leaves behind can reach the next.
 */
#include "core/Udjdy.h"
#include "goods/USPXX.h"
#include "goods/dbtree.h"
#include "goodsfixture.h"
#include "support/events.h"
#include "support/typing.h"
#include "ui_USPXX.h"
#include "ui_dbtree.h"
#include "widgets/instances.h"
#include "widgets/listgrid.h"
#include "support/templates.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Clicks a row of the grid as the operator does (Ctrl adds it to the selection).
void clickRow(ListGrid *grid, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // visualRect() answers in viewport coordinates, so the click goes to the viewport and not to
    // the grid itself.
    const QRect cell = grid->visualRect(grid->model()->index(row, grid->column("商品名称")));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, cell.center());
}

void type(QLineEdit *edit, const QString &text) { typeText(edit, text); }

// Gives the first match in the present listing. Row numbers change with a search, a category
// change or a deletion, so look the row up again after each.
int rowOf(ListGrid *grid, const QString &name)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->value(r, "商品名称").toString() == name)
            return r;
    return -1;
}

// Sorted by character code, whatever order the grid shows, so expected lists must be written in
// that order too: 休闲运动裤 comes before 运动上衣, and 100%果汁 before both.
QStringList names(ListGrid *grid)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << grid->value(r, "商品名称").toString();
    out.sort();
    return out;
}

}

class GoodsListTest : public GoodsTest {
protected:
    // Undoes the set-up in reverse: the shared instances go first, while what the base fixtures
    // prepared is still in place.
    void TearDown() override
    {
        instances::reset();
        Tfpreview::resetInstance();
        GoodsTest::TearDown();
    }

    // Shows the goods list with `script` working it while it is open; returns the result.
    int run(const std::function<void(TFrmSPXX &)> &script, const std::function<int()> &open)
    {
        // The static openers show this same shared instance, which is why the handler can ignore
        // its QDialog argument. The handler holds references to the script and the list, so it is
        // good only while run() is active; the next run() replaces it.
        TFrmSPXX &list = TFrmSPXX::instance();
        ui->dialogs["FrmSPXX"] = [&](QDialog &) {
            script(list);
            return list.result();
        };
        return open();
    }
    std::optional<TFrmSPXX::Pick> pick(const std::function<void(TFrmSPXX &)> &script, TFrmSPXX::Options o = {})
    {
        // run() passes on only an int, so the pick is carried out through this variable. It stays
        // empty if the picker closes without a choice.
        std::optional<TFrmSPXX::Pick> out;
        run(script, [&] {
            out = TFrmSPXX::pickGoods(o);
            return 0;
        });
        return out;
    }
    void catalogue(const std::function<void(TFrmSPXX &)> &script)
    {
        TFrmSPXX::Options o;
        // The tests that add, edit and delete need this right. pick() leaves it off unless the
        // caller's options set it.
        o.canEditGoods = true;
        run(script, [&] {
            TFrmSPXX::openCatalogue(o);
            return 0;
        });
    }
};

TEST_F(GoodsListTest, APickCountsOnlyWhenThePickerClosesWithOk)
{
    // The first Return finds no selected row, so it shows a note and leaves the window open;
    // otherwise the click after it would have no list to work on. The second Return picks and
    // closes.
    const auto first = pick([](TFrmSPXX &l) {
        const Ui::FrmSPXX &f = l.form();
        QTest::keyClick(f.DBGridEh7, Qt::Key_Return); // nothing chosen yet
        clickRow(f.DBGridEh7, rowOf(f.DBGridEh7, "清心绿茶"));
        QTest::keyClick(f.DBGridEh7, Qt::Key_Return);
    });
    // Stops the test here on an empty pick, because the next lines dereference it.
    ASSERT_TRUE(first);
    EXPECT_EQ(first->code, "6908221421234");
    EXPECT_EQ(first->spec, "500ML");
    EXPECT_EQ(first->key, (goodsrules::GoodsKey{"饮料", "清心绿茶", "500ML", "6908221421234"}));
    EXPECT_EQ(messages(), QStringList{"你尚未在下表中选择某一商品。"});

    // A row clicked and left with Esc is no pick, and the last one is gone with the showing.
    const auto second = pick([](TFrmSPXX &l) {
        const Ui::FrmSPXX &f = l.form();
        // PickedCode lives in the shared instance and held 6908221421234 after the first showing,
        // so opening must clear it.
        EXPECT_TRUE(l.PickedCode.isEmpty());
        clickRow(f.DBGridEh7, rowOf(f.DBGridEh7, "青山老窖"));
        // Sent to the search box and not the grid, so Esc has to close the window from there as
        // well.
        QTest::keyClick(f.Edbh, Qt::Key_Escape);
    });
    EXPECT_FALSE(second);
    EXPECT_TRUE(TFrmSPXX::instance().PickedCode.isEmpty());

    // The button, and a double click, pick as well.
    const auto third = pick([](TFrmSPXX &l) {
        const Ui::FrmSPXX &f = l.form();
        clickRow(f.DBGridEh7, rowOf(f.DBGridEh7, "运动上衣"));
        f.BtnSelSP->click();
    });
    ASSERT_TRUE(third);
    EXPECT_EQ(third->code, "6902132356572");
    const auto fourth = pick([](TFrmSPXX &l) {
        const Ui::FrmSPXX &f = l.form();
        const int row = rowOf(f.DBGridEh7, "休闲运动裤");
        // Aims at column 3 instead of the name column, so the double click is not tied to the name
        // cell.
        const QRect cell = f.DBGridEh7->visualRect(f.DBGridEh7->model()->index(row, 3));
        // A plain click comes first, as in a double click by hand, so the row is already selected
        // when the double click arrives.
        QTest::mouseClick(f.DBGridEh7->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(f.DBGridEh7->viewport(), Qt::LeftButton, {}, cell.center());
    });
    ASSERT_TRUE(fourth);
    EXPECT_EQ(fourth->spec, "白");
}

TEST_F(GoodsListTest, ASalesSidePickerNeverShowsPurchasePrices)
{
    const auto priceShown = [](TFrmSPXX &l) { return !l.form().DBGridEh7->isColumnHidden(l.form().DBGridEh7->column("采购单价")); };
    TFrmSPXX::Options sales;
    sales.salesSide = true;
    pick(
        [&](TFrmSPXX &l) {
            const Ui::FrmSPXX &f = l.form();
            EXPECT_FALSE(priceShown(l));
            // A search and a category change each list the goods anew, and either could bring the
            // price column back, so it is checked after both.
            type(f.Edbh, "运动");
            EXPECT_FALSE(priceShown(l));
            f.categories->form().TreeView1->SelectCategoryNode("酒");
            EXPECT_EQ(names(f.DBGridEh7), QStringList{"青山老窖"});
            EXPECT_FALSE(priceShown(l));
            for (const char *hidden : {"id", "PID", "会员单价"})
                EXPECT_TRUE(f.DBGridEh7->isColumnHidden(f.DBGridEh7->column(hidden))) << hidden;
            l.reject();
        },
        sales);
    // With default options the column must return, which shows that the sales showing before left
    // nothing hidden in the shared window.
    pick([&](TFrmSPXX &l) {
        EXPECT_TRUE(priceShown(l));
        l.reject();
    });
    TFrmSPXX::Options barred;
    // This option hides the price on its own, without salesSide.
    barred.hidePurchasePrice = true;
    pick(
        [&](TFrmSPXX &l) {
            EXPECT_FALSE(priceShown(l));
            l.reject();
        },
        barred);
}

TEST_F(GoodsListTest, SearchLooksInNameCodeAndSpecOfEveryCategory)
{
    // One row carries %, _ and ' (the doubled quote is SQL for O'Neil), so each special character
    // has exactly one item to find.
    db::exec("INSERT INTO spxx (商品大类, 商品名称, 商品规格, 商品编码) VALUES ('饮料', '100%果汁', 'O''Neil', 'J_1')");
    // The code BJ-1 is the counterpart of J_1: were _ taken as a wildcard, typing J_ would match
    // the J- in it and list this item too.
    db::exec("INSERT INTO spxx (商品大类, 商品名称, 商品编码) VALUES ('酒', '散装白酒', 'BJ-1')"); // no spec
    pick([](TFrmSPXX &l) {
        const Ui::FrmSPXX &f = l.form();
        // Selected before searching so the cases prove that a search reaches beyond the chosen
        // category. The check after the loop shows the tree keeps its selection.
        f.categories->form().TreeView1->SelectCategoryNode("酒");
        // The found lists are in the order of names(). 500 matches the specs 500ML and 500 透明,
        // while 500m leaves only the first. The empty text lists all six goods, although 酒 is
        // selected.
        const struct {
            const char *typed;
            QStringList found;
        } cases[] = {
            {"运动", {"休闲运动裤", "运动上衣"}},
            {"500", {"清心绿茶", "青山老窖"}},   // in the specs
            {"69082", {"清心绿茶"}},            // in the code
            {"%", {"100%果汁"}},                 // typed wildcards are plain characters
            {"J_", {"100%果汁"}},
            {"_", {"100%果汁"}},
            {"'", {"100%果汁"}},
            {"ml", {"清心绿茶"}},                // without regard to case
            {"500m", {"清心绿茶"}},
            {"ＭＬ", {}},                        // full-width letters are other characters
            {"bj", {"散装白酒"}},
            {"", {"100%果汁", "休闲运动裤", "散装白酒", "清心绿茶", "运动上衣", "青山老窖"}},
        };
        // Typed one character at a time, each search narrows the one before it; taken back
        // with Backspace, the wider ones come back. Both agree with the query itself.
        for (const auto &c : cases) {
            f.Edbh->clear();
            type(f.Edbh, QString::fromUtf8(c.typed));
            EXPECT_EQ(names(f.DBGridEh7), c.found) << c.typed;
            // For 500m this compares the listings at 500m, 500, 50 and 5. The loop ends once the
            // box is empty, so the unfiltered list is checked only by the last case.
            while (!f.Edbh->text().isEmpty()) {
                const ListModel &m = *f.DBGridEh7->listModel();
                QStringList queried;
                // Runs the model's own current statement and values against the database, so rows
                // the grid kept or dropped wrongly while narrowing would show up as a difference.
                QSqlQuery q = db::exec(m.statement(), m.statementValues());
                while (q.next())
                    queried << q.value("商品名称").toString();
                // Needed because names() sorts, while the statement may return its rows in another
                // order.
                queried.sort();
                EXPECT_EQ(names(f.DBGridEh7), queried) << f.Edbh->text().toStdString();
                QTest::keyClick(f.Edbh, Qt::Key_Backspace);
            }
        }
        EXPECT_EQ(f.categories->form().TreeView1->currentItem()->text(0), "酒");

        // A category renamed while a search is listed shows its new name in the list.
        type(f.Edbh, "青山");
        // The current item is still 酒, as checked above, and 青山老窖 belongs to it.
        f.categories->form().TreeView1->RenameCategory(f.categories->form().TreeView1->currentItem(), "白酒");
        EXPECT_EQ(f.DBGridEh7->value(0, "商品大类").toString(), "白酒");
        // Widening the search to 青 must not bring back rows remembered with the old category name.
        QTest::keyClick(f.Edbh, Qt::Key_Backspace);
        EXPECT_EQ(f.DBGridEh7->value(rowOf(f.DBGridEh7, "青山老窖"), "商品大类").toString(), "白酒");
        l.reject();
    });
}

TEST_F(GoodsListTest, DeletingSelectedGoodsRemovesOnlyTheirGoodsRows)
{
    // A purchase record with the same category, name, spec and code as one of the goods deleted
    // below; it has to survive.
    db::exec("INSERT INTO ypRk (商品大类, 商品名称, 商品规格, 商品编码, 入库数量) VALUES ('酒', '青山老窖', '500 透明', '6901263792834', 5)");
    // Answers are used up in order: the first question gets No, the second Yes. The two keys
    // pressed with nothing selected raise notes and take no answer.
    ui->answers << false << true;
    catalogue([this](TFrmSPXX &l) {
        const Ui::FrmSPXX &f = l.form();
        QTest::keyClick(f.DBGridEh7, Qt::Key_F3);
        QTest::keyClick(f.Edbh, Qt::Key_F4);
        clickRow(f.DBGridEh7, rowOf(f.DBGridEh7, "青山老窖"));
        clickRow(f.DBGridEh7, rowOf(f.DBGridEh7, "清心绿茶"), Qt::ControlModifier);
        clickRow(f.DBGridEh7, rowOf(f.DBGridEh7, "运动上衣"), Qt::ControlModifier);
        QTest::keyClick(f.DBGridEh7, Qt::Key_F3); // answered No
        EXPECT_EQ(count("SELECT count(*) FROM spxx"), 4);
        QTest::keyClick(f.DBGridEh7, Qt::Key_F3);
        EXPECT_EQ(names(f.DBGridEh7), QStringList{"休闲运动裤"});
        EXPECT_FALSE(f.btnedit->isEnabled());
        // The codes of all four seed goods contain a 6, so a search working on rows remembered
        // from before the deletion would list the three deleted ones again.
        type(f.Edbh, "6");
        EXPECT_EQ(names(f.DBGridEh7), QStringList{"休闲运动裤"});
        l.reject();
    });
    // The window's own name is recorded first, then the notes in order. The question appears twice
    // because the first was answered No, and it counts the 3 selected rows.
    EXPECT_EQ(ui->texts(), (QStringList{"FrmSPXX", "请先在表格中选中要删除的商品", "请先在表格中选中要修改的商品",
                                        "您确定要删除选中的这3条记录吗？！", "您确定要删除选中的这3条记录吗？！",
                                        "删除记录成功！"}));
    EXPECT_EQ(count("SELECT count(*) FROM spxx"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM ypRk"), 1);
}

TEST_F(GoodsListTest, APickerWithoutTheGoodsRightOffersNoWayToChangeGoods)
{
    pick([this](TFrmSPXX &l) {
        const Ui::FrmSPXX &f = l.form();
        // isVisible() is false for any widget whose window is not shown, so this must run inside
        // the script; the visible pick button below proves the window is up.
        for (QWidget *w : std::initializer_list<QWidget *>{f.btnadd, f.BtnDel, f.btnedit, f.btn_Excel, f.categories->form().SBAddLB,
                                                           f.categories->form().SBEditLB, f.categories->form().SBDelLB})
            EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
        EXPECT_TRUE(f.BtnSelSP->isVisible());
        // With a row selected, the keys and handlers below cannot be stopped merely by an empty
        // selection.
        clickRow(f.DBGridEh7, 0);
        for (Qt::Key key : {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F6})
            QTest::keyClick(f.DBGridEh7, key);
        // Calls the handlers directly, past the hidden buttons, so they must check the right
        // themselves.
        l.btnaddClick();
        l.btneditClick();
        l.BtnDelClick();
        EXPECT_EQ(ui->texts(), QStringList{"FrmSPXX"}); // no editor, no question
        l.reject();
    });
    EXPECT_EQ(count("SELECT count(*) FROM spxx"), 4);
}

TEST_F(GoodsListTest, GoodsAddedAndEditedFromTheListShowUnderTheirCategory)
{
    // One handler serves both openings of the editor: EditMode 0 is the new item, anything else
    // the edit of 清心绿茶.
    ui->dialogs["FrmSPXXXX"] = [](QDialog &d) {
        auto &e = static_cast<TFrmSPXXXX &>(d);
        if (e.EditMode == 0) {
            EXPECT_EQ(e.form().Com_productClass->currentText(), "饮料"); // the category selected in the tree
            EXPECT_EQ(e.form().Com_numbernbbm->text(), "00004");
            e.form().Com_product->setText("矿泉水");
            e.form().Com_number->setText("6900000000001");
        } else {
            EXPECT_EQ(e.form().Com_product->text(), "清心绿茶");
            // Typed in as free text, since this category does not exist yet.
            e.form().Com_productClass->setEditText("茶饮");
        }
        // F5 saves and closes the editor; the two success messages at the end confirm both saves.
        QTest::keyClick(e.form().Com_product, Qt::Key_F5);
        return e.result();
    };
    catalogue([](TFrmSPXX &l) {
        const Ui::FrmSPXX &f = l.form();
        CategoryTree *tree = f.categories->form().TreeView1;
        tree->SelectCategoryNode("饮料");
        // Pressed in the tree, so the new item takes the category selected there, and the tree
        // must stay on it afterwards.
        QTest::keyClick(tree, Qt::Key_F2);
        EXPECT_EQ(tree->currentItem()->text(0), "饮料");
        EXPECT_EQ(names(f.DBGridEh7), (QStringList{"清心绿茶", "矿泉水"}));

        clickRow(f.DBGridEh7, rowOf(f.DBGridEh7, "清心绿茶"));
        QTest::keyClick(f.DBGridEh7, Qt::Key_F4);
        // The new category joined the tree and the edited goods are listed under it.
        EXPECT_EQ(tree->currentItem()->text(0), "茶饮");
        EXPECT_EQ(names(f.DBGridEh7), QStringList{"清心绿茶"});
        EXPECT_EQ(f.DBGridEh7->currentRow(), 0);
        l.reject();
    });
    EXPECT_EQ(messages(), (QStringList{"商品登记成功！", "商品修改成功！"}));
}

TEST_F(GoodsListTest, LabelsCoverTheSelectedGoodsEachWithItsBarcode)
{
    // TMDYDJ.chm is left out on purpose; the last menu item below needs it missing.
    ASSERT_TRUE(copyShippedTemplates(folder.path(), {"TMDY.chm", "TMDYHYDJ.chm"}));
    const QString pdf = file("labels.pdf");
    // Reset first, because the PDF settings that follow belong to the new preview instance.
    Tfpreview::resetInstance();
    fpreview().printer().setOutputFormat(QPrinter::PdfFormat);
    fpreview().printer().setOutputFileName(pdf);

    report::PreparedReport prepared;
    ui->dialogs["ReportPreview"] = [&](QDialog &d) {
        // Prepares the report once more so its pages can be examined, then prints the same labels
        // to the PDF.
        prepared = fpreview().PrepareReport(fpreview().RMReport2);
        d.findChild<QPushButton *>("btnPrint")->click();
        return d.result();
    };
    const auto barcodes = [&] {
        QStringList out;
        for (int page = 0; page < prepared.pageCount(); ++page)
            for (const report::PreparedItem *item : prepared.itemsOf("txm", page))
                if (item->barcode)
                    out << item->text;
        return out;
    };
    const auto pdfPages = [&] {
        QProcess info;
        // Needs the pdfinfo tool on the machine. Without its output the count is 0 and the page
        // checks fail.
        info.start("pdfinfo", {pdf});
        info.waitForFinished(events::PatienceMs);
        const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(QString::fromUtf8(info.readAllStandardOutput()));
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    };
    catalogue([&](TFrmSPXX &l) {
        const Ui::FrmSPXX &f = l.form();
        f.categories->form().TreeView1->SelectCategoryNode("衣服");
        clickRow(f.DBGridEh7, rowOf(f.DBGridEh7, "休闲运动裤"));
        clickRow(f.DBGridEh7, rowOf(f.DBGridEh7, "运动上衣"), Qt::ControlModifier);
        f.cButton_spint->click();
        EXPECT_EQ(prepared.pageCount(), 2);
        // 运动上衣 was clicked second but its code comes first, so labels do not follow the order of
        // the clicks.
        EXPECT_EQ(barcodes(), (QStringList{"6902132356572", "6802149891462"}));
        EXPECT_EQ(pdfPages(), 2);
        // Afterwards the list shows all goods, under the root.
        EXPECT_EQ(f.DBGridEh7->rowCount(), 4);
        EXPECT_EQ(f.categories->form().TreeView1->currentItem()->text(0), "所有类别");

        // With nothing selected every listed goods item gets its label; this one shows
        // the member price, and a missing template prints nothing.
        prepared = {};
        f.DBGridEh7->clearSelection();
        f.N2->trigger();
        EXPECT_EQ(barcodes().size(), 4);
        EXPECT_EQ(pdfPages(), 4);
        EXPECT_TRUE(prepared.plainText().contains("会员价：￥2.80"));
        // Emptied so that the zero pages below cannot be mistaken for the result of the print
        // before.
        prepared = {};
        f.objectN1TMenuItem1->trigger();
        EXPECT_EQ(prepared.pageCount(), 0);
        l.reject();
    });
    EXPECT_EQ(ui->texts().filter("TMDYDJ.chm").size(), 1);
}

// An operator from whom purchase prices are hidden prints labels whose data carry none.
TEST_F(GoodsListTest, LabelsOfAnOperatorWithoutPurchasePricesCarryNone)
{
    ASSERT_TRUE(copyShippedTemplates(folder.path(), {"TMDY.chm"}));
    Tfpreview::resetInstance();
    QStringList fields;
    ui->dialogs["ReportPreview"] = [&](QDialog &) {
        fields = fpreview().RMDBDataSet1.columns();
        return int(QDialog::Rejected);
    };
    // Opened through run() directly, because catalogue() sets its own options.
    TFrmSPXX::Options o;
    o.hidePurchasePrice = true;
    run([&](TFrmSPXX &l) {
        l.form().cButton_spint->click();
        l.reject();
    }, [&] {
        TFrmSPXX::openCatalogue(o);
        return 0;
    });
    // Also guards the next check: had the handler never run, fields would be empty and the missing
    // purchase price would prove nothing.
    EXPECT_TRUE(fields.contains("销售单价")) << fields.join(",").toStdString();
    EXPECT_FALSE(fields.contains("采购单价")) << fields.join(",").toStdString();
}
