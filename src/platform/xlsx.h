// Workbooks: writing .xlsx files for exports, and reading the cells of a workbook back for
// imports and checks. The rest of the program calls this layer, never the libraries.
#pragma once
#include <QList>
#include <QString>
#include <QStringList>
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

struct Sheet {
    QString name;
    QList<QList<Cell>> rows; // every row up to the last one used, every column up to its last cell

    QString text(int row, int col) const;
    int rowCount() const { return int(rows.size()); }
    int columnCount() const;
};

// The first worksheet of a workbook (.xlsx, or a legacy .xls), or nothing with the reason in
// `error` (a file that is not a workbook, an encrypted or a damaged one).
std::optional<Sheet> readFirstSheet(const QString &path, QString *error = nullptr);

// The text of a date serial number of the 1900 or the 1904 date system.
QString serialDateText(double serial, bool date1904);
QString booleanText(bool value);

}
