// The main window's staff sales statistics page "员工销售统计": each operator's sales and share, with a pie.
#pragma once
#include "sales/personsalespage.h"

#include <memory>

namespace Ui {
class StaffStatisticsPage;
}

class StaffStatisticsPage : public PersonSalesPage {
    Q_OBJECT
public:
    // Fills the main window's page `page` (spSkinTabSheet5).
    StaffStatisticsPage(TFrm_shopmanage &main, QWidget &page);
    ~StaffStatisticsPage() override;

    static StaffStatisticsPage *of(TFrm_shopmanage &main);
    const Ui::StaffStatisticsPage &form() const { return *ui; }

private:
    std::unique_ptr<Ui::StaffStatisticsPage> ui;
};
