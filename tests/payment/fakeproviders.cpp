/*
 * Plays the WeChat Pay and Alipay servers for payment tests, each behind its own TLS server that
 * passes requests to a handle method. A request is parsed, its signature checked and the call
 * recorded; then an override may answer, a bad signature is refused, and the rest is routed by
 * path or method name to pay, query, refund and cancel branches. Tests steer the outcome
 * beforehand through a queue of payment steps and one-shot slots for the next query or refund.
 * Those slots, the orders and the call log are shared between test and server, so access to them
 * goes through one mutex per fake.
 */
#include "fakeproviders.h"

#include "pki.h"

#include <QJsonDocument>
#include <algorithm>
#include <QUrl>
#include <QXmlStreamReader>
#include <memory>
#include <utility>
#include <openssl/evp.h>
#include <openssl/pem.h>

// ---- WeChat Pay ------------------------------------------------------------------------

namespace {

// Collects the direct children of the root element. For <xml><a>1</a></xml>, the root raises depth
// to 1 and a raises it to 2, where its text is taken. A name given twice keeps its last value, and
// a parse error ends the loop with the fields read so far.
QMap<QString, QString> readXml(const QByteArray &body)
{
    QMap<QString, QString> out;
    QXmlStreamReader xml(body);
    int depth = 0;
    while (!xml.atEnd()) {
        const auto t = xml.readNext();
        if (t == QXmlStreamReader::StartElement) {
            if (++depth == 2) {
                const QString name = xml.name().toString();
                out.insert(name, xml.readElementText());
                // readElementText has already consumed the end tag, so the EndElement branch will
                // not see it and the depth must be lowered here. Otherwise the next sibling would
                // count as depth 3 and be skipped.
                --depth;
            }
        } else if (t == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return out;
}

// Takes a list and not a map so that field order and repeated names reach the client exactly as
// given.
QByteArray wxXml(const QList<QPair<QString, QString>> &fields)
{
    QByteArray out = "<xml>";
    for (const auto &f : fields)
        out += "<" + f.first.toUtf8() + "><![CDATA[" + f.second.toUtf8() + "]]></" + f.first.toUtf8() + ">";
    return out + "</xml>";
}

FakeAnswer reply(const QByteArray &body, const QByteArray &type)
{
    FakeAnswer a;
    a.body = body;
    a.contentType = type;
    return a;
}

// return_code has to stay first: the xml helper in handle looks at the first field alone to decide
// whether an answer gets signed.
const QList<QPair<QString, QString>> wxOk = {{"return_code", "SUCCESS"}, {"return_msg", "OK"}, {"result_code", "SUCCESS"}};

}

// With b=2, a=1, an empty c and key K, the hashed text is a=1&b=2&key=K. The 16 digest bytes
// become 32 hexadecimal characters.
QString fakeWxSign(const QMap<QString, QString> &params, const QString &key)
{
    QStringList pairs;
    for (auto it = params.begin(); it != params.end(); ++it) // QMap keeps the names sorted
        if (it.key() != QLatin1String("sign") && !it.value().isEmpty())
            pairs << it.key() + '=' + it.value();
    const QByteArray text = (pairs.join('&') + "&key=" + key).toUtf8();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.constData(), size_t(text.size()), digest, &length, EVP_md5(), nullptr);
    return QString::fromLatin1(QByteArray(reinterpret_cast<char *>(digest), int(length)).toHex().toUpper());
}

// The server is the last member declared, so it is built after the mutex and tables its handler
// uses and destroyed before them. Keep it last when adding members.
FakeWeChatPay::FakeWeChatPay(const QString &apiKey)
    : m_key(apiKey), m_server(Pki::serverCert(), Pki::serverKey(), [this](const FakeRequest &r) { return handle(r); })
{
}

// Steps queue up: two calls before any payment script the first and the second micropay in that
// order.
void FakeWeChatPay::nextMicropay(Micropay outcome, int queries, Answer answer)
{
    QMutexLocker lock(&m_mutex);
    m_script.append({outcome, queries, std::move(answer)});
}

void FakeWeChatPay::forgetScript()
{
    QMutexLocker lock(&m_mutex);
    m_script.clear();
}

// There is one slot, not a queue, so a second call before the query arrives replaces the first
// answer.
void FakeWeChatPay::nextQueryAnswer(Answer answer)
{
    QMutexLocker lock(&m_mutex);
    m_nextQuery = std::move(answer);
}

// Takes no lock, since it reads only the key, which does not change after construction. handle
// depends on this: it calls here while holding the non-recursive mutex, and so may a scripted
// answer.
QByteArray FakeWeChatPay::signedXml(const QList<QPair<QString, QString>> &fields) const
{
    // The provider's rule over every field as it stands, so a field given twice is signed twice.
    QList<QPair<QString, QString>> sorted;
    for (const auto &f : fields)
        if (f.first != QLatin1String("sign") && !f.second.isEmpty())
            sorted.append(f);
    // The sort must be stable so that repeated names keep the order they were given in: a=1 then
    // a=2 is signed as a=1&a=2.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList pairs;
    for (const auto &p : sorted)
        pairs << p.first + '=' + p.second;
    const QByteArray text = (pairs.join('&') + "&key=" + m_key).toUtf8();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.constData(), size_t(text.size()), digest, &length, EVP_md5(), nullptr);
    // The body keeps the caller's order, with empty fields included although they were left out of
    // the signed text; sign goes last.
    QList<QPair<QString, QString>> all = fields;
    all.append({QStringLiteral("sign"), QString::fromLatin1(QByteArray(reinterpret_cast<char *>(digest), int(length)).toHex().toUpper())});
    return wxXml(all);
}

