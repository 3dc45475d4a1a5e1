// One scanned line at the checkout over a ten-year shop history, beside the same statements
// stepped bare on the program's own connection in the same run:
// - through the checkout's modules, in the order the form calls them: the goods looked up by
//   code and spec, the stock checked with selling beyond stock refused, the line stored
//   pending, the bill's total and stock read again, the line's points counted;
// - through the checkout form itself: the code put into its code box and Enter, so that the
//   list, the totals, the labels and the entry boxes follow as well.
// Every side stores one line and so pays one commit with its fsync; that commit is measured
// alone too. Limits: each within 5 ms plus the commit alone; the modules at most 1.5 times
// the bare statements (the form's ratio, which counts the widgets' own work, is shown).
#include "support/baresql.h"
#include "support/medians.h"
#include "support/shopgen.h"
#include "checkout/checkoutgoods.h"
#include "checkout/checkoutlines.h"
#include "checkout/hyxfglxx.h"
#include "checkout/points.h"
#include "goods/stock.h"
#include "platform/database.h"
#include "ui_hyxfglxx.h"
#include "widgets/guard.h"
#include "widgets/uiservices.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <random>
#include <stdexcept>

namespace {

// No dialog may come up while the line is entered: any message is a failure of the run.
class NoDialogs : public ui::Services {
public:
    void message(QWidget *, const QString &text, const QString &) override { fail(text); }
    bool question(QWidget *, const QString &text, const QString &) override { fail(text); return false; }
    int runModal(QDialog &) override { fail(QStringLiteral("a dialog")); return 0; }
    QString openFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    bool choosePrinter(QWidget *, QPrinter &) override { return false; }

private:
    [[noreturn]] static void fail(const QString &text) { throw std::runtime_error("shown: " + text.toStdString()); }
};

TFrmhyxfglxx *form = nullptr;
QStringList codes;               // goods of one spec with stock, scanned in turn
QList<QStringList> lineSql;      // the statements each of those scans ran
QList<QStringList> moduleSql;    // the statements each line added through the modules ran
QStringList commitSql;           // the line's insert alone (one statement, its own commit)
qint64 lastHistoryId = 0;        // lines above this one are the benchmark's own

void scan(const QString &code)
{
    QLineEdit *box = form->form().poscode->lineEdit();
    box->setText(code);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(box, &enter);
}

// A line added as the form adds it, without the form.
points::BillPoints billPoints;
const points::PointsRules rules;

void addThroughModules(const QString &code)
{
    const QString bill = form->billNumber();
    const QList<checkoutgoods::GoodsRow> rows = checkoutgoods::goodsByCode(code);
    const QString spec = rows.value(0).spec;
    const std::optional<checkoutgoods::GoodsRow> row = checkoutgoods::goodsByCodeAndSpec(code, spec);
    const std::optional<double> stockNow = stock::CheckoutStock(code, spec, bill);
    checkoutlines::Entry e;
    e.code = code;
    e.spec = spec;
    e.quantity = QStringLiteral("1");
    e.listPrice = row->salePrice;
    e.discount = QStringLiteral("1");
    e.discounted = checkoutgoods::discountedPrice(e.listPrice, e.discount).discounted;
    e.handler = QStringLiteral("超级用户");
    e.date = QDate::currentDate();
    e.card = form->form().Lhykh->text();
    e.billNumber = bill;
    if (checkoutlines::addStockRefusal(stockNow ? QString::number(*stockNow) : QString(), e.quantity))
        throw std::runtime_error("refused for stock");
    const std::optional<checkoutlines::Goods> goods = checkoutlines::catalogueGoods(code, spec);
    if (!goods || checkoutlines::entryRefusal(e, checkoutlines::Mode::Sale))
        throw std::runtime_error("refused");
    const checkoutlines::Line line = checkoutlines::makeLine(e, *goods, checkoutlines::Mode::Sale);
    checkoutlines::insertLine(line);
    benchmark::DoNotOptimize(checkoutlines::billTotal(bill));
    benchmark::DoNotOptimize(stock::CheckoutStock(code, spec, bill));
    points::AddLinePoints(billPoints, {line.code, line.spec, line.quantity, line.total}, false, rules);
}

// The bill emptied again, and the list with it, outside the time measured.
void clearBill()
{
    db::exec(QStringLiteral("DELETE FROM ypck WHERE ID > ?"), {lastHistoryId});
    form->lineGrid().reload();
    QApplication::processEvents(); // what the event loop does between two scans
}

QMap<QString, QList<double>> bareSeconds;
QList<double> commitSeconds;

// The goods pages a line reads are in the engine's cache for whichever side runs second, so
// the sides take turns at going first. Each side starts from an empty bill just written (the
// first line after a deletion costs more than the next), so each pays the same.
template <typename Work>
void besideBare(benchmark::State &state, const char *name, Work work, const QList<QStringList> &bare)
{
    QList<double> &kept = bareSeconds[QString::fromUtf8(name)];
    qsizetype i = 0;
    bool bareFirst = false;
    const auto stepBare = [&] {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(baresql::step(bare[i]));
        kept << timer.nsecsElapsed() / 1e9;
        clearBill();
    };
    for (auto _ : state) {
        if (bareFirst)
            stepBare();
        QElapsedTimer timer;
        timer.start();
        work(codes[i]);
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        clearBill();
        if (!bareFirst)
            stepBare();
        timer.restart();
        benchmark::DoNotOptimize(baresql::step(commitSql));
        commitSeconds << timer.nsecsElapsed() / 1e9;
        clearBill();
        i = (i + 1) % codes.size();
        bareFirst = !bareFirst;
    }
}

void ModuleLine(benchmark::State &state) { besideBare(state, "modules", addThroughModules, moduleSql); }
void FormLine(benchmark::State &state) { besideBare(state, "form", scan, lineSql); }

double medianOf(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    GuardedApplication app(argc, argv);
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/checkoutline-bench-XXXXXX"));
    dir.setAutoRemove(!qEnvironmentVariableIsSet("SHOPGEN_KEEP"));
    const shopgen::Shop shop = shopgen::generate(dir.filePath(QStringLiteral("shop")));
    std::printf("shop generated in %.1f s\n", shop.seconds);
    NoDialogs dialogs;
    ui::setServices(&dialogs);
    lastHistoryId = db::scalar(QStringLiteral("SELECT max(ID) FROM ypck")).toLongLong();

    // Goods with one spec under their code and stock on hand, picked at random.
    std::mt19937 rng(11);
    while (codes.size() < 200) {
        const stock::GoodsKey &g = shop.goods[std::uniform_int_distribution<qsizetype>(0, shop.goods.size() - 1)(rng)];
        if (db::scalar(QStringLiteral("SELECT count(*) FROM spxx WHERE 商品编码 = ?"), {g.code}).toInt() != 1)
            continue;
        if (stock::CheckoutStock(g.code, g.spec, QString()).value_or(0) >= 2 && !codes.contains(g.code))
            codes << g.code;
    }

    // The checkout form as the consumption window opens it for a member's sale.
    TFrmhyxfglxx checkout;
    form = &checkout;
    const auto &f = checkout.form();
    checkout.SalesMode = 1;
    checkout.NoNegativeStock = true;
    checkout.OperatorName = QStringLiteral("超级用户");
    const QString card = shop.memberCards.first();
    f.Lhykh->setText(card);
    f.lhydj->setText(db::scalar(QStringLiteral("SELECT PeoHYdj FROM HYXX WHERE PeoHYcode = ?"), {card}).toString());
    f.lblhyzk->setText(QStringLiteral("1"));
    f.EDZK->setText(QStringLiteral("1"));
    f.possl->setText(QStringLiteral("1"));
    f.cEdit_Date->setDate(QDate::currentDate());
    checkout.show();
    QApplication::processEvents();

    for (const QString &code : codes) {
        baresql::Recorder recorder;
        scan(code);
        lineSql << recorder.statements();
        clearBill();
    }
    for (const QString &code : codes) {
        baresql::Recorder recorder;
        addThroughModules(code);
        moduleSql << recorder.statements();
        clearBill();
    }
    for (const QString &sql : lineSql.first())
        if (sql.startsWith(QStringLiteral("INSERT"), Qt::CaseInsensitive))
            commitSql << sql;
    if (commitSql.size() != 1 || checkout.lineGrid().rowCount() != 0)
        throw std::runtime_error("a scan did not store exactly one line");
    std::printf("%lld statements a scanned line\n", static_cast<long long>(lineSql.first().size()));

    benchmark::RegisterBenchmark("Checkout/line through the modules", ModuleLine)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(7)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("Checkout/line scanned in the form", FormLine)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(7)->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double commit = medianOf(commitSeconds);
    const double limit = 5e-3 + commit;
    bool ok = true;
    const auto check = [&](const char *what, const char *benchmarkName, const char *bareName, double maxRatio) {
        const QString name = QString::fromUtf8(benchmarkName);
        if (!reporter.medians.contains(name))
            return;
        const double seconds = reporter.medians.value(name);
        const double bare = medianOf(bareSeconds.value(QString::fromUtf8(bareName)));
        const double ratio = bare > 0 ? seconds / bare : 0;
        const bool good = shop.scaled || (seconds < limit && (maxRatio == 0 || ratio < maxRatio));
        ok &= good;
        std::printf("%-24s %8.3f ms   bare statements %8.3f ms   ratio %.3f   commit alone %.3f ms   (limits %.3f ms%s) %s\n",
                    what, seconds * 1e3, bare * 1e3, ratio, commit * 1e3, limit * 1e3, maxRatio > 0 ? ", ratio 1.5" : "",
                    shop.scaled ? "not checked" : good ? "ok" : "TOO SLOW");
    };
    check("line through the modules", "Checkout/line through the modules", "modules", 1.5);
    check("line scanned in the form", "Checkout/line scanned in the form", "form", 0);
    ui::setServices(nullptr);
    return ok ? 0 : 1;
}
