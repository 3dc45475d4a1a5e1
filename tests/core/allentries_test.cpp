// With every subsystem's windows registered as the program registers them, the super user
// finds no toolbar button, menu entry or navigation button disabled. (The registrations are those
// of src/app/main.cpp: a window registered there belongs here too.)
#include "checkout/registration_consumption.h"
#include "goods/registration_catalogue.h"
#include "goods/registration_purchasing.h"
#include "mainwindow_fixture.h"
#include "members/registration_members.h"
#include "messaging/Utx.h"
#include "sales/registration_profit.h"
#include "sales/registration_salespage.h"
#include "sales/registration_statistics.h"

#include <QAction>
#include <QPushButton>

TEST_F(MainWindowTest, TheSuperUserFindsNoEntryDisabled)
{
    messaging::registerWindows();
    goods::registerCatalogueWindows();
    goods::registerPurchasingWindows();
    members::registerMemberWindows();
    checkout::registerConsumptionWindows();
    sales::registerProfitWindows();
    sales::registerStatisticsWindows();
    sales::registerLedgerWindows();
    sales::registerSalesPage();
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
