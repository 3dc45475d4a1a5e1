/*
 * Ties named hooks of the main window to the profit pages and to two dialogs. A page builder
 * receives the main window and an empty page widget and constructs the page for them. The other
 * page actions look that page up again through its of() and call one member function on it, so
 * they do nothing while the page does not exist. The dialog actions test a right first and then
 * run their form modally.
 */
#include "sales/registration_profit.h"

#include "core/mainhooks.h"
#include "core/rights.h"
#include "core/tillwick.h"
#include "widgets/instances.h"
#include "widgets/uiservices.h"
#include "sales/UYGTC.h"
#include "sales/customerprofitpage.h"
#include "sales/staffperformancepage.h"
#include "sales/stockprofitpage.h"
#include "sales/xjzt.h"

namespace {

// The handler arrives as a pointer to member, so one helper serves every action of the stock page;
// a null page drops the call silently.
void onStockPage(TFrm_shopmanage &main, void (StockProfitPage::*handler)())
{
    if (StockProfitPage *page = StockProfitPage::of(main))
        (page->*handler)();
}

// Page decides which report page is looked up, while the handler belongs to the base both share,
// so one pair of handlers serves customers and staff.
template <class Page>
void onReportPage(TFrm_shopmanage &main, void (ProfitReportPage::*handler)())
{
    if (Page *page = Page::of(main))
        (page->*handler)();
}

}

void sales::registerProfitWindows()
{
    // The pointer from new is not kept here; later actions reach the page through
    // StockProfitPage::of.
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
    // The staff commission, from every profit page and the menus.
    mainhooks::setAction(QStringLiteral("BTYGTCClick"), [](TFrm_shopmanage &main) {
        // Both modes are reset before the right is tested, so a refused click also leaves them at
        // 0.
        main.PurchaseMode = 0;
        main.SalesMode = 0;
        if (!main.CanViewProfit) {
            ui::showMessage(QStringLiteral("对不起，您无此权限"));
            return;
        }
        TFrmYGTC &form = instances::get<TFrmYGTC>();
        // Copied before each run, so the form follows the current export restriction of the main
        // window.
        form.NoExcelExport = main.NoExcelExport;
        ui::runModal(form);
    });
    // The new accounting period: the super user only, a new form for each use.
    mainhooks::setAction(QStringLiteral("N10Click"), [](TFrm_shopmanage &main) {
        if (main.LoginId != rights::superUser()) {
            ui::showMessage(QStringLiteral("对不起，您无此权限"));
            return;
        }
        // The form is a local object and is destroyed when the handler returns, so nothing entered
        // in it reaches the next use.
        TFrmxjzt form(&main);
        // A constant is enough here, as any other login has already been turned away above.
        form.SuperUser = true;
        ui::runModal(form);
    });
}
