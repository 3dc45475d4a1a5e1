#include "sales/registration_profit.h"

#include "core/mainhooks.h"
#include "core/tillwick.h"
#include "sales/customerprofitpage.h"
#include "sales/staffperformancepage.h"
#include "sales/stockprofitpage.h"

namespace {

void onStockPage(TFrm_shopmanage &main, void (StockProfitPage::*handler)())
{
    if (StockProfitPage *page = StockProfitPage::of(main))
        (page->*handler)();
}

template <class Page>
void onReportPage(TFrm_shopmanage &main, void (ProfitReportPage::*handler)())
{
    if (Page *page = Page::of(main))
        (page->*handler)();
}

}

void sales::registerProfitWindows()
{
    mainhooks::setPageBuilder(QStringLiteral("spSkinTabSheet3"),
                              [](TFrm_shopmanage &main, QWidget &page) { new StockProfitPage(main, page); });
    mainhooks::setAction(QStringLiteral("spSkinTabSheet3Show"), [](TFrm_shopmanage &m) { onStockPage(m, &StockProfitPage::spSkinTabSheet3Show); });
    mainhooks::setAction(QStringLiteral("SBKCCKClick"), [](TFrm_shopmanage &m) { onStockPage(m, &StockProfitPage::SBKCCKClick); });
    mainhooks::setAction(QStringLiteral("SBKCLRClick"), [](TFrm_shopmanage &m) { onStockPage(m, &StockProfitPage::SBKCLRClick); });
    // The stock and profit list again, for the main window's list printing after a report.
    mainhooks::setAction(QStringLiteral("sbqbspbytjClick"), [](TFrm_shopmanage &m) { onStockPage(m, &StockProfitPage::sbqbspbytjClick); });

    mainhooks::setPageBuilder(QStringLiteral("TabSheetKHLR"),
                              [](TFrm_shopmanage &main, QWidget &page) { new CustomerProfitPage(main, page); });
    mainhooks::setAction(QStringLiteral("TabSheetKHLRShow"),
                         [](TFrm_shopmanage &m) { onReportPage<CustomerProfitPage>(m, &ProfitReportPage::pageShown); });
    mainhooks::setAction(QStringLiteral("MenuKHLRClick"),
                         [](TFrm_shopmanage &m) { onReportPage<CustomerProfitPage>(m, &ProfitReportPage::openReport); });
    mainhooks::setPageBuilder(QStringLiteral("TabSheetYGLR"),
                              [](TFrm_shopmanage &main, QWidget &page) { new StaffPerformancePage(main, page); });
    mainhooks::setAction(QStringLiteral("TabSheetYGLRShow"),
                         [](TFrm_shopmanage &m) { onReportPage<StaffPerformancePage>(m, &ProfitReportPage::pageShown); });
    mainhooks::setAction(QStringLiteral("MenuYGLRClick"),
                         [](TFrm_shopmanage &m) { onReportPage<StaffPerformancePage>(m, &ProfitReportPage::openReport); });
}
