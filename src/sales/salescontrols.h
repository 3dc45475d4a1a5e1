// Controls the sales page's forms place by promotion: the search panel's goods boxes and time
// choice under the names of this page.
#pragma once
#include "widgets/goodscascade.h"
#include "widgets/periodfilter.h"

class SalesGoodsFilter : public GoodsFilterGroup {
    Q_OBJECT
public:
    explicit SalesGoodsFilter(QWidget *parent = nullptr);
};

class SalesPeriodFilter : public PeriodFilter {
    Q_OBJECT
public:
    explicit SalesPeriodFilter(QWidget *parent = nullptr);
};
