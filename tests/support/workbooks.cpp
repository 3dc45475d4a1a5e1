/*
 * Builds .xlsx files for tests by two routes: libxlsxwriter for a sheet of plain values, and
 * minizip for packages whose XML is supplied as text. On the second route sheetParts wraps row XML
 * in a minimal workbook, writePackage deflates the parts into a zip, and writeDamagedBelow chains
 * the two. writeBomb shares addParts with writePackage, then appends one entry that it compresses
 * itself. A true result also requires the final close to succeed, because closing is what
 * completes the file.
 */
#include "support/workbooks.h"

#include <QDate>
#include <QFile>
#include <QStringList>

#include <xlsxwriter.h>
#include <zip.h>

bool workbooks::write(const QString &path, const QList<QVariantList> &rows)
{
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    if (!book)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    // A date cell holds only a serial number, so without this format 2024-01-01 would show as
    // 45292.
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd");
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant &v = rows[r][c];
            // The stored type decides, not what the value could convert to: the text "00012" keeps
            // its zeros, while int and double both reach the default branch.
            switch (v.typeId()) {
            case QMetaType::QString:
                worksheet_write_string(sheet, r, c, v.toString().toUtf8().constData(), nullptr);
                break;
            case QMetaType::Bool:
                worksheet_write_boolean(sheet, r, c, v.toBool(), nullptr);
                break;
            case QMetaType::QDate: {
                const QDate d = v.toDate();
                lxw_datetime t{d.year(), d.month(), d.day(), 0, 0, 0};
                worksheet_write_datetime(sheet, r, c, &t, date);
                break;
            }
            default:
                if (v.isValid())
                    worksheet_write_number(sheet, r, c, v.toDouble(), nullptr);
                break;
            }
        }
    }
    return workbook_close(book) == LXW_NO_ERROR;
}

namespace {

// Adds each named part to an open zip, deflated; false when any could not be written.
bool addParts(zipFile zip, const QList<std::pair<QString, QByteArray>> &parts)
{
    bool ok = true;
    for (const auto &[name, data] : parts) {
        ok = ok && zipOpenNewFileInZip64(zip, name.toUtf8().constData(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                         Z_DEFAULT_COMPRESSION, 0) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, data.constData(), unsigned(data.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    return ok;
}

}

bool workbooks::writePackage(const QString &path, const QList<std::pair<QString, QByteArray>> &parts)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = addParts(zip, parts);
    // zipClose stands before ok so that the archive is closed even when a part failed.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

namespace {

// Raw deflate of `data`, flushed so that the next piece may follow it from a stream of its own.
QByteArray deflatePiece(const QByteArray &data, bool last)
{
    z_stream z{};
    // Negative window bits give raw deflate without zlib's header and trailer, the form a zip
    // entry holds.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&z, uLong(data.size())) + 64), '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    // A full flush ends on a byte boundary, leaves the stream open and forgets earlier data, so
    // pieces can be joined. Z_FINISH marks the end of the stream, so only the tail may use it.
    deflate(&z, last ? Z_FINISH : Z_FULL_FLUSH);
    out.resize(int(z.total_out));
    deflateEnd(&z);
    return out;
}

}

bool workbooks::writeBomb(const QString &path, const QList<std::pair<QString, QByteArray>> &parts, const QString &bombName,
                          const QByteArray &head, const QByteArray &piece, quint64 times, const QByteArray &tail)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = addParts(zip, parts);
    const QByteArray first = deflatePiece(head, false), repeated = deflatePiece(piece, false), last = deflatePiece(tail, true);
    uLong crc = crc32(0, reinterpret_cast<const Bytef *>(head.constData()), uInt(head.size()));
    const uLong pieceCrc = crc32(0, reinterpret_cast<const Bytef *>(piece.constData()), uInt(piece.size()));
    // Combining checksums needs just the CRCs and the second length, so 8,192 repeats of 1 MiB are
    // accounted for without running over 8 GiB.
    for (quint64 i = 0; i < times; ++i)
        crc = crc32_combine(crc, pieceCrc, z_off_t(piece.size()));
    crc = crc32_combine(crc, crc32(0, reinterpret_cast<const Bytef *>(tail.constData()), uInt(tail.size())), z_off_t(tail.size()));
    // The last two arguments select raw mode, which stores the bytes as given instead of deflating
    // them again, and zip64 sizes.
    ok = ok && zipOpenNewFileInZip2_64(zip, bombName.toUtf8().constData(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                       Z_BEST_COMPRESSION, 1, 1) == ZIP_OK;
    ok = ok && zipWriteInFileInZip(zip, first.constData(), unsigned(first.size())) == ZIP_OK;
    for (quint64 i = 0; ok && i < times; ++i)
        ok = zipWriteInFileInZip(zip, repeated.constData(), unsigned(repeated.size())) == ZIP_OK;
    ok = ok && zipWriteInFileInZip(zip, last.constData(), unsigned(last.size())) == ZIP_OK;
    // A raw entry must be told its inflated size and CRC. The casts keep the product in 64 bits: 1
    // MiB times 8,192 is 8,589,934,592, beyond 32 bits.
    ok = ok && zipCloseFileInZipRaw64(zip, ZPOS64_T(head.size()) + ZPOS64_T(piece.size()) * times + ZPOS64_T(tail.size()), crc) == ZIP_OK;
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// Shared texts are escaped here, but sheetData is inserted unchanged and must already be valid
// XML. Order matters: a t="s" cell holding 2 shows shared[2].
QList<std::pair<QString, QByteArray>> workbooks::sheetParts(const QByteArray &sheetData, const QStringList &shared)
{
    QByteArray sst = R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";
    for (const QString &s : shared)
        sst += "<si><t>" + s.toHtmlEscaped().toUtf8() + "</t></si>";
    sst += "</sst>";
    return {
        {"xl/workbook.xml", R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="表一" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels", R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)"},
        {"xl/sharedStrings.xml", sst},
        {"xl/worksheets/sheet1.xml", R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" + sheetData + "</sheetData></worksheet>"},
    };
}

// The values 0 to 5 are positions in GoodsTitles, so the two constants must change together.
const QByteArray workbooks::GoodsTitlesRow =
    R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c><c r="D1" t="s"><v>3</v></c>)"
    R"(<c r="E1" t="s"><v>4</v></c><c r="F1" t="s"><v>5</v></c></row>)";
const QStringList workbooks::GoodsTitles = {"商品大类", "商品名称", "商品规格", "商品编码", "采购单价", "销售单价"};

bool workbooks::writeDamagedBelow(const QString &path, int sound)
{
    QByteArray rows = GoodsTitlesRow;
    // Row 1 holds the titles, so sound = 3 writes rows 2 to 4; row 2 gets the code 6900000000002.
    for (int r = 2; r <= sound + 1; ++r)
        rows += QStringLiteral(R"(<row r="%1"><c r="A%1" t="inlineStr"><is><t>新类</t></is></c><c r="B%1" t="inlineStr"><is><t>水%1</t></is></c>)"
                               R"(<c r="D%1"><v>%2</v></c></row>)")
                    .arg(r)
                    .arg(6900000000000LL + r)
                    .toUtf8();
    // With sound = 3 this is row 5, giving A5 as 1 and again as 2. The XML stays well-formed, so a
    // parser alone does not object.
    rows += QStringLiteral(R"(<row r="%1"><c r="A%1"><v>1</v></c><c r="A%1"><v>2</v></c></row>)").arg(sound + 2).toUtf8();
    return writePackage(path, sheetParts(rows, GoodsTitles));
}
