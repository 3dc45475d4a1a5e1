/*
 * Binds the designed member form to the shared per-person page logic, which does the loading,
 * charting and printing; `of` yields null until the page exists.
 */
#include "sales/memberstatisticspage.h"
#include "ui_memberstatisticspage.h"

#include "core/tillwick.h"

MemberStatisticsPage *MemberStatisticsPage::of(TFrm_shopmanage &main) { return main.findChild<MemberStatisticsPage *>(QStringLiteral("MemberStatisticsPage")); }

MemberStatisticsPage::MemberStatisticsPage(TFrm_shopmanage &main, QWidget &page)
    : PersonSalesPage(salesstats::Person::Member, main, page), ui(std::make_unique<Ui::MemberStatisticsPage>())
{
    ui->setupUi(this);
    // setupUi must come first: it creates the controls listed here.
    setUp({ui->comkhtjyear, ui->comkhtjmonth, ui->SBKhxstjxsfs_0, ui->DBGridEh10, ui->Chart3, ui->spSkinButton19, ui->spSkinButton18, ui->statButtons});
}

MemberStatisticsPage::~MemberStatisticsPage() = default;
