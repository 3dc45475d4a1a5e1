// Excel export of a list: a new workbook with the title, the field names (or the grid's
// column titles) and the rows, opened with the desktop's spreadsheet program when visible.
#pragma once
#include <QFont>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>

class ListGrid;
class ListModel;

// A block of text lines written above or below the rows.
class TPageColontitle {
public:
    QStringList CenterText;
    QFont Font;
    QStringList LeftText;
    QStringList RightText;

    void Assign(const TPageColontitle &source) { *this = source; }
    int lineCount() const { return int(std::max({LeftText.size(), CenterText.size(), RightText.size()})); }
};

class TOLEExcel {
public:
    TOLEExcel();

    QFont TitleFont;          // title lines, field names, column titles (unless IgnoreFont)
    QFont CellFont;
    bool IgnoreFont = true;   // while true no font is applied
    TPageColontitle PageHeader;
    TPageColontitle PageFooter;
    QStringList Title;        // one line per row, in column B
    // The workbook's file; empty: a new file in exportFolder() named after the title.
    QString FileName;

    // Makes a new workbook ready for the export.
    void OpenExcel();
    bool Opened() const { return m_opened; }
    // Visible: the finished workbook is opened with the desktop's program (at once when the
    // export is done already).
    void setVisible(bool visible);
    bool Visible() const { return m_visible; }

    // Every field of the rows except the bookkeeping ones ("id", "ID", "是否出库", "peoHYid",
    // "peoid", "PID", "peotype"); yes/no as "是"/"否"; codes, names and date columns as text.
    // False when nothing was exported; a write failure is told to the operator.
    bool ExportDataSource(const ListModel &rows);
    // The grid's visible columns in their order, under their titles, values in their own type.
    bool ExportGrid(const ListGrid &grid);
    // The file written by the last export.
    QString writtenFile() const { return m_written; }

    // The usual call of an export button: a new workbook with one title line, shown.
    static bool exportGrid(const ListGrid &grid, const QString &title);
    static bool exportDataSource(const ListModel &rows, const QString &title);

    // The folder new workbooks go to ("导出" in the program folder).
    static QString exportFolder();
    // Opens a finished workbook; false when no program could open it. Tests put their own
    // in place; an empty function restores the desktop's (which starts nothing offscreen).
    using Opener = std::function<bool(const QString &path)>;
    static void setOpener(Opener opener);

private:
    struct Sheet;
    bool write(const std::function<void(Sheet &)> &body);
    void show();

    bool m_opened = false;
    bool m_visible = false;
    QString m_written;
};
