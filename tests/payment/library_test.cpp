// The payment library on its own: encoding, signing, the HTTPS layer's failures and the two
// provider clients against the fakes.
#include "payfixture.h"
#include "payment/kivalipay.h"
#include "payment/kivcipher.h"
#include "payment/kivexception.h"
#include "payment/kivwx.h"
#include "payment/scanpay.h"
#include "platform/clock.h"
#include "platform/settings.h"
#include "support/events.h"

#include <QJsonArray>
#include <QScopeGuard>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Runs fn and hands back the library exception it raised (fails the test when none).
template <class E, class F>
E raised(F &&fn)
{
    try {
        fn();
    } catch (const E &e) {
        return e;
    } catch (const std::exception &e) {
        ADD_FAILURE() << "another failure: " << e.what();
        throw;
    }
    ADD_FAILURE() << "nothing raised";
    throw std::logic_error("nothing raised");
}

}

TEST(PayEncodingTest, UrlEncodingAndTheParameterRules)
{
    EXPECT_EQ(UrlEncode("a b/c"), "a+b%2Fc");
    EXPECT_EQ(UrlEncode("商品"), "%E5%95%86%E5%93%81");
    EXPECT_EQ(UrlEncode("!$'()*-.@_~+=&"), "!$'()*-.@_%7E%2B%3D%26");

    TKivSignBaseBuilder b;
    b.AddParam("detail", "", false);
    b.AddIntParam("total_fee", 0);
    b.AddOptionalParam("Body", "x");
    b.AddParam("appid", "a&b=c", true);
    EXPECT_EQ(b.SignString(), "appid=a&b=c&Body=x&total_fee=0"); // sorted without regard to case, raw values
    try {
        b.AddParam("body", "", true);
        FAIL();
    } catch (const AppError &e) {
        EXPECT_EQ(e.text(), "body属性为空");
    }
}

TEST(PayEncodingTest, ClonesCopyWhatEachClassCarries)
{
    EKivException plain("A", "B");
    plain.AddDetail("C");
    EXPECT_EQ(plain.Clone()->details(), QStringList({"A", "B", "C"}));
    EXPECT_EQ(EKivException("A").Clone()->details(), QStringList({"A"}));

    const EKivServerCloseException closed("gone", "detail");
    const auto closedCopy = closed.Clone();
    EXPECT_EQ(closedCopy->message(), "gone");
    EXPECT_FALSE(closedCopy->hasDetails());
    EXPECT_NE(dynamic_cast<EKivServerCloseException *>(closedCopy.get()), nullptr);

    const auto verify = EKivVerifyException::withText("abc");
    EXPECT_EQ(verify.Clone()->message(), "验签失败! 原串:abc");

    const auto ali = EKivAlipayException("40004", "ACQ.X", "失败", "余额不足").Clone();
    const auto &a = dynamic_cast<const EKivAlipayException &>(*ali);
    EXPECT_EQ(QStringList({a.code, a.sub_code, a.message(), a.DetailText()}), QStringList({"40004", "ACQ.X", "失败", "余额不足\r\n\r\n"}));

    EXPECT_TRUE(EKivRedirectException("https://x/", 302).Clone()->message().isEmpty());
}

TEST(PayEncodingTest, TheWeChatSignOfTheDocumentedExample)
{
    Clock::setNow(QDateTime(QDate(2019, 5, 1), QTime(8, 5, 9)));
    TKivWXApplication app;
    app.SetAccount("APPID", "MCH", "INFO", "KEY");
    TKivWXMicropayRequst r;
    r.out_trade_no = "WX_20190501080509";
    r.auth_code = "CODE";
    r.body = "商品";
    r.spbill_create_ip = "IP";
    r.total_fee = 29;
    const QString example = "appid=APPID&auth_code=CODE&body=商品&device_info=INFO&mch_id=MCH&nonce_str=2019-05-01 "
                            "08:05:09&out_trade_no=WX_20190501080509&spbill_create_ip=IP&total_fee=29&key=KEY";
    EXPECT_EQ(app.SignString(r), example);
    EXPECT_EQ(TKivWXApplication::Md5Sign(example), "68A3D144AED5215D131F08622C8BF07F");
    const QString xml = app.BuildXml(r);
    EXPECT_TRUE(xml.startsWith("<xml>\r\n<appid><![CDATA[APPID]]></appid><auth_code>"));
    EXPECT_TRUE(xml.endsWith("<sign><![CDATA[68A3D144AED5215D131F08622C8BF07F]]></sign></xml>"));
    EXPECT_FALSE(xml.contains("sub_mch_id"));

    // What would break the XML is refused, never spliced in.
    for (const QString &code : {QString("13]]><x>"), QString("13\x01")}) {
        r.auth_code = code;
        EXPECT_THROW(app.BuildXml(r), AppError) << code.toStdString();
    }
    Clock::setNow(QDateTime());
}