void FakeWeChatPay::setOverride(std::function<std::optional<FakeAnswer>(const FakeRequest &)> answer)
{
    QMutexLocker lock(&m_mutex);
    m_override = std::move(answer);
}

QString FakeWeChatPay::orderState(const QString &no) const
{
    QMutexLocker lock(&m_mutex);
    // An unknown number yields an empty state and, unlike operator[], does not create an order.
    return m_orders.value(no).state;
}

void FakeWeChatPay::setOrderState(const QString &no, const QString &state)
{
    QMutexLocker lock(&m_mutex);
    // An order not seen before is created here with a fee of 0.
    m_orders[no].state = state;
}

// Returns a copy made under the lock, so the test can walk it while requests still arrive. An
// empty path selects all calls.
QList<WxCall> FakeWeChatPay::calls(const QString &path) const
{
    QMutexLocker lock(&m_mutex);
    QList<WxCall> out;
    for (const WxCall &c : m_calls)
        if (path.isEmpty() || c.path == path)
            out << c;
    return out;
}

QMap<QString, qint64> FakeWeChatPay::refunds() const
{
    QMutexLocker lock(&m_mutex);
    return m_refunds;
}

// The slot is emptied by the next refund that is not refused; until then a second call overwrites
// it.
void FakeWeChatPay::loseNextRefundAnswer(std::optional<FakeAnswer> instead)
{
    QMutexLocker lock(&m_mutex);
    if (!instead) {
        instead.emplace();
        instead->mode = FakeAnswer::Reset;
    }
    m_lostRefundAnswer = std::move(instead);
}

void FakeWeChatPay::refuseNextRefund()
{
    QMutexLocker lock(&m_mutex);
    m_refuseRefund = true;
}

