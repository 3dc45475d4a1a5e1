// A page's benchmark beside its bare counterpart: the main window shown, the page opened as
// its toolbar button opens it, the statements a step sends recorded; one iteration timed
// through the page and the statements stepped bare right after, the median of the bare runs,
// and the check of a median against its limits, printed as one line.
#pragma once
#include <QList>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <functional>

class QWidget;
class TFrm_shopmanage;

namespace beside {

// The super user's main window, 1280 x 900, shown, its timer stopped.
TFrm_shopmanage *showMainWindow();
// The page as `action` (its toolbar button) opens it from the navigation page, and `painted`
// (the page's list) painted.
void openFromNavigation(TFrm_shopmanage &window, const QString &action, const std::function<QWidget *()> &painted);
// The statements `run` sends to the database.
QStringList statementsOf(const std::function<void()> &run);

// Runs `run` as the iteration's manual time, then steps `bareSql` bare and keeps its time in
// `bareSeconds`.
void iteration(benchmark::State &state, const std::function<void()> &run, const QStringList &bareSql, QList<double> &bareSeconds);

double median(QList<double> seconds);

// Prints the measured and the bare time with their ratio; true when `seconds` stays below
// `limit` seconds (0: no limit) and the ratio below `maxRatio` (0: none), or when the shop
// was scaled down (nothing is checked then).
bool check(const char *what, double seconds, double bare, double limit, double maxRatio, bool scaled);

}
