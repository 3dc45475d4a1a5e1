// Start-up until the login window is shown, for a small and a large database file in one
// run: the header exchange works in place, so the size of the file must not count.
#include "core/schema.h"
#include "core/uniLogin.h"
#include "platform/database.h"
#include "platform/dbfile.h"
#include "platform/programfolder.h"
#include "widgets/guard.h"

#include <QDir>
#include <QMap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "support/medians.h"
#include <cstdio>

namespace {

// A stamped database of about `megabytes` MB in its own folder.
QString makeShop(const QTemporaryDir &root, const QString &name, int megabytes)
{
    const QString folder = QDir(root.path()).filePath(name);
    QDir().mkpath(folder);
    // databasePath() is given no folder, so the folder has to be set before the dbfile calls.
    // StartUntilLoginShown picks its shop through the same setting.
    ProgramFolder::setPath(folder);
    dbfile::EnsureDatabaseFile();
    // The header is restored before the engine opens the file and stamped only after db::close(),
    // so no connection is open while it changes.
    dbfile::RestoreDatabaseHeader(dbfile::databasePath());
    db::open(dbfile::databasePath());
    schema::CreateSchema();
    db::exec(QStringLiteral("CREATE TABLE ballast (b BLOB)"));
    {
        // Without this transaction each insert would be a commit of its own. A blob holds 1048576
        // bytes, so 1024 rows add 1 GiB.
        db::Transaction tx;
        for (int i = 0; i < megabytes; ++i)
            db::exec(QStringLiteral("INSERT INTO ballast VALUES (randomblob(1048576))"));
        tx.commit();
    }
    db::close();
    dbfile::StampFileMagic(dbfile::databasePath());
    return folder;
}

QTemporaryDir *root = nullptr;
QString small, large;

// Closing and deleting the window fall into the pause, so only building, showing and the first
// round of events are timed. The folder comes as a pointer, so its string must be filled before
// the benchmarks run.
void StartUntilLoginShown(benchmark::State &state, const QString *folder)
{
    ProgramFolder::setPath(*folder);
    for (auto _ : state) {
        auto *login = new Tfrmhylogin;
        login->show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        login->close();
        delete login;
        state.ResumeTiming();
    }
}

}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    GuardedApplication app(argc, argv);
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/startup-bench-XXXXXX"));
    root = &dir;
    // An unset, non-numeric, zero or negative value falls back to 1024.
    const int largeMb = qEnvironmentVariableIntValue("STARTUP_BENCH_LARGE_MB") > 0
        ? qEnvironmentVariableIntValue("STARTUP_BENCH_LARGE_MB") : 1024;
    small = makeShop(dir, QStringLiteral("small"), 1);
    large = makeShop(dir, QStringLiteral("large"), largeMb);
    benchmark::RegisterBenchmark("StartUntilLoginShown/1MB", StartUntilLoginShown, &small)
        ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("StartUntilLoginShown/1GB", StartUntilLoginShown, &large)
        ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // A benchmark left out by a filter has no median and reads as 0, which skips the ratio check
    // and exits with 0. Medians of 50 ms and 55 ms give 1.1 and pass; 50 ms and 65 ms give 1.3 and
    // exit with 1.
    const double a = reporter.medians.value(QStringLiteral("StartUntilLoginShown/1MB"));
    const double b = reporter.medians.value(QStringLiteral("StartUntilLoginShown/1GB"));
    if (a > 0 && b > 0) {
        std::printf("ratio 1GB/1MB of the medians: %.3f (must stay below 1.2)\n", b / a);
        return b / a < 1.2 ? 0 : 1;
    }
    return 0;
}
