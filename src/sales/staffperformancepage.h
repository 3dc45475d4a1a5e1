// The main window's page "员工销售业绩": what each handler sold in a period (the goods given
// for points under the handler who gave them), what that cost and the profit it left, with
// the handler's single sales under the row.
#pragma once
#include "sales/profitreportpage.h"
#include "widgets/periodfilter.h"

#include <memory>

namespace Ui {
class StaffPerformancePage;
}

// The time choice of the staff pages (performance and commission): one set of control names
// but the kind group's `kind`, and the years of any sale or purchase.
PeriodFilter::Names staffPeriodNames(const QString &kind);
QStringList staffPeriodYears();

// The page's time choice under its own control names; it starts on "按日查询".
class StaffPerformancePeriodFilter : public PeriodFilter {
    Q_OBJECT
public:
    explicit StaffPerformancePeriodFilter(QWidget *parent = nullptr);
};

class StaffPerformancePage : public ProfitReportPage {
    Q_OBJECT
public:
    // Fills the main window's page `page` (TabSheetYGLR).
    StaffPerformancePage(TFrm_shopmanage &main, QWidget &page);
    ~StaffPerformancePage() override;

    static StaffPerformancePage *of(TFrm_shopmanage &main);
    const Ui::StaffPerformancePage &form() const { return *ui; }

private:
    std::unique_ptr<Ui::StaffPerformancePage> ui;
};
