// The program itself, cut off at a chosen moment of its work on the database files: it runs as
// the program runs (its windows registered, its start, its login window, its end) on the
// program folder its environment names, and kills itself (SIGKILL, as a power cut) before the
// given write of the database engine, counting each write to a file, each truncation, each
// deletion and each opening that may create a file (moment 0: never). Once its login window is
// up it closes it, so a run whose moment never comes ends by itself as a day's work at the login
// does, with 0, and says how many writes it made: "writes <n>".
#include "app/windows.h"
#include "core/startup.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

long long moment = 0;
long long writes = 0;

void step()
{
    if (++writes >= moment && moment > 0)
        ::kill(::getpid(), SIGKILL);
}

using Open = int (*)(const char *, int, int);
using Write = ssize_t (*)(int, const void *, size_t);
using PWrite = ssize_t (*)(int, const void *, size_t, off_t);
using PWrite64 = ssize_t (*)(int, const void *, size_t, off64_t);
using Truncate = int (*)(int, off_t);
using Unlink = int (*)(const char *);

Open realOpen;
Write realWrite;
PWrite realPWrite;
PWrite64 realPWrite64;
Truncate realTruncate;
Unlink realUnlink;

int countedOpen(const char *path, int flags, int mode)
{
    if (flags & O_CREAT)
        step();
    return realOpen(path, flags, mode);
}
ssize_t countedWrite(int fd, const void *data, size_t n)
{
    step();
    return realWrite(fd, data, n);
}
ssize_t countedPWrite(int fd, const void *data, size_t n, off_t at)
{
    step();
    return realPWrite(fd, data, n, at);
}
ssize_t countedPWrite64(int fd, const void *data, size_t n, off64_t at)
{
    step();
    return realPWrite64(fd, data, n, at);
}
int countedTruncate(int fd, off_t size)
{
    step();
    return realTruncate(fd, size);
}
int countedUnlink(const char *path)
{
    step();
    return realUnlink(path);
}

// Puts the counting calls in place of the engine's own system calls (its unix file layer lets
// them be replaced by name); false when the engine does not allow it.
template <class F>
bool replace(sqlite3_vfs *files, const char *name, F &real, F counted)
{
    real = reinterpret_cast<F>(files->xGetSystemCall(files, name));
    return real && files->xSetSystemCall(files, name, reinterpret_cast<sqlite3_syscall_ptr>(counted)) == SQLITE_OK;
}

// Closes the login window once it is shown, when the program's event loop takes it up.
class LoginCloser : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->inherits("Tfrmhylogin"))
            QMetaObject::invokeMethod(watched, "close", Qt::QueuedConnection);
        return false;
    }
};

void closeTheLoginOnceShown() { QCoreApplication::instance()->installEventFilter(new LoginCloser(QCoreApplication::instance())); }
Q_COREAPP_STARTUP_FUNCTION(closeTheLoginOnceShown)

}

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    moment = std::atoll(argv[1]);
    sqlite3_vfs *files = sqlite3_vfs_find(nullptr);
    if (!files || files->iVersion < 3 || !files->xSetSystemCall)
        return 3;
    const bool counted = replace<Open>(files, "open", realOpen, countedOpen) &&
                         replace<Write>(files, "write", realWrite, countedWrite) &&
                         replace<Truncate>(files, "ftruncate", realTruncate, countedTruncate) &&
                         replace<Unlink>(files, "unlink", realUnlink, countedUnlink);
    // The engine writes at an offset with one of these, as it was built.
    const bool pwrite = replace<PWrite>(files, "pwrite", realPWrite, countedPWrite);
    const bool pwrite64 = replace<PWrite64>(files, "pwrite64", realPWrite64, countedPWrite64);
    if (!counted || !(pwrite || pwrite64))
        return 3;
    app::registerAllWindows();
    const int code = startup::runProgram(argc, argv);
    std::printf("writes %lld\n", writes);
    return code;
}
