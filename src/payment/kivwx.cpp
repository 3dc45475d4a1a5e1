/*
 * Builds signed XML requests for WeChat Pay, sends them and checks the answers. A request writes
 * its parameters into a builder, which is sorted, signed with the API key and wrapped in CDATA
 * elements; ExecuteRequest posts the result and loads the answer into the reader. The answer then
 * passes return_code, signature and result_code in that order, and only afterwards do the response
 * types copy their fields from it. Failures after the HTTP exchange whose outcome is uncertain are
 * marked as request sent, so that callers can tell them from errors raised before sending.
 */
#include "payment/kivwx.h"

#include "payment/kivcipher.h"
#include "payment/kivexception.h"
#include "platform/clock.h"
#include "platform/errors.h"

#include <QXmlStreamReader>
#include <algorithm>

namespace {

// Cuts every character up to code 32 from both ends and keeps those inside: "\r\n A B\t" becomes
// "A B". A text of nothing but such characters comes out empty.
QString trimControl(const QString &text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && text[from].unicode() <= 32)
        ++from;
    while (to > from && text[to - 1].unicode() <= 32)
        --to;
    return text.mid(from, to - from);
}

// Characters XML 1.0 can carry in a CDATA section, and no end of section.
bool fitsCdata(const QString &value)
{
    // This sequence would close the section early and leave the rest of the value to be parsed as
    // markup.
    if (value.contains(QLatin1String("]]>")))
        return false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value[i].unicode();
        if (c < 0x20 && c != 0x9 && c != 0xA && c != 0xD)
            return false;
        if (c == 0xFFFE || c == 0xFFFF)
            return false;
        if (QChar::isHighSurrogate(c)) {
            // Characters above U+FFFF take two UTF-16 units, high half first. A half without its
            // partner is no character and has no UTF-8 form, so it is refused.
            if (i + 1 >= value.size() || !QChar::isLowSurrogate(value[i + 1].unicode()))
                return false;
            // Steps over the low half just checked, which the branch below would otherwise refuse.
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
    }
    return true;
}

}

// ---- reader ----------------------------------------------------------------------------

void TKivWXResponseXmlReader::Load(const QString &text)
{
    // Read token by token, never by recursion: an answer nested deeper than any real one
    // (they are two deep) is not taken as XML, however it is built.
    m_children.clear();
    // Two lists are kept per answer: m_children with trimmed values for the Read methods, m_raw
    // with the values as received for the signature.
    m_raw.clear();
    // Stays false until the whole text is accepted, so after a failed Load the Read methods throw
    // instead of serving a partial answer.
    m_loaded = false;
    QXmlStreamReader xml(text);
    int depth = 0;
    bool rooted = false, refused = false;
    QString name, value;
    while (!xml.atEnd() && !refused) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth > MaxDepth) {
                refused = true;
            } else if (depth == 1) {
                // The root must be named "xml", in any letter case, and there may be only one.
                if (rooted || xml.name().compare(QLatin1String("xml"), Qt::CaseInsensitive) != 0)
                    refused = true;
                rooted = true;
            } else if (depth == 2) {
                // Only elements right below the root become fields. Deeper ones start no new
                // value, so <a>x<b>y</b></a> yields a = "xy".
                name = xml.name().toString();
                value.clear();
            }
            break;
        case QXmlStreamReader::EndElement:
            // Tested before depth is lowered, so the closing tag is seen at the same depth as its
            // opening tag. Repeated names are all stored; find() deals with them.
            if (depth == 2) {
                m_children.append({name, trimControl(value)});
                m_raw.append({name, value});
            }
            --depth;
            break;
        case QXmlStreamReader::Characters:
            // Text may arrive in several pieces, CDATA sections included, hence the appending.
            // Line breaks between the fields are at depth 1 and are dropped.
            if (depth >= 2)
                value += xml.text();
            break;
        default:
            break;
        }
    }
    // A text that breaks off early also ends the loop and is caught here by hasError().
    if (!rooted || refused || xml.hasError())
        throw EKivNotXmlException(text);
    m_loaded = true;
}

QString TKivWXResponseXmlReader::SignString(const QString &apiKey) const
{
    // The provider's rule: every non-empty value but the sign, by name, then the key.
    QList<QPair<QString, QString>> sorted;
    // Taken from m_raw because the provider signed the untrimmed values; a value of blanks only is
    // not empty here and takes part.
    for (const auto &child : m_raw)
        if (!child.second.isEmpty() && child.first != QLatin1String("sign"))
            sorted.append(child);
    // Names are compared by character code, letter case included. Fields appid=wx1 and
    // return_code=SUCCESS with key K give "appid=wx1&return_code=SUCCESS&key=K".
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList pairs;
    for (const auto &p : sorted)
        pairs << p.first + QLatin1Char('=') + p.second;
    return pairs.join(QLatin1Char('&')) + QStringLiteral("&key=") + apiKey;
}

