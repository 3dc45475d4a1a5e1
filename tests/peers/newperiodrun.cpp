// Starts a new accounting period on the database in the program folder given, pausing after
// each opening line written, until it is done or killed. Writes "ready" once the database is
// open and "done" when the period is written.
#include "platform/database.h"
#include "platform/dbfile.h"
#include "platform/programfolder.h"
#include "sales/newperiod.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    ProgramFolder::setPath(QString::fromLocal8Bit(argv[1]));
    if (!db::open(dbfile::databasePath()))
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    newperiod::setLineHook([](int) { QThread::usleep(300); });
    newperiod::replaceHistory(newperiod::openingStock(), QDate(2026, 12, 12));
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}
