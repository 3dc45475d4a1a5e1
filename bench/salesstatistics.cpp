// The sales statistics and the business summary on a large shop history (1,000,000 sales
// lines), each beside the same statements stepped bare on the program's own connection in the
// same run. Limits: the monthly page for the busiest year and the daily page for one month,
// loaded with grid and chart painted, below 100 ms each, their rows within 1.5 times their bare
// statements; the staff and member statistics on "所有年": their rows within 1.5 times their
// bare aggregates, the page with its chart painted below 300 ms; the business summary of one
// month within 1.3 times its bare statements.
#include "support/baresql.h"
#include "support/listpass.h"
#include "support/medians.h"
#include "support/shopgen.h"
#include "core/tillwick.h"
#include "platform/database.h"
#include "sales/businesssummary.h"
#include "sales/dailystatisticspage.h"
#include "sales/memberstatisticspage.h"
#include "sales/monthlystatisticspage.h"
#include "sales/registration_statistics.h"
#include "sales/salesstatistics.h"
#include "sales/staffstatisticspage.h"
#include "ui_dailystatisticspage.h"
#include "ui_memberstatisticspage.h"
#include "ui_monthlystatisticspage.h"
#include "ui_staffstatisticspage.h"
#include "widgets/guard.h"

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

bool scaled = false;
int busiestYear = 0;
int busiestMonth = 0;

struct Measure {
    const char *name;
    std::function<void()> run;
    QStringList bare; // the statements `run` steps, recorded once
};
std::vector<Measure> measures;

void add(const char *name, std::function<void()> run, bool recordBare)
{
    QStringList bare;
    if (recordBare) {
        baresql::Recorder recorder;
        run();
        bare = recorder.statements();
    }
    measures.push_back({name, std::move(run), bare});
}

void registerAll()
{
    for (const Measure &m : measures) {
        benchmark::RegisterBenchmark(m.name, [&m](benchmark::State &state) {
            for (auto _ : state)
                m.run();
        })->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
        if (!m.bare.isEmpty())
            benchmark::RegisterBenchmark(QByteArray(QByteArray(m.name) + " bare").constData(), [&m](benchmark::State &state) {
                for (auto _ : state)
                    benchmark::DoNotOptimize(baresql::step(m.bare));
            })->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
    }
}

