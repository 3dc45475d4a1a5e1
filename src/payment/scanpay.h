// The rules behind the scan-to-pay dialog that are not the window: the shop's payment
// settings, the amount checks, the order numbers, the provider chosen by a code, the
// failure texts, and reading or cancelling an order whose fate is open.
#pragma once
#include "payment/kivalipay.h"
#include "payment/kivwx.h"

#include <QString>
#include <exception>
#include <optional>

class IniFile;

namespace scanpay {

struct Settings {
    // [Sys], kept by the merchant settings dialog.
    QString wxSubMchId;   // wxsk
    QString zfbAuthToken; // zfbsk
    QString zfbStoreId;   // zfbid
    bool voiceOn = false; // ckyyts
    // [Pay]: the shop's accounts and the providers' addresses.
    QString wxAppId, wxMchId, wxApiKey, wxClientIp;
    QString aliAppId, aliPrivateKey, aliProviderId;
    QString wxHost, aliGateway;
    QString caFile;

    static Settings read(const IniFile &ini);
    // All three merchant identifiers are filled in.
    bool merchantComplete() const;
    // What stops a WeChat Pay or Alipay call before anything is sent (empty: nothing).
    QString missingWx() const;
    QString missingAlipay() const;
};

QString defaultWxHost();
QString defaultAliGateway();

// The application objects for one call; the WeChat Pay one with the client certificate of
// the program folder when asked (refunds and cancels) and the files are there.
bool wxCertFilesPresent();
TKivWXApplication wxApplication(const Settings &settings, bool withCert);
TKivAlipayPayApplication alipayApplication(const Settings &settings);

// The message for an amount text that cannot be charged, or empty.
QString amountRefusal(const QString &text);
// The amount in fen, exact from the typed text (full-width digits and stops accepted),
// rounded to the nearest fen, a half fen exactly to the even one (5.225 is 522, 5.235 is
// 524); nothing for a text that is not an amount. What an order charges; the opener books
// the amount it asked for.
std::optional<qint64> amountInFen(const QString &text);

// prefix + yyyyMMddHHmmss of now; never the same stamp twice in one run: a second number
// within the same second waits for the next second (through the clock's sleep).
QString nextOrderNumber(const QString &prefix);

enum class Wallet { None, Wx, Zfb };
// "28" Alipay; "10" to "15" WeChat Pay.
Wallet walletOfPayCode(const QString &code);
// Order numbers of this program: "ZF…" Alipay, "WX…" WeChat Pay.
Wallet walletOfOrderNumber(const QString &orderNumber);
QString walletWord(Wallet wallet); // "wx", "zfb"

// The memo text of a failure: the provider's codes, or the message.
QString failureText(const std::exception &e);
// Whether the provider may have acted on the request although it failed: a transport
// failure after sending, an answer that could not be read, or the provider's own "system
// busy, ask again".
bool isUncertain(const std::exception &e);

// Whether the decimals of an amount text go beyond the fen ("9.4905"; "9.490" does not).
bool beyondFen(const QString &text);

// The states the providers give an order; any other word is no answer.
bool isKnownWxState(const QString &state);
bool isKnownAlipayState(const QString &status);
// Whether a success answers the order sent: its number, and its amount (fen < 0: not
// checked); the Alipay amount in yuan.
bool wxAnswerFits(const TKivWXOrderInfo &answer, const QString &outTradeNo, qint64 fen);
bool alipayAnswerFits(const QString &answerTradeNo, const QString &answerAmount, const QString &outTradeNo, qint64 fen);

// NotFound: the provider says it has no such order. That is never final for an order the
// program sent: the request may still be on its way, or the provider may not show an order it
// has already answered for, so the order stays open and watched.
enum class OrderState { Paid, Waiting, NotPaid, NotFound, Unknown };
struct OrderProbe {
    OrderState state = OrderState::Unknown;
    QString status; // the provider's state, or the failure text when Unknown
    bool verifyFailed = false; // Alipay: the answer's signature did not verify
};
// The order's state, taken only from an answer for this order number and, when paid, for
// this amount (fen < 0: any); an answer for another order or amount, or a state the
// provider never gives, is Unknown.
OrderProbe probeWxOrder(const TKivWXApplication &app, const QString &outTradeNo, qint64 fen);
OrderProbe probeAlipayOrder(const TKivAlipayPayApplication &app, const QString &outTradeNo, qint64 fen);

// What asking the provider to cancel an order (an unpaid one is closed, a paid one paid back)
// came to. NoSuchOrder: the provider answers it has no such order. That cancels nothing (a
// request late to reach it may still make the order), but it is the provider's word that it
// holds none now, as a query's NotFound is.
struct Cancel {
    enum Outcome { Done, NoSuchOrder, Failed };
    Outcome outcome = Failed;
    QString why;  // unless Done: the provider's answer or the failure
    QString word; // NoSuchOrder: the provider's code for it
    bool done() const { return outcome == Done; }
};
Cancel cancelWxOrder(const TKivWXApplication &app, const QString &outTradeNo);
Cancel cancelAlipayOrder(const TKivAlipayPayApplication &app, const QString &outTradeNo);

}
