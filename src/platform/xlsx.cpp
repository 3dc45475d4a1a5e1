/*
 * Writes workbooks through libxlsxwriter and reads them back row by row from a source picked by
 * the file's content. A writer gathers cells in an open workbook until closing it produces the
 * file, and drops writes when there is no sheet. A reader pulls numbered rows from its source,
 * which may skip empty ones, and fills the gaps so that callers see consecutive rows. Source
 * errors and exceptions funnel into one failed state with a message. Small helpers turn date
 * serials and booleans into the text that cells show.
 */
#include "platform/xlsx.h"

#include "platform/xlsxsource.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <xlsxwriter.h>

struct xlsx::Writer::Impl {
    QString path;
    lxw_workbook *book = nullptr;
    lxw_worksheet *sheet = nullptr;
    QHash<int, lxw_format *> formats;
    QString error;

    // Makes each style's format once and reuses it for later cells. The formats belong to the
    // workbook and go when it is closed, so they must not be used after that. A null result means
    // the library's default formatting.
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
        // Kept for close() to report: the constructor has no result, and with no sheet the write
        // methods do nothing.
        d->error = QStringLiteral("无法建立文件 %1").arg(path);
        return;
    }
    const QByteArray name = sheetName.toUtf8();
    // A null name lets the library pick its default sheet name.
    d->sheet = workbook_add_worksheet(d->book, sheetName.isEmpty() ? nullptr : name.constData());
}

xlsx::Writer::~Writer()
{
    // The book pointer is null once close() has run, so the file is not written twice. A caller
    // who needs the outcome must call close() first, as it is dropped here.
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
    // The library refuses to merge a single cell, so a title one column wide is written as an
    // ordinary cell in the same style.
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
    // workbook_close() frees the workbook even when it fails, so both pointers are cleared before
    // the result is looked at. Later writes are then ignored and a second close() returns false.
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

QString xlsx::booleanText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

QString xlsx::serialDateText(double serial, bool date1904)
{
    // The 1900 system counts 1900-02-29, a day that never was: serials from 61 on are a
    // day ahead of a plain count from 1899-12-31.
    const qint64 days = qint64(std::floor(serial));
    QDate date;
    // In the 1904 system serial 0 is 1904-01-01. In the 1900 system serial 1 gives 1900-01-01, 59
    // gives 1900-02-28 and 61 gives 1900-03-01; the earlier base from 61 on takes out the extra
    // day.
    if (date1904)
        date = QDate(1904, 1, 1).addDays(days);
    else if (days >= 61)
        date = QDate(1899, 12, 30).addDays(days);
    else
        date = QDate(1899, 12, 31).addDays(days);
    // The fraction of a day, rounded to whole seconds: 1.5 leaves 0.5, or 43200 seconds, and gives
    // "1900-01-01 12:00:00".
    const qint64 seconds = qRound64((serial - double(days)) * 86400.0);
    const QString dateText = date.toString(QStringLiteral("yyyy-MM-dd"));
    // Rounding can reach a full day: a fraction of 0.999999 is 86399.91 seconds, rounded to 86400.
    // QTime would wrap that to midnight of the same day, so the date moves on instead.
    if (seconds <= 0 || seconds >= 86400)
        return seconds >= 86400 ? date.addDays(1).toString(QStringLiteral("yyyy-MM-dd")) : dateText;
    const QString time = QTime(0, 0).addSecs(int(seconds)).toString(QStringLiteral("HH:mm:ss"));
    // Day 0 of the 1900 system stands for no date, so 0.25 gives just "06:00:00".
    return days == 0 && !date1904 ? time : dateText + QLatin1Char(' ') + time;
}

QString xlsx::Sheet::text(int row, int col) const
{
    if (row < 0 || row >= rows.size() || col < 0 || col >= rows[row].size())
        return {};
    return rows[row][col].text;
}

// Rows end at their own last cell and differ in length, so the widest one counts; 0 when there are
// no rows.
int xlsx::Sheet::columnCount() const
{
    int out = 0;
    for (const auto &r : rows)
        out = std::max(out, int(r.size()));
    return out;
}

QString xlsx::Row::text(int col) const
{
    if (col < 0 || col >= cells.size())
        return {};
    return cells[col].text;
}

void xlsx::detail::putCell(Row &row, int col, Cell cell)
{
    if (col < 0 || col >= MaxColumns)
        return;
    // Grows the row only as far as this cell. Columns skipped on the way become empty cells, so a
    // cell's index stays its column number.
    if (row.cells.size() <= col)
        row.cells.resize(col + 1);
    row.cells[col] = std::move(cell);
}

QString xlsx::detail::notWorkbookText(const QString &path) { return QStringLiteral("无法打开文件 %1，它不是Excel工作簿。").arg(path); }

QString xlsx::detail::damagedText(const QString &path) { return QStringLiteral("文件 %1 已损坏，无法读取。").arg(path); }

QString xlsx::detail::encryptedText(const QString &path)
{
    return QStringLiteral("文件 %1 已加密，请先在Excel中取消密码后再导入。").arg(path);
}

// Once opened, the reader ends up either failed or ended, and both let the source go. Code that
// uses the source must therefore check these flags first.
struct xlsx::SheetReader::Impl {
    QString path;
    std::unique_ptr<detail::Source> source;
    QString error;
    bool opened = false;
    bool failed = false;
    bool ended = false;
    QString sheetName;
    int usedRows = -1;
    int nextNumber = 0;          // of the next row given out
    std::optional<Row> pending;  // a row read ahead of the empty rows before it

    // Returns false so that callers can fail and return in one statement. An empty text stands for
    // a damaged file.
    bool fail(const QString &text)
    {
        failed = true;
        error = text.isEmpty() ? detail::damagedText(path) : text;
        source.reset(); // the file (or the helper reading it) is let go at once
        return false;
    }

    // Runs a step of the source; whatever it throws (memory, among others) ends the reading
    // as a damaged file.
    template <typename F>
    bool guarded(F step)
    {
        // A step has three outcomes: true for success, false with no reason for the end, and false
        // with a reason for a failure. Callers tell the last two apart by `failed`. The source is
        // dropped only after the step has returned or unwound, never while its own method is
        // running.
        QString why;
        try {
            if (step(&why))
                return true;
            if (why.isEmpty())
                return false; // the end
        } catch (const std::bad_alloc &) {
            std::fprintf(stderr, "workbook %s: out of memory while reading\n", qPrintable(path));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "workbook %s: %s\n", qPrintable(path), e.what());
        } catch (...) {
            std::fprintf(stderr, "workbook %s: unknown failure while reading\n", qPrintable(path));
        }
        return fail(why);
    }
};

