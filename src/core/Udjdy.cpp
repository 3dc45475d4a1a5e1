/*
 * Previews, prints, designs and exports bills and lists from report templates. A caller loads a
 * template into a report, fills the data sets and header, sets the mode and BillNo, and then calls
 * one of the output methods. These prepare the pages from unfiltered data, and the page and band
 * events narrow the second and third data sets to the current line of the first while pages are
 * built. A successful print of RMReport1 also writes the bill number back to the database.
 * finishPrint then drops the per-print state, so it must be set again before the next print.
 */
#include "core/Udjdy.h"
#include "ui_Udjdy.h"

#include "core/reportdesigner.h"
#include "platform/database.h"
#include "platform/programfolder.h"
#include "platform/settings.h"
#include "widgets/instances.h"
#include "widgets/guard.h"
#include "widgets/uiservices.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QUrl>

namespace {

// Text of spaces alone counts as blank, so such a shop setting does not replace a template's text.
bool blank(const QString &s) { return s.trimmed().isEmpty(); }

// The flag may arrive as a boolean, a number or text, depending on the source of the data. Beyond
// a true boolean, the values 1, -1, true in any case and 是 mean a return; everything else, null
// included, means a sale.
bool isReturnLine(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString t = v.toString().trimmed();
    return t == QLatin1String("1") || t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
           t == QStringLiteral("是") || t == QLatin1String("-1");
}

// Modes 1 and 2 make the page events take the bill number and the party from the current line of
// RMDBDataSet1; other values leave those out.
bool printsOne(int mode) { return mode == 1 || mode == 2; }

// The paper of a printer's page as a template writes it.
QString paperOf(const QPageLayout &layout)
{
    switch (layout.pageSize().id()) {
    case QPageSize::A4:
        return QStringLiteral("A4");
    case QPageSize::A5:
        return QStringLiteral("A5");
    case QPageSize::B5:
        return QStringLiteral("B5");
    case QPageSize::Letter:
        return QStringLiteral("Letter");
    default: {
        // Other sizes are written as width x height in millimetres. The 'g' format with six digits
        // drops trailing zeros, so 80 by 200 gives 80x200 and 241.3 by 139.7 gives 241.3x139.7.
        const QSizeF s = layout.pageSize().size(QPageSize::Millimeter);
        return QString::number(s.width(), 'g', 6) + QLatin1Char('x') + QString::number(s.height(), 'g', 6);
    }
    }
}

} // namespace

// ---------------------------------------------------------------- preview window

// The preview of a prepared report with the buttons zoom, print, page setup, design,
// export to Excel and exit.
class ReportPreviewDialog : public QDialog {
public:
    ReportPreviewDialog(Tfpreview &host, report::Report &report)
        : QDialog(&host), ui(std::make_unique<Ui::ReportPreviewDialog>()), m_host(host), m_report(report),
          m_printer(QPrinter::HighResolution)
    {
        ui->setupUi(this);
        setWindowFlag(Qt::WindowMaximizeButtonHint);

        // The pages are shown on the dialog's own printer, whose page follows the template.
        m_printer.setFullPage(true);
        preview = new QPrintPreviewWidget(&m_printer, this);
        preview->setObjectName(QStringLiteral("preview"));
        ui->layoutMain->addWidget(preview, 1);

        // The preview widget asks for painting whenever it rebuilds its pages. The handler draws
        // the pages already prepared in m_pages, so zooming or paging does not prepare the report
        // again.
        connect(preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *printer) {
            QPainter painter(printer);
            m_pages.paintAll(painter, *printer);
        });
        connect(preview, &QPrintPreviewWidget::previewChanged, this, [this] { showPageNumber(); });
        connect(ui->btnPrint, &QPushButton::clicked, this, guarded([this] { printClick(); }));
        connect(ui->btnPageSetup, &QPushButton::clicked, this, guarded([this] { pageSetupClick(); }));
        connect(ui->btnZoomIn, &QPushButton::clicked, this, guarded([this] { preview->zoomIn(); }));
        connect(ui->btnZoomOut, &QPushButton::clicked, this, guarded([this] { preview->zoomOut(); }));
        connect(ui->btnFit, &QPushButton::clicked, this, guarded([this] { preview->fitInView(); }));
        connect(ui->btnPrev, &QPushButton::clicked, this, guarded([this] {
            preview->setCurrentPage(preview->currentPage() - 1);
            showPageNumber();
        }));
        connect(ui->btnNext, &QPushButton::clicked, this, guarded([this] {
            preview->setCurrentPage(preview->currentPage() + 1);
            showPageNumber();
        }));
        connect(ui->btnDesign, &QPushButton::clicked, this, guarded([this] { designClick(); }));
        connect(ui->btnExcel, &QPushButton::clicked, this, guarded([this] { excelClick(); }));
        connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);

        refresh();
    }

    // The pages shown (tests read them).
    const report::PreparedReport &pages() const { return m_pages; }

