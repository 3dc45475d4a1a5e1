/*
 * Calls the registration functions of the subsystems one after another, messaging first and the
 * sales page last. The program's main calls it before startup::runProgram, so the registrations
 * are in place when the program starts.
 */
#include "app/windows.h"

#include "checkout/registration_consumption.h"
#include "goods/registration_catalogue.h"
#include "goods/registration_purchasing.h"
#include "members/registration_members.h"
#include "messaging/Utx.h"
#include "sales/registration_profit.h"
#include "sales/registration_salespage.h"
#include "sales/registration_statistics.h"

namespace app {

void registerAllWindows()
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
}

}
