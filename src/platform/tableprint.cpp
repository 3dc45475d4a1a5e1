#include "platform/tableprint.h"

#include "platform/clock.h"
#include "platform/printfont.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>

namespace {

// Cells break their text between words or ideographs, and within a word only when the word
// alone is wider than the cell; the columns are made wide enough for every number, code
// and date they hold, so those are never broken.
QTextOption cellOption(Qt::Alignment alignment)
{
    QTextOption o(alignment);
    o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return o;
}

// The height of a cell's text laid out in `width`.
double textHeight(const QFont &font, QPaintDevice *device, double width, const QString &text)
{
    QFontMetricsF fm(font, device);
    if (!text.contains(QLatin1Char('\n')) && fm.horizontalAdvance(text) <= width)
        return fm.height();
    QString laid = text;
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laid, font, device);
    layout.setTextOption(cellOption(Qt::AlignLeft));
    layout.beginLayout();
    double h = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        h += line.height();
    }
    layout.endLayout();
    return qMax(h, fm.height());
}

bool isIdeograph(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFFEF) || c.isSurrogate();
}

// The widest piece of the text that must stay on one line: a run without blanks or
// ideographs (an amount, a code, a date). Pieces longer than a long code are prose that may
// break anywhere, and count with that length only.
double widestPiece(const QFontMetricsF &fm, const QString &text)
{
    constexpr int LongestKept = 20;
    double widest = 0;
    int start = -1;
    auto close = [&](int end) {
        if (start >= 0)
            widest = qMax(widest, fm.horizontalAdvance(text.mid(start, qMin(end - start, LongestKept))));
        start = -1;
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isSpace() || isIdeograph(c)) {
            close(i);
            if (isIdeograph(c) && !c.isLowSurrogate())
                widest = qMax(widest, fm.horizontalAdvance(text.mid(i, c.isHighSurrogate() ? 2 : 1)));
        } else if (start < 0) {
            start = i;
        }
    }
    close(int(text.size()));
    return widest;
}

// The rows held in the document, read like the others.
class HeldRows : public tableprint::RowReader {
public:
    explicit HeldRows(const QList<QStringList> &rows) : m_rows(rows) {}
    bool next(QStringList &cells) override
    {
        if (m_next >= m_rows.size())
            return false;
        cells = m_rows.at(m_next++);
        return true;
    }

private:
    const QList<QStringList> &m_rows;
    qsizetype m_next = 0;
};

std::unique_ptr<tableprint::RowReader> openRows(const tableprint::Document &doc)
{
    if (doc.readRows)
        return doc.readRows();
    return std::make_unique<HeldRows>(doc.rows);
}

