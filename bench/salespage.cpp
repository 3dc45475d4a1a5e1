// The sales page over a ten-year shop, each beside its bare counterpart in the same run: the
// page opened on "全部记录" over 1,000,000 sales lines (at most 1.5 times its first screenful and
// aggregate stepped bare), and one sales line saved through the page (at most 1.5 times its
// bare insert, commit and the list's recount).
#include "core/tillwick.h"
#include "goods/registration_purchasing.h"
#include "platform/database.h"
#include "platform/programfolder.h"
#include "platform/settings.h"
#include "sales/registration_salespage.h"
#include "sales/salesentry.h"
#include "sales/saleslist.h"
#include "sales/salespage.h"
#include "support/beside.h"
#include "support/medians.h"
#include "support/quietui.h"
#include "support/shopgen.h"
#include "ui_salesentry.h"
#include "ui_salespage.h"
#include "widgets/guard.h"
#include "widgets/instances.h"
#include "widgets/listgrid.h"
#include "widgets/uiservices.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// Set by main before any benchmark runs and deleted there; page() dereferences it unchecked.
TFrm_shopmanage *window = nullptr;
QString goodsCode;
// openSql is recorded from the page itself, saveSql from statements written out in main.
QStringList openSql, saveSql;
// Bare timings gathered during the page's own benchmarks, under "open" and "save"; main compares
// their medians with the page's.
QMap<QString, QList<double>> bareSeconds;

SalesPage &page() { return *SalesPage::of(*window); }

// The page as the toolbar button opens it from the navigation page, painted.
void openPage()
{
    // The grid is passed as a callable, so page() is looked up when it is called and not before
    // the page is opened.
    beside::openFromNavigation(*window, QStringLiteral("SBXschClick"), [] { return page().list().grid(); });
}

void fillEntry()
{
    // The same line as the bare insert in main: 2 at 3.5 with discount rate 1 makes 7, and 5 paid
    // leaves 2 owed.
    const Ui::SalesEntry &e = page().entry().form();
    e.Edit_productNumber->setEditText(goodsCode);
    e.CEdit_productmoney->setText(QStringLiteral("3.5"));
    e.CEdit_productcount->setText(QStringLiteral("2"));
    e.Edzk->setText(QStringLiteral("1"));
    e.CEdit_sumhj->setText(QStringLiteral("5"));
}

void OpenPage(benchmark::State &state)
{
    QList<double> &bare = bareSeconds[QStringLiteral("open")];
    for (auto _ : state)
        beside::iteration(state, openPage, openSql, bare);
}

void SaveLine(benchmark::State &state)
{
    openPage();
    QList<double> &bare = bareSeconds[QStringLiteral("save")];
    for (auto _ : state) {
        // Filled in anew for each line and outside the callable, so typing the entry is not part
        // of the measured save.
        fillEntry();
        beside::iteration(
            state,
            [] {
                // click() runs directly connected handlers before it returns, and grab() then
                // renders the grid, so the refreshed list is painted within the measured step.
                page().form().cButton_in->click();
                benchmark::DoNotOptimize(page().list().grid()->grab());
            },
            saveSql, bare);
    }
}

bool scaled = false;

}

int main(int argc, char **argv)
{
    // Must be set before the application object is built, since Qt picks its platform plugin
    // there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    GuardedApplication app(argc, argv);
    goods::registerPurchasingWindows();
    sales::registerSalesPage();
    QuietUi closing;
    ui::setServices(&closing);

    // Declared before the shop is opened and destroyed when main returns, after db::close() has
    // released the database file in it.
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/salespage-bench-XXXXXX"));
    const shopgen::Shop shop = shopgen::generate(dir.filePath(QStringLiteral("large")), shopgen::Sizes());
    scaled = shop.scaled;
    std::printf("shop generated in %.1f s\n", shop.seconds);
    // The connection is closed before the program folder and the database are switched to the
    // generated shop.
    db::close();
    ProgramFolder::setPath(shop.folder);
    db::open(shop.databasePath);
    {
        IniFile ini;
        // Keeps the reminders window from opening at the login; it has to be written before the
        // main window is created.
        ini.writeBool(QStringLiteral("Sys"), QStringLiteral("QDTX"), false);
        ini.sync();
        QSqlQuery q = db::exec(QStringLiteral("SELECT 商品编码 FROM spxx ORDER BY ID LIMIT 1"));
        if (q.next())
            goodsCode = q.value(0).toString();
    }

    window = beside::showMainWindow();
    openSql = beside::statementsOf(openPage);
    std::printf("%d sales lines listed\n", page().list().grid()->rowCount());
    // The bare save: the customer check, the insert and commit, the list's recount.
    saveSql = beside::statementsOf([] {
        db::Transaction tx;
        db::scalar(QStringLiteral("SELECT 1 FROM KhGHS WHERE Peocode = '' AND Peotype = '1'"));
        // The SELECT copies the goods' descriptive columns, and LIMIT 1 keeps it to one line even
        // if the code occurs twice. An unknown code would insert nothing.
        db::exec(QStringLiteral("INSERT INTO ypck (商品大类, 商品名称, 商品规格, 商品编码, 出库单价, 出库数量, 合计, 已付金额, 欠款金额, "
                                "出库人, 出库日期, 客户, 备注, 折扣率, 折后单价, 是否出库) SELECT 商品大类, 商品名称, 商品规格, 商品编码, "
                                "3.5, 2, 7, 5, 2, '超级用户', '2026-12-12', '', '', 1, 3.5, 1 FROM spxx WHERE 商品编码 = ? LIMIT 1"),
                 {goodsCode});
        tx.commit();
        // Runs after the commit, so the new line is counted; as an aggregate over the sales table,
        // its cost grows with the history.
        db::scalar(QStringLiteral("SELECT count(*), sum(出库数量), sum(合计), sum(已付金额), sum(欠款金额) FROM ypck WHERE 出库数量 >= 0"));
    });

    // With manual time the library reports what each iteration sets, so the bare run in the same
    // loop can be kept apart. The name is also the key under which the median is looked up below.
    benchmark::RegisterBenchmark("SalesPage/open all", OpenPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(7)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("SalesPage/line saved", SaveLine)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // The window goes first, because its lists can hold statements on the connection closed last.
    delete window;
    window = nullptr;
    instances::reset();
    ui::setServices(nullptr);
    db::close();

    const auto median = [&](const char *name) { return reporter.medians.value(QString::fromUtf8(name)); };
    bool ok = true;
    // A benchmark left out by a command-line filter has no median and is skipped instead of
    // failing the run. Only the ratio is limited: 300 ms against 220 ms bare gives about 1.36,
    // within 1.5.
    if (reporter.medians.contains(QStringLiteral("SalesPage/open all")))
        ok &= beside::check("page open, 全部记录", median("SalesPage/open all"), beside::median(bareSeconds.value(QStringLiteral("open"))), 0, 1.5,
                            scaled);
    if (reporter.medians.contains(QStringLiteral("SalesPage/line saved")))
        ok &= beside::check("line saved", median("SalesPage/line saved"), beside::median(bareSeconds.value(QStringLiteral("save"))), 0, 1.5, scaled);
    return ok ? 0 : 1;
}
