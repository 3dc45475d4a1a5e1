/*
 * Reads the shop's payment settings, builds the WeChat Pay and Alipay application objects from
 * them, converts and checks typed amounts, numbers orders, and asks a provider about an order or
 * to cancel it. A caller reads Settings, makes sure missingWx or missingAlipay comes back empty,
 * builds the application object from the same Settings and hands it to a probe or cancel function.
 * Those functions turn standard exceptions into a state or outcome with a text, so their callers
 * branch on values. The only state that changes between calls is the last order stamp, which a
 * mutex guards.
 */
#include "payment/scanpay.h"

#include "payment/kivcipher.h"
#include "payment/kivexception.h"
#include "platform/clock.h"
#include "platform/programfolder.h"
#include "platform/settings.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <functional>
#include <mutex>

namespace scanpay {

namespace {
const QString sys = QStringLiteral("Sys");
const QString pay = QStringLiteral("Pay");
}

// The WeChat Pay default is a bare host name, the Alipay one a whole address with its scheme.
// Values set in WxHost and AliGateway replace them in the same form.
QString defaultWxHost() { return QStringLiteral("api.mch.weixin.qq.com"); }
QString defaultAliGateway() { return QStringLiteral("https://openapi.alipay.com/gateway.do"); }

Settings Settings::read(const IniFile &ini)
{
    Settings s;
    s.wxSubMchId = ini.readString(sys, QStringLiteral("wxsk")).trimmed();
    s.zfbAuthToken = ini.readString(sys, QStringLiteral("zfbsk")).trimmed();
    s.zfbStoreId = ini.readString(sys, QStringLiteral("zfbid")).trimmed();
    s.voiceOn = ini.readBool(sys, QStringLiteral("ckyyts"), false);
    // A value that is empty after trimming counts as not set and takes the default. Keys without a
    // default then stay empty, which is what missing() looks for.
    const auto text = [&](const char *key, const QString &def = QString()) {
        const QString v = ini.readString(pay, QString::fromLatin1(key)).trimmed();
        return v.isEmpty() ? def : v;
    };
    s.wxAppId = text("WxAppId");
    s.wxMchId = text("WxMchId");
    s.wxApiKey = text("WxApiKey");
    s.wxClientIp = text("WxClientIp");
    s.aliAppId = text("AliAppId");
    s.aliPrivateKey = text("AliPrivateKey");
    s.aliProviderId = text("AliProviderId");
    s.wxHost = text("WxHost", defaultWxHost());
    s.aliGateway = text("AliGateway", defaultAliGateway());
    s.caFile = text("CAFile");
    return s;
}

// Both providers' identifiers are needed together: a shop with only the WeChat Pay one filled in
// gets false.
bool Settings::merchantComplete() const { return !wxSubMchId.isEmpty() && !zfbAuthToken.isEmpty() && !zfbStoreId.isEmpty(); }

namespace {
QString missing(const QString &provider, const QList<QPair<const char *, QString>> &values)
{
    // Gathers every empty key before building the message, so one message names them all: with
    // WxAppId and WxClientIp empty it lists "WxAppId、WxClientIp". An empty result means nothing is
    // missing.
    QStringList keys;
    for (const auto &v : values)
        if (v.second.isEmpty())
            keys << QString::fromLatin1(v.first);
    if (keys.isEmpty())
        return QString();
    return QStringLiteral("%1收款账号未配置完整（filename.ini 的 [Pay] 缺少 %2），未发送收款请求，请联系软件客服")
        .arg(provider, keys.join(QStringLiteral("、")));
}
}

QString Settings::missingWx() const
{
    return missing(QStringLiteral("微信"),
                   {{"WxAppId", wxAppId}, {"WxMchId", wxMchId}, {"WxApiKey", wxApiKey}, {"WxClientIp", wxClientIp}});
}

QString Settings::missingAlipay() const
{
    QString m = missing(QStringLiteral("支付宝"), {{"AliAppId", aliAppId}, {"AliPrivateKey", aliPrivateKey}});
    if (m.isEmpty() && !aliGateway.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        m = QStringLiteral("支付宝网关地址必须以 https:// 开头（filename.ini 的 [Pay] AliGateway），未发送收款请求");
    return m;
}

bool wxCertFilesPresent()
{
    return QFileInfo::exists(ProgramFolder::file(QStringLiteral("apiclient_cert.pem"))) &&
           QFileInfo::exists(ProgramFolder::file(QStringLiteral("apiclient_key.pem")));
}

TKivWXApplication wxApplication(const Settings &s, bool withCert)
{
    TKivWXApplication app;
    app.SetAccount(s.wxAppId, s.wxMchId, QStringLiteral("TOLVARINE Device Info"), s.wxApiKey);
    app.SetSubMchId(s.wxSubMchId);
    app.SetHost(s.wxHost);
    app.SetCAFile(s.caFile);
    // Asking for the certificate does not guarantee it: unless both files exist the object is
    // returned without one and no error is raised. cancelWxOrder relies on this and tests for an
    // empty CertFile.
    if (withCert && wxCertFilesPresent())
        app.SetCertFiles(ProgramFolder::file(QStringLiteral("apiclient_cert.pem")), ProgramFolder::file(QStringLiteral("apiclient_key.pem")));
    return app;
}

TKivAlipayPayApplication alipayApplication(const Settings &s)
{
    TKivPayApiAppInfo info;
    info.app_id = s.aliAppId;
    info.private_key = TKivSSLCipher::FormatPrivateKey(s.aliPrivateKey.trimmed());
    info.sign_type = 1;
    info.app_auth_token = s.zfbAuthToken;
    TKivAlipayPayApplication app;
    app.SetAppInfo(info);
    app.SetGateway(s.aliGateway);
    app.SetCAFile(s.caFile);
    return app;
}

// ---- amounts ---------------------------------------------------------------------------

namespace {
QString normalised(const QString &text)
{
    // Full-width digits are moved by their distance from U+FF10, and both the Chinese full stop
    // and the full-width point become ".": "１２。５" gives "12.5". Other characters stay as they are,
    // for the caller's own check to judge.
    QString t = text.trimmed();
    for (QChar &c : t) {
        if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19)
            c = QChar(u'0' + (c.unicode() - 0xFF10));
        else if (c == QChar(u'。') || c == QChar(u'．'))
            c = QLatin1Char('.');
    }
    return t;
}
}

std::optional<qint64> amountInFen(const QString &text)
{
    // Both digit groups may be empty, so "5." and ".5" are amounts. A lone "." or an empty text
    // matches too, which is why the two captures are tested together below. There is no place for
    // a minus sign, so a negative text gives nothing.
    static const QRegularExpression form(QStringLiteral("^\\+?([0-9]*)(?:\\.([0-9]*))?$"));
    const QString t = normalised(text);
    const auto m = form.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    QString whole = m.captured(1);
    const QString decimals = m.captured(2);
    if (whole.isEmpty() && decimals.isEmpty())
        return std::nullopt;
    // Leading zeros go before the length is tested, so padding alone cannot make a small amount
    // too long. At most 15 digits then remain, and a hundred times that stays well inside qint64.
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.size() > 15) // beyond any amount the money type or a provider takes
        return std::nullopt;
    qint64 fen = whole.isEmpty() ? 0 : whole.toLongLong() * 100;
    // Padding makes one decimal count as tens of fen: "5" becomes "500", cut to "50". No decimals
    // give "00".
    const QString cents = QString(decimals + QStringLiteral("00")).left(2);
    fen += cents.toLongLong();
    // To the nearest fen; a half fen exactly to the even one, as amounts round everywhere.
    const QString beyond = decimals.mid(2);
    // The rounding works on the typed digits, not on a floating-point value, so a half is
    // recognised exactly. 5.225 has 522 fen and "5" beyond: a true half on an even number, which
    // stays 522. 5.235 goes from 523 to 524. 5.2251 is more than a half because of the last 1, so
    // it becomes 523.
    if (!beyond.isEmpty()) {
        const bool half = beyond[0] == QLatin1Char('5') && beyond.mid(1).count(QLatin1Char('0')) == beyond.size() - 1;
        if (beyond[0] > QLatin1Char('5') || (beyond[0] == QLatin1Char('5') && (!half || fen % 2 != 0)))
            ++fen;
    }
    return fen;
}

