/*
 * Connects the main window's actions to the purchase page, the batch purchase form, the Excel
 * import and the supplier debt statistics. Handlers of the purchase page go through onPage, which
 * looks the page up at the moment of the click. The debt window and the importer are set up from
 * the main window's current flags and mode before they are shown. Rights are tested in the
 * handlers themselves, so a refused operator gets a message and the window stays closed.
 */
#include "goods/registration_purchasing.h"

#include "core/mainhooks.h"
#include "core/tillwick.h"
#include "core/UDREXECEL.h"
#include "goods/UGHSqkhk.h"
#include "goods/peoplepage.h"
#include "goods/batchpurchase.h"
#include "goods/listprints.h"
#include "goods/purchasepage.h"
#include "widgets/instances.h"
#include "widgets/uiservices.h"

namespace {

// Takes the handler as a member pointer, so one lookup serves every page action registered below.
// When no purchase page exists for this main window, the click does nothing.
void onPage(TFrm_shopmanage &main, void (PurchasePage::*handler)())
{
    if (PurchasePage *page = PurchasePage::of(main))
        (page->*handler)();
}

// The supplier debt statistics with the operator's flags, with or without the delete button.
void openDebtStatistics(TFrm_shopmanage &main, bool withDelete)
{
    // The flags are written before open on every call, so the window doesn't carry over the rights
    // of an earlier operator.
    TFrmGHSqkhk &window = instances::get<TFrmGHSqkhk>();
    window.LockHandler = main.LockHandler;
    window.NoEditDelete = main.NoEditDelete;
    window.OperatorName = main.OperatorName;
    window.HidePurchasePrice = main.HidePurchasePrice;
    window.open(withDelete);
}

// "导入EXCEL" of the purchase page and the people page: purchases, purchase returns or the
// partners of the page, then every record of the page again.
void importToPage(TFrm_shopmanage &main)
{
    if (main.NoExcelImport) {
        ui::showMessage(QStringLiteral("对不起，您无此权限"), QString(), &main);
        return;
    }
    // The page is remembered before the import dialog runs, because the refresh at the end must go
    // to the page the import was started from.
    QWidget *page = main.activePage();
    const QString caption = main.pagecontrol_xz->tabText(main.pagecontrol_xz->indexOf(page));
    TFrmDREXECEL &importer = FrmDREXECEL();
    // Purchases and returns share one page, so its caption can't tell them apart. PurchaseMode 2
    // means returns and replaces the caption in the import title.
    const QString moduleCaption = main.PurchaseMode == 2 ? QStringLiteral("采购退货") : caption;
    if (caption.contains(QStringLiteral("采购"))) {
        // Both statements read yprk and divide it by the sign of 入库数量: below 0 is a return, 0 and
        // above is a purchase. The column aliases change with it, for example 入库日期 becomes 退货日期 or
        // 进货日期.
        if (main.PurchaseMode == 2)
            importer.setTarget(QStringLiteral("select top 1  id,商品大类,商品名称,商品规格,商品编码,入库日期 as 退货日期,入库数量 as 退货数量,"
                                              "入库单价 as 退货单价, 合计 , 已付金额,欠款金额,供货商,入库人 as 退货人,备注 from yprk  where 入库数量<0 "),
                               moduleCaption, false, false, true, true, 0);
        else
            importer.setTarget(QStringLiteral("select top 1   id,商品大类,商品名称,商品规格,商品编码,  入库日期 as 进货日期,入库数量 as 进货数量,"
                                              "入库单价 as 进货单价, 合计, 已付金额,欠款金额,供货商,入库人 as 进货人,备注 from yprk where 入库数量>=0"),
                               moduleCaption, false, false, true, false, 0);
    } else {
        // The partner type follows from the tab caption, and the first word found wins. 0 stays
        // when no word fits.
        int type = 0;
        if (caption.contains(QStringLiteral("客户")))
            type = 1;
        else if (caption.contains(QStringLiteral("供货商")))
            type = 2;
        else if (caption.contains(QStringLiteral("往来单位")))
            type = 3;
        if (type == 0)
            return; // no page that imports
        // The same word heads the first column, so type 2 gives 供货商简称 there.
        const QString word = type == 1 ? QStringLiteral("客户") : type == 2 ? QStringLiteral("供货商") : QStringLiteral("往来单位");
        importer.setTarget(QStringLiteral("select top 1 Peocode as ") + word
                               + QStringLiteral("简称 ,peotype, PeoContPeoname as 主联系人,PeoCompanyname as 公司名,"
                                                " PeoTel as 联系电话,Peomobil as 手机, PeoEmail as 电子邮箱, "
                                                " Peofax as 传真,PeoAddr as 通讯地址 , Peopostcode as 邮编,"
                                                " Peosex as 性别,Peojob as 职务,PeoQQ as QQMSN,Peowww as 网址,"
                                                " Peoywy as 业务员, PeoMemo as 备注 from KhGHS "),
                           moduleCaption, false, false, false, false, type);
    }
    // A cancelled import leaves the page's list as it is. The list is reloaded only after the
    // dialog was accepted.
    if (ui::runModal(importer) != QDialog::Accepted)
        return;
    // Any page other than the purchase tab that got this far passed the caption test above, so it
    // is refreshed as the people page.
    if (page == main.spSkinTabSheet1) {
        if (PurchasePage *p = PurchasePage::of(main))
            p->showAllRecords();
    } else if (PeoplePage *p = PeoplePage::of(main)) {
        p->SBKHGLAllClick();
    }
}

}

