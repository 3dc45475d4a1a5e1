/*
 * Binds the staff form to the shared PersonSalesPage logic: setupUi must come first, as setUp
 * takes the created controls by position.
 */
#include "sales/staffstatisticspage.h"
#include "ui_staffstatisticspage.h"

#include "core/tillwick.h"

StaffStatisticsPage *StaffStatisticsPage::of(TFrm_shopmanage &main) { return main.findChild<StaffStatisticsPage *>(QStringLiteral("StaffStatisticsPage")); }

StaffStatisticsPage::StaffStatisticsPage(TFrm_shopmanage &main, QWidget &page)
    : PersonSalesPage(salesstats::Person::Staff, main, page), ui(std::make_unique<Ui::StaffStatisticsPage>())
{
    ui->setupUi(this);
    setUp({ui->Com_peryear, ui->Com_permonth, nullptr, ui->DBGridEh8, ui->Chart2, ui->spSkinButton12, ui->spSkinButton3, ui->statButtons});
}

// Deleting the form needs the complete Ui type, which the header lacks.
StaffStatisticsPage::~StaffStatisticsPage() = default;