private:
    // The order matters: the new pages supply the layout, and the printer must have it before
    // updatePreview, which paints on that printer. Every change to the design has to come through
    // here to become visible.
    void refresh()
    {
        m_pages = m_host.PrepareReport(m_report);
        m_printer.setPageLayout(m_pages.pageLayout());
        preview->updatePreview();
        showPageNumber();
    }

    void showPageNumber()
    {
        // The widget can report page 0 before it has any pages, so the number shown starts at 1.
        ui->pageLabel->setText(QStringLiteral("第 %1 / %2 页").arg(qMax(1, preview->currentPage())).arg(m_pages.pageCount()));
    }

    void printClick()
    {
        // Printing uses the host's printer, not the one behind the preview, and gives it the
        // layout of the pages on view before the user chooses a device.
        QPrinter &printer = m_host.printer();
        printer.setPageLayout(m_pages.pageLayout());
        if (!ui::choosePrinter(printer, this))
            return;
        // A failed print leaves the preview open for another try; a successful one closes it.
        if (!m_host.printPrepared(m_report, m_pages, printer)) {
            ui::showError(QStringLiteral("打印失败，请检查打印机！"), QString(), this);
            return;
        }
        accept();
    }

    void pageSetupClick()
    {
        QPageSetupDialog dialog(&m_printer, this);
        dialog.setObjectName(QStringLiteral("PageSetup"));
        if (ui::runModal(dialog) != QDialog::Accepted)
            return;
        // The chosen paper and orientation go into a copy of the design, which is then set on the
        // report. The next prepare thus lays the pages out for the new paper instead of only
        // changing the printer.
        report::Template t = m_report.design();
        const QPageLayout layout = m_printer.pageLayout();
        t.paper = paperOf(layout);
        t.orientation = layout.orientation();
        m_report.setDesign(t);
        refresh();
    }

    void designClick()
    {
        // The designer gets a callback that prepares through the host, so its pages are built with
        // the filters cleared first. The refresh afterwards runs whatever way the designer was
        // closed.
        TemplateDesigner designer(m_report, [this](int maxPages) { return m_host.PrepareReport(m_report, maxPages); }, this);
        ui::runModal(designer);
        refresh();
    }

    void excelClick()
    {
        QString path = ui::chooseSaveFile(QStringLiteral("导出Excel"), QStringLiteral("Excel 文件 (*.xlsx)"), QString(), this);
        if (path.isEmpty())
            return;
        if (!path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
            path += QLatin1String(".xlsx");
        QString error;
        if (!m_pages.exportXlsx(path, &error)) {
            ui::showMessage(QStringLiteral("导出Excel失败：") + error, QString(), this);
            return;
        }
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }

    std::unique_ptr<Ui::ReportPreviewDialog> ui;
    QPrintPreviewWidget *preview;
    Tfpreview &m_host;
    // Both the host and the report are held by reference and must outlive the dialog; ShowReport
    // keeps to this by running it from its own stack frame.
    report::Report &m_report;
    QPrinter m_printer;
    report::PreparedReport m_pages;
};

// ---------------------------------------------------------------- host

Tfpreview &Tfpreview::instance() { return instances::get<Tfpreview>(); }

bool Tfpreview::exists() { return instances::existing<Tfpreview>() != nullptr; }

void Tfpreview::resetInstance() { instances::drop<Tfpreview>(); }

// All three data sets are bound to all three reports under the same names, so a template can use
// any of them. RMReport1 has page and band events, RMReport3 a page event, and RMReport2 none, so
// its data sets are not narrowed here.
Tfpreview::Tfpreview(QWidget *parent) : QWidget(parent), m_printer(QPrinter::HighResolution)
{
    setObjectName(QStringLiteral("fpreview"));
    setWindowTitle(QStringLiteral("单据打印"));
    for (report::Report *r : {&RMReport1, &RMReport2, &RMReport3}) {
        r->bind(QStringLiteral("RMDBDataSet1"), &RMDBDataSet1);
        r->bind(QStringLiteral("RMDBDataSet2"), &RMDBDataSet2);
        r->bind(QStringLiteral("RMDBDataSet3"), &RMDBDataSet3);
    }
    RMReport1.onBeginPage = [this] { RMReport1BeginPage(); };
    RMReport1.onBeginBand = [this](const report::Band &b) { RMReport1BeginBand(b); };
    RMReport3.onBeginPage = [this] { RMReport3BeginPage(); };
}