TEST(PayEncodingTest, AlipayKeysAmountsAndTheBizContent)
{
    const QString body(129, 'A');
    EXPECT_EQ(TKivSSLCipher::FormatPrivateKey(body), "-----BEGIN RSA PRIVATE KEY-----\n" + QString(64, 'A') + "\n" +
                                                         QString(65, 'A') + "\n-----END RSA PRIVATE KEY-----\n");
    const QString pem = TKivSSLCipher::FormatPrivateKey(Pki::alipayPrivateKeyBody());
    EXPECT_EQ(TKivSSLCipher::FormatPrivateKey(pem), pem);
    const QString signature = TKIVOpenSSLCipher::RsaSign(1, "a=1&b=商品", pem);
    EXPECT_TRUE(TKIVOpenSSLCipher::RsaVerify(1, "a=1&b=商品", signature, Pki::alipayPublicKeyPem()));
    EXPECT_FALSE(TKIVOpenSSLCipher::RsaVerify(1, "a=2&b=商品", signature, Pki::alipayPublicKeyPem()));
    try {
        TKIVOpenSSLCipher::RsaSign(1, "x", TKivSSLCipher::FormatPrivateKey("bm90IGEga2V5"));
        FAIL();
    } catch (const AppError &e) {
        EXPECT_EQ(e.text(), "加载私钥文件对象出错");
    }

    const struct {
        const char *typed;
        qint64 fen;
        const char *alipay;
    } amounts[] = {{"0.29", 29, "0.29"}, {"12.5", 1250, "12.5"}, {"200000.01", 20000001, "200000.01"}, {"１２。３", 1230, "12.3"},
                   {".5", 50, "0.5"}, {"0.00", 0, "0"},
                   // beyond the fen: to the nearest, a half exactly to the even fen
                   {"5.225", 522, "5.22"}, {"5.2350", 524, "5.24"}, {"0.285", 28, "0.28"}, {"0.28501", 29, "0.29"},
                   {"9.4949", 949, "9.49"}, {"0.005", 0, "0"}, {"99.995", 10000, "100"}};
    for (const auto &a : amounts) {
        EXPECT_EQ(scanpay::amountInFen(a.typed), a.fen) << a.typed;
        EXPECT_EQ(AlipayAmountText(a.fen), a.alipay) << a.typed;
    }
    for (const char *bad : {"abc", "1e5", "", "1.2.3", "12345678901234567"})
        EXPECT_FALSE(scanpay::amountInFen(bad)) << bad;

    TKivTradePayRequest pay;
    pay.out_trade_no = "ZFB_1";
    pay.subject = "商品/\"x\"";
    pay.total_amount = 20000001;
    pay.auth_code = "28";
    EXPECT_EQ(pay.BuildBizContent(), "{\"total_amount\":200000.01,\"discountable_amount\":0,\"out_trade_no\":\"ZFB_1\","
                                     "\"subject\":\"商品\\/\\\"x\\\"\",\"scene\":\"bar_code\",\"auth_code\":\"28\"}");
    pay.auth_code = "28\n1";
    EXPECT_THROW(pay.BuildBizContent(), AppError);
}

// ---- against the fakes -----------------------------------------------------------------

class PayClientTest : public PayTest {
protected:
    scanpay::Settings settings() const { return scanpay::Settings::read(IniFile()); }
};

