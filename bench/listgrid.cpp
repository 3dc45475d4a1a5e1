// The list grid over 200,000 purchase lines, as the purchase page shows them on "全部记录":
// opening the list (its first screenful, the count and the footer sums, painted) and a title
// click, each beside the same statements stepped bare on the program's own connection in the
// same run. Limits: opening below 100 ms and at most 1.5 times the bare statements; a title
// click on the goods names below 300 ms.
#include "support/baresql.h"
#include "support/medians.h"
#include "support/shopgen.h"
#include "widgets/guard.h"
#include "widgets/listgrid.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

const QString PurchaseList = QStringLiteral(
    "SELECT ID AS id, 商品大类, 商品名称, 商品规格, 商品编码, 入库日期 AS 进货日期, 入库数量 AS 进货数量, 入库单价 AS 进货单价, "
    "合计, 已付金额, 欠款金额, 供货商, 入库人 AS 进货人, 备注 FROM ypRk WHERE (1=1) ORDER BY ID DESC, 入库日期 DESC");

ListGrid *grid = nullptr;
QStringList openSql;
QList<QStringList> clickSql; // the statements of two clicks on the names: ascending, descending

// The list as the page opens it: loaded, its footer set, painted.
void openList()
{
    grid->load(PurchaseList);
    grid->setFooterText(1, QStringLiteral("全部采购进货记录合计"));
    for (const char *field : {"进货数量", "合计", "已付金额", "欠款金额"})
        grid->setFooterSum(grid->column(QString::fromUtf8(field)));
    grid->setSortMarker(5, Qt::DescendingOrder);
    benchmark::DoNotOptimize(grid->grab());
}

// A click on the names' title with a row selected, as the operator leaves one: the selection
// goes with its row.
void clickNames()
{
    grid->selectRow(5, false);
    grid->titleClick(grid->column(QStringLiteral("商品名称")));
    benchmark::DoNotOptimize(grid->grab());
}

void OpenList(benchmark::State &state)
{
    for (auto _ : state)
        openList();
}

void OpenListBare(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(baresql::step(openSql));
}

void TitleClick(benchmark::State &state)
{
    for (auto _ : state)
        clickNames();
}

void TitleClickBare(benchmark::State &state)
{
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(baresql::step(clickSql[i]));
        i = (i + 1) % clickSql.size();
    }
}

bool scaled = false;

bool check(const char *what, double seconds, double bare, double limit, double maxRatio)
{
    if (seconds <= 0 || bare <= 0)
        return false;
    const double ratio = seconds / bare;
    const bool ok = scaled || (seconds < limit && (maxRatio == 0 || ratio < maxRatio));
    const QString limits = maxRatio > 0 ? QStringLiteral("%1 ms, ratio %2").arg(limit * 1e3).arg(maxRatio)
                                        : QStringLiteral("%1 ms").arg(limit * 1e3);
    std::printf("%-26s %9.3f ms   bare statements %9.3f ms   ratio %.3f   (limits %s) %s\n", what, seconds * 1e3,
                bare * 1e3, ratio, qPrintable(limits), scaled ? "not checked" : ok ? "ok" : "TOO SLOW");
    return ok;
}

}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    GuardedApplication app(argc, argv);
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/listgrid-bench-XXXXXX"));
    shopgen::Sizes sizes;
    sizes.salesLines = 2000; // the purchase lines are what the list shows
    sizes.gifts = 100;
    const shopgen::Shop shop = shopgen::generate(dir.filePath(QStringLiteral("shop")), sizes);
    scaled = shop.scaled;
    std::printf("shop generated in %.1f s\n", shop.seconds);

    ListGrid list;
    grid = &list;
    list.resize(1024, 560);
    list.show();
    QApplication::processEvents();
    {
        baresql::Recorder recorder;
        openList();
        openSql = recorder.statements();
    }
    std::printf("%d purchase lines listed\n", list.rowCount());
    for (int i = 0; i < 2; ++i) {
        baresql::Recorder recorder;
        clickNames();
        clickSql << recorder.statements();
    }

    benchmark::RegisterBenchmark("ListGrid/open", OpenList)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("ListGrid/open bare", OpenListBare)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("ListGrid/title click", TitleClick)->Unit(benchmark::kMillisecond)->Repetitions(6)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("ListGrid/title click bare", TitleClickBare)->Unit(benchmark::kMillisecond)->Repetitions(6)->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto median = [&](const char *name) { return reporter.medians.value(QString::fromUtf8(name)); };
    bool ok = true;
    if (reporter.medians.contains(QStringLiteral("ListGrid/open")))
        ok &= check("open, 200,000 lines", median("ListGrid/open"), median("ListGrid/open bare"), 0.1, 1.5);
    if (reporter.medians.contains(QStringLiteral("ListGrid/title click")))
        ok &= check("title click, 200,000 lines", median("ListGrid/title click"), median("ListGrid/title click bare"), 0.3, 0);
    list.hide();
    return ok ? 0 : 1;
}
