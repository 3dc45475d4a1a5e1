// The main window's page "客户利润": what each member card bought in a period, what that cost
// and the profit it left, with the card's single sales under its row.
#pragma once
#include "sales/profitreportpage.h"
#include "widgets/periodfilter.h"

#include <memory>

namespace Ui {
class CustomerProfitPage;
}

// The page's time choice under its own control names; it starts on "按日查询".
class CustomerProfitPeriodFilter : public PeriodFilter {
    Q_OBJECT
public:
    explicit CustomerProfitPeriodFilter(QWidget *parent = nullptr);
};

class CustomerProfitPage : public ProfitReportPage {
    Q_OBJECT
public:
    // Fills the main window's page `page` (TabSheetKHLR).
    CustomerProfitPage(TFrm_shopmanage &main, QWidget &page);
    ~CustomerProfitPage() override;

    static CustomerProfitPage *of(TFrm_shopmanage &main);
    const Ui::CustomerProfitPage &form() const { return *ui; }

private:
    std::unique_ptr<Ui::CustomerProfitPage> ui;
};