TEST_F(PayClientTest, WeChatPayMicropayQueryAndRefundSendTheirExactParameters)
{
    const TKivWXApplication app = scanpay::wxApplication(settings(), false);
    TKivWXMicropayRequst r;
    r.out_trade_no = "WX_20261212093000";
    r.total_fee = 29;
    r.body = "商品";
    r.spbill_create_ip = "192.168.1.20";
    r.auth_code = "134567890123456789";
    const auto paid = app.ExecuteTyped<TKivWXMicropayResponse>(r);
    EXPECT_EQ(paid->out_trade_no, "WX_20261212093000");
    EXPECT_EQ(paid->total_fee, 29);

    const WxCall call = wx->calls("/pay/micropay").value(0);
    EXPECT_TRUE(call.signOk);
    EXPECT_EQ(call.params.keys(), QStringList({"appid", "auth_code", "body", "device_info", "mch_id", "nonce_str", "out_trade_no",
                                               "sign", "spbill_create_ip", "sub_mch_id", "total_fee"}));
    EXPECT_EQ(call.params.value("nonce_str"), "2026-12-12 09:30:00");
    EXPECT_EQ(call.params.value("device_info"), "TOLVARINE Device Info");
    EXPECT_EQ(call.params.value("sub_mch_id"), "1900000110");
    EXPECT_TRUE(call.clientCert.isEmpty());

    EXPECT_EQ(app.QueryOrder("WX_20261212093000")->trade_state, "SUCCESS");
    EXPECT_EQ(wx->calls("/pay/orderquery").value(0).params.keys(),
              QStringList({"appid", "device_info", "mch_id", "nonce_str", "out_trade_no", "sign", "sub_mch_id"}));

    // A refund presents the client certificate; without it the provider refuses.
    TKivWXOrderRefundRequest refund;
    refund.out_trade_no = "WX_20261212093000";
    refund.out_refund_no = "WXTK_20261212093001";
    refund.total_fee = refund.refund_fee = 29;
    refund.op_user_id = "QALMIR";
    EXPECT_EQ(raised<EKivWXReturnException>([&] { app.ExecuteTyped<TKivWXOrderRefundResponse>(refund); }).message(), "证书错误");
    installClientCert();
    const auto done = scanpay::wxApplication(settings(), true).ExecuteTyped<TKivWXOrderRefundResponse>(refund);
    EXPECT_EQ(done->refund_fee, 29);
    const WxCall refundCall = wx->calls("/secapi/pay/refund").last();
    EXPECT_EQ(refundCall.clientCert, "apiclient");
    EXPECT_EQ(refundCall.params.keys(), QStringList({"appid", "device_info", "mch_id", "nonce_str", "op_user_id", "out_refund_no",
                                                     "out_trade_no", "refund_fee", "sign", "sub_mch_id", "total_fee"}));
}

