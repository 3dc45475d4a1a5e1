/*
 * Drives ListGrid and its model, delegate and printing helpers over four purchase lines that SetUp
 * inserts into a new database. loadLines runs the query that tests share, and columnTexts reads a
 * column back as it is displayed, in the current row order. Tests that need other values hand them
 * over with setRows instead. Questions, messages and dialogs go through the fixture's ui object: a
 * test queues an answer or registers a dialog handler first, then reads what was shown.
 */
#include "platform/database.h"
#include "platform/programfolder.h"
#include "support/accessiblewalk.h"
#include "support/events.h"
#include "support/fixture.h"
#include "widgets/griddelegate.h"
#include "widgets/listgrid.h"

#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QVBoxLayout>

namespace {

class ListGridTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        createDatabase();
        // Tests depend on these values and their order. The IDs run from 1 to 4, the quantities
        // add up to 10 + 2 - 3 + 100 = 109 and the amounts to 1.1 + 0.2 + 0.1 = 1.4. A negative
        // quantity, a missing amount, an empty code and codes with leading zeros supply the edge
        // cases for sorting, colouring and formatting.
        const QList<QVariantList> lines = {
            {QStringLiteral("饮料"), QStringLiteral("绿茶"), QStringLiteral("00012"), 10.0, 1.1, 1},
            {QStringLiteral("酒"), QStringLiteral("白酒"), QStringLiteral("00003"), 2.0, 0.2, 0},
            {QStringLiteral("衣服"), QStringLiteral("上衣"), QStringLiteral("S7060"), -3.0, QVariant(), 0},
            {QStringLiteral("饮料"), QStringLiteral("矿泉水"), QString(), 100.0, 0.1, 1},
        };
        for (const auto &l : lines)
            db::exec(QStringLiteral("INSERT INTO ypRk (商品大类, 商品名称, 商品编码, 入库数量, 合计, 是否还款) VALUES (?,?,?,?,?,?)"), l);
    }

    void loadLines(ListGrid &grid)
    {
        // Tests use the resulting column numbers directly: id is 0, 商品大类 1, 商品名称 2, 商品编码 3, 进货数量
        // 4, 合计 5 and 是否还款 6. The bound value -100 lets every line through, the lowest quantity
        // being -3.
        grid.load(QStringLiteral("SELECT ID AS id, 商品大类, 商品名称, 商品编码, 入库数量 AS 进货数量, 合计, 是否还款 FROM ypRk "
                                 "WHERE 入库数量 > ? ORDER BY ID"),
                  {-100});
    }

    static QStringList columnTexts(const ListGrid &grid, const QString &field)
    {
        QStringList out;
        // Takes the display text, so formats and empty values are compared as the operator sees
        // them.
        for (int r = 0; r < grid.rowCount(); ++r)
            out << grid.listModel()->displayText(r, grid.column(field));
        return out;
    }
};

}