xlsx::SheetReader::SheetReader(const QString &path) : d(std::make_unique<Impl>()) { d->path = path; }

xlsx::SheetReader::~SheetReader() = default;

bool xlsx::SheetReader::open()
{
    // A repeated call gives the first call's outcome without reading the file again.
    if (d->opened)
        return !d->failed;
    d->opened = true;
    QFile file(d->path);
    if (!file.open(QIODevice::ReadOnly))
        return d->fail(QStringLiteral("无法打开文件 %1。").arg(d->path));
    // The kind of workbook is told by its first bytes, whatever the file's name says.
    const QByteArray magic = file.read(8);
    file.close();
    if (magic.startsWith("PK\x03\x04"))
        d->source = detail::packageSource(d->path);
    else if (magic == QByteArray::fromHex("D0CF11E0A1B11AE1"))
        d->source = detail::legacySource(d->path); // a legacy workbook, or a new one that a password has encrypted
    else
        return d->fail(detail::notWorkbookText(d->path));
    // Looks up the reader's callback at each call, so it may be set or changed after opening.
    d->source->keepAlive = [this] {
        if (keepAlive)
            keepAlive();
    };
    return d->guarded([this](QString *why) {
        if (d->source->open(why)) {
            // Copied because the source is gone once the last row is read, while callers may still
            // ask for these.
            d->sheetName = d->source->sheetName();
            d->usedRows = d->source->usedRows();
            return true;
        }
        // Without a reason guarded() would take this for the normal end of the rows, and the
        // failure would go unnoticed.
        if (why->isEmpty())
            *why = detail::damagedText(d->path);
        return false;
    });
}

bool xlsx::SheetReader::nextRow(Row &row)
{
    if (!d->opened && !open())
        return false;
    if (d->failed)
        return false;
    // Reads on only when no row is waiting. If row 2 is followed by row 5, row 5 waits here while
    // the next two calls give out empty rows 3 and 4.
    if (!d->pending && !d->ended) {
        Row read;
        if (d->guarded([&](QString *why) { return d->source->next(read, why); })) {
            // A number below the expected one would never be matched, and empty rows would be
            // given out without end.
            if (read.number < d->nextNumber || read.number >= MaxRows)
                return d->fail(detail::damagedText(d->path));
            d->pending = std::move(read);
        } else if (d->failed) {
            return false;
        } else {
            d->ended = true;
            d->source.reset(); // the file is closed as soon as its last row is read
        }
    }
    if (!d->pending)
        return false;
    if (d->pending->number == d->nextNumber) {
        row = std::move(*d->pending);
        d->pending.reset();
    } else {
        row = Row{d->nextNumber, {}}; // a row that holds nothing, before the next one that does
    }
    ++d->nextNumber;
    return true;
}

bool xlsx::SheetReader::readRows(Sheet &sheet, int count)
{
    Row row;
    // The count is tested first, so no row is taken from the reader and then lost when the limit
    // is reached.
    for (int i = 0; i < count && nextRow(row); ++i)
        sheet.rows.append(std::move(row.cells));
    if (sheet.name.isEmpty())
        sheet.name = sheetName();
    return !d->failed;
}

bool xlsx::SheetReader::failed() const { return d->failed; }

QString xlsx::SheetReader::error() const { return d->error; }

QString xlsx::SheetReader::path() const { return d->path; }

QString xlsx::SheetReader::sheetName() const { return d->sheetName; }

int xlsx::SheetReader::usedRows() const { return d->usedRows; }

double xlsx::SheetReader::fractionRead() const
{
    if (d->ended)
        return 1;
    // Clamped because a source may work this out from a size the file itself declares. Without a
    // source, before opening or after a failure, it is 0.
    return d->source ? std::clamp(d->source->fractionRead(), 0.0, 1.0) : 0.0;
}

std::optional<xlsx::Sheet> xlsx::readFirstSheet(const QString &path, QString *error)
{
    SheetReader reader(path);
    Sheet sheet;
    // MaxRows cannot cut a sheet short, since nextRow() refuses row numbers from there on. Rows
    // read before a failure are discarded, not returned as a partial sheet.
    if (reader.open())
        reader.readRows(sheet, MaxRows);
    if (reader.failed()) {
        if (error)
            *error = reader.error();
        return std::nullopt;
    }
    return sheet;
}
