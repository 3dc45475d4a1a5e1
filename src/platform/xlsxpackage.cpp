// Reading a workbook package (.xlsx): the parts are inflated through minizip and parsed with
// QXmlStreamReader a piece at a time, so that memory holds one piece of the sheet, one row
// and the shared texts, whatever the size of the file. Whatever breaks the format or Excel's
// limits is a damaged file: a cell beyond column XFD or row 1,048,576, rows or cells out of
// order, a reference to a shared text that is not there, more shared texts than the sheets
// could ever show, a text longer than a cell holds, a stretch of the file with no complete
// element in it (a deflate bomb), a document type declaration.
#include "platform/numbers.h"
#include "platform/xlsxsource.h"

#include <QFile>
#include <QSet>
#include <QXmlStreamReader>

#include <unzip.h>

#include <vector>

namespace {

using xlsx::detail::damagedText;
using xlsx::detail::notWorkbookText;

// The most of a part read without a complete element, text or tag in it: far above a cell's
// text however written, far below what would strain memory.
constexpr quint64 MaxBytesWithoutToken = 8u << 20;
// The least a cell that shows a shared text takes in a part (<c t="s"><v>0</v></c>): the
// shared texts the sheets can show are at most their size over this.
constexpr quint64 MinSharedCellBytes = 20;
constexpr qsizetype MaxSharedTexts = qsizetype(1) << 24;
constexpr qsizetype MaxSharedText = qsizetype(96) << 20; // characters, all texts together
// Elements of a sheet before its rows (columns, views, panes …).
constexpr int MaxElementsBeforeRows = 1000000;
// Number formats and cell styles (Excel keeps at most about 64,000).
constexpr int MaxStyles = 65536;
constexpr int ChunkSize = 1 << 16;

// One part of the package, inflated and parsed a piece at a time.
class Part {
public:
    Part(unzFile zip, const std::function<void()> &keepAlive) : m_zip(zip), m_keepAlive(keepAlive) {}
    ~Part() { close(); }

    // False when the package has no such part (found without regard to case) or it cannot be
    // opened.
    bool open(const QByteArray &name)
    {
        close();
        if (unzLocateFile(m_zip, name.constData(), 2) != UNZ_OK)
            return false;
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            return false;
        m_open = true;
        declared = info.uncompressed_size;
        return true;
    }

    void close()
    {
        if (m_open)
            unzCloseCurrentFile(m_zip);
        m_open = false;
        m_ended = false;
        m_rootClosed = false;
        m_depth = 0;
        m_sinceToken = 0;
        inflated = 0;
        damaged = false;
        xml.clear();
    }