// Holds the mutex for the whole request, so overrides and scripted answers run under it. They must
// not call this object's locking methods, such as orderState or calls, or the thread would
// deadlock.
FakeAnswer FakeWeChatPay::handle(const FakeRequest &r)
{
    QMutexLocker lock(&m_mutex);
    WxCall call;
    call.path = QString::fromUtf8(r.path);
    call.params = readXml(r.body);
    // A request without a sign compares an empty string with a 32-character digest and so fails.
    call.signOk = call.params.value("sign") == fakeWxSign(call.params, m_key);
    call.clientCert = r.clientCertSubject;
    // Recorded before any check, so calls that are refused or overridden show up in the log as
    // well.
    m_calls << call;
    // An override that returns nullopt lets the request continue to the normal handling, which
    // allows a test to intercept selected calls.
    if (m_override)
        if (auto a = m_override(r))
            return *a;
    // Answers with return_code SUCCESS are signed.
    const auto xml = [this](const QList<QPair<QString, QString>> &f) {
        const bool signedAnswer = !f.isEmpty() && f.first() == qMakePair(QStringLiteral("return_code"), QStringLiteral("SUCCESS"));
        return reply(signedAnswer ? signedXml(f) : wxXml(f), "text/xml");
    };
    if (!call.signOk)
        return xml({{"return_code", "FAIL"}, {"return_msg", "签名错误"}});
    // Paths under /secapi/ need a client certificate; one without a subject CN counts as absent.
    if (call.path.startsWith(QLatin1String("/secapi/")) && call.clientCert.isEmpty())
        return xml({{"return_code", "FAIL"}, {"return_msg", "证书错误"}});
    const QMap<QString, QString> &p = call.params;
    const QString no = p.value("out_trade_no");
    if (call.path == QLatin1String("/pay/micropay")) {
        // The step is used up on arrival, whatever the outcome, and an empty queue means a plain
        // payment.
        const Step step = m_script.isEmpty() ? Step{Micropay::Pay, 0, {}} : m_script.takeFirst();
        const Micropay outcome = step.outcome;
        const int queries = step.queries;
        const qint64 fee = p.value("total_fee").toLongLong();
        // The order is stored before the scripted answer is produced, so later queries follow the
        // outcome even if the answer says otherwise. SystemError and NoOrder leave the table
        // untouched, and ResetAfterPaying does not break the connection here because the script's
        // answer is returned.
        if (step.answer) {
            if (outcome == Micropay::Pay || outcome == Micropay::ResetAfterPaying)
                m_orders[no] = {QStringLiteral("SUCCESS"), fee, 0};
            else if (outcome == Micropay::UserPaying)
                m_orders[no] = {QStringLiteral("USERPAYING"), fee, queries};
            else if (outcome == Micropay::UserPayingFails)
                m_orders[no] = {QStringLiteral("PAYERROR"), fee, 0};
            return step.answer(no);
        }
        switch (outcome) {
        case Micropay::Pay:
            m_orders[no] = {QStringLiteral("SUCCESS"), fee, 0};
            // The id is built from the last eight characters of the order number: A1234567890
            // gives 4200034567890.
            return xml(wxOk + QList<QPair<QString, QString>>{{"out_trade_no", no}, {"transaction_id", QString("42000" + no.right(8))},
                                                             {"total_fee", QString::number(fee)}, {"trade_type", "MICROPAY"}});
        case Micropay::UserPaying:
        // Both outcomes send the same reply, so the client can only learn from a later query
        // whether the payment went through.
        case Micropay::UserPayingFails:
            m_orders[no] = {outcome == Micropay::UserPaying ? QStringLiteral("USERPAYING") : QStringLiteral("PAYERROR"), fee, queries};
            return xml({{"return_code", "SUCCESS"}, {"result_code", "FAIL"}, {"err_code", "USERPAYING"},
                        {"err_code_des", "需要用户输入支付密码"}});
        case Micropay::ResetAfterPaying: {
            // The order is marked paid before the connection breaks, so the client gets no reply
            // yet a query finds SUCCESS.
            m_orders[no] = {QStringLiteral("SUCCESS"), fee, 0};
            FakeAnswer a;
            a.mode = FakeAnswer::Reset;
            return a;
        }
        case Micropay::SystemError:
        case Micropay::NoOrder:
            return xml({{"return_code", "SUCCESS"}, {"result_code", "FAIL"}, {"err_code", "SYSTEMERROR"}, {"err_code_des", "系统超时"}});
        }
    }
    if (call.path == QLatin1String("/pay/orderquery")) {
        // The exchange empties the slot before the answer runs, which makes it serve one query. It
        // also comes before the order lookup, so it works for unknown numbers and uses up none of
        // the waiting queries.
        if (m_nextQuery)
            return std::exchange(m_nextQuery, Answer())(no);
        if (!m_orders.contains(no))
            return xml({{"return_code", "SUCCESS"}, {"result_code", "FAIL"}, {"err_code", "ORDERNOTEXIST"}, {"err_code_des", "此交易订单号不存在"}});
        Order &o = m_orders[no];
        // The count is tested before it is lowered. With queries = 1, the first query sees 1,
        // stays USERPAYING and leaves 0; the second sees 0 and turns to SUCCESS. With 0, the first
        // query already reports SUCCESS. Other states never touch the counter.
        if (o.state == QLatin1String("USERPAYING") && o.queriesLeft-- <= 0)
            o.state = QStringLiteral("SUCCESS");
        return xml(wxOk + QList<QPair<QString, QString>>{{"out_trade_no", no}, {"trade_state", o.state}, {"total_fee", QString::number(o.fee)}});
    }
    if (call.path == QLatin1String("/secapi/pay/refund")) {
        const QString refundNo = p.value("out_refund_no");
        // Refused before anything is stored, so the same refund number can succeed on a retry. A
        // pending lost answer is also kept for that retry.
        if (std::exchange(m_refuseRefund, false))
            return xml({{"return_code", "SUCCESS"}, {"result_code", "FAIL"}, {"err_code", "NOTENOUGH"}, {"err_code_des", "基本账户余额不足"}});
        // A repeated number keeps the amount of its first request, and the reply reports that
        // amount even if the repeat asks for another.
        if (!m_refunds.contains(refundNo))
            m_refunds.insert(refundNo, p.value("refund_fee").toLongLong());
        // Comes after the refund is stored: the money counts as paid back although the client
        // hears nothing, and a retry with the same number then gets the normal reply.
        if (auto lost = std::exchange(m_lostRefundAnswer, std::nullopt))
            return *lost;
        return xml(wxOk + QList<QPair<QString, QString>>{{"out_trade_no", no}, {"out_refund_no", refundNo},
                                                         {"refund_fee", QString::number(m_refunds.value(refundNo))}});
    }
    if (call.path == QLatin1String("/secapi/pay/reverse")) {
        if (!m_orders.contains(no))
            return xml({{"return_code", "SUCCESS"}, {"result_code", "FAIL"}, {"err_code", "ORDERNOTEXIST"}});
        // Any known order can be reversed, paid or not; its fee stays on record.
        m_orders[no].state = QStringLiteral("REVOKED");
        return xml(wxOk + QList<QPair<QString, QString>>{{"recall", "N"}});
    }
    FakeAnswer a;
    a.status = 404;
    return a;
}

