// Settling a checkout bill: the checks before the payment, the payment dialog, the writes of
// the bill (the member's stored value, the bill header, every line issued, the member's last
// purchase date and points, the points journal, the level and the introducer) in one
// transaction, and after the commit the receipts and the cash drawer; also the offset of a
// refund against the member's debt.
//
// The checkout form hands over only what it shows: the bill number, sale or return, new bill
// or edit, the header values and the points it counted. The lines are the bill's rows in the
// database; the member and, for an edit, the stored header are read here.
//
// A merchant scan moves money before anything is written. When the writes then fail, the
// payment is kept by the session: the cashier is told the money was taken (with the order
// number), the next settle uses the kept payment without scanning again, and leaving the
// bill asks first.
#pragma once
#include "checkout/checkoutpayment.h"
#include "checkout/points.h"
#include "checkout/uhyfukuan.h"

#include <QDate>
#include <QString>
#include <optional>

class QWidget;

namespace settlement {

// The bill of the checkout form, as the settle button finds it.
struct Bill {
    QString billNumber;    // posdjh
    QString card;          // Lhykh
    bool returnBill = false; // a return (all amounts stored negated)
    bool edit = false;     // the edit of a stored bill ("保存(F5)"): rewrites its header, prints nothing
    QDate date;            // cEdit_Date
    QString handler;       // Com_chr: the bill's 出库人 and the journal's operator
    QString operatorName;  // the operator printed on a report-engine bill
    // The form's total, paid (or refunded) and debt boxes as typed: positive for a sale and
    // for a return alike.
    QString totalText;     // EDZJE
    QString paidText;      // Edhjje
    // The amounts the form put in those boxes (the sum of the bill's lines, the refund after
    // the debt offset), while the boxes still show them: taken exactly as shown, whatever
    // their decimals. A box typed over is read by the rule of a money box.
    std::optional<ExactAmount> proposedTotal, proposedPaid;
    points::BillPoints points; // the bill's points as the form counted them (positive)
    QString memo;          // sxfbz: the payment dialog's note to start from
    // The member's labels as a fixed receipt prints them.
    QString discount;      // lblhyzk: the member's discount
    QString memberName;    // lhyxm
    QString level;         // lhydj
};

// The caption of the settle button for a bill.
QString settleCaption(const Bill &bill);

// The checks before the payment, in order: the paid amount given, both amounts numbers, the
// paid amount not above the total, the bill holding lines. Nothing when the bill may be
// paid; else the text to show (an empty text: stop without a message, as an edit without
// lines does).
std::optional<QString> refusal(const Bill &bill);

// What the payment dialog is given: the amount to pay or refund, the member's stored value,
// for an edit the stored-value part the bill paid before, the note.
TFrmhyfukuan::Request paymentRequest(const Bill &bill);

// The member as stored after a settlement (the form's points and stored-value labels).
struct Outcome {
    double points = 0;
    double balance = 0;
};

// Writes the settled bill, all or nothing (one transaction; the caller's, when it has one):
// the member's stored value (from the stored balance, the bill's stored-value part and, for an
// edit, the part it paid before), the header (new, or the stored one rewritten), every line
// issued with the bill date, the member's last purchase date and points, and the points
// posting. 已付金额 and the method columns follow what the payment actually moved;
// 欠款金额 = 总金额 − 已付金额. Throws (AppError, DbError) with nothing written.
Outcome write(const Bill &bill, const checkoutpay::PaymentResult &payment);

// After the commit of a new bill: [Sys] topdj5: [Sys] topdysl copies in the print style;
// [Sys] topdj7: one second later the cash drawer. A failure is shown and goes no further
// than its own step: the bill stays settled. An edit prints nothing.
void printAndOpenDrawer(const Bill &bill, const checkoutpay::PaymentResult &payment, QWidget *parent = nullptr);

// The settlement of one showing of the checkout form.
class Session {
public:
    // A new showing: forgets any payment kept from before.
    void reset();

    // The settle button: checks, customer display, payment dialog (or the kept payment), the
    // writes, then receipts and drawer. True when the bill was settled: the form closes with
    // OK. False leaves the bill open as it was.
    bool settle(const Bill &bill, QWidget *parent = nullptr);

    // Before the form closes without settling: true when it may. While a confirmed scan
    // payment is kept the cashier is asked first, naming the order number; Yes drops it.
    bool mayLeave(QWidget *parent = nullptr);

    // A merchant-scan payment confirmed by the provider and not yet written, with its bill.
    const std::optional<checkoutpay::PaymentResult> &keptPayment() const { return m_kept; }
    QString keptBill() const { return m_keptBill; }
    // The member as stored after the last settlement.
    const Outcome &outcome() const { return m_outcome; }

    // The texts the cashier reads about a kept payment.
    static QString keptAfterFailureText(const checkoutpay::PaymentResult &payment);
    static QString leaveWithKeptText(const checkoutpay::PaymentResult &payment);

private:
    std::optional<checkoutpay::PaymentResult> m_kept;
    QString m_keptBill;
    Outcome m_outcome;
};

// ---- the offset of a refund against the member's debt ----------------------------------------

// The refund and the part kept back against the debt, as the form's paid and debt boxes show
// them. A debt above 0 cuts the refund (to 0 at most); otherwise the whole total goes back.
// The total and the debt are taken to every decimal they hold, so the refund and the part
// kept back are exact.
struct DebtOffset {
    QString total; // the total box (an empty one becomes "0")
    QString paid;  // Edhjje: what is refunded
    QString debt;  // edqkje: total − refund
    bool whole = false;  // no debt to offset: the paid box takes the total box as it stands
    ExactAmount refund;  // what paid reads
};
// `debt`: the member's debt as stored.
DebtOffset ApplyDebtDeduction(const QString &totalText, double debt);
// The label beside the offset button: "该会员欠款:" + the debt.
QString debtLabel(double debt);

}
