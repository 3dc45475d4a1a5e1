#include "sales/registration_salespage.h"

#include "core/mainhooks.h"
#include "core/tillwick.h"
#include "goods/listprints.h"
#include "sales/salespage.h"
#include "sales/saleslist.h"

namespace {

void onPage(TFrm_shopmanage &main, void (SalesPage::*handler)())
{
    if (SalesPage *page = SalesPage::of(main))
        (page->*handler)();
}

listprints::Source salesSource(TFrm_shopmanage &main)
{
    listprints::Source s;
    SalesPage *page = SalesPage::of(main);
    if (!page)
        return s;
    const bool returns = main.SalesMode == 2;
    s.grid = page->list().grid();
    s.keyFields = {QStringLiteral("id")};
    s.salesMode = returns ? 2 : 1;
    s.reportTemplate = returns ? QStringLiteral("xsthbb.chm") : QStringLiteral("xsbb.chm");
    s.reportTitle = returns ? QStringLiteral("销售退货报表") : QStringLiteral("销售出货报表");
    s.slipTemplate = returns ? QStringLiteral("XSTHDJ.chm") : QStringLiteral("XSDJ.chm");
    s.slipTitle = returns ? QStringLiteral("商品销售退货单") : QStringLiteral("商品销售单");
    s.partyColumn = QStringLiteral("客户");
    s.partyDebtSql = QStringLiteral("SELECT IFNULL(sum(欠款金额), 0) FROM ypck WHERE 客户 = ? AND 是否出库 <> 0");
    s.debtFlagColumn = QStringLiteral("是否出库");
    s.partiesSql = QStringLiteral("SELECT * FROM KhGHS WHERE PeoType = '1'");
    s.operatorName = main.OperatorName;
    s.refresh = [page] { page->xssheetinit(); };
    return s;
}

}

void sales::registerSalesPage()
{
    mainhooks::setPageBuilder(QStringLiteral("spSkinTabSheet2"),
                              [](TFrm_shopmanage &main, QWidget &page) { new SalesPage(main, page); });
    mainhooks::setAction(QStringLiteral("spSkinTabSheet2Show"), [](TFrm_shopmanage &m) { onPage(m, &SalesPage::spSkinTabSheet2Show); });
    mainhooks::setAction(QStringLiteral("SBXschClick"), [](TFrm_shopmanage &m) { onPage(m, &SalesPage::SBXschClick); });
    mainhooks::setAction(QStringLiteral("MenuItem3Click"), [](TFrm_shopmanage &m) { onPage(m, &SalesPage::SBXschClick); });
    mainhooks::setAction(QStringLiteral("MenuItem4Click"), [](TFrm_shopmanage &m) { onPage(m, &SalesPage::MenuItem4Click); });
    mainhooks::setAction(QStringLiteral("xssheetinit"), [](TFrm_shopmanage &m) { onPage(m, &SalesPage::xssheetinit); });
    listprints::setSource(QStringLiteral("spSkinTabSheet2"), salesSource);
}
