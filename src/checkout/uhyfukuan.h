// The payment dialog "付款" / "退款": how the cashier takes the money for a checkout bill, or
// pays a return back — cash with change, stored value, a wallet payment the customer scans,
// a merchant scan of the customer's payment code, bank card, or stored value, cash and bank
// card combined. It writes nothing; the settlement reads the payment it hands back.
#pragma once
#include "checkout/checkoutpayment.h"
#include "platform/money.h"

#include <QDialog>
#include <memory>
#include <optional>

namespace Ui {
class TFrmhyfukuan;
}
class QButtonGroup;
class QLineEdit;

class TFrmhyfukuan : public QDialog {
    Q_OBJECT
public:
    explicit TFrmhyfukuan(QWidget *parent = nullptr);
    ~TFrmhyfukuan() override;

    // The one dialog, made on first use.
    static TFrmhyfukuan &instance();

    const Ui::TFrmhyfukuan &form() const { return *ui; }

    // What the opener gives for one payment.
    struct Request {
        // The amount due, or to be refunded: a typed amount, or the bill's total as the sum of
        // its lines to every decimal, which the dialog proposes as it stands.
        ExactAmount amountDue;
        // The member's stored value now (HYXX.PeoHYczje), as stored.
        ExactAmount storedBalance;
        // The stored-value part this bill already paid when a stored bill is edited
        // (ypckfb.储值卡结帐 as stored, negative for a return bill); it is credited back. 0 for
        // a new bill.
        ExactAmount priorStoredPayment;
        bool refund = false;
        QString memo;             // the bill's note
        // The bill's total (positive for a return too): the amount due may not exceed it.
        ExactAmount billTotal;
        // The walk-in customer ("000"): no stored value is spent, changed or refunded to.
        bool walkIn = false;
        QString card;             // whose bill it is, and its number: a merchant scan's order
        QString billNumber;       // is kept under them
    };
    // The opener's whole set-up, then the dialog shown modally. The payment when the cashier
    // confirmed it, nothing when the dialog was cancelled.
    std::optional<checkoutpay::PaymentResult> Pay(const Request &request);

    // ---- fields (set by Pay before showing; read after OK) --------------------------------
    ExactAmount StoredBalance;
    ExactAmount AmountDue;
    ExactAmount PriorStoredPayment;
    bool RefundMode = false;
    QString Card, BillNumber;
    ExactAmount BillTotal;
    bool WalkIn = false;
    // The member's stored value after this payment.
    ExactAmount BalanceAfter;
    // The wallet ("wx"/"zfb") and the amount text of the last merchant scan.
    QString ScanWallet;
    QString ScanAmount;

    // The chosen method's index, -1 when none is chosen.
    int method() const { return m_method; }
    // The payment the last OK confirmed.
    const checkoutpay::PaymentResult &result() const { return m_result; }

    // ---- opener's steps and handlers ------------------------------------------------------
    // Installs the method entries and label texts of sale or refund mode; clears the choice.
    void setMode(bool refund);
    // Chooses a method and runs its set-up, unless it is already the one chosen.
    void chooseMethod(int index);
    void FormShow();
    void spsknrdgrp1Click(int index);
    void edfkjeChange();
    void LHEDCZKJZChange();
    void LHEDXJJZChange();
    void SBSureClick();
    void btnszfkfsClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool saleMode() const;
    // The set-up of each method.
    void setUpCash();
    void setUpStoredValue();
    void setUpSingle(bool focusOk);
    void setUpCombined();
    // The amount of a field, with the field's message when it holds none: the amount the
    // dialog proposed while the field still shows it, exactly, else the typed amount by the
    // rule of a money box.
    std::optional<ExactAmount> amountOf(QLineEdit *field, const QString &refusal);
    // Sets every empty field among these to "0".
    void zeroEmpty(std::initializer_list<QLineEdit *> fields);
    // Checks that the fields the chosen method reads hold numbers the payment can take.
    bool checkAmounts();
    bool runMerchantScan();
    checkoutpay::PaymentResult collectResult() const;
    // Stored value the member can spend on this bill: the balance plus what this bill paid
    // from it before an edit.
    // The walk-in customer can spend none.
    ExactAmount available() const { return WalkIn ? ExactAmount() : StoredBalance + PriorStoredPayment; }
    // What a stored-value box proposes of it: the most of it a typed amount can hold (the
    // balance cut to ten-thousandths), never below 0.
    Money availableToPay() const;
    // The amount due as shown: what the bill books as paid or refunded.
    ExactAmount shownDue() const;

    std::unique_ptr<Ui::TFrmhyfukuan> ui;
    QButtonGroup *m_methods = nullptr;
    int m_method = -1;
    checkoutpay::PaymentResult m_result;
    std::optional<checkoutpay::ScanConfirmation> m_scan;
};
