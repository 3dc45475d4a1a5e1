// Whole purchase bills on the ten-year shop: the goods lookup shown with the stock of every
// goods item (as if the bill being entered were committed) beside the grouped statements that
// give it, stepped bare; each keystroke of its live search; and a 200-line bill committed
// beside the same statements stepped bare in one transaction.
// Limits: the showing below 200 ms and within 1.5 times its statements; a keystroke below 30
// ms; the commit within 1.5 times its statements.
#include "goods/FindCode.h"
#include "goods/batchbill.h"
#include "platform/database.h"
#include "platform/settings.h"
#include "support/baresql.h"
#include "support/medians.h"
#include "support/quietui.h"
#include "support/shopgen.h"
#include "ui_FindCode.h"
#include "widgets/guard.h"
#include "widgets/instances.h"
#include "widgets/uiservices.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// The pointer borrows a local of main, which sets it before staging any bill; nothing may use it
// once main has returned.
const shopgen::Shop *shop = nullptr;
TFrm_findcode *lookup = nullptr;
QStringList showingSql; // the grouped statements of one showing
int billCounter = 0;

// Hiding at the end makes the next call a real showing again. The events are processed in between
// so that the work a show puts off, such as painting, falls within the measured time.
void showLookup()
{
    lookup->show();
    QApplication::processEvents();
    lookup->hide();
}

void LookupShown(benchmark::State &state)
{
    for (auto _ : state)
        showLookup();
}

void LookupStatementsBare(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(baresql::step(showingSql));
}

// One keystroke of a search typed letter by letter and taken back, the list painted.
QStringList strokes;
// Kept outside the function because each repetition calls Keystroke anew with one iteration. The
// strokes only work in sequence, each starting from the text the one before left in the box.
qsizetype nextStroke = 0;
void Keystroke(benchmark::State &state)
{
    const QString text = strokes[nextStroke];
    nextStroke = (nextStroke + 1) % strokes.size();
    QLineEdit *box = lookup->form().Edbh;
    for (auto _ : state) {
        // A longer target text means its last letter is typed, anything else means one letter is
        // taken back: from "ab" to "abc" sends "c", from "abc" to "ab" sends Backspace.
        if (text.size() > box->text().size()) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, text.right(1));
            QApplication::sendEvent(box, &key);
        } else {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
            QApplication::sendEvent(box, &key);
        }
        // Still inside the timed loop, so the repainting that the key caused counts as part of the
        // keystroke.
        QApplication::processEvents();
    }
    // A stroke that went astray would leave the following ones starting from the wrong text, so
    // the run reports an error instead of a meaningless time.
    if (box->text() != text)
        state.SkipWithError("the search box did not follow the keystrokes");
}

// A new bill of 200 staged lines, its number and lines.
batchbill::Bill stageBill()
{
    batchbill::Bill bill;
    // The counter gives each bill its own number, BENCH000001, BENCH000002 and so on, so the lines
    // read back by number below are this bill's alone.
    bill.number = QStringLiteral("BENCH%1").arg(++billCounter, 6, 10, QLatin1Char('0'));
    bill.supplier = shop->suppliers.value(0);
    // The 200 lines of 100 add up to 20,000, so 5000 covers a quarter of the bill and agrees with
    // the partly paid mark.
    bill.paid = 5000;
    bill.partlyPaid = true;
    // One transaction spans the 200 stagings, so they do not each pay for a commit of their own.
    db::Transaction tx;
    for (int i = 0; i < 200; ++i) {
        const stock::GoodsKey &g = shop->goods[(i * 37) % shop->goods.size()];
        batchbill::Line l;
        l.category = g.category;
        l.name = g.name;
        l.spec = g.spec;
        l.code = g.code;
        l.date = QStringLiteral("2026-12-12");
        l.quantity = 2;
        l.price = 50;
        l.total = 100;
        l.paid = 100;
        l.bill = bill.number;
        batchbill::stageLine(l);
    }
    tx.commit();
    // The lines are read back instead of kept from the loop because the bare replay needs the ids
    // they have as stored lines.
    bill.lines = batchbill::stagedLines(bill.number, false);
    return bill;
}

void Commit(benchmark::State &state)
{
    for (auto _ : state) {
        // A bill can be committed only after it is staged, so each iteration prepares a fresh one
        // with the clock stopped.
        state.PauseTiming();
        const batchbill::Bill bill = stageBill();
        state.ResumeTiming();
        batchbill::commit(bill);
    }
}

// The statements one commit ran, recorded once; replayed on a fresh bill with its own
// number and line ids written in.
QStringList commitSql;
QString recordedNumber;
QList<qint64> recordedIds;

void CommitStatementsBare(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const batchbill::Bill bill = stageBill();
        QStringList sql;
        qsizetype line = 0;
        // Taken by value, since the texts are rewritten for this bill while the recording has to
        // stay intact for the next one.
        for (QString s : commitSql) {
            s.replace(recordedNumber, bill.number);
            static const QRegularExpression id(QStringLiteral("WHERE ID = (\\d+)"));
            if (s.contains(id) && line < bill.lines.size())
                s.replace(id, QStringLiteral("WHERE ID = %1").arg(bill.lines[line++].id));
            sql << s;
        }
        state.ResumeTiming();
        baresql::step(sql);
    }
}

}

