/*
 * Supplies the wording of payment methods and the arithmetic on their amounts. One amount is held
 * per method; the total adds them all, while the word list names those that are not zero, taking
 * each name from the same function that words a single method. Nothing here touches a form or the
 * database.
 */
#include "checkout/checkoutpayment.h"

#include "platform/numbers.h"

#include <cmath>

// Both lists keep the methods in the same order, cash first and combined last, so a position means
// the same method in either.
QStringList checkoutpay::methodEntries(bool refund)
{
    if (refund)
        return {QStringLiteral("现金退款"),         QStringLiteral("退款到储值卡"),
                QStringLiteral("客户扫码退款(微信)"), QStringLiteral("客户扫码退款(支付宝)"),
                QStringLiteral("商家扫码退款(商家扫客户)"), QStringLiteral("退款到银行卡"),
                QStringLiteral("联合退款")};
    return {QStringLiteral("现金结帐"),     QStringLiteral("储值卡结帐"),           QStringLiteral("客户扫码微信"),
            QStringLiteral("客户扫码支付宝"), QStringLiteral("商家扫码(商家扫客户)"), QStringLiteral("银行卡结帐"),
            QStringLiteral("联合结帐")};
}

QString checkoutpay::PaymentWord(Method method, const QString &wallet)
{
    switch (method) {
    case Method::Cash:
        return QStringLiteral("现金");
    case Method::CustomerScanWx:
        return QStringLiteral("客户扫码微信");
    case Method::CustomerScanAli:
        return QStringLiteral("客户扫码支付宝");
    case Method::MerchantScan:
        // Any wallet other than "zfb", the empty one included, gets the WeChat wording.
        return wallet == QLatin1String("zfb") ? QStringLiteral("商家扫码支付宝") : QStringLiteral("商家扫码微信");
    case Method::BankCard:
        return QStringLiteral("银行卡");
    // These two yield an empty word.
    case Method::StoredValue:
    case Method::Combined:
        break;
    }
    return QString();
}

std::optional<Money> checkoutpay::amountFromText(const QString &text)
{
    // A bar code scanned into an amount box is no amount.
    const std::optional<double> v = Numbers::parseMoney(text);
    if (!v)
        return std::nullopt;
    // Reached only for a readable number, so a typed 0 gives an amount of zero and not none.
    return Money::fromDouble(*v);
}

ExactAmount checkoutpay::MethodAmounts::total() const
{
    return cash + stored + bank + customerScanWx + customerScanAli + merchantScanWx + merchantScanAli;
}

QStringList checkoutpay::PaymentResult::paymentWords() const
{
    QStringList words;
    // Stored value is not listed, so a bill paid wholly from it gives an empty list.
    const std::pair<ExactAmount, QString> columns[] = {
        {amounts.cash, PaymentWord(Method::Cash)},
        {amounts.bank, PaymentWord(Method::BankCard)},
        {amounts.customerScanWx, PaymentWord(Method::CustomerScanWx)},
        {amounts.customerScanAli, PaymentWord(Method::CustomerScanAli)},
        {amounts.merchantScanWx, PaymentWord(Method::MerchantScan, QStringLiteral("wx"))},
        {amounts.merchantScanAli, PaymentWord(Method::MerchantScan, QStringLiteral("zfb"))},
    };
    // Tests for non-zero, so a negative amount is named too.
    for (const auto &[amount, word] : columns)
        if (amount.sign() != 0)
            words << word;
    return words;
}
