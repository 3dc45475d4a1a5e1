/*
 * Checks the workbook writer and the reader against files made in the test folder and against a
 * stored legacy workbook. Sound files come first: written by the program, by the workbooks helpers
 * or from raw XML parts, they are read back and compared as cell texts. Damaged and crafted files
 * follow, and there the reader has to return nothing and give a message with the path in it. Most
 * tests go through readFirstSheet, while one drives SheetReader row by row. Row and column numbers
 * passed to text() start at 0, so row "2" in the XML is row 1 here.
 */
#include "platform/xlsx.h"
#include "support/fixture.h"

using XlsxTest = ProgramFolderTest;

TEST_F(XlsxTest, WrittenCellsReadBackWithTheirKind)
{
    const QString path = file("out.xlsx");
    {
        // The writer lives in its own block, so it is closed and destroyed before the same path is
        // opened for reading.
        xlsx::Writer w(path, QStringLiteral("商品"));
        w.mergeTitle(0, 0, 2, QStringLiteral("商品信息"));
        w.setColumnWidth(0, 16, xlsx::Style::Text);
        w.writeText(1, 0, QStringLiteral("商品编码"), xlsx::Style::Bold);
        w.writeText(1, 1, QStringLiteral("销售单价"), xlsx::Style::Bold);
        // Written as text, the code keeps its leading zeros; as a number it would come back as
        // 123.
        w.writeText(2, 0, QStringLiteral("000123"), xlsx::Style::Text);
        w.writeNumber(2, 1, 3.5);
        w.writeText(2, 2, QStringLiteral("是"));
        QString error;
        // An assertion, not an expectation: if the file could not be finished, the checks below
        // would only report follow-on failures.
        ASSERT_TRUE(w.close(&error)) << error.toStdString();
    }
    const auto sheet = xlsx::readFirstSheet(path);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->name, QStringLiteral("商品"));
    EXPECT_EQ(sheet->text(0, 0), QStringLiteral("商品信息"));
    EXPECT_EQ(sheet->text(2, 0), QStringLiteral("000123"));
    // text() gives a string for both kinds of cell, so only isText shows that 000123 was stored as
    // text and 3.5 as a number.
    EXPECT_TRUE(sheet->rows[2][0].isText);
    EXPECT_EQ(sheet->text(2, 1), QStringLiteral("3.5"));
    EXPECT_FALSE(sheet->rows[2][1].isText);
    EXPECT_EQ(sheet->text(2, 2), QStringLiteral("是"));
}

// The writer's constructor and writeText return no failure here, so a path that cannot be written
// comes to light in close(), the call whose result a caller has to check.
TEST_F(XlsxTest, FailuresAreToldNotIgnored)
{
    xlsx::Writer w(file("no/such/folder/out.xlsx"));
    w.writeText(0, 0, QStringLiteral("x"));
    QString error;
    EXPECT_FALSE(w.close(&error));
    EXPECT_FALSE(error.isEmpty());

    QString readError;
    // The reader reports in the same way: a result that tests false, plus a text in the optional
    // second argument.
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
    // The sum 0.1 + 0.2 is 0.30000000000000004 as a double, and 15 significant digits bring it
    // back to 0.3. The 13-digit code fits within those digits, so the number in column 2 and the
    // string in column 7 read alike. The second row is shorter and has a gap in column 2.
    ASSERT_TRUE(workbooks::write(path, {{QDate(2026, 12, 1), 0.1 + 0.2, 6901234567890.0, true, false, 1e20, -2.5, "6901234567890"},
                                        {QDate(1900, 1, 1), QDate(1900, 3, 1), QVariant(), 100.0, "x"}}));
    const auto sheet = xlsx::readFirstSheet(path);
    ASSERT_TRUE(sheet);
    const QStringList first = {"2026-12-01", "0.3", "6901234567890", "True", "False", "1E20", "-2.5", "6901234567890"};
    for (int c = 0; c < first.size(); ++c)
        EXPECT_EQ(sheet->text(0, c), first[c]) << c;
    EXPECT_EQ(sheet->text(1, 0), "1900-01-01");
    EXPECT_EQ(sheet->text(1, 1), "1900-03-01");
    // The null value leaves a gap that reads as an empty text and does not shift the 100 after it.
    EXPECT_EQ(sheet->text(1, 2), "");
    EXPECT_EQ(sheet->text(1, 3), "100");
    // The widest row sets the column count: the first has 8 cells, the second 5.
    EXPECT_EQ(sheet->columnCount(), 8);
}

