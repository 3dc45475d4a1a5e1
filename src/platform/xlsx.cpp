#include "platform/xlsx.h"

#include "platform/numbers.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTime>
#include <QXmlStreamReader>

#include <cmath>
#include <freexl.h>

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
    int phonetic = 0; // the reading aids of East Asian text are not part of the text
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("si")) {
            inItem = true;
            current.clear();
        } else if (r.isStartElement() && r.name() == QLatin1String("rPh")) {
            ++phonetic;
        } else if (r.isEndElement() && r.name() == QLatin1String("rPh")) {
            --phonetic;
        } else if (r.isStartElement() && r.name() == QLatin1String("t") && inItem && phonetic == 0) {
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

// The first sheet's path inside the package (from the workbook and its relations), and
// whether the workbook counts its dates from 1904.
QByteArray firstSheetPath(unzFile zip, QString *name, bool *date1904)
{
    const auto book = readEntry(zip, "xl/workbook.xml");
    const auto rels = readEntry(zip, "xl/_rels/workbook.xml.rels");
    if (!book || !rels)
        return "xl/worksheets/sheet1.xml";
    QString rid;
    QXmlStreamReader r(*book);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("workbookPr")) {
            const auto v = r.attributes().value(QLatin1String("date1904"));
            *date1904 = v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        } else if (r.isStartElement() && r.name() == QLatin1String("sheet")) {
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

// Whether a number format shows a date or a time: the built-in ones that do, and any format
// whose codes (outside quoted texts, escapes and [colour] or [$-locale] parts) hold y, m, d,
// h or s; an elapsed-time part such as [h] counts too.
bool isDateFormatCode(const QString &code)
{
    bool inQuote = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (inQuote) {
            inQuote = c != QLatin1Char('"');
            continue;
        }
        if (c == QLatin1Char('"')) {
            inQuote = true;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i; // the next character is shown as it is
        } else if (c == QLatin1Char('[')) {
            const int end = code.indexOf(QLatin1Char(']'), i);
            if (end < 0)
                return false;
            const QString part = code.mid(i + 1, end - i - 1).toLower();
            if (part == QLatin1String("h") || part == QLatin1String("hh") || part == QLatin1String("m")
                || part == QLatin1String("mm") || part == QLatin1String("s") || part == QLatin1String("ss"))
                return true;
            i = end;
        } else if (c == QLatin1Char(';')) {
            break; // the first section decides
        } else {
            switch (c.toLower().unicode()) {
            case 'y': case 'm': case 'd': case 'h': case 's':
                return true;
            default:
                break;
            }
        }
    }
    return false;
}

bool isBuiltInDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58)
        || (id >= 71 && id <= 81);
}

// For each cell style (the s attribute of a cell), whether its number format is a date's.
QList<bool> dateStyles(const QByteArray &xml)
{
    QSet<int> dateFormats;
    QList<bool> out;
    QXmlStreamReader r(xml);
    bool inCellXfs = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("numFmt")) {
            const int id = r.attributes().value(QLatin1String("numFmtId")).toInt();
            if (isDateFormatCode(r.attributes().value(QLatin1String("formatCode")).toString()))
                dateFormats.insert(id);
        } else if (r.isStartElement() && r.name() == QLatin1String("cellXfs")) {
            inCellXfs = true;
        } else if (r.isEndElement() && r.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        } else if (inCellXfs && r.isStartElement() && r.name() == QLatin1String("xf")) {
            const int id = r.attributes().value(QLatin1String("numFmtId")).toInt();
            // A format of the file's own under a built-in number decides for that number.
            out << (dateFormats.contains(id) || (id < 164 && isBuiltInDateFormat(id)));
        }
    }
    return out;
}

void putCell(xlsx::Sheet &sheet, int row, int col, const xlsx::Cell &cell)
{
    if (row < 0 || col < 0)
        return;
    while (sheet.rows.size() <= row)
        sheet.rows.append(QList<xlsx::Cell>());
    auto &cells = sheet.rows[row];
    while (cells.size() <= col)
        cells.append(xlsx::Cell());
    cells[col] = cell;
}

