// The printout of a list: a title, the column titles repeated on every page, the rows
// (stretched to their text), the sums row, the lines after the list and "page/pages" at the
// foot, fitted to the page width. Rendered with QPainter on a QPrinter, so the same
// document goes to the preview, a printer or a PDF file.
#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>
#include <functional>
#include <memory>

class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace tableprint {

struct Column {
    QString title;
    double width = 100;   // relative: the columns share the page width in these proportions
    Qt::Alignment alignment = Qt::AlignLeft;
};

// Rows read one after another, e.g. through a database cursor, instead of held in the
// document: each pass over the list (laying out, painting) reads them anew.
class RowReader {
public:
    virtual ~RowReader() = default;
    // The next row's texts, one per column; false after the last row.
    virtual bool next(QStringList &cells) = 0;
};

struct Document {
    QString title;                 // large and centred above the list on the first page
    QStringList headerLeft;        // page header lines, on every page
    QStringList headerCentre;
    QStringList headerRight;
    int headerFontSize = 12;       // points
    QStringList textBefore;        // lines between the title and the list (first page)
    QList<Column> columns;
    QList<QStringList> rows;       // one text per column
    std::function<std::unique_ptr<RowReader>()> readRows; // instead of `rows`, for a long list
    QStringList footer;            // the sums row under the list; empty for none
    QStringList textAfter;         // lines after the list, e.g. "打印日期:2026-12-12"
    QString footerLeft;            // left of the page foot
    bool pageNumbers = true;       // "page/pages" at the right of the page foot
    bool landscape = false;
};

// "打印日期:" and the date as yyyy-mm-dd, the line every list printout ends with.
QString printDateLine();

// Paints the document onto the printer (already set up); returns the number of pages.
int render(QPrinter &printer, const Document &doc);
// The number of pages the document takes on the printer.
int pageCount(QPrinter &printer, const Document &doc);

// Page size, margins and orientation every list printout uses.
void setUpPrinter(QPrinter &printer, const Document &doc);
// A print preview of the document on the printer (which must outlive the dialog); the
// widgets layer shows it modally, and the operator prints from it. `failed` is called when a
// print from the preview fails.
std::unique_ptr<QPrintPreviewDialog> previewDialog(const Document &doc, QPrinter &printer, QWidget *parent = nullptr,
                                                   std::function<void()> failed = {});
// Writes the document as a PDF file; false with the reason in `error`.
bool writePdf(const Document &doc, const QString &path, QString *error = nullptr);

}
