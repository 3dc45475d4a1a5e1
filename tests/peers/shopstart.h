// How the helper processes of the crash tests start and tell their progress: the program folder
// is their first argument; they say "ready" once they are set to work and "saved" after each
// save. From "ready" on they count the database engine's steps, and apart those taken while a
// transaction is open. Told to stop at a step (CRASHLOOP_STOP_AT in their environment) or at a
// step inside a transaction (CRASHLOOP_STOP_INSIDE_AT), they say there whether a transaction is
// open ("stopped inside") or not ("stopped between") and wait to be killed.
#pragma once
#include "platform/database.h"
#include "platform/dbcursor.h"
#include "platform/dbfile.h"
#include "platform/programfolder.h"

#include <QElapsedTimer>
#include <QString>
#include <cstdio>
#include <sqlite3.h>
#include <unistd.h>

namespace shopstart {

// One step is this many of the engine's instructions.
inline constexpr int StepSize = 20;

// Takes the program folder from argv[1] and opens its database. Returns 0, or the helper's exit
// code: 2 when fewer than `arguments` arguments were given, 1 when the database does not open.
inline int open(int argc, char **argv, int arguments = 2)
{
    if (argc < arguments)
        return 2;
    ProgramFolder::setPath(QString::fromLocal8Bit(argv[1]));
    return db::open(dbfile::databasePath()) ? 0 : 1;
}

namespace detail {
inline qint64 &steps()
{
    static qint64 n = 0;
    return n;
}
inline qint64 &insideSteps()
{
    static qint64 n = 0;
    return n;
}
inline QElapsedTimer &sinceReady()
{
    static QElapsedTimer t;
    return t;
}
}

inline void ready()
{
    const qint64 stopAt = qEnvironmentVariable("CRASHLOOP_STOP_AT").toLongLong();
    const qint64 stopInsideAt = qEnvironmentVariable("CRASHLOOP_STOP_INSIDE_AT").toLongLong();
    sqlite3 *engine = db::engine();
    db::setProgressHandler([engine, stopAt, stopInsideAt] {
        const bool inside = !sqlite3_get_autocommit(engine);
        const bool stop = ++detail::steps() == stopAt || (inside && ++detail::insideSteps() == stopInsideAt);
        if (!stop)
            return;
        std::printf("stopped %s\n", inside ? "inside" : "between");
        std::fflush(stdout);
        for (;;)
            ::pause();
    }, StepSize);
    detail::sinceReady().start();
    std::printf("ready\n");
    std::fflush(stdout);
}

// "saved <steps> <steps inside> <microseconds>": the engine's steps, those inside a transaction
// and the time since "ready".
inline void saved()
{
    std::printf("saved %lld %lld %lld\n", detail::steps(), detail::insideSteps(), detail::sinceReady().nsecsElapsed() / 1000);
    std::fflush(stdout);
}

}
