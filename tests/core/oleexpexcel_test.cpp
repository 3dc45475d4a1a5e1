/*
 * Checks the Excel export by writing workbooks and reading them back cell by cell. The fixture
 * stores two purchase rows in a new database and loads them into a list; the tests hand that list,
 * or a grid built from its statement, to TOLEExcel. A list export goes through OpenExcel, then the
 * title and file name, then ExportDataSource. The opener for finished workbooks is shared by the
 * whole class, so TearDown takes out whatever a test put in.
 */
#include "core/OLEExpExcel.h"
#include "platform/database.h"
#include "platform/xlsx.h"
#include "support/fixture.h"
#include "widgets/listgrid.h"

#include <QFileInfo>
#include <QHeaderView>

namespace {

class ExcelExportTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        createDatabase();
        // The values cover codes with leading zeros, a date with and without a time, a quantity
        // with decimals and one that is NULL, and both yes and no.
        db::exec(QStringLiteral("INSERT INTO ypRk (商品编码, 商品名称, 入库日期, 入库数量, 是否还款) VALUES "
                                "('000123', '绿茶', '2026-12-01', 2.5, 1), ('0007', '白酒', '2026-12-02 10:00:00', NULL, 0)"));
        // Both rows pass: 2.5 is above the bound -1, and the NULL quantity comes in through IS
        // NULL, since NULL > -1 is not true in SQL.
        rows.load(QStringLiteral("SELECT ID AS id, ID AS PID, 商品编码, 商品名称, 入库日期 AS 开单日期, 入库数量, 是否还款 FROM ypRk "
                                 "WHERE 入库数量 IS NULL OR 入库数量 > ? ORDER BY ID"),
                  {-1});
    }
    void TearDown() override
    {
        // The grid test's opener holds a reference to a local list, so it must not outlive that
        // test.
        TOLEExcel::setOpener({});
        ProgramFolderTest::TearDown();
    }

    static QStringList row(const xlsx::Sheet &s, int r)
    {
        QStringList out;
        for (const auto &c : s.rows.value(r))
            out << c.text;
        // Blank cells at the end are dropped, so padding does not matter to a comparison; leading
        // and inner blanks stay, as in the title row.
        while (!out.isEmpty() && out.last().isEmpty())
            out.removeLast();
        return out;
    }

    ListModel rows;
};

}

TEST_F(ExcelExportTest, RowsExportUnderTitleAndFieldNamesWithCodesAsTextAndYesNo)
{
    TOLEExcel excel;
    excel.OpenExcel();
    excel.Title = QStringList{QStringLiteral("采购进货记录")};
    excel.FileName = file(QStringLiteral("rows.xlsx"));
    ASSERT_TRUE(excel.ExportDataSource(rows));

    const auto sheet = xlsx::readFirstSheet(excel.FileName);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(row(*sheet, 0), (QStringList{"", "采购进货记录"}));
    EXPECT_TRUE(row(*sheet, 1).isEmpty());
    EXPECT_EQ(row(*sheet, 2), (QStringList{"商品编码", "商品名称", "开单日期", "入库数量", "是否还款"})); // no id, no PID
    EXPECT_EQ(row(*sheet, 3), (QStringList{"000123", "绿茶", "2026-12-01", "2.5", "是"}));
    EXPECT_EQ(row(*sheet, 4), (QStringList{"0007", "白酒", "2026-12-02 10:00:00", "", "否"}));
    EXPECT_TRUE(sheet->rows[3][0].isText);
    EXPECT_TRUE(sheet->rows[3][2].isText);
    EXPECT_FALSE(sheet->rows[3][3].isText); // a quantity stays a number
    // Three rows come before the data (title, blank, field names), so two records make 5 and the
    // empty list below makes 3.
    EXPECT_EQ(sheet->rowCount(), 5);

    // An empty list: the title, the empty row and the names.
    ListModel none;
    none.load(QStringLiteral("SELECT 商品编码, 商品名称 FROM ypRk WHERE 0"));
    TOLEExcel empty;
    empty.OpenExcel();
    empty.Title = QStringList{QStringLiteral("空")};
    empty.FileName = file(QStringLiteral("empty.xlsx"));
    ASSERT_TRUE(empty.ExportDataSource(none));
    const auto emptySheet = xlsx::readFirstSheet(empty.FileName);
    ASSERT_TRUE(emptySheet);
    EXPECT_EQ(emptySheet->rowCount(), 3);
    EXPECT_EQ(row(*emptySheet, 2), (QStringList{"商品编码", "商品名称"}));

    // Without OpenExcel nothing happens.
    TOLEExcel closed;
    closed.FileName = file(QStringLiteral("closed.xlsx"));
    EXPECT_FALSE(closed.ExportDataSource(rows));
    EXPECT_FALSE(QFileInfo::exists(closed.FileName));
}

