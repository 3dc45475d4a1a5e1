// Output of prepared pages: painting on any device, printing, PDF files, workbooks; and the
// barcode bars through libzint.
#include "platform/report.h"

#include "platform/xlsx.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QMap>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <map>
#include <zint.h>

namespace report {

// ---------------------------------------------------------------- barcodes

namespace {

std::shared_ptr<const BarcodeBars> encodeWith(int symbology, const QByteArray &data)
{
    zint_symbol *s = ZBarcode_Create();
    if (!s)
        return nullptr;
    s->symbology = symbology;
    s->show_hrt = 0;
    s->input_mode = UNICODE_MODE;
    std::shared_ptr<BarcodeBars> out;
    const int rc = ZBarcode_Encode_and_Buffer_Vector(s, reinterpret_cast<const unsigned char *>(data.constData()),
                                                     int(data.size()), 0);
    if (rc < ZINT_ERROR && s->vector) {
        out = std::make_shared<BarcodeBars>();
        out->size = QSizeF(s->vector->width, s->vector->height);
        for (zint_vector_rect *r = s->vector->rectangles; r; r = r->next)
            if (r->colour == -1 || r->colour == 7) // foreground or black
                out->bars << QRectF(r->x, r->y, r->width, r->height);
        out->text = QString::fromUtf8(data);
        if (out->bars.isEmpty() || out->size.isEmpty())
            out.reset();
    }
    ZBarcode_Delete(s);
    return out;
}

} // namespace

std::shared_ptr<const BarcodeBars> encodeBarcode(const QString &symbology, const QString &data)
{
    static QHash<QString, std::shared_ptr<const BarcodeBars>> cache;
    const QString key = symbology + QLatin1Char('\n') + data;
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return it.value();
    if (cache.size() > 2000)
        cache.clear();

    const QByteArray bytes = data.toUtf8();
    const QString kind = symbology.trimmed().toLower();
    std::shared_ptr<const BarcodeBars> out;
    bool digits = !data.isEmpty();
    for (QChar c : data)
        digits = digits && c.isDigit() && c.unicode() < 128;
    if (kind == QLatin1String("ean13"))
        out = encodeWith(BARCODE_EANX, bytes);
    else if (kind == QLatin1String("code128"))
        out = encodeWith(BARCODE_CODE128, bytes);
    else { // auto: EAN-13 for a valid 13-digit code (or 12 digits), else Code 128
        if (digits && (data.size() == 13 || data.size() == 12))
            out = encodeWith(BARCODE_EANX, bytes);
        if (!out)
            out = encodeWith(BARCODE_CODE128, bytes);
    }
    cache.insert(key, out);
    return out;
}

// ---------------------------------------------------------------- painting

namespace {

// A text longer than its box (a long goods name, a wide number) is printed smaller, and
// broken into lines when even the smallest size does not fit on one, rather than cut off.
// A text with digits is broken only where a line may break between words, never inside a
// number: "11728394.955" split after "95" would read as two other numbers. When no such break
// makes it fit, it is printed on its lines as they stand, as small as it takes to stay whole
// inside its box: every digit is still there and still reads as the one number, where a
// narrower cell's cut, a visible ellipsis or a run into the next column would each show a
// figure the shop never had.
// True when the painter's font and the flags are left as they were.
// `advances` keeps the width of each character in the painter's font, so that the common
// case, a text well inside its box, is known without laying the text out.
bool fitText(QPainter &painter, const QRectF &box, int &flags, const QString &text, QHash<char16_t, double> &advances)
{
    if (box.width() <= 0 || box.height() <= 0)
        return true;
    const bool multiLine = (flags & Qt::TextWordWrap) || text.contains(QLatin1Char('\n'));
    if (!multiLine) {
        const QFontMetricsF fm(painter.font(), painter.device());
        double estimate = 0;
        for (const QChar c : text) {
            auto it = advances.constFind(c.unicode());
            if (it == advances.constEnd())
                it = advances.insert(c.unicode(), fm.horizontalAdvance(c));
            estimate += it.value();
        }
        if (estimate <= box.width() * 0.9 || fm.horizontalAdvance(text) <= box.width())
            return true;
    }
    auto need = [&](const QFont &font, int f) { return QFontMetricsF(font, painter.device()).boundingRect(box, f, text); };
    auto fits = [&](const QFont &font, int f) {
        const QRectF n = need(font, f);
        return n.width() <= box.width() + 0.5 && n.height() <= box.height() + 0.5;
    };
    if (fits(painter.font(), flags))
        return true;
    const QFont original = painter.font();
    QFont font = original;
    const double size = original.pointSizeF();
    if (size <= 0)
        return true;
    const bool digits = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
    // Word wrap breaks at the line-break opportunities of the text, none of them inside a number.
    const int breaking = digits ? int(Qt::TextWordWrap) : int(Qt::TextWrapAnywhere);
    for (const int wrap : {0, breaking}) {
        for (double scale = 0.9; scale >= 0.6 - 1e-9; scale -= 0.1) {
            font.setPointSizeF(size * scale);
            if (fits(font, flags | wrap)) {
                painter.setFont(font);
                flags |= wrap;
                return false;
            }
        }
    }
    if (digits) {
        // Its lines as they stand, scaled down to the box, and never clipped at its edge.
        const QRectF whole = need(original, flags);
        if (whole.width() > 0 && whole.height() > 0) {
            const double scale = std::min(box.width() / whole.width(), box.height() / whole.height());
            font.setPointSizeF(size * std::min(0.6, 0.95 * scale));
            painter.setFont(font);
            flags |= Qt::TextDontClip;
            return false;
        }
    }
    font.setPointSizeF(size * 0.6);
    painter.setFont(font);
    return false;
}

} // namespace

QPageLayout PreparedReport::pageLayout() const
{
    const double w = pageSize.width(), h = pageSize.height();
    if (w > h)
        return QPageLayout(QPageSize(QSizeF(h, w), QPageSize::Millimeter), QPageLayout::Landscape, QMarginsF());
    return QPageLayout(QPageSize(QSizeF(w, h), QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF());
}

void PreparedReport::paintPage(QPainter &painter, int index) const
{
    if (index < 0 || index >= pages.size())
        return;
    const double dx = painter.device()->logicalDpiX() / 25.4;
    const double dy = painter.device()->logicalDpiY() / 25.4;
    auto px = [&](const QRectF &r) { return QRectF(r.x() * dx, r.y() * dy, r.width() * dx, r.height() * dy); };
    auto pen = [&](double mm) {
        QPen p(Qt::black);
        p.setWidthF(qMax(1.0, mm * dx));
        return p;
    };

    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(Qt::black);
    int currentFont = -1;
    QHash<int, QHash<char16_t, double>> advances; // by font
    for (const PreparedItem &item : pages.at(index).items) {
        const QRectF r = px(item.rect);
        switch (item.kind) {
        case ObjectKind::Text:
            if (!item.text.isEmpty()) {
                if (item.font != currentFont && item.font < fonts.size()) {
                    painter.setFont(fonts.at(item.font));
                    currentFont = item.font;
                }
                // A little room between a frame and the text.
                const double pad = r.width() > 4 * dx ? 0.8 * dx : 0;
                const QRectF box = r.adjusted(pad, 0, -pad, 0);
                int flags = item.flags;
                if (!fitText(painter, box, flags, item.text, advances[item.font]))
                    currentFont = -1; // the painter holds a smaller copy of the font
                painter.drawText(box, flags, item.text);
            }
            if (item.frame) {
                painter.save();
                painter.setPen(pen(item.lineWidth));
                if (item.frame & FrameLeft)
                    painter.drawLine(r.topLeft(), r.bottomLeft());
                if (item.frame & FrameTop)
                    painter.drawLine(r.topLeft(), r.topRight());
                if (item.frame & FrameRight)
                    painter.drawLine(r.topRight(), r.bottomRight());
                if (item.frame & FrameBottom)
                    painter.drawLine(r.bottomLeft(), r.bottomRight());
                painter.restore();
            }
            break;
        case ObjectKind::Line:
            painter.save();
            painter.setPen(pen(item.lineWidth));
            painter.drawLine(r.topLeft(), r.bottomRight());
            painter.restore();
            break;
        case ObjectKind::Barcode: {
            QRectF bars = r;
            if (!item.text.isEmpty()) {
                if (item.font != currentFont && item.font < fonts.size()) {
                    painter.setFont(fonts.at(item.font));
                    currentFont = item.font;
                }
                const double textHeight = painter.fontMetrics().height();
                bars.setHeight(qMax(0.0, r.height() - textHeight));
                painter.drawText(QRectF(r.left(), bars.bottom(), r.width(), textHeight), Qt::AlignCenter, item.text);
            }
            if (item.barcode) {
                const double sx = bars.width() / item.barcode->size.width();
                const double sy = bars.height() / item.barcode->size.height();
                for (const QRectF &b : item.barcode->bars)
                    painter.fillRect(QRectF(bars.left() + b.x() * sx, bars.top() + b.y() * sy, b.width() * sx, b.height() * sy),
                                     Qt::black);
            }
            break;
        }
        case ObjectKind::Picture:
            if (item.picture) {
                QSizeF s = item.picture->size();
                s.scale(r.size(), Qt::KeepAspectRatio);
                const QRectF target(r.left() + (r.width() - s.width()) / 2, r.top() + (r.height() - s.height()) / 2,
                                    s.width(), s.height());
                painter.drawImage(target, *item.picture);
            }
            break;
        }
    }
    painter.restore();
}

void PreparedReport::paintAll(QPainter &painter, QPrinter &printer) const
{
    int first = 0, last = int(pages.size()) - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = qMax(0, printer.fromPage() - 1);
        last = qMin(last, qMax(first, printer.toPage() - 1));
    }
    for (int i = first; i <= last; ++i) {
        if (i > first)
            printer.newPage();
        paintPage(painter, i);
    }
}

bool PreparedReport::print(QPrinter &printer) const
{
    if (pages.isEmpty())
        return false;
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout());
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    paintAll(painter, printer);
    return painter.end() && printer.printerState() != QPrinter::Error;
}