TEST_F(PayClientTest, WeChatPayAnswersAreReadAndChecked)
{
    const TKivWXApplication app = scanpay::wxApplication(settings(), false);
    const auto answer = [&](const QByteArray &body) {
        wx->setOverride([body](const FakeRequest &) {
            FakeAnswer a;
            a.body = body;
            return std::optional<FakeAnswer>(a);
        });
    };
    answer(wx->signedXml({{"RETURN_CODE", "SUCCESS"}, {"Result_Code", " SUCCESS "}, {"trade_state", "NOTPAY"}}));
    EXPECT_EQ(app.QueryOrder("WX_1")->trade_state, "NOTPAY"); // names without regard to case, values trimmed

    answer("<xml><return_code>success</return_code></xml>"); // the codes themselves are exact
    EXPECT_EQ(raised<EKivWXReturnException>([&] { app.QueryOrder("WX_1"); }).return_code, "success");
    answer("<xml><result_code>SUCCESS</result_code></xml>");
    EXPECT_EQ(raised<EKivWXReturnException>([&] { app.QueryOrder("WX_1"); }).return_code, "");
    answer(wx->signedXml({{"return_code", "SUCCESS"}, {"result_code", "FAIL"}, {"err_code", "ORDERNOTEXIST"}, {"err_code_des", "订单不存在"}}));
    const auto result = raised<EKivWXResultException>([&] { app.QueryOrder("WX_1"); });
    EXPECT_EQ(QStringList({result.result_code, result.err_code, result.message()}), QStringList({"FAIL", "ORDERNOTEXIST", "订单不存在"}));

    for (const QByteArray &notXml : {QByteArray("<html>502 Bad Gateway</html>"), QByteArray("{\"return_code\":\"SUCCESS\"}")}) {
        answer(notXml);
        const auto e = raised<EKivNotXmlException>([&] { app.QueryOrder("WX_1"); });
        EXPECT_TRUE(e.requestSent()); // the provider had the request: its outcome is open
        EXPECT_TRUE(e.message().startsWith("XML数据["));
    }

    // An answer that is not the provider's word on the order leaves its outcome open: no
    // sign or a wrong one, a number that is not a whole number, an answer nested deeper
    // than any real one (read without recursion: 70,000 levels end in an exception, not
    // in a crash).
    const QByteArray unsignedSuccess = "<xml><return_code>SUCCESS</return_code><result_code>SUCCESS</result_code></xml>";
    QByteArray wrongSign = wx->signedXml({{"return_code", "SUCCESS"}, {"result_code", "SUCCESS"}, {"total_fee", "500"}});
    wrongSign.replace("<total_fee><![CDATA[500]]>", "<total_fee><![CDATA[1]]>");
    for (const QByteArray &body : {unsignedSuccess, wrongSign}) {
        answer(body);
        EXPECT_TRUE(raised<EKivVerifyException>([&] { app.QueryOrder("WX_1"); }).requestSent());
    }
    answer(wx->signedXml({{"return_code", "SUCCESS"}, {"result_code", "SUCCESS"}, {"total_fee", "5.00"}}));
    EXPECT_TRUE(raised<EKivException>([&] { app.QueryOrder("WX_1"); }).requestSent());
    // A field given twice, however it is signed, is neither of its values.
    answer(wx->signedXml({{"return_code", "SUCCESS"}, {"result_code", "SUCCESS"}, {"trade_state", "SUCCESS"}, {"TRADE_STATE", "NOTPAY"}}));
    const auto twice = raised<EKivException>([&] { app.QueryOrder("WX_1"); });
    EXPECT_TRUE(twice.requestSent());
    EXPECT_EQ(twice.message(), "应答中“trade_state”出现了两次");
    const auto nested = [](int levels) -> QByteArray {
        return "<xml><return_code>SUCCESS</return_code><a>" + QByteArray("<b>").repeated(levels) + QByteArray("</b>").repeated(levels) +
               "</a></xml>";
    };
    answer(nested(30)); // 32 deep with the root and <a>: read (and then refused for its sign)
    EXPECT_THROW(app.QueryOrder("WX_1"), EKivVerifyException);
    for (int levels : {31, 70000}) {
        answer(nested(levels));
        EXPECT_TRUE(raised<EKivNotXmlException>([&] { app.QueryOrder("WX_1"); }).requestSent()) << levels;
    }
}

TEST_F(PayClientTest, AlipayCallsAreSignedAndAnswersRead)
{
    const TKivAlipayPayApplication app = scanpay::alipayApplication(settings());
    TKivTradePayRequest pay;
    pay.out_trade_no = "ZFB_20261212093000";
    pay.timeout_express = "30m";
    pay.extend_params.sys_service_provider_id = "2088000000000001";
    pay.store_id = "store-1";
    pay.subject = "商品";
    pay.total_amount = 20000001;
    pay.auth_code = "281234567890123456";
    const auto paid = app.ExecuteTyped<TKivTradePayResponse>(pay);
    EXPECT_EQ(paid->buyer_pay_amount, "200000.01");
    EXPECT_EQ(paid->store_name, "小铺");

    const AliCall call = ali->calls("alipay.trade.pay").value(0);
    EXPECT_TRUE(call.signOk);
    EXPECT_EQ(call.httpMethod, "POST");
    EXPECT_EQ(call.params.keys(), QStringList({"app_auth_token", "app_id", "biz_content", "charset", "format", "method", "sign",
                                               "sign_type", "timestamp", "version"}));
    EXPECT_EQ(call.params.value("sign_type"), "RSA2");
    EXPECT_EQ(call.params.value("timestamp"), "2026-12-12 09:30:00");
    EXPECT_EQ(call.params.value("app_auth_token"), "token-1");
    EXPECT_EQ(call.biz.keys(), QStringList({"auth_code", "discountable_amount", "extend_params", "out_trade_no", "scene", "store_id",
                                            "subject", "timeout_express", "total_amount"}));
    EXPECT_EQ(call.params.value("biz_content").section("\"total_amount\":", 1).section(',', 0, 0), "200000.01");
    EXPECT_EQ(call.biz.value("extend_params").toObject().value("sys_service_provider_id").toString(), "2088000000000001");

    // Amounts come back as numbers too; a trade the provider does not know is a state.
    EXPECT_EQ(app.QueryTrade("ZFB_20261212093000")->total_amount, "200000.01");
    const auto missing = app.QueryTrade("ZFB_nothing");
    EXPECT_EQ(missing->trade_status, "ACQ.TRADE_NOT_EXIST");
    EXPECT_EQ(missing->out_trade_no, "ZFB_nothing");

    TKivTradeRefundRequest refund;
    refund.out_trade_no = "ZFB_20261212093000";
    refund.out_request_no = "ZFBTK_1";
    refund.refund_amount = 29;
    refund.refund_reason = "ZFBTK";
    EXPECT_EQ(app.ExecuteTyped<TKivTradeRefundResponse>(refund)->refund_fee, "0.29");
    EXPECT_EQ(ali->calls("alipay.trade.refund").value(0).biz.keys(),
              QStringList({"out_request_no", "out_trade_no", "refund_amount", "refund_reason"}));
}

