// 100,000 goods rows imported from a workbook through the program's import, beside a bare loop
// that reads the same workbook and makes the same look-ups and inserts in one transaction
// straight on the engine, in one run: the import may cost at most twice as much.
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

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>

namespace {

constexpr int Rows = 100000;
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

void ImportGoods(benchmark::State &state)
{
    const excelimport::Settings settings{Template, true, false, false, false, 0};
    const auto t = excelimport::parseTemplate(Template);
    for (auto _ : state) {
        state.PauseTiming();
        clearImported();
        state.ResumeTiming();
        const auto sheet = xlsx::readFirstSheet(workbookPath);
        const excelimport::Titles titles = excelimport::findTitles(*sheet, *t, false);
        excelimport::Import import(settings, *t, *sheet, titles, workbookPath);
        if (import.run() != excelimport::Import::Result::Completed || import.imported != Rows)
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
        const auto sheet = xlsx::readFirstSheet(workbookPath);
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
            for (int r = 1; r < sheet->rowCount(); ++r) {
                const QString cat = sheet->text(r, 0), name = sheet->text(r, 1), spec = sheet->text(r, 2), code = sheet->text(r, 3),
                              internal = sheet->text(r, 4);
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
                insert.number(6, sheet->text(r, 5).toDouble()).number(7, sheet->text(r, 6).toDouble());
                insert.text(8, sheet->text(r, 7)).text(9, sheet->text(r, 8));
                insert.row();
                insert.done();
            }
        }
        sqlite3_exec(db, "RELEASE bare", nullptr, nullptr, nullptr);
        if (db::scalar(QStringLiteral("SELECT count(*) FROM spxx")).toInt() != Rows + 4)
            state.SkipWithError("bare loop lost rows");
    }
}

}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    GuardedApplication app(argc, argv);
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/import-bench-XXXXXX"));
    ProgramFolder::setPath(dir.path());
    dbfile::EnsureDatabaseFile();
    dbfile::RestoreDatabaseHeader(dbfile::databasePath());
    db::open(dbfile::databasePath());
    schema::CreateSchema();
    goods::registerCatalogueWindows(); // the goods rules the import keeps
    workbookPath = QDir(dir.path()).filePath(QStringLiteral("goods.xlsx"));
    makeWorkbook(workbookPath);

    benchmark::RegisterBenchmark("ImportGoods/100k", ImportGoods)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("BareLoop/100k", BareLoop)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    db::close();
    const double a = reporter.medians.value(QStringLiteral("ImportGoods/100k"));
    const double b = reporter.medians.value(QStringLiteral("BareLoop/100k"));
    if (a > 0 && b > 0) {
        std::printf("ratio import/bare loop of the medians: %.3f (must stay below 2)\n", a / b);
        return a / b < 2 ? 0 : 1;
    }
    return 0;
}
