// The list grid over 200,000 purchase lines, as the purchase page shows them on "全部记录":
// opening the list (its first screenful, the count and the footer sums, painted), a title
// click, and a line saved and brought into the list, each beside the same statements stepped
// bare on the program's own connection in the same run. Limits: opening below 100 ms and at
// most 1.5 times the bare statements; a title click on the goods names below 300 ms; a saved
// line in the list within 20 ms more than its insert and commit alone.
#include "support/baresql.h"
#include "support/listpass.h"
#include "support/medians.h"
#include "support/shopgen.h"
#include "platform/database.h"
#include "widgets/guard.h"
#include "widgets/listgrid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QPixmap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

const QString PurchaseList = QStringLiteral(
    "SELECT ID AS id, 商品大类, 商品名称, 商品规格, 商品编码, 入库日期 AS 进货日期, 入库数量 AS 进货数量, 入库单价 AS 进货单价, "
    "合计, 已付金额, 欠款金额, 供货商, 入库人 AS 进货人, 备注 FROM ypRk WHERE (1=1) ORDER BY ID DESC, 入库日期 DESC");

ListGrid *grid = nullptr;
QStringList openSql;
QList<QStringList> clickSql; // the statements of two clicks on the names: ascending, descending
QStringList saveSql;         // the statements of a line's insert and commit

qint64 insertLine()
{
    db::Transaction tx;
    db::exec(QStringLiteral("INSERT INTO ypRk (商品大类, 商品名称, 商品规格, 商品编码, 入库单价, 入库数量, 合计, 已付金额, 欠款金额, "
                            "供货商, 入库人, 入库日期, 是否还款) VALUES ('饮料', '清泉经典款1', '500ML', '6900000000013', 2.5, 10, 25, "
                            "25, 0, '供货商001', '超级用户', '2026-12-12', 1)"));
    const qint64 id = db::scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
    tx.commit();
    return id;
}

// A line saved on the page: written, then brought into the list with the footer.
void saveLine()
{
    const qint64 id = insertLine();
    if (grid->refreshRow(QStringLiteral("id"), id) != 0)
        throw std::runtime_error("the saved line is not the first row");
    benchmark::DoNotOptimize(grid->grab());
}

// The list as the page opens it: loaded, its footer set, painted.
void openList()
{
    grid->load(PurchaseList);
    grid->setFooterText(1, QStringLiteral("全部采购进货记录合计"));
    for (const char *field : {"进货数量", "合计", "已付金额", "欠款金额"})
        grid->setFooterSum(grid->column(QString::fromUtf8(field)));
    grid->setSortMarker(5, Qt::DescendingOrder);
    benchmark::DoNotOptimize(grid->grab());
    listpass::finish(); // the count and the sums, right after the first screen
}

// A click on the names' title with a row selected, as the operator leaves one: the selection
// goes with its row.
void clickNames()
{
    grid->selectRow(5, false);
    grid->titleClick(grid->column(QStringLiteral("商品名称")));
    benchmark::DoNotOptimize(grid->grab());
}

// Each run of the program's side is followed by a run of the bare statements, so that both
// meet the same load of the machine; the program's time is the benchmark's, the bare times
// are kept beside it.
QMap<QString, QList<double>> bareSeconds;

template <typename Work>
void besideBare(benchmark::State &state, const char *name, Work work, const QStringList &bare)
{
    QList<double> &kept = bareSeconds[QString::fromUtf8(name)];
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        work();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        timer.restart();
        benchmark::DoNotOptimize(baresql::step(bare));
        kept << timer.nsecsElapsed() / 1e9;
    }
}

double medianOf(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

void OpenList(benchmark::State &state) { besideBare(state, "open", openList, openSql); }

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

// Apart from the bare run: a line inserted bare would change the list behind the grid's back.
void SaveLine(benchmark::State &state)
{
    openList(); // the list in its own order, as the page shows it after a title click elsewhere
    for (auto _ : state)
        saveLine();
}

void SaveLineBare(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(baresql::step(saveSql));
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
    {
        baresql::Recorder recorder;
        insertLine();
        saveSql = recorder.statements();
    }

    benchmark::RegisterBenchmark("ListGrid/open", OpenList)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(9)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("ListGrid/title click", TitleClick)->Unit(benchmark::kMillisecond)->Repetitions(6)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("ListGrid/title click bare", TitleClickBare)->Unit(benchmark::kMillisecond)->Repetitions(6)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("ListGrid/line saved", SaveLine)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("ListGrid/line saved bare", SaveLineBare)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto median = [&](const char *name) { return reporter.medians.value(QString::fromUtf8(name)); };
    bool ok = true;
    if (reporter.medians.contains(QStringLiteral("ListGrid/open")))
        ok &= check("open, 200,000 lines", median("ListGrid/open"), medianOf(bareSeconds.value(QStringLiteral("open"))), 0.1, 1.5);
    if (reporter.medians.contains(QStringLiteral("ListGrid/title click")))
        ok &= check("title click, 200,000 lines", median("ListGrid/title click"), median("ListGrid/title click bare"), 0.3, 0);
    if (reporter.medians.contains(QStringLiteral("ListGrid/line saved"))) {
        const double saved = median("ListGrid/line saved"), bare = median("ListGrid/line saved bare");
        const bool fast = scaled || (saved > 0 && bare > 0 && saved - bare < 0.02);
        std::printf("%-26s %9.3f ms   insert and commit %9.3f ms   more %.3f ms   (limit 20 ms more) %s\n", "line saved, 200,000 lines",
                    saved * 1e3, bare * 1e3, (saved - bare) * 1e3, scaled ? "not checked" : fast ? "ok" : "TOO SLOW");
        ok &= fast;
    }
    list.hide();
    return ok ? 0 : 1;
}
