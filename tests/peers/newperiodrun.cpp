// Starts a new accounting period on the database in the program folder given, pausing after
// each opening line written, until it is done or killed. Writes "ready" once the database is
// open and "done" when the period is written.
#include "sales/newperiod.h"
#include "shopstart.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (const int failed = shopstart::open(argc, argv))
        return failed;
    shopstart::ready();
    newperiod::setLineHook([](int) { QThread::usleep(300); });
    newperiod::replaceHistory(newperiod::openingStock(), QDate(2026, 12, 12));
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}