Tfpreview::~Tfpreview() = default;

// An absolute path to an existing file is returned as it is. Anything else is looked up in the
// program folder, first by the exact name and then ignoring case. An empty result means that no
// file was found.
QString Tfpreview::templatePath(const QString &templateName)
{
    QString name = templateName.trimmed();
    if (QFileInfo(name).isAbsolute() && QFileInfo(name).isFile())
        return name;
    // Leading separators would make the name look absolute, so \xsdj.chm becomes xsdj.chm before
    // it is joined to the program folder.
    while (name.startsWith(QLatin1Char('\\')) || name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    // An empty name would otherwise resolve to the program folder itself.
    if (name.isEmpty())
        return QString();
    const QDir folder(ProgramFolder::path());
    if (QFileInfo(folder.filePath(name)).isFile())
        return folder.filePath(name);
    // On a file system that tells case apart, XSDJ.CHM is still found as xsdj.chm. The scan covers
    // the folder's own files, not those in subfolders.
    const QStringList files = folder.entryList(QDir::Files);
    for (const QString &f : files)
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return folder.filePath(f);
    return QString();
}

bool Tfpreview::LoadReport(report::Report &report, const QString &templateName)
{
    const QString path = templatePath(templateName);
    QString error;
    if (path.isEmpty() || !report.loadFromFile(path, &error)) {
        // Clearing the report drops the template of an earlier load. The output methods skip an
        // empty report, so a caller that goes on after a failed load does not print the wrong
        // form.
        report.clear();
        const QString name = QFileInfo(templateName.trimmed()).fileName();
        ui::showMessage(path.isEmpty() ? QString(QStringLiteral("打印模板文件“") + name + QStringLiteral("”不存在，无法打印！"))
                                       : QString(QStringLiteral("打印模板文件“") + name + QStringLiteral("”有误，无法打印：") + error));
        return false;
    }
    return true;
}

// Clearing the filters also makes the first band of RMReport1 set them again: RMReport1BeginBand
// refilters when either data set is unfiltered, whatever bill it remembers from the previous
// print.
report::PreparedReport Tfpreview::PrepareReport(report::Report &report, int maxPages)
{
    // The host narrows its own copies only; every print starts from all their rows.
    for (report::DataSet *d : {&RMDBDataSet1, &RMDBDataSet2, &RMDBDataSet3})
        if (d->isFiltered())
            d->clearFilter();
    return report.prepare(maxPages);
}

bool Tfpreview::checkBatchFields(report::Report &report)
{
    // Only RMReport3 needs the check, because its page event reads these three fields without
    // testing for them.
    if (&report != &RMReport3)
        return true;
    for (const char *f : {"fagth", "客户", "单据号"})
        if (!RMDBDataSet1.hasField(QString::fromUtf8(f))) {
            ui::showMessage(QStringLiteral("打印数据缺少字段“") + QString::fromUtf8(f) + QStringLiteral("”，无法打印！"));
            return false;
        }
    return true;
}

void Tfpreview::finishPrint()
{
    // The settings object belongs to the caller and may be gone after its print.
    IniFile = nullptr;
    BillNo.clear();
    PurchaseMode = 0;
    SalesMode = 0;
}

// The write-back follows a successful print, so a failed one leaves the bill numbers untouched.
// Both the direct print and the preview's print button come through here.
bool Tfpreview::printPrepared(report::Report &report, const report::PreparedReport &pages, QPrinter &printer)
{
    if (!pages.print(printer))
        return false;
    if (&report == &RMReport1)
        RMReport1PrintReportEvent();
    return true;
}

void Tfpreview::ShowReport(report::Report &report)
{
    if (!report.isEmpty() && checkBatchFields(report)) {
        ReportPreviewDialog dialog(*this, report);
        ui::runModal(dialog);
    }
    // This must wait until the dialog has closed, because a print started from the preview still
    // needs BillNo and the modes.
    finishPrint();
}

bool Tfpreview::PrintReport(report::Report &report)
{
    bool printed = false;
    if (!report.isEmpty() && checkBatchFields(report)) {
        const report::PreparedReport pages = PrepareReport(report);
        printed = printPrepared(report, pages, m_printer);
        if (!printed)
            ui::showError(QStringLiteral("打印失败，请检查打印机！"));
    }
    // Runs on every outcome, including an empty report or a missing field, so a refused print does
    // not pass its state on to the next one.
    finishPrint();
    return printed;
}

void Tfpreview::DesignReport(report::Report &report)
{
    if (!report.isEmpty()) {
        TemplateDesigner designer(report, [this, &report](int maxPages) { return PrepareReport(report, maxPages); });
        ui::runModal(designer);
    }
    finishPrint();
}

void Tfpreview::DesignTemplate(const QString &templateName)
{
    // The template is designed in a report of its own, with no data sets bound and no events. The
    // host's three reports and the state set for a pending print stay as they are.
    report::Report standalone;
    if (!LoadReport(standalone, templateName))
        return;
    TemplateDesigner designer(standalone, [&standalone](int maxPages) { return standalone.prepare(maxPages); });
    ui::runModal(designer);
}

void Tfpreview::DesignChosenTemplate()
{
    // The chosen file goes through DesignTemplate, whose lookup accepts an absolute path, so a
    // template outside the program folder can be designed too.
    const QString path = ui::chooseOpenFile(QStringLiteral("选择要设计的打印模板"), QStringLiteral("打印模板 (*.chm)"), ProgramFolder::path());
    if (!path.isEmpty())
        DesignTemplate(path);
}

bool Tfpreview::ExportPdf(report::Report &report, const QString &path)
{
    bool ok = false;
    if (!report.isEmpty() && checkBatchFields(report))
        ok = PrepareReport(report).exportPdf(path);
    finishPrint();
    return ok;
}

bool Tfpreview::ExportXlsx(report::Report &report, const QString &path, QString *error)
{
    if (report.isEmpty() || !checkBatchFields(report))
        return false;
    return PrepareReport(report).exportXlsx(path, error);
}

// ---------------------------------------------------------------- header fill

QString Tfpreview::shopKey(const QString &key) const
{
    // The caller's settings object comes first when one is set. Otherwise a fresh one is opened;
    // the leading :: names the class, which the member of the same name would hide.
    if (IniFile)
        return IniFile->readString(QStringLiteral("Sys"), key);
    return ::IniFile().readString(QStringLiteral("Sys"), key);
}

void Tfpreview::FillReportHeader(report::Report &report, const QString &title, const QString &operatorName,
                                 const QString &operatorLabel)
{
    const QString top1 = shopKey(QStringLiteral("top1")), top2 = shopKey(QStringLiteral("top2")),
                  top3 = shopKey(QStringLiteral("top3"));
    // A blank shop name leaves the template's own caption in place, so the title is not printed
    // without a shop in front of it.
    if (!blank(top1))
        report.setText(QStringLiteral("mcaption"), top1 + title);
    // Phone and address share one line, and a label appears only with its value. With phone 123
    // and address A the line is 电话：123   地址：A; with both blank the template's text stays.
    if (!blank(top2) && !blank(top3))
        report.setText(QStringLiteral("mcaption1"), QStringLiteral("电话：") + top2 + QStringLiteral("   地址：") + top3);
    else if (!blank(top2))
        report.setText(QStringLiteral("mcaption1"), QStringLiteral("电话：") + top2);
    else if (!blank(top3))
        report.setText(QStringLiteral("mcaption1"), QStringLiteral(" 地址：") + top3);
    report.setText(QStringLiteral("mkdr"), operatorLabel + operatorName);
}

void Tfpreview::FillCheckoutHeader(report::Report &report, const QString &operatorName, bool separateLines)
{
    const QString top1 = shopKey(QStringLiteral("top1")), top2 = shopKey(QStringLiteral("top2")),
                  top3 = shopKey(QStringLiteral("top3"));
    // The caption is replaced when it is empty or still the stock 商品销售单. Any other text counts as
    // the template's own wording and is kept.
    const QString title = report.text(QStringLiteral("Mcaption")).trimmed();
    if (!blank(top1) && (title.isEmpty() || title == QStringLiteral("商品销售单")))
        report.setText(QStringLiteral("Mcaption"), top1);

    // With separate lines the phone and the address each go into their own object, without a
    // label. A template that lacks Mcaption2 falls back to the single combined line even when
    // separate lines are asked for.
    if (separateLines && report.hasObject(QStringLiteral("Mcaption2"))) {
        const QString phone = report.text(QStringLiteral("Mcaption1")).trimmed();
        if (!blank(top2) && (phone.isEmpty() || phone.contains(QStringLiteral("电话"))))
            report.setText(QStringLiteral("Mcaption1"), top2);
        const QString address = report.text(QStringLiteral("Mcaption2")).trimmed();
        if (!blank(top3) && (address.isEmpty() || address.contains(QStringLiteral("地址"))))
            report.setText(QStringLiteral("Mcaption2"), top3);
    } else {
        // A line that is empty or mentions 电话 is taken as a placeholder to fill. Anything else,
        // such as a slogan, is left alone.
        const QString line = report.text(QStringLiteral("mcaption1")).trimmed();
        if (line.isEmpty() || line.contains(QStringLiteral("电话"))) {
            if (!blank(top2) && !blank(top3))
                report.setText(QStringLiteral("mcaption1"), QStringLiteral("电话：") + top2 + QStringLiteral(" 地址：") + top3);
            else if (!blank(top2))
                report.setText(QStringLiteral("mcaption1"), QStringLiteral("电话：") + top2);
            else if (!blank(top3))
                report.setText(QStringLiteral("mcaption1"), QStringLiteral("地址：") + top3);
        }
    }
    report.setText(QStringLiteral("mkdr"), QStringLiteral("开单人：") + operatorName);
}

// ---------------------------------------------------------------- events

void Tfpreview::RMReport1BeginPage()
{
    // The kind of form is told from the template's file name. Lowercasing and a substring match
    // let a longer name such as My_XSDJ.chm count as xsdj.chm.
    const QString file = QFileInfo(RMReport1.fileName()).fileName().toLower();
    auto holdsAny = [&](std::initializer_list<const char *> names) {
        for (const char *n : names)
            if (file.contains(QLatin1String(n)))
                return true;
        return false;
    };
    const bool bill = holdsAny({"cgdj.chm", "cgthdj.chm", "xsdj.chm", "xsthdj.chm"});
    const bool list = holdsAny({"cgbb.chm", "cgthbb.chm", "xsbb.chm", "xsthbb.chm"});

    if (bill) {
        QString number;
        const bool hasMDJH = RMReport1.hasObject(QStringLiteral("MDJH"));
        const bool hasMMDJH = RMReport1.hasObject(QStringLiteral("MMDJH"));
        if ((printsOne(SalesMode) || printsOne(PurchaseMode)) && RMDBDataSet1.hasField(QStringLiteral("单据号")) &&
            (hasMDJH || hasMMDJH || RMReport1.hasObject(QStringLiteral("mcaption1")))) {
            // The current line's number wins, and BillNo steps in when the line has none yet. The
            // date below is cut from it: 20240315007 gives 24, 03 and 15 from positions 2, 4 and
            // 6.
            number = RMDBDataSet1.currentValue(QStringLiteral("单据号")).toString();
            if (blank(number))
                number = BillNo;
            if (hasMMDJH)
                RMReport1.setText(QStringLiteral("MMDJH"), QStringLiteral("单据号:") + number);
            if (hasMDJH)
                RMReport1.setText(QStringLiteral("MDJH"), QStringLiteral("单据号:") + number);
            // With neither number object in the template, the number goes into mcaption1 and
            // replaces the text there.
            if (!hasMDJH && !hasMMDJH)
                RMReport1.setText(QStringLiteral("mcaption1"), QStringLiteral(" 单据号:") + number);
        }
        // The number begins with the bill's date as yyyymmdd.
        RMReport1.setText(QStringLiteral("KDRQ"), QStringLiteral("开单日期:") + number.mid(2, 2) + QStringLiteral("年") +
                                                      number.mid(4, 2) + QStringLiteral("月") + number.mid(6, 2) +
                                                      QStringLiteral("日"));
    }
    if (bill || list) {
        // Sales look the party up by 客户 and purchases by 供货商, both against peocode. The sales mode
        // is tested first, so it decides when both modes are set.
        if (printsOne(SalesMode) && RMDBDataSet1.hasField(QStringLiteral("客户")))
            RMDBDataSet2.setFilter(QStringLiteral("peocode"), RMDBDataSet1.currentValue(QStringLiteral("客户")));
        else if (printsOne(PurchaseMode) && RMDBDataSet1.hasField(QStringLiteral("供货商")))
            RMDBDataSet2.setFilter(QStringLiteral("peocode"), RMDBDataSet1.currentValue(QStringLiteral("供货商")));
    }
}

// Runs for every band, so a list that spans many bills has its member and detail rows follow the
// current line. Data without the needed fields is passed over, which lets the same report serve
// forms that have no members.
void Tfpreview::RMReport1BeginBand(const report::Band &)
{
    if (!RMDBDataSet2.isBound() || !RMDBDataSet2.hasField(QStringLiteral("peoHYcode")) ||
        !RMDBDataSet1.hasField(QStringLiteral("客户")) || !RMDBDataSet1.hasField(QStringLiteral("单据号")))
        return;
    const QVariant member = RMDBDataSet1.currentValue(QStringLiteral("客户"));
    const QVariant bill = RMDBDataSet1.currentValue(QStringLiteral("单据号"));
    // Refiltering only when the line belongs to another bill keeps long lists fast.
    if (!RMDBDataSet2.isFiltered() || !RMDBDataSet3.isFiltered() || !report::sameValue(member, m_bandMember) ||
        !report::sameValue(bill, m_bandBill)) {
        RMDBDataSet2.setFilter(QStringLiteral("peoHYcode"), member);
        RMDBDataSet3.setFilter(QStringLiteral("单据号"), bill);
        m_bandMember = member;
        m_bandBill = bill;
    }
}

void Tfpreview::RMReport3BeginPage()
{
    const QString title = isReturnLine(RMDBDataSet1.currentValue(QStringLiteral("fagth"))) ? QStringLiteral("商品退货单")
                                                                                           : QStringLiteral("商品销售单");
    // Each page belongs to the bill on the current line of RMDBDataSet1: its customer selects the
    // member row and its number the detail lines. The title above is also chosen per page, so
    // sales and returns can be mixed in one batch.
    RMDBDataSet2.setFilter(QStringLiteral("peoHYcode"), RMDBDataSet1.currentValue(QStringLiteral("客户")));
    RMDBDataSet3.setFilter(QStringLiteral("单据号"), RMDBDataSet1.currentValue(QStringLiteral("单据号")));
    const QString top1 = shopKey(QStringLiteral("top1"));
    if (!blank(top1))
        RMReport3.setText(QStringLiteral("mcaption"), top1 + title);
}

void Tfpreview::RMReport1PrintReportEvent()
{
    // Only the number of the bill this print was made for is written, and only into lines
    // that have none; BillNo is emptied after every print, so no later print reuses it.
    if (blank(BillNo) || !RMDBDataSet1.hasField(QStringLiteral("单据号")))
        return;
    if (!RMReport1.hasObject(QStringLiteral("MMDJH")) && !RMReport1.hasObject(QStringLiteral("MDJH")) &&
        !RMReport1.hasObject(QStringLiteral("mcaption1")))
        return;
    // The data set's own table name comes first. Without one the mode decides, purchase before
    // sales, and with neither mode the name stays empty and nothing is written to the database.
    QString table = RMDBDataSet1.table;
    if (table.isEmpty())
        table = printsOne(PurchaseMode) ? QStringLiteral("ypRk") : (printsOne(SalesMode) ? QStringLiteral("ypck") : QString());

    QVariantList ids;
    // Lines that already have a number are skipped. The others get BillNo in memory, and those
    // with an id are collected for the update; a line without an id changes in memory only.
    for (int row = 0; row < RMDBDataSet1.rowCount(); ++row) {
        if (!blank(RMDBDataSet1.value(row, QStringLiteral("单据号")).toString()))
            continue;
        RMDBDataSet1.setValue(row, QStringLiteral("单据号"), BillNo);
        const QVariant id = RMDBDataSet1.value(row, QStringLiteral("id"));
        if (id.isValid() && !id.isNull())
            ids << id;
    }
    if (table.isEmpty() || ids.isEmpty())
        return;
    // All lines of the bill are updated in one transaction, committed after the last of them.
    db::Transaction transaction;
    // The table name cannot be a bound parameter, so it is quoted into the text. The WHERE clause
    // tests for a blank number again in the database, so a number stored there since the data was
    // loaded is not overwritten.
    const QString sql = QStringLiteral("UPDATE ") + db::quoteName(table) +
                        QStringLiteral(" SET 单据号=? WHERE id=? AND (单据号 IS NULL OR trim(单据号)='')");
    for (const QVariant &id : ids)
        db::exec(sql, {BillNo, id});
    transaction.commit();
}
