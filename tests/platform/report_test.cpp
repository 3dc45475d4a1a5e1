/*
 * Follows a report from template text to paper: parsing, layout, painting and export. The layout,
 * label and workbook tests run text through parse(), hand it to Report::setDesign, bind DataSets
 * under the names the template uses, and inspect what prepare() returns. The painting and number
 * tests skip the template and fill a PreparedReport by hand, so a failure there points at the
 * drawing step. Exported files are read back with pdfText() or xlsx::readFirstSheet, which tests
 * what was written and not just the pages in memory.
 */
#include "platform/report.h"
#include "platform/reportexpr.h"
#include "platform/xlsx.h"
#include "support/events.h"
#include "support/fixture.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <algorithm>

namespace {

// The -layout switch keeps words that stand side by side on the page on one output line, which the
// number test relies on; "-" sends the text to standard output. If pdftotext cannot start or
// overruns the wait, the result is empty or short and the caller's text check fails.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(events::PatienceMs);
    // Compared as it comes: the printed text must copy out as the characters printed.
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A bad template is recorded as a failure, but the test goes on with an empty Template: gtest's
// ASSERT macros need a function returning void. Callers that depend on the contents check them
// again.
report::Template parse(const QString &text)
{
    QString error;
    auto t = report::Template::fromText(text, &error);
    EXPECT_TRUE(t.has_value()) << error.toStdString();
    return t.value_or(report::Template());
}

// A5 is 148 by 210 mm, so margins of 10 leave 128 by 190, which is why the full-width texts are
// 128 wide. Row n prints its number and name at the left and the amount from 60 mm on; the footer
// repeats that split with the sum in capitals and in figures.
const char *kList = R"([report]
paper = A5
margins = 10 10 10 10

[band Title1]
kind = title
height = 12
[text mcaption]
band = Title1
rect = 0 0 128 10
text = 销售报表
align = center middle
font = 14 bold

[band Header1]
kind = header
height = 6
[text h1]
band = Header1
rect = 0 0 60 6
text = 商品名称

[band MasterData1]
kind = masterdata
height = 6
dataset = RMDBDataSet1
[text v1]
band = MasterData1
rect = 0 0 60 6
text = [LINE#]. [RMDBDataSet1."商品名称"]
[text v2]
band = MasterData1
rect = 60 0 30 6
text = [RMDBDataSet1."合计"]
format = 0.00

[band Footer1]
kind = footer
height = 6
[text hj]
band = Footer1
rect = 60 0 30 6
text = [Sum(RMDBDataSet1."合计",MasterData1)]
[text hjdx]
band = Footer1
rect = 0 0 60 6
text = [CurrToBigNum(Sum(RMDBDataSet1."合计",MasterData1))]

[band PageFooter1]
kind = pagefooter
height = 6
[text page]
band = PageFooter1
rect = 0 0 128 6
text = 第[PAGE#]页 共[TOTALPAGES#]页
)";

} // namespace

TEST(ReportAmounts, ChineseCapitalFigures)
{
    // The cases cover the places where zeros and endings change the wording. An amount without fen
    // closes with 整 (10.5), a skipped jiao is read as 零 (100000.01), a run of zeros gives a single
    // 零 (100010000), and no yuan part is written for 0.05. 2.675 is stored as a double slightly
    // below that value, yet must round up to 2.68, so cutting or rounding the raw binary value
    // would fail here.
    const QList<QPair<double, QString>> cases = {
        {0, QStringLiteral("零元整")},
        {0.05, QStringLiteral("伍分")},
        {10.5, QStringLiteral("壹拾元伍角整")},
        {100000.01, QStringLiteral("壹拾万元零壹分")},
        {1234567.89, QStringLiteral("壹佰贰拾叁万肆仟伍佰陆拾柒元捌角玖分")},
        {1010, QStringLiteral("壹仟零壹拾元整")},
        {1000001, QStringLiteral("壹佰万零壹元整")},
        {100010000, QStringLiteral("壹亿零壹万元整")},
        {-36.2, QStringLiteral("负叁拾陆元贰角整")},
        {2.675, QStringLiteral("贰元陆角捌分")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(report::currencyToChinese(c.first), c.second) << c.first;
}

TEST(ReportTemplate, TextFormatRoundTripsAndReportsTheBadLine)
{
    const report::Template t = parse(QString::fromUtf8(kList));
    // Stops here if parse() fell back to the empty template, because the object looked up below is
    // dereferenced.
    ASSERT_EQ(t.bands.size(), 5);
    const auto again = report::Template::fromText(t.toText());
    ASSERT_TRUE(again);
    // Text is compared with text written by the same code, not with kList, so spacing and key
    // order may differ from the hand-written source.
    EXPECT_EQ(again->toText(), t.toText());
    // The template spells this name mcaption, so the lookup has to ignore case.
    EXPECT_EQ(again->object(QStringLiteral("MCAPTION"))->font->size, 14);

    // A byte order mark from another editor is skipped; the head comment is kept.
    const auto marked = report::Template::fromText(QChar(0xFEFF) + QStringLiteral("; 采购单\n[report]\npaper = 40x30\n"));
    ASSERT_TRUE(marked);
    EXPECT_TRUE(marked->toText().startsWith(QStringLiteral("; 采购单\n[report]\npaper = 40x30\n")));

    QString error;
    EXPECT_FALSE(report::Template::fromText(QStringLiteral("[report]\npaper = A4\n[band B]\nheight = abc\n"), &error));
    // Lines count from 1 and include the section heads: [report], paper, [band B], then height =
    // abc as the fourth.
    EXPECT_TRUE(error.contains(QStringLiteral("第4行"))) << error.toStdString();
    // Well-formed lines are not enough: a text must name a band that exists.
    EXPECT_FALSE(report::Template::fromText(QStringLiteral("[band B]\nkind = title\n[text t]\nband = Nowhere\n"), &error));
}

TEST(ReportLayout, RowsSumsAndPagesAcrossPageBreaks)
{
    // Sixty rows of 6 mm need 360 mm against 190 on a page, so the list must break. The amounts
    // run from 10.25 to 69.25 and add up to 2385; quarters are exact in binary, so the total
    // carries no rounding error.
    report::DataSet lines({QStringLiteral("商品名称"), QStringLiteral("合计")});
    double total = 0;
    for (int i = 0; i < 60; ++i) {
        lines.appendRow({QStringLiteral("商品%1").arg(i + 1), 10.25 + i});
        total += 10.25 + i;
    }
    report::Report r;
    r.setDesign(parse(QString::fromUtf8(kList)));
    // The data set is bound by address, so it is declared before the report and outlives it.
    r.bind(QStringLiteral("RMDBDataSet1"), &lines);
    int pagesStarted = 0;
    r.onBeginPage = [&] { ++pagesStarted; };

    const report::PreparedReport out = r.prepare();
    ASSERT_GE(out.pageCount(), 2);
    // Compared before the later prepare(1), which could start further pages. Laying out twice to
    // learn the page total must not run the hook twice for a page.
    EXPECT_EQ(pagesStarted, out.pageCount());
    const QString text = out.plainText();
    // Items side by side in a band are joined by a tab, and LINE# starts at 1 and keeps counting
    // across page breaks up to 60.
    EXPECT_TRUE(text.contains(QStringLiteral("1. 商品1\t10.25")));
    EXPECT_TRUE(text.contains(QStringLiteral("60. 商品60\t69.25")));
    // Page 1 already shows the final count, which is known only when the last page has been laid
    // out.
    EXPECT_TRUE(text.contains(QStringLiteral("第1页 共%1页").arg(out.pageCount())));
    EXPECT_TRUE(text.contains(report::currencyToChinese(total)));
    // The column titles head every page.
    for (int p = 0; p < out.pageCount(); ++p)
        EXPECT_EQ(out.itemsOf(QStringLiteral("h1"), p).size(), 1) << p;
    // A filled text replaces the designed one without changing what is saved.
    r.setText(QStringLiteral("MCaption"), QStringLiteral("小铺 销售报表"));
    // setText finds mcaption under another spelling, and the title band comes first in the plain
    // text.
    EXPECT_TRUE(r.prepare(1).plainText().startsWith(QStringLiteral("小铺 销售报表")));
    EXPECT_TRUE(r.design().toText().contains(QStringLiteral("text = 销售报表")));
}

TEST(ReportLayout, MasterRowsUnfoldIntoTheirDetailRows)
{
    // The key master = 供货商 ties the bands together: for a row of A, the detail band prints the
    // rows of B with the same value in that column, then the detail footer closes the group.
    const report::Template t = parse(QStringLiteral(R"([report]
[band M]
kind = masterdata
height = 6
dataset = A
[text mm]
band = M
rect = 0 0 50 6
text = [A."供货商"]
[band D]
kind = detaildata
height = 6
dataset = B
master = 供货商
[text dd]
band = D
rect = 10 0 50 6
text = [B."商品名称"]
[band DF]
kind = detailfooter
height = 6
[text ds]
band = DF
rect = 10 0 50 6
text = 小计[Sum(B."欠款金额")]
)"));
    report::DataSet a({QStringLiteral("供货商")}, {{QStringLiteral("甲")}, {QStringLiteral("乙")}});
    // The rows of B stand in a different order from A on purpose, so printing B straight through
    // would put 毛巾 under the wrong supplier.
    report::DataSet b({QStringLiteral("供货商"), QStringLiteral("商品名称"), QStringLiteral("欠款金额")},
                      {{QStringLiteral("乙"), QStringLiteral("毛巾"), 5}, {QStringLiteral("甲"), QStringLiteral("牙刷"), 2},
                       {QStringLiteral("甲"), QStringLiteral("牙膏"), 3.5}});
    report::Report r;
    r.setDesign(t);
    // Bound as "a" while the template says A: data set names ignore case too.
    r.bind(QStringLiteral("a"), &a);
    r.bind(QStringLiteral("B"), &b);
    // Sum starts afresh for each master row: 2 + 3.5 = 5.5 for 甲, then 5 for 乙. A sum that ran on
    // would end with 10.5.
    EXPECT_EQ(r.prepare().plainText(), QStringLiteral("甲\n牙刷\n牙膏\n小计5.5\n乙\n毛巾\n小计5"));
}

TEST(ReportPainting, ATextTooLongForItsCellPrintsSmallerInsteadOfBeingCut)
{
    // One text item at the same place in a wide and in a narrow cell: a text that fits
    // paints the same in both; one that does not is made smaller, so the narrow cell does
    // not show the start of the wide one cut off at its edge, and nothing leaves the cell.
    auto paint = [](const QString &text, double width) {
        // Sizes are in millimetres, so the 120 by 20 page fills the 1200 by 200 image exactly.
        report::PreparedReport pages;
        pages.pageSize = QSizeF(120, 20);
        pages.fonts << QFont();
        report::PreparedItem item;
        item.rect = QRectF(5, 5, width, 7);
        item.text = text;
        item.flags = Qt::AlignLeft | Qt::AlignVCenter;
        pages.pages << report::PreparedPage{{item}};
        QImage image(1200, 200, QImage::Format_RGB32); // 10 pixels a millimetre
        image.setDotsPerMeterX(10000);
        image.setDotsPerMeterY(10000);
        image.fill(Qt::white);
        QPainter painter(&image);
        pages.paintPage(painter, 0);
        return image;
    };
    // The 20 by 7 mm cell at (5, 5) in pixels, at 10 to the millimetre.
    const QRect narrowCell(50, 50, 200, 70);
    const QRect inside(50, 50, 190, 70); // where the narrow cell's text may go
    // Pixels are compared with pure white, so even a faint antialiased edge outside the cell
    // counts as ink.
    auto inkOutside = [&](const QImage &image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (!narrowCell.contains(x, y) && image.pixel(x, y) != qRgb(255, 255, 255))
                    return true;
        return false;
    };
    const QString shortText = QStringLiteral("毛巾");
    // Both crops cover the same spot, so a fitting text must match pixel for pixel; shrinking it
    // needlessly would fail here.
    EXPECT_EQ(paint(shortText, 20).copy(inside), paint(shortText, 100).copy(inside));
    const QString longText = QStringLiteral("洗洁精（柠檬香型家庭装）1.5kg");
    const QImage narrow = paint(longText, 20);
    // Had the long text merely been clipped at the cell's edge, the two crops would be equal.
    EXPECT_NE(narrow.copy(inside), paint(longText, 100).copy(inside));
    EXPECT_FALSE(inkOutside(narrow));
    // A number too wide even at the smallest size is made smaller still, never run out of it.
    EXPECT_FALSE(inkOutside(paint(QStringLiteral("-12,345,678,901,234.56789"), 20)));
}

// The fixture supplies file(), which names the outputs these tests write and read back.
class ReportOutputTest : public ProgramFolderTest {};

TEST_F(ReportOutputTest, LabelCarriesABarcodeIntoThePdf)
{
    // Margins of 1 leave 38 by 28 mm of the 40 by 30 label. The band is 28 high, so one row fills
    // a page and two goods give two labels.
    const report::Template t = parse(QStringLiteral(R"([report]
paper = 40x30
margins = 1 1 1 1
[band M]
kind = masterdata
height = 28
dataset = RMDBDataSet1
[text name]
band = M
rect = 0 0 38 5
text = [RMDBDataSet1."商品名称"]
[barcode tm]
band = M
rect = 2 6 34 14
text = [RMDBDataSet1."商品编码"]
)"));
    // The second code is short and holds a letter, so the barcode may not depend on thirteen
    // digits.
    report::DataSet goods({QStringLiteral("商品名称"), QStringLiteral("商品编码")},
                          {{QStringLiteral("洗衣粉"), QStringLiteral("6901234567892")}, {QStringLiteral("毛巾"), QStringLiteral("A100")}});
    report::Report r;
    r.setDesign(t);
    r.bind(QStringLiteral("RMDBDataSet1"), &goods);
    const report::PreparedReport out = r.prepare();
    ASSERT_EQ(out.pageCount(), 2);
    for (int p = 0; p < 2; ++p) {
        const auto bars = out.itemsOf(QStringLiteral("tm"), p);
        ASSERT_EQ(bars.size(), 1);
        ASSERT_TRUE(bars.first()->barcode);
        // Guards against a barcode object that exists but draws next to nothing, for the long code
        // and the short one alike.
        EXPECT_GT(bars.first()->barcode->bars.size(), 20);
    }
    const QString pdf = file(QStringLiteral("label.pdf"));
    ASSERT_TRUE(out.exportPdf(pdf));
    const QString text = pdfText(pdf);
    // Bars carry no text, so finding the digits proves that the readable line is printed with
    // them.
    EXPECT_TRUE(text.contains(QStringLiteral("6901234567892"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("洗衣粉")));
    EXPECT_EQ(out.itemsOf(QStringLiteral("tm"), 1).first()->text, QStringLiteral("A100"));
}

// A number wider than its cell prints whole on one line (the receipt's 12 mm price cell): a
// wrap would split it into two other numbers. A text with a number breaks between words only.
TEST_F(ReportOutputTest, ANumberWiderThanItsCellIsNeverSplit)
{
    const struct {
        QString text;
        double width;
        QStringList words; // each whole on a line of the printed text
    } cases[] = {
        {QStringLiteral("11728394.955"), 12, {QStringLiteral("11728394.955")}},
        {QStringLiteral("-12,345,678,901,234.56789"), 12, {QStringLiteral("-12,345,678,901,234.56789")}},
        {QStringLiteral("洗洁精 1234567.89"), 10, {QStringLiteral("1234567.89")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        report::PreparedReport pages;
        pages.pageSize = QSizeF(76, 30);
        QFont font;
        // At 8 points a digit takes roughly 1.5 mm in common fonts, so the eleven digits of the
        // first case need about 16 mm and cannot fit in 12 at full size.
        font.setPointSizeF(8);
        pages.fonts << font;
        report::PreparedItem item;
        item.rect = QRectF(10, 5, c.width, 9);
        item.text = c.text;
        item.flags = Qt::AlignRight | Qt::AlignVCenter;
        pages.pages << report::PreparedPage{{item}};
        const QString pdf = file(QStringLiteral("number.pdf"));
        ASSERT_TRUE(pages.exportPdf(pdf));
        const QStringList lines = pdfText(pdf).split(QLatin1Char('\n'));
        // A line is cut at its spaces and must hold the word as a whole piece. Half a number, or
        // one stuck to its neighbour, does not match, which a plain contains() on the line would
        // let through.
        for (const QString &word : c.words)
            EXPECT_TRUE(std::any_of(lines.cbegin(), lines.cend(), [&](const QString &l) { return l.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(word); }))
                << lines.join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(ReportOutputTest, ListExportsToAWorkbookKeepingNumbersAsNumbers)
{
    report::DataSet lines({QStringLiteral("商品名称"), QStringLiteral("合计")},
                          {{QStringLiteral("洗衣粉"), 25.5}, {QStringLiteral("毛巾"), 3.0}});
    report::Report r;
    r.setDesign(parse(QString::fromUtf8(kList)));
    r.bind(QStringLiteral("RMDBDataSet1"), &lines);
    const QString path = file(QStringLiteral("list.xlsx"));
    QString error;
    ASSERT_TRUE(r.prepare().exportXlsx(path, &error)) << error.toStdString();
    const auto sheet = xlsx::readFirstSheet(path);
    ASSERT_TRUE(sheet);
    QStringList rows;
    // Turns a sheet row into one string: empty cells are left out, so gaps between columns do not
    // matter, and a cell stored as a number gets a trailing "#" to tell it from text that looks
    // the same.
    for (int row = 0; row < sheet->rowCount(); ++row) {
        QStringList cells;
        for (int col = 0; col < sheet->rows.at(row).size(); ++col)
            if (!sheet->text(row, col).isEmpty())
                cells << sheet->text(row, col) + (sheet->rows.at(row).at(col).isText ? QString() : QStringLiteral("#"));
        rows << cells.join(QLatin1Char('|'));
    }
    // The format 0.00 would print 25.50; the cell holds the number itself, hence 25.5.
    EXPECT_TRUE(rows.contains(QStringLiteral("1. 洗衣粉|25.5#"))) << rows.join(QLatin1Char('\n')).toStdString();
    // 25.5 + 3.0 = 28.5. The capitals come first because their rect starts at 0, although the
    // template lists the figure at 60 before them.
    EXPECT_TRUE(rows.contains(QStringLiteral("贰拾捌元伍角整|28.5#")));
}
