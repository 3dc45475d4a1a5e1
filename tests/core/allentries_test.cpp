// With every subsystem's windows registered as the program registers them, the super user
// finds no toolbar button, menu entry or navigation button disabled.
#include "app/windows.h"
#include "mainwindow_fixture.h"

#include <QAction>
#include <QPushButton>

TEST_F(MainWindowTest, TheSuperUserFindsNoEntryDisabled)
{
    app::registerAllWindows();
    TFrm_shopmanage &w = open();
    QStringList disabled;
    const auto actions = w.findChildren<QAction *>();
    for (QAction *a : actions)
        if (!a->isEnabled() && a->isVisible() && !a->text().isEmpty() && !a->isSeparator())
            disabled << a->objectName() + " " + a->text();
    const auto buttons = w.form().TabJMDH->findChildren<QPushButton *>();
    for (QPushButton *b : buttons)
        if (!b->isEnabled())
            disabled << b->objectName() + " " + b->text();
    EXPECT_EQ(disabled, QStringList());
}
