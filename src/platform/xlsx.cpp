#include "platform/xlsx.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <unzip.h>
#include <xlsxwriter.h>

struct xlsx::Writer::Impl {
    QString path;
    lxw_workbook *book = nullptr;
    lxw_worksheet *sheet = nullptr;
    QHash<int, lxw_format *> formats;
    QString error;

    lxw_format *format(Style style)
    {
        if (!book || style == Style::Normal)
            return nullptr;
        if (auto *f = formats.value(int(style)))
            return f;
        lxw_format *f = workbook_add_format(book);
        switch (style) {
        case Style::Text:
            format_set_num_format(f, "@");
            break;
        case Style::Bold:
            format_set_bold(f);
            break;
        case Style::Title:
            format_set_bold(f);
            format_set_font_size(f, 16);
            format_set_align(f, LXW_ALIGN_CENTER);
            break;
        case Style::Normal:
            break;
        }
        formats.insert(int(style), f);
        return f;
    }
};

xlsx::Writer::Writer(const QString &path, const QString &sheetName) : d(std::make_unique<Impl>())
{
    d->path = path;
    d->book = workbook_new(QFile::encodeName(path).constData());
    if (!d->book) {
        d->error = QStringLiteral("无法建立文件 %1").arg(path);
        return;
    }
    const QByteArray name = sheetName.toUtf8();
    d->sheet = workbook_add_worksheet(d->book, sheetName.isEmpty() ? nullptr : name.constData());
}

xlsx::Writer::~Writer()
{
    if (d->book)
        close();
}

void xlsx::Writer::writeText(int row, int col, const QString &text, Style style)
{
    if (d->sheet)
        worksheet_write_string(d->sheet, lxw_row_t(row), lxw_col_t(col), text.toUtf8().constData(), d->format(style));
}

void xlsx::Writer::writeNumber(int row, int col, double value, Style style)
{
    if (d->sheet)
        worksheet_write_number(d->sheet, lxw_row_t(row), lxw_col_t(col), value, d->format(style));
}

void xlsx::Writer::setColumnWidth(int col, double width, Style style)
{
    if (d->sheet)
        worksheet_set_column(d->sheet, lxw_col_t(col), lxw_col_t(col), width, d->format(style));
}

void xlsx::Writer::mergeTitle(int row, int firstCol, int lastCol, const QString &text)
{
    if (!d->sheet)
        return;
    if (lastCol > firstCol)
        worksheet_merge_range(d->sheet, lxw_row_t(row), lxw_col_t(firstCol), lxw_row_t(row), lxw_col_t(lastCol),
                              text.toUtf8().constData(), d->format(Style::Title));
    else
        writeText(row, firstCol, text, Style::Title);
}

bool xlsx::Writer::close(QString *error)
{
    if (!d->book) {
        if (error)
            *error = d->error;
        return false;
    }
    const lxw_error result = workbook_close(d->book);
    d->book = nullptr;
    d->sheet = nullptr;
    if (result != LXW_NO_ERROR) {
        d->error = QStringLiteral("无法写入文件 %1：%2").arg(d->path, QString::fromUtf8(lxw_strerror(result)));
        if (error)
            *error = d->error;
        return false;
    }
    return true;
}

namespace {

std::optional<QByteArray> readEntry(unzFile zip, const char *name)
{
    if (unzLocateFile(zip, name, 2) != UNZ_OK) // 2: without regard to case
        return std::nullopt;
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return std::nullopt;
    QByteArray data;
    char buf[65536];
    int n = 0;
    while ((n = unzReadCurrentFile(zip, buf, sizeof buf)) > 0)
        data.append(buf, n);
    unzCloseCurrentFile(zip);
    if (n < 0)
        return std::nullopt;
    return data;
}

QStringList sharedStrings(const QByteArray &xml)
{
    QStringList out;
    QXmlStreamReader r(xml);
    QString current;
    bool inItem = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("si")) {
            inItem = true;
            current.clear();
        } else if (r.isStartElement() && r.name() == QLatin1String("t") && inItem) {
            current += r.readElementText();
        } else if (r.isEndElement() && r.name() == QLatin1String("si")) {
            out << current;
            inItem = false;
        }
    }
    return out;
}

