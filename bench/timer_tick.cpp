// One tick of the main window's timer (the operator's row, the status bar, the due
// reminders) in a shop with 10,000 reminders and 50,000 members: it runs every second on the
// counter computer and must stay below 2 ms.
#include "core/schema.h"
#include "core/tillwick.h"
#include "messaging/Utx.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/dbfile.h"
#include "platform/programfolder.h"
#include "platform/settings.h"
#include "widgets/guard.h"
#include "widgets/instances.h"
#include "widgets/uiservices.h"

#include <QDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include "support/medians.h"
#include <cstdio>

namespace {

// Answers every window at once, as an operator who closes it straight away.
class ClosingUi : public ui::Services {
public:
    // Counts the dialogs run through runModal; main prints the total beside the median, since a
    // tick that opens windows does more work.
    int windows = 0;
    void message(QWidget *, const QString &, const QString &) override {}
    bool question(QWidget *, const QString &, const QString &) override { return false; }
    // Returns Accepted without entering the dialog's event loop, so a reminder that falls due in a
    // tick can't block the benchmark.
    int runModal(QDialog &) override
    {
        ++windows;
        return QDialog::Accepted;
    }
    QString openFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    bool choosePrinter(QWidget *, QPrinter &) override { return false; }
};

void fillShop()
{
    // All 60,020 inserts share this transaction and are kept by the single commit at the end.
    db::Transaction tx;
    for (int i = 0; i < 20; ++i)
        db::exec(QStringLiteral("INSERT INTO userinfo (userId, userPass, userName, ckright) VALUES (?, '', ?, 1)"),
                 {QStringLiteral("staff%1").arg(i), QStringLiteral("员工%1").arg(i)});
    for (int i = 0; i < 50000; ++i)
        db::exec(QStringLiteral("INSERT INTO HYXX (PeoHYcode, PeoHYname, PeoHYiscsrq, PeoHYcsrq) VALUES (?, ?, 1, ?)"),
                 {QStringLiteral("%1").arg(100000 + i), QStringLiteral("会员%1").arg(i),
                  QDate(1970, 1, 1).addDays(Random::bounded(15000)).toString(QStringLiteral("yyyy-MM-dd"))});
    // Sunday comes first, so the week column holds w + 1: 1 for 天 and 7 for 六. The random index
    // must stay within 0 to 6.
    const char *const weekdays[] = {"天", "一", "二", "三", "四", "五", "六"};
    for (int i = 0; i < 10000; ++i) {
        const QString time = QTime(0, 0).addSecs(Random::bounded(86400)).toString(QStringLiteral("HH:mm:ss"));
        const QDate day = QDate(2026, 1, 1).addDays(Random::bounded(730));
        QString kind, text, week;
        // The remainder spreads the five kinds evenly, 2,000 reminders each. Each kind writes its
        // own text layout after the time, and only the weekly one fills week.
        switch (i % 5) {
        case 0: kind = QStringLiteral("每天"), text = time; break;
        case 1: kind = QStringLiteral("一次性"), text = time + QLatin1Char(' ') + day.toString(QStringLiteral("yyyy-MM-dd")); break;
        case 2: {
            const int w = Random::bounded(7);
            kind = QStringLiteral("每周"), text = time + QStringLiteral(" 星期") + QString::fromUtf8(weekdays[w]);
            week = QString::number(w + 1);
            break;
        }
        case 3: kind = QStringLiteral("每月"), text = time + QStringLiteral(" 每月%1号").arg(1 + Random::bounded(31)); break;
        default: kind = QStringLiteral("每年"), text = time + QLatin1Char(' ') + day.toString(QStringLiteral("yyyy-MM-dd")); break;
        }
        db::exec(QStringLiteral("INSERT INTO tx (TXLX, TXSJ, bz, week) VALUES (?, ?, ?, ?)"),
                 {kind, text, QStringLiteral("提醒%1").arg(i), week});
    }
    tx.commit();
}

TFrm_shopmanage *window = nullptr;

void TimerTick(benchmark::State &state)
{
    for (auto _ : state) {
        // Moves the clock before each call, so that no two ticks see the same time. The cost of
        // this step is part of the measured time.
        Clock::advance(1);
        window->Timer1Timer();
    }
}

}

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when the application object is built, so this has to come
    // first; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    GuardedApplication app(argc, argv);
    QTemporaryDir dir;
    ProgramFolder::setPath(dir.path());
    // A fixed start inside the span of the generated dates (2026-01-01 to 2027-12-31), so both
    // past and future reminders exist.
    Clock::setNow(QDateTime(QDate(2026, 12, 12), QTime(8, 0)));
    dbfile::EnsureDatabaseFile();
    dbfile::RestoreDatabaseHeader(dbfile::databasePath());
    db::open(dbfile::databasePath());
    schema::CreateSchema();
    fillShop();

    ClosingUi closing;
    // Set before the main window is made, so that a dialog opened during its construction is
    // answered too.
    ui::setServices(&closing);
    messaging::registerWindows();
    IniFile().writeBool(QStringLiteral("Sys"), QStringLiteral("QDTX"), false);
    window = new TFrm_shopmanage(QStringLiteral("staff7"));
    // With the window's own timer stopped, ticks come only from the benchmark loop.
    window->Timer1->stop();

    benchmark::RegisterBenchmark("TimerTick/10000reminders", TimerTick)
        ->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // The window goes first, while the shared instances, the services and the database it may use
    // still exist. The widgets must also be gone before app is destroyed at the end of main.
    delete window;
    instances::reset();
    ui::setServices(nullptr);
    db::close();
    const double median = reporter.medians.value(QStringLiteral("TimerTick/10000reminders")) * 1e6;
    std::printf("median tick: %.1f us (must stay below 2000 us); reminder windows shown: %d\n", median, closing.windows);
    // A median of 0 fails as well, so a run without a result doesn't pass: 1500 gives exit code 0,
    // while 0 and 2000 give 1.
    return median > 0 && median < 2000 ? 0 : 1;
}
