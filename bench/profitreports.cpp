// The stock and profit reports over a large shop history, each beside the same statements
// stepped bare on the program's own connection, interleaved. Limits: product profit and the
// stock view shown (rows worked out, first screenful, count and footers) on all time and on one
// month within 1.3 times their bare statements; all customers' profit and the staff
// performance shown within 1.5 times; one member's sales opened under 50 ms and the walk-in
// card's (more than half of all lines) within 1.5 times its bare first screenful, count and
// footer; the new accounting period under 5 s (the copy not counted).
#include "platform/database.h"
#include "sales/newperiod.h"
#include "sales/profitreport.h"
#include "sales/stockprofitrows.h"
#include "support/baresql.h"
#include "support/medians.h"
#include "support/shopgen.h"
#include "widgets/listgrid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

std::unique_ptr<ListGrid> grid;
bool scaled = false;

struct Case {
    QString name;
    std::function<void()> call;
    QStringList bare; // the statements the call ran
};
QList<Case> cases;

// The list shown as a page shows it: first screenful, count and footers.
void show(const QString &sql, const QVariantList &values, const QStringList &summed)
{
    grid->load(sql, values);
    grid->setFooterText(0, QStringLiteral("合计"));
    for (const QString &f : summed)
        grid->setFooterSum(grid->column(f));
    grid->resize(1200, 700);
    for (int r = 0; r < std::min(grid->rowCount(), 30); ++r)
        benchmark::DoNotOptimize(grid->listModel()->index(r, 0).data());
}

void addCase(const QString &name, std::function<void()> call)
{
    call(); // warm, and record what it runs
    baresql::Recorder recorder;
    call();
    cases.append({name, std::move(call), recorder.statements()});
}

void runCall(benchmark::State &state, int i)
{
    for (auto _ : state)
        cases[i].call();
}
void runBare(benchmark::State &state, int i)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(baresql::step(cases[i].bare));
}

bool check(const QString &what, double seconds, double bare, double limit, double maxRatio)
{
    const double ratio = bare > 0 ? seconds / bare : 0;
    const bool ok = scaled || ((limit == 0 || seconds < limit) && (maxRatio == 0 || ratio < maxRatio));
    std::printf("%-34s %9.3f ms   bare statements %9.3f ms   ratio %.3f   (limits %s%s) %s\n", qPrintable(what), seconds * 1e3,
                bare * 1e3, ratio, limit > 0 ? qPrintable(QStringLiteral("%1 ms ").arg(limit * 1e3)) : "",
                maxRatio > 0 ? qPrintable(QStringLiteral("ratio %1").arg(maxRatio)) : "", scaled ? "not checked" : ok ? "ok" : "TOO SLOW");
    return ok;
}

stockprofit::Query stockQuery(const period::DateRange &range)
{
    stockprofit::Query q;
    q.period = range;
    q.allGoods = true;
    return q;
}

}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/profit-bench-XXXXXX"));
    dir.setAutoRemove(!qEnvironmentVariableIsSet("SHOPGEN_KEEP"));
    const shopgen::Shop shop = shopgen::generate(dir.filePath(QStringLiteral("shop")));
    scaled = shop.scaled;
    std::printf("shop generated in %.1f s in %s\n", shop.seconds, qPrintable(shop.folder));
    grid = std::make_unique<ListGrid>();

    const QDate last = db::scalar(QStringLiteral("SELECT max(出库日期) FROM ypck")).toDate().isValid()
        ? QDate::fromString(db::scalar(QStringLiteral("SELECT substr(max(出库日期), 1, 10) FROM ypck")).toString(), Qt::ISODate)
        : QDate(2026, 12, 1);
    const period::DateRange month = period::DateRange::month(last.year(), last.month());
    const QStringList stockSums{QStringLiteral("当前库存数"), QStringLiteral("库存数"), QStringLiteral("利润")};
    const auto stockPage = [&](const period::DateRange &range) {
        return [=] {
            const stockprofit::Query q = stockQuery(range);
            stockprofit::fill(q);
            show(stockprofit::listStatement({}), {}, stockSums);
        };
    };
    addCase(QStringLiteral("product profit, all time"), stockPage(period::DateRange::all()));
    addCase(QStringLiteral("product profit, one month"), stockPage(month));
    const QStringList masterSums{QStringLiteral("销售数量合计"), QStringLiteral("销售金额合计"), QStringLiteral("销售成本")};
    profitreport::Query customers;
    customers.by = profitreport::GroupBy::Customer;
    addCase(QStringLiteral("all customers' profit"), [&] {
        profitreport::fillMaster(customers);
        show(profitreport::masterStatement(customers.by), {}, masterSums);
    });
    profitreport::Query staff;
    staff.by = profitreport::GroupBy::Staff;
    addCase(QStringLiteral("staff performance, one month"), [&] {
        staff.period = month;
        profitreport::fillMaster(staff);
        show(profitreport::masterStatement(staff.by), {}, masterSums);
    });
    profitreport::fillMaster(customers);
    const QStringList detailSums{QStringLiteral("出货数量"), QStringLiteral("出货合计"), QStringLiteral("利润")};
    const auto detail = [&](const QString &card) {
        return [=] {
            QVariantList values;
            const QString sql = profitreport::detailStatement(customers, card, values);
            show(sql, values, detailSums);
        };
    };
    addCase(QStringLiteral("one member's sales opened"), detail(shop.memberCards.value(0)));
    addCase(QStringLiteral("walk-in card's sales opened"), detail(QStringLiteral("000")));

    for (int i = 0; i < cases.size(); ++i) {
        benchmark::RegisterBenchmark(qPrintable(cases[i].name), [i](benchmark::State &s) { runCall(s, i); })
            ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark(qPrintable(cases[i].name + QStringLiteral(" bare")), [i](benchmark::State &s) { runBare(s, i); })
            ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    }
    std::vector<char *> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    bool ok = true;
    const double limits[][2] = {{0, 1.3}, {0, 1.3}, {0, 1.5}, {0, 1.5}, {0.05, 0}, {0, 1.5}};
    for (int i = 0; i < cases.size(); ++i)
        if (reporter.medians.contains(cases[i].name))
            ok &= check(cases[i].name, reporter.medians.value(cases[i].name), reporter.medians.value(cases[i].name + QStringLiteral(" bare")),
                        limits[i][0], limits[i][1]);

    // The new accounting period, once, on this shop (the copy is not counted).
    QElapsedTimer timer;
    timer.start();
    int moved = 0;
    newperiod::replaceHistory(newperiod::openingStock(), QDate::currentDate(), [&](int done) { moved = done; });
    const double seconds = timer.elapsed() / 1000.0;
    const bool fast = scaled || seconds < 5;
    std::printf("%-34s %9.3f s    %d opening lines   (limit 5 s) %s\n", "new accounting period", seconds, moved,
                scaled ? "not checked" : fast ? "ok" : "TOO SLOW");
    ok &= fast;
    grid.reset();
    return ok ? 0 : 1;
}
