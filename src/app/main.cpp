// The program takes no arguments: everything it needs lives beside it.
#include "core/startup.h"
#include "goods/registration_catalogue.h"
#include "goods/registration_purchasing.h"
#include "messaging/Utx.h"

int main(int argc, char **argv)
{
    // The windows of the subsystems above the core, within the main window's reach.
    messaging::registerWindows();
    goods::registerCatalogueWindows();
    goods::registerPurchasingWindows();
    return startup::runProgram(argc, argv);
}