bool beyondFen(const QString &text)
{
    const QString t = normalised(text);
    const qsizetype stop = t.indexOf(QLatin1Char('.'));
    if (stop < 0)
        return false;
    // Skips the stop and two decimals; a shorter text leaves nothing here and gives false. "9.490"
    // leaves "0", "9.4905" leaves "05". The text is not checked to be an amount: any character
    // other than "0" in the rest counts.
    const QString rest = t.mid(stop + 3);
    for (const QChar c : rest)
        if (c != QLatin1Char('0'))
            return true;
    return false;
}

QString amountRefusal(const QString &text)
{
    const QString amount = text.trimmed();
    if (amount.size() >= 18)
        return QStringLiteral("付款金额位数很长，请确认付款金额是否正确！");
    if (amount.isEmpty())
        return QStringLiteral("请输入付款金额！");
    if (amount == QLatin1String("0"))
        return QStringLiteral("付款金额为零！");
    // This compares characters, not numbers: "-5" is caught because "-" comes before "0" in code
    // order.
    if (amount < QLatin1String("0"))
        return QStringLiteral("请确认付款金额为大于0的数值！");
    // Zero in other spellings, such as "0.00", passes the text tests above and is caught by its
    // value. So is "0.005", whose half goes to the even 0, while "0.006" comes to 1 fen and is
    // accepted.
    const auto fen = amountInFen(text);
    if (!fen)
        return QStringLiteral("金额输入有误,应为数字！");
    // An amount beyond the fen (a member's discount makes 5.225) is charged to the nearest
    // fen; one that comes to no fen at all is nothing to charge.
    if (*fen == 0)
        return QStringLiteral("付款金额为零！");
    return QString();
}

