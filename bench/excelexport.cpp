// A 100,000-row list exported to a workbook, beside a plain loop that writes the same cells
// straight through libxlsxwriter, in one run: the export may cost at most half as much again.
// Also the list grid's fill of those rows from the database and a sort by a text column.
#include "core/OLEExpExcel.h"
#include "core/schema.h"
#include "platform/database.h"
#include "platform/dbfile.h"
#include "platform/programfolder.h"
#include "widgets/guard.h"
#include "widgets/listgrid.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "support/medians.h"
#include <cstdio>
#include <xlsxwriter.h>

namespace {

constexpr int Rows = 100000;
// The id comes first and is skipped by the plain loop, which leaves 13 columns, the first four
// being category, name, specification and code.
const char *Statement = "SELECT ID AS id, 商品大类, 商品名称, 商品规格, 商品编码, 入库日期 AS 进货日期, 入库数量 AS 进货数量, "
                        "入库单价 AS 进货单价, 合计, 已付金额, 欠款金额, 供货商, 入库人 AS 进货人, 备注 FROM ypRk ORDER BY ID DESC";

void makeShop(const QString &folder)
{
    ProgramFolder::setPath(folder);
    dbfile::EnsureDatabaseFile();
    dbfile::RestoreDatabaseHeader(dbfile::databasePath());
    db::open(dbfile::databasePath());
    schema::CreateSchema();
    const QStringList categories = {"饮料", "酒", "衣服", "日用品", "零食"};
    // All rows share one transaction; otherwise SQLite would commit each of the 100,000 inserts
    // separately.
    db::Transaction tx;
    for (int i = 0; i < Rows; ++i) {
        // Values follow from the row number, so every run has the same data. Row 20 gets quantity
        // 1 + 3 = 4, price 0.5 + 2.0 = 2.5 and total 10, the code 0000690000140 and the date
        // 2024-01-21.
        const double qty = 1 + i % 17, price = 0.5 + (i % 300) / 10.0;
        db::exec(QStringLiteral("INSERT INTO ypRk (商品大类, 商品名称, 商品规格, 商品编码, 入库日期, 入库数量, 入库单价, 合计, 已付金额, "
                                "欠款金额, 供货商, 入库人, 备注) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                 {categories.at(i % 5), QStringLiteral("商品%1").arg(i % 997), QStringLiteral("规格%1").arg(i % 7),
                  QStringLiteral("%1").arg(690000000 + i * 7, 13, 10, QLatin1Char('0')),
                  QDate(2024, 1, 1).addDays(i % 900).toString(QStringLiteral("yyyy-MM-dd")), qty, price, qty * price, qty * price, 0.0,
                  QStringLiteral("供货商%1").arg(i % 40), QStringLiteral("张三"), i % 3 ? QString() : QStringLiteral("备注%1").arg(i)});
    }
    tx.commit();
}

// Points to main's model, loaded once before the run and read by both writers, so they handle the
// same cells.
ListModel *rows = nullptr;
QString outFolder;

void ExportRows(benchmark::State &state)
{
    const QString path = QDir(outFolder).filePath(QStringLiteral("export.xlsx"));
    for (auto _ : state) {
        TOLEExcel excel;
        excel.OpenExcel();
        excel.Title = QStringList{QStringLiteral("采购进货记录")};
        excel.FileName = path;
        if (!excel.ExportDataSource(*rows))
            state.SkipWithError("export failed");
        // Deleted after each pass so that the next one creates the file anew. The plain loop does
        // the same within its time, which keeps the two comparable.
        QFile::remove(path);
    }
}

// The same cells written straight through the library: title, names, rows, codes as text.
void PlainLoop(benchmark::State &state)
{
    // The library takes a narrow path, so the name is encoded once here and decoded again for the
    // removal.
    const QByteArray path = QFile::encodeName(QDir(outFolder).filePath(QStringLiteral("plain.xlsx")));
    for (auto _ : state) {
        lxw_workbook *book = workbook_new(path.constData());
        lxw_worksheet *sheet = workbook_add_worksheet(book, "Sheet1");
        lxw_format *text = workbook_add_format(book);
        format_set_num_format(text, "@");
        // Sheet layout: the title in row 0, second column, row 1 blank, the column names in row 2,
        // and model row r in sheet row r + 3.
        worksheet_write_string(sheet, 0, 1, QStringLiteral("采购进货记录").toUtf8().constData(), nullptr);
        QList<int> columns;
        for (int c = 0; c < rows->fieldCount(); ++c)
            if (rows->fieldName(c) != QLatin1String("id"))
                columns << c;
        for (int i = 0; i < columns.size(); ++i)
            worksheet_write_string(sheet, 2, lxw_col_t(i), rows->fieldName(columns.at(i)).toUtf8().constData(), nullptr);
        for (ListModel::Reader reader = rows->read(); reader.next();) {
            const int r = reader.row();
            for (int i = 0; i < columns.size(); ++i) {
                const QVariant v = reader.value(columns.at(i));
                // A null leaves its cell unwritten instead of storing an empty text.
                if (v.isNull())
                    continue;
                // Doubles and 64-bit integers become number cells, the rest text. The first four
                // columns also carry the "@" format, which marks codes with leading zeros as text.
                if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong)
                    worksheet_write_number(sheet, lxw_row_t(r + 3), lxw_col_t(i), v.toDouble(), nullptr);
                else
                    worksheet_write_string(sheet, lxw_row_t(r + 3), lxw_col_t(i), v.toString().toUtf8().constData(), i < 4 ? text : nullptr);
            }
        }
        // Closing is what assembles and writes the file, so it belongs in the measured time and is
        // where a write error shows. It also frees the workbook with its sheet and format, even on
        // failure.
        if (workbook_close(book) != LXW_NO_ERROR)
            state.SkipWithError("plain loop failed");
        QFile::remove(QFile::decodeName(path));
    }
}

void FillAndSortGrid(benchmark::State &state)
{
    for (auto _ : state) {
        // A new grid for each pass, so every pass loads from the database and the click sorts rows
        // not yet sorted by name. There are only 997 different names, so the sort meets about 100
        // equal keys for each.
        ListGrid grid;
        grid.load(QString::fromUtf8(Statement));
        grid.titleClick(grid.column(QStringLiteral("商品名称")));
        benchmark::DoNotOptimize(grid.rowCount());
    }
}

}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    GuardedApplication app(argc, argv);
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/excel-bench-XXXXXX"));
    outFolder = dir.path();
    // The shop must be filled and open before the model below can load its rows.
    makeShop(dir.path());
    ListModel model;
    model.load(QString::fromUtf8(Statement));
    rows = &model;

    benchmark::RegisterBenchmark("ExportRows/100k", ExportRows)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("PlainLoop/100k", PlainLoop)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("FillAndSortGrid/100k", FillAndSortGrid)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    db::close();
    // These names have to match the registered ones exactly; an unknown name yields 0.
    const double a = reporter.medians.value(QStringLiteral("ExportRows/100k"));
    const double b = reporter.medians.value(QStringLiteral("PlainLoop/100k"));
    // If a filter left one of the two out, there is no ratio to judge and the program ends with
    // success. Otherwise 1.5 s beside 1.2 s gives 1.25 and passes, while 1.9 s gives 1.58 and
    // fails. The grid's time has no limit.
    if (a > 0 && b > 0) {
        std::printf("ratio export/plain loop of the medians: %.3f (must stay below 1.5)\n", a / b);
        return a / b < 1.5 ? 0 : 1;
    }
    return 0;
}
