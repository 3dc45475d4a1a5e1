#include "platform/xlsx.h"
#include "support/fixture.h"

using XlsxTest = ProgramFolderTest;

TEST_F(XlsxTest, WrittenCellsReadBackWithTheirKind)
{
    const QString path = file("out.xlsx");
    {
        xlsx::Writer w(path, QStringLiteral("商品"));
        w.mergeTitle(0, 0, 2, QStringLiteral("商品信息"));
        w.setColumnWidth(0, 16, xlsx::Style::Text);
        w.writeText(1, 0, QStringLiteral("商品编码"), xlsx::Style::Bold);
        w.writeText(1, 1, QStringLiteral("销售单价"), xlsx::Style::Bold);
        w.writeText(2, 0, QStringLiteral("000123"), xlsx::Style::Text);
        w.writeNumber(2, 1, 3.5);
        w.writeText(2, 2, QStringLiteral("是"));
        QString error;
        ASSERT_TRUE(w.close(&error)) << error.toStdString();
    }
    const auto sheet = xlsx::readFirstSheet(path);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->name, QStringLiteral("商品"));
    EXPECT_EQ(sheet->text(0, 0), QStringLiteral("商品信息"));
    EXPECT_EQ(sheet->text(2, 0), QStringLiteral("000123"));
    EXPECT_TRUE(sheet->rows[2][0].isText);
    EXPECT_EQ(sheet->text(2, 1), QStringLiteral("3.5"));
    EXPECT_FALSE(sheet->rows[2][1].isText);
    EXPECT_EQ(sheet->text(2, 2), QStringLiteral("是"));
}

TEST_F(XlsxTest, FailuresAreToldNotIgnored)
{
    xlsx::Writer w(file("no/such/folder/out.xlsx"));
    w.writeText(0, 0, QStringLiteral("x"));
    QString error;
    EXPECT_FALSE(w.close(&error));
    EXPECT_FALSE(error.isEmpty());

    QString readError;
    EXPECT_FALSE(xlsx::readFirstSheet(file("missing.xlsx"), &readError));
    EXPECT_FALSE(readError.isEmpty());
}

#include "support/workbooks.h"

#include <QDate>
#include <QFile>

// Cells read as the workbook shows them: dates as yyyy-MM-dd, numbers in 15 significant
// digits, yes/no as True/False.
TEST_F(XlsxTest, CellTextsAreTheShownValues)
{
    const QString path = file("cells.xlsx");
    ASSERT_TRUE(workbooks::write(path, {{QDate(2026, 12, 1), 0.1 + 0.2, 6901234567890.0, true, false, 1e20, -2.5, "6901234567890"},
                                        {QDate(1900, 1, 1), QDate(1900, 3, 1), QVariant(), 100.0, "x"}}));
    const auto sheet = xlsx::readFirstSheet(path);
    ASSERT_TRUE(sheet);
    const QStringList first = {"2026-12-01", "0.3", "6901234567890", "True", "False", "1E20", "-2.5", "6901234567890"};
    for (int c = 0; c < first.size(); ++c)
        EXPECT_EQ(sheet->text(0, c), first[c]) << c;
    EXPECT_EQ(sheet->text(1, 0), "1900-01-01");
    EXPECT_EQ(sheet->text(1, 1), "1900-03-01");
    EXPECT_EQ(sheet->text(1, 2), "");
    EXPECT_EQ(sheet->text(1, 3), "100");
    EXPECT_EQ(sheet->columnCount(), 8);
}

TEST_F(XlsxTest, DateSerialsOfBothSystems)
{
    const struct {
        double serial;
        bool date1904;
        const char *text;
    } cases[] = {{1, false, "1900-01-01"},    {59, false, "1900-02-28"}, {61, false, "1900-03-01"},
                 {45000, false, "2023-03-15"}, {45000.5, false, "2023-03-15 12:00:00"},
                 {0, true, "1904-01-01"},      {43538, true, "2023-03-15"}, {0.25, false, "06:00:00"}};
    for (const auto &c : cases)
        EXPECT_EQ(xlsx::serialDateText(c.serial, c.date1904), c.text) << c.serial;
}