// Returns null for an absent name, otherwise a pointer into m_children that holds until the next
// Load. The scan goes on after a match, since a second one must be noticed.
const QString *TKivWXResponseXmlReader::find(const QString &name) const
{
    if (!m_loaded)
        throw AppError(QStringLiteral("请先加载XML数据"));
    const QString *found = nullptr;
    for (const auto &child : m_children) {
        if (child.first.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (found) {
            // Given twice, and the sign may cover both: which of the two the provider meant
            // nobody can tell, so the answer is no word on the order at all.
            EKivException e(QStringLiteral("应答中“%1”出现了两次").arg(name));
            e.setRequestSent(true);
            throw e;
        }
        found = &child.second;
    }
    return found;
}

QString TKivWXResponseXmlReader::ReadString(const QString &name, const QString &def) const
{
    // The default stands in for a missing element only; an element that is present but empty gives
    // an empty text.
    const QString *v = find(name);
    return v ? *v : def;
}

qint64 TKivWXResponseXmlReader::ReadInt64(const QString &name, qint64 def) const
{
    const QString *v = find(name);
    // Unlike ReadString, an empty element counts as missing here.
    if (!v || v->isEmpty())
        return def;
    bool ok = false;
    const qint64 n = v->toLongLong(&ok);
    // Also reached by a number beyond 64 bits or one with a fraction, such as "12.5".
    if (!ok) {
        // An answer that cannot be read leaves the order's fate open.
        EKivException e(QStringLiteral("“%1”不是有效的整数").arg(*v));
        e.setRequestSent(true);
        throw e;
    }
    return n;
}

bool TKivWXResponseXmlReader::ReadBoolean(const QString &name, bool def) const
{
    const QString *v = find(name);
    // The default is for a missing element only. One that is present but empty matches neither
    // pair below and ends in the exception.
    if (!v)
        return def;
    if (v->compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || *v == QLatin1String("1"))
        return true;
    if (v->compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || *v == QLatin1String("0"))
        return false;
    throw AppError(QStringLiteral("“%1”不是有效的布尔值").arg(*v));
}

// ---- requests --------------------------------------------------------------------------

void TKivWXRequest::WriteParams(TKivSignBaseBuilder &b, const TKivWXAccount &account, const QDateTime &now) const
{
    // Each WriteParams calls its base first and then adds its own fields. The order of the calls
    // does not affect the signature, because params() sorts the list afterwards; a required value
    // that is empty stops the request before it is sent.
    b.AddParam(QStringLiteral("appid"), account.AppId, true);
    b.AddParam(QStringLiteral("mch_id"), account.MchId, true);
    b.AddOptionalParam(QStringLiteral("sub_mch_id"), account.SubMchId);
    b.AddOptionalParam(QStringLiteral("device_info"), account.DeviceInfo);
    b.AddParam(QStringLiteral("nonce_str"), now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), true);
}

void TKivWXOrderBaseRequest::WriteParams(TKivSignBaseBuilder &b, const TKivWXAccount &account, const QDateTime &now) const
{
    TKivWXRequest::WriteParams(b, account, now);
    b.AddParam(QStringLiteral("out_trade_no"), out_trade_no, true);
}

void TKivWXMicropayRequst::WriteParams(TKivSignBaseBuilder &b, const TKivWXAccount &account, const QDateTime &now) const
{
    TKivWXOrderBaseRequest::WriteParams(b, account, now);
    b.AddParam(QStringLiteral("auth_code"), auth_code, true);
    b.AddParam(QStringLiteral("body"), body, true);
    b.AddOptionalParam(QStringLiteral("detail"), detail);
    b.AddOptionalParam(QStringLiteral("attach"), attach);
    b.AddOptionalParam(QStringLiteral("fee_type"), fee_type);
    // Added as a number, so an amount of 0 is still sent and signed instead of being left out like
    // an empty text.
    b.AddIntParam(QStringLiteral("total_fee"), total_fee);
    b.AddOptionalParam(QStringLiteral("time_start"), time_start);
    b.AddOptionalParam(QStringLiteral("time_expire"), time_expire);
    b.AddParam(QStringLiteral("spbill_create_ip"), spbill_create_ip, true);
    b.AddOptionalParam(QStringLiteral("goods_tag"), goods_tag);
}

