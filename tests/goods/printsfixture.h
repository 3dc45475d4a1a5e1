// The report templates the program ships (from the source tree) copied beside the program under
// test, and the print preview captured: the template it showed and the text of what it printed.
#pragma once
#include "core/Udjdy.h"
#include "support/events.h"
#include "support/templates.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

inline QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(events::PatienceMs);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// `Base` is a fixture with a program folder (file()) and scripted UI services (ui).
template <class Base> class PrintsTest : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        ASSERT_TRUE(copyShippedTemplates(this->folder.path()));
        Tfpreview::resetInstance();
    }

    // The next preview is written to a PDF; its text, and the template shown.
    QString printed, shownTemplate;
    void capturePreview()
    {
        this->ui->dialogs["ReportPreview"] = [this](QDialog &) {
            shownTemplate = QFileInfo(fpreview().RMReport1.fileName()).fileName();
            const QString pdf = this->file("print.pdf");
            fpreview().ExportPdf(fpreview().RMReport1, pdf);
            printed = pdfText(pdf);
            return int(QDialog::Rejected);
        };
    }
};
