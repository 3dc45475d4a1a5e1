// The supplier debt statistics window "供货商欠款还款统计": what the shop owes each supplier,
// with the open purchase lines behind it, and the supplier repayment records.
#pragma once
#include "widgets/sqlcondition.h"

#include <QDialog>
#include <QVariant>
#include <memory>

class PeriodFilter;
class RowDetail;

namespace Ui {
class FrmGHSqkhk;
}

class TFrmGHSqkhk : public QDialog {
    Q_OBJECT
public:
    explicit TFrmGHSqkhk(QWidget *parent = nullptr);
    ~TFrmGHSqkhk() override;

    // ---- set by the opener -------------------------------------------------------------
    QString OperatorName;      // printed as the report's issuer
    bool NoEditDelete = false; // refuses deleting repayment records
    bool LockHandler = false;
    bool HidePurchasePrice = false; // the unit price of the lines stays out of sight

    // The id of the repayment record last clicked; empty after a load of all records and
    // after a delete.
    QString ClickedLogId;

    // The controls: the debt tab (spSkinTabSheet1) with the debts per supplier (DBGridEh1),
    // the open lines of one (DBGridEh2) and its query panel (plqkcx); the records tab
    // (spSkinTabSheet2) with the repayment records (DBhkjl) and their query panel (plhkjl).
    const Ui::FrmGHSqkhk &form() const { return *ui; }
    // The time choices of the two query panels, each named after its panel.
    PeriodFilter *RB_SeltimeType1;
    PeriodFilter *RB_SeltimeType;

    // ---- openings ----------------------------------------------------------------------
    // Shows the window modally on its debt tab, with or without the delete button.
    int open(bool withDelete);

    // ---- handlers ----------------------------------------------------------------------
    void FormShow();
    void btqbhyqkClick();
    void btnqkcxClick();
    void But_find1Click();
    void btqkprintClick();
    void bthkexcelClick();
    void spSkinTabSheet2Show();
    void BTNXFALLClick();
    void spSkinButton3Click();
    void btnczcxClick();
    void DBhkjlCellClick(int row);
    void btxfprintClick();
    void btxfexcelClick();
    void BTNSCHKJLClick();

    // The supplier whose lines the detail grid shows.
    QString detailSupplier() const { return m_detailSupplier; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void loadDebts(const SqlCondition &condition);
    // The open lines of the supplier of the debt row (-1: none), read unless they are shown.
    void loadDetail(int row);
    void loadRecords(const SqlCondition &condition);

    std::unique_ptr<Ui::FrmGHSqkhk> ui;
    SqlCondition m_debtCondition;
    QString m_detailSupplier;
    int m_detailRow = -1;
    QVariant m_detailValue;
    bool m_detailLoaded = false;
    RowDetail *m_rows = nullptr;

public:
    // The unfolding rows of the debt list.
    RowDetail *debtRows() const { return m_rows; }
};
