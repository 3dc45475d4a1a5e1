// The same SQL stepped bare, beside the program's own call: the statements the engine runs
// are recorded with their bound values written in, then prepared and stepped straight on the
// engine under the program's own connection, every column of every row read, with nothing of
// the program around them.
#pragma once
#include <QString>
#include <QStringList>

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

// Prepares and steps each statement once on the shared connection's engine, reading every
// column of every row; returns the number of rows.
long long step(const QStringList &statements);

}
