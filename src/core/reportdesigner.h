// The template editor: lists a template's bands and objects in the shop's words, edits an
// object's place, size, text, data field, font, frame and format and a band's kind, height,
// data and group field, shows the whole first page live with the bound rows, and saves the
// template back to its file. Data fields are chosen from the fields the report's data offers.
#pragma once
#include "platform/report.h"
#include "platform/reportfields.h"

#include <QDialog>
#include <functional>
#include <memory>

class QTimer;

namespace Ui {
class TemplateDesigner;
}

class TemplateDesigner : public QDialog {
    Q_OBJECT
public:
    // Lays the report out (with the events of its host); the editor shows the first page.
    using Prepare = std::function<report::PreparedReport(int maxPages)>;

    TemplateDesigner(report::Report &report, Prepare prepare, QWidget *parent = nullptr);
    ~TemplateDesigner() override;

    const Ui::TemplateDesigner &form() const { return *ui; }

    // Selects an object or band by name; false when there is none.
    bool select(const QString &name);
    // Writes the template to its file; false (told) when it could not be written.
    bool save();
    bool isModified() const { return m_modified; }
    // Shows the current state at once (edits refresh after a short pause otherwise).
    void refreshNow();
    const report::PreparedReport &shownPages() const { return m_pages; }
    // The fields offered in the data field list, in its order.
    const QList<report::FieldChoice> &offeredFields() const { return m_fields; }
    // Pixels per millimetre of the page as shown.
    double pageScale() const { return m_scale; }

    // The shop's words for the kinds of bands and objects.
    static QString bandKindCaption(report::BandKind kind);
    static QString objectKindCaption(report::ObjectKind kind);

protected:
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillList();
    void fillFieldChoices();
    void showSelection();
    void showObject(const report::ReportObject *o);
    void showBand(const report::Band *b);
    void applyEdits();
    void applyObject(report::ReportObject &o);
    void applyBand(report::Band &b);
    void fieldChosen();
    void insertField();
    void selectFormat(const QString &format);
    void markModified();
    void scheduleRefresh();
    void paintPage();
    void addObject(report::ObjectKind kind);
    void deleteObject();
    report::ReportObject *currentObject();
    report::Band *currentBand();
    QString uniqueName(const QString &stem) const;

    std::unique_ptr<Ui::TemplateDesigner> ui;
    report::Report &m_report;
    Prepare m_prepare;
    report::Template m_work;
    report::PreparedReport m_pages;
    QList<report::FieldChoice> m_fields;
    QString m_selected; // object or band name
    bool m_loading = false;
    bool m_modified = false;
    double m_scale = 3.0;   // pixels per millimetre of the page view
    QPointF m_pageOrigin;   // where the page's corner stands in the view
    QTimer *m_refresh;
};
