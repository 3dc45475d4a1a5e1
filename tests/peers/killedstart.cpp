// A first start cut off at a chosen moment: builds the new database of the program folder
// given, as the program's start does, and kills itself (SIGKILL, as a power cut) after the
// given number of the database engine's progress ticks. Exits 0 when the build finished
// before that moment.
#include "core/schema.h"
#include "platform/database.h"
#include "platform/dbfile.h"
#include "platform/programfolder.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    ProgramFolder::setPath(QString::fromLocal8Bit(argv[1]));
    const int moment = std::atoi(argv[2]);
    int ticks = 0;
    db::setProgressHandler([&] {
        if (++ticks >= moment)
            ::kill(::getpid(), SIGKILL);
    }, 50);
    QString error;
    return dbfile::EnsureDatabaseFile(&error, [] { schema::CreateSchema(); }) ? 0 : 1;
}