std::optional<xlsx::Sheet> readPackage(const QString &path, QString *error)
{
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip) {
        if (error)
            *error = QStringLiteral("无法打开文件 %1，它不是Excel工作簿。").arg(path);
        return std::nullopt;
    }
    xlsx::Sheet sheet;
    bool date1904 = false;
    const QByteArray sheetPath = firstSheetPath(zip, &sheet.name, &date1904);
    const QStringList shared = sharedStrings(readEntry(zip, "xl/sharedStrings.xml").value_or(QByteArray()));
    const QList<bool> dates = dateStyles(readEntry(zip, "xl/styles.xml").value_or(QByteArray()));
    const auto xml = readEntry(zip, sheetPath.constData());
    unzClose(zip);
    if (!xml) {
        if (error)
            *error = QStringLiteral("无法打开文件 %1，它不是Excel工作簿。").arg(path);
        return std::nullopt;
    }
    QXmlStreamReader r(*xml);
    int row = -1, col = -1;
    QString type;
    bool dateStyle = false;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        if (r.name() == QLatin1String("row")) {
            const auto number = r.attributes().value(QLatin1String("r"));
            row = number.isEmpty() ? row + 1 : number.toInt() - 1;
            col = -1;
        } else if (r.name() == QLatin1String("c")) {
            const auto ref = r.attributes().value(QLatin1String("r"));
            if (ref.isEmpty())
                ++col; // a cell without its reference follows the one before it
            else
                cellPosition(ref.toString(), &row, &col);
            type = r.attributes().value(QLatin1String("t")).toString();
            const auto style = r.attributes().value(QLatin1String("s"));
            dateStyle = !style.isEmpty() && dates.value(style.toInt());
        } else if (r.name() == QLatin1String("v")) {
            const QString v = r.readElementText();
            if (type == QLatin1String("s")) {
                putCell(sheet, row, col, {shared.value(v.toInt()), true});
            } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
                putCell(sheet, row, col, {v, true});
            } else if (type == QLatin1String("b")) {
                putCell(sheet, row, col, {xlsx::booleanText(v.trimmed() == QLatin1String("1")), false});
            } else if (type == QLatin1String("d")) {
                putCell(sheet, row, col, {v.left(10), false}); // an ISO date and time
            } else {
                bool ok = false;
                const double number = v.toDouble(&ok);
                if (!ok)
                    putCell(sheet, row, col, {v, false});
                else if (dateStyle)
                    putCell(sheet, row, col, {xlsx::serialDateText(number, date1904), false});
                else
                    putCell(sheet, row, col, {Numbers::floatToText(number), false});
            }
        } else if (r.name() == QLatin1String("is") && type == QLatin1String("inlineStr")) {
            QString text;
            int phonetic = 0;
            while (!r.atEnd() && !(r.isEndElement() && r.name() == QLatin1String("is"))) {
                r.readNext();
                if (r.isStartElement() && r.name() == QLatin1String("rPh"))
                    ++phonetic;
                else if (r.isEndElement() && r.name() == QLatin1String("rPh"))
                    --phonetic;
                else if (r.isStartElement() && r.name() == QLatin1String("t") && phonetic == 0)
                    text += r.readElementText();
            }
            putCell(sheet, row, col, {text, true});
        }
    }
    if (r.hasError()) {
        if (error)
            *error = QStringLiteral("文件 %1 已损坏，无法读取。").arg(path);
        return std::nullopt;
    }
    return sheet;
}