// `limit` 0: no time limit; `maxRatio` 0: no ratio limit.
bool check(const MedianReporter &r, const char *name, double limit, double maxRatio)
{
    const QString key = QString::fromUtf8(name);
    if (!r.medians.contains(key))
        return true;
    const double t = r.medians.value(key);
    const double bare = r.medians.value(key + QStringLiteral(" bare"));
    const double ratio = bare > 0 ? t / bare : 0;
    const bool ok = scaled || ((limit == 0 || t < limit) && (maxRatio == 0 || ratio < maxRatio));
    std::printf("%-28s %9.3f ms   bare statements %9.3f ms   ratio %.3f   (limits %s ms, ratio %s) %s\n", name, t * 1e3,
                bare * 1e3, ratio, limit > 0 ? qPrintable(QString::number(limit * 1e3)) : "-",
                maxRatio > 0 ? qPrintable(QString::number(maxRatio)) : "-", scaled ? "not checked" : ok ? "ok" : "TOO SLOW");
    return ok;
}

}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    GuardedApplication app(argc, argv);
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/salesstatistics-bench-XXXXXX"));
    dir.setAutoRemove(!qEnvironmentVariableIsSet("SHOPGEN_KEEP"));
    const shopgen::Shop shop = shopgen::generate(dir.filePath(QStringLiteral("shop")));
    scaled = shop.scaled;
    std::printf("shop generated in %.1f s\n", shop.seconds);
    {
        QSqlQuery q = db::exec(QStringLiteral("SELECT substr(出库日期, 1, 7) AS m, count(*) AS n FROM ypck GROUP BY m ORDER BY n DESC LIMIT 1"));
        q.next();
        busiestYear = q.value(0).toString().left(4).toInt();
        busiestMonth = q.value(0).toString().mid(5, 2).toInt();
        const int yearLines = db::scalar(QStringLiteral("SELECT count(*) FROM ypck WHERE 出库日期 >= ? AND 出库日期 < ?"),
                                         {QStringLiteral("%1").arg(busiestYear), QStringLiteral("%1").arg(busiestYear + 1)}).toInt();
        std::printf("busiest month %d-%02d; %d sales lines in %d\n", busiestYear, busiestMonth, yearLines, busiestYear);
    }

    // How the engine reads the persons' sums over all time and over the busiest year.
    for (const char *column : {"出库人", "客户"})
        for (const bool all : {true, false}) {
            const QString where = all ? QString() : QStringLiteral(" AND 出库日期 >= '%1' AND 出库日期 < '%2'").arg(busiestYear).arg(busiestYear + 1);
            QSqlQuery plan = db::exec(QStringLiteral("EXPLAIN QUERY PLAN SELECT %1, sum(合计) FROM ypck WHERE 是否出库 <> 0%2 GROUP BY %1")
                                          .arg(QString::fromUtf8(column), where));
            while (plan.next())
                std::printf("plan %s %s: %s\n", column, all ? "all" : "year", qPrintable(plan.value(3).toString()));
        }

    sales::registerStatisticsWindows();
    sales::registerLedgerWindows();
    TFrm_shopmanage main(QStringLiteral("超级用户"));
    main.Timer1->stop();
    main.resize(1280, 800);
    main.show();
    QApplication::processEvents();
    main.Timer1->stop();

    const QString year = QString::number(busiestYear);
    const QString month = QString::number(busiestMonth);

    // The monthly and daily pages: loaded and painted; their rows alone beside the bare sums.
    main.setActivePage(main.spSkinTabSheet6);
    MonthlyStatisticsPage *monthly = MonthlyStatisticsPage::of(main);
    monthly->form().Com_year->setEditText(year);
    add("monthly page", [&] {
        monthly->loadStatistics();
        benchmark::DoNotOptimize(monthly->grab());
    }, false);
    add("monthly rows", [&] { benchmark::DoNotOptimize(salesstats::monthlyRows(busiestYear)); }, true);

    main.setActivePage(main.spSkinTabSheet10);
    DailyStatisticsPage *daily = DailyStatisticsPage::of(main);
    daily->form().comdayyear->setEditText(year);
    daily->form().comdaymonth->setEditText(month);
    add("daily page", [&] {
        daily->loadStatistics();
        benchmark::DoNotOptimize(daily->grab());
    }, false);
    add("daily rows", [&] { benchmark::DoNotOptimize(salesstats::dailyRows(busiestYear, busiestMonth)); }, true);

    // Staff and members on all years: the rows beside the bare aggregate, the page painted.
    main.setActivePage(main.spSkinTabSheet5);
    StaffStatisticsPage *staff = StaffStatisticsPage::of(main);
    staff->form().Com_peryear->setEditText(salesstats::AllYears);
    add("staff page", [&] {
        staff->loadStatistics();
        benchmark::DoNotOptimize(staff->grab());
        listpass::finish();
    }, false);
    add("staff rows", [&] {
        benchmark::DoNotOptimize(salesstats::personRows(salesstats::Person::Staff, period::DateRange::all()));
    }, true);
    main.setActivePage(main.spSkinTabSheet9);
    MemberStatisticsPage *members = MemberStatisticsPage::of(main);
    members->form().comkhtjyear->setEditText(salesstats::AllYears);
    members->form().SBKhxstjxsfs_1->click(); // the pie
    add("member page", [&] {
        members->loadStatistics();
        benchmark::DoNotOptimize(members->grab());
        listpass::finish();
    }, false);
    add("member rows", [&] {
        benchmark::DoNotOptimize(salesstats::personRows(salesstats::Person::Member, period::DateRange::all()));
    }, true);
    std::printf("%d members with sales\n", members->grid()->rowCount());

    add("summary of a month", [&] {
        benchmark::DoNotOptimize(businesssummary::compute(period::DateRange::month(busiestYear, busiestMonth)));
    }, true);

    registerAll();
    std::vector<char *> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    bool ok = true;
    ok &= check(reporter, "monthly page", 0.1, 0);
    ok &= check(reporter, "monthly rows", 0, 1.5);
    ok &= check(reporter, "daily page", 0.1, 0);
    ok &= check(reporter, "daily rows", 0, 1.5);
    ok &= check(reporter, "staff page", 0.3, 0);
    ok &= check(reporter, "staff rows", 0, 1.5);
    ok &= check(reporter, "member page", 0.3, 0);
    ok &= check(reporter, "member rows", 0, 1.5);
    ok &= check(reporter, "summary of a month", 0, 1.3);
    return ok ? 0 : 1;
}
