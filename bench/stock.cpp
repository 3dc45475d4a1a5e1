// Stock on hand of one goods item and of all goods over a large shop history, each beside the
// same SQL run bare by the sqlite3 tool on the same file in the same run.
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

namespace {

QVector<stock::GoodsKey> sample; // goods looked up one at a time, in turn

void StockOnHandOfOneItem(benchmark::State &state)
{
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(stock::StockOnHand(sample[i]));
        i = (i + 1) % sample.size();
    }
}

void StockOnHandOfAllGoods(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(stock::StockOnHandOfAll());
}

bool scaled = false; // a shop of another size: the limits do not apply

bool check(const char *what, double seconds, double bare, double limit)
{
    const double ratio = seconds / bare;
    const bool ok = scaled || (seconds < limit && ratio < 1.5);
    std::printf("%-24s %9.3f ms   bare SQL in sqlite3 %9.3f ms   ratio %.3f   (limits %g ms, ratio 1.5) %s\n", what,
                seconds * 1e3, bare * 1e3, ratio, limit * 1e3, scaled ? "not checked" : ok ? "ok" : "TOO SLOW");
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

    benchmark::RegisterBenchmark("StockOnHand/one", StockOnHandOfOneItem)
        ->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("StockOnHand/all", StockOnHandOfAllGoods)
        ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // The statements those calls ran, with their values written in.
    QStringList one, all;
    {
        baresql::Recorder recorder;
        for (const stock::GoodsKey &key : sample)
            stock::StockOnHand(key);
        one = recorder.statements();
    }
    {
        baresql::Recorder recorder;
        stock::StockOnHandOfAll();
        all = recorder.statements();
    }
    const double bareOne = baresql::cliSeconds(shop.databasePath, one) / sample.size();
    const double bareAll = baresql::cliSeconds(shop.databasePath, all);

    bool ok = true;
    if (reporter.medians.contains(QStringLiteral("StockOnHand/one")))
        ok &= check("StockOnHand, one item", reporter.medians.value(QStringLiteral("StockOnHand/one")), bareOne, 1e-3);
    if (reporter.medians.contains(QStringLiteral("StockOnHand/all")))
        ok &= check("StockOnHand, all goods", reporter.medians.value(QStringLiteral("StockOnHand/all")), bareAll, 0.3);
    return ok ? 0 : 1;
}