bool PreparedReport::exportPdf(const QString &path) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return print(printer) && QFileInfo::exists(path);
}

// ---------------------------------------------------------------- texts and workbooks

namespace {

struct Cell {
    const PreparedItem *item;
    long x;
};

// The items of a page that carry text, in rows by their top (to the millimetre).
std::map<long, std::vector<Cell>> rowsOf(const PreparedPage &page)
{
    std::map<long, std::vector<Cell>> rows;
    for (const PreparedItem &item : page.items) {
        if (item.text.isEmpty() || (item.kind != ObjectKind::Text && item.kind != ObjectKind::Barcode))
            continue;
        rows[std::lround(item.rect.top())].push_back(Cell{&item, std::lround(item.rect.left())});
    }
    for (auto &r : rows)
        std::stable_sort(r.second.begin(), r.second.end(), [](const Cell &a, const Cell &b) { return a.x < b.x; });
    return rows;
}

} // namespace

QString PreparedReport::plainText() const
{
    QStringList lines;
    for (const PreparedPage &page : pages)
        for (const auto &row : rowsOf(page)) {
            QStringList cells;
            for (const Cell &c : row.second)
                cells << QString(c.item->text).replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
            lines << cells.join(QLatin1Char('\t'));
        }
    return lines.join(QLatin1Char('\n'));
}

