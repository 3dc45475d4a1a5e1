// Settling a 20-line checkout bill of a member on the generated ten-year history (stored value,
// header, issued lines, last purchase date, points, journal, level and introducer, in one
// transaction with its fsync), beside the same statements stepped bare in one transaction on
// the program's own connection, and beside a commit of one changed row alone (one fsync).
// Limits: within 10 ms plus that one commit, and at most 1.5 times the bare statements.
#include "support/baresql.h"
#include "support/medians.h"
#include "support/shopgen.h"
#include "checkout/settlement.h"
#include "platform/database.h"
#include "platform/settings.h"
#include "widgets/guard.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>

namespace {

QString card;
QVector<stock::GoodsKey> goods;
int nextBill = 1;
QStringList settleSql;  // the statements of one settlement, recorded
QStringList commitSql;  // one changed row committed alone
QList<double> bareSeconds;

// A new bill of 20 pending lines, stored line by line as the checkout form stores them.
settlement::Bill openBill()
{
    const QString number = QStringLiteral("20261212%1B").arg(nextBill++, 4, 10, QLatin1Char('0'));
    double total = 0;
    db::Transaction tx;
    for (int i = 0; i < 20; ++i) {
        const stock::GoodsKey &g = goods[(nextBill * 37 + i * 101) % goods.size()];
        const double qty = 1 + i % 3, price = 5 + i;
        total += qty * price;
        db::exec(QStringLiteral("INSERT INTO ypck (商品大类, 商品名称, 商品规格, 商品编码, 出库单价, 折扣率, 折后单价, 出库数量, 合计, 客户, "
                                "出库人, 出库日期, 单据号, 是否出库, fagth) VALUES (?, ?, ?, ?, ?, 1, ?, ?, ?, ?, '小王', '2026-12-12', ?, 0, 0)"),
                 {g.category, g.name, g.spec, g.code, price, price, qty, qty * price, card, number});
    }
    tx.commit();
    settlement::Bill b;
    b.billNumber = number;
    b.card = card;
    b.date = QDate(2026, 12, 12);
    b.handler = QStringLiteral("小王");
    b.totalText = Money::fromDouble(total).toText();
    b.paidText = b.totalText;
    const qint64 points = qint64(total / 2);
    b.points = {Money::fromDouble(total), points, 0, points};
    return b;
}

checkoutpay::PaymentResult combined(const settlement::Bill &b)
{
    checkoutpay::PaymentResult p;
    p.method = checkoutpay::Method::Combined;
    const Money total = *checkoutpay::amountFromText(b.totalText);
    p.amounts.stored = Money::fromDouble(10);
    p.amounts.bank = Money::fromDouble(20);
    p.amounts.cash = ExactAmount(total) - p.amounts.stored - p.amounts.bank;
    p.paid = total;
    p.tendered = p.amounts.cash;
    return p;
}

void Settle(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const settlement::Bill b = openBill();
        const checkoutpay::PaymentResult p = combined(b);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        settlement::write(b, p);
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        timer.restart();
        benchmark::DoNotOptimize(baresql::step(settleSql));
        bareSeconds << timer.nsecsElapsed() / 1e9;
    }
}

void CommitAlone(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(baresql::step(commitSql));
}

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
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/settlement-bench-XXXXXX"));
    const shopgen::Shop shop = shopgen::generate(dir.filePath(QStringLiteral("shop")));
    std::printf("shop generated in %.1f s\n", shop.seconds);
    card = shop.memberCards.value(shop.memberCards.size() / 2);
    goods = shop.goods;
    db::exec(QStringLiteral("UPDATE HYXX SET PeoHYczje = 1e9 WHERE PeoHYcode = ?"), {card});
    // The member's introducer shares the points, so that step runs too.
    db::exec(QStringLiteral("UPDATE HYXX SET PeoHYJSR = ? WHERE PeoHYcode = ?"), {shop.memberCards.first(), card});
    IniFile ini;
    ini.writeString(QStringLiteral("hyjf"), QStringLiteral("ckhyjsr"), QStringLiteral("1"));
    ini.writeString(QStringLiteral("hyjf"), QStringLiteral("edhyjsr"), QStringLiteral("10"));
    ini.sync();

    {
        const settlement::Bill b = openBill();
        baresql::Recorder recorder;
        settlement::write(b, combined(b));
        settleSql = recorder.statements();
    }
    {
        baresql::Recorder recorder;
        db::Transaction tx;
        db::exec(QStringLiteral("UPDATE HYXX SET PeoHYjf = PeoHYjf + 1 WHERE PeoHYcode = ?"), {card});
        tx.commit();
        commitSql = recorder.statements();
    }
    std::printf("a settlement runs %lld statements\n", (long long)settleSql.size());

    benchmark::RegisterBenchmark("Settlement/20 lines", Settle)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20)->Repetitions(9)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("Settlement/one commit", CommitAlone)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(9)->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto median = [&](const QString &name) {
        for (auto i = reporter.medians.cbegin(); i != reporter.medians.cend(); ++i)
            if (i.key().startsWith(name))
                return i.value();
        return 0.0;
    };
    const double settle = median(QStringLiteral("Settlement/20 lines"));
    const double commit = median(QStringLiteral("Settlement/one commit"));
    const double bare = medianOf(bareSeconds);
    if (settle <= 0 || bare <= 0)
        return 0; // filtered out
    const double ratio = settle / bare;
    const bool ok = shop.scaled || (settle < 0.010 + commit && ratio < 1.5);
    std::printf("%-26s %9.3f ms   bare statements %9.3f ms   ratio %.3f   one commit %.3f ms   (limits 10 ms + one commit, ratio 1.5) %s\n",
                "settle, 20 lines", settle * 1e3, bare * 1e3, ratio, commit * 1e3, shop.scaled ? "not checked" : ok ? "ok" : "TOO SLOW");
    return ok ? 0 : 1;
}