    // The next token; Invalid when the part is damaged or ends before its document does
    // (`damaged` is then set).
    QXmlStreamReader::TokenType next()
    {
        for (;;) {
            const QXmlStreamReader::TokenType t = xml.readNext();
            if (t == QXmlStreamReader::DTD)
                return fail(); // no declarations, so no entities to expand
            if (t != QXmlStreamReader::Invalid) {
                m_sinceToken = 0;
                if (t == QXmlStreamReader::StartElement)
                    ++m_depth;
                else if (t == QXmlStreamReader::EndElement && --m_depth == 0)
                    m_rootClosed = true;
                return t;
            }
            if (xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
                return fail();
            if (m_ended) // all of the part has been read
                return m_rootClosed ? QXmlStreamReader::EndDocument : fail();
            if (!feed())
                return fail();
        }
    }

    // Reads to the end of the element just started. With `runs`, the text is that of its <t>
    // elements outside the reading aids of East Asian text (a shared or an inline text);
    // otherwise the element's own text. False when the part is damaged or the text is longer
    // than a cell holds.
    bool readText(QString &out, bool runs)
    {
        out.clear();
        int depth = 1;
        int phonetic = 0;
        int inText = 0;
        for (;;) {
            switch (next()) {
            case QXmlStreamReader::StartElement:
                ++depth;
                if (xml.name() == QLatin1String("rPh"))
                    ++phonetic;
                else if (xml.name() == QLatin1String("t"))
                    ++inText;
                break;
            case QXmlStreamReader::EndElement:
                if (--depth == 0)
                    return true;
                if (xml.name() == QLatin1String("rPh"))
                    --phonetic;
                else if (xml.name() == QLatin1String("t"))
                    --inText;
                break;
            case QXmlStreamReader::Characters:
                if (runs ? inText > 0 && phonetic == 0 : depth == 1) {
                    if (out.size() + xml.text().size() > xlsx::MaxCellText) {
                        damaged = true;
                        return false;
                    }
                    out += xml.text();
                }
                break;
            case QXmlStreamReader::Invalid:
                return false;
            default:
                break;
            }
        }
    }

    // Skips to the end of the element just started.
    bool skipElement()
    {
        for (int depth = 1; depth > 0;) {
            switch (next()) {
            case QXmlStreamReader::StartElement:
                ++depth;
                break;
            case QXmlStreamReader::EndElement:
                --depth;
                break;
            case QXmlStreamReader::Invalid:
                return false;
            default:
                break;
            }
        }
        return true;
    }

    double fraction() const { return declared > 0 ? double(inflated) / double(declared) : 0.0; }

    QXmlStreamReader xml;
    quint64 declared = 0;
    quint64 inflated = 0;
    bool damaged = false;

private:
    QXmlStreamReader::TokenType fail()
    {
        damaged = true;
        return QXmlStreamReader::Invalid;
    }

    bool feed()
    {
        if (m_sinceToken > MaxBytesWithoutToken)
            return false;
        char buffer[ChunkSize];
        const int n = unzReadCurrentFile(m_zip, buffer, sizeof buffer);
        if (n < 0)
            return false;
        if (n == 0) {
            m_ended = true; // the parser says whether the document was whole
            return true;
        }
        const quint64 before = inflated;
        inflated += quint64(n);
        m_sinceToken += quint64(n);
        xml.addData(QByteArray(buffer, n));
        if ((before >> 20) != (inflated >> 20) && m_keepAlive)
            m_keepAlive();
        return true;
    }

    unzFile m_zip;
    const std::function<void()> &m_keepAlive;
    bool m_open = false;
    bool m_ended = false;
    bool m_rootClosed = false;
    int m_depth = 0;
    quint64 m_sinceToken = 0;
};

// The shared texts of the workbook, kept in blocks of characters (a text never spans two).
class SharedTexts {
public:
    qsizetype size() const { return qsizetype(m_items.size()); }

    void append(const QString &text)
    {
        constexpr qsizetype Block = qsizetype(1) << 20;
        if (m_blocks.empty() || m_blocks.back().size() + text.size() > Block) {
            m_blocks.emplace_back();
            m_blocks.back().reserve(Block);
        }
        std::vector<QChar> &block = m_blocks.back();
        const quint64 at = block.size();
        block.insert(block.end(), text.constBegin(), text.constEnd());
        m_items.push_back((quint64(m_blocks.size() - 1) << 40) | (at << 16) | quint64(text.size()));
        m_characters += text.size();
    }

    qsizetype characters() const { return m_characters; }

