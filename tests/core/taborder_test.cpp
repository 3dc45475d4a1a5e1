/*
 * Takes the core windows one after another and expects offTabChain to list no control that Tab
 * misses. The designer and the preview need a loaded report template, so that comes before them,
 * and the login is checked last, once the main window is gone.
 */
#include "core/UGssz.h"
#include "core/Udjdy.h"
#include "core/Udysz.h"
#include "core/reportdesigner.h"
#include "core/uniLogin.h"
#include "mainwindow_fixture.h"
#include "platform/database.h"
#include "support/focuschain.h"
#include "support/templates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

// Tab reaches every control of each window, whatever tab order its form sets.
TEST_F(MainWindowTest, TabReachesEveryControlOfTheCoreWindows)
{
    ASSERT_TRUE(copyShippedTemplates(folder.path(), {QStringLiteral("XSDJ.chm")}));

    EXPECT_EQ(offTabChain(open()), QStringList());
    EXPECT_EQ(offTabChain(FrmDysz()), QStringList());
    EXPECT_EQ(offTabChain(FrmGSSZ()), QStringList());

    Tfpreview &fp = fpreview();
    ASSERT_TRUE(fp.LoadReport(fp.RMReport1, QStringLiteral("XSDJ.chm")));
    TemplateDesigner designer(fp.RMReport1, {});
    EXPECT_EQ(offTabChain(designer), QStringList());
    int previews = 0;
    ui->dialogs[QStringLiteral("ReportPreview")] = [&](QDialog &d) {
        ++previews;
        EXPECT_EQ(offTabChain(d), QStringList());
        return int(QDialog::Rejected);
    };
    fp.ShowReport(fp.RMReport1);
    // Without this count, a preview that never opened would pass unchecked.
    EXPECT_EQ(previews, 1);

    // The windows go before the database closes, and the login then starts without either.
    window.reset();
    instances::reset();
    db::close();
    Tfrmhylogin login;
    EXPECT_EQ(offTabChain(login), QStringList());
}