// What libxlsxwriter never writes: the 1904 date system, inline strings, a custom date format,
// cells without their reference and the reading aids of a shared string.
TEST_F(XlsxTest, AHandMadePackageOfThe1904System)
{
    const QString path = file("1904.xlsx");
    ASSERT_TRUE(workbooks::writePackage(path, {
        {"xl/workbook.xml", R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><workbookPr date1904="1"/><sheets><sheet name="表一" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels", R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/data.xml"/></Relationships>)"},
        {"xl/styles.xml", R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="2"><numFmt numFmtId="164" formatCode="yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/><numFmt numFmtId="165" formatCode="0.00&quot;dm&quot;"/></numFmts><cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="14"/></cellXfs></styleSheet>)"},
        {"xl/sharedStrings.xml", R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><r><t>商品</t></r><r><t>名称</t></r><rPh sb="0" eb="2"><t>ショウヒン</t></rPh></si></sst>)"},
        {"xl/worksheets/data.xml", R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="2"><c t="s"><v>0</v></c><c t="inlineStr"><is><t>内联</t></is></c><c s="1"><v>43538</v></c><c s="2"><v>1.5</v></c><c s="3"><v>0</v></c></row></sheetData></worksheet>)"},
    }));
    QString error;
    const auto sheet = xlsx::readFirstSheet(path, &error);
    ASSERT_TRUE(sheet) << error.toStdString();
    EXPECT_EQ(sheet->name, "表一");
    EXPECT_EQ(sheet->rowCount(), 2);
    EXPECT_EQ(sheet->text(1, 0), "商品名称");
    EXPECT_EQ(sheet->text(1, 1), "内联");
    EXPECT_EQ(sheet->text(1, 2), "2023-03-15");
    EXPECT_EQ(sheet->text(1, 3), "1.5"); // "dm" in quotes is no date
    EXPECT_EQ(sheet->text(1, 4), "1904-01-01");
}

// A legacy workbook kept with the tests (made once with python3-xlwt).
TEST_F(XlsxTest, ALegacyWorkbookReadsThroughTheSameLayer)
{
    QString error;
    const auto sheet = xlsx::readFirstSheet(QStringLiteral(SHOPMANAGE_TEST_DATA "/goods.xls"), &error);
    ASSERT_TRUE(sheet) << error.toStdString();
    EXPECT_EQ(sheet->name, "商品");
    EXPECT_EQ(sheet->rowCount(), 4);
    EXPECT_EQ(sheet->text(0, 0), "商品资料");
    EXPECT_EQ(sheet->text(1, 3), "商品编码");
    const QStringList first = {"整箱", "矿泉水", "饮料", "6901234567890", "550ML", "1.2", "2.5", "2026-12-01"};
    for (int c = 0; c < first.size(); ++c)
        EXPECT_EQ(sheet->text(2, c), first[c]) << c;
    EXPECT_EQ(sheet->text(3, 3), "000123");
    EXPECT_EQ(sheet->text(3, 7), "1999-02-28");
    EXPECT_EQ(sheet->text(2, 8), "1"); // libfreexl gives a legacy yes/no cell as its number
}

TEST_F(XlsxTest, AFileThatIsNoWorkbookIsToldAsSuch)
{
    auto put = [&](const QString &name, const QByteArray &data) {
        QFile f(file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return file(name);
    };
    ASSERT_TRUE(workbooks::writePackage(file("other.xlsx"), {{"word/document.xml", "<document/>"}}));
    const QStringList paths = {put("empty.xlsx", {}), put("text.xlsx", "商品编码,商品名称\n1,茶\n"), file("other.xlsx"),
                               put("broken.xlsx", QByteArray("PK\x03\x04", 4) + QByteArray(200, 'x')),
                               put("crypted.xlsx", QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(2000, '\0'))};
    for (const QString &path : paths) {
        QString error;
        EXPECT_FALSE(xlsx::readFirstSheet(path, &error)) << path.toStdString();
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
    }
}
