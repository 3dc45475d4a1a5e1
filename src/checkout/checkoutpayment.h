// How a checkout bill is paid or refunded: the seven methods of the payment dialog, the
// words under which they are stored, and the payment the dialog hands to the settlement.
// The settlement alone writes; the payment itself is plain data.
#pragma once
#include "checkout/receipt.h"
#include "platform/money.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace checkoutpay {

// The methods, numbered as the dialog lists them and as the settlement reads them back.
using Method = receipts::Method;
inline constexpr int MethodCount = 7;

// The method entries of the dialog in sale and in refund mode.
QStringList methodEntries(bool refund);

// The word a method is stored under in recharge and repayment records and reported under
// in the income statements: "现金", "客户扫码微信", "客户扫码支付宝", "商家扫码微信" (wallet
// "wx") or "商家扫码支付宝" (wallet "zfb"), "银行卡". Stored value and the combined method
// have no word of their own (empty).
QString PaymentWord(Method method, const QString &wallet = QString());

// A typed amount: blanks around it ignored, full-width digits and stops accepted, one stop
// at most. Nothing when the text is no number or lies beyond what an amount can hold.
std::optional<Money> amountFromText(const QString &text);

// A merchant scan the provider confirmed: the money has moved. Settlement keeps it when its
// own save fails, so the next attempt settles with it and never scans (charges) again.
struct ScanConfirmation {
    QString wallet;      // "wx" or "zfb"
    ExactAmount amount;  // the amount asked of the provider (its order: that to the nearest fen)
    QString orderNumber; // the merchant order number (the refund number in a refund)
};

// The amount of each bill-header column a payment fills, as the cashier sees it (positive
// for a sale and for a refund alike; the settlement stores a return's amounts negated). An
// amount the cashier typed keeps a money box's four decimals; one the program proposed (the
// bill's total as the sum of its lines) keeps every decimal it has.
struct MethodAmounts {
    ExactAmount cash;            // 现金结帐
    ExactAmount stored;          // 储值卡结帐
    ExactAmount bank;            // 银行卡结帐
    ExactAmount customerScanWx;  // 微信结帐
    ExactAmount customerScanAli; // 支付宝结帐
    ExactAmount merchantScanWx;  // 商家扫码微信
    ExactAmount merchantScanAli; // 商家扫码支付宝

    ExactAmount total() const;
};

// What the payment dialog hands back after OK.
struct PaymentResult {
    Method method = Method::Cash;
    bool refund = false;
    MethodAmounts amounts;
    // The amount paid, or refunded, by this payment: the bill's 已付金额. A merchant scan's
    // is the amount the scan dialog was asked for and confirmed (the order in the scan journal
    // keeps the fen charged); a combined refund's the sum of its parts.
    ExactAmount paid;
    ExactAmount tendered; // 付款金额: cash handed over, or the amount of the single method
    ExactAmount change;   // 找零金额
    ExactAmount balanceAfter; // the member's stored value after this payment, to every decimal
    QString memo;       // the bill's note
    std::optional<ScanConfirmation> scan;

    // The dialog's boxes as they read at OK, for the receipt: the amount due (a merchant
    // scan's: the amount the scan dialog took), the cash handed over and the change (cash),
    // the stored-value and cash parts and the change (combined).
    struct Shown {
        QString due, tendered, change, storedPart, cashPart, combinedChange;
    } shown;

    // The payment words of the amounts that are not zero, in column order.
    QStringList paymentWords() const;
};

}
