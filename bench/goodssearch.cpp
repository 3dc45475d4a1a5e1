// The goods list's live search over 50,000 goods: after every keystroke in the search box the
// list shows the goods whose name, code or spec contains the text, exactly the rows of the
// LIKE query that stands for it (checked for every keystroke before timing). Each keystroke,
// the list filled and painted, is measured beside that statement, with the same values, run
// alone on the engine and stepped to its last row. Limits: a median of 30 ms per keystroke,
// and at most 1.5 times the query alone.
#include "goods/USPXX.h"
#include "platform/database.h"
#include "support/baresql.h"
#include "support/medians.h"
#include "support/quietui.h"
#include "support/shopgen.h"
#include "ui_USPXX.h"
#include "widgets/guard.h"
#include "widgets/instances.h"
#include "widgets/listgrid.h"
#include "widgets/uiservices.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>
#include <stdexcept>

namespace {

// One keystroke: the text it leaves in the box, and the statement the list ran for it.
struct Keystroke {
    QString text;
    QString sql;
    QVariantList values;
};

TFrmSPXX *list = nullptr;
QVector<Keystroke> strokes;

// The text typed one character at a time and taken back with Backspace.
void typeAndErase(const QString &word)
{
    for (int i = 1; i <= word.size(); ++i)
        strokes.append({word.left(i), {}, {}});
    for (int i = word.size() - 1; i >= 0; --i)
        strokes.append({word.left(i), {}, {}});
}

void press(const QString &from, const QString &to)
{
    QWidget *box = list->form().Edbh;
    if (to.size() > from.size()) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, to.right(1));
        QApplication::sendEvent(box, &key);
    } else {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(box, &key);
    }
    QApplication::processEvents(); // the list is painted as the operator sees it
}

// Each run of a benchmark is one keystroke, the next of the sequence, so the median is the
// median keystroke.
qsizetype nextStroke = 0, nextQuery = 0;

void Keystroke_(benchmark::State &state)
{
    const Keystroke &k = strokes[nextStroke];
    nextStroke = (nextStroke + 1) % strokes.size();
    for (auto _ : state)
        press(list->form().Edbh->text(), k.text);
    if (list->form().Edbh->text() != k.text)
        state.SkipWithError("the search box did not follow the keystrokes");
}

// The statement of one keystroke run alone on the engine, every row read.
void runAlone(sqlite3 *engine, const Keystroke &k)
{
    const QByteArray sql = k.sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(engine, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(engine));
    for (int p = 0; p < k.values.size(); ++p) {
        const QByteArray v = k.values[p].toString().toUtf8();
        sqlite3_bind_text(stmt, p + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    }
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
    sqlite3_finalize(stmt);
}

void QueryAlone(benchmark::State &state)
{
    sqlite3 *engine = baresql::engineHandle();
    const Keystroke &k = strokes[nextQuery];
    nextQuery = (nextQuery + 1) % strokes.size();
    for (auto _ : state)
        runAlone(engine, k);
}

// The ids a statement gives, in its order.
QList<qint64> idsOf(const QString &sql, const QVariantList &values)
{
    QList<qint64> out;
    QSqlQuery q = db::exec(sql, values);
    while (q.next())
        out << q.value(0).toLongLong();
    return out;
}

}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    GuardedApplication app(argc, argv);
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/goodssearch-bench-XXXXXX"));
    shopgen::Sizes sizes;
    sizes.goods = 50000;
    sizes.purchaseLines = 2000;
    sizes.salesLines = 2000;
    sizes.gifts = 100;
    sizes.members = 100;
    sizes.suppliers = 20;
    const shopgen::Shop shop = shopgen::generate(dir.filePath(QStringLiteral("shop")), sizes);
    std::printf("%d goods generated in %.1f s\n", int(shop.goods.size()), shop.seconds);

    QuietUi quiet;
    ui::setServices(&quiet);
    list = &TFrmSPXX::instance();
    list->PickMode = true;
    list->SalesSidePick = true;
    list->resize(1024, 700);
    list->show(); // lists every goods item
    QApplication::processEvents();

    // A code typed digit by digit, a name and a spec, each taken back again.
    const stock::GoodsKey &some = shop.goods[shop.goods.size() / 3];
    typeAndErase(some.code);
    typeAndErase(some.name.left(4));
    typeAndErase(QStringLiteral("500ML"));
    // The statement each keystroke stands for, taken from the list itself; the rows listed
    // must be exactly the rows it gives.
    std::printf("%d keystrokes; rows listed after each:", int(strokes.size()));
    for (Keystroke &k : strokes) {
        press(list->form().Edbh->text(), k.text);
        const ListModel &model = *list->form().DBGridEh7->listModel();
        k.sql = model.statement();
        k.values = model.statementValues();
        QList<qint64> listed;
        for (int r = 0; r < model.rows(); ++r)
            listed << model.value(r, QStringLiteral("id")).toLongLong();
        if (list->form().Edbh->text() != k.text || listed != idsOf(k.sql, k.values)) {
            std::printf("\nthe list after \"%s\" is not what its query gives\n", qPrintable(k.text));
            return 1;
        }
        std::printf(" %d", int(listed.size()));
    }
    std::printf("\n");

    // Three rounds of the keystrokes, one keystroke per run, on both sides.
    const int runs = int(strokes.size()) * 3;
    benchmark::RegisterBenchmark("GoodsSearch/keystroke", Keystroke_)
        ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(runs)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("GoodsSearch/query alone", QueryAlone)
        ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(runs)->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    list->hide();
    instances::reset();
    ui::setServices(nullptr);
    db::close();

    const double keystroke = reporter.medians.value(QStringLiteral("GoodsSearch/keystroke/iterations:1"));
    const double alone = reporter.medians.value(QStringLiteral("GoodsSearch/query alone/iterations:1"));
    if (keystroke <= 0 || alone <= 0)
        return 1;
    const double ratio = keystroke / alone;
    const bool ok = shop.scaled || (keystroke < 0.030 && ratio < 1.5);
    std::printf("keystroke %.2f ms   query alone %.2f ms   ratio %.3f   (limits 30 ms, ratio 1.5) %s\n", keystroke * 1e3,
                alone * 1e3, ratio, shop.scaled ? "not checked" : ok ? "ok" : "TOO SLOW");
    return ok ? 0 : 1;
}