// ---- order numbers ---------------------------------------------------------------------

namespace {
// Guards lastStamp, which starts invalid so that the first call takes the current second without
// waiting.
std::mutex numberMutex;
QDateTime lastStamp;
}

QString nextOrderNumber(const QString &prefix)
{
    // Held through the sleeps below as well, so callers on several threads queue up and each
    // leaves with its own second. The prefix plays no part: numbers for both providers draw on the
    // same sequence of stamps.
    std::lock_guard lock(numberMutex);
    const QString format = QStringLiteral("yyyyMMddHHmmss");
    for (int tries = 0;; ++tries) {
        const QDateTime now = Clock::now();
        // Milliseconds are cut off because the number shows whole seconds; otherwise two times
        // within one second would compare as different and print the same stamp.
        const QDateTime second = now.addMSecs(-now.time().msec());
        if (!lastStamp.isValid() || second > lastStamp) {
            lastStamp = second;
            break;
        }
        // A clock set back, or one that does not move: the next second after the last.
        if (tries >= 3 || lastStamp.secsTo(second) < -2) {
            // Reached after three sleeps that brought no newer second, or at once when the clock
            // is three or more seconds behind the last stamp. With the last stamp at 10:00:07 and
            // the clock at 10:00:01, the result is 10:00:08, so stamps keep rising even ahead of
            // the clock.
            lastStamp = lastStamp.addSecs(1);
            break;
        }
        // Sleeps for what is left of the current second, 700 ms at .300, then reads the clock
        // afresh.
        Clock::sleep(1000 - now.time().msec());
    }
    return prefix + lastStamp.toString(format);
}

// ---- providers -------------------------------------------------------------------------

Wallet walletOfPayCode(const QString &code)
{
    const QString head = code.left(2);
    if (head == QLatin1String("28"))
        return Wallet::Zfb;
    // The size test keeps head[1] within bounds for a code of one character. Only the first two
    // characters decide; the length of the code is not checked here.
    if (head.size() == 2 && head[0] == QLatin1Char('1') && head[1] >= QLatin1Char('0') && head[1] <= QLatin1Char('5'))
        return Wallet::Wx;
    return Wallet::None;
}

Wallet walletOfOrderNumber(const QString &orderNumber)
{
    const QString head = orderNumber.left(2);
    if (head == QLatin1String("ZF"))
        return Wallet::Zfb;
    if (head == QLatin1String("WX"))
        return Wallet::Wx;
    return Wallet::None;
}

QString walletWord(Wallet wallet)
{
    switch (wallet) {
    case Wallet::Wx:
        return QStringLiteral("wx");
    case Wallet::Zfb:
        return QStringLiteral("zfb");
    case Wallet::None:
        break;
    }
    return QString();
}

QString failureText(const std::exception &e)
{
    // The provider exceptions are tried first because they carry codes worth showing beside the
    // message. Anything that is none of the listed types gives its what() text.
    if (const auto *wx = dynamic_cast<const EKivWXReturnException *>(&e))
        return QStringLiteral("ReturnCode:%1,ReturnMsg:%2").arg(wx->return_code, wx->message());
    if (const auto *wx = dynamic_cast<const EKivWXResultException *>(&e))
        return QStringLiteral("ResultCode:%1,ErrorCode:%2, ErrorMsg：%3").arg(wx->result_code, wx->err_code, wx->message());
    if (const auto *ali = dynamic_cast<const EKivAlipayException *>(&e))
        return QStringLiteral("code:%1,subCode:%2, msg:%3, Detail:%4").arg(ali->code, ali->sub_code, ali->message(), ali->DetailText());
    if (const auto *app = dynamic_cast<const AppError *>(&e))
        return app->text();
    return QString::fromLocal8Bit(e.what());
}

