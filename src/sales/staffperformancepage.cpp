/*
 * Builds the staff sales page inside the main window's sheet and links its form to the report
 * logic in ProfitReportPage. The base is told to group by staff, then setupUi creates the
 * controls, and only after that can attach receive them. The time filter takes its control names
 * from staffPeriodNames and its years from staffPeriodYears.
 */
#include "sales/staffperformancepage.h"

#include "ui_staffperformancepage.h"

#include "core/tillwick.h"

#include <QVBoxLayout>

PeriodFilter::Names staffPeriodNames(const QString &kind)
{
    PeriodFilter::Names n;
    n.kind = kind;
    n.prompt = QStringLiteral("LABQXZYGLR");
    n.day = QStringLiteral("com_seldayYGLR");
    n.monthOrYear = QStringLiteral("com_seltimeYGLR");
    n.yearPanel = QStringLiteral("xspanYGlr");
    n.year = QStringLiteral("cbbcomyearYGLR");
    n.rangePanel = QStringLiteral("PnlAsjdYGlr");
    n.from = QStringLiteral("DateEditFromYGLR");
    n.to = QStringLiteral("DateEditToYGLR");
    n.promptText = QStringLiteral("请选择");
    return n;
}

QStringList staffPeriodYears()
{
    return period::yearsIn({{QStringLiteral("ypck"), QStringLiteral("出库日期")}, {QStringLiteral("ypRk"), QStringLiteral("入库日期")}});
}

StaffPerformancePeriodFilter::StaffPerformancePeriodFilter(QWidget *parent)
    : PeriodFilter(staffPeriodNames(QStringLiteral("RB_SeltimeTypeYGLR")), period::Kind::Day, parent)
{
    setYearSource(staffPeriodYears);
}

StaffPerformancePage *StaffPerformancePage::of(TFrm_shopmanage &main)
{
    return main.findChild<StaffPerformancePage *>(QStringLiteral("StaffPerformancePage"));
}

StaffPerformancePage::StaffPerformancePage(TFrm_shopmanage &main, QWidget &page)
    : ProfitReportPage(main, profitreport::GroupBy::Staff, &page), ui(std::make_unique<Ui::StaffPerformancePage>())
{
    ui->setupUi(this);
    auto *layout = new QVBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(this);
    // The controls go by position, so their order must match what attach expects; the two nulls
    // are places this page fills with no control.
    attach({ui->PaneLfindYGLR, ui->BTFindYGLR, ui->BTQBYGLR, ui->BTByYGlr, ui->EXCYGlr, ui->BTPrintYGLR, ui->btnCXYGLR,
            ui->BTCXQBYGLR, ui->BTCXByYGlr, ui->BtnYGlrcancel, ui->timeFilter, ui->Com_productClassYGLR, ui->Com_productYGLR,
            ui->Com_modelYGLR, ui->Com_numberYGLR, ui->Com_KhYGLR, nullptr, nullptr, ui->Com_chrYGLR, ui->LabYGLR, ui->DGYGLR,
            ui->DGYGlrmx, ui->detailPanel});
    const std::pair<QPushButton *, const char *> reports[] = {
        {ui->BTYGTC, "BTYGTCClick"}, {ui->btygsplr, "SBKCLRClick"}, {ui->btygkhlr, "MenuKHLRClick"},
        {ui->BTYGLR, "MenuYGLRClick"}, {ui->BTYGYGTC, "BTYGTCClick"}};
    // The handler name is copied into the lambda, but main is held by reference and must outlive
    // the page's clicks.
    for (const auto &[button, handler] : reports)
        connect(button, &QPushButton::clicked, this, [&main, h = QString::fromUtf8(handler)] { main.trigger(h); });
}

// Defined here because unique_ptr needs the complete Ui type to delete it, and the header only
// declares that type.
StaffPerformancePage::~StaffPerformancePage() = default;