// "BC12" → column 54 (0-based), row 11 (0-based).
void cellPosition(const QString &ref, int *row, int *col)
{
    int c = 0, i = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        ++i;
    }
    *col = c - 1;
    *row = ref.mid(i).toInt() - 1;
}

// The first sheet's path inside the package (from the workbook and its relations).
QByteArray firstSheetPath(unzFile zip, QString *name)
{
    const auto book = readEntry(zip, "xl/workbook.xml");
    const auto rels = readEntry(zip, "xl/_rels/workbook.xml.rels");
    if (!book || !rels)
        return "xl/worksheets/sheet1.xml";
    QString rid;
    QXmlStreamReader r(*book);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("sheet")) {
            *name = r.attributes().value(QLatin1String("name")).toString();
            for (const auto &a : r.attributes())
                if (a.name() == QLatin1String("id"))
                    rid = a.value().toString();
            break;
        }
    }
    QXmlStreamReader rr(*rels);
    while (!rr.atEnd()) {
        rr.readNext();
        if (rr.isStartElement() && rr.name() == QLatin1String("Relationship")
            && rr.attributes().value(QLatin1String("Id")) == rid) {
            QString target = rr.attributes().value(QLatin1String("Target")).toString();
            if (target.startsWith(QLatin1Char('/')))
                return target.mid(1).toUtf8();
            return (QStringLiteral("xl/") + target).toUtf8();
        }
    }
    return "xl/worksheets/sheet1.xml";
}

}

QString xlsx::Sheet::text(int row, int col) const
{
    if (row < 0 || row >= rows.size() || col < 0 || col >= rows[row].size())
        return {};
    return rows[row][col].text;
}

std::optional<xlsx::Sheet> xlsx::readFirstSheet(const QString &path, QString *error)
{
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip) {
        if (error)
            *error = QStringLiteral("无法打开文件 %1，它不是Excel工作簿。").arg(path);
        return std::nullopt;
    }
    Sheet sheet;
    const QByteArray sheetPath = firstSheetPath(zip, &sheet.name);
    const QStringList shared = sharedStrings(readEntry(zip, "xl/sharedStrings.xml").value_or(QByteArray()));
    const auto xml = readEntry(zip, sheetPath.constData());
    unzClose(zip);
    if (!xml) {
        if (error)
            *error = QStringLiteral("文件 %1 中没有工作表。").arg(path);
        return std::nullopt;
    }
    QXmlStreamReader r(*xml);
    int row = -1, col = -1;
    QString type;
    auto put = [&](const Cell &cell) {
        if (row < 0 || col < 0)
            return;
        while (sheet.rows.size() <= row)
            sheet.rows.append(QList<Cell>());
        auto &cells = sheet.rows[row];
        while (cells.size() <= col)
            cells.append(Cell());
        cells[col] = cell;
    };
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        if (r.name() == QLatin1String("c")) {
            cellPosition(r.attributes().value(QLatin1String("r")).toString(), &row, &col);
            type = r.attributes().value(QLatin1String("t")).toString();
        } else if (r.name() == QLatin1String("v")) {
            const QString v = r.readElementText();
            if (type == QLatin1String("s"))
                put({shared.value(v.toInt()), true});
            else if (type == QLatin1String("str"))
                put({v, true});
            else if (type == QLatin1String("b"))
                put({v == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE"), false});
            else
                put({v, false});
        } else if (r.name() == QLatin1String("t") && type == QLatin1String("inlineStr")) {
            put({r.readElementText(), true});
        }
    }
    if (r.hasError()) {
        if (error)
            *error = QStringLiteral("文件 %1 已损坏：%2").arg(path, r.errorString());
        return std::nullopt;
    }
    return sheet;
}
