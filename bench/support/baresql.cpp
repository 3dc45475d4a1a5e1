#include "support/baresql.h"

#include "platform/database.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDriver>
#include <QTemporaryFile>
#include <QTextStream>
#include <algorithm>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace baresql {

sqlite3 *engineHandle()
{
    const QVariant h = db::connection().driver()->handle();
    if (qstrcmp(h.typeName(), "sqlite3*") != 0)
        throw std::runtime_error("the connection is not an SQLite one");
    return *static_cast<sqlite3 *const *>(h.constData());
}

namespace {
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Wall time of one run of the tool over the script, output thrown away.
double runTool(const QString &databasePath, const QString &script)
{
    QProcess tool;
    tool.setStandardInputFile(script);
    tool.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    tool.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), databasePath});
    if (!tool.waitForFinished(600000) || tool.exitCode() != 0)
        throw std::runtime_error("the sqlite3 tool failed: " + tool.readAllStandardError().toStdString());
    return timer.nsecsElapsed() / 1e9;
}

QString writeScript(QTemporaryFile &file, const QStringList &statements, int copies)
{
    if (!file.open())
        throw std::runtime_error("no script file");
    QTextStream out(&file);
    for (int i = 0; i < copies; ++i)
        for (const QString &s : statements)
            out << s << ";\n";
    out.flush();
    file.close();
    return file.fileName();
}
}

Recorder::Recorder()
{
    sqlite3_trace_v2(engineHandle(), SQLITE_TRACE_STMT, &Recorder::trace, this);
}

Recorder::~Recorder()
{
    try {
        sqlite3_trace_v2(engineHandle(), 0, nullptr, nullptr);
    } catch (...) {
    }
}

int Recorder::trace(unsigned, void *self, void *statement, void *)
{
    char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement));
    if (sql) {
        static_cast<Recorder *>(self)->m_statements << QString::fromUtf8(sql);
        sqlite3_free(sql);
    }
    return 0;
}

double cliSeconds(const QString &databasePath, const QStringList &statements, int extra, int samples)
{
    db::close();
    QTemporaryFile once, more;
    const QString oneRun = writeScript(once, statements, 1);
    const QString moreRuns = writeScript(more, statements, 1 + extra);
    runTool(databasePath, moreRuns); // warm the file cache
    std::vector<double> perRun;
    for (int i = 0; i < samples; ++i) {
        const double a = runTool(databasePath, oneRun);
        const double b = runTool(databasePath, moreRuns);
        perRun.push_back((b - a) / extra);
    }
    return median(perRun);
}

}
