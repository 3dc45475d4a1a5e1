/*
 * Joins the monthly form to the shared sales trend page by handing over its controls; `of`
 * searches the main window by object name and gives null when there is no such page.
 */
#include "sales/monthlystatisticspage.h"
#include "ui_monthlystatisticspage.h"

#include "core/tillwick.h"

MonthlyStatisticsPage *MonthlyStatisticsPage::of(TFrm_shopmanage &main) { return main.findChild<MonthlyStatisticsPage *>(QStringLiteral("MonthlyStatisticsPage")); }

MonthlyStatisticsPage::MonthlyStatisticsPage(TFrm_shopmanage &main, QWidget &page) : SalesTrendPage(main, page), ui(std::make_unique<Ui::MonthlyStatisticsPage>())
{
    ui->setupUi(this);
    // Valid only after setupUi has created these controls.
    setUp({ui->Com_year, nullptr, ui->RBXSFS_0, ui->RBXSFS_1, {ui->CGXSNR_0, ui->CGXSNR_1, ui->CGXSNR_2}, ui->DBGridEh9, ui->Chart1, ui->spSkinButton6, ui->spSkinButton2, ui->statButtons});
}

MonthlyStatisticsPage::~MonthlyStatisticsPage() = default;
