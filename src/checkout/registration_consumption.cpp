#include "checkout/registration_consumption.h"

#include "ui_huiyuanxf.h"

#include "checkout/Ufukuan.h"
#include "checkout/Ujiegua.h"
#include "checkout/Uxiugaipos.h"
#include "checkout/billedits.h"
#include "checkout/checkoutopening.h"
#include "checkout/huiyuanxf.h"
#include "checkout/memberbillspage.h"
#include "checkout/registration_membertabs.h"
#include "core/mainhooks.h"
#include "core/startup.h"
#include "core/tillwick.h"
#include "members/memberops.h"
#include "payment/UScanOrders.h"
#include "payment/orderwatch.h"
#include "widgets/guard.h"
#include "platform/settings.h"
#include "widgets/instances.h"
#include "widgets/uiservices.h"

#include <QPointer>
#include <cstdio>

namespace {

void openConsumptionWindow(TFrm_shopmanage &main)
{
    if (!main.CanSell) {
        ui::showMessage(QStringLiteral("对不起，您无此权限"), QString(), &main);
        return;
    }
    TFrmhyxfmain &w = TFrmhyxfmain::instance();
    w.LockSaleDate = main.LockSaleDate;
    w.NoEditDelete = main.NoEditDelete;
    w.FixedSalePrice = main.FixedSalePrice;
    w.OwnRecordsOnly = main.OwnRecordsOnly;
    // Read at every opening, so a change of "退货自动抵扣欠款" applies at the next one.
    main.AutoOffsetDebt = main.iniFile().readBool(QStringLiteral("Sys"), QStringLiteral("zddkqk"), false);
    w.AutoOffsetDebt = main.AutoOffsetDebt;
    w.HidePurchasePrice = main.HidePurchasePrice;
    w.CanStatistics = main.CanStatistics;
    w.CanEditGoods = main.CanEditGoods;
    w.CanMemberSettings = main.CanMemberSettings;
    w.CanManageMembers = main.CanManageMembers;
    w.LockHandler = main.LockHandler;
    w.form().poskh->clear();
    w.OperatorName = main.OperatorName;
    w.showModal();
    main.setActivePage(main.TabJMDH);
}

}

void checkout::registerConsumptionWindows()
{
    registerBillsPage();
    registerMemberRecordTabs();
    mainhooks::setAction(QStringLiteral("SBHYXfClick"), openConsumptionWindow);
    // Three dialogs made with the main window and kept, which no window opens.
    mainhooks::setAction(QStringLiteral("FormCreate"), [](TFrm_shopmanage &) {
        instances::get<TFrmfukuan>();
        instances::get<TFrmjiegua>();
        instances::get<Tfrmxiugaipos>();
    });
    memberops::setRechargeCompletion({[](const recharge::Saved &saved) { TFrmhyxfmain::instance().FinishRecharge(saved); }});
    // Sale (F8) and return (F9) open the checkout form.
    registerCheckoutOpener();
    // At start, every bill whose edit a previous run left unfinished is put back as it was.
    startup::addStartStep(QStringLiteral("BillEditsRestore"), [] {
        if (const int restored = billedits::restoreInterrupted())
            std::fprintf(stderr, "%d bill(s) put back from an edit a previous run left unfinished\n", restored);
    });
    // At start, scan-to-pay orders whose fate was left open are asked about without holding
    // the window (also those past the watched time); paid ones that nothing recorded, and open
    // ones no longer watched, are shown to the operator to settle. From then on the open ones
    // are watched while the window lives, and one found paid is told at once.
    mainhooks::setAction(QStringLiteral("ScanOrdersStart"), [](TFrm_shopmanage &main) {
        QPointer<TFrm_shopmanage> window(&main);
        orderwatch::checkOpenOrders(
            &main,
            [window](const std::vector<orderjournal::Order> &unrecorded) {
                guard::run([&] {
                    if (!window)
                        return;
                    bool settle = !unrecorded.empty();
                    for (const orderjournal::Order &o : orderjournal::openOrders())
                        settle = settle || !o.watched();
                    if (settle)
                        ui::runModal(TFrmScanOrders::instance());
                });
            },
            true);
        orderwatch::startWatching(&main);
    });
}
