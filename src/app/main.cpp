// The program takes no arguments: everything it needs lives beside it.
#include "checkout/registration_consumption.h"
#include "core/startup.h"
#include "goods/registration_catalogue.h"
#include "goods/registration_purchasing.h"
#include "members/registration_members.h"
#include "messaging/Utx.h"
#include "sales/registration_profit.h"
#include "sales/registration_salespage.h"
#include "sales/registration_statistics.h"

int main(int argc, char **argv)
{
    // The windows of the subsystems above the core, within the main window's reach.
    messaging::registerWindows();
    goods::registerCatalogueWindows();
    goods::registerPurchasingWindows();
    members::registerMemberWindows();
    checkout::registerConsumptionWindows();
    sales::registerProfitWindows();
    sales::registerStatisticsWindows();
    sales::registerLedgerWindows();
    sales::registerSalesPage();
    return startup::runProgram(argc, argv);
}
