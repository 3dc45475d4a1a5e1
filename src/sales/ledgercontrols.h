// The time choices of the income and expense page under that page's names: the journal's
// search panel (starting at "按日查询") and the business summary (starting at "按月查询").
#pragma once
#include "widgets/periodfilter.h"

class LedgerPeriodFilter : public PeriodFilter {
    Q_OBJECT
public:
    explicit LedgerPeriodFilter(QWidget *parent = nullptr);
};

class SummaryPeriodFilter : public PeriodFilter {
    Q_OBJECT
public:
    explicit SummaryPeriodFilter(QWidget *parent = nullptr);
};
