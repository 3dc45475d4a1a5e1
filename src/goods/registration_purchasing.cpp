#include "goods/registration_purchasing.h"

#include "core/mainhooks.h"
#include "core/tillwick.h"
#include "goods/UGHSqkhk.h"
#include "goods/batchpurchase.h"
#include "goods/purchasepage.h"
#include "widgets/instances.h"
#include "widgets/uiservices.h"

namespace {

void onPage(TFrm_shopmanage &main, void (PurchasePage::*handler)())
{
    if (PurchasePage *page = PurchasePage::of(main))
        (page->*handler)();
}

// The supplier debt statistics with the operator's flags, with or without the delete button.
void openDebtStatistics(TFrm_shopmanage &main, bool withDelete)
{
    TFrmGHSqkhk &window = instances::get<TFrmGHSqkhk>();
    window.LockHandler = main.LockHandler;
    window.NoEditDelete = main.NoEditDelete;
    window.OperatorName = main.OperatorName;
    window.HidePurchasePrice = main.HidePurchasePrice;
    window.open(withDelete);
}

}

void goods::registerPurchasingWindows()
{
    mainhooks::setPageBuilder(QStringLiteral("spSkinTabSheet1"),
                              [](TFrm_shopmanage &main, QWidget &page) { new PurchasePage(main, page); });
    mainhooks::setAction(QStringLiteral("spSkinTabSheet1Show"), [](TFrm_shopmanage &m) { onPage(m, &PurchasePage::spSkinTabSheet1Show); });
    mainhooks::setAction(QStringLiteral("SBCgjhClick"), [](TFrm_shopmanage &m) { onPage(m, &PurchasePage::SBCgjhClick); });
    mainhooks::setAction(QStringLiteral("MenuItem1Click"), [](TFrm_shopmanage &m) { onPage(m, &PurchasePage::MenuItem1Click); });
    mainhooks::setAction(QStringLiteral("MenuItem2Click"), [](TFrm_shopmanage &m) { onPage(m, &PurchasePage::MenuItem2Click); });

    // Whole bills through the batch form: a click on the button is a new bill.
    mainhooks::setAction(QStringLiteral("BCGPLClick"), [](TFrm_shopmanage &m) { batchpurchase::CGADDPLMenuClick(m); });
    mainhooks::setAction(QStringLiteral("CGADDPLMenuClick"), [](TFrm_shopmanage &m) { batchpurchase::CGADDPLMenuClick(m); });
    mainhooks::setAction(QStringLiteral("CGEDITPLMenuClick"), [](TFrm_shopmanage &m) { batchpurchase::CGEDITPLMenuClick(m); });

    // From the statistics menus and buttons: no deleting there.
    mainhooks::setAction(QStringLiteral("GHSQKTJClick"), [](TFrm_shopmanage &main) {
        main.setNavigationCaption(QStringLiteral("界面导航--轻松查看供货商欠款还款"));
        if (!main.CanStatistics) {
            ui::showMessage(QStringLiteral("对不起，您无此权限"));
            return;
        }
        openDebtStatistics(main, false);
    });
    // From the purchase page's repayment menu: the repayment log may be pruned there.
    mainhooks::setAction(QStringLiteral("MenuItem22Click"), [](TFrm_shopmanage &main) {
        if (main.NoRepayment) {
            ui::showMessage(QStringLiteral("您无此权限。"));
            return;
        }
        openDebtStatistics(main, true);
    });
}
