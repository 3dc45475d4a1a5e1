// Today's reminders window opened at start on a shop of 50,000 members (the lapsed-customer
// list: first screenful, count), beside its statements stepped bare (below 100 ms, ratio below
// 1.5); and "全部选中" of the mass SMS window over the 50,000 members (below 200 ms).
#include "core/schema.h"
#include "messaging/UQFDX.h"
#include "messaging/Utx.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/dbfile.h"
#include "platform/programfolder.h"
#include "widgets/guard.h"
#include "widgets/instances.h"
#include "widgets/uiservices.h"
#include "ui_UQFDX.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "support/baresql.h"
#include "support/medians.h"
#include <cstdio>

namespace {

// Answers each dialog service at once, so no run waits for a user: questions get no, file choosers
// return an empty name, and a modal dialog counts as accepted without being run.
class ClosingUi : public ui::Services {
public:
    void message(QWidget *, const QString &, const QString &) override {}
    bool question(QWidget *, const QString &, const QString &) override { return false; }
    int runModal(QDialog &) override { return QDialog::Accepted; }
    QString openFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    bool choosePrinter(QWidget *, QPrinter &) override { return false; }
};

constexpr int Members = 50000;

void fillShop()
{
    // One transaction holds all the inserts; otherwise each of the 50,000 rows would be committed
    // on its own.
    db::Transaction tx;
    for (int i = 0; i < Members; ++i) {
        // Members 0, 10, 20 and so on, 5,000 in all, have a null last purchase. The others get a
        // random day from a span of 3,900 days that ends in September 2026, before the date main
        // gives the clock.
        const QVariant lastBuy = i % 10 == 0 ? QVariant()
                                             : QVariant(QDate(2016, 1, 1).addDays(Random::bounded(3900)).toString(QStringLiteral("yyyy-MM-dd")));
        // Codes run from 100000 to 149999 without repeats, but phone numbers wrap at 45,000:
        // member 45007 gets 13900000007, the same as member 7. The list so holds 5,000 repeated
        // numbers.
        db::exec(QStringLiteral("INSERT INTO HYXX (PeoHYcode, PeoHYname, PeoHYiscsrq, PeoHYcsrq, Peomobil, Peolastxfrq, PeoHYJRRQ) "
                                "VALUES (?, ?, 1, ?, ?, ?, '2016-01-01')"),
                 {QStringLiteral("%1").arg(100000 + i), QStringLiteral("会员%1").arg(i),
                  QDate(1970, 1, 1).addDays(Random::bounded(15000)).toString(QStringLiteral("yyyy-MM-dd")),
                  QStringLiteral("139%1").arg(i % 45000, 8, 10, QLatin1Char('0')), lastBuy});
    }
    tx.commit();
}

QStringList openSql;
QStringList selectAllSql;

void OpenAtStart(benchmark::State &state)
{
    for (auto _ : state)
        instances::get<TFrmTX>().showAtStart();
}

// Replays only the SQL that main recorded from one opening, so the ratio to OpenAtStart shows what
// the window adds to its statements.
void OpenAtStartBare(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(baresql::step(openSql));
}

void SelectAll(benchmark::State &state)
{
    // Shown, so that the phone list's layout and painting count too.
    TFrmQFDX &w = instances::get<TFrmQFDX>();
    w.show();
    // Handles the first show's events before the loop, so they are not charged to the first
    // iteration.
    QApplication::processEvents();
    for (auto _ : state) {
        // The button toggles and its caption tells the state. Clearing an existing selection with
        // timing paused keeps every measured click a selecting one; otherwise every second click
        // would measure the clearing.
        state.PauseTiming();
        if (w.form().btnqbhq->text() != QStringLiteral("全部选中")) {
            w.btnqbhqClick(); // 取消全部
            QApplication::processEvents();
        }
        state.ResumeTiming();
        w.btnqbhqClick();
        QApplication::processEvents();
    }
    w.hide();
}

// A benchmark that did not run has a median of 0 and fails through seconds > 0. A maxRatio of 0
// turns the ratio test off. Example: 90 ms against 50 ms bare is under a 100 ms limit, but its
// ratio of 1.8 fails a maximum of 1.5.
bool check(const char *what, double seconds, double bare, double limit, double maxRatio)
{
    const double ratio = bare > 0 ? seconds / bare : 0;
    const bool ok = seconds > 0 && seconds < limit && (maxRatio == 0 || ratio < maxRatio);
    std::printf("%-34s %9.3f ms   bare statements %9.3f ms   ratio %.3f   (limits %.0f ms%s) %s\n", what, seconds * 1e3,
                bare * 1e3, ratio, limit * 1e3, maxRatio > 0 ? qPrintable(QStringLiteral(", ratio %1").arg(maxRatio)) : "",
                ok ? "ok" : "TOO SLOW");
    return ok;
}

}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    GuardedApplication app(argc, argv);
    QTemporaryDir dir;
    ProgramFolder::setPath(dir.path());
    // A fixed today keeps the date-dependent reminders from shifting with the day of the run.
    Clock::setNow(QDateTime(QDate(2026, 12, 12), QTime(8, 0)));
    dbfile::EnsureDatabaseFile();
    dbfile::RestoreDatabaseHeader(dbfile::databasePath());
    db::open(dbfile::databasePath());
    schema::CreateSchema();
    fillShop();
    ClosingUi closing;
    ui::setServices(&closing);

    {
        // The recorder lives only in this block, so it is gone before anything is timed.
        baresql::Recorder recorder;
        instances::get<TFrmTX>().showAtStart();
        openSql = recorder.statements();
    }
    instances::get<TFrmQFDX>().FormShow();

    benchmark::RegisterBenchmark("Reminders/open at start", OpenAtStart)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("Reminders/open at start bare", OpenAtStartBare)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("MassSms/select all", SelectAll)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // Windows go before the services and the connection they may still use; the services pointer
    // is cleared while closing still exists.
    instances::reset();
    ui::setServices(nullptr);
    db::close();
    const auto median = [&](const char *name) { return reporter.medians.value(QString::fromUtf8(name)); };
    bool ok = true;
    ok &= check("today's reminders, 50,000 members", median("Reminders/open at start"), median("Reminders/open at start bare"), 0.1, 1.5);
    // No bare counterpart here, so only the 200 ms limit decides.
    ok &= check("全部选中, 50,000 members", median("MassSms/select all"), 0, 0.2, 0);
    return ok ? 0 : 1;
}
