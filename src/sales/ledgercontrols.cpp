/*
 * Supplies two time filters with their control names, starting kind and list of years. Both build
 * the names through one function and give PeriodFilter a callable for the years, so the years are
 * looked up when it is called.
 */
#include "sales/ledgercontrols.h"

#include "sales/salesstatistics.h"

#include <QSet>

namespace {

// The suffix is added to fixed stems: "sz" gives "com_Seldaysz". The year box is passed whole
// because its name does not follow that pattern.
PeriodFilter::Names names(const QString &suffix, const QString &yearBox)
{
    PeriodFilter::Names n;
    n.kind = QStringLiteral("RB_SeltimeType") + suffix;
    n.prompt = QStringLiteral("LABQXZ") + suffix;
    n.day = QStringLiteral("com_Selday") + suffix;
    n.monthOrYear = QStringLiteral("com_seltime") + suffix;
    n.yearPanel = QStringLiteral("pansely") + suffix;
    n.year = yearBox;
    n.rangePanel = QStringLiteral("PnlAsjdCx") + suffix;
    n.from = QStringLiteral("DateEditFrom") + suffix;
    n.to = QStringLiteral("DateEditTo") + suffix;
    return n;
}

// A month is offered in the years with sales or purchases.
QStringList tradingYears()
{
    const QStringList sales = salesstats::salesYears();
    const QStringList purchases = salesstats::yearsOf(QStringLiteral("ypRk"), QStringLiteral("入库日期"));
    // The set removes years found in both lists but has no order of its own, hence the sort
    // afterwards.
    QSet<QString> all(sales.cbegin(), sales.cend());
    all.unite(QSet<QString>(purchases.cbegin(), purchases.cend()));
    QStringList out(all.cbegin(), all.cend());
    out.sort();
    return out;
}

}

LedgerPeriodFilter::LedgerPeriodFilter(QWidget *parent)
    : PeriodFilter(names(QStringLiteral("sz"), QStringLiteral("jycomyear")), period::Kind::Day, parent)
{
    // A whole year is offered in the years with purchases.
    setYearSource([this] {
        // The kind is read at each call, so the years follow the current choice.
        if (kind() == period::Kind::Year)
            return salesstats::yearsOf(QStringLiteral("ypRk"), QStringLiteral("入库日期"));
        return tradingYears();
    });
}

SummaryPeriodFilter::SummaryPeriodFilter(QWidget *parent)
    : PeriodFilter(names(QStringLiteral("LR"), QStringLiteral("lrcomyear")), period::Kind::Month, parent)
{
    setYearSource(tradingYears);
}