// Covers the conversion alone, without a workbook around it.
TEST_F(XlsxTest, DateSerialsOfBothSystems)
{
    // In the 1900 system serial 60 stands for 29 February 1900, a day that never was, so 59 is 28
    // February and 61 is already 1 March. The 1904 system counts from 0 and lies 1462 days behind:
    // 45000 and 43538 are the same day. A fraction is the time of day, so .5 adds 12:00:00, and
    // 0.25 with no whole day gives the time alone.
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
    // The cells carry no reference, so their order alone puts them in columns A to E of row 2.
    // Each s attribute is an index into cellXfs, which leads on to a number format: s="1" to the
    // custom format 164, s="2" to 165, s="3" to the built-in 14, which numFmts does not list.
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
    // The only row in the XML is number 2, so the row before it counts as an empty one.
    EXPECT_EQ(sheet->rowCount(), 2);
    // The two runs of the shared string are joined, and the phonetic text in rPh is left out.
    EXPECT_EQ(sheet->text(1, 0), "商品名称");
    EXPECT_EQ(sheet->text(1, 1), "内联");
    // The custom format only marks the cell as a date; the text comes out as yyyy-MM-dd and not in
    // the format's own pattern.
    EXPECT_EQ(sheet->text(1, 2), "2023-03-15");
    EXPECT_EQ(sheet->text(1, 3), "1.5"); // "dm" in quotes is no date
    // Serial 0 is a real day in the 1904 system and must not be taken for an empty cell.
    EXPECT_EQ(sheet->text(1, 4), "1904-01-01");
}

// A legacy workbook kept with the tests (made once with python3-xlwt).
TEST_F(XlsxTest, ALegacyWorkbookReadsThroughTheSameLayer)
{
    QString error;
    // SHOPMANAGE_TEST_DATA is a string literal, so it joins with the file name at compile time.
    // The call is the one used for xlsx files, and the caller need not know which format it has.
    const auto sheet = xlsx::readFirstSheet(QStringLiteral(SHOPMANAGE_TEST_DATA "/goods.xls"), &error);
    ASSERT_TRUE(sheet) << error.toStdString();
    EXPECT_EQ(sheet->name, "商品");
    EXPECT_EQ(sheet->rowCount(), 4);
    EXPECT_EQ(sheet->text(0, 0), "商品资料");
    EXPECT_EQ(sheet->text(1, 3), "商品编码");
    const QStringList first = {"整箱", "矿泉水", "饮料", "6901234567890", "550ML", "1.2", "2.5", "2026-12-01"};
    for (int c = 0; c < first.size(); ++c)
        EXPECT_EQ(sheet->text(2, c), first[c]) << c;
    // The leading zeros show that this code is a text cell in the legacy file as well.
    EXPECT_EQ(sheet->text(3, 3), "000123");
    EXPECT_EQ(sheet->text(3, 7), "1999-02-28");
    EXPECT_EQ(sheet->text(2, 8), "1"); // libfreexl gives a legacy yes/no cell as its number
}

