/*
 * Registers the builders, show handlers and openers of the statistics pages and the income and
 * expense page. An opener sets the navigation caption, tests the operator's right and then makes
 * the page active. The show handler is a separate action that finds the built page and lets it
 * load itself. The two registration functions do not depend on each other.
 */
#include "sales/registration_statistics.h"

#include "core/mainhooks.h"
#include "core/tillwick.h"
#include "sales/dailystatisticspage.h"
#include "sales/ledgerpage.h"
#include "sales/memberstatisticspage.h"
#include "sales/monthlystatisticspage.h"
#include "sales/staffstatisticspage.h"
#include "widgets/uiservices.h"

namespace {

// Opens a statistics page for an operator with the statistics right.
void openStatistics(TFrm_shopmanage &main, QWidget *page, const QString &caption)
{
    // The caption changes before the right is tested, so a refused operator sees the new caption
    // while the active page stays as it was.
    main.setNavigationCaption(caption);
    if (!main.CanStatistics) {
        ui::showMessage(QStringLiteral("对不起，您无此权限"));
        return;
    }
    main.setActivePage(page);
}

// Works for any page class that offers a static of() and a pageShow(); a page not yet built is
// passed over.
template <class Page>
void onShow(TFrm_shopmanage &main)
{
    if (Page *p = Page::of(main))
        p->pageShow();
}

// The ledger page names its show handler differently, so the general template would not compile
// for it. This specialization must stand before the first use of onShow<LedgerPage>.
template <>
void onShow<LedgerPage>(TFrm_shopmanage &main)
{
    if (LedgerPage *p = LedgerPage::of(main))
        p->spSkinTabSheet8Show();
}

}

void sales::registerStatisticsWindows()
{
    mainhooks::setPageBuilder(QStringLiteral("spSkinTabSheet6"), [](TFrm_shopmanage &main, QWidget &page) { new MonthlyStatisticsPage(main, page); });
    mainhooks::setPageBuilder(QStringLiteral("spSkinTabSheet10"), [](TFrm_shopmanage &main, QWidget &page) { new DailyStatisticsPage(main, page); });
    mainhooks::setPageBuilder(QStringLiteral("spSkinTabSheet5"), [](TFrm_shopmanage &main, QWidget &page) { new StaffStatisticsPage(main, page); });
    mainhooks::setPageBuilder(QStringLiteral("spSkinTabSheet9"), [](TFrm_shopmanage &main, QWidget &page) { new MemberStatisticsPage(main, page); });
    // The template instances already have the signature of an action, so they are passed directly
    // without a lambda.
    mainhooks::setAction(QStringLiteral("spSkinTabSheet6Show"), onShow<MonthlyStatisticsPage>);
    mainhooks::setAction(QStringLiteral("spSkinTabSheet10Show"), onShow<DailyStatisticsPage>);
    mainhooks::setAction(QStringLiteral("spSkinTabSheet5Show"), onShow<StaffStatisticsPage>);
    mainhooks::setAction(QStringLiteral("spSkinTabSheet9Show"), onShow<MemberStatisticsPage>);

    mainhooks::setAction(QStringLiteral("N1Click"), [](TFrm_shopmanage &main) {
        // The page pointer is read from the main window at the click and not at registration, so
        // the page need not exist yet when this function runs.
        openStatistics(main, main.spSkinTabSheet6, QStringLiteral("界面导航--轻松查看每月销售的图表"));
    });
    mainhooks::setAction(QStringLiteral("NRXSTJClick"), [](TFrm_shopmanage &main) {
        openStatistics(main, main.spSkinTabSheet10, QStringLiteral("界面导航--轻松查看每日销售的图表"));
    });
    mainhooks::setAction(QStringLiteral("N2Click"), [](TFrm_shopmanage &main) {
        openStatistics(main, main.spSkinTabSheet5, QStringLiteral("界面导航--轻松查看各员工销售的图表"));
    });
    mainhooks::setAction(QStringLiteral("NKHXSTJClick"), [](TFrm_shopmanage &main) {
        openStatistics(main, main.spSkinTabSheet9, QStringLiteral("界面导航--轻松查看各会员销售统计"));
    });
}

void sales::registerLedgerWindows()
{
    mainhooks::setPageBuilder(QStringLiteral("spSkinTabSheet8"), [](TFrm_shopmanage &main, QWidget &page) { new LedgerPage(main, page); });
    mainhooks::setAction(QStringLiteral("spSkinTabSheet8Show"), onShow<LedgerPage>);
    mainhooks::setAction(QStringLiteral("SBSZClick"), [](TFrm_shopmanage &main) {
        main.setNavigationCaption(QStringLiteral("界面导航--可在此界面登记一些您的其他收入或者支出，如房租，水电，员工工资等"));
        // Tests the income and expense right, which is why openStatistics, bound to the statistics
        // right, is not used here; the order of steps is the same.
        if (!main.CanIncomeExpense) {
            ui::showMessage(QStringLiteral("对不起，您无此权限"));
            return;
        }
        main.setActivePage(main.spSkinTabSheet8);
    });
}
