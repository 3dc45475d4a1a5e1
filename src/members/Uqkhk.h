// The member debt and repayment records "欠款还款": the checkout bills members still owe on
// (or that the shop still owes them on, for returns) with the goods of the bill in focus, and
// the member repayments, one row per repayment with its bills below; a repayment can be
// made for the current member, and deleted, which takes each amount back out of its bill.
//
// Openers:
//
//     TFrmqkhk::openForMember(card, OperatorName, LockHandler, NoEditDelete);   // the member
//         // consumption window, for its current member: the member buttons are offered
//     TFrmqkhk::openForAll(OperatorName, LockHandler, NoEditDelete);            // the main
//         // window's "会员欠款统计": all members, no member buttons, no delete
//
// Or field by field: set MemberCard, OperatorName, NoEditDelete, LockHandler, showMemberButtons(),
// then ui::runModal. Nothing is read back.
#pragma once
#include "widgets/sqlcondition.h"

#include <QDialog>
#include <memory>

class PeriodFilter;

namespace Ui {
class TFrmqkhk;
}

class TFrmqkhk : public QDialog {
    Q_OBJECT
public:
    explicit TFrmqkhk(QWidget *parent = nullptr);
    ~TFrmqkhk() override;

    // The one window, made on first use.
    static TFrmqkhk &instance();

    static int openForMember(const QString &card, const QString &operatorName, bool lockHandler, bool noEditDelete);
    static int openForAll(const QString &operatorName, bool lockHandler, bool noEditDelete);

    const Ui::TFrmqkhk &form() const { return *ui; }
    // The time choices of the two query panels (debt tab, records tab).
    PeriodFilter *RB_SeltimeType1;
    PeriodFilter *RB_SeltimeType;

    // ---- set by the opener -------------------------------------------------------------
    QString MemberCard;
    QString OperatorName;
    bool NoEditDelete = false;
    bool LockHandler = false;
    // "当前会员欠款记录", "当前会员还款记录", "会员还款" and "删除还款记录" offered or not.
    void showMemberButtons(bool shown);

    // The repayment number of the row last clicked; "current member" mode of the records.
    QString ClickedRepaymentNo;
    bool MemberListMode = false;

    // ---- handlers ----------------------------------------------------------------------
    void FormShow();
    void btqbhyqkClick();
    void btdqhyqkClick();
    void btnqkcxClick();
    void edhykh1Change();
    void But_find1Click();
    void DBGridEh1CellClick(int row);
    void btqkprintClick();
    void bthkexcelClick();

    void spSkinTabSheet2Show();
    void BTNXFALLClick();
    void BTNDQHYHKJLClick();
    void spSkinButton3Click();
    void EDHYKHChange();
    void btnczcxClick();
    void dbhkjlCellClick(int row);
    void btxfprintClick();
    void btxfexcelClick();
    void BTNSCHKJLClick();
    void cButton_inClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void connectDebts();
    void connectRecords();
    void loadBills(const SqlCondition &condition);
    void loadLines(int billRow);
    // The repayments and their rows; `billNo` narrows both to the bills whose number holds it.
    void loadRepayments(const SqlCondition &condition, const QString &billNo = QString());
    void loadRows(const SqlCondition &condition);
    void afterRecordsLoad();
    // "会员姓名：" and the name of the card, or nothing when it is no member's.
    static QString nameLabel(const QString &card);

    std::unique_ptr<Ui::TFrmqkhk> ui;
};
