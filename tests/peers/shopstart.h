// How the helper processes of the crash tests start: the program folder is their first argument,
// and they say "ready" once they are set to work.
#pragma once
#include "platform/database.h"
#include "platform/dbfile.h"
#include "platform/programfolder.h"

#include <QString>
#include <cstdio>

namespace shopstart {

// Takes the program folder from argv[1] and opens its database. Returns 0, or the helper's exit
// code: 2 when fewer than `arguments` arguments were given, 1 when the database does not open.
inline int open(int argc, char **argv, int arguments = 2)
{
    if (argc < arguments)
        return 2;
    ProgramFolder::setPath(QString::fromLocal8Bit(argv[1]));
    return db::open(dbfile::databasePath()) ? 0 : 1;
}

inline void ready()
{
    std::printf("ready\n");
    std::fflush(stdout);
}

}