int main(int argc, char **argv)
{
    // Has to be set before the application object exists, because Qt picks its platform plugin
    // when that is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    GuardedApplication app(argc, argv);
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/batchbill-bench-XXXXXX"));
    const shopgen::Shop generated = shopgen::generate(dir.filePath(QStringLiteral("shop")));
    shop = &generated;
    std::printf("shop generated in %.1f s\n", generated.seconds);

    QuietUi quiet;
    ui::setServices(&quiet);
    {
        // The block ends the life of the ini object, so the setting is written and synced before
        // the lookup is created.
        IniFile ini;
        ini.writeBool(QStringLiteral("Sys"), QStringLiteral("xskcs"), true);
        ini.sync();
    }
    lookup = &instances::get<TFrm_findcode>();
    // Differs from every number stageBill makes, so the lookup's own bill is never one of the
    // staged ones.
    lookup->BillNo = QStringLiteral("BENCHLOOKUP");
    lookup->resize(900, 600);
    {
        baresql::Recorder recorder;
        showLookup();
        // Only reading statements are kept for the replay. Leading blanks and letter case do not
        // matter to the test, and statements that mention findcodestock are left out.
        for (const QString &s : recorder.statements())
            if (s.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) && !s.contains(QLatin1String("findcodestock")))
                showingSql << s;
    }
    {
        // Staging comes before the recorder starts, so that commitSql holds the statements of the
        // commit and none of those that stored the lines.
        const batchbill::Bill bill = stageBill();
        recordedNumber = bill.number;
        baresql::Recorder recorder;
        batchbill::commit(bill);
        commitSql = recorder.statements();
    }
    // The keystrokes of a search in a shown lookup.
    lookup->show();
    QApplication::processEvents();
    const QString word = shop->goods[shop->goods.size() / 3].name.left(4);
    // A word "abcd" gives eight strokes: a, ab, abc, abcd, abc, ab, a and the empty text. The
    // cycle ends where it began, so it can be repeated without resetting the box.
    for (int i = 1; i <= word.size(); ++i)
        strokes << word.left(i);
    for (int i = word.size() - 1; i >= 0; --i)
        strokes << word.left(i);

    // One iteration per repetition yields ten separate samples for the median, and keeps the
    // library from choosing an iteration count itself.
    benchmark::RegisterBenchmark("BatchBill/lookup shown", LookupShown)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(10);
    benchmark::RegisterBenchmark("BatchBill/lookup statements bare", LookupStatementsBare)
        ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(10);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Without this the second run below would repeat the two lookup benchmarks.
    benchmark::ClearRegisteredBenchmarks();

    // The showings above left the lookup hidden. It is shown again and its events handled here, so
    // the first keystroke does not pay for that.
    lookup->show();
    QApplication::processEvents();
    // Three full cycles of the strokes, 24 repetitions for a four-letter word, so typing and
    // taking back weigh equally in the median.
    benchmark::RegisterBenchmark("BatchBill/keystroke", Keystroke)
        ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(int(strokes.size()) * 3);
    benchmark::RegisterBenchmark("BatchBill/commit 200 lines", Commit)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(10);
    benchmark::RegisterBenchmark("BatchBill/commit statements bare", CommitStatementsBare)
        ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(10);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    lookup->hide();
    // The windows go first, then the services pointer is cleared while quiet still exists, and the
    // database is closed before the temporary folder is removed at the end of main.
    instances::reset();
    ui::setServices(nullptr);
    db::close();

    // The library appends "/iterations:1" to the name of a benchmark with a fixed count, so the
    // registered name alone would find nothing.
    const auto median = [&](const char *name) {
        return reporter.medians.value(QString::fromUtf8(name) + QStringLiteral("/iterations:1"));
    };
    const double shown = median("BatchBill/lookup shown"), shownBare = median("BatchBill/lookup statements bare");
    const double key = median("BatchBill/keystroke");
    const double commit = median("BatchBill/commit 200 lines"), commitBare = median("BatchBill/commit statements bare");
    // A benchmark that did not run, for instance because of a filter on the command line, has
    // median 0. The run then fails here, before any division by it.
    if (shown <= 0 || shownBare <= 0 || key <= 0 || commit <= 0 || commitBare <= 0)
        return 1;
    const bool checked = !generated.scaled;
    // Medians are in seconds. A showing of 0.150 beside 0.110 bare has ratio 1.36 and passes;
    // beside 0.090 it has 1.67 and fails. A scaled shop is printed but not judged.
    const bool ok = !checked || (shown < 0.200 && shown / shownBare < 1.5 && key < 0.030 && commit / commitBare < 1.5);
    std::printf("lookup shown %.1f ms (bare %.1f ms, ratio %.2f; limits 200 ms, 1.5)   keystroke %.2f ms (limit 30 ms)\n"
                "commit of 200 lines %.2f ms (bare %.2f ms, ratio %.2f; limit 1.5)   %s\n",
                shown * 1e3, shownBare * 1e3, shown / shownBare, key * 1e3, commit * 1e3, commitBare * 1e3, commit / commitBare,
                !checked ? "not checked" : ok ? "ok" : "TOO SLOW");
    return ok ? 0 : 1;
}
