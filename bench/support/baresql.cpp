/*
 * Captures the SQL that SQLite runs on the shared connection and replays it without the program's
 * own layers, as a baseline for timing. A Recorder hooks the engine's trace callback for its
 * lifetime, and its list of statements is later given to step(). Both work on the handle from
 * engineHandle(), so a replayed write changes the same database again. Copy the list and let the
 * Recorder go before replaying, or the replay is recorded too.
 */
#include "support/baresql.h"

#include <cstring>

#include "platform/database.h"
#include "platform/vectorunit.h"

#include <QSqlDriver>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdexcept>

namespace baresql {

sqlite3 *engineHandle()
{
    const QVariant h = db::connection().driver()->handle();
    // The variant holds the pointer itself, so constData() points to a pointer; the type name is
    // checked before that cast.
    if (qstrcmp(h.typeName(), "sqlite3*") != 0)
        throw std::runtime_error("the connection is not an SQLite one");
    return *static_cast<sqlite3 *const *>(h.constData());
}

Recorder::Recorder()
{
    // SQLite keeps one trace callback per connection, so a second Recorder would take over from
    // the first.
    sqlite3_trace_v2(engineHandle(), SQLITE_TRACE_STMT, &Recorder::trace, this);
}

Recorder::~Recorder()
{
    // engineHandle() can throw, and an exception leaving a destructor would end the program.
    try {
        sqlite3_trace_v2(engineHandle(), 0, nullptr, nullptr);
    } catch (...) {
    }
}

int Recorder::trace(unsigned, void *self, void *statement, void *text)
{
    // A trigger's run is reported as a comment on the statement that fired it, which runs
    // the trigger again when stepped.
    if (text && std::strncmp(static_cast<const char *>(text), "--", 2) == 0)
        return 0;
    // The expanded text belongs to the caller and must go back through sqlite3_free. It is null
    // when memory runs out or the text exceeds the engine's length limit.
    char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement));
    if (sql) {
        static_cast<Recorder *>(self)->m_statements << QString::fromUtf8(sql);
        sqlite3_free(sql);
    }
    return 0;
}

long long step(const QStringList &statements)
{
    sqlite3 *engine = engineHandle();
    // Stepped in the vector state the program's cursors step in (see platform/vectorunit.h).
    cpu::settleVectorUnit();
    long long rows = 0;
    for (const QString &s : statements) {
        const QByteArray sql = s.toUtf8();
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(engine, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(engine)) + "\n" + sql.toStdString());
        if (!stmt)
            continue; // nothing but a comment
        const int columns = sqlite3_column_count(stmt);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < columns; ++c) {
                // Each value is read in its stored type, which avoids a conversion; text and blobs
                // share the default branch.
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER:
                    benchmark::DoNotOptimize(sqlite3_column_int64(stmt, c));
                    break;
                case SQLITE_FLOAT:
                    benchmark::DoNotOptimize(sqlite3_column_double(stmt, c));
                    break;
                case SQLITE_NULL:
                    break;
                default:
                    benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
                    break;
                }
            }
        }
        // Finalized before the result is checked, so a failed step does not leak the statement
        // when it throws.
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(engine));
    }
    return rows;
}

}
