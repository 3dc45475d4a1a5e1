// The purchase page and the main window over a ten-year shop, each beside its bare
// counterpart in the same run: the page opened on "全部记录" over 200,000 purchase lines
// (below 100 ms and at most 1.5 times the same statements stepped bare), one line saved
// through the page with the list on "全部记录" (at most 20 ms above its bare insert and
// commit), and the login until the main window is shown, for a shop of about 2 MB and for
// the large history (the ratio of the two below 1.3: the main window reads no list it does
// not show).
#include "checkout/registration_consumption.h"
#include "core/tillwick.h"
#include "goods/purchaseentry.h"
#include "goods/purchaselist.h"
#include "goods/purchasepage.h"
#include "goods/registration_catalogue.h"
#include "goods/registration_purchasing.h"
#include "members/registration_members.h"
#include "messaging/Utx.h"
#include "platform/database.h"
#include "platform/programfolder.h"
#include "platform/settings.h"
#include "support/baresql.h"
#include "support/beside.h"
#include "support/medians.h"
#include "support/quietui.h"
#include "support/shopgen.h"
#include "ui_purchaseentry.h"
#include "ui_purchasepage.h"
#include "widgets/guard.h"
#include "widgets/instances.h"
#include "widgets/listgrid.h"
#include "widgets/uiservices.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

struct Opened {
    QString folder, database;
};
Opened smallShop, largeShop;

void use(const Opened &shop)
{
    db::close();
    ProgramFolder::setPath(shop.folder);
    db::open(shop.database);
}

TFrm_shopmanage *window = nullptr;
stock::GoodsKey savedGoods;
QStringList openSql, saveSql;
QMap<QString, QList<double>> bareSeconds;

PurchasePage &page() { return *PurchasePage::of(*window); }

// The page as the toolbar button opens it from the navigation page, painted.
void openPage()
{
    beside::openFromNavigation(*window, QStringLiteral("SBCgjhClick"), [] { return page().list().grid(); });
}

void fillEntry()
{
    const Ui::PurchaseEntry &e = page().entry().form();
    e.Com_number->setEditText(savedGoods.code);
    e.Edit_productcount->setText(QStringLiteral("2"));
    e.Edit_productmoney->setText(QStringLiteral("3.5"));
    e.Edit_sumYF->setText(QStringLiteral("5"));
}

// F5 on the page: the line stored, brought into the list with its footer, painted.
void saveLine()
{
    page().form().Button_in->click();
    benchmark::DoNotOptimize(page().list().grid()->grab());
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
    for (auto _ : state) {
        fillEntry();
        QElapsedTimer timer;
        timer.start();
        saveLine();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
}

// Apart from the page: a line inserted bare would change the list behind the page's back.
void SaveLineBare(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(baresql::step(saveSql));
}

// From the login to the main window shown with its show handler run.
void LoginUntilShown(benchmark::State &state, const Opened *shop)
{
    if (window) {
        // The page's window goes first: its lists hold statements on the connection.
        delete window;
        window = nullptr;
        instances::reset();
    }
    use(*shop);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto w = std::make_unique<TFrm_shopmanage>(QStringLiteral("超级用户"));
        w->Timer1->stop();
        w->show();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        w->Timer1->stop();
        w.reset();
        instances::reset();
    }
}

bool scaled = false;

Opened generate(const QTemporaryDir &dir, const QString &name, const shopgen::Sizes &sizes)
{
    const shopgen::Shop shop = shopgen::generate(dir.filePath(name), sizes);
    scaled = scaled || shop.scaled;
    std::printf("%s shop generated in %.1f s (%.1f MB)\n", qPrintable(name), shop.seconds,
                (QFileInfo(shop.databasePath).size() + QFileInfo(shop.databasePath + QStringLiteral("-wal")).size()) / 1048576.0);
    // The page opens on "全部记录"; no reminders window at the login.
    IniFile ini;
    ini.writeInteger(QStringLiteral("Sys"), QStringLiteral("CGJHJL"), 0);
    ini.writeBool(QStringLiteral("Sys"), QStringLiteral("QDTX"), false);
    ini.sync();
    return {shop.folder, shop.databasePath};
}

}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    GuardedApplication app(argc, argv);
    messaging::registerWindows();
    goods::registerCatalogueWindows();
    goods::registerPurchasingWindows();
    members::registerMemberWindows();
    checkout::registerConsumptionWindows();
    QuietUi closing;
    ui::setServices(&closing);

    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/purchasepage-bench-XXXXXX"));
    shopgen::Sizes small;
    small.goods = 200;
    small.purchaseLines = 2000;
    small.salesLines = 4000;
    small.gifts = 200;
    small.members = 300;
    small.suppliers = 20;
    smallShop = generate(dir, QStringLiteral("small"), small);
    shopgen::Sizes large;
    large.salesLines = 200000; // the purchase lines are what the page lists
    largeShop = generate(dir, QStringLiteral("large"), large);
    {
        // The goods of the saved lines: the first of the catalogue.
        QSqlQuery q = db::exec(QStringLiteral("SELECT 商品编码 FROM spxx ORDER BY ID LIMIT 1"));
        if (q.next())
            savedGoods.code = q.value(0).toString();
    }

    window = beside::showMainWindow();
    openSql = beside::statementsOf(openPage);
    std::printf("%d purchase lines listed\n", page().list().grid()->rowCount());
    saveSql = beside::statementsOf([] {
        db::Transaction tx;
        db::exec(QStringLiteral("INSERT INTO ypRk (商品大类, 商品名称, 商品规格, 商品编码, 入库单价, 入库数量, 合计, 已付金额, 欠款金额, "
                                "供货商, 入库人, 入库日期, 备注) SELECT 商品大类, 商品名称, 商品规格, 商品编码, 3.5, 2, 7, 5, 2, '', "
                                "'超级用户', '2026-12-12', '' FROM spxx WHERE 商品编码 = ? LIMIT 1"),
                 {savedGoods.code});
        tx.commit();
    });

    benchmark::RegisterBenchmark("PurchasePage/open all", OpenPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(7)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("PurchasePage/line saved", SaveLine)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("PurchasePage/line saved bare", SaveLineBare)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("Login/2MB", LoginUntilShown, &smallShop)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("Login/large", LoginUntilShown, &largeShop)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    delete window;
    window = nullptr;
    instances::reset();
    ui::setServices(nullptr);
    db::close();

    const auto median = [&](const char *name) { return reporter.medians.value(QString::fromUtf8(name)); };
    bool ok = true;
    if (reporter.medians.contains(QStringLiteral("PurchasePage/open all")))
        ok &= beside::check("page open, 全部记录", median("PurchasePage/open all"), beside::median(bareSeconds.value(QStringLiteral("open"))), 0.1,
                            1.5, scaled);
    if (reporter.medians.contains(QStringLiteral("PurchasePage/line saved"))) {
        const double bare = median("PurchasePage/line saved bare");
        ok &= beside::check("line saved (above bare)", median("PurchasePage/line saved") - bare, bare, 0.02, 0, scaled);
    }
    if (reporter.medians.contains(QStringLiteral("Login/2MB")) && reporter.medians.contains(QStringLiteral("Login/large"))) {
        const double a = median("Login/2MB"), b = median("Login/large");
        const bool fits = scaled || b / a < 1.3;
        std::printf("login until shown: 2 MB %.3f ms, large %.3f ms, ratio %.3f (below 1.3) %s\n", a * 1e3, b * 1e3, b / a,
                    scaled ? "not checked" : fits ? "ok" : "TOO SLOW");
        ok &= fits;
    }
    return ok ? 0 : 1;
}
