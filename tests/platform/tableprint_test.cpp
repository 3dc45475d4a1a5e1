/*
 * Checks how a table is fitted to the page and that its text survives printing. A Document goes to
 * setUpPrinter, whose choice of orientation is read from the printer, and separately to writePdf,
 * whose output comes back through pdfText(). One test uses cells that must stay whole, the other
 * prose that may wrap.
 */
#include "platform/tableprint.h"
#include "support/events.h"
#include "support/fixture.h"

#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

namespace {

// Returns empty text if pdftotext cannot run, so the contains() checks in the callers fail. With
// -layout, cells of one printed line stay on one line of text.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(events::PatienceMs);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A list of `columns` columns whose cells are long numbers, codes and dates.
tableprint::Document wideList(int columns)
{
    tableprint::Document doc;
    doc.title = QStringLiteral("商品进货明细");
    const QStringList samples{QStringLiteral("6901263792834"), QStringLiteral("12345678.90"), QStringLiteral("2026-12-12 09:30:00"),
                              QStringLiteral("-98765.4321")};
    for (int c = 0; c < columns; ++c)
        doc.columns << tableprint::Column{QStringLiteral("入库单价%1").arg(c), 100, Qt::AlignRight};
    for (int r = 0; r < 3; ++r) {
        QStringList row;
        // The samples shift by one per row: with four columns, row 0 takes samples 0 1 2 3 and row
        // 1 takes 1 2 3 0. Four columns are therefore enough for each sample to appear, and a
        // column holds values of different widths.
        for (int c = 0; c < columns; ++c)
            row << samples.at((r + c) % samples.size());
        doc.rows << row;
    }
    return doc;
}

}

using TablePrintTest = ProgramFolderTest;

TEST_F(TablePrintTest, AListTooWideForPortraitGoesOnItsSideOrSmallerWithEveryNumberWhole)
{
    // Four columns fit upright and nine need the wider side. Twenty-four are too many even for
    // that, so keeping the numbers whole leaves smaller print as the way out.
    const struct {
        int columns;
        QPageLayout::Orientation orientation;
    } cases[] = {{4, QPageLayout::Portrait}, {9, QPageLayout::Landscape}, {24, QPageLayout::Landscape}};
    for (const auto &c : cases) {
        const tableprint::Document doc = wideList(c.columns);
        // This printer serves only to read the orientation; nothing is painted on it.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        tableprint::setUpPrinter(printer, doc);
        EXPECT_EQ(printer.pageLayout().orientation(), c.orientation) << c.columns;

        const QString pdf = file(QStringLiteral("wide%1.pdf").arg(c.columns));
        ASSERT_TRUE(tableprint::writePdf(doc, pdf));
        const QString text = pdfText(pdf);
        // A date and its time may go on two lines, each whole.
        for (const char *number : {"6901263792834", "12345678.90", "2026-12-12", "09:30:00", "-98765.4321"})
            EXPECT_TRUE(text.contains(QString::fromLatin1(number))) << c.columns << " columns: " << number << "\n"
                                                                   << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("商品进货明细")));
    }
}

TEST_F(TablePrintTest, ProseStillWrapsWithinItsColumn)
{
    tableprint::Document doc;
    // The long note gets the narrow column, 20 against 80, so it has to wrap there.
    doc.columns << tableprint::Column{QStringLiteral("备注"), 20} << tableprint::Column{QStringLiteral("金额"), 80};
    const QString note = QStringLiteral("这是一段很长的备注文字，用来看它在窄栏里是否按字换行而不会把整张表撑宽");
    doc.rows << QStringList{note, QStringLiteral("1.5")};
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    tableprint::setUpPrinter(printer, doc);
    // Text that can break between characters must not count as a wide column and turn the page.
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
    const QString pdf = file(QStringLiteral("prose.pdf"));
    ASSERT_TRUE(tableprint::writePdf(doc, pdf));
    QString text = pdfText(pdf);
    // The note has no spaces, so finding it in one piece would mean it was printed on a single
    // line.
    EXPECT_FALSE(text.contains(note)); // wrapped over several lines
    // Line breaks may fall inside the phrase, so whitespace is dropped first. Just the opening is
    // looked for, because 1.5 from the other column can land between two lines of the note.
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_TRUE(text.contains(QStringLiteral("这是一段很长"))) << text.toStdString();
}
