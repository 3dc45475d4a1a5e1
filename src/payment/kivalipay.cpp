/*
 * Turns trade requests into signed calls to the Alipay gateway and its JSON answers into typed
 * responses. A request writes its fields into a TKivBizContent, whose text joins the common
 * parameters; BuildUrl signs the lot and puts it in the address, and ExecuteRequest posts it and
 * hands the answer to ParseResponse. That returns the result node for code 10000, lets the request
 * turn a known error into a node of its own, and otherwise throws. Failures to read an answer are
 * marked as having been sent, because the provider may have acted on the request. The ReadFrom
 * methods copy a node's fields out as text.
 */
#include "payment/kivalipay.h"

#include "payment/kivcipher.h"
#include "payment/kivexception.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/numbers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <optional>
#include <vector>

// Writes an amount in fen as yuan using integer arithmetic, so no rounding can creep in. Trailing
// zeros are left off: 1200 gives "12", 1250 gives "12.5", 1205 gives "12.05" and -5 gives "-0.05".
QString AlipayAmountText(qint64 fen)
{
    const bool negative = fen < 0;
    // Adding 1 before negating keeps the smallest qint64 in range, since its plain negation would
    // overflow. For -5 this is -(-4) + 1 = 5.
    const quint64 magnitude = negative ? quint64(-(fen + 1)) + 1 : quint64(fen);
    QString text = QString::number(magnitude / 100);
    const int cents = int(magnitude % 100);
    if (cents != 0) {
        // Padding to two digits keeps the zero in front of small cents: 5 becomes "05", not "5",
        // which would read as fifty. Since cents is not 0 here, at most one trailing zero has to
        // be cut.
        QString decimals = QStringLiteral("%1").arg(cents, 2, 10, QLatin1Char('0'));
        if (decimals.endsWith(QLatin1Char('0')))
            decimals.chop(1);
        text += QLatin1Char('.') + decimals;
    }
    return negative ? QLatin1Char('-') + text : text;
}

// ---- biz_content -----------------------------------------------------------------------