// ---- Alipay ----------------------------------------------------------------------------

namespace {

// Splits each pair at its first equals sign, so base64 padding in a value survives. Pairs without
// one are skipped, and a repeated name keeps its last value.
QMap<QString, QString> readQuery(const QByteArray &query)
{
    QMap<QString, QString> out;
    for (const QByteArray &pair : query.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        if (eq < 0)
            continue;
        QByteArray value = pair.mid(eq + 1);
        // Must precede the percent decoding, or an encoded plus would turn into a space as well:
        // a%2Bb+c becomes a+b c.
        value.replace('+', ' ');
        out.insert(QString::fromUtf8(pair.left(eq)), QUrl::fromPercentEncoding(value));
    }
    return out;
}

// Rebuilds the signed text from the decoded values in the map's name order. Only sign is left out;
// unlike the WeChat Pay rule, empty values take part.
bool verifyRsa2(const QMap<QString, QString> &params, const QString &publicKeyPem)
{
    QStringList pairs;
    for (auto it = params.begin(); it != params.end(); ++it)
        if (it.key() != QLatin1String("sign"))
            pairs << it.key() + '=' + it.value();
    const QByteArray content = pairs.join('&').toUtf8();
    const QByteArray signature = QByteArray::fromBase64(params.value("sign").toLatin1());
    const QByteArray pem = publicKeyPem.toLatin1();
    // The BIO reads straight from the array without copying it, so pem has to outlive it.
    BIO *bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    EVP_PKEY *key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    // An unreadable key gives null and ends the chain at once with false. Each step is compared
    // with 1 because OpenSSL can also report errors as negative values, which would pass as true.
    const bool ok = key && EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, key) == 1 &&
                    EVP_DigestVerifyUpdate(ctx, content.constData(), size_t(content.size())) == 1 &&
                    EVP_DigestVerifyFinal(ctx, reinterpret_cast<const unsigned char *>(signature.constData()), size_t(signature.size())) == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    return ok;
}

}

FakeAlipay::FakeAlipay(const QString &publicKeyPem)
    : m_publicKey(publicKeyPem), m_server(Pki::serverCert(), Pki::serverKey(), [this](const FakeRequest &r) { return handle(r); })
{
}

void FakeAlipay::nextPay(Pay outcome, int queries, Answer answer)
{
    QMutexLocker lock(&m_mutex);
    m_script.append({outcome, queries, std::move(answer)});
}

// For alipay.trade.pay the node is named alipay_trade_pay_response. The sign is a fixed text, not
// computed over the content.
QByteArray FakeAlipay::json(const QString &method, const QJsonObject &node)
{
    QString name = method;
    name.replace('.', '_');
    return QJsonDocument(QJsonObject{{name + QStringLiteral("_response"), node}, {"sign", "c2lnbg=="}}).toJson(QJsonDocument::Compact);
}

