// The member consumption window's income tabs: "现金收入明细" (cash taken from members) and
// "银行卡/微信/支付宝收入明细" (one payment method or all of them), each with today's and the
// all-dates statement, a running total, a query panel by time, member, handler, event and
// note, Excel export and print. They only read.
#pragma once
#include "checkout/incomestatements.h"
#include "widgets/periodfilter.h"

#include <QWidget>
#include <memory>

namespace Ui {
class CashIncomeTab;
class MethodIncomeTab;
}
class ListGrid;
class TFrmhyxfmain;

// The cash query panel's time choice (by day at first).
class CashPeriodFilter : public PeriodFilter {
    Q_OBJECT
public:
    explicit CashPeriodFilter(QWidget *parent = nullptr);
};

// The method query panel's time choice (all time at first).
class MethodPeriodFilter : public PeriodFilter {
    Q_OBJECT
public:
    explicit MethodPeriodFilter(QWidget *parent = nullptr);
};

class CashIncomeTab : public QWidget {
    Q_OBJECT
public:
    CashIncomeTab(TFrmhyxfmain &window, QWidget *parent = nullptr);
    ~CashIncomeTab() override;

    // Fills the window's page spSkinTabSheet5 (registered as its page builder).
    static void build(TFrmhyxfmain &window, QWidget &page);

    const Ui::CashIncomeTab &form() const { return *ui; }

    // ---- handlers ----------------------------------------------------------------------
    void BTDRXJSRClick();
    void BTQBXJSRClick();
    void BTXJSRCXClick();
    void btnczcxClick();
    void EDHYKHChange();
    void BtfindhyClick();
    void btxjsrexcelClick();
    void BTPRINTXJSRMXClick();

private:
    void statement(bool today);

    TFrmhyxfmain &m_window;
    std::unique_ptr<Ui::CashIncomeTab> ui;
};

class MethodIncomeTab : public QWidget {
    Q_OBJECT
public:
    MethodIncomeTab(TFrmhyxfmain &window, QWidget *parent = nullptr);
    ~MethodIncomeTab() override;

    // Fills the window's page spSkinTabSheet6 (registered as its page builder).
    static void build(TFrmhyxfmain &window, QWidget &page);

    const Ui::MethodIncomeTab &form() const { return *ui; }
    income::Method method() const;

    // ---- handlers ----------------------------------------------------------------------
    void comfsClick();
    void BTDRYHKClick();
    void BTQBYHKClick();
    void BTYHSRCXClick();
    void BTYHKCXClick();
    void EDHYKHyhChange();
    void spSkinSpeedButton2Click();
    void BTYHKDCEXCELClick();
    void BTPRINTYHKSRMXClick();

private:
    void statement(bool today);

    TFrmhyxfmain &m_window;
    std::unique_ptr<Ui::MethodIncomeTab> ui;
};