bool isUncertain(const std::exception &e)
{
    // A failure result from a provider is judged by its code alone and returns here. requestSent()
    // decides only for the remaining EKivException types, and any other exception counts as
    // certain.
    if (const auto *wx = dynamic_cast<const EKivWXResultException *>(&e))
        return wx->err_code == QLatin1String("SYSTEMERROR") || wx->err_code == QLatin1String("BANKERROR");
    if (const auto *ali = dynamic_cast<const EKivAlipayException *>(&e))
        return ali->code == QLatin1String("20000") || ali->sub_code == QLatin1String("ACQ.SYSTEM_ERROR");
    if (const auto *kiv = dynamic_cast<const EKivException *>(&e))
        return kiv->requestSent();
    return false;
}

bool isKnownWxState(const QString &state)
{
    static const QStringList known = {QStringLiteral("SUCCESS"), QStringLiteral("REFUND"), QStringLiteral("NOTPAY"),
                                      QStringLiteral("CLOSED"), QStringLiteral("REVOKED"), QStringLiteral("USERPAYING"),
                                      QStringLiteral("PAYERROR"), QStringLiteral("ACCEPT")};
    return known.contains(state);
}

bool isKnownAlipayState(const QString &status)
{
    static const QStringList known = {QStringLiteral("WAIT_BUYER_PAY"), QStringLiteral("TRADE_CLOSED"), QStringLiteral("TRADE_SUCCESS"),
                                      QStringLiteral("TRADE_FINISHED")};
    // The four trade states must match exactly, while the "no such trade" code is accepted in any
    // letter case, as probeAlipayOrder compares it.
    return known.contains(status) || status.compare(QLatin1String("ACQ.TRADE_NOT_EXIST"), Qt::CaseInsensitive) == 0;
}

bool wxAnswerFits(const TKivWXOrderInfo &answer, const QString &outTradeNo, qint64 fen)
{
    return answer.out_trade_no == outTradeNo && (fen < 0 || answer.total_fee == fen);
}

bool alipayAnswerFits(const QString &answerTradeNo, const QString &answerAmount, const QString &outTradeNo, qint64 fen)
{
    // amountInFen rounds, so "5.001" would equal 500 fen; beyondFen turns such an answer down. An
    // amount text that cannot be read gives no value and so equals no fen.
    return answerTradeNo == outTradeNo && (fen < 0 || amountInFen(answerAmount) == fen) &&
           (fen < 0 || !beyondFen(answerAmount));
}

namespace {
OrderProbe unknown(const QString &why) { return {OrderState::Unknown, why}; }
QString mismatch(const QString &outTradeNo) { return QStringLiteral("订单%1的查询结果与所发订单不符").arg(outTradeNo); }
}

OrderProbe probeWxOrder(const TKivWXApplication &app, const QString &outTradeNo, qint64 fen)
{
    try {
        const auto answer = app.QueryOrder(outTradeNo);
        const QString state = answer->trade_state;
        // Must come before the states are sorted: the last return takes whatever is left as
        // NotPaid, and an unfamiliar word or another order's answer must not end up there.
        if (answer->out_trade_no != outTradeNo || !isKnownWxState(state))
            return unknown(mismatch(outTradeNo));
        // A paid answer with the wrong amount becomes Unknown rather than NotPaid, since money may
        // have moved.
        if (state == QLatin1String("SUCCESS"))
            return wxAnswerFits(*answer, outTradeNo, fen) ? OrderProbe{OrderState::Paid, state} : unknown(mismatch(outTradeNo));
        // ACCEPT: taken, the money not yet debited.
        if (state == QLatin1String("USERPAYING") || state == QLatin1String("NOTPAY") || state == QLatin1String("ACCEPT"))
            return {OrderState::Waiting, state};
        // Left here are REFUND, CLOSED, REVOKED and PAYERROR.
        return {OrderState::NotPaid, state};
    } catch (const EKivWXResultException &e) {
        if (e.err_code == QLatin1String("ORDERNOTEXIST"))
            return {OrderState::NotFound, e.err_code};
        return unknown(failureText(e));
    } catch (const std::exception &e) {
        return unknown(failureText(e));
    }
}

