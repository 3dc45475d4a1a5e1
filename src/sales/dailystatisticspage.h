// The main window's daily sales statistics page "日销售统计": one row per day of a month.
#pragma once
#include "sales/salestrendpage.h"

#include <memory>

namespace Ui {
class DailyStatisticsPage;
}

class DailyStatisticsPage : public SalesTrendPage {
    Q_OBJECT
public:
    // Fills the main window's page `page` (spSkinTabSheet10).
    DailyStatisticsPage(TFrm_shopmanage &main, QWidget &page);
    ~DailyStatisticsPage() override;

    static DailyStatisticsPage *of(TFrm_shopmanage &main);
    const Ui::DailyStatisticsPage &form() const { return *ui; }

private:
    std::unique_ptr<Ui::DailyStatisticsPage> ui;
};
