// A 10,000-line list report laid out and written to PDF, beside a plain loop that writes the
// same texts at the same places with QPainter, in one run: the report layer may cost at most
// half as much again as the plain loop.
#include "platform/clock.h"
#include "platform/report.h"

#include <QApplication>
#include <QDir>
#include <QMap>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "support/medians.h"
#include <cstdio>

namespace {

constexpr int kLines = 10000;
const QStringList kFields = {QStringLiteral("出货日期"), QStringLiteral("商品大类"), QStringLiteral("商品名称"), QStringLiteral("商品规格"),
                             QStringLiteral("商品编码"), QStringLiteral("出货数量"), QStringLiteral("出货单价"), QStringLiteral("合计"),
                             QStringLiteral("客户")};
const double kWidths[] = {24, 26, 40, 26, 32, 20, 22, 26, 30};
constexpr double kRow = 6;

report::DataSet &lines()
{
    static report::DataSet set = [] {
        report::DataSet d(kFields);
        for (int i = 0; i < kLines; ++i)
            d.appendRow({QStringLiteral("2026-12-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')), QStringLiteral("日用百货"),
                         QStringLiteral("洗衣粉%1").arg(i), QStringLiteral("500g"), QStringLiteral("69012345%1").arg(i, 5, 10, QLatin1Char('0')),
                         double(i % 7 + 1), 12.5, (i % 7 + 1) * 12.5, QStringLiteral("客户%1").arg(i % 50)});
        return d;
    }();
    return set;
}

report::Template listTemplate()
{
    QString text = QStringLiteral("[report]\npaper = A4\norientation = landscape\nmargins = 10 10 10 10\nfont = 9\n"
                                  "[band MasterData1]\nkind = masterdata\nheight = 6\ndataset = RMDBDataSet1\n");
    double x = 0;
    for (int c = 0; c < kFields.size(); ++c) {
        text += QStringLiteral("[text v%1]\nband = MasterData1\nrect = %2 0 %3 6\ntext = [RMDBDataSet1.\"%4\"]\n")
                    .arg(c)
                    .arg(x)
                    .arg(kWidths[c])
                    .arg(kFields.at(c));
        x += kWidths[c];
    }
    return *report::Template::fromText(text);
}

QString pdfPath()
{
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("list.pdf"));
}

// The report layer: lays the list out and writes the pages to PDF.
class ReportRun {
public:
    ReportRun()
    {
        m_report.setDesign(listTemplate());
        m_report.bind(QStringLiteral("RMDBDataSet1"), &lines());
    }
    bool operator()()
    {
        const report::PreparedReport pages = m_report.prepare();
        return pages.exportPdf(pdfPath());
    }

private:
    report::Report m_report;
};

// The plain loop: the same texts in the same font, in the same boxes (the layer keeps 0.8 mm
// between a box's sides and its text), 31 lines to a landscape A4 page as the layer lays them.
bool plainRun()
{
    const report::DataSet &d = lines();
    static const QFont font = listTemplate().font.toFont();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath());
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
    QPainter p(&printer);
    p.setFont(font);
    const double dpm = printer.resolution() / 25.4;
    const double pad = 0.8;
    const int perPage = int((210 - 20) / kRow);
    for (int row = 0; row < d.rowCount(); ++row) {
        if (row > 0 && row % perPage == 0)
            printer.newPage();
        const double y = 10 + (row % perPage) * kRow;
        double x = 10;
        for (int c = 0; c < kFields.size(); ++c) {
            const QVariant v = d.value(row, c);
            const QString t = v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 15) : v.toString();
            p.drawText(QRectF((x + pad) * dpm, y * dpm, (kWidths[c] - 2 * pad) * dpm, kRow * dpm), Qt::AlignLeft | Qt::AlignVCenter, t);
            x += kWidths[c];
        }
    }
    return p.end();
}

void ReportLayer(benchmark::State &state)
{
    ReportRun run;
    for (auto _ : state)
        benchmark::DoNotOptimize(run());
}

void PlainPainter(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(plainRun());
}

}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Clock::setNow(QDateTime(QDate(2026, 12, 12), QTime(9, 30)));
    // Both sides once before timing: the fonts, their glyph caches and the PDF writer are
    // loaded on first use, and neither side should pay for that in its measured runs.
    ReportRun()();
    plainRun();
    benchmark::RegisterBenchmark("ListReportToPdf/report", ReportLayer)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("ListReportToPdf/plain", PlainPainter)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double a = reporter.medians.value(QStringLiteral("ListReportToPdf/report"));
    const double b = reporter.medians.value(QStringLiteral("ListReportToPdf/plain"));
    if (a > 0 && b > 0) {
        std::printf("ratio report/plain of the medians: %.3f (must stay below 1.5)\n", a / b);
        return a / b < 1.5 ? 0 : 1;
    }
    return 0;
}
