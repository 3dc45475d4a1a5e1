// The page "储值卡充值明细查询" of member management: the stored-value recharges, for
// everybody or the member shown at the checkout, a query panel by member, payment method,
// note and time, and the deletion of recharge records (the members' balances stay as they
// are: a record deleted is a record, not money given back).
#pragma once
#include "widgets/periodfilter.h"
#include "widgets/sqlcondition.h"

#include <QWidget>
#include <memory>

namespace Ui {
class RechargeRecordsPage;
}
class TFrmHYGL;

// The recharge panel's time choice under the names of this page.
class RechargePeriodFilter : public PeriodFilter {
    Q_OBJECT
public:
    explicit RechargePeriodFilter(QWidget *parent = nullptr);
};

class RechargeRecordsPage : public QWidget {
    Q_OBJECT
public:
    explicit RechargeRecordsPage(QWidget *parent = nullptr);
    ~RechargeRecordsPage() override;

    void attach(TFrmHYGL *window);

    const Ui::RechargeRecordsPage &form() const { return *ui; }

    // ---- handlers ----------------------------------------------------------------------
    void pageShown();
    void BtnCZALLClick();
    void BTNCZCXDKClick();
    void btnczcxClick();
    void btdqhyczjlClick();
    void DBGridEhCZCellClick(int row);
    void BtndelczClick();
    void BtfindhyClick();
    void EDHYKHChange();
    void szprintbtnClick();
    void BTCZEXCELClick();

private:
    void load(const SqlCondition &condition);
    void clearQuery();

    std::unique_ptr<Ui::RechargeRecordsPage> ui;
    TFrmHYGL *m_window = nullptr;
};