void FakeAlipay::nextQueryAnswer(Answer answer)
{
    QMutexLocker lock(&m_mutex);
    m_nextQuery = std::move(answer);
}

void FakeAlipay::setOverride(std::function<std::optional<FakeAnswer>(const FakeRequest &)> answer)
{
    QMutexLocker lock(&m_mutex);
    m_override = std::move(answer);
}

QString FakeAlipay::tradeStatus(const QString &no) const
{
    QMutexLocker lock(&m_mutex);
    return m_trades.value(no).status;
}

void FakeAlipay::setTradeStatus(const QString &no, const QString &status)
{
    QMutexLocker lock(&m_mutex);
    // Creates the trade with an empty amount if the number is new, so a later query reports its
    // total as 0.
    m_trades[no].status = status;
}

QList<AliCall> FakeAlipay::calls(const QString &method) const
{
    QMutexLocker lock(&m_mutex);
    QList<AliCall> out;
    for (const AliCall &c : m_calls)
        if (method.isEmpty() || c.method == method)
            out << c;
    return out;
}

QMap<QString, QString> FakeAlipay::refunds() const
{
    QMutexLocker lock(&m_mutex);
    return m_refunds;
}

void FakeAlipay::loseNextRefundAnswer(std::optional<FakeAnswer> instead)
{
    QMutexLocker lock(&m_mutex);
    if (!instead) {
        instead.emplace();
        instead->mode = FakeAnswer::Reset;
    }
    m_lostRefundAnswer = std::move(instead);
}

void FakeAlipay::refuseNextRefund()
{
    QMutexLocker lock(&m_mutex);
    m_refuseRefund = true;
}