// A legacy workbook (.xls, the binary format) through libfreexl.
std::optional<xlsx::Sheet> readLegacy(const QString &path, QString *error)
{
    const void *handle = nullptr;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &handle);
    struct Closer {
        const void *h;
        ~Closer()
        {
            if (h)
                freexl_close(h);
        }
    } closer{handle};
    auto fail = [&](const QString &text) -> std::optional<xlsx::Sheet> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    if (opened != FREEXL_OK || !handle)
        return fail(QStringLiteral("无法打开文件 %1，它不是Excel工作簿，或已加密。").arg(path));
    unsigned int protection = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &protection) == FREEXL_OK && protection == FREEXL_BIFF_OBFUSCATED)
        return fail(QStringLiteral("文件 %1 已加密，请先在Excel中取消密码后再导入。").arg(path));
    unsigned int sheets = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0
        || freexl_select_active_worksheet(handle, 0) != FREEXL_OK)
        return fail(QStringLiteral("无法打开文件 %1，它不是Excel工作簿。").arg(path));
    xlsx::Sheet sheet;
    const char *name = nullptr;
    if (freexl_get_worksheet_name(handle, 0, &name) == FREEXL_OK && name)
        sheet.name = QString::fromUtf8(name);
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK)
        return fail(QStringLiteral("文件 %1 已损坏，无法读取。").arg(path));
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK)
                return fail(QStringLiteral("文件 %1 已损坏，无法读取。").arg(path));
            switch (v.type) {
            case FREEXL_CELL_INT:
                putCell(sheet, int(r), c, {QString::number(v.value.int_value), false});
                break;
            case FREEXL_CELL_DOUBLE:
                putCell(sheet, int(r), c, {Numbers::floatToText(v.value.double_value), false});
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                putCell(sheet, int(r), c, {QString::fromUtf8(v.value.text_value), true});
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME: {
                QString text = QString::fromUtf8(v.value.text_value);
                if (text.endsWith(QLatin1String(" 00:00:00")))
                    text.chop(9);
                putCell(sheet, int(r), c, {text, false});
                break;
            }
            default:
                break;
            }
        }
    }
    // Rows past the last one that holds anything are not part of the sheet.
    while (!sheet.rows.isEmpty()) {
        bool empty = true;
        for (const xlsx::Cell &cell : sheet.rows.last())
            empty = empty && cell.text.isEmpty();
        if (!empty)
            break;
        sheet.rows.removeLast();
    }
    return sheet;
}

}

QString xlsx::booleanText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

QString xlsx::serialDateText(double serial, bool date1904)
{
    // The 1900 system counts 1900-02-29, a day that never was: serials from 61 on are a
    // day ahead of a plain count from 1899-12-31.
    const qint64 days = qint64(std::floor(serial));
    QDate date;
    if (date1904)
        date = QDate(1904, 1, 1).addDays(days);
    else if (days >= 61)
        date = QDate(1899, 12, 30).addDays(days);
    else
        date = QDate(1899, 12, 31).addDays(days);
    const qint64 seconds = qRound64((serial - double(days)) * 86400.0);
    const QString dateText = date.toString(QStringLiteral("yyyy-MM-dd"));
    if (seconds <= 0 || seconds >= 86400)
        return seconds >= 86400 ? date.addDays(1).toString(QStringLiteral("yyyy-MM-dd")) : dateText;
    const QString time = QTime(0, 0).addSecs(int(seconds)).toString(QStringLiteral("HH:mm:ss"));
    return days == 0 && !date1904 ? time : dateText + QLatin1Char(' ') + time;
}

QString xlsx::Sheet::text(int row, int col) const
{
    if (row < 0 || row >= rows.size() || col < 0 || col >= rows[row].size())
        return {};
    return rows[row][col].text;
}

int xlsx::Sheet::columnCount() const
{
    int out = 0;
    for (const auto &r : rows)
        out = std::max(out, int(r.size()));
    return out;
}

std::optional<xlsx::Sheet> xlsx::readFirstSheet(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法打开文件 %1。").arg(path);
        return std::nullopt;
    }
    // The kind of workbook is told by its first bytes, whatever the file's name says.
    const QByteArray magic = file.read(8);
    file.close();
    if (magic.startsWith("PK\x03\x04"))
        return readPackage(path, error);
    if (magic == QByteArray::fromHex("D0CF11E0A1B11AE1")) {
        // A compound file: a legacy workbook, or a new one that a password has encrypted.
        auto sheet = readLegacy(path, error);
        return sheet;
    }
    if (error)
        *error = QStringLiteral("无法打开文件 %1，它不是Excel工作簿。").arg(path);
    return std::nullopt;
}
