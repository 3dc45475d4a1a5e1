/*
 * Hooks goods and partner registration into the main window by handing handlers to mainhooks under
 * action and page names. registerCatalogueWindows first gives the Excel import its goods rules,
 * then sets the actions. An opener gets the main window when it runs, reads the operator's rights
 * from it, and either shows a refusal or opens its page. Suppliers and other partners share one
 * path through openPartners and differ in the word and hint they pass.
 */
#include "goods/registration_catalogue.h"

#include "core/mainhooks.h"
#include "core/tillwick.h"
#include "core/excelimport.h"
#include "goods/USPXX.h"
#include "goods/goodsrules.h"
#include "goods/peoplepage.h"
#include "widgets/uiservices.h"

namespace {

const QString NoRight = QStringLiteral("对不起，您无此权限");

void openGoodsCatalogue(TFrm_shopmanage &main)
{
    if (!main.CanEditGoods) {
        ui::showMessage(NoRight, QString(), &main);
        return;
    }
    // The rights are copied into the options at each opening, so the catalogue gets the flags as
    // they stand at that moment.
    TFrmSPXX::Options o;
    o.canEditGoods = main.CanEditGoods;
    o.hidePurchasePrice = main.HidePurchasePrice;
    o.noExcelImport = main.NoExcelImport;
    o.noExcelExport = main.NoExcelExport;
    TFrmSPXX::openCatalogue(o);
    main.setActivePage(main.TabJMDH);
}

// The people page for suppliers or other partners; the hint line changes even when the
// operator is refused.
void openPartners(TFrm_shopmanage &main, const QString &word, const QString &hint)
{
    main.setNavigationCaption(hint);
    if (!main.CanManageMembers) {
        ui::showMessage(NoRight, QString(), &main);
        return;
    }
    PeoplePage::open(main, word);
}

void openSuppliers(TFrm_shopmanage &main)
{
    openPartners(main, QStringLiteral("供货商"), QStringLiteral("界面导航--登记您的供货商的姓名，联系电话，地址等资料"));
}

void openCounterparts(TFrm_shopmanage &main)
{
    openPartners(main, QStringLiteral("往来单位"),
                 QStringLiteral("界面导航--登记您的往来单位（对应其他收支界面）的姓名，联系电话，地址等资料"));
}

}

void goods::registerCatalogueWindows()
{
    // Imported goods keep the goods editor's rules.
    excelimport::GoodsRules rules;
    // Each call of conflictCheck makes a fresh NewGoodsCheck. The returned function holds it
    // through a shared pointer, so the same check object serves row after row and lives as long as
    // that function or a copy of it.
    rules.conflictCheck = [] {
        auto check = std::make_shared<goodsrules::NewGoodsCheck>();
        return [check](const QString &category, const QString &name, const QString &, const QString &code,
                       const QString &internal) -> QString {
            // The goods code is tested before the internal code, so a row that clashes on both
            // gets the message about the goods code. The returned text is the message, and an
            // empty one means no clash.
            if (check->codeHeldElsewhere(code, category, name) > 0)
                return QStringLiteral("此商品编码已用于其他商品");
            if (!internal.isEmpty() && check->internalCodeHeldElsewhere(internal, category, name) > 0)
                return QStringLiteral("商品内部编码") + QLatin1Char('"') + internal + QLatin1Char('"') + QStringLiteral("已用于其他商品");
            return QString();
        };
    };
    rules.ensureCategory = [](const QString &category) { goodsrules::ensureCategory(category); };
    excelimport::setGoodsRules(std::move(rules));

    mainhooks::setAction(QStringLiteral("SBSPglClick"), openGoodsCatalogue);
    mainhooks::setAction(QStringLiteral("MenuItem6Click"), openSuppliers);
    mainhooks::setAction(QStringLiteral("BTGHSGLClick"), openSuppliers);
    mainhooks::setAction(QStringLiteral("MenuwldwClick"), openCounterparts);
    mainhooks::setAction(QStringLiteral("WLDWGLClick"), openCounterparts);
    mainhooks::setPageBuilder(QStringLiteral("spSkinTabSheet7"),
                              [](TFrm_shopmanage &main, QWidget &page) { new PeoplePage(main, page); });
    mainhooks::setAction(QStringLiteral("spSkinTabSheet7Show"), [](TFrm_shopmanage &main) {
        if (PeoplePage *page = PeoplePage::of(main))
            page->spSkinTabSheet7Show();
    });
}
