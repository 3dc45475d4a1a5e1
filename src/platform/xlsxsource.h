// What the worksheet reader reads from: the rows of a workbook of one format, each row that
// holds a value once, in ascending order. Used by the workbook layer only.
#pragma once
#include "platform/xlsx.h"

#include <QString>
#include <functional>
#include <memory>

namespace xlsx::detail {

class Source {
public:
    virtual ~Source() = default;
    // False with the operator's message in `error`.
    virtual bool open(QString *error) = 0;
    // The next row that holds a value (its number above the one before); false at the end of
    // the sheet, and on a failure, with the message in `error`.
    virtual bool next(Row &row, QString *error) = 0;
    virtual QString sheetName() const = 0;
    virtual int usedRows() const = 0;
    virtual double fractionRead() const = 0;

    std::function<void()> keepAlive;
};

std::unique_ptr<Source> packageSource(const QString &path); // .xlsx, read through minizip
std::unique_ptr<Source> legacySource(const QString &path);  // .xls, read through libfreexl

// Runs in the helper process that reads a legacy workbook, before it reads (tests make it
// fail as a crafted file could).
void setLegacyHelperHook(std::function<void()> hook);

// The operator's messages, each naming the file.
QString notWorkbookText(const QString &path);
QString damagedText(const QString &path);
QString encryptedText(const QString &path);

// The most text one row may hold (a row of 16,384 cells, each with a text of 256
// characters): beyond it a row is taken for a damaged one.
inline constexpr qsizetype MaxRowText = qsizetype(MaxColumns) * 256;

// Puts the cell into the row at its column (the columns before it empty).
void putCell(Row &row, int col, Cell cell);

}