void TKivWXOrderRefundRequest::WriteParams(TKivSignBaseBuilder &b, const TKivWXAccount &account, const QDateTime &now) const
{
    TKivWXOrderBaseRequest::WriteParams(b, account, now);
    b.AddParam(QStringLiteral("out_refund_no"), out_refund_no, true);
    b.AddIntParam(QStringLiteral("total_fee"), total_fee);
    b.AddIntParam(QStringLiteral("refund_fee"), refund_fee);
    b.AddOptionalParam(QStringLiteral("refund_fee_type"), refund_fee_type);
    b.AddParam(QStringLiteral("op_user_id"), op_user_id, true);
}

// ---- responses -------------------------------------------------------------------------

void TKivWXOrderInfo::ReadFrom(const TKivWXResponseXmlReader &r)
{
    // Any of these reads can throw, on a repeated field or an unreadable number, and leaves the
    // fields after it unset; an object whose ReadFrom threw should not be used.
    transaction_id = r.ReadString(QStringLiteral("transaction_id"));
    trade_state = r.ReadString(QStringLiteral("trade_state"));
    cash_fee_type = r.ReadString(QStringLiteral("cash_fee_type"));
    bank_type = r.ReadString(QStringLiteral("bank_type"));
    trade_type = r.ReadString(QStringLiteral("trade_type"));
    time_end = r.ReadString(QStringLiteral("time_end"));
    coupon_fee = r.ReadInt64(QStringLiteral("coupon_fee"));
    cash_fee = r.ReadInt64(QStringLiteral("cash_fee"));
    coupon_count = qint32(r.ReadInt64(QStringLiteral("coupon_count")));
    total_fee = r.ReadInt64(QStringLiteral("total_fee"));
    attach = r.ReadString(QStringLiteral("attach"));
    fee_type = r.ReadString(QStringLiteral("fee_type"));
    openid = r.ReadString(QStringLiteral("openid"));
    out_trade_no = r.ReadString(QStringLiteral("out_trade_no"));
}

void TKivWXOrderQueryResponse::ReadFrom(const TKivWXResponseXmlReader &r)
{
    TKivWXOrderInfo::ReadFrom(r);
    trade_state_desc = r.ReadString(QStringLiteral("trade_state_desc"));
}

void TKivWXOrderRefundResponse::ReadFrom(const TKivWXResponseXmlReader &r)
{
    transaction_id = r.ReadString(QStringLiteral("transaction_id"));
    out_trade_no = r.ReadString(QStringLiteral("out_trade_no"));
    out_refund_no = r.ReadString(QStringLiteral("out_refund_no"));
    refund_fee = qint32(r.ReadInt64(QStringLiteral("refund_fee")));
    refund_channel = r.ReadString(QStringLiteral("refund_channel"));
    refund_id = r.ReadString(QStringLiteral("refund_id"));
    coupon_refund_fee = qint32(r.ReadInt64(QStringLiteral("coupon_refund_fee")));
    cash_refund_fee = qint32(r.ReadInt64(QStringLiteral("cash_refund_fee")));
    coupon_refund_count = qint32(r.ReadInt64(QStringLiteral("coupon_refund_count")));
    cash_fee = qint32(r.ReadInt64(QStringLiteral("cash_fee")));
    total_fee = qint32(r.ReadInt64(QStringLiteral("total_fee")));
    coupon_refund_id = r.ReadString(QStringLiteral("coupon_refund_id"));
    fee_type = r.ReadString(QStringLiteral("fee_type"));
}

void TKivWXOrderReverseResponse::ReadFrom(const TKivWXResponseXmlReader &r) { recall = r.ReadString(QStringLiteral("recall")); }

// ---- the application -------------------------------------------------------------------

void TKivWXApplication::SetAccount(const QString &appId, const QString &mchId, const QString &deviceInfo, const QString &apiKey)
{
    // Leaves SubMchId and the certificate files in m_account as they were.
    m_account.AppId = appId;
    m_account.MchId = mchId;
    m_account.DeviceInfo = deviceInfo;
    m_account.ApiKey = apiKey;
}

void TKivWXApplication::SetCertFiles(const QString &certFile, const QString &keyFile)
{
    m_account.CertFile = certFile;
    m_account.KeyFile = keyFile;
}

QString TKivWXApplication::GetUrl(const TKivWXRequest &request) const
{
    // Nothing is put between host and path, so the slash has to come from one of them.
    return QStringLiteral("https://") + m_host + request.GetPath();
}

// Reads the clock for nonce_str on each call, so two calls for the same request can give different
// parameters and therefore different signatures.
TKivSignBaseBuilder TKivWXApplication::params(const TKivWXRequest &request) const
{
    TKivSignBaseBuilder builder;
    request.WriteParams(builder, m_account, Clock::now());
    builder.Params().Sort();
    return builder;
}