namespace {

// Quotes value as a JSON string. Control characters are refused with an error that carries name,
// rather than escaped; a quote, backslash or slash gets a backslash in front, so a/b is written as
// a\/b.
QString jsonString(const QString &name, const QString &value)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : value) {
        if (c.unicode() < 0x20)
            throw AppError(QStringLiteral("%1含有不能发送的字符").arg(name));
        if (c == QLatin1Char('"') || c == QLatin1Char('\\') || c == QLatin1Char('/'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('"');
}

}

// An empty optional value leaves its key out altogether, while an empty required one throws before
// anything is sent. Whitespace is not trimmed, so a value of blanks counts as filled.
void TKivBizContent::PutJsonText(const QString &name, const QString &value, bool required)
{
    if (value.isEmpty()) {
        if (required)
            throw AppError(QStringLiteral("%1属性为空").arg(name));
        return;
    }
    m_members.append({name, jsonString(name, value)});
}

// The text goes in without quotes or checks, so it must already be a valid JSON number, as
// AlipayAmountText produces.
void TKivBizContent::PutNumber(const QString &name, const QString &decimal) { m_members.append({name, decimal}); }

// The object is turned into text at once, so it must be complete by now; members put into it later
// would not show up here.
void TKivBizContent::PutObject(const QString &name, const TKivBizContent &object) { m_members.append({name, object.ToJson()}); }

// Members come out in the order they were put, and equal names are not merged, so a caller must
// put each name once. No members give "{}".
QString TKivBizContent::ToJson() const
{
    QStringList parts;
    for (const auto &m : m_members)
        parts << jsonString(m.first, m.first) + QLatin1Char(':') + m.second;
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

// ---- requests --------------------------------------------------------------------------

QString TKivAlipayRequest::ResponseNodeName() const
{
    // A method named a.b.c is answered under the key a_b_c_response; ParseResponse and Verify both
    // look the node up by this name.
    QString name = MethodName();
    name.replace(QLatin1Char('.'), QLatin1Char('_'));
    return name + QStringLiteral("_response");
}

// Building the content here means that a missing or unsendable field throws while the address is
// still being made, before the HTTP request is executed.
void TKivAlipayRequest::WriteParams(TKivSignBaseBuilder &b) const
{
    b.AddOptionalParam(QStringLiteral("method"), MethodName());
    b.AddOptionalParam(QStringLiteral("biz_content"), BuildBizContent());
}

// By default no error code is taken as an answer, and ParseResponse goes on to throw. A request
// overrides this to return a node that stands in for the provider's.
std::optional<QJsonObject> TKivAlipayRequest::HandleError(const QString &, const QString &, const QJsonObject &) const
{
    return std::nullopt;
}

QString TKivAlipayRequest::BuildBizContent() const
{
    TKivBizContent content;
    WriteBizContent(content);
    return content.ToJson();
}

void TKivTradePreRequest::WriteParams(TKivSignBaseBuilder &b) const
{
    // The base call adds method and biz_content; an override that leaves it out would sign a
    // request without either.
    TKivAlipayRequest::WriteParams(b);
    b.AddOptionalParam(QStringLiteral("notify_url"), notify_url);
}

void TKivTradePreRequest::WriteBizContent(TKivBizContent &c) const
{
    // Both amounts are sent even when zero, as "0", because PutNumber has no skip for empty values
    // as PutJsonText does.
    c.PutNumber(QStringLiteral("total_amount"), AlipayAmountText(total_amount));
    c.PutNumber(QStringLiteral("discountable_amount"), AlipayAmountText(discountable_amount));
    c.PutJsonText(QStringLiteral("out_trade_no"), out_trade_no, true);
    c.PutJsonText(QStringLiteral("seller_id"), seller_id);
    c.PutJsonText(QStringLiteral("operator_id"), operator_id);
    c.PutJsonText(QStringLiteral("store_id"), store_id);
    c.PutJsonText(QStringLiteral("terminal_id"), terminal_id);
    c.PutJsonText(QStringLiteral("subject"), subject, true);
    c.PutJsonText(QStringLiteral("body"), body);
    c.PutJsonText(QStringLiteral("timeout_express"), timeout_express);
    // The nested object is made only when there is an id to put in it, so the provider is not sent
    // an empty sub_merchant.
    if (!sub_merchant_id.isEmpty()) {
        TKivBizContent sub;
        sub.PutJsonText(QStringLiteral("merchant_id"), sub_merchant_id);
        c.PutObject(QStringLiteral("sub_merchant"), sub);
    }
    // All three extension fields are optional, so the object is filled first and attached only if
    // something went in.
    TKivBizContent extend;
    extend.PutJsonText(QStringLiteral("sys_service_provider_id"), extend_params.sys_service_provider_id);
    extend.PutJsonText(QStringLiteral("hb_fq_num"), extend_params.hb_fq_num);
    extend.PutJsonText(QStringLiteral("hb_fq_seller_perc"), extend_params.hb_fq_seller_perc);
    if (!extend.isEmpty())
        c.PutObject(QStringLiteral("extend_params"), extend);
}

// Extends the fields of the pre-order request with the buyer's code. A missing auth_code throws,
// as do a missing out_trade_no and subject in the base call.
void TKivTradePayRequest::WriteBizContent(TKivBizContent &c) const
{
    TKivTradePreRequest::WriteBizContent(c);
    c.PutJsonText(QStringLiteral("scene"), wave_code ? QStringLiteral("wave_code") : QStringLiteral("bar_code"), true);
    c.PutJsonText(QStringLiteral("auth_code"), auth_code, true);
}

void TKivTradeAfterCreateRequst::WriteBizContent(TKivBizContent &c) const
{
    // Either number identifies the trade. When both are set both are sent, and the choice between
    // them is left to the provider.
    if (out_trade_no.isEmpty() && trade_no.isEmpty())
        throw AppError(QStringLiteral("OutTradeNO或者AlipayTradeNO至少有一个不能为空"));
    c.PutJsonText(QStringLiteral("out_trade_no"), out_trade_no);
    c.PutJsonText(QStringLiteral("trade_no"), trade_no);
}

// Makes "no such trade" an ordinary result instead of an exception: the node built here carries
// the sub code as its trade_status, which TKivTradeQueryResponse::ReadFrom recognises. Both the
// code and the sub code must match; other 40004 errors still throw.
std::optional<QJsonObject> TKivTradeQueryRequst::HandleError(const QString &code, const QString &subCode, const QJsonObject &node) const
{
    if (code == QLatin1String("40004") && subCode.compare(QLatin1String("ACQ.TRADE_NOT_EXIST"), Qt::CaseInsensitive) == 0)
        return QJsonObject{{QStringLiteral("trade_status"), QStringLiteral("ACQ.TRADE_NOT_EXIST")},
                           {QStringLiteral("out_trade_no"), JsonPropText(node, QStringLiteral("out_trade_no"))}};
    return std::nullopt;
}

void TKivTradeRefundRequest::WriteBizContent(TKivBizContent &c) const
{
    // The base call also enforces that at least one trade number is present, so a refund cannot go
    // out without naming its trade.
    TKivTradeAfterCreateRequst::WriteBizContent(c);
    c.PutNumber(QStringLiteral("refund_amount"), AlipayAmountText(refund_amount));
    c.PutJsonText(QStringLiteral("refund_reason"), refund_reason);
    c.PutJsonText(QStringLiteral("out_request_no"), out_request_no);
    c.PutJsonText(QStringLiteral("operator_id"), operator_id);
    c.PutJsonText(QStringLiteral("store_id"), store_id);
    c.PutJsonText(QStringLiteral("terminal_id"), terminal_id);
}

// ---- responses -------------------------------------------------------------------------

QString JsonPropText(const QJsonObject &object, const QString &name)
{
    // A missing key gives Undefined, which like null falls to the default branch and returns an
    // empty string. Callers that must tell a missing key from an empty value use propText.
    const QJsonValue v = object.value(name);
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Double:
        return Numbers::floatToText(v.toDouble());
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Nested values are kept whole as compact JSON text, so a field such as discount_goods_detail
    // survives whether it arrives as a string or as an array.
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    default:
        return QString();
    }
}

namespace {

// Throws when the key is missing, with the object's text in the exception. A key that is present
// but null still passes and gives an empty string.
QString propText(const QJsonObject &object, const QString &name)
{
    if (!object.contains(name))
        throw EKivNoJsonPropException(name, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
    return JsonPropText(object, name);
}

// The first key an object of the answer gives twice, at any depth, or nothing. The JSON
// reader keeps only the last of two equal keys, so what it hands on would be one of two
// answers the text holds. Runs on text the reader took as JSON: it need only tell keys from
// values and compare keys decoded, as the reader does (an escaped letter is that letter); it
// never recurses.
std::optional<QString> keyGivenTwice(const QString &text)
{
    // One open brace or bracket. Each object has its own set of keys, so the same key in a parent
    // and its child, or in two neighbouring objects, is no repeat.
    struct Level {
        bool object = false;
        bool expectKey = false;
        QSet<QString> keys;
    };
    // The explicit stack replaces recursion, so deep nesting uses heap memory rather than call
    // stack.
    std::vector<Level> levels;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        // Only structural characters reach these branches, because the string branch below runs on
        // to the closing quote. A brace or comma inside a string therefore changes no level.
        if (c == u'{' || c == u'[') {
            levels.push_back({c == u'{', c == u'{', {}});
        } else if (c == u'}' || c == u']') {
            if (!levels.empty())
                levels.pop_back();
        } else if (c == u',') {
            // In an object the next string after a comma is a key; in an array it is a value, so
            // expectKey stays false there.
            if (!levels.empty() && levels.back().object)
                levels.back().expectKey = true;
        } else if (c == u'"') {
            // In {"a":"b"} the string a is read while expectKey is true and clears it, so b is
            // passed over as a value.
            const bool isKey = !levels.empty() && levels.back().object && levels.back().expectKey;
            QString key;
            for (++i; i < n && text[i] != QLatin1Char('"'); ++i) {
                if (text[i] != QLatin1Char('\\')) {
                    if (isKey)
                        key += text[i];
                    continue;
                }
                if (++i >= n)
                    break;
                QChar decoded = text[i]; // \" \\ \/ stand for themselves
                // The two strings run in parallel: the position of the letter in the first picks
                // its control character in the second, so n at index 2 gives a line feed.
                if (const qsizetype k = QStringLiteral("bfnrt").indexOf(decoded); k >= 0) {
                    decoded = QStringLiteral("\b\f\n\r\t")[k];
                } else if (decoded == QLatin1Char('u')) {
                    bool ok = false;
                    // Reads the four hex digits after the u. Each escape yields one UTF-16 unit,
                    // so a surrogate pair written as two escapes is put together again by two
                    // passes of the loop.
                    const ushort unit = text.mid(i + 1, 4).toUShort(&ok, 16);
                    if (ok) {
                        decoded = QChar(unit);
                        // Leaves i on the last hex digit; the loop's own increment then moves past
                        // it.
                        i += 4;
                    }
                }
                if (isKey)
                    key += decoded;
            }
            if (isKey) {
                Level &level = levels.back();
                level.expectKey = false;
                if (level.keys.contains(key))
                    return key;
                level.keys.insert(key);
            }
        }
    }
    return std::nullopt;
}

// A missing name or a value that is not an array gives an empty list. Bills keep the order of the
// answer, and a field absent from one is left empty.
QList<TKivTradeFundBill> fundBills(const QJsonObject &node, const QString &name)
{
    QList<TKivTradeFundBill> out;
    for (const QJsonValue &v : node.value(name).toArray()) {
        const QJsonObject o = v.toObject();
        // The values are given by position, so their order has to follow the member order of
        // TKivTradeFundBill.
        out.append({JsonPropText(o, QStringLiteral("real_amount")), JsonPropText(o, QStringLiteral("fund_channel")),
                    JsonPropText(o, QStringLiteral("amount"))});
    }
    return out;
}

}

void TKivAlipayResponse::ReadFrom(const QJsonObject &n)
{
    out_trade_no = JsonPropText(n, QStringLiteral("out_trade_no"));
    trade_no = JsonPropText(n, QStringLiteral("trade_no"));
}

void TKivTradePayResponse::ReadFrom(const QJsonObject &n)
{
    // The base call fills the two trade numbers. Fields the answer lacks are overwritten with
    // empty text, so nothing stays from an earlier read.
    TKivAlipayResponse::ReadFrom(n);
    buyer_pay_amount = JsonPropText(n, QStringLiteral("buyer_pay_amount"));
    receipt_amount = JsonPropText(n, QStringLiteral("receipt_amount"));
    buyer_user_id = JsonPropText(n, QStringLiteral("buyer_user_id"));
    buyer_logon_id = JsonPropText(n, QStringLiteral("buyer_logon_id"));
    invoice_amount = JsonPropText(n, QStringLiteral("invoice_amount"));
    card_balance = JsonPropText(n, QStringLiteral("card_balance"));
    point_amount = JsonPropText(n, QStringLiteral("point_amount"));
    discount_goods_detail = JsonPropText(n, QStringLiteral("discount_goods_detail"));
    gmt_payment = JsonPropText(n, QStringLiteral("gmt_payment"));
    total_amount = JsonPropText(n, QStringLiteral("total_amount"));
    store_name = JsonPropText(n, QStringLiteral("store_name"));
    fund_bill_list = fundBills(n, QStringLiteral("fund_bill_list"));
}

void TKivTradeQueryResponse::ReadFrom(const QJsonObject &n)
{
    TKivAlipayResponse::ReadFrom(n);
    trade_status = JsonPropText(n, QStringLiteral("trade_status"));
    // The node made by HandleError holds only the status and out_trade_no, so reading stops here
    // and the remaining fields are left as they were.
    if (trade_status.compare(QLatin1String("ACQ.TRADE_NOT_EXIST"), Qt::CaseInsensitive) == 0)
        return;
    buyer_pay_amount = JsonPropText(n, QStringLiteral("buyer_pay_amount"));
    receipt_amount = JsonPropText(n, QStringLiteral("receipt_amount"));
    buyer_user_id = JsonPropText(n, QStringLiteral("buyer_user_id"));
    buyer_logon_id = JsonPropText(n, QStringLiteral("buyer_logon_id"));
    terminal_id = JsonPropText(n, QStringLiteral("terminal_id"));
    store_id = JsonPropText(n, QStringLiteral("store_id"));
    open_id = JsonPropText(n, QStringLiteral("open_id"));
    send_pay_date = JsonPropText(n, QStringLiteral("send_pay_date"));
    invoice_amount = JsonPropText(n, QStringLiteral("invoice_amount"));
    point_amount = JsonPropText(n, QStringLiteral("point_amount"));
    discount_goods_detail = JsonPropText(n, QStringLiteral("discount_goods_detail"));
    alipay_store_id = JsonPropText(n, QStringLiteral("alipay_store_id"));
    industry_sepc_detail = JsonPropText(n, QStringLiteral("industry_sepc_detail"));
    store_name = JsonPropText(n, QStringLiteral("store_name"));
    total_amount = JsonPropText(n, QStringLiteral("total_amount"));
    fund_bill_list = fundBills(n, QStringLiteral("fund_bill_list"));
}

void TKivTradeRefundResponse::ReadFrom(const QJsonObject &n)
{
    TKivAlipayResponse::ReadFrom(n);
    fund_change = JsonPropText(n, QStringLiteral("fund_change"));
    buyer_user_id = JsonPropText(n, QStringLiteral("buyer_user_id"));
    buyer_logon_id = JsonPropText(n, QStringLiteral("buyer_logon_id"));
    send_back_fee = JsonPropText(n, QStringLiteral("send_back_fee"));
    open_id = JsonPropText(n, QStringLiteral("open_id"));
    store_name = JsonPropText(n, QStringLiteral("store_name"));
    refund_fee = JsonPropText(n, QStringLiteral("refund_fee"));
    // A refund's bills arrive under a different key from the one used by payments and queries, but
    // go into the same kind of list.
    fund_bill_list = fundBills(n, QStringLiteral("refund_detail_item_list"));
}

void TKivTradeCancelResponse::ReadFrom(const QJsonObject &n)
{
    TKivAlipayResponse::ReadFrom(n);
    retry_flag = JsonPropText(n, QStringLiteral("retry_flag"));
    action = JsonPropText(n, QStringLiteral("action"));
}

// ---- the application -------------------------------------------------------------------

QString TKivAlipayPayApplication::SignTypeName() const
{
    // Any sign_type other than 1 is named RSA. BuildUrl signs with the same sign_type, so the name
    // sent and the algorithm used have to stay in step.
    return m_info.sign_type == 1 ? QStringLiteral("RSA2") : QStringLiteral("RSA");
}

// Collects the common parameters first and then the request's own. The timestamp is taken on each
// call, so a builder belongs to one sending and should not be kept for a later one.
TKivSignBaseBuilder TKivAlipayPayApplication::CreateParamBuilder(const TKivAlipayRequest &request) const
{
    TKivSignBaseBuilder b;
    b.AddOptionalParam(QStringLiteral("app_id"), m_info.app_id);
    b.AddOptionalParam(QStringLiteral("app_auth_token"), m_info.app_auth_token);
    b.AddOptionalParam(QStringLiteral("format"), QStringLiteral("json"));
    b.AddOptionalParam(QStringLiteral("timestamp"), Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    b.AddOptionalParam(QStringLiteral("sign_type"), SignTypeName());
    b.AddOptionalParam(QStringLiteral("charset"), QStringLiteral("UTF-8"));
    b.AddOptionalParam(QStringLiteral("version"), QStringLiteral("1.0"));
    // The request must add its parameters before the builder is returned, because BuildUrl signs
    // what the builder holds at that point.
    request.WriteParams(b);
    return b;
}

QString TKivAlipayPayApplication::BuildUrl(const TKivAlipayRequest &request) const
{
    TKivSignBaseBuilder builder = CreateParamBuilder(request);
    const QString signString = builder.SignString();
    const TKivUrlParamItemList &list = builder.Params();
    QStringList query;
    // The query is made from the same builder that gave the text to sign, so both rest on one set
    // of parameters and one timestamp. Building a second one for the query could differ by a
    // second and spoil the signature.
    for (int i = 0; i < list.Count(); ++i)
        query << list[i].name + QLatin1Char('=') + list[i].encoded;
    const QString sign = TKIVOpenSSLCipher::RsaSign(m_info.sign_type, signString, m_info.private_key);
    // A gateway address that already carries a query is continued with & instead of starting a
    // second one with ?.
    const QChar joint = m_gateway.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
    // The signature is appended last and is not part of the signed text, since it cannot cover
    // itself. It has not been through the builder, so it is encoded here.
    return m_gateway + joint + query.join(QLatin1Char('&')) + QStringLiteral("&sign=") + UrlEncode(sign);
}

QJsonObject TKivAlipayPayApplication::ExecuteRequest(const TKivAlipayRequest &request) const
{
    TKivRequest http(TKivRequest::Post);
    http.SetUrl(BuildUrl(request));
    http.SSLParams().CAFile = m_caFile;
    http.FormParams(); // an empty form: everything travels in the signed address
    const auto response = TKivHttpClientFactory::CreateClient()->Execute(http);
    return ParseResponse(response->ContentAsText(), request);
}

QJsonObject TKivAlipayPayApplication::ParseResponse(const QString &text, const TKivAlipayRequest &request) const
{
    // The request reached the provider: only a whole answer with its code is the provider's
    // word on it. Anything else (not JSON, no result node, no code, a failed signature) leaves
    // its fate open.
    const auto unread = [](EKivException &&e) {
        // ParseResponse relies on Raise not returning: the lines after each call to unread assume
        // that the check has passed. Throwing e directly would copy only its EKivException part
        // and lose the derived type.
        e.setRequestSent(true);
        e.Raise();
    };
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Valid JSON with an array at the top is refused as well, since the result node is looked up
    // by key in an object.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        unread(EKivNotJsonException(text));
    // A key given twice makes two answers of one text: neither is the provider's word.
    if (const std::optional<QString> twice = keyGivenTwice(text))
        unread(EKivTopException(QStringLiteral("应答中“%1”出现了两次").arg(*twice)));
    const QJsonObject json = doc.object();
    const QString nodeName = request.ResponseNodeName();
    if (!json.contains(nodeName))
        unread(EKivNoJsonPropException(nodeName, text));
    // The key is there but holds null, text or something else that is not an object. toObject
    // would turn that into an empty node and hide the difference.
    if (!json.value(nodeName).isObject())
        unread(EKivNullJsonException());
    const QJsonObject node = json.value(nodeName).toObject();
    QString code;
    // The catch below covers both a missing code and a failed signature check, so either one
    // leaves marked as sent. The check comes before the code is acted on, so error answers pass
    // through it too.
    try {
        code = propText(node, QStringLiteral("code"));
        if (VerifySwitch && request.NeedVerify() && !Verify(request, text, json))
            throw EKivVerifyException::withText(JsonPropText(json, QStringLiteral("sign")));
    } catch (EKivException &e) {
        unread(std::move(e));
    }
    // propText throws only for a missing key; a code that is null or an empty string gets as far
    // as this.
    if (code.isEmpty())
        unread(EKivNoJsonPropException(QStringLiteral("code"), text));
    if (code == QLatin1String("10000"))
        return node;
    const QString subCode = JsonPropText(node, QStringLiteral("sub_code"));
    // The request is asked before the throw, so an error it knows how to read comes back as a
    // node, just as a success does.
    if (auto handled = request.HandleError(code, subCode, node))
        return *handled;
    // The code is the provider's word; a msg it left out is no reason to doubt it (its 10003,
    // waiting for the buyer, comes so).
    throw EKivAlipayException(code, subCode, JsonPropText(node, QStringLiteral("msg")), JsonPropText(node, QStringLiteral("sub_msg")));
}

bool TKivAlipayPayApplication::Verify(const TKivAlipayRequest &request, const QString &text, const QJsonObject &json) const
{
    const QString sign = JsonPropText(json, QStringLiteral("sign"));
    const QString marker = QStringLiteral(",\"sign\"");
    if (sign.isEmpty() || m_info.alipay_public_key.isEmpty() || !text.contains(marker))
        return true;
    const QString nodeKey = QLatin1Char('"') + request.ResponseNodeName() + QStringLiteral("\":");
    const qsizetype from = text.indexOf(nodeKey);
    if (from < 0)
        throw EKivResponseNoMethodNodeException(request.ResponseNodeName());
    // The slice is cut from the raw text, not written anew from the parsed object: QJsonObject
    // does not keep the order of keys, and a signature fits only the exact characters that were
    // signed. With the key found at 1 and 10 characters long, the slice starts at 11.
    const qsizetype start = from + nodeKey.size();
    const qsizetype end = text.indexOf(marker);
    if (end < start)
        return false;
    return TKIVOpenSSLCipher::RsaVerify(m_info.sign_type, text.mid(start, end - start), sign, m_info.alipay_public_key);
}

// Queries by the shop's own order number, leaving trade_no unset. A trade the provider does not
// know is not an exception here, as HandleError supplies a node for it.
std::unique_ptr<TKivTradeQueryResponse> TKivAlipayPayApplication::QueryTrade(const QString &outTradeNo) const
{
    TKivTradeQueryRequst request;
    request.out_trade_no = outTradeNo;
    return ExecuteTyped<TKivTradeQueryResponse>(request);
}

// Everything except WAIT_BUYER_PAY counts as final, including the ACQ.TRADE_NOT_EXIST status that
// a query reports for an unknown trade. The comparison is case sensitive.
bool IsFinalAlipayState(const QString &tradeStatus) { return tradeStatus != QLatin1String("WAIT_BUYER_PAY"); }