TEST_F(ListGridTest, TitleClicksSortInMemoryAscendingThenDescendingWithTheMarker)
{
    ListGrid grid;
    loadLines(grid);
    ASSERT_EQ(grid.rowCount(), 4);
    const int qty = grid.column(QStringLiteral("进货数量"));
    const int name = grid.column(QStringLiteral("商品名称"));
    const int code = grid.column(QStringLiteral("商品编码"));
    grid.selectRow(1, false); // 白酒 stays selected wherever it moves

    // Quantities must compare as numbers; as text, "10" and "100" would both come before "2".
    grid.titleClick(qty);
    EXPECT_EQ(columnTexts(grid, QStringLiteral("进货数量")), (QStringList{"-3", "2", "10", "100"}));
    EXPECT_EQ(grid.horizontalHeader()->sortIndicatorSection(), qty);
    EXPECT_EQ(grid.horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(grid.value(grid.selectedRowNumbers().value(0), QStringLiteral("商品名称")).toString(), QStringLiteral("白酒"));

    // A click on the column already sorted turns the order round, so three clicks on one title
    // give ascending, descending, ascending.
    grid.titleClick(qty);
    EXPECT_EQ(columnTexts(grid, QStringLiteral("进货数量")), (QStringList{"100", "10", "2", "-3"}));
    EXPECT_EQ(grid.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    grid.titleClick(qty);
    EXPECT_EQ(grid.sortedOrder(), Qt::AscendingOrder);

    // Chinese names in pinyin order; another column starts ascending again.
    grid.titleClick(name);
    // Pinyin order is bai, kuang, lü, shang. Plain code point order would put 上衣 first, so this
    // tells the two apart.
    EXPECT_EQ(columnTexts(grid, QStringLiteral("商品名称")), (QStringList{"白酒", "矿泉水", "绿茶", "上衣"}));
    EXPECT_EQ(grid.horizontalHeader()->sortIndicatorSection(), name);
    EXPECT_EQ(grid.sortedOrder(), Qt::AscendingOrder);

    // Codes keep their text; an empty code sorts first.
    grid.titleClick(code);
    EXPECT_EQ(columnTexts(grid, QStringLiteral("商品编码")), (QStringList{"", "00003", "00012", "S7060"}));

    // The operator's click on the title does the same.
    grid.resize(800, 300);
    grid.show();
    QHeaderView *header = grid.horizontalHeader();
    // A point five pixels inside the title's left edge, at half its height. The rows are sorted by
    // code at this moment, so the first click on this title starts ascending.
    const QPoint onQty(header->sectionViewportPosition(qty) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onQty);
    EXPECT_EQ(columnTexts(grid, QStringLiteral("进货数量")), (QStringList{"-3", "2", "10", "100"}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onQty);
    EXPECT_EQ(columnTexts(grid, QStringLiteral("进货数量")), (QStringList{"100", "10", "2", "-3"}));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    grid.titleClick(code);

    // A marker set by code does not sort, and the next click goes the other way.
    grid.setSortMarker(qty, Qt::DescendingOrder);
    EXPECT_EQ(columnTexts(grid, QStringLiteral("商品编码")), (QStringList{"", "00003", "00012", "S7060"}));
    // The marker says descending although the rows are still in code order. The click goes by the
    // marker and flips it to ascending, which brings -3 to the top.
    grid.titleClick(qty);
    EXPECT_EQ(grid.sortedOrder(), Qt::AscendingOrder);
    EXPECT_EQ(columnTexts(grid, QStringLiteral("进货数量")).first(), QStringLiteral("-3"));
}

TEST_F(ListGridTest, FooterShowsTheTotalTextAndSumsInTheirFormats)
{
    ListGrid grid;
    loadLines(grid);
    EXPECT_FALSE(grid.hasFooter());
    grid.setFooterText(grid.column(QStringLiteral("商品大类")), QStringLiteral("合计"));
    grid.setFooterSum(grid.column(QStringLiteral("进货数量")));
    grid.setFooterSum(grid.column(QStringLiteral("合计")), QStringLiteral("0.00"));
    EXPECT_EQ(grid.footerText(grid.column(QStringLiteral("商品大类"))), QStringLiteral("合计"));
    // 10 + 2 - 3 + 100, shown without decimals because no format was given.
    EXPECT_EQ(grid.footerText(grid.column(QStringLiteral("进货数量"))), QStringLiteral("109"));
    EXPECT_EQ(grid.footerText(grid.column(QStringLiteral("合计"))), QStringLiteral("1.40")); // the empty value counts 0
    EXPECT_EQ(grid.footerText(grid.column(QStringLiteral("商品名称"))), QString());

    grid.setDisplayFormat(grid.column(QStringLiteral("合计")), QStringLiteral("#0.##"));
    grid.setFooterSum(grid.column(QStringLiteral("合计")));
    // Setting the sum again without a format replaces the earlier "0.00", so the total reads 1.4
    // and no longer 1.40.
    EXPECT_EQ(grid.footerText(grid.column(QStringLiteral("合计"))), QStringLiteral("1.4"));
    EXPECT_EQ(columnTexts(grid, QStringLiteral("合计")), (QStringList{"1.1", "0.2", "", "0.1"}));

    // Many amounts add up without drift.
    ListGrid amounts;
    // Adding 0.1 a thousand times in plain double arithmetic ends at about 99.9999999999986, which
    // would show in the footer.
    amounts.setRows({QStringLiteral("金额")}, QList<QVariantList>(1000, QVariantList{0.1}));
    amounts.setFooterSum(0);
    EXPECT_EQ(amounts.footerText(0), QStringLiteral("100"));

    grid.resize(600, 300);
    grid.show();
    auto *footer = grid.findChild<QWidget *>(QStringLiteral("footer"));
    ASSERT_TRUE(footer);
    EXPECT_TRUE(footer->isVisible());
    // The footer has to start at or below the last line of the viewport, or it would cover rows.
    EXPECT_GE(footer->geometry().top(), grid.viewport()->geometry().bottom());

    // A new load starts the columns afresh: no footer, no marker, nothing hidden.
    grid.setColumnHidden(0, true);
    grid.titleClick(1);
    loadLines(grid);
    EXPECT_FALSE(grid.hasFooter());
    EXPECT_EQ(grid.sortedColumn(), -1);
    EXPECT_FALSE(grid.isColumnHidden(0));
}

TEST_F(ListGridTest, NumberFormats)
{
    // The awkward values are deliberate edge cases: 2.675 is held in binary as slightly less, yet
    // must round to 2.68; 0.1 + 0.2 must not show its trailing error; -0.001 rounds to 0 without a
    // minus sign; and a percent format multiplies by 100, so 0.1234 gives 12.34%.
    const struct {
        const char *format;
        double value;
        const char *text;
    } cases[] = {
        {"", 66.67, "66.67"},         {"", 0.1 + 0.2, "0.3"},    {"0.00", 2.675, "2.68"},  {"0.00", -3, "-3.00"},
        {"#0.##", 61.72835, "61.73"}, {"#0.##", 3.0, "3"},      {"#0.##", 2.5, "2.5"},    {"#0.##", -0.001, "0"},
        {"0.000000", 1.5, "1.500000"}, {"###0.00%", 0.1234, "12.34%"},
        // Without a format, plain digits as the boxes show them, never the scientific form.
        {"", 0.00001, "0.00001"},     {"", -0.00002, "-0.00002"}, {"", 1e20, "100000000000000000000"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ListModel::formatNumber(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.text)) << c.format << " " << c.value;

    // Numbers kept as text, as an older version wrote them, in plain digits too.
    ListGrid grid;
    // The values are strings here. Text that reads as a number is rewritten in plain digits, and
    // text that does not, such as 无, is shown unchanged.
    grid.setRows({QStringLiteral("积分")}, {{QStringLiteral("1E-5")}, {QStringLiteral("12.5")}, {QStringLiteral("无")}});
    grid.setDisplayFormat(0, ListModel::plainDigits());
    const auto shown = [&grid](int row) { return grid.model()->index(row, 0).data().toString(); };
    EXPECT_EQ(shown(0), "0.00001");
    EXPECT_EQ(shown(1), "12.5");
    EXPECT_EQ(shown(2), "无");
}

TEST_F(ListGridTest, CheckColumnsShowYesNoFieldsAndReportTicks)
{
    ListGrid grid;
    loadLines(grid);
    const int paid = grid.column(QStringLiteral("是否还款"));
    ASSERT_TRUE(grid.listModel()->isCheckColumn(paid)); // declared yes/no
    const QModelIndex first = grid.listModel()->index(0, paid);
    EXPECT_EQ(first.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // A yes/no field shows its tick from the start, but the operator can change it only after
    // setCheckColumn is called with true.
    EXPECT_FALSE(grid.listModel()->flags(first) & Qt::ItemIsUserCheckable);

    grid.setCheckColumn(paid, true);
    QSignalSpy spy(&grid, &ListGrid::checkToggled);
    // Row 1 starts unticked. The signal carries the row first and the new state third, and the
    // cell then reads back as 1, although Qt::Checked itself is 2.
    ASSERT_TRUE(grid.listModel()->setData(grid.listModel()->index(1, paid), Qt::Checked, Qt::CheckStateRole));
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 1);
    EXPECT_TRUE(spy.at(0).at(2).toBool());
    EXPECT_EQ(grid.value(1, QStringLiteral("是否还款")).toInt(), 1);
}

TEST_F(ListGridTest, TypedCellsAreReportedAndCellsCanBeColoured)
{
    ListGrid grid;
    loadLines(grid);
    const int qty = grid.column(QStringLiteral("进货数量"));
    grid.setEditableColumn(qty);
    // An invalid QColor means no colour of its own, so the model returns no foreground for that
    // cell. Row 2 holds -3 and turns red; row 0 holds 10 and does not.
    grid.listModel()->setTextColour([&](int row, int column) {
        return column == qty && grid.value(row, QStringLiteral("进货数量")).toDouble() < 1 ? QColor(Qt::red) : QColor();
    });
    EXPECT_EQ(grid.listModel()->index(2, qty).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(grid.listModel()->index(0, qty).data(Qt::ForegroundRole).isValid());

    QSignalSpy spy(&grid, &ListGrid::cellEdited);
    grid.show();
    grid.setCurrentIndex(grid.listModel()->index(1, qty));
    grid.edit(grid.currentIndex());
    auto *editor = grid.viewport()->findChild<QLineEdit *>();
    ASSERT_TRUE(editor);
    // Selecting everything makes the 7 replace the old 2 instead of being added to it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("7"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the view commits on its next turn
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 1);
    EXPECT_EQ(grid.value(1, QStringLiteral("进货数量")).toString(), QStringLiteral("7"));
    EXPECT_FALSE(grid.listModel()->flags(grid.listModel()->index(1, 1)) & Qt::ItemIsEditable);
}

TEST_F(ListGridTest, LayoutIsSavedUnderHyplcolumnAndRestoredByFieldName)
{
    ListGrid grid;
    grid.setDefaultWidths({{1, 120}, {2, 110}, {3, 94}, {9, 50}}); // 9: not in this list, skipped
    loadLines(grid);
    // useLayout needs the columns to exist, so it follows the load. Widths set beforehand apply
    // when no layout can be read.
    grid.useLayout(QStringLiteral("cgjhcolumn.ini")); // no file yet: defaults, then saved
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("hyplcolumn/cgjhcolumn.ini"))));
    EXPECT_EQ(grid.columnWidth(1), 120);
    EXPECT_EQ(grid.columnWidth(3), 94);

    // The operator rearranges the list and saves it.
    grid.setColumnHidden(0, true);
    grid.setColumnWidth(2, 200);
    grid.horizontalHeader()->moveSection(grid.horizontalHeader()->visualIndex(3), 1); // code before category
    grid.setTitle(4, QStringLiteral("数量"));
    grid.saveLayout(QStringLiteral("cgjhcolumn.ini"));

    ListGrid again;
    again.setDefaultWidths({{1, 120}, {2, 110}, {3, 94}});
    loadLines(again);
    again.useLayout(QStringLiteral("cgjhcolumn.ini"));
    EXPECT_TRUE(again.isColumnHidden(0));
    EXPECT_EQ(again.columnWidth(2), 200);
    EXPECT_EQ(again.listModel()->title(4), QStringLiteral("数量"));
    // Column 0 is hidden and so left out. Column 3 was moved to visual position 1, right behind
    // it, and therefore leads the visible ones.
    EXPECT_EQ(again.visibleColumns(), (QList<int>{3, 1, 2, 4, 5, 6}));

    // A list whose statement lost a column still takes the layout of the others.
    ListGrid fewer;
    fewer.load(QStringLiteral("SELECT 商品名称, 商品大类 FROM ypRk"));
    ASSERT_TRUE(fewer.loadLayout(QStringLiteral("cgjhcolumn.ini")));
    // Columns are matched by field name, not by number. Here 商品名称 is 0 and 商品大类 is 1; the saved
    // order has the category before the name, hence 1, 0. The width of 200 saved for column 2 of
    // the full list likewise lands on column 0.
    EXPECT_EQ(fewer.visibleColumns(), (QList<int>{1, 0}));
    EXPECT_EQ(fewer.columnWidth(0), 200);

    // A damaged file counts as missing and is written anew with the defaults.
    QFile damaged(file(QStringLiteral("hyplcolumn/cgjhcolumn.ini")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("\x01\x02 not a layout");
    damaged.close();
    ListGrid fresh;
    fresh.setDefaultWidths({{1, 77}});
    loadLines(fresh);
    fresh.useLayout(QStringLiteral("cgjhcolumn.ini"));
    EXPECT_EQ(fresh.columnWidth(1), 77);
    // Loading succeeds now, which shows that useLayout replaced the damaged content with a
    // readable layout.
    EXPECT_TRUE(fresh.loadLayout(QStringLiteral("cgjhcolumn.ini")));
}

TEST_F(ListGridTest, DeleteQuestionNamesTheCount)
{
    ListGrid grid;
    loadLines(grid);
    // The second argument says whether the row joins the current selection. False selects this row
    // alone; the later calls with true add rows 2 and 3, giving the ids 1, 3 and 4.
    grid.selectRow(0, false);
    ui->answers.enqueue(true);
    EXPECT_TRUE(grid.confirmDelete());
    EXPECT_EQ(ui->lastText(), QStringLiteral("您确定要删除这条记录吗？！"));
    EXPECT_EQ(ui->shown.last().caption, QStringLiteral("提示"));

    grid.selectRow(2, true);
    grid.selectRow(3, true);
    // The single queued answer was used up by the first question, so this one finds the queue
    // empty.
    EXPECT_FALSE(grid.confirmDelete()); // unanswered: No
    EXPECT_EQ(ui->lastText(), QStringLiteral("您确定要删除选中的这3条记录吗？！"));
    EXPECT_EQ(grid.selectedValues(QStringLiteral("id")), (QVariantList{1, 3, 4}));
}

TEST_F(ListGridTest, PrintedListHoldsTitleColumnsSumsDateAndPageNumbers)
{
    ListGrid grid;
    loadLines(grid);
    grid.setColumnHidden(0, true);
    grid.setFooterText(1, QStringLiteral("合计"));
    grid.setFooterSum(grid.column(QStringLiteral("进货数量")));
    tableprint::Document doc = grid.printDocument(QStringLiteral("采购进货清单"));
    // Only visible columns are printed, so hiding id leaves 6 of 7 and moves each number down by
    // one: the footer text set on grid column 1 is found at 0, and 是否还款 moves from 6 to 5.
    EXPECT_EQ(doc.columns.size(), 6);
    EXPECT_EQ(doc.columns.first().title, QStringLiteral("商品大类"));
    EXPECT_EQ(doc.footer.value(0), QStringLiteral("合计"));
    EXPECT_EQ(doc.textAfter, QStringList{QStringLiteral("打印日期:2026-12-12")});
    EXPECT_EQ(doc.rows.first().value(5), QStringLiteral("√"));

    // Enough rows for several pages: the column titles repeat and the pages are counted.
    for (int i = 0; i < 150; ++i)
        doc.rows << QStringList{QStringLiteral("饮料"), QStringLiteral("第%1行").arg(i), QString(), QStringLiteral("1"), QString(), QString()};
    const QString pdf = file(QStringLiteral("list.pdf"));
    QString error;
    ASSERT_TRUE(tableprint::writePdf(doc, pdf, &error)) << error.toStdString();
    QProcess p;
    // Needs the pdftotext program on the path. The final "-" sends the text to standard output,
    // where it is read back.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(events::PatienceMs));
    // The embedded font maps some ideographs to their radical forms: compare normalised.
    const QString text = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    EXPECT_TRUE(text.contains(QStringLiteral("采购进货清单")));
    EXPECT_TRUE(text.contains(QStringLiteral("打印日期:2026-12-12")));
    EXPECT_TRUE(text.contains(QStringLiteral("第149行")));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    tableprint::setUpPrinter(printer, doc);
    // Counted on a printer set up for the same document, so that the total can be compared with
    // the page numbers in the PDF. In "%1/%1" the one argument fills both places, which makes it
    // the last page's number.
    const int pages = tableprint::pageCount(printer, doc);
    EXPECT_GE(pages, 3);
    EXPECT_TRUE(text.contains(QStringLiteral("1/%1").arg(pages)));
    EXPECT_TRUE(text.contains(QStringLiteral("%1/%1").arg(pages)));
    EXPECT_GE(text.count(QStringLiteral("商品大类")), 3);

    EXPECT_FALSE(tableprint::writePdf(doc, file(QStringLiteral("no/such/folder/list.pdf")), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(ListGridTest, PreviewGoesThroughTheModalRunner)
{
    ListGrid grid;
    loadLines(grid);
    int pagesPainted = 0;
    // The handler runs in place of the dialog and its return value becomes the dialog's result, so
    // Rejected makes printPreview return false. pagesPainted merely records that the handler was
    // called.
    ui->dialogs[QStringLiteral("PrintPreview")] = [&](QDialog &d) {
        pagesPainted = 1;
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(grid.printPreview(QStringLiteral("采购进货清单")));
    EXPECT_EQ(pagesPainted, 1);
    EXPECT_EQ(ui->shown.last().kind, QStringLiteral("dialog"));
    EXPECT_TRUE(ui->shown.last().caption.contains(QStringLiteral("采购进货清单")));
}

// A blind operator's screen reader, or a test tool, walks the window from its top: past the
// grid's rows it reaches the footer, a table of one row under the grid's column titles.
TEST_F(ListGridTest, TheFooterIsReachedFromTheWindowAsATableOfOneRow)
{
    auto *window = new QWidget;
    auto *layout = new QVBoxLayout(window);
    auto *split = new QSplitter(window); // the statistics pages keep their grid in a splitter
    layout->addWidget(split);
    auto *grid = new ListGrid(split);
    split->addWidget(grid);
    loadLines(*grid);
    grid->setColumnHidden(grid->column(QStringLiteral("id")), true);
    grid->setFooterText(grid->column(QStringLiteral("商品大类")), QStringLiteral("合计"));
    grid->setFooterSum(grid->column(QStringLiteral("进货数量")));
    grid->setFooterSum(grid->column(QStringLiteral("合计")), QStringLiteral("0.00"));
    // The operator moved 合计 before 进货数量.
    QHeaderView *h = grid->horizontalHeader();
    h->moveSection(h->visualIndex(grid->column(QStringLiteral("合计"))), h->visualIndex(grid->column(QStringLiteral("进货数量"))));
    window->resize(700, 300);
    window->show();

    const QList<accessiblewalk::Footer> found = accessiblewalk::footers(window);
    ASSERT_EQ(found.size(), 1);
    const accessiblewalk::Footer &f = found.first();
    EXPECT_EQ(f.name, QStringLiteral("合计"));
    // The titles follow the order on screen: id is hidden and 合计 stands before 进货数量, where it was
    // moved.
    EXPECT_EQ(f.titles, (QStringList{"商品大类", "商品名称", "商品编码", "合计", "进货数量", "是否还款"}));
    EXPECT_EQ(f.texts, (QStringList{"合计", "", "", "1.40", "109", ""}));

    // As a table: one row, each cell under its title, the whole row described at once.
    QAccessibleTableInterface *table = f.table->tableInterface();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rowCount(), 1);
    ASSERT_EQ(table->columnCount(), 6);
    // The footer's table counts visible columns in screen order, so 4 is 进货数量 here, behind the
    // moved 合计 at 3.
    QAccessibleInterface *sum = table->cellAt(0, 4);
    ASSERT_TRUE(sum && sum->tableCellInterface());
    EXPECT_EQ(sum->text(QAccessible::Name), QStringLiteral("109"));
    EXPECT_EQ(sum->tableCellInterface()->columnHeaderCells().value(0)->text(QAccessible::Name), QStringLiteral("进货数量"));
    EXPECT_TRUE(f.table->text(QAccessible::Description).contains(QStringLiteral("进货数量：109")));

    // The way back up leads to the grid and the window, and each step knows its place.
    QAccessibleInterface *gridNode = f.table->parent();
    ASSERT_TRUE(gridNode);
    EXPECT_EQ(gridNode->object(), grid);
    EXPECT_EQ(gridNode->child(gridNode->indexOfChild(f.table)), f.table);
    EXPECT_EQ(f.table->child(f.table->indexOfChild(sum)), sum);
    QAccessibleInterface *up = gridNode;
    // Climbs until the window is found; a broken chain of parents ends in null and fails the check
    // below.
    while (up && up->object() != window)
        up = up->parent();
    EXPECT_TRUE(up);
    // The rows are the table they always were.
    ASSERT_TRUE(gridNode->tableInterface());
    EXPECT_EQ(gridNode->tableInterface()->rowCount(), 4);
    // The table of rows takes the grid's own column numbers, hidden id included, unlike the
    // footer's table.
    EXPECT_EQ(gridNode->tableInterface()->cellAt(0, grid->column(QStringLiteral("商品名称")))->text(QAccessible::Name),
              QStringLiteral("绿茶"));
    // A point on the footer's cell is the cell.
    EXPECT_EQ(f.table->childAt(sum->rect().center().x(), sum->rect().center().y()), sum);

    // Without a footer the footer's table is there but not shown.
    grid->clearFooter();
    const QList<accessiblewalk::Footer> none = accessiblewalk::footers(window);
    ASSERT_EQ(none.size(), 1);
    EXPECT_TRUE(none.first().table->state().invisible);
    // Takes the splitter, the grid and the footer with it, so the grid pointer and every interface
    // obtained above are invalid from here on.
    delete window; // the interfaces go with their widgets
    ListGrid again;
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&again));
}

// A print that fails is told, with the error icon: from the preview's own print button
// (its printer cannot start the job) and straight to a printer that cannot.
TEST_F(ListGridTest, APrintThatFailsIsTold)
{
    ListGrid grid;
    loadLines(grid);
    // The cast relies on this dialog being a QPrintPreviewDialog. Emitting paintRequested runs the
    // same painting the dialog would ask for, but on a printer whose output folder does not exist,
    // so the job cannot start.
    ui->dialogs[QStringLiteral("PrintPreview")] = [&](QDialog &d) {
        QPrinter broken(QPrinter::HighResolution);
        broken.setOutputFormat(QPrinter::PdfFormat);
        broken.setOutputFileName(file(QStringLiteral("no/such/folder/list.pdf")));
        emit static_cast<QPrintPreviewDialog &>(d).paintRequested(&broken);
        return int(QDialog::Rejected);
    };
    grid.printPreview(QStringLiteral("采购进货清单"));
    EXPECT_EQ(ui->messages(), QStringList{QStringLiteral("打印失败，请检查打印机！")});
    EXPECT_EQ(ui->icons(), QStringList{QStringLiteral("error")});

    ui->clear();
    tableprint::Document doc = grid.printDocument(QStringLiteral("采购进货清单"));
    QPrinter broken(QPrinter::HighResolution);
    broken.setOutputFormat(QPrinter::PdfFormat);
    broken.setOutputFileName(file(QStringLiteral("no/such/folder/list.pdf")));
    // Zero is what render returns for a job that could not start.
    EXPECT_EQ(tableprint::render(broken, doc), 0);
}

TEST_F(ListGridTest, AButtonColumnReportsItsButtonAndTypedCellsHaveTheirEditorSetUp)
{
    ListGrid grid;
    grid.resize(600, 300);
    const QStringList fields{"id", "商品名称", "数量"};
    const QList<QVariantList> rows{{1, "绿茶", 2}, {2, "白酒", 3}};
    grid.setRows(fields, rows);
    grid.setButtonColumn(1);
    grid.show();
    QSignalSpy buttons(&grid, &ListGrid::cellButtonClicked);
    QSignalSpy clicked(&grid, &ListGrid::rowClicked);
    const QRect cell = grid.visualRect(grid.model()->index(1, 1));
    // The target comes from the delegate's own geometry, so the click hits the button wherever the
    // cell places it. visualRect needs the grid laid out, which is why it is shown first.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, GridDelegate::buttonRect(cell, &grid).center());
    EXPECT_EQ(buttons.count(), 0); // reported once the click is over
    QCoreApplication::processEvents();
    ASSERT_EQ(buttons.count(), 1);
    EXPECT_EQ(buttons.at(0), (QVariantList{1, 1}));
    EXPECT_EQ(clicked.count(), 0);
    // Elsewhere in the cell a click is a row click; Alt+Down or F4 on the cell is the button.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 2, cell.center().y()));
    EXPECT_EQ(clicked.count(), 1);
    grid.setCurrentIndex(grid.model()->index(0, 1));
    // The key acts on the current cell, so this reports row 0, column 1. The F4 that follows is
    // pressed in column 2 and adds nothing, which leaves two reports in all.
    QTest::keyClick(&grid, Qt::Key_Down, Qt::AltModifier);
    grid.setCurrentIndex(grid.model()->index(0, 2));
    QTest::keyClick(&grid, Qt::Key_F4); // no button in this column
    QCoreApplication::processEvents();
    ASSERT_EQ(buttons.count(), 2);
    EXPECT_EQ(buttons.at(1), (QVariantList{0, 1}));

    // Rows given anew start without buttons.
    grid.setRows(fields, rows);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, GridDelegate::buttonRect(cell, &grid).center());
    QCoreApplication::processEvents();
    // The same spot is now an ordinary part of the cell: the button count stays at 2 and the row
    // clicks rise from 1 to 2.
    EXPECT_EQ(buttons.count(), 2);
    EXPECT_EQ(clicked.count(), 2);

    // The editor of a typed cell is handed over to be set up.
    QList<int> setUp;
    grid.setEditableColumn(2);
    // The callback receives the editor and its column before anything is typed, so a limit set
    // here holds from the first character.
    grid.setEditorSetup([&](QLineEdit *editor, int column) {
        setUp << column;
        editor->setMaxLength(1);
    });
    grid.setCurrentIndex(grid.model()->index(0, 2));
    grid.setFocus();
    // F2 opens the editor on the current cell, which is why the current index and the focus are
    // set first.
    QTest::keyClick(&grid, Qt::Key_F2);
    auto *editor = grid.viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(setUp, QList<int>{2});
    EXPECT_EQ(editor->maxLength(), 1);
}
