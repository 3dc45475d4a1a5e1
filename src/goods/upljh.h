// The batch bill form "批量采购进货" / "批量采购退货": one whole purchase or purchase-return
// bill of many goods lines for one supplier, entered line by line (staged under the bill's
// number until the commands of the purchase page commit it), with its totals and checks.
#pragma once
#include "goods/batchbill.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class Fpljh;
}

class TFpljh : public QDialog {
    Q_OBJECT
public:
    explicit TFpljh(QWidget *parent = nullptr);
    ~TFpljh() override;

    // ---- set by the opener before showing ------------------------------------------------
    int PurchaseMode = 1; // 1 purchase bill, 2 purchase-return bill
    bool EditMode = false;
    QString BillNumber;   // shown in posdjh
    QString OperatorName;
    bool HidePurchasePrice = false;
    bool CanEditGoods = false;
    bool LockHandler = false;
    // Edit only: the stored bill's supplier, remark and date text.
    QString BillSupplier, BillRemark, BillDate;

    // ---- state ---------------------------------------------------------------------------
    bool NoNegativeStock = false;
    double DebtBase = 0;
    // The stock figure of the goods in the entry (BillStockOnHand); none when there is none.
    std::optional<double> CurrentStock;
    QString CurrentRowId;
    bool FormLoading = false;
    bool ReloadSupplierList = false;
    bool PartlyPaid = false;

    // What OK collected for the commit: the lines of the form's mode in list order with
    // their final totals, the paid (refunded) amount, supplier and remark.
    batchbill::Bill Collected;
    // Writes what OK collected, before the form closes: a failure is told and the form stays
    // open with the bill as it was entered. Set by the opener.
    std::function<void(const batchbill::Bill &)> Commit;

    // The controls (names of the form): Com_Ghs, spSkinButton15, btnPLXZSP, posdjh; the entry
    // BTNCGFINDCODE, Btnaddxsp, Com_number, Com_productClass, Com_product, Com_model,
    // CEdit_productcount, CEdit_productmoney, cEdit_sum, cEdit_Date, Com_jhr, cgxskc,
    // Labkccg, ADDJL, cButton_del, BtnEditCK; the lines DBGridEh2; memo_ck, EDZJE, Edhjje,
    // edqkje, ckdkqk, Labkhqkje, RBCGDJDY, SBSure and But_cancel.
    const Ui::Fpljh &form() const { return *ui; }

    bool returns() const { return PurchaseMode == 2; }

    // ---- handlers (upljh.cpp: show, supplier, totals, OK) --------------------------------
    void FormShow();
    void supplierChanged();
    void newSupplier();
    void totalChanged();
    void paidChanged();
    void ckdkqkClick();
    void ShowBillDebt();
    void ApplyReturnOffset(double debt);
    void SBSureClick();

    // ---- handlers (upljh_lines.cpp: goods entry and lines) -------------------------------
    void codeChanged();
    void specChanged();
    void amountChanged();
    void BTNCGFINDCODEClick();
    void BtnaddxspClick();
    void ADDJLClick();
    void lineClicked(int row);
    void BtnEditCKClick();
    void btnPLXZSPClick();
    void cButton_delClick();
    void cellEdited(int row, int column);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // upljh.cpp
    void setModeTexts();
    void reloadSuppliers();
    std::optional<double> typedAmount(const class QLineEdit *edit) const;
    // What the form says of a typed amount typedAmount does not take: `wrong`, or the
    // decimals the box takes.
    QString amountRefusal(const class QLineEdit *edit, const QString &wrong) const;
    // An amount into a total box, to the six decimals the purchase side keeps.
    void setAmount(class QLineEdit *edit, double value);
    // upljh_lines.cpp
    void reloadLines(bool withPaidFooters = false);
    int placeholderRow() const;
    bool isPlaceholder(int row) const;
    batchbill::Line lineAt(int row) const;
    // The footer sum of 合计, as the total box shows it (a return's magnitude).
    double linesTotal() const;
    void setTotalFromLines(bool alsoPaid);
    void selectSpec(const QString &spec);
    void showStock();
    // The entry's typed line checked as Add and Change check it; none after a message.
    struct Typed {
        double quantity = 0, price = 0, total = 0;
    };
    std::optional<Typed> checkedEntry();
    QString word(const char *purchase, const char *ret) const;

    std::unique_ptr<Ui::Fpljh> ui;
    bool m_showPaidFooters = false;
    bool m_onPlaceholder = false; // the hint row was clicked last
};
