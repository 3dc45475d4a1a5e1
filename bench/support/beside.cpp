/*
 * Shared steps for benchmarks that time a program action beside its bare SQL. statementsOf()
 * records the action once, iteration() then times the action and the replay of those statements in
 * turn, and median() and check() turn the times into a verdict. The window helpers prepare a main
 * window and open pages in it.
 */
#include "beside.h"

#include "baresql.h"
#include "listpass.h"
#include "core/tillwick.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <cstdio>

TFrm_shopmanage *beside::showMainWindow()
{
    auto *window = new TFrm_shopmanage(QStringLiteral("超级用户"));
    // Stopped before events are processed, so its timeout cannot run in between. The window has no
    // parent and is left to the caller to delete.
    window->Timer1->stop();
    window->resize(1280, 900);
    window->show();
    QCoreApplication::processEvents();
    return window;
}

void beside::openFromNavigation(TFrm_shopmanage &window, const QString &action, const std::function<QWidget *()> &painted)
{
    // Leaves any page opened by an earlier run, so each run starts from the same tab. painted() is
    // called only after the trigger and must then return a widget.
    window.setActivePage(window.TabJMDH);
    window.trigger(action);
    benchmark::DoNotOptimize(painted()->grab());
    listpass::finish(); // a long list's count and sums, right after its first screen
}

QStringList beside::statementsOf(const std::function<void()> &run)
{
    baresql::Recorder recorder;
    run();
    return recorder.statements();
}

// SetIterationTime counts only for a benchmark registered with UseManualTime. The bare time goes
// into the caller's list instead, one entry per iteration.
void beside::iteration(benchmark::State &state, const std::function<void()> &run, const QStringList &bareSql, QList<double> &bareSeconds)
{
    QElapsedTimer timer;
    timer.start();
    run();
    state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    timer.restart();
    benchmark::DoNotOptimize(baresql::step(bareSql));
    bareSeconds << timer.nsecsElapsed() / 1e9;
}

double beside::median(QList<double> seconds)
{
    std::sort(seconds.begin(), seconds.end());
    // An even count takes the upper of the two middle values: of 1, 2, 3, 4 it returns 3.
    return seconds.isEmpty() ? 0 : seconds.at(seconds.size() / 2);
}

bool beside::check(const char *what, double seconds, double bare, double limit, double maxRatio, bool scaled)
{
    // A missing measurement fails, even on a scaled shop. Otherwise 0.13 s beside 0.10 s gives a
    // ratio of 1.3, within a maxRatio of 1.5; a limit or maxRatio of 0 is not applied.
    if (seconds <= 0 || bare <= 0)
        return false;
    const double ratio = seconds / bare;
    const bool ok = scaled || ((limit == 0 || seconds < limit) && (maxRatio == 0 || ratio < maxRatio));
    QStringList limits;
    if (limit > 0)
        limits << QStringLiteral("%1 ms").arg(limit * 1e3, 0, 'f', 0);
    if (maxRatio > 0)
        limits << QStringLiteral("ratio %1").arg(maxRatio);
    std::printf("%-30s %9.3f ms   beside %9.3f ms   ratio %.3f   (limits %s) %s\n", what, seconds * 1e3, bare * 1e3, ratio,
                qPrintable(limits.join(QStringLiteral(", "))), scaled ? "not checked" : ok ? "ok" : "TOO SLOW");
    return ok;
}
