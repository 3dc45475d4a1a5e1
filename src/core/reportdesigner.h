// The template editor: lists a template's bands and objects, edits an object's position,
// size, text or expression and font (and a band's height), shows the first page live with
// the bound rows, and saves the template back to its file.
#pragma once
#include "platform/report.h"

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

protected:
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillList();
    void showSelection();
    void applyEdits();
    void scheduleRefresh();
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
    QString m_selected; // object or band name
    bool m_loading = false;
    bool m_modified = false;
    double m_scale = 3.0; // pixels per millimetre of the page view
    QTimer *m_refresh;
};
