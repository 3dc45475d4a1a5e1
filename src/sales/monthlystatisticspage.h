// The main window's monthly sales statistics page "月销售统计": one row per month of a year.
#pragma once
#include "sales/salestrendpage.h"

#include <memory>

namespace Ui {
class MonthlyStatisticsPage;
}

class MonthlyStatisticsPage : public SalesTrendPage {
    Q_OBJECT
public:
    // Fills the main window's page `page` (spSkinTabSheet6).
    MonthlyStatisticsPage(TFrm_shopmanage &main, QWidget &page);
    ~MonthlyStatisticsPage() override;

    static MonthlyStatisticsPage *of(TFrm_shopmanage &main);
    const Ui::MonthlyStatisticsPage &form() const { return *ui; }

private:
    std::unique_ptr<Ui::MonthlyStatisticsPage> ui;
};