TEST_F(ExcelExportTest, GridExportsItsVisibleColumnsUnderTheirTitles)
{
    ListGrid grid;
    grid.load(rows.statement(), rows.statementValues());
    grid.setColumnHidden(0, true);
    grid.setColumnHidden(QStringLiteral("商品名称"), true);
    grid.setTitle(grid.column(QStringLiteral("入库数量")), QStringLiteral("进货数量"));
    // moveSection counts in positions on screen, so the column number is first turned into its
    // visual index. The export has to follow the screen order, which puts the date before PID.
    grid.horizontalHeader()->moveSection(grid.horizontalHeader()->visualIndex(grid.column(QStringLiteral("开单日期"))), 0);

    QStringList opened;
    TOLEExcel::setOpener([&](const QString &path) {
        opened << path;
        return true;
    });
    ASSERT_TRUE(TOLEExcel::exportGrid(grid, QStringLiteral("供货商欠款")));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().startsWith(TOLEExcel::exportFolder()));
    // Just the start of the name is compared, because a second export within the same second needs
    // a different ending.
    EXPECT_TRUE(QFileInfo(opened.first()).fileName().startsWith(QStringLiteral("供货商欠款_20261212_093000")));

    const auto sheet = xlsx::readFirstSheet(opened.first());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(row(*sheet, 0), (QStringList{"", "供货商欠款"}));
    EXPECT_EQ(row(*sheet, 2), (QStringList{"开单日期", "PID", "商品编码", "进货数量", "是否还款"}));
    EXPECT_EQ(row(*sheet, 3), (QStringList{"2026-12-01", "1", "000123", "2.5", "1"})); // yes/no as stored
    EXPECT_TRUE(sheet->rows[3][2].isText);
    EXPECT_FALSE(sheet->rows[3][1].isText);

    // A second export in the same second gets a file of its own.
    ASSERT_TRUE(TOLEExcel::exportGrid(grid, QStringLiteral("供货商欠款")));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_NE(opened.at(0), opened.at(1));
}

TEST_F(ExcelExportTest, FailuresAreTold)
{
    TOLEExcel excel;
    excel.OpenExcel();
    excel.Title = QStringList{QStringLiteral("会员列表")};
    excel.FileName = file(QStringLiteral("no/such/folder/x.xlsx"));
    EXPECT_FALSE(excel.ExportDataSource(rows));
    ASSERT_FALSE(ui->shown.isEmpty());
    EXPECT_TRUE(ui->lastText().startsWith(QStringLiteral("导出Excel失败：")));
    EXPECT_EQ(ui->shown.last().caption, QStringLiteral("提示"));

    // A workbook no program can open is named to the operator.
    TOLEExcel::setOpener([](const QString &) { return false; });
    TOLEExcel shown;
    shown.OpenExcel();
    shown.FileName = file(QStringLiteral("shown.xlsx"));
    ASSERT_TRUE(shown.ExportDataSource(rows));
    EXPECT_EQ(ui->shown.size(), 1); // not visible: nothing opened, nothing said
    // Making the finished export visible is what calls the opener; its false return leads to the
    // message with the file name.
    shown.setVisible(true);
    EXPECT_TRUE(ui->lastText().contains(QStringLiteral("shown.xlsx")));
}
