// The report layer: templates of the program's own text format (bands holding text, line,
// barcode and picture objects), their data sets, the layout into pages, and the output of
// the pages to a printer, a PDF file or a workbook.
//
// A template file looks like this (lengths in millimetres; ';' starts a comment line):
//
//   [report]
//   paper = A4                 ; A4, A5, B5, Letter or a size such as 40x30
//   orientation = portrait     ; or landscape
//   margins = 10 10 10 10      ; left top right bottom
//   font = 10                  ; default font: size, then bold / italic / underline, then family
//
//   [band MasterData1]
//   kind = masterdata          ; title, pageheader, header, groupheader, masterdata,
//                              ; detailheader, detaildata, detailfooter, groupfooter, footer,
//                              ; summary, pagefooter
//   height = 7
//   dataset = RMDBDataSet1
//
//   [text Memo19]
//   band = MasterData1
//   rect = 160 0 30 7          ; x y width height within the band
//   text = [RMDBDataSet1."合计"]
//   align = right middle
//   frame = all
//   format = 0.00
//
// Texts may hold [expressions] (see reportexpr.h); "\n" in a value is a line break and
// "\s" a blank kept at either end.
#pragma once
#include "platform/reportdata.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QPainter;
class QPrinter;

namespace report {

struct FontSpec {
    QString family; // empty: the program's font
    double size = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    QFont toFont() const;
    QString toText() const;
    static FontSpec fromText(const QString &text, const FontSpec &base);
    bool operator==(const FontSpec &) const = default;
};

enum class BandKind {
    Title,        // once, at the top of the first page
    PageHeader,   // at the top of every page
    Header,       // column titles before the master rows (again on each page when repeat)
    GroupHeader,  // before each group of master rows with the same value of its field
    MasterData,   // once per row of its data set (once when it has none)
    DetailHeader, // before the detail rows of a master row
    DetailData,   // once per detail row belonging to the master row
    DetailFooter, // after the detail rows of a master row
    GroupFooter,  // after each group
    Footer,       // after all master rows (totals)
    Summary,      // once, at the end
    PageFooter,   // at the bottom of every page
};
QString bandKindName(BandKind kind);
std::optional<BandKind> bandKindFromName(const QString &name);

struct Band {
    QString name;
    BandKind kind = BandKind::MasterData;
    double height = 10;
    QString dataSet;      // master and detail data
    QString groupField;   // group header: the field whose change starts a group
    bool newPage = false; // group header: each group after the first starts a page
    bool repeat = true;   // header: printed again at the top of each page
    QString masterField;  // detail data: the master's field ...
    QString detailField;  // ... that the detail rows must match
    int columns = 1;      // master data: labels side by side
    double columnGap = 0;
};

enum class ObjectKind { Text, Line, Barcode, Picture };
QString objectKindName(ObjectKind kind);

// Frame sides of a text object.
enum FrameSide { FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

struct ReportObject {
    QString name;
    ObjectKind kind = ObjectKind::Text;
    QString band;
    QRectF rect;          // within the band, millimetres
    QString text;         // text, barcode data, or picture file
    std::optional<FontSpec> font; // text objects without one take the report's
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    int frame = 0;        // FrameSide bits
    double lineWidth = 0.2;
    QString format;       // number format of the values, "0.00"
    QString symbology;    // barcodes: auto, code128, ean13
    bool showText = true; // barcodes: the digits under the bars
};

struct Template {
    QString comment; // the comment lines at the head of the file, kept when it is saved
    QString paper = QStringLiteral("A4"); // A4, A5, B5, Letter, or width x height in mm as written
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins = QMarginsF(10, 10, 10, 10);
    FontSpec font;
    QList<Band> bands;
    QList<ReportObject> objects;

    // The page in millimetres: the paper as written, turned for landscape (A4 for a paper
    // not known).
    QSizeF pageSizeMM() const;
    static std::optional<QSizeF> paperSize(const QString &paper);
    Band *band(const QString &name);
    const Band *band(const QString &name) const;
    ReportObject *object(const QString &name); // without regard to case
    const ReportObject *object(const QString &name) const;
    QList<const ReportObject *> objectsOf(const QString &band) const;

