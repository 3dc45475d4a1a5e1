// 100,000 goods rows imported from a workbook through the program's import, beside a bare loop
// that reads the same workbook and makes the same look-ups and inserts in one transaction
// straight on the engine, in one run: the import may cost at most twice as much. Then the
// peak resident memory of a process that runs the import alone (the workbook is read a piece
// at a time): below 300 MB at 1,000,000 rows (EXCELIMPORT_ROWS=1000000 in the environment
// makes every figure of that many rows).
#include "core/excelimport.h"
#include "core/schema.h"
#include "goods/registration_catalogue.h"
#include "platform/database.h"
#include "platform/dbfile.h"
#include "platform/programfolder.h"
#include "platform/xlsx.h"
#include "widgets/guard.h"

#include "support/baresql.h"
#include "support/medians.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>

namespace {

const int Rows = qEnvironmentVariableIsSet("EXCELIMPORT_ROWS") ? qEnvironmentVariableIntValue("EXCELIMPORT_ROWS") : 100000;
constexpr double PeakLimitMb = 300;
const QString Template =
    QStringLiteral(" select top 1 商品大类,商品名称,商品规格,商品编码,商品内部编码, 采购单价,  销售单价,生产商,备注 from spxx ");
QString workbookPath;

void makeWorkbook(const QString &path)
{
    xlsx::Writer w(path);
    const QStringList titles = {"商品大类", "商品名称", "商品规格", "商品编码", "商品内部编码", "采购单价", "销售单价", "生产商", "备注"};
    for (int c = 0; c < titles.size(); ++c)
        w.writeText(0, c, titles[c]);
    const QStringList categories = {"饮料", "酒", "衣服", "日用品", "零食", "文具"};
    for (int i = 1; i <= Rows; ++i) {
        const int goods = (i - 1) / 2; // two specifications of each goods item
        w.writeText(i, 0, categories.at(goods % categories.size()));
        w.writeText(i, 1, QStringLiteral("商品%1").arg(goods));
        w.writeText(i, 2, QStringLiteral("规格%1").arg(i % 2));
        w.writeText(i, 3, QStringLiteral("%1").arg(690000000 + goods * 7, 13, 10, QLatin1Char('0')));
        w.writeText(i, 4, QStringLiteral("B%1").arg(goods, 6, 10, QLatin1Char('0')));
        w.writeNumber(i, 5, 0.5 + (i % 300) / 10.0);
        w.writeNumber(i, 6, 1 + (i % 300) / 10.0);
        w.writeText(i, 7, QStringLiteral("厂家%1").arg(i % 40));
        if (i % 3 == 0)
            w.writeText(i, 8, QStringLiteral("备注%1").arg(i));
    }
    w.close();
}

// Back to the shop before the import (outside the measured time).
void clearImported()
{
    db::exec(QStringLiteral("DELETE FROM spxx WHERE ID > 4"));
    db::exec(QStringLiteral("DELETE FROM spdlxx WHERE 商品大类 = '文具'"));
    db::exec(QStringLiteral("DELETE FROM DRBG"));
}

// One import as the import window runs it.
bool importOnce()
{
    const excelimport::Settings settings{Template, true, false, false, false, 0};
    const auto t = excelimport::parseTemplate(Template);
    excelimport::Workbook book(workbookPath);
    if (!book.open())
        return false;
    const excelimport::Titles titles = excelimport::findTitles(book.head, *t, false);
    excelimport::Import import(settings, *t, book, titles, workbookPath);
    return import.run() == excelimport::Import::Result::Completed && import.imported == Rows;
}

void ImportGoods(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        clearImported();
        state.ResumeTiming();
        if (!importOnce())
            state.SkipWithError("import failed");
    }
}

