// The member windows over a ten-year shop with 50,000 members (SHOPGEN_TIMES=4: the same shop
// four times over), each beside the same statements stepped bare on the program's connection,
// interleaved: the consumption window refreshed after a walk-in sale (below 20 ms), opened on
// the walk-in card (below 100 ms), a card with about 2,000 bills entered and its bills on
// "全部记录" (below 50 ms), the member search per keystroke in member management and in the
// picker (below 30 ms), the recharge dialog opened (below 30 ms), and the consumption query,
// the income of all payment methods and the recharge query over all the years (first screen
// below 100 ms; the count and the footer sums, read right after it, within 1.5 times their
// aggregate statement bare). A long list's count pass is timed apart from its first screen
// wherever one runs.
#include "checkout/huiyuanxf.h"
#include "checkout/memberbillspage.h"
#include "checkout/registration_consumption.h"
#include "members/UHYGL.h"
#include "members/UfindHY.h"
#include "members/Uhyczkxf.h"
#include "members/registration_members.h"
#include "platform/database.h"
#include "platform/settings.h"
#include "support/baresql.h"
#include "support/listpass.h"
#include "support/medians.h"
#include "support/shopgen.h"
#include "ui_UHYGL.h"
#include "ui_UfindHY.h"
#include "ui_huiyuanxf.h"
#include "ui_memberbillspage.h"
#include "widgets/guard.h"
#include "widgets/instances.h"
#include "widgets/listgrid.h"
#include "widgets/uiservices.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>