void goods::registerPurchasingWindows()
{
    // The builder makes the page into the widget it is handed. The actions below find that page
    // again through PurchasePage::of.
    mainhooks::setPageBuilder(QStringLiteral("spSkinTabSheet1"),
                              [](TFrm_shopmanage &main, QWidget &page) { new PurchasePage(main, page); });
    mainhooks::setAction(QStringLiteral("spSkinTabSheet1Show"), [](TFrm_shopmanage &m) { onPage(m, &PurchasePage::spSkinTabSheet1Show); });
    mainhooks::setAction(QStringLiteral("SBCgjhClick"), [](TFrm_shopmanage &m) { onPage(m, &PurchasePage::SBCgjhClick); });
    mainhooks::setAction(QStringLiteral("MenuItem1Click"), [](TFrm_shopmanage &m) { onPage(m, &PurchasePage::MenuItem1Click); });
    mainhooks::setAction(QStringLiteral("MenuItem2Click"), [](TFrm_shopmanage &m) { onPage(m, &PurchasePage::MenuItem2Click); });

    mainhooks::setAction(QStringLiteral("MenuDREXECELClick"), importToPage);
    // The page's list report, slip and slip designer (also of the other list pages).
    listprints::registerCommands();

    // Whole bills through the batch form: a click on the button is a new bill.
    mainhooks::setAction(QStringLiteral("BCGPLClick"), [](TFrm_shopmanage &m) { batchpurchase::CGADDPLMenuClick(m); });
    mainhooks::setAction(QStringLiteral("CGADDPLMenuClick"), [](TFrm_shopmanage &m) { batchpurchase::CGADDPLMenuClick(m); });
    mainhooks::setAction(QStringLiteral("CGEDITPLMenuClick"), [](TFrm_shopmanage &m) { batchpurchase::CGEDITPLMenuClick(m); });

    // From the statistics menus and buttons: no deleting there.
    mainhooks::setAction(QStringLiteral("GHSQKTJClick"), [](TFrm_shopmanage &main) {
        // The navigation hint is set before the right is tested, so it changes for a refused
        // operator too.
        main.setNavigationCaption(QStringLiteral("界面导航--轻松查看供货商欠款还款"));
        if (!main.CanStatistics) {
            ui::showMessage(QStringLiteral("对不起，您无此权限"));
            return;
        }
        openDebtStatistics(main, false);
    });
    // From the purchase page's repayment menu: the repayment log may be pruned there.
    mainhooks::setAction(QStringLiteral("MenuItem22Click"), [](TFrm_shopmanage &main) {
        // This entry depends on the repayment right, not on the statistics right that the other
        // entry to the same window asks for.
        if (main.NoRepayment) {
            ui::showMessage(QStringLiteral("您无此权限。"));
            return;
        }
        openDebtStatistics(main, true);
    });
}
