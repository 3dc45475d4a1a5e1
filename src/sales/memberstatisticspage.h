// The main window's member sales statistics page "客户销售统计": each customer's sales and share, with bars or a pie.
#pragma once
#include "sales/personsalespage.h"

#include <memory>

namespace Ui {
class MemberStatisticsPage;
}

class MemberStatisticsPage : public PersonSalesPage {
    Q_OBJECT
public:
    // Fills the main window's page `page` (spSkinTabSheet9).
    MemberStatisticsPage(TFrm_shopmanage &main, QWidget &page);
    ~MemberStatisticsPage() override;

    static MemberStatisticsPage *of(TFrm_shopmanage &main);
    const Ui::MemberStatisticsPage &form() const { return *ui; }

private:
    std::unique_ptr<Ui::MemberStatisticsPage> ui;
};
