/*
 * Gives the shared goods filter and period filter the object names of the sales page's search
 * panel; how they behave is left to their base classes.
 */
#include "sales/salescontrols.h"

namespace {

GoodsFilterGroup::Names goodsNames()
{
    GoodsFilterGroup::Names names;
    names.category = QStringLiteral("Com_productClass2");
    names.name = QStringLiteral("Com_product2");
    names.spec = QStringLiteral("Com_model2");
    names.code = QStringLiteral("Com_number2");
    return names;
}

PeriodFilter::Names periodNames()
{
    PeriodFilter::Names names;
    names.prompt = QStringLiteral("spSkinLabel24");
    names.rangePanel = QStringLiteral("PnlAsjdCxCH");
    names.from = QStringLiteral("DateEditFromCH");
    names.to = QStringLiteral("DateEditToCH");
    names.promptText = QStringLiteral("请选择");
    return names;
}

}

// The names are needed by the base constructor, before this object's own part exists, so a free
// function supplies them.
SalesGoodsFilter::SalesGoodsFilter(QWidget *parent) : GoodsFilterGroup(goodsNames(), parent) {}

SalesPeriodFilter::SalesPeriodFilter(QWidget *parent) : PeriodFilter(periodNames(), period::Kind::Day, parent) {}