    QString toText() const;
    // Nothing, with the line and the reason in `error`, when the text is no template.
    static std::optional<Template> fromText(const QString &text, QString *error = nullptr);
};

// ---------------------------------------------------------------- prepared pages

struct BarcodeBars {
    QList<QRectF> bars; // in symbol units
    QSizeF size;        // symbol size in the same units
    QString text;       // the readable text under the bars
};

struct PreparedItem {
    ObjectKind kind = ObjectKind::Text;
    QRectF rect; // on the page, millimetres
    QString object;
    QString text;
    std::optional<double> number; // a text that is one number
    int font = 0;                 // index into PreparedReport::fonts
    int flags = 0;                // Qt alignment and word wrap
    int frame = 0;
    double lineWidth = 0.2;
    std::shared_ptr<const BarcodeBars> barcode;
    std::shared_ptr<const QImage> picture;
};

struct PreparedPage {
    QList<PreparedItem> items;
};

class PreparedReport {
public:
    QSizeF pageSize = QSizeF(210, 297); // millimetres, as printed
    QList<QFont> fonts;
    QList<PreparedPage> pages;

    int pageCount() const { return int(pages.size()); }
    // The printer's page for these pages (turned to landscape when wider than high).
    QPageLayout pageLayout() const;
    // Paints one page; the painter's device gives the resolution.
    void paintPage(QPainter &painter, int page) const;
    // Every page on an open painter of a printer (new pages in between).
    void paintAll(QPainter &painter, QPrinter &printer) const;
    // Sets the printer to the report's paper and prints every page. False when the
    // printer could not be opened.
    bool print(QPrinter &printer) const;
    bool exportPdf(const QString &path) const;
    // The pages' texts as cells of one worksheet, rows and columns by position.
    bool exportXlsx(const QString &path, QString *error = nullptr) const;
    // Every text of every page, one line per row of items (tests and checks).
    QString plainText() const;
    // The items of an object on a page.
    QList<const PreparedItem *> itemsOf(const QString &object, int page = 0) const;
};

// ---------------------------------------------------------------- report

// A loaded template, the texts callers put into its named objects, the data sets it
// reads by name, and the events its owner adds to the layout.
class Report {
public:
    // Loads a template file; false (with the reason) and nothing changed when the file is
    // missing or is no template.
    bool loadFromFile(const QString &path, QString *error = nullptr);
    // Writes the template as designed (without the texts filled for a print).
    bool saveToFile(const QString &path = QString(), QString *error = nullptr) const;
    void clear();
    bool isEmpty() const { return !m_loaded; }
    // The file last loaded (empty when none).
    QString fileName() const { return m_fileName; }

    Template &design() { return m_template; }
    const Template &design() const { return m_template; }
    void setDesign(const Template &t);

    // Named objects, found without regard to case.
    bool hasObject(const QString &name) const;
    // The text as it will print (a filled text, else the designed one).
    QString text(const QString &name) const;
    // Replaces a text object's text for the prints to come; false when there is none.
    bool setText(const QString &name, const QString &text);
    // Drops the filled texts (the designed ones print again), or one of them.
    void resetTexts();
    void resetText(const QString &name);

    // The data sets the template reads, by name (not owned).
    void bind(const QString &name, DataSet *dataSet);
    DataSet *dataSet(const QString &name) const;
    // The names bound, in the order of binding.
    QStringList dataSetNames() const { return m_dataNames; }

    // Run while the report is laid out: at the start of every page, before every band.
    std::function<void()> onBeginPage;
    std::function<void(const Band &)> onBeginBand;

    // Lays the report out with the bound data. maxPages > 0 stops after that many pages.
    PreparedReport prepare(int maxPages = 0);

private:
    Template m_template;
    QString m_fileName;
    bool m_loaded = false;
    QHash<QString, QString> m_filled; // lower-case object name -> text
    friend class Layout;
    QHash<QString, DataSet *> m_data; // lower-case name
    QStringList m_dataNames;
};

// The bars of a barcode through libzint; nothing when the data cannot be encoded.
std::shared_ptr<const BarcodeBars> encodeBarcode(const QString &symbology, const QString &data);

}