QFont makeFont(double points, bool bold = false)
{
    QFont f;
    f.setFamilies(printfont::families());
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// Where everything goes, worked out once before painting so that "page/pages" is known.
struct Layout {
    double width = 0, height = 0; // printable area in device pixels
    double pad = 0, line = 0;     // cell padding and border width
    double scale = 1;             // the fonts' share of their size, below 1 for a list too wide
    QFont titleFont, headerFont, cellFont, boldFont, footFont;
    QList<double> colX, colW;
    double headerH = 0, titleH = 0, beforeH = 0, columnsH = 0, footerRowH = 0, afterH = 0, footH = 0;
    QList<double> rowH;

    struct Page {
        int firstRow = 0, endRow = 0;
        bool title = false, columns = false, footerRow = false, after = false;
    };
    QList<Page> pages;
};

double linesHeight(const QFont &font, QPaintDevice *device, const QStringList &lines, double width)
{
    if (lines.isEmpty())
        return 0;
    QFontMetricsF fm(font, device);
    return fm.boundingRect(QRectF(0, 0, width, 1e9), Qt::TextWordWrap, lines.join(QLatin1Char('\n'))).height();
}

double rowHeight(const Layout &l, const QFont &font, QPaintDevice *device, const QStringList &cells)
{
    QFontMetricsF fm(font, device);
    double h = fm.height();
    for (int c = 0; c < l.colW.size(); ++c) {
        const QString text = c < cells.size() ? cells.at(c) : QString();
        if (text.isEmpty())
            continue;
        const double w = qMax(1.0, l.colW.at(c) - 2 * l.pad);
        h = qMax(h, textHeight(font, device, w, text));
    }
    return h + 2 * l.pad;
}

// The width each column needs at the fonts' full size for the pieces of its texts that must
// stay on one line (the padding not included).
QList<double> piecesWidths(const tableprint::Document &doc, QPaintDevice *device)
{
    const QFontMetricsF cell(makeFont(9), device), bold(makeFont(9, true), device);
    QList<double> need(doc.columns.size(), 0.0);
    auto take = [&](const QFontMetricsF &fm, const QStringList &cells) {
        for (int c = 0; c < need.size() && c < cells.size(); ++c)
            if (!cells.at(c).isEmpty())
                need[c] = qMax(need[c], widestPiece(fm, cells.at(c)));
    };
    QStringList titles;
    for (const auto &c : doc.columns)
        titles << c.title;
    take(bold, titles);
    take(bold, doc.footer);
    for (const auto &r : doc.rows)
        take(cell, r);
    return need;
}

double printableWidth(QPrinter &printer) { return printer.pageLayout().paintRectPixels(printer.resolution()).width(); }

double padding(QPrinter &printer) { return 0.8 * printer.resolution() / 25.4; }

// The share of the font size at which the pieces fit across `width` (1 when they fit).
double fittingScale(const QList<double> &need, double width, double pad)
{
    double pieces = 0;
    for (double n : need)
        pieces += n;
    const double room = width - need.size() * (2 * pad + 2); // two device pixels to spare per column
    if (pieces <= 0 || pieces <= room)
        return 1;
    return qMax(0.05, room / pieces * 0.98);
}

Layout layOut(QPrinter &printer, const tableprint::Document &doc)
{
    Layout l;
    const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
    l.width = area.width();
    l.height = area.height();
    const double mm = printer.resolution() / 25.4;
    l.pad = padding(printer);
    l.line = qMax(1.0, 0.2 * mm);

    // A list too wide for the page even on its side prints smaller, never with a number
    // broken across lines.
    QList<double> need = piecesWidths(doc, &printer);
    l.scale = fittingScale(need, l.width, l.pad);
    l.titleFont = makeFont(16, true);
    l.headerFont = makeFont(doc.headerFontSize > 0 ? doc.headerFontSize : 12);
    l.cellFont = makeFont(9 * l.scale);
    l.boldFont = makeFont(9 * l.scale, true);
    l.footFont = makeFont(8);
    for (double &n : need)
        n = n * l.scale + 2 * l.pad + 2;

    // The columns share the page width in their proportions; where that leaves a column
    // narrower than its pieces, every column gets its pieces and the rest is shared.
    double total = 0, needed = 0;
    for (const auto &c : doc.columns)
        total += qMax(1.0, c.width);
    for (double n : need)
        needed += n;
    bool proportional = true;
    for (int i = 0; i < doc.columns.size(); ++i)
        proportional = proportional && qMax(1.0, doc.columns.at(i).width) / total * l.width >= need.at(i);
    double x = 0;
    for (int i = 0; i < doc.columns.size(); ++i) {
        const double share = qMax(1.0, doc.columns.at(i).width) / total;
        const double w = proportional ? share * l.width : need.at(i) + qMax(0.0, l.width - needed) * share;
        l.colX << x;
        l.colW << w;
        x += w;
    }

    QPaintDevice *dev = &printer;
    const double third = l.width / 3;
    l.headerH = std::max({linesHeight(l.headerFont, dev, doc.headerLeft, third), linesHeight(l.headerFont, dev, doc.headerCentre, third),
                      linesHeight(l.headerFont, dev, doc.headerRight, third)});
    if (l.headerH > 0)
        l.headerH += 2 * mm;
    l.titleH = doc.title.isEmpty() ? 0 : linesHeight(l.titleFont, dev, {doc.title}, l.width) + 3 * mm;
    l.beforeH = doc.textBefore.isEmpty() ? 0 : linesHeight(l.cellFont, dev, doc.textBefore, l.width) + 2 * mm;
    QStringList titles;
    for (const auto &c : doc.columns)
        titles << c.title;
    l.columnsH = doc.columns.isEmpty() ? 0 : rowHeight(l, l.boldFont, dev, titles);
    l.footerRowH = doc.footer.isEmpty() ? 0 : rowHeight(l, l.boldFont, dev, doc.footer);
    l.afterH = doc.textAfter.isEmpty() ? 0 : linesHeight(l.cellFont, dev, doc.textAfter, l.width) + 2 * mm;
    l.footH = (doc.pageNumbers || !doc.footerLeft.isEmpty()) ? QFontMetricsF(l.footFont, dev).height() + 2 * mm : 0;
    {
        const auto rows = openRows(doc);
        QStringList cells;
        while (rows->next(cells))
            l.rowH << rowHeight(l, l.cellFont, dev, cells);
    }
    const qsizetype rowCount = l.rowH.size();

    // Pages: each starts with the page header; the first with the title; every page that
    // carries rows repeats the column titles.
    const double bottom = l.height - l.footH;
    int row = 0;
    bool footerDone = doc.footer.isEmpty(), afterDone = doc.textAfter.isEmpty();
    bool first = true;
    while (first || row < rowCount || !footerDone || !afterDone) {
        Layout::Page p;
        double y = l.headerH;
        if (first) {
            p.title = true;
            y += l.titleH + l.beforeH;
        }
        p.firstRow = row;
        const bool tableLeft = row < rowCount || !footerDone;
        if (tableLeft && !doc.columns.isEmpty()) {
            p.columns = true;
            y += l.columnsH;
        }
        bool placed = false;
        while (row < rowCount && (y + l.rowH.at(row) <= bottom || !placed)) {
            y += l.rowH.at(row); // a row taller than a page gets a page of its own, cut off
            ++row;
            placed = true;
        }
        p.endRow = row;
        if (row == rowCount) {
            if (!footerDone && (y + l.footerRowH <= bottom || !placed)) {
                p.footerRow = true;
                footerDone = true;
                y += l.footerRowH;
                placed = true;
            }
            if (footerDone && !afterDone && (y + l.afterH <= bottom || !placed)) {
                p.after = true;
                afterDone = true;
                placed = true;
            }
        }
        l.pages << p;
        first = false;
        if (!placed && l.pages.size() > 1)
            break; // nothing fits even on an empty page: stop rather than loop
    }
    return l;
}

void drawRow(QPainter &p, const Layout &l, double y, double h, const QStringList &cells, const tableprint::Document &doc,
             const QFont &font, bool shaded)
{
    p.setFont(font);
    for (int c = 0; c < l.colW.size(); ++c) {
        const QRectF cell(l.colX.at(c), y, l.colW.at(c), h);
        if (shaded)
            p.fillRect(cell, QColor(235, 235, 235));
        p.drawRect(cell);
        const QString text = c < cells.size() ? cells.at(c) : QString();
        if (!text.isEmpty()) {
            const Qt::Alignment align = (doc.columns.at(c).alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
            p.drawText(cell.adjusted(l.pad, l.pad, -l.pad, -l.pad), text, cellOption(align));
        }
    }
}

}

QString tableprint::printDateLine()
{
    return QStringLiteral("打印日期:") + Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
}

void tableprint::setUpPrinter(QPrinter &printer, const Document &doc)
{
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
    printer.setDocName(doc.title.isEmpty() ? QStringLiteral("list") : doc.title);
    // A list whose numbers do not fit across the portrait page goes on its side.
    if (doc.landscape || fittingScale(piecesWidths(doc, &printer), printableWidth(printer), padding(printer)) < 1)
        printer.setPageOrientation(QPageLayout::Landscape);
}

int tableprint::pageCount(QPrinter &printer, const Document &doc) { return int(layOut(printer, doc).pages.size()); }

int tableprint::render(QPrinter &printer, const Document &doc)
{
    const Layout l = layOut(printer, doc);
    QPainter p;
    if (!p.begin(&printer))
        return 0;
    QPen pen(Qt::black);
    pen.setWidthF(l.line);
    const int pages = int(l.pages.size());
    // The rows are read again in order as the pages take them.
    const auto rows = openRows(doc);
    QStringList cells;
    for (int i = 0; i < pages; ++i) {
        const Layout::Page &page = l.pages.at(i);
        if (i > 0)
            printer.newPage();
        p.setPen(pen);
        double y = 0;
        if (l.headerH > 0) {
            const double third = l.width / 3;
            p.setFont(l.headerFont);
            p.drawText(QRectF(0, 0, third, l.headerH), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, doc.headerLeft.join(QLatin1Char('\n')));
            p.drawText(QRectF(third, 0, third, l.headerH), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                       doc.headerCentre.join(QLatin1Char('\n')));
            p.drawText(QRectF(2 * third, 0, third, l.headerH), Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap,
                       doc.headerRight.join(QLatin1Char('\n')));
            y += l.headerH;
        }
        if (page.title) {
            if (l.titleH > 0) {
                p.setFont(l.titleFont);
                p.drawText(QRectF(0, y, l.width, l.titleH), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, doc.title);
                y += l.titleH;
            }
            if (l.beforeH > 0) {
                p.setFont(l.cellFont);
                p.drawText(QRectF(0, y, l.width, l.beforeH), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, doc.textBefore.join(QLatin1Char('\n')));
                y += l.beforeH;
            }
        }
        if (page.columns) {
            QStringList titles;
            for (const auto &c : doc.columns)
                titles << c.title;
            drawRow(p, l, y, l.columnsH, titles, doc, l.boldFont, true);
            y += l.columnsH;
        }
        p.save();
        p.setClipRect(QRectF(0, 0, l.width, l.height - l.footH));
        for (int r = page.firstRow; r < page.endRow; ++r) {
            if (!rows->next(cells))
                cells.clear(); // fewer rows than laid out: the rest stay empty
            drawRow(p, l, y, l.rowH.at(r), cells, doc, l.cellFont, false);
            y += l.rowH.at(r);
        }
        p.restore();
        if (page.footerRow) {
            drawRow(p, l, y, l.footerRowH, doc.footer, doc, l.boldFont, false);
            y += l.footerRowH;
        }
        if (page.after) {
            p.setFont(l.cellFont);
            p.drawText(QRectF(0, y + l.pad * 2, l.width, l.afterH), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                       doc.textAfter.join(QLatin1Char('\n')));
        }
        if (l.footH > 0) {
            p.setFont(l.footFont);
            const QRectF foot(0, l.height - l.footH, l.width, l.footH);
            if (!doc.footerLeft.isEmpty())
                p.drawText(foot, Qt::AlignLeft | Qt::AlignBottom, doc.footerLeft);
            if (doc.pageNumbers)
                p.drawText(foot, Qt::AlignRight | Qt::AlignBottom, QStringLiteral("%1/%2").arg(i + 1).arg(pages));
        }
    }
    // A job the printer did not finish counts as none printed.
    if (!p.end() || printer.printerState() == QPrinter::Error)
        return 0;
    return pages;
}

std::unique_ptr<QPrintPreviewDialog> tableprint::previewDialog(const Document &doc, QPrinter &printer, QWidget *parent,
                                                               std::function<void()> failed)
{
    setUpPrinter(printer, doc);
    auto dialog = std::make_unique<QPrintPreviewDialog>(&printer, parent);
    dialog->setObjectName(QStringLiteral("PrintPreview"));
    dialog->setWindowTitle(doc.title.isEmpty() ? QStringLiteral("打印预览") : QStringLiteral("打印预览 - ") + doc.title);
    // The pages drawn for the preview never fail; the print from its tool bar may.
    QObject::connect(dialog.get(), &QPrintPreviewDialog::paintRequested, dialog.get(), [doc, failed](QPrinter *target) {
        if (render(*target, doc) == 0 && failed)
            failed();
    });
    return dialog;
}

bool tableprint::writePdf(const Document &doc, const QString &path, QString *error)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    setUpPrinter(printer, doc);
    if (render(printer, doc) == 0 || !QFileInfo(path).isFile()) {
        if (error)
            *error = QStringLiteral("无法写入文件 %1").arg(path);
        return false;
    }
    return true;
}
