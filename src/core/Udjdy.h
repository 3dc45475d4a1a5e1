// The print host: the one place every document of the program is printed from. It holds
// the three reports and the three data-set links they read, loads templates from the
// program folder, fills the shop header, and previews, prints, designs or exports.
#pragma once
#include "platform/report.h"
#include "platform/reportdata.h"

#include <QPrinter>
#include <QString>
#include <QWidget>
#include <memory>

class IniFile;

// How a print is started: the caller
//   1. takes the host (fpreview()),
//   2. sets PurchaseMode and SalesMode (0 when neither), BillNo when one bill is printed,
//      IniFile before a batch checkout print,
//   3. puts its rows into RMDBDataSet1 (and 2, 3 as the template needs) — copies, so the
//      host's filters never touch the caller's list,
//   4. loads the template (LoadReport; a missing one is told and nothing prints),
//   5. fills its named objects (setText, FillReportHeader / FillCheckoutHeader),
//   6. calls ShowReport (preview), PrintReport (no dialog) or DesignReport.
// After every print the host empties BillNo, sets both modes back to 0 and forgets IniFile.
class Tfpreview : public QWidget {
    Q_OBJECT
public:
    // The global instance, created on first use and kept until the program ends.
    static Tfpreview &instance();
    static bool exists();
    // Tests start again from a fresh host.
    static void resetInstance();

    explicit Tfpreview(QWidget *parent = nullptr);
    ~Tfpreview() override;

    // Set by the caller before each print.
    int PurchaseMode = 0; // 1 purchase, 2 purchase return
    int SalesMode = 0;    // 1 sale, 2 sales return
    QString BillNo;       // the bill's number when one bill is printed
    ::IniFile *IniFile = nullptr; // the caller's settings (batch checkout title); not owned, one print only

    // Bills, slips, list reports, debt and profit reports, single checkout bills, the
    // recharge receipt.
    report::Report RMReport1;
    // Goods labels (no host events).
    report::Report RMReport2;
    // Checkout bills of many bills in one run.
    report::Report RMReport3;

    // The lines (or master rows); the party table or detail rows; the bill headers (or
    // the goods again for labels). A link a print does not set keeps its rows.
    report::DataSet RMDBDataSet1;
    report::DataSet RMDBDataSet2;
    report::DataSet RMDBDataSet3;

    // The printer direct prints go to and previews start from.
    QPrinter &printer() { return m_printer; }

    // Finds the template in the program folder without regard to case and loads it. A
    // missing or broken template is told in a message naming the file, the report is
    // emptied (so nothing of an earlier document prints), and false is returned.
    bool LoadReport(report::Report &report, const QString &templateName);
    // The template file for a name, found in the program folder without regard to case, or
    // an existing absolute path as it is (empty when none).
    static QString templatePath(const QString &templateName);

    // The report in the preview window, from which the operator prints, designs or
    // exports it.
    void ShowReport(report::Report &report);
    // Straight to the printer, without a dialog. False when nothing was printed.
    bool PrintReport(report::Report &report);
    // The template editor on the loaded template with the bound rows.
    void DesignReport(report::Report &report);
    // Opens the template editor on a template (a name in the program folder, or a path)
    // with no rows bound.
    void DesignTemplate(const QString &templateName);
    // Lets the operator choose a template file and opens the editor on it (menu entry).
    void DesignChosenTemplate();
    // The prepared pages as a PDF file or a workbook.
    bool ExportPdf(report::Report &report, const QString &path);
    bool ExportXlsx(report::Report &report, const QString &path, QString *error = nullptr);

    // Lays the report out with the host's events. maxPages > 0 stops early.
    report::PreparedReport PrepareReport(report::Report &report, int maxPages = 0);

    // Header of the main window's slips and list reports, the debt and profit reports and
    // the recharge receipt: mcaption = shop name + title, mcaption1 = phone and address,
    // mkdr = operatorLabel + operator (skipped when the operator is empty).
    void FillReportHeader(report::Report &report, const QString &title, const QString &operatorName,
                          const QString &operatorLabel = QStringLiteral("开单人："));
    // Header of checkout bills and the batch purchase slip: the shop name only into a
    // blank title or one reading "商品销售单", the phone and address only into a blank line
    // or one that holds "电话". With separateLines a template holding Mcaption2 gets the
    // phone alone in Mcaption1 and the address alone in Mcaption2.
    void FillCheckoutHeader(report::Report &report, const QString &operatorName, bool separateLines = false);

    // The host's events (run by the layout; public for the editor's live view).
    void RMReport1BeginPage();
    void RMReport1BeginBand(const report::Band &band);
    void RMReport3BeginPage();
    // A prepared report of RMReport1 went to the printer: lines without a number get BillNo.
    void RMReport1PrintReportEvent();

private:
    void finishPrint();
    bool checkBatchFields(report::Report &report);
    QString shopKey(const QString &key) const;
    // Sends prepared pages to a printer and runs the print event; false when it failed.
    bool printPrepared(report::Report &report, const report::PreparedReport &pages, QPrinter &printer);
    friend class ReportPreviewDialog;

    QPrinter m_printer;
    QVariant m_bandMember, m_bandBill; // the line the member and header filters follow
};

// The host as callers name it.
inline Tfpreview &fpreview() { return Tfpreview::instance(); }
