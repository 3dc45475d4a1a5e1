// The supplier debt statistics window "供货商欠款还款统计": what the shop owes each supplier,
// with the open purchase lines behind it, and the supplier repayment records.
#pragma once
#include "widgets/sqlcondition.h"

#include <QDialog>

class ListGrid;
class PeriodFilter;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

class TFrmGHSqkhk : public QDialog {
    Q_OBJECT
public:
    explicit TFrmGHSqkhk(QWidget *parent = nullptr);

    // ---- set by the opener -------------------------------------------------------------
    QString OperatorName;      // printed as the report's issuer
    bool NoEditDelete = false; // refuses deleting repayment records
    bool LockHandler = false;
    bool HidePurchasePrice = false; // the unit price of the lines stays out of sight

    // The id of the repayment record last clicked; empty after a load of all records and
    // after a delete.
    QString ClickedLogId;

    // ---- controls ----------------------------------------------------------------------
    QTabWidget *pgqkhk;
    QWidget *spSkinTabSheet1, *spSkinTabSheet2;
    // debts
    QPushButton *btqbhyqk, *spSkinButton4, *spSkinButton10, *spSkinButton8, *spSkinButton6, *spSkinButton9;
    QLabel *LabHint;
    ListGrid *DBGridEh1, *DBGridEh2;
    QFrame *plqkcx;
    PeriodFilter *RB_SeltimeType1;
    QLabel *LabKh1;
    QComboBox *Com_Kh1;
    QPushButton *But_find1, *spSkinButton1;
    // repayment records
    QPushButton *BTNXFALL, *BtnCZALLCX, *spSkinButton3, *btxfprint, *btxfexcel, *BTNSCHKJL, *spSkinButton2;
    ListGrid *DBhkjl;
    QFrame *plhkjl;
    PeriodFilter *RB_SeltimeType;
    QLabel *LabKh;
    QComboBox *Com_Kh;
    QLineEdit *EDDJH;
    QLineEdit *edbz;
    QPushButton *btnczcx, *blhkcxqx;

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
    void loadDetail(const QString &supplier);
    void loadRecords(const SqlCondition &condition);

    SqlCondition m_debtCondition;
    QString m_detailSupplier;
};
