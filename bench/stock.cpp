// Stock on hand of one goods item and of all goods over a large shop history, each beside the
// same statements stepped bare on the program's own connection in the same run (a separate
// sqlite3 process would measure the process, not the program). Limits: one item below 1 ms;
// all goods below 150 ms and at most 1.2 times the bare statements.
#include "goods/stock.h"
#include "support/baresql.h"
#include "support/medians.h"
#include "support/shopgen.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>
#include <vector>

namespace {

QVector<stock::GoodsKey> sample;  // goods looked up one at a time, in turn
QVector<QStringList> sampleSql;   // the statements each of those lookups ran
QStringList allSql;               // the statements of the stock of all goods

void StockOnHandOfOneItem(benchmark::State &state)
{
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(stock::StockOnHand(sample[i]));
        i = (i + 1) % sample.size();
    }
}

void BareStatementsOfOneItem(benchmark::State &state)
{
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(baresql::step(sampleSql[i]));
        i = (i + 1) % sampleSql.size();
    }
}

void StockOnHandOfAllGoods(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(stock::StockOnHandOfAll());
}

void BareStatementsOfAllGoods(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(baresql::step(allSql));
}

bool scaled = false; // a shop of another size: the limits do not apply

// `maxRatio` 0: the ratio is shown but not held to a limit.
bool check(const char *what, double seconds, double bare, double limit, double maxRatio)
{
    if (seconds <= 0 || bare <= 0)
        return false;
    const double ratio = seconds / bare;
    const bool ok = scaled || (seconds < limit && (maxRatio == 0 || ratio < maxRatio));
    const QString limits = maxRatio > 0 ? QStringLiteral("%1 ms, ratio %2").arg(limit * 1e3).arg(maxRatio)
                                        : QStringLiteral("%1 ms").arg(limit * 1e3);
    std::printf("%-24s %9.3f ms   bare statements %9.3f ms   ratio %.3f   (limits %s) %s\n", what, seconds * 1e3,
                bare * 1e3, ratio, qPrintable(limits), scaled ? "not checked" : ok ? "ok" : "TOO SLOW");
    return ok;
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/stock-bench-XXXXXX"));
    dir.setAutoRemove(!qEnvironmentVariableIsSet("SHOPGEN_KEEP")); // keep the shop to look into it
    const shopgen::Shop shop = shopgen::generate(dir.filePath(QStringLiteral("shop")));
    scaled = shop.scaled;
    std::printf("shop generated in %.1f s in %s\n", shop.seconds, qPrintable(shop.folder));

    std::mt19937 rng(7);
    for (int i = 0; i < 500; ++i)
        sample << shop.goods[std::uniform_int_distribution<qsizetype>(0, shop.goods.size() - 1)(rng)];
    // The statements those calls run, with their values written in.
    for (const stock::GoodsKey &key : sample) {
        baresql::Recorder recorder;
        stock::StockOnHand(key);
        sampleSql << recorder.statements();
    }
    {
        baresql::Recorder recorder;
        stock::StockOnHandOfAll();
        allSql = recorder.statements();
    }

    benchmark::RegisterBenchmark("StockOnHand/one", StockOnHandOfOneItem)
        ->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("StockOnHand/one bare", BareStatementsOfOneItem)
        ->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("StockOnHand/all", StockOnHandOfAllGoods)
        ->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("StockOnHand/all bare", BareStatementsOfAllGoods)
        ->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
    // The repetitions of the program's calls and of the bare statements take turns in a random
    // order, so that a machine slowing down or speeding up weighs on both alike.
    std::vector<char *> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    bool ok = true;
    const auto median = [&](const char *name) { return reporter.medians.value(QString::fromUtf8(name)); };
    if (reporter.medians.contains(QStringLiteral("StockOnHand/one")))
        ok &= check("StockOnHand, one item", median("StockOnHand/one"), median("StockOnHand/one bare"), 1e-3, 0);
    if (reporter.medians.contains(QStringLiteral("StockOnHand/all")))
        ok &= check("StockOnHand, all goods", median("StockOnHand/all"), median("StockOnHand/all bare"), 0.15, 1.2);
    return ok ? 0 : 1;
}