QString TKivWXApplication::SignString(const TKivWXRequest &request) const
{
    TKivSignBaseBuilder builder = params(request);
    return builder.SignString() + QStringLiteral("&key=") + m_account.ApiKey;
}

QString TKivWXApplication::Md5Sign(const QString &signString) { return Md5Hex(signString); }

QString TKivWXApplication::BuildXml(const TKivWXRequest &request) const
{
    TKivSignBaseBuilder builder = params(request);
    // Signs the very builder whose values are written below. Calling SignString(request) instead
    // would build a second list, whose nonce_str could differ from the one sent.
    const QString sign = Md5Sign(builder.SignString() + QStringLiteral("&key=") + m_account.ApiKey);
    QString elements;
    const TKivUrlParamItemList &list = builder.Params();
    for (int i = 0; i < list.Count(); ++i) {
        // Values are refused, not altered: a changed character would no longer match the sign
        // computed above.
        if (!fitsCdata(list[i].value))
            throw AppError(QStringLiteral("%1含有不能发送的字符").arg(list[i].name));
        // Both texts go into one arg() call, which replaces the markers in a single pass; a value
        // that itself contains "%1" is therefore sent unchanged.
        elements += QStringLiteral("<%1><![CDATA[%2]]></%1>").arg(list[i].name, list[i].value);
    }
    elements += QStringLiteral("<sign><![CDATA[%1]]></sign>").arg(sign);
    return QStringLiteral("<xml>\r\n") + elements + QStringLiteral("</xml>");
}

TKivWXResponseXmlReader TKivWXApplication::ExecuteRequest(const TKivWXRequest &request) const
{
    TKivRequest http(TKivRequest::Post);
    http.SetUrl(GetUrl(request));
    http.SSLParams().CertFile = m_account.CertFile;
    http.SSLParams().KeyFile = m_account.KeyFile;
    http.SSLParams().CAFile = m_caFile;
    // A missing required value or an unsendable character throws here, before any connection is
    // made, so those errors carry no request-sent mark.
    http.RawBody() = BuildXml(request).toUtf8();
    const auto response = TKivHttpClientFactory::CreateClient()->Execute(http);

    TKivWXResponseXmlReader reader;
    try {
        reader.Load(response->ContentAsText());
    } catch (EKivException &e) {
        // The request has been answered by now, even if not in XML. The bare throw keeps the
        // exception's real type.
        e.setRequestSent(true);
        throw;
    }
    // Only an answer with return_code SUCCESS is signed with the API key. Any other (no
    // return_code at all, as a gateway in between may answer, or FAIL) is nobody's word on the
    // order: the request reached someone, and its fate stays open.
    const QString returnCode = reader.ReadString(QStringLiteral("return_code"));
    if (returnCode != QLatin1String("SUCCESS")) {
        EKivWXReturnException e(returnCode, reader.ReadString(QStringLiteral("return_msg")));
        e.setRequestSent(true);
        throw e;
    }
    const QString sign = reader.ReadString(QStringLiteral("sign"));
    // Hex digits may come in either case. The digest is computed over the received fields, so a
    // value changed on the way no longer matches.
    if (sign.compare(Md5Sign(reader.SignString(m_account.ApiKey)), Qt::CaseInsensitive) != 0) {
        EKivVerifyException e = EKivVerifyException::withText(sign);
        e.setRequestSent(true);
        throw e;
    }
    // Read only after the sign matched, so a refusal found here is the provider's own statement;
    // unlike the throws above, no request-sent mark is set at this point.
    const QString resultCode = reader.ReadString(QStringLiteral("result_code"));
    if (resultCode != QLatin1String("SUCCESS"))
        throw EKivWXResultException(resultCode, reader.ReadString(QStringLiteral("err_code")),
                                    reader.ReadString(QStringLiteral("err_code_des")));
    return reader;
}

std::unique_ptr<TKivWXOrderQueryResponse> TKivWXApplication::QueryOrder(const QString &outTradeNo) const
{
    TKivWXOrderQueryRequest request;
    request.out_trade_no = outTradeNo;
    return ExecuteTyped<TKivWXOrderQueryResponse>(request);
}

// True for everything but the two waiting states, compared exactly: "USERPAYING" gives false,
// "SUCCESS" and "CLOSED" give true, and so does an empty or unknown text. Final therefore does not
// mean paid.
bool IsFinalWXState(const QString &tradeState)
{
    return tradeState != QLatin1String("NOTPAY") && tradeState != QLatin1String("USERPAYING");
}