QList<const PreparedItem *> PreparedReport::itemsOf(const QString &object, int page) const
{
    QList<const PreparedItem *> out;
    if (page < 0 || page >= pages.size())
        return out;
    for (const PreparedItem &item : pages.at(page).items)
        if (item.object.compare(object, Qt::CaseInsensitive) == 0)
            out << &item;
    return out;
}

bool PreparedReport::exportXlsx(const QString &path, QString *error) const
{
    // Columns: every left edge used by a text, in order across the whole report.
    std::map<long, int> columns;
    for (const PreparedPage &page : pages)
        for (const auto &row : rowsOf(page))
            for (const Cell &c : row.second)
                columns[c.x] = 0;
    int index = 0;
    for (auto &c : columns)
        c.second = index++;

    xlsx::Writer writer(path);
    long previous = -1;
    for (const auto &c : columns) {
        if (previous >= 0) {
            const double widthMM = double(c.first - previous);
            writer.setColumnWidth(columns.at(previous), qBound(4.0, widthMM / 2.0, 60.0));
        }
        previous = c.first;
    }
    if (previous >= 0)
        writer.setColumnWidth(columns.at(previous), 14);

    int rowIndex = 0;
    for (const PreparedPage &page : pages)
        for (const auto &row : rowsOf(page)) {
            for (const Cell &c : row.second) {
                const int col = columns.at(c.x);
                if (c.item->number)
                    writer.writeNumber(rowIndex, col, *c.item->number);
                else
                    writer.writeText(rowIndex, col, QString(c.item->text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
            }
            ++rowIndex;
        }
    return writer.close(error);
}

}
