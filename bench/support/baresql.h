// The same SQL run bare, beside the program's own call: the statements the engine runs are
// recorded with their bound values written in, then timed in the sqlite3 command-line tool on
// the same file. Also a console reporter that keeps the median of each benchmark.
#pragma once
#include <QMap>
#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>

struct sqlite3;

namespace baresql {

// The engine handle under the shared connection.
sqlite3 *engineHandle();

// Records every statement the shared connection runs while it lives.
class Recorder {
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;
    const QStringList &statements() const { return m_statements; }

private:
    static int trace(unsigned kind, void *self, void *statement, void *);
    QStringList m_statements;
};

// Seconds the sqlite3 tool takes for one run of the statements on the file, the start of the
// tool cancelled out: the median over `samples` of (time of 1 + `extra` runs − time of 1 run)
// / `extra`. Closes the shared connection first (it holds the file exclusively); the next
// statement of the program opens it again.
double cliSeconds(const QString &databasePath, const QStringList &statements, int extra = 2, int samples = 5);


}
