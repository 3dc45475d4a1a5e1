/*
 * Registers the sales page with the main window and describes to the shared list printing what the
 * sales list and the stock and profit list print. The print sources are registered as functions
 * and not as finished values, so template, title and grid follow the mode at the time a source is
 * asked for. Each source also carries a callback that rebuilds its list.
 */
#include "sales/registration_salespage.h"

#include "core/mainhooks.h"
#include "core/tillwick.h"
#include "goods/listprints.h"
#include "sales/salespage.h"
#include "sales/saleslist.h"
#include "sales/stockprofitpage.h"
#include "platform/report.h"
#include "widgets/listgrid.h"

namespace {

// Looks the page up on each call and drops the call when there is none, so the actions may fire
// before the page is built.
void onPage(TFrm_shopmanage &main, void (SalesPage::*handler)())
{
    if (SalesPage *page = SalesPage::of(main))
        (page->*handler)();
}

listprints::Source salesSource(TFrm_shopmanage &main)
{
    // Built once, on the first call, because nothing in it depends on the page or the mode. Sales
    // and returns each give the template and title of the list report, then those of the single
    // document.
    static const listprints::LinePrints sales{
        .purchaseSide = false,
        .entries = {QStringLiteral("xsbb.chm"), QStringLiteral("销售出货报表"), QStringLiteral("XSDJ.chm"), QStringLiteral("商品销售单")},
        .returns = {QStringLiteral("xsthbb.chm"), QStringLiteral("销售退货报表"), QStringLiteral("XSTHDJ.chm"), QStringLiteral("商品销售退货单")},
        .partyColumn = QStringLiteral("客户"),
        .partyDebtSql = QStringLiteral("SELECT 欠款金额 FROM ypck WHERE 客户 = ? AND 是否出库 <> 0"),
        .debtFlagColumn = QStringLiteral("是否出库"),
        .partiesSql = QStringLiteral("SELECT * FROM KhGHS WHERE PeoType = '1'"),
    };
    SalesPage *page = SalesPage::of(main);
    if (!page)
        return {};
    // SalesMode 2 means returns, so the flag picks between the two sets of templates above.
    listprints::Source s = listprints::lineSource(sales, page->list().grid(), main.SalesMode == 2, main);
    // The callback holds the page's address, so it may be called only while the page exists.
    s.refresh = [page] { page->xssheetinit(); };
    return s;
}

// The stock and profit page's list report: its objects name the period and person of the
// list in their titles (broken with a carriage return) and the list's columns in their fields.
void fillStockObjects(const TFrm_shopmanage &main, report::Report &r)
{
    // Titles of purchases and stock start with the period alone; those of issues, gifts, cost and
    // profit put the person before it.
    const QString P = main.PersonCaption, T = main.PeriodCaption, NL = QString(QChar(13));
    auto set = [&r](const char *name, const QString &text) {
        if (r.hasObject(QString::fromLatin1(name)))
            r.setText(QString::fromLatin1(name), text);
    };
    // One list column fills three objects. For the field 库存数 the value object gets
    // [RMDBDataSet1."库存数"] and the sum object [Sum([RMDBDataSet1."库存数"])]. An object the template
    // does not have is skipped by set, so the same calls serve different templates.
    auto column = [&set](const char *title, const char *value, const char *sum, const QString &caption, const char *field) {
        set(title, caption);
        set(value, QStringLiteral("[RMDBDataSet1.\"%1\"]").arg(QString::fromUtf8(field)));
        set(sum, QStringLiteral("[Sum([RMDBDataSet1.\"%1\"])]").arg(QString::fromUtf8(field)));
    };
    set("xscb", P + T + NL + QStringLiteral("销售") + NL + QStringLiteral("成本"));
    column("jhs", "vjhs", "hjjhs", T + NL + QStringLiteral("进货数"), "进货数量");
    column("jhje", "vjhje", "hjjhje", T + NL + QStringLiteral("进货金额"), "进货金额");
    set("zss", P + T + NL + QStringLiteral("赠送数"));
    column("chs", "vchs", "hjchs", P + T + NL + QStringLiteral("出货数"), "出货数量");
    column("chje", "vchje", "hjchje", P + T + NL + QStringLiteral("出货金额"), "出货金额");
    column("kcs", "vkcs", "hjkcs", T + NL + QStringLiteral("库存数"), "库存数");
    column("kcje", "vkcje", "hjkcje", T + NL + QStringLiteral("库存金额"), "库存金额");
    column("lr", "vlr", "hjlr", P + T + NL + QStringLiteral("利润"), "利润");
}

listprints::Source stockSource(TFrm_shopmanage &main)
{
    listprints::Source s;
    StockProfitPage *page = StockProfitPage::of(main);
    // Without the page the source goes back as constructed, with no grid, template or callbacks
    // assigned.
    if (!page)
        return s;
    s.grid = &page->grid();
    s.keyFields = {QStringLiteral("商品编码"), QStringLiteral("商品规格")};
    if (main.StockViewMode) {
        s.reportTemplate = QStringLiteral("kcck.chm");
        s.reportTitle = QStringLiteral("库存查看报表");
    } else {
        // The profit list has two templates; the choice follows whether the page shows the sales
        // cost at this moment.
        s.reportTemplate = page->salesCostShown() ? QStringLiteral("splrcb.chm") : QStringLiteral("splr.chm");
        s.reportTitle = QStringLiteral("商品利润报表");
    }
    s.operatorName = main.OperatorName;
    TFrm_shopmanage *m = &main;
    // The captions are read when the report is filled, not now, so they match the list as it
    // stands then.
    s.fillObjects = [m](report::Report &r) { fillStockObjects(*m, r); };
    // Goes through the named action, so it relies on a handler being registered under
    // sbqbspbytjClick.
    s.refresh = [m] { m->trigger(QStringLiteral("sbqbspbytjClick")); };
    return s;
}

}

void sales::registerSalesPage()
{
    mainhooks::setPageBuilder(QStringLiteral("spSkinTabSheet2"),
                              [](TFrm_shopmanage &main, QWidget &page) { new SalesPage(main, page); });
    mainhooks::setAction(QStringLiteral("spSkinTabSheet2Show"), [](TFrm_shopmanage &m) { onPage(m, &SalesPage::spSkinTabSheet2Show); });
    mainhooks::setAction(QStringLiteral("SBXschClick"), [](TFrm_shopmanage &m) { onPage(m, &SalesPage::SBXschClick); });
    // This menu entry and the toolbar button share one handler.
    mainhooks::setAction(QStringLiteral("MenuItem3Click"), [](TFrm_shopmanage &m) { onPage(m, &SalesPage::SBXschClick); });
    mainhooks::setAction(QStringLiteral("MenuItem4Click"), [](TFrm_shopmanage &m) { onPage(m, &SalesPage::MenuItem4Click); });
    mainhooks::setAction(QStringLiteral("xssheetinit"), [](TFrm_shopmanage &m) { onPage(m, &SalesPage::xssheetinit); });
    listprints::setSource(QStringLiteral("spSkinTabSheet2"), salesSource);
    listprints::setSource(QStringLiteral("spSkinTabSheet3"), stockSource);
}
