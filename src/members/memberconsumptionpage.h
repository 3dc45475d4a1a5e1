// The page "会员消费查询" of member management: the issued sales lines of members with
// their bills, for everybody, the member shown at the checkout or today, and a query panel
// by goods, member, bill, handler, note, sales or returns and time. It only reads.
#pragma once
#include "widgets/periodfilter.h"
#include "widgets/sqlcondition.h"

#include <QWidget>
#include <memory>

namespace Ui {
class MemberConsumptionPage;
}
class TFrmHYGL;

// The consumption panel's time choice under the names of this page.
class ConsumptionPeriodFilter : public PeriodFilter {
    Q_OBJECT
public:
    explicit ConsumptionPeriodFilter(QWidget *parent = nullptr);
};

class MemberConsumptionPage : public QWidget {
    Q_OBJECT
public:
    explicit MemberConsumptionPage(QWidget *parent = nullptr);
    ~MemberConsumptionPage() override;

    // The window whose fields (operator, own records, current card) the queries follow.
    void attach(TFrmHYGL *window);

    const Ui::MemberConsumptionPage &form() const { return *ui; }

    // ---- handlers ----------------------------------------------------------------------
    void pageShown();
    void BTNXFALLClick();
    void BTNDQHYXFJLClick();
    void BTNDTXFJLClick();
    void btnjfhzpClick();
    void But_find1Click();
    void EDXFHYCODEChange();
    void btnfinxfhyClick();
    void DBGridFBDblClick(int row);
    void btxfprintClick();
    void BTNZDJPRINTClick();
    void btxfexcelClick();
    void BTNZDJEXCELClick();

    // The texts of the "所有记录" choice: all, sales only, returns only.
    enum class Kind { All, Sales, Returns };
    Kind kind() const;

private:
    // The all, current and today queries: `extra` on both lists, the operator's own
    // records only when the window says so.
    void showRecords(const SqlCondition &lines, const SqlCondition &bills, bool allQuery);
    void loadLines(const SqlCondition &condition);
    void loadBills(const SqlCondition &condition);
    void showBills(bool shown);
    SqlCondition ownRecords() const;

    std::unique_ptr<Ui::MemberConsumptionPage> ui;
    TFrmHYGL *m_window = nullptr;
};