namespace {

// Shows every modal window at once, lets the benchmark work it, and closes it.
class ShowingUi : public ui::Services {
public:
    std::function<void(QDialog &)> work;
    void message(QWidget *, const QString &, const QString &) override {}
    bool question(QWidget *, const QString &, const QString &) override { return false; }
    int runModal(QDialog &d) override
    {
        d.show();
        QCoreApplication::processEvents();
        if (work)
            work(d);
        d.hide();
        return QDialog::Rejected;
    }
    QString openFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    bool choosePrinter(QWidget *, QPrinter &) override { return false; }
};
ShowingUi showing;

shopgen::Shop shop;
int billSeq = 0;
QElapsedTimer sinceSale;
QMap<QString, QList<double>> bareSeconds;
QMap<QString, QStringList> recorded;
// The count passes that follow a first screen: measured, bare, and their statements.
QMap<QString, QList<double>> countSeconds, countBareSeconds, turnSeconds;
QMap<QString, QStringList> recordedCount;

double medianOf(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

TFrmhyxfmain &window() { return TFrmhyxfmain::instance(); }
ListGrid *bills() { return MemberBillsPage::of(window())->form().DBGridEh1; }

void paint(QWidget *w) { benchmark::DoNotOptimize(w->grab()); }

// A walk-in bill of three lines, settled in cash, as the checkout writes it.
int writeWalkInSale(TFrmhyxfmain &, TFrmhyxfmain::SaleKind)
{
    const QString bill = QStringLiteral("20261212%1X").arg(++billSeq, 4, 10, QLatin1Char('0'));
    db::Transaction tx;
    for (int i = 0; i < 3; ++i)
        db::exec(QStringLiteral("INSERT INTO ypck (商品大类, 商品名称, 商品规格, 商品编码, 出库单价, 出库数量, 合计, 客户, 出库人, 出库日期, 单据号, "
                                "是否出库, 折扣率, 折后单价) VALUES ('酒', '清泉', '瓶', '69000', 10, 1, 10, '000', '超级用户', "
                                "'2026-12-12 10:00:00', ?, 1, 1, 10)"),
                 {bill});
    db::exec(QStringLiteral("INSERT INTO ypckfb (客户, 单据号, 日期, 总金额, 已付金额, 欠款金额, 现金结帐, 现金结帐1, 出库人, 付款金额) "
                            "VALUES ('000', ?, '2026-12-12 10:00:00', 30, 30, 0, 30, 30, '超级用户', 30)"),
             {bill});
    tx.commit();
    sinceSale.start();
    return QDialog::Accepted;
}

// Times `work` as the program does it (its first screen painted), then the count passes of
// its long lists (kept apart), then the statements of each stepped bare.
template <typename Work>
void timed(benchmark::State &state, const QString &name, Work work)
{
    {
        baresql::Recorder recorder;
        work();
        recorded[name] = recorder.statements();
    }
    {
        baresql::Recorder recorder;
        listpass::finish();
        recordedCount[name] = recorder.statements();
    }
    QList<double> &bare = bareSeconds[name];
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        work();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        timer.restart();
        double longestTurn = 0;
        const bool counting = listpass::finish(&longestTurn);
        const double counted = timer.nsecsElapsed() / 1e9;
        timer.restart();
        benchmark::DoNotOptimize(baresql::step(recorded.value(name)));
        bare << timer.nsecsElapsed() / 1e9;
        if (counting) {
            countSeconds[name] << counted;
            turnSeconds[name] << longestTurn;
            timer.restart();
            benchmark::DoNotOptimize(baresql::step(recordedCount.value(name)));
            countBareSeconds[name] << timer.nsecsElapsed() / 1e9;
        }
    }
}

void showWindowOnWalkIn()
{
    window().hide();
    window().show();
    QCoreApplication::processEvents();
    paint(bills());
}

void WalkInRefresh(benchmark::State &state)
{
    showWindowOnWalkIn();
    listpass::finish();
    // Only what follows the sale's own commit counts.
    QList<double> &bare = bareSeconds[QStringLiteral("refresh")];
    for (auto _ : state) {
        QStringList statements;
        {
            baresql::Recorder recorder;
            window().form().btnaddxf->click();
            paint(bills());
            state.SetIterationTime(sinceSale.nsecsElapsed() / 1e9);
            statements = recorder.statements();
        }
        // The sale's own statements stay out of the bare figure too.
        statements.erase(std::remove_if(statements.begin(), statements.end(),
                                        [](const QString &s) { return s.startsWith(QLatin1String("INSERT")) || s.startsWith(QLatin1String("COMMIT")) || s.startsWith(QLatin1String("BEGIN")); }),
                         statements.end());
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(baresql::step(statements));
        bare << timer.nsecsElapsed() / 1e9;
    }
}

void OpenOnWalkIn(benchmark::State &state) { timed(state, QStringLiteral("open"), showWindowOnWalkIn); }

void BusyCard(benchmark::State &state)
{
    showWindowOnWalkIn();
    listpass::finish();
    timed(state, QStringLiteral("busy card"), [] {
        window().form().poskh->setText(shop.busyCard);
        window().poskhEnter();
        paint(bills());
    });
}

void BusyCardAll(benchmark::State &state)
{
    timed(state, QStringLiteral("busy all"), [] {
        MemberBillsPage::of(window())->periodClick(0);
        paint(bills());
    });
}

void Search(benchmark::State &state, QLineEdit *box, QWidget *grid, const QString &text, const QString &name)
{
    timed(state, name, [=] {
        // Emptied quietly first, so every run searches afresh instead of setting the same text
        // again (which searches nothing).
        {
            const QSignalBlocker quiet(box);
            box->clear();
        }
        box->setText(text);
        paint(grid);
    });
}

void ManagementSearch(benchmark::State &state, const QString *text)
{
    TFrmHYGL &w = TFrmHYGL::instance();
    if (!w.isVisible()) {
        TFrmHYGL::ManagementOptions o;
        o.operatorName = QStringLiteral("超级用户");
        showing.work = [](QDialog &) {};
        // Shown for good: the window stays up for the keystrokes.
        TFrmHYGL::openManagement(o);
        showing.work = nullptr;
        w.show();
        QCoreApplication::processEvents();
    }
    Search(state, w.form().EdHY, w.form().DBGridEh5, *text, QStringLiteral("management ") + *text);
}

void PickerSearch(benchmark::State &state, const QString *text)
{
    TFrmfindhy &w = TFrmfindhy::instance();
    if (!w.isVisible()) {
        w.show();
        QCoreApplication::processEvents();
    }
    Search(state, w.form().EdHY, w.form().DBGridEh5, *text, QStringLiteral("picker ") + *text);
}

void RechargeOpened(benchmark::State &state)
{
    timed(state, QStringLiteral("recharge"), [] {
        TFrmhyczkxf::Preset p;
        p.card = shop.busyCard;
        p.operatorName = QStringLiteral("超级用户");
        TFrmhyczkxf::open(p);
    });
}

void ConsumptionQuery(benchmark::State &state)
{
    timed(state, QStringLiteral("consumption"), [] { TFrmHYGL::openConsumption(false, QString(), QStringLiteral("超级用户")); });
}

void RechargeQuery(benchmark::State &state)
{
    timed(state, QStringLiteral("recharges"), [] { TFrmHYGL::openRecharges(false, QString(), QStringLiteral("超级用户")); });
}

void IncomeAllMethods(benchmark::State &state)
{
    showWindowOnWalkIn();
    window().form().pageconxf->setCurrentWidget(window().form().spSkinTabSheet6);
    auto *methods = window().findChild<QComboBox *>(QStringLiteral("comfs"));
    auto *all = window().findChild<QPushButton *>(QStringLiteral("BTQBYHK"));
    auto *grid = window().findChild<ListGrid *>(QStringLiteral("DGYHK"));
    if (!methods || !all || !grid) {
        state.SkipWithError("the method tab is not there");
        return;
    }
    methods->setCurrentIndex(methods->count() - 1);
    timed(state, QStringLiteral("income"), [=] {
        all->click();
        paint(grid);
    });
    window().form().pageconxf->setCurrentWidget(window().form().spSkinTabSheet1);
}

bool check(const char *what, double seconds, double bare, double limit, double maxRatio)
{
    if (seconds <= 0)
        return false;
    const double ratio = bare > 0 ? seconds / bare : 0;
    const bool ok = shop.scaled || ((limit == 0 || seconds < limit) && (maxRatio == 0 || ratio < maxRatio));
    QStringList goal;
    if (limit > 0)
        goal << QStringLiteral("below %1 ms").arg(limit * 1e3);
    if (maxRatio > 0)
        goal << QStringLiteral("ratio below %1").arg(maxRatio);
    if (goal.isEmpty())
        goal << QStringLiteral("none");
    std::printf("%-52s %9.3f ms   beside %9.3f ms bare   ratio %.2f   (goal %s) %s\n", what, seconds * 1e3, bare * 1e3, ratio,
                qPrintable(goal.join(QStringLiteral(", "))), shop.scaled ? "not checked" : ok ? "ok" : "TOO SLOW");
    return ok;
}

const QStringList SearchTexts{QStringLiteral("1"), QStringLiteral("会员"), QStringLiteral("139"), QStringLiteral("1390001"),
                              QStringLiteral("清泉路")};

}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    GuardedApplication app(argc, argv);
    members::registerMemberWindows();
    checkout::registerConsumptionWindows();
    ui::setServices(&showing);

    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/memberwindows-bench-XXXXXX"));
    shop = shopgen::generate(dir.filePath(QStringLiteral("shop")));
    std::printf("shop %s in %.1f s: %d members, %lld bills, %lld of them walk-in, %lld of card %s\n",
                shop.fromCache ? "copied from SHOPGEN_CACHE" : "generated", shop.seconds,
                int(shop.memberCards.size()), db::scalar(QStringLiteral("SELECT count(*) FROM ypckfb")).toLongLong(),
                db::scalar(QStringLiteral("SELECT count(*) FROM ypckfb WHERE 客户 = '000'")).toLongLong(),
                db::scalar(QStringLiteral("SELECT count(*) FROM ypckfb WHERE 客户 = ?"), {shop.busyCard}).toLongLong(),
                qPrintable(shop.busyCard));
    IniFile ini;
    ini.writeInteger(QStringLiteral("Sys"), QStringLiteral("XSCHJL"), 0);
    ini.sync();
    TFrmhyxfmain::setCheckoutOpener(writeWalkInSale);
    TFrmhyxfmain &w = window();
    w.OperatorName = QStringLiteral("超级用户");
    w.CanManageMembers = true;
    w.resize(1280, 900);

    const auto reg = [](const char *name, auto fn, auto... args) {
        benchmark::RegisterBenchmark(name, fn, args...)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly(true);
    };
    reg("walk-in sale, window refreshed", WalkInRefresh);
    reg("window opened on walk-in", OpenOnWalkIn);
    reg("card of 2,000 bills entered", BusyCard);
    reg("its bills on 全部记录", BusyCardAll);
    for (const QString &t : SearchTexts) {
        benchmark::RegisterBenchmark(qPrintable(QStringLiteral("management search ") + t), ManagementSearch, &t)
            ->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark(qPrintable(QStringLiteral("picker search ") + t), PickerSearch, &t)
            ->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly(true);
    }
    reg("recharge dialog opened", RechargeOpened);
    reg("consumption query, all", ConsumptionQuery);
    reg("income, all methods, all dates", IncomeAllMethods);
    reg("recharge query, all", RechargeQuery);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // The first screen against its goal. The count pass that followed it, if any: with a
    // ratio goal (the long statements), against its aggregate statement bare; per key (the
    // searches), the longest turn of the event loop during the count against the goal, as a
    // next key waits that long at most (first screen and count together are shown beside);
    // otherwise the first screen and the count together against the goal of the row.
    const auto row = [&](const char *bench, const char *bare, double limit, double ratio, bool perKey = false) {
        const QString name = QString::fromUtf8(bench);
        if (!reporter.medians.contains(name))
            return true;
        const QString key = QString::fromUtf8(bare);
        const bool counts = countSeconds.contains(key);
        const double first = reporter.medians.value(name), firstBare = medianOf(bareSeconds.value(key));
        bool ok = check(qPrintable(counts ? name + QStringLiteral(", first screen") : name), first, firstBare, limit, counts ? 0 : ratio);
        if (!counts)
            return ok;
        const double count = medianOf(countSeconds.value(key)), countBare = medianOf(countBareSeconds.value(key));
        if (ratio > 0) {
            ok &= check(qPrintable(name + QStringLiteral(", count and footers")), count, countBare, 0, ratio);
            check(qPrintable(name + QStringLiteral(", longest turn while counting")), medianOf(turnSeconds.value(key)), 0, 0, 0);
        } else if (perKey) {
            ok &= check(qPrintable(name + QStringLiteral(", longest turn while counting")), medianOf(turnSeconds.value(key)), 0, limit, 0);
            check(qPrintable(name + QStringLiteral(", with count and footers")), first + count, firstBare + countBare, 0, 0);
        } else
            ok &= check(qPrintable(name + QStringLiteral(", with count and footers")), first + count, firstBare + countBare, limit, 0);
        return ok;
    };
    bool ok = true;
    ok &= row("walk-in sale, window refreshed", "refresh", 0.020, 0);
    ok &= row("window opened on walk-in", "open", 0.100, 0);
    ok &= row("card of 2,000 bills entered", "busy card", 0.050, 0);
    ok &= row("its bills on 全部记录", "busy all", 0.050, 0);
    for (const QString &t : SearchTexts) {
        ok &= row(qPrintable(QStringLiteral("management search ") + t), qPrintable(QStringLiteral("management ") + t), 0.030, 0, true);
        ok &= row(qPrintable(QStringLiteral("picker search ") + t), qPrintable(QStringLiteral("picker ") + t), 0.030, 0, true);
    }
    ok &= row("recharge dialog opened", "recharge", 0.030, 0);
    ok &= row("consumption query, all", "consumption", 0.100, 1.5);
    ok &= row("income, all methods, all dates", "income", 0.100, 1.5);
    ok &= row("recharge query, all", "recharges", 0.100, 1.5);

    TFrmHYGL::instance().hide();
    TFrmfindhy::instance().hide();
    window().hide();
    instances::reset();
    ui::setServices(nullptr);
    db::close();
    return ok ? 0 : 1;
}