    QString at(qsizetype i) const
    {
        const quint64 item = m_items[size_t(i)];
        const std::vector<QChar> &block = m_blocks[size_t(item >> 40)];
        return QString(block.data() + ((item >> 16) & 0xffffff), qsizetype(item & 0xffff));
    }

private:
    std::vector<std::vector<QChar>> m_blocks;
    std::vector<quint64> m_items; // block, start and length of each text
    qsizetype m_characters = 0;
};

// "BC12" → column 54, row 11 (both from 0); false for anything else or beyond Excel's limits.
bool cellPosition(QStringView ref, int *row, int *col)
{
    qsizetype i = 0;
    qint64 c = 0;
    for (; i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128; ++i) {
        if (i == 7)
            return false;
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
    }
    if (i == 0 || c > xlsx::MaxColumns)
        return false;
    const qsizetype letters = i;
    qint64 r = 0;
    for (; i < ref.size(); ++i) {
        if (ref[i] < u'0' || ref[i] > u'9' || i - letters == 8)
            return false;
        r = r * 10 + (ref[i].unicode() - '0');
    }
    if (i == letters || r < 1 || r > xlsx::MaxRows)
        return false;
    *col = int(c - 1);
    *row = int(r - 1);
    return true;
}

// A row number as a row's r attribute gives it ("12" → 11), -1 when it is no row number.
int rowNumber(QStringView text)
{
    bool ok = false;
    const qint64 r = text.toLongLong(&ok);
    return ok && r >= 1 && r <= xlsx::MaxRows ? int(r - 1) : -1;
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

class PackageSource final : public xlsx::detail::Source {
public:
    explicit PackageSource(const QString &path) : m_path(path) {}
    ~PackageSource() override
    {
        m_sheet.reset();
        if (m_zip)
            unzClose(m_zip);
    }

    bool open(QString *error) override
    {
        m_zip = unzOpen64(QFile::encodeName(m_path).constData());
        if (!m_zip)
            return fail(error, notWorkbookText(m_path));
        bool date1904 = false;
        QByteArray sheetPath;
        if (!firstSheet(&sheetPath, &date1904))
            return fail(error, damagedText(m_path));
        m_date1904 = date1904;
        // What the sheets can show: every part but the shared texts themselves.
        quint64 others = 0;
        for (int rc = unzGoToFirstFile(m_zip); rc == UNZ_OK; rc = unzGoToNextFile(m_zip)) {
            unz_file_info64 info;
            char name[512];
            if (unzGetCurrentFileInfo64(m_zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
                return fail(error, damagedText(m_path));
            if (QByteArray(name).compare("xl/sharedStrings.xml", Qt::CaseInsensitive) != 0)
                others += info.uncompressed_size;
        }
        m_sheet = std::make_unique<Part>(m_zip, keepAlive);
        if (!m_sheet->open(sheetPath))
            return fail(error, notWorkbookText(m_path));
        m_sheet->close();
        if (!readStyles() || !readSharedTexts(others))
            return fail(error, damagedText(m_path));
        if (!m_sheet->open(sheetPath) || !readToRows())
            return fail(error, damagedText(m_path));
        return true;
    }

    bool next(xlsx::Row &row, QString *error) override
    {
        if (m_done)
            return false;
        if (!readRow(row)) {
            if (m_done)
                return false;
            return fail(error, damagedText(m_path));
        }
        return true;
    }

    QString sheetName() const override { return m_sheetName; }
    int usedRows() const override { return m_usedRows; }
    double fractionRead() const override { return m_done ? 1.0 : m_sheet ? m_sheet->fraction() : 0.0; }

private:
    bool fail(QString *error, const QString &text)
    {
        m_sheet.reset();
        *error = text;
        return false;
    }

    // The first sheet's path inside the package (from the workbook and its relations), its
    // name, and whether the workbook counts its dates from 1904. A package without a workbook
    // part has its first sheet at the usual place.
    bool firstSheet(QByteArray *path, bool *date1904)
    {
        *path = "xl/worksheets/sheet1.xml";
        Part book(m_zip, keepAlive);
        if (!book.open("xl/workbook.xml"))
            return true;
        QString rid;
        for (bool found = false; !found;) {
            switch (book.next()) {
            case QXmlStreamReader::StartElement:
                if (book.xml.name() == QLatin1String("workbookPr")) {
                    const auto v = book.xml.attributes().value(QLatin1String("date1904"));
                    *date1904 = v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
                } else if (book.xml.name() == QLatin1String("sheet")) {
                    m_sheetName = book.xml.attributes().value(QLatin1String("name")).toString();
                    for (const auto &a : book.xml.attributes())
                        if (a.name() == QLatin1String("id"))
                            rid = a.value().toString();
                    found = true;
                }
                break;
            case QXmlStreamReader::EndDocument:
                found = true;
                break;
            case QXmlStreamReader::Invalid:
                return false;
            default:
                break;
            }
        }
        book.close();
        if (!book.open("xl/_rels/workbook.xml.rels"))
            return true;
        for (;;) {
            switch (book.next()) {
            case QXmlStreamReader::StartElement:
                if (book.xml.name() == QLatin1String("Relationship") && book.xml.attributes().value(QLatin1String("Id")) == rid) {
                    const QString target = book.xml.attributes().value(QLatin1String("Target")).toString();
                    *path = target.startsWith(QLatin1Char('/')) ? target.mid(1).toUtf8() : (QStringLiteral("xl/") + target).toUtf8();
                    return true;
                }
                break;
            case QXmlStreamReader::EndDocument:
                return true;
            case QXmlStreamReader::Invalid:
                return false;
            default:
                break;
            }
        }
    }

    // For each cell style (the s attribute of a cell), whether its number format is a date's.
    bool readStyles()
    {
        Part styles(m_zip, keepAlive);
        if (!styles.open("xl/styles.xml"))
            return true;
        QSet<int> dateFormats;
        bool inCellXfs = false;
        int formats = 0;
        for (;;) {
            switch (styles.next()) {
            case QXmlStreamReader::StartElement:
                if (styles.xml.name() == QLatin1String("numFmt")) {
                    if (++formats > MaxStyles)
                        return false;
                    const int id = styles.xml.attributes().value(QLatin1String("numFmtId")).toInt();
                    if (isDateFormatCode(styles.xml.attributes().value(QLatin1String("formatCode")).toString()))
                        dateFormats.insert(id);
                } else if (styles.xml.name() == QLatin1String("cellXfs")) {
                    inCellXfs = true;
                } else if (inCellXfs && styles.xml.name() == QLatin1String("xf")) {
                    if (m_dateStyles.size() >= MaxStyles)
                        return false;
                    const int id = styles.xml.attributes().value(QLatin1String("numFmtId")).toInt();
                    // A format of the file's own under a built-in number decides for that number.
                    m_dateStyles.push_back(dateFormats.contains(id) || (id < 164 && isBuiltInDateFormat(id)));
                }
                break;
            case QXmlStreamReader::EndElement:
                if (styles.xml.name() == QLatin1String("cellXfs"))
                    inCellXfs = false;
                break;
            case QXmlStreamReader::EndDocument:
                return true;
            case QXmlStreamReader::Invalid:
                return false;
            default:
                break;
            }
        }
    }

    // The shared texts, no more of them than the other parts could show.
    bool readSharedTexts(quint64 others)
    {
        Part part(m_zip, keepAlive);
        if (!part.open("xl/sharedStrings.xml"))
            return true;
        const qsizetype most = qsizetype(std::min<quint64>(others / MinSharedCellBytes + 1, quint64(MaxSharedTexts)));
        QString text;
        for (;;) {
            switch (part.next()) {
            case QXmlStreamReader::StartElement:
                if (part.xml.name() == QLatin1String("si")) {
                    if (m_shared.size() >= most || !part.readText(text, true))
                        return false;
                    if (m_shared.characters() + text.size() > MaxSharedText)
                        return false;
                    m_shared.append(text);
                }
                break;
            case QXmlStreamReader::EndDocument:
                return true;
            case QXmlStreamReader::EndElement:
                if (part.xml.name() == QLatin1String("sst"))
                    return true;
                break;
            case QXmlStreamReader::Invalid:
                return false;
            default:
                break;
            }
        }
    }

    // Reads the sheet up to its rows: the used range it states on the way.
    bool readToRows()
    {
        for (int elements = 0;;) {
            switch (m_sheet->next()) {
            case QXmlStreamReader::StartElement:
                if (m_sheet->xml.name() == QLatin1String("sheetData"))
                    return true;
                if (++elements > MaxElementsBeforeRows)
                    return false;
                if (m_sheet->xml.name() == QLatin1String("dimension")) {
                    const QString ref = m_sheet->xml.attributes().value(QLatin1String("ref")).toString();
                    int row = 0, col = 0;
                    if (!cellPosition(QStringView(ref).mid(ref.indexOf(QLatin1Char(':')) + 1), &row, &col))
                        return false;
                    m_usedRows = row + 1;
                }
                break;
            case QXmlStreamReader::EndDocument:
                m_done = true; // a sheet without rows
                return true;
            case QXmlStreamReader::Invalid:
                return false;
            default:
                break;
            }
        }
    }

    // The next row that holds a value. False at the end of the rows (m_done) and when the
    // sheet is damaged.
    bool readRow(xlsx::Row &row)
    {
        for (;;) {
            switch (m_sheet->next()) {
            case QXmlStreamReader::StartElement: {
                if (m_sheet->xml.name() != QLatin1String("row"))
                    return false; // the rows hold nothing else
                const auto r = m_sheet->xml.attributes().value(QLatin1String("r"));
                const int number = r.isEmpty() ? m_lastRow + 1 : rowNumber(r);
                if (number < 0 || number <= m_lastRow || number >= xlsx::MaxRows)
                    return false;
                m_lastRow = number;
                row = xlsx::Row{number, {}};
                bool holdsValue = false;
                if (!readCells(row, &holdsValue))
                    return false;
                if (holdsValue)
                    return true;
                break;
            }
            case QXmlStreamReader::EndElement: // of the rows
                m_done = true;
                m_sheet.reset();
                return false;
            default:
                if (m_sheet->damaged)
                    return false;
                break;
            }
        }
    }

    // The cells of the row just started, to its end.
    bool readCells(xlsx::Row &row, bool *holdsValue)
    {
        int col = -1;
        qsizetype text = 0;
        QString value;
        for (;;) {
            switch (m_sheet->next()) {
            case QXmlStreamReader::StartElement: {
                if (m_sheet->xml.name() != QLatin1String("c")) {
                    if (!m_sheet->skipElement()) // extensions
                        return false;
                    break;
                }
                const QXmlStreamAttributes attributes = m_sheet->xml.attributes();
                const auto ref = attributes.value(QLatin1String("r"));
                int cellRow = row.number, cellCol = col + 1;
                if (!ref.isEmpty() && !cellPosition(ref, &cellRow, &cellCol))
                    return false;
                if (cellRow != row.number || cellCol <= col || cellCol >= xlsx::MaxColumns)
                    return false;
                col = cellCol;
                const QString type = attributes.value(QLatin1String("t")).toString();
                const auto style = attributes.value(QLatin1String("s"));
                const int styleIndex = style.isEmpty() ? -1 : style.toInt();
                const bool dateStyle = styleIndex >= 0 && size_t(styleIndex) < m_dateStyles.size() && m_dateStyles[size_t(styleIndex)];
                std::optional<xlsx::Cell> cell;
                if (!readCell(type, dateStyle, cell))
                    return false;
                if (cell) {
                    text += cell->text.size();
                    if (text > xlsx::detail::MaxRowText)
                        return false;
                    xlsx::detail::putCell(row, col, std::move(*cell));
                    *holdsValue = true;
                }
                break;
            }
            case QXmlStreamReader::EndElement:
                return true; // of the row
            case QXmlStreamReader::Invalid:
                return false;
            default:
                break;
            }
        }
    }

    // The value of the cell just started, to its end: nothing for a cell without one.
    bool readCell(const QString &type, bool dateStyle, std::optional<xlsx::Cell> &cell)
    {
        QString v;
        for (;;) {
            switch (m_sheet->next()) {
            case QXmlStreamReader::StartElement:
                if (m_sheet->xml.name() == QLatin1String("v")) {
                    if (!m_sheet->readText(v, false))
                        return false;
                    if (!value(type, dateStyle, v, cell))
                        return false;
                } else if (m_sheet->xml.name() == QLatin1String("is") && type == QLatin1String("inlineStr")) {
                    if (!m_sheet->readText(v, true))
                        return false;
                    cell = xlsx::Cell{v, true};
                } else if (!m_sheet->skipElement()) { // a formula, extensions
                    return false;
                }
                break;
            case QXmlStreamReader::EndElement:
                return true;
            case QXmlStreamReader::Invalid:
                return false;
            default:
                break;
            }
        }
    }

    bool value(const QString &type, bool dateStyle, const QString &v, std::optional<xlsx::Cell> &cell) const
    {
        if (type == QLatin1String("s")) {
            bool ok = false;
            const qlonglong index = v.trimmed().toLongLong(&ok);
            if (!ok || index < 0 || index >= m_shared.size())
                return false; // a shared text that is not there
            cell = xlsx::Cell{m_shared.at(index), true};
        } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
            cell = xlsx::Cell{v, true};
        } else if (type == QLatin1String("b")) {
            cell = xlsx::Cell{xlsx::booleanText(v.trimmed() == QLatin1String("1")), false};
        } else if (type == QLatin1String("d")) {
            cell = xlsx::Cell{v.left(10), false}; // an ISO date and time
        } else {
            bool ok = false;
            const double number = v.toDouble(&ok);
            if (!ok)
                cell = xlsx::Cell{v, false};
            else if (dateStyle)
                cell = xlsx::Cell{xlsx::serialDateText(number, m_date1904), false};
            else
                cell = xlsx::Cell{Numbers::floatToText(number), false};
        }
        return true;
    }

    QString m_path;
    unzFile m_zip = nullptr;
    std::unique_ptr<Part> m_sheet;
    QString m_sheetName;
    bool m_date1904 = false;
    std::vector<bool> m_dateStyles;
    SharedTexts m_shared;
    int m_usedRows = -1;
    int m_lastRow = -1;
    bool m_done = false;
};

}

std::unique_ptr<xlsx::detail::Source> xlsx::detail::packageSource(const QString &path) { return std::make_unique<PackageSource>(path); }