struct Statement {
    sqlite3_stmt *s = nullptr;
    Statement(sqlite3 *db, const char *sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Statement() { sqlite3_finalize(s); }
    Statement &text(int i, const QString &v)
    {
        const QByteArray u = v.toUtf8();
        sqlite3_bind_text(s, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement &number(int i, double v)
    {
        sqlite3_bind_double(s, i, v);
        return *this;
    }
    bool row() { return sqlite3_step(s) == SQLITE_ROW; }
    long long count()
    {
        const long long n = row() ? sqlite3_column_int64(s, 0) : 0;
        sqlite3_reset(s);
        return n;
    }
    void done() { sqlite3_reset(s); }
};

// The same workbook read, the same look-ups (existing key, code of other goods, internal code of
// other goods, category) and inserts, in one transaction, straight on the engine.
void BareLoop(benchmark::State &state)
{
    sqlite3 *db = baresql::engineHandle();
    for (auto _ : state) {
        state.PauseTiming();
        clearImported();
        state.ResumeTiming();
        xlsx::SheetReader sheet(workbookPath);
        xlsx::Row row;
        sheet.open();
        sheet.nextRow(row); // the titles
        sqlite3_exec(db, "SAVEPOINT bare", nullptr, nullptr, nullptr);
        {
            Statement existing(db, "SELECT 商品名称, 商品编码 FROM spxx WHERE 商品编码 = ? AND 商品规格 = ? LIMIT 1");
            Statement codeElsewhere(db, "SELECT count(*) FROM spxx WHERE 商品编码 = ? AND (IFNULL(商品大类, '') <> ? COLLATE NOCASE "
                                        "OR IFNULL(商品名称, '') <> ? COLLATE NOCASE) AND ID <> -1");
            Statement internalElsewhere(db, "SELECT count(*) FROM spxx WHERE 商品内部编码 = ? AND (IFNULL(商品大类, '') <> ? COLLATE NOCASE "
                                            "OR IFNULL(商品名称, '') <> ? COLLATE NOCASE) AND ID <> -1");
            Statement category(db, "SELECT 1 FROM spdlxx WHERE 商品大类 = ? LIMIT 1");
            Statement addCategory(db, "INSERT INTO spdlxx (pid, 商品大类) VALUES (1, ?)");
            Statement insert(db, "INSERT INTO spxx (商品大类, 商品名称, 商品规格, 商品编码, 商品内部编码, 采购单价, 销售单价, 生产商, 备注) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
            while (sheet.nextRow(row)) {
                const QString cat = row.text(0), name = row.text(1), spec = row.text(2), code = row.text(3), internal = row.text(4);
                existing.text(1, code).text(2, spec);
                const bool found = existing.row();
                existing.done();
                if (found || codeElsewhere.text(1, code).text(2, cat).text(3, name).count() > 0
                    || internalElsewhere.text(1, internal).text(2, cat).text(3, name).count() > 0)
                    continue;
                if (category.text(1, cat).count() == 0) {
                    addCategory.text(1, cat).row();
                    addCategory.done();
                }
                insert.text(1, cat).text(2, name).text(3, spec).text(4, code).text(5, internal);
                insert.number(6, row.text(5).toDouble()).number(7, row.text(6).toDouble());
                insert.text(8, row.text(7)).text(9, row.text(8));
                insert.row();
                insert.done();
            }
        }
        sqlite3_exec(db, "RELEASE bare", nullptr, nullptr, nullptr);
        if (db::scalar(QStringLiteral("SELECT count(*) FROM spxx")).toInt() != Rows + 4)
            state.SkipWithError("bare loop lost rows");
    }
}

// The peak resident memory of this process since it started, in megabytes (the mapping's
// own high-water mark: getrusage would count what the process that started it held).
double peakMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0; // kilobytes
    return 0;
}

void openShop(const QString &folder, bool create)
{
    ProgramFolder::setPath(folder);
    if (create)
        dbfile::EnsureDatabaseFile();
    dbfile::RestoreDatabaseHeader(dbfile::databasePath());
    db::open(dbfile::databasePath());
    if (create)
        schema::CreateSchema();
    goods::registerCatalogueWindows(); // the goods rules the import keeps
}

}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    GuardedApplication app(argc, argv);
    // "--peak <folder>": one import in a process of its own, which prints its peak memory.
    if (argc == 3 && QByteArray(argv[1]) == "--peak") {
        openShop(QString::fromLocal8Bit(argv[2]), false);
        workbookPath = QDir(ProgramFolder::path()).filePath(QStringLiteral("goods.xlsx"));
        const double before = peakMb();
        if (!importOnce())
            return 2;
        std::printf("%.1f %.1f\n", before, peakMb());
        db::close();
        return 0;
    }
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/import-bench-XXXXXX"));
    openShop(dir.path(), true);
    workbookPath = QDir(dir.path()).filePath(QStringLiteral("goods.xlsx"));
    makeWorkbook(workbookPath);

    const QString label = QStringLiteral("%1k").arg(Rows / 1000);
    const QString importName = QStringLiteral("ImportGoods/") + label, bareName = QStringLiteral("BareLoop/") + label;
    benchmark::RegisterBenchmark(importName.toStdString().c_str(), ImportGoods)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark(bareName.toStdString().c_str(), BareLoop)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    clearImported(); // the process that measures starts from the shop as it was
    db::exec(QStringLiteral("VACUUM"));
    db::close();
    bool ok = true;
    const double a = reporter.medians.value(importName);
    const double b = reporter.medians.value(bareName);
    if (a > 0 && b > 0) {
        std::printf("ratio import/bare loop of the medians: %.3f (must stay below 2)\n", a / b);
        ok = a / b < 2;
    }

    // The import alone in a process of its own (the database closed here meanwhile).
    QProcess peak;
    peak.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak"), dir.path()});
    if (!peak.waitForFinished(-1) || peak.exitCode() != 0) {
        std::printf("the import for the memory figure failed (%d): %s\n", peak.exitCode(), peak.readAllStandardError().constData());
        return 1;
    }
    const QStringList figures = QString::fromLocal8Bit(peak.readAllStandardOutput()).split(QLatin1Char(' '));
    const double opened = figures.value(0).toDouble(), peakImport = figures.value(1).toDouble();
    std::printf("peak resident memory of the %d-row import: %.0f MB (%.0f MB before it began; below %.0f MB at 1,000,000 rows)\n",
                Rows, peakImport, opened, PeakLimitMb);
    if (Rows >= 1000000)
        ok = ok && peakImport < PeakLimitMb;
    return ok ? 0 : 1;
}