TEST_F(PayClientTest, AlipayRefusalsAndUnreadableAnswers)
{
    const TKivAlipayPayApplication app = scanpay::alipayApplication(settings());
    // The same sub_code with another code is a refusal.
    ali->setOverride([](const FakeRequest &) {
        FakeAnswer a;
        a.body = R"({"alipay_trade_query_response":{"code":"40006","msg":"Business Failed","sub_code":"ACQ.TRADE_NOT_EXIST"}})";
        return std::optional<FakeAnswer>(a);
    });
    EXPECT_EQ(raised<EKivAlipayException>([&] { app.QueryTrade("ZFB_1"); }).code, "40006");
    ali->setOverride([](const FakeRequest &) {
        FakeAnswer a;
        a.body = R"({"alipay_trade_query_response":{"code":"40006","msg":"Insufficient Permissions","sub_code":"isv.x","sub_msg":"无权限"}})";
        return std::optional<FakeAnswer>(a);
    });
    const auto refused = raised<EKivAlipayException>([&] { app.QueryTrade("ZFB_1"); });
    EXPECT_EQ(scanpay::failureText(refused), "code:40006,subCode:isv.x, msg:Insufficient Permissions, Detail:无权限\r\n");

    ali->setOverride([](const FakeRequest &) {
        FakeAnswer a;
        a.body = "<html>busy</html>";
        return std::optional<FakeAnswer>(a);
    });
    const auto notJson = raised<EKivNotJsonException>([&] { app.QueryTrade("ZFB_1"); });
    EXPECT_EQ(notJson.message(), "不是JSON格式");
    EXPECT_TRUE(notJson.requestSent());

    // A key given twice in one object, at any depth, makes the answer unreadable; equal keys
    // in different objects, and keys quoted inside values, do not.
    const auto answer = [&](const QByteArray &text) {
        ali->setOverride([text](const FakeRequest &) {
            FakeAnswer a;
            a.body = text;
            return std::optional<FakeAnswer>(a);
        });
    };
    answer(R"({"code":"top","alipay_trade_query_response":{"code":"10000","msg":"\"trade_status\":\"TRADE_CLOSED\"\\",)"
           R"("out_trade_no":"ZFB_1","trade_status":"TRADE_SUCCESS","fund_bill_list":[{"amount":"1","fund_channel":"A"},)"
           R"({"amount":"2","fund_channel":"B"}]},"sign":"c2lnbg=="})");
    const auto read = app.QueryTrade("ZFB_1");
    EXPECT_EQ(read->trade_status, "TRADE_SUCCESS");
    EXPECT_EQ(read->fund_bill_list.size(), 2);
    const struct {
        const char *text, *key;
    } twice[] = {
        {R"({"alipay_trade_query_response":{"code":"10000","trade_status":"WAIT_BUYER_PAY","trade_status":"TRADE_SUCCESS"}})", "trade_status"},
        {R"({"alipay_trade_query_response":{"code":"10000"},"alipay_trade_query_response":{"code":"40004"}})", "alipay_trade_query_response"},
        {R"({"alipay_trade_query_response":{"code":"10000","fund_bill_list":[{"amount":"1","\u0061mount":"2"}]}})", "amount"},
    };
    for (const auto &t : twice) {
        answer(t.text);
        const auto e = raised<EKivException>([&] { app.QueryTrade("ZFB_1"); });
        EXPECT_TRUE(e.requestSent()) << t.text;
        EXPECT_EQ(e.message(), QStringLiteral("应答中“%1”出现了两次").arg(t.key)) << t.text;
    }

    // A key that cannot sign sends nothing.
    ali->setOverride({});
    const int before = ali->calls().size();
    TKivAlipayPayApplication broken = app;
    TKivPayApiAppInfo info = app.AppInfo();
    info.private_key = TKivSSLCipher::FormatPrivateKey("bm90IGEga2V5");
    broken.SetAppInfo(info);
    EXPECT_THROW(broken.QueryTrade("ZFB_1"), AppError);
    EXPECT_EQ(ali->calls().size(), before);
}