OrderProbe probeAlipayOrder(const TKivAlipayPayApplication &app, const QString &outTradeNo, qint64 fen)
{
    try {
        const auto answer = app.QueryTrade(outTradeNo);
        const QString status = answer->trade_status;
        // Tested before the order number is compared, so this word is taken whether or not the
        // answer repeats the number.
        if (status.compare(QLatin1String("ACQ.TRADE_NOT_EXIST"), Qt::CaseInsensitive) == 0)
            return {OrderState::NotFound, status};
        if (answer->out_trade_no != outTradeNo || !isKnownAlipayState(status))
            return unknown(mismatch(outTradeNo));
        if (status == QLatin1String("TRADE_SUCCESS") || status == QLatin1String("TRADE_FINISHED"))
            return alipayAnswerFits(answer->out_trade_no, answer->total_amount, outTradeNo, fen) ? OrderProbe{OrderState::Paid, status}
                                                                                                  : unknown(mismatch(outTradeNo));
        if (status == QLatin1String("WAIT_BUYER_PAY"))
            return {OrderState::Waiting, status};
        // Only TRADE_CLOSED is left at this point.
        return {OrderState::NotPaid, status};
    } catch (const EKivVerifyException &e) {
        // Still Unknown, but flagged, so that a caller can tell a signature that did not verify
        // from a call that simply failed. This handler has to stand before the general one, which
        // would drop that difference.
        OrderProbe p = unknown(failureText(e));
        p.verifyFailed = true;
        return p;
    } catch (const std::exception &e) {
        return unknown(failureText(e));
    }
}

namespace {

// The provider's own word that it has no such order, from a failed call.
QString noSuchOrderWord(const std::exception &e)
{
    if (const auto *wx = dynamic_cast<const EKivWXResultException *>(&e); wx && wx->err_code == QLatin1String("ORDERNOTEXIST"))
        return wx->err_code;
    if (const auto *ali = dynamic_cast<const EKivAlipayException *>(&e);
        ali && ali->sub_code.compare(QLatin1String("ACQ.TRADE_NOT_EXIST"), Qt::CaseInsensitive) == 0)
        return ali->sub_code;
    return QString();
}

// Asks `once` to cancel an order while the provider asks to try again (at most three times,
// and never for longer than one call's time-out). `once` gives an empty text when the order is
// gone, or why it must be asked again; a failure it throws ends the asking unless the provider
// may not have heard it.
Cancel cancelWhileAsked(const std::function<QString()> &once)
{
    // Starts as Failed, so every way out other than the two returns below reports a failure with
    // the reason from the last attempt.
    Cancel c;
    QElapsedTimer spent;
    spent.start();
    // The first attempt is made whatever the time; later ones start only while the time spent is
    // below the limit. They follow without a pause.
    for (int attempt = 0; attempt < 3 && (attempt == 0 || spent.elapsed() < TKivRequest::defaultTimeoutMs()); ++attempt) {
        try {
            c.why = once();
            if (c.why.isEmpty()) {
                c.outcome = Cancel::Done;
                return c;
            }
        } catch (const std::exception &e) {
            c.why = failureText(e);
            // Looked at before isUncertain, because this answer is an outcome of its own and
            // asking again is pointless.
            c.word = noSuchOrderWord(e);
            if (!c.word.isEmpty()) {
                c.outcome = Cancel::NoSuchOrder;
                return c;
            }
            // A clear refusal ends the asking. After an uncertain failure the loop goes round
            // again, as the provider may or may not have acted on the request.
            if (!isUncertain(e))
                break;
        }
    }
    return c;
}

}

Cancel cancelWxOrder(const TKivWXApplication &app, const QString &outTradeNo)
{
    // Stops before anything is sent. The application object must have been built with withCert set
    // and both files present, or each cancel ends here.
    if (app.Permission().CertFile.isEmpty())
        return {Cancel::Failed, QStringLiteral("撤销微信订单需要证书 apiclient_cert.pem 和 apiclient_key.pem，本机没有这两个文件，撤销请求没有发送"),
                QString()};
    return cancelWhileAsked([&] {
        TKivWXOrderReverseRequest request;
        request.out_trade_no = outTradeNo;
        // Only "Y" asks for another try; any other value, an empty one included, gives the empty
        // text that cancelWhileAsked takes as done.
        if (app.ExecuteTyped<TKivWXOrderReverseResponse>(request)->recall != QLatin1String("Y"))
            return QString();
        return QStringLiteral("微信要求稍后再撤销");
    });
}

Cancel cancelAlipayOrder(const TKivAlipayPayApplication &app, const QString &outTradeNo)
{
    return cancelWhileAsked([&] {
        TKivTradeCancelRequest request;
        request.out_trade_no = outTradeNo;
        // Same rule as for WeChat Pay with Alipay's own field, but no certificate is needed
        // beforehand.
        if (app.ExecuteTyped<TKivTradeCancelResponse>(request)->retry_flag != QLatin1String("Y"))
            return QString();
        return QStringLiteral("支付宝要求稍后再撤销");
    });
}

}
