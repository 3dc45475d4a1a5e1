// Starts a new accounting period on the database in the program folder given, until it is done
// or killed. Writes "ready" once the database is open and "saved" when the period is written.
#include "sales/newperiod.h"
#include "shopstart.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (const int failed = shopstart::open(argc, argv))
        return failed;
    shopstart::ready();
    newperiod::replaceHistory(newperiod::openingStock(), QDate(2026, 12, 12));
    shopstart::saved();
    return 0;
}