TEST_F(PayClientTest, TransportFailuresBecomeLibraryExceptions)
{
    TKivWXApplication app = scanpay::wxApplication(settings(), false);
    const auto answer = [&](FakeAnswer a) { wx->setOverride([a](const FakeRequest &) { return std::optional<FakeAnswer>(a); }); };

    FakeAnswer busy;
    busy.status = 500;
    busy.body = "  busy \r\n";
    answer(busy);
    const auto inner = raised<EKivServerInnerException>([&] { app.QueryOrder("WX_1"); });
    EXPECT_EQ(inner.message(), "busy, 错误代码500");
    EXPECT_EQ(inner.status_code, 500);

    // No redirect is ever followed, to https or elsewhere: the signed body and the client
    // certificate never go anywhere but the provider's configured address.
    TlsServer elsewhere(Pki::serverCert(), Pki::serverKey(), [](const FakeRequest &) { return FakeAnswer(); });
    for (int status : {300, 301, 302, 303, 304, 305, 307, 308}) {
        FakeAnswer away;
        away.status = status;
        away.location = "https://" + elsewhere.hostPort().toLatin1() + "/pay/orderquery";
        answer(away);
        const auto redirect = raised<EKivRedirectException>([&] { app.QueryOrder("WX_1"); });
        EXPECT_EQ(redirect.status_code, status);
        EXPECT_EQ(redirect.location, "https://" + elsewhere.hostPort() + "/pay/orderquery");
        EXPECT_TRUE(redirect.requestSent()) << status; // what the provider did is open
        EXPECT_TRUE(redirect.message().isEmpty());
    }
    EXPECT_EQ(elsewhere.connections(), 0);

    FakeAnswer reset;
    reset.mode = FakeAnswer::Reset;
    answer(reset);
    EXPECT_TRUE(raised<EKivException>([&] { app.QueryOrder("WX_1"); }).requestSent());

    // A server whose certificate the trusted authority did not sign is refused before
    // anything is sent, and so is one when no extra authority is named.
    TlsServer rogue(Pki::rogueServerCert(), Pki::rogueServerKey(), [](const FakeRequest &) { return FakeAnswer(); });
    app.SetHost(rogue.hostPort());
    const auto untrusted = raised<EKivServerReturnException>([&] { app.QueryOrder("WX_1"); });
    EXPECT_FALSE(untrusted.requestSent());
    EXPECT_TRUE(untrusted.message().startsWith("访问网络时出错!错误信息:"));
    app.SetHost(wx->host());
    app.SetCAFile(QString());
    EXPECT_THROW(app.QueryOrder("WX_1"), EKivServerReturnException);

    // Nobody listening: a closed connection, nothing sent. The port stays bound without a
    // listener meanwhile, so no other server can take it.
    const int bound = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(bound, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(bound, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(bound, reinterpret_cast<sockaddr *>(&address), &length), 0);
    const auto unbind = qScopeGuard([bound] { ::close(bound); });
    app.SetHost(QStringLiteral("127.0.0.1:%1").arg(ntohs(address.sin_port)));
    app.SetCAFile(Pki::authorityCert());
    const auto refused = raised<EKivServerCloseException>([&] { app.QueryOrder("WX_1"); });
    EXPECT_FALSE(refused.requestSent());
    EXPECT_TRUE(refused.message().startsWith("服务器连接出错了! 请检查服务器是否已经关闭! 错误信息:"));
}

TEST_F(PayClientTest, ASilentServerEndsInTheReadTimeOut)
{
    wx->setOverride([](const FakeRequest &) {
        FakeAnswer a;
        a.mode = FakeAnswer::Silent;
        return std::optional<FakeAnswer>(a);
    });
    TKivRequest request;
    request.SetUrl("https://" + wx->host() + "/pay/orderquery");
    request.SSLParams().CAFile = Pki::authorityCert();
    request.RawBody() = "<xml></xml>";
    // The time-out bounds the whole call, the handshake included: it starts short and is made
    // longer until the request reaches the server within it, however loaded the machine is.
    for (qint64 timeout = 250; wx->calls("/pay/orderquery").isEmpty(); timeout *= 2) {
        ASSERT_LE(timeout, qint64(events::PatienceMs)) << "the request never reached the server";
        request.readTimeoutMs = timeout;
        try {
            TKivHttpClientFactory::CreateClient()->Execute(request);
            ADD_FAILURE() << "a silent server answered";
            return;
        } catch (const EKivServerReturnException &e) {
            if (!wx->calls("/pay/orderquery").isEmpty()) {
                EXPECT_TRUE(e.requestSent());
            }
        } catch (const EKivException &e) {
            // Cut off before the request went out: only while the server has not seen it.
            EXPECT_TRUE(wx->calls("/pay/orderquery").isEmpty()) << e.message().toStdString();
        }
    }
}

// A cancel is asked again while the provider says so (three times at most); an answer that
// the order is not there cancels nothing (the order may still come) but is told apart as the
// provider's word, and a refusal cancels nothing either: both end the asking; an unreadable
// answer does not.
TEST_F(PayClientTest, AlipayCancelAsksAgainWhileTheProviderSaysSo)
{
    const QByteArray again = FakeAlipay::json("alipay.trade.cancel", {{"code", "10000"}, {"msg", "Success"}, {"retry_flag", "Y"}});
    const QByteArray done = FakeAlipay::json("alipay.trade.cancel", {{"code", "10000"}, {"msg", "Success"}, {"retry_flag", "N"}});
    const QByteArray missing = FakeAlipay::json(
        "alipay.trade.cancel", {{"code", "40004"}, {"msg", "Business Failed"}, {"sub_code", "ACQ.TRADE_NOT_EXIST"}});
    const QByteArray refused = FakeAlipay::json(
        "alipay.trade.cancel", {{"code", "40004"}, {"msg", "Business Failed"}, {"sub_code", "ACQ.REASON_TRADE_BEEN_FREEZEN"}, {"sub_msg", "交易已冻结"}});
    const QByteArray unreadable = "<html>502 Bad Gateway</html>";
    using C = scanpay::Cancel;
    const struct {
        QList<QByteArray> answers;
        int calls;
        C::Outcome outcome;
        QString why;
    } cases[] = {
        {{again, again, done}, 3, C::Done, ""},
        {{again, again, again, done}, 3, C::Failed, "支付宝要求稍后再撤销"},
        {{missing, done}, 1, C::NoSuchOrder, "code:40004,subCode:ACQ.TRADE_NOT_EXIST, msg:Business Failed, Detail:"},
        {{refused, done}, 1, C::Failed, "code:40004,subCode:ACQ.REASON_TRADE_BEEN_FREEZEN, msg:Business Failed, Detail:交易已冻结\r\n"},
        {{unreadable, done}, 2, C::Done, ""},
    };
    const TKivAlipayPayApplication app = scanpay::alipayApplication(settings());
    for (const auto &c : cases) {
        QList<QByteArray> answers = c.answers;
        const int before = ali->calls("alipay.trade.cancel").size();
        ali->setOverride([&](const FakeRequest &) {
            FakeAnswer a;
            a.body = answers.takeFirst();
            return std::optional<FakeAnswer>(a);
        });
        const C cancelled = scanpay::cancelAlipayOrder(app, "ZFB_1");
        EXPECT_EQ(cancelled.outcome, c.outcome) << c.answers.first().constData();
        EXPECT_EQ(cancelled.why, c.why) << c.answers.first().constData();
        EXPECT_EQ(cancelled.word, c.outcome == C::NoSuchOrder ? "ACQ.TRADE_NOT_EXIST" : "") << c.answers.first().constData();
        EXPECT_EQ(ali->calls("alipay.trade.cancel").size() - before, c.calls) << c.answers.first().constData();
    }
}
