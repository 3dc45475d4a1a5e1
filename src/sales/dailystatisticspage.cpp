/*
 * Connects one form to the behaviour of SalesTrendPage: the constructor builds the controls and
 * passes them to setUp.
 */
#include "sales/dailystatisticspage.h"
#include "ui_dailystatisticspage.h"

#include "core/tillwick.h"

DailyStatisticsPage *DailyStatisticsPage::of(TFrm_shopmanage &main) { return main.findChild<DailyStatisticsPage *>(QStringLiteral("DailyStatisticsPage")); }

DailyStatisticsPage::DailyStatisticsPage(TFrm_shopmanage &main, QWidget &page) : SalesTrendPage(main, page), ui(std::make_unique<Ui::DailyStatisticsPage>())
{
    ui->setupUi(this);
    // The pointers exist only after setupUi has created the controls, so this call must come
    // second.
    setUp({ui->comdayyear, ui->comdaymonth, ui->RBDAYXSFS_0, ui->RBDAYXSFS_1, {ui->CGDAYXSNR_0, ui->CGDAYXSNR_1, ui->CGDAYXSNR_2}, ui->DBGridEh11, ui->Chart4, ui->BTDAYTJPRINT, ui->spSkinButton42, ui->statButtons});
}

DailyStatisticsPage::~DailyStatisticsPage() = default;
