// Every statement the engine runs on the shared connection while a trace is on, with its
// values bound in, as the engine got it: for the tests that ask the engine for its plans.
#pragma once
#include "platform/database.h"

#include <QStringList>
#include <sqlite3.h>

class StatementTrace {
public:
    StatementTrace()
    {
        sqlite3_trace_v2(db::engine(), SQLITE_TRACE_STMT, [](unsigned, void *out, void *stmt, void *) {
            if (char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(stmt))) {
                *static_cast<QStringList *>(out) << QString::fromUtf8(sql);
                sqlite3_free(sql);
            }
            return 0;
        }, &m_statements);
    }
    ~StatementTrace() { stop(); }
    StatementTrace(const StatementTrace &) = delete;
    StatementTrace &operator=(const StatementTrace &) = delete;

    // Ends the trace; the statements it saw.
    const QStringList &stop()
    {
        sqlite3_trace_v2(db::engine(), 0, nullptr, nullptr);
        return m_statements;
    }

private:
    QStringList m_statements;
};