TEST_F(XlsxTest, AFileThatIsNoWorkbookIsToldAsSuch)
{
    // Writes the bytes and returns the path. The file is closed when f goes out of scope, so the
    // content is complete before the reader opens it.
    auto put = [&](const QString &name, const QByteArray &data) {
        QFile f(file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return file(name);
    };
    // A sound zip package, but with no workbook part inside.
    ASSERT_TRUE(workbooks::writePackage(file("other.xlsx"), {{"word/document.xml", "<document/>"}}));
    // From nothing at all to nearly right: an empty file, plain comma-separated text, the package
    // without a workbook, a zip signature followed by filler, and an eight-byte header followed by
    // 2000 zero bytes. All five end in .xlsx, so the name alone cannot decide.
    const QStringList paths = {put("empty.xlsx", {}), put("text.xlsx", "商品编码,商品名称\n1,茶\n"), file("other.xlsx"),
                               put("broken.xlsx", QByteArray("PK\x03\x04", 4) + QByteArray(200, 'x')),
                               put("crypted.xlsx", QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(2000, '\0'))};
    for (const QString &path : paths) {
        QString error;
        EXPECT_FALSE(xlsx::readFirstSheet(path, &error)) << path.toStdString();
        // The message has to carry the full path, so that a user who picked several files knows
        // which one is meant.
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
    }
}

#include "platform/xlsxsource.h"

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>

namespace {

// Peak resident memory of this process. Linux reports ru_maxrss in KiB, hence the division. The
// figure is a high-water mark that never falls, so only the difference between two calls says
// anything about the work between them, and child processes are not in it.
double peakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

}

// Rows come in order, one for every row number up to the last row that holds a value: a row
// between them that holds nothing comes empty, rows after the last are not there.
TEST_F(XlsxTest, RowsAreReadOneAfterAnotherWithTheEmptyOnesBetween)
{
    const QString path = file("gaps.xlsx");
    // Row 2 holds only B2, which points to shared text 1. In row 5 the second cell has no
    // reference and follows A5 into column B. Row 6 has a styled cell without a value, so the rows
    // end with row 5.
    ASSERT_TRUE(workbooks::writePackage(path, workbooks::sheetParts(
        R"(<row r="2"><c r="B2" t="s"><v>1</v></c></row><row r="5"><c r="A5"><v>7</v></c><c t="inlineStr"><is><t>内联</t></is></c></row>)"
        R"(<row r="6"><c r="A6" s="0"/></row>)",
        {"零", "一"})));
    xlsx::SheetReader reader(path);
    ASSERT_TRUE(reader.open()) << reader.error().toStdString();
    EXPECT_EQ(reader.sheetName(), "表一");
    QStringList rows;
    xlsx::Row row;
    // The same Row object is filled again on every turn, so its texts have to be taken out before
    // the next call.
    while (reader.nextRow(row))
        rows << QString::number(row.number) + ":" + row.text(0) + "," + row.text(1);
    // The loop stops at the end of the sheet and would stop on an error too; failed() tells the
    // two apart.
    EXPECT_FALSE(reader.failed());
    // Row 2 coming out empty after "1:,一" also shows that nothing of the previous row stays behind
    // in the reused object.
    EXPECT_EQ(rows, QStringList({"0:,", "1:,一", "2:,", "3:,", "4:7,内联"}));
    EXPECT_EQ(reader.fractionRead(), 1.0);
}

// Crafted and damaged workbooks, each refused with a message that names the file, the
// reading never holding more than a little memory: a zip cut short, a sheet the workbook
// names but does not hold, references to a shared text that is not there, cells beyond
// column XFD or row 1,048,576, more shared texts than the sheets could show, deflate bombs
// that inflate to 8 GiB, rows out of order, a document type with entities, a text longer than
// a cell holds, a sheet that stops in the middle.
TEST_F(XlsxTest, CraftedWorkbooksAreRefusedAsDamaged)
{
    // This sound workbook serves twice: its bytes are cut for the first two cases, and it is read
    // at the end.
    const QString good = file("good.xlsx");
    ASSERT_TRUE(workbooks::write(good, {{"商品编码", "商品名称"}, {"1", "茶"}, {"2", "水"}}));
    QFile whole(good);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();

    auto put = [&](const QString &name, const QByteArray &data) {
        QFile f(file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return file(name);
    };
    // Puts the given row XML into an otherwise sound package, so that the rows or the shared texts
    // are the only thing wrong with it.
    auto sheet = [&](const QString &name, const QByteArray &data, const QStringList &shared = {}) {
        EXPECT_TRUE(workbooks::writePackage(file(name), workbooks::sheetParts(data, shared)));
        return file(name);
    };
    // Leaves the row, sheetData and worksheet elements open; the bombs close them in their tail,
    // and one case below never does.
    const QByteArray open = R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1">)";
    // Builds a sheet from head, a 1 MiB block of the character c repeated the given number of
    // times, and tail. The default of 8192 blocks makes 8 GiB.
    auto bomb = [&](const QString &name, const QByteArray &head, char c, const QByteArray &tail, int times = 8192) {
        auto parts = workbooks::sheetParts({}, {"x"});
        // The sheet is the last of the parts; it is taken out because writeBomb supplies its own
        // under the same name.
        parts.removeLast();
        EXPECT_TRUE(workbooks::writeBomb(file(name), parts, "xl/worksheets/sheet1.xml", head, QByteArray(1 << 20, c), times, tail));
        // The file has to stay below 16 MiB on disk, so its size gives no hint of what it inflates
        // to.
        EXPECT_LT(QFileInfo(file(name)).size(), 16 << 20);
        return file(name);
    };
    // The bombs are sound packages: a small one reads.
    const QString small = bomb("small.xlsx", open + R"(<c r="A1"><v>1</v></c>)", ' ', "</row></sheetData></worksheet>", 2);
    QString smallError;
    // Two blocks put 2 MiB of blanks after A1 and are accepted, so the big ones are not refused
    // for the way they are packed.
    const auto smallSheet = xlsx::readFirstSheet(small, &smallError);
    ASSERT_TRUE(smallSheet) << smallError.toStdString();
    EXPECT_EQ(smallSheet->text(0, 0), "1");
    QStringList many;
    // The sheet that gets these 100,000 texts has a single cell, which uses the first of them.
    for (int i = 0; i < 100000; ++i)
        many << QString::number(i);
    // Several values sit just past a limit. Index 4294967296 is 2^32, which would wrap to the
    // valid index 0 if it were cut to 32 bits. XFE is column 16,385, one after XFD, and row
    // 1048577 is one too many. Cutting 30 bytes takes away the zip's end record, which is at least
    // 22 bytes long.
    const struct {
        const char *what;
        // The packages are written while the array is initialised; cases that need more than one
        // call do it in a lambda called on the spot.
        QString path;
    } cases[] = {
        {"zip cut short", put("cut.xlsx", bytes.left(bytes.size() / 2))},
        {"zip without its end", put("noend.xlsx", bytes.left(bytes.size() - 30))},
        {"sheet missing", [&] {
             // The workbook part still names the sheet, but the part it points to is gone.
             auto parts = workbooks::sheetParts("");
             parts.removeLast();
             EXPECT_TRUE(workbooks::writePackage(file("nosheet.xlsx"), parts));
             return file("nosheet.xlsx");
         }()},
        {"shared text beyond the table", sheet("index.xlsx", R"(<row r="1"><c r="A1" t="s"><v>4294967296</v></c></row>)", {"a"})},
        {"shared text index negative", sheet("negative.xlsx", R"(<row r="1"><c r="A1" t="s"><v>-1</v></c></row>)", {"a"})},
        {"column ZZZZZZ", sheet("zzzzzz.xlsx", R"(<row r="1"><c r="ZZZZZZ1"><v>1</v></c></row>)")},
        {"column after XFD", sheet("xfe.xlsx", R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)")},
        {"row after 1048576", sheet("row.xlsx", R"(<row r="1048577"><c r="A1048577"><v>1</v></c></row>)")},
        {"cell of another row", sheet("otherrow.xlsx", R"(<row r="2"><c r="A9"><v>1</v></c></row>)")},
        {"cells out of order", sheet("cellorder.xlsx", R"(<row r="1"><c r="C1"><v>1</v></c><c r="B1"><v>1</v></c></row>)")},
        {"rows out of order", sheet("roworder.xlsx", R"(<row r="5"><c r="A5"><v>1</v></c></row><row r="3"><c r="A3"><v>1</v></c></row>)")},
        {"more shared texts than the sheets show", sheet("sst.xlsx", R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)", many)},
        {"a text longer than a cell holds", sheet("long.xlsx", R"(<row r="1"><c r="A1" t="inlineStr"><is><t>)" + QByteArray(40000, 'x') + "</t></is></c></row>")},
        {"a document type with entities", [&] {
             auto parts = workbooks::sheetParts("");
             // Expanded, &b; would be only 8 times 10 characters, far below the limit of a cell,
             // so the refusal has to come from the document type and not from the length.
             parts.last().second = R"(<?xml version="1.0"?><!DOCTYPE w [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;">]>)"
                                   R"(<worksheet><sheetData><row r="1"><c t="inlineStr"><is><t>&b;</t></is></c></row></sheetData></worksheet>)";
             EXPECT_TRUE(workbooks::writePackage(file("dtd.xlsx"), parts));
             return file("dtd.xlsx");
         }()},
        {"a sheet that stops in the middle", [&] {
             auto parts = workbooks::sheetParts("");
             parts.last().second = open + R"(<c r="A1"><v>1</v></c>)";
             EXPECT_TRUE(workbooks::writePackage(file("stops.xlsx"), parts));
             return file("stops.xlsx");
         }()},
        {"8 GiB of blanks", bomb("blanks.xlsx", open, ' ', "</row></sheetData></worksheet>")},
        {"8 GiB of one text", bomb("text.xlsx", open + R"(<c r="A1" t="inlineStr"><is><t>)", 'a', "</t></is></c></row></sheetData></worksheet>")},
        {"8 GiB of one number", bomb("number.xlsx", open + R"(<c r="A1"><v>)", '9', "</v></c></row></sheetData></worksheet>")},
    };
    // Taken after the files are built, so the memory used to make them is already in the baseline.
    const double before = peakMb();
    for (const auto &c : cases) {
        // A fresh text for each case, so a message left by the one before cannot pass.
        QString error;
        EXPECT_FALSE(xlsx::readFirstSheet(c.path, &error)) << c.what;
        EXPECT_TRUE(error.contains(c.path)) << c.what << ": " << error.toStdString();
    }
    // One bound for the whole loop: holding a single inflated bomb would take about 8192 MB.
    EXPECT_LT(peakMb() - before, 100.0);
    EXPECT_TRUE(xlsx::readFirstSheet(good)); // and the reading goes on
}

// A legacy workbook is read by a helper process: a damaged file, or a helper that dies in it
// as a crafted file could make it, is refused and the program goes on.
TEST_F(XlsxTest, ALegacyWorkbookThatKillsItsReaderIsRefused)
{
    QFile original(QStringLiteral(SHOPMANAGE_TEST_DATA "/goods.xls"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    const QString cut = file("cut.xls");
    {
        // The block closes the file, so the half workbook is on disk before it is read.
        QFile f(cut);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.left(bytes.size() / 2));
    }
    QString error;
    EXPECT_FALSE(xlsx::readFirstSheet(cut, &error));
    EXPECT_TRUE(error.contains(cut)) << error.toStdString();

    const QString copy = file("goods.xls");
    ASSERT_TRUE(QFile::copy(original.fileName(), copy));
    // Two deaths by signal and one exit with status 0. The last shows that a clean exit status is
    // not enough: a helper that ends without delivering a sheet counts as failed too.
    for (const auto &die : std::vector<std::function<void()>>{[] { std::abort(); }, [] { std::raise(SIGSEGV); },
                                                             [] { _exit(0); }}) {
        xlsx::detail::setLegacyHelperHook(die);
        // All three turns expect the same message, so without this a turn that set none would pass
        // on the text of the one before.
        error.clear();
        EXPECT_FALSE(xlsx::readFirstSheet(copy, &error));
        EXPECT_EQ(error, "文件 " + copy + " 已损坏，无法读取。");
    }
    // With the hook emptied the very same copy reads, so the refusals came from the dying helper
    // and not from the file.
    xlsx::detail::setLegacyHelperHook({});
    EXPECT_TRUE(xlsx::readFirstSheet(copy));
}