// Runs under the mutex from start to end, as in the WeChat Pay fake, with the same limit on what
// overrides and scripted answers may call.
FakeAnswer FakeAlipay::handle(const FakeRequest &r)
{
    QMutexLocker lock(&m_mutex);
    AliCall call;
    call.params = readQuery(r.query);
    call.method = call.params.value("method");
    // Content that is not a JSON object reads as an empty object, which leaves the order number
    // and amounts below at their defaults.
    call.biz = QJsonDocument::fromJson(call.params.value("biz_content").toUtf8()).object();
    call.signOk = verifyRsa2(call.params, m_publicKey);
    call.httpMethod = r.method;
    m_calls << call;
    if (m_override)
        if (auto a = m_override(r))
            return *a;
    QString node = call.method;
    node.replace('.', '_');
    node += QStringLiteral("_response");
    // Hides the static member of the same name; this one takes the node name from the current call
    // and wraps the result as an HTTP answer.
    const auto json = [&](QJsonObject body) {
        return reply(QJsonDocument(QJsonObject{{node, body}, {"sign", "c2lnbg=="}}).toJson(QJsonDocument::Compact),
                     "text/html;charset=utf-8");
    };
    if (!call.signOk)
        return json({{"code", "40002"}, {"msg", "Invalid Arguments"}, {"sub_code", "isv.invalid-signature"}, {"sub_msg", "验签出错"}});
    const QString no = call.biz.value("out_trade_no").toString();
    if (call.method == QLatin1String("alipay.trade.pay")) {
        const Step step = m_script.isEmpty() ? Step{Pay::Pay, 0, {}} : m_script.takeFirst();
        const Pay outcome = step.outcome;
        const int queries = step.queries;
        const QString amount = QString::number(call.biz.value("total_amount").toDouble(), 'f', 2);
        // As with micropay, the trade is stored first and the script's answer is returned in place
        // of the usual one. NoTrade stores nothing.
        if (step.answer) {
            if (outcome == Pay::Pay || outcome == Pay::ResetAfterPaying)
                m_trades[no] = {QStringLiteral("TRADE_SUCCESS"), amount, 0};
            else if (outcome == Pay::WaitBuyer)
                m_trades[no] = {QStringLiteral("WAIT_BUYER_PAY"), amount, queries};
            else if (outcome == Pay::WaitBuyerCloses)
                m_trades[no] = {QStringLiteral("TRADE_CLOSED"), amount, 0};
            return step.answer(no);
        }
        switch (outcome) {
        case Pay::NoTrade:
            return json({{"code", "40004"}, {"msg", "Business Failed"}, {"sub_code", "ACQ.PAYMENT_AUTH_CODE_INVALID"}, {"sub_msg", "付款码无效"}});
        case Pay::Pay:
            m_trades[no] = {QStringLiteral("TRADE_SUCCESS"), amount, 0};
            return json({{"code", "10000"}, {"msg", "Success"}, {"out_trade_no", no}, {"trade_no", QString("2026" + no.right(8))},
                         {"buyer_user_id", "2088102"}, {"store_name", "小铺"}, {"buyer_pay_amount", amount}, {"total_amount", amount}});
        case Pay::WaitBuyer:
        case Pay::WaitBuyerCloses:
            // The reply below is the same for both outcomes; a closed trade shows itself only when
            // queried, and its count is never used.
            m_trades[no] = {outcome == Pay::WaitBuyer ? QStringLiteral("WAIT_BUYER_PAY") : QStringLiteral("TRADE_CLOSED"), amount, queries};
            return json({{"code", "10003"}, {"msg", "等待用户付款"}, {"out_trade_no", no}});
        case Pay::ResetAfterPaying: {
            m_trades[no] = {QStringLiteral("TRADE_SUCCESS"), amount, 0};
            FakeAnswer a;
            a.mode = FakeAnswer::Reset;
            return a;
        }
        }
    }
    if (call.method == QLatin1String("alipay.trade.query")) {
        if (m_nextQuery)
            return std::exchange(m_nextQuery, Answer())(no);
        if (!m_trades.contains(no))
            return json({{"code", "40004"}, {"msg", "Business Failed"}, {"sub_code", "ACQ.TRADE_NOT_EXIST"}, {"sub_msg", "交易不存在"},
                         {"out_trade_no", no}});
        Trade &t = m_trades[no];
        // With queries = 2, two queries still say WAIT_BUYER_PAY while the count falls to 0, and
        // the third says TRADE_SUCCESS.
        if (t.status == QLatin1String("WAIT_BUYER_PAY") && t.queriesLeft-- <= 0)
            t.status = QStringLiteral("TRADE_SUCCESS");
        return json({{"code", "10000"}, {"msg", "Success"}, {"out_trade_no", no}, {"trade_status", t.status},
                     {"total_amount", t.amount.toDouble()}});
    }
    if (call.method == QLatin1String("alipay.trade.refund")) {
        // Without an out_request_no the order number identifies the refund, so a second such
        // refund of the same order counts as a repeat.
        const QString request = call.biz.value("out_request_no").toString(no);
        if (std::exchange(m_refuseRefund, false))
            return json({{"code", "40004"}, {"msg", "Business Failed"}, {"sub_code", "ACQ.SELLER_BALANCE_NOT_ENOUGH"},
                         {"sub_msg", "卖家余额不足"}, {"out_trade_no", no}});
        // Read before the insert, because afterwards every request would look like a repeat. It
        // decides fund_change: Y for the first request, N for a repeat, which then reports the
        // first amount.
        const bool fresh = !m_refunds.contains(request);
        if (fresh)
            m_refunds.insert(request, QString::number(call.biz.value("refund_amount").toDouble(), 'f', 2));
        // After a lost answer the refund is already stored, so the client's retry gets fund_change
        // N along with the full amount.
        if (auto lost = std::exchange(m_lostRefundAnswer, std::nullopt))
            return *lost;
        return json({{"code", "10000"}, {"msg", "Success"}, {"out_trade_no", no}, {"trade_no", QString("2026" + no.right(8))},
                     {"fund_change", QString(fresh ? "Y" : "N")}, {"refund_fee", m_refunds.value(request).toDouble()}, {"send_back_fee", "0.00"}});
    }
    if (call.method == QLatin1String("alipay.trade.cancel")) {
        // An unknown number still gets a success reply and creates no trade, whereas the WeChat
        // Pay reverse reports ORDERNOTEXIST.
        if (m_trades.contains(no))
            m_trades[no].status = QStringLiteral("TRADE_CLOSED");
        return json({{"code", "10000"}, {"msg", "Success"}, {"out_trade_no", no}, {"retry_flag", "N"}, {"action", "close"}});
    }
    // A method not handled above gets a 404, but the call is already in the log.
    FakeAnswer a;
    a.status = 404;
    return a;
}
