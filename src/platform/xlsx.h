// Workbooks: writing .xlsx files for exports, and reading the cells of a workbook back for
// imports and checks. The rest of the program calls this layer, never the libraries.
#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace xlsx {

enum class Style {
    Normal,
    Text,  // stored and formatted as text ("@"): codes keep their leading zeros
    Bold,  // titles and column names
    Title, // a larger bold title
};

// One worksheet in a new workbook. Nothing is on disk until close() succeeds.
class Writer {
public:
    explicit Writer(const QString &path, const QString &sheetName = QString());
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    // Rows and columns count from 0.
    void writeText(int row, int col, const QString &text, Style style = Style::Normal);
    void writeNumber(int row, int col, double value, Style style = Style::Normal);
    void setColumnWidth(int col, double width, Style style = Style::Normal);
    void mergeTitle(int row, int firstCol, int lastCol, const QString &text);

    // Writes the file. False, with the reason in `error`, when it could not be written.
    bool close(QString *error = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A cell's text as the workbook shows its value: text as it is, numbers in their
// 15-significant-digit form ("66.67", "6901234567890"), yes/no as "True"/"False", a
// date-formatted number as "yyyy-MM-dd" (with " HH:mm:ss" when it has a time of day).
struct Cell {
    QString text;
    bool isText = false; // stored as a text cell (not a number, date or yes/no)
};

// Excel's own limits. A cell beyond them, or a text longer than a cell may hold, is found
// only in a damaged (or a crafted) file, which is refused.
inline constexpr int MaxRows = 1048576;
inline constexpr int MaxColumns = 16384; // up to column XFD
inline constexpr int MaxCellText = 32767;

// One row of a worksheet as it is read: its number (from 0) and its cells from column 0 on.
struct Row {
    int number = -1;
    QList<Cell> cells;

    QString text(int col) const;
};

struct Sheet {
    QString name;
    QList<QList<Cell>> rows; // every row up to the last one used, every column up to its last cell

    QString text(int row, int col) const;
    int rowCount() const { return int(rows.size()); }
    int columnCount() const;
};

// Reads the first worksheet of a workbook (.xlsx, or a legacy .xls) row by row. The package
// is inflated and parsed piece by piece as the rows are asked for, so a workbook of any size
// takes little memory; a legacy workbook is read by a helper process, so that no file,
// however crafted, can take the program down with it. A file that breaks the format or
// Excel's limits is refused as damaged, with a message that names it. Nothing that goes
// wrong in the reading leaves it as an exception.
class SheetReader {
public:
    explicit SheetReader(const QString &path);
    ~SheetReader();
    SheetReader(const SheetReader &) = delete;
    SheetReader &operator=(const SheetReader &) = delete;

    // Opens the workbook and reads what its rows need (shared texts, number formats). False
    // when it cannot be read; error() says why.
    bool open();
    // The next row: row 0, 1, 2 … up to the last row that holds a value; a row between them
    // that holds none comes as an empty row. False after the last row, and when the reading
    // fails (failed(), error()).
    bool nextRow(Row &row);
    // Appends the next rows, at most `count`, to `sheet` (its row numbers are its positions).
    // False when the reading failed.
    bool readRows(Sheet &sheet, int count);

    bool failed() const;
    QString error() const; // names the file
    QString path() const;
    QString sheetName() const;
    // The rows the sheet says it uses (its own account, which may be wrong), -1 when it does
    // not say.
    int usedRows() const;
    // How much of the sheet has been read, from 0 to 1.
    double fractionRead() const;

    // Called now and then while a long stretch of the file is read (about every megabyte),
    // so that a window can go on answering.
    std::function<void()> keepAlive;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The first worksheet of a workbook (.xlsx, or a legacy .xls) read whole, or nothing with the
// reason in `error` (a file that is not a workbook, an encrypted or a damaged one).
std::optional<Sheet> readFirstSheet(const QString &path, QString *error = nullptr);

// The text of a date serial number of the 1900 or the 1904 date system.
QString serialDateText(double serial, bool date1904);
QString booleanText(bool value);

}
