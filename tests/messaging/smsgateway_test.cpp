/*
 * Tests the SMS gateway wrapper against an in-process SOAP server that records each envelope it
 * receives. The fixture points the settings at that server, so a call made through smsgateway or
 * through the service client can be compared with the operation, path and parameters that arrived.
 * Replies are replaced by setting an answer function before the call under test, and that function
 * stays in force until the next one is set. The last two tests take the layers apart: the envelope
 * reader is fed literal XML, and the client proxy is built with and without a configuration page.
 */
#include "fakesoap.h"
#include "messaging/SDKService.h"
#include "platform/settings.h"
#include "platform/smsgateway.h"
#include "platform/soap.h"
#include "support/fixture.h"

namespace {
const QString Ns = QStringLiteral("urn:test-sdkservice");
const QString ServicePath = QStringLiteral("/sdkproxy1/service/SDKService");
}

class SmsGatewayTest : public ProgramFolderTest {
protected:
    // The base fixture is set up first, and only then are the gateway settings directed at the
    // fake.
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        useFakeGateway(fake, Ns);
    }
    // GoogleTest builds a new fixture object for each test, so recorded calls and counts start
    // from nothing every time.
    FakeSoapGateway fake{Ns};
};

TEST_F(SmsGatewayTest, EachCallOfTheSdkIsOneEnvelopeOfItsOperation)
{
    EXPECT_EQ(smsgateway::SendSMS("0SDK-1", "13800000001,13800000002", "【小铺】周末八折", "5"), 1);
    EXPECT_EQ(smsgateway::SendScheSMS("0SDK-1", "13800000001", "【小铺】明天", "20261224093000"), 1);
    EXPECT_EQ(smsgateway::UnRegister("0SDK-1"), 1);
    // Only getBalance gets a text of its own; the other operations keep the default answer, which
    // the wrapper reads as 1.
    fake.setAnswer([](const SoapCall &c) {
        SoapAnswer a;
        if (c.operation == "getBalance")
            a.out = "12.50";
        return a;
    });
    QString balance;
    EXPECT_EQ(smsgateway::GetBalance("0SDK-1", balance), 1);
    // The fake sends 12.50 and the caller sees 12.5, so the balance is not the raw text handed
    // through.
    EXPECT_EQ(balance, "12.5");

    const QList<SoapCall> calls = fake.calls();
    // An ASSERT rather than an EXPECT, because the indexes used below would run past the list if a
    // call were absent.
    ASSERT_EQ(calls.size(), 4);
    for (const SoapCall &c : calls) {
        EXPECT_EQ(c.problem, QString()) << c.operation.toStdString();
        EXPECT_EQ(c.path, ServicePath);
    }
    EXPECT_EQ(calls[0].operation, "sendSMS");
    // The caller's comma-separated numbers arrive as a list of two, and test-key appears although
    // the caller never passes it: the wrapper adds it after the serial number.
    EXPECT_EQ(calls[0].params, QVariantList({"0SDK-1", "test-key", QStringList({"13800000001", "13800000002"}),
                                             "【小铺】周末八折", "5"}));
    EXPECT_EQ(calls[1].operation, "sendScheduledSMS");
    // A single number still travels as a list, of one element.
    EXPECT_EQ(calls[1].params, QVariantList({"0SDK-1", "test-key", QStringList({"13800000001"}), "【小铺】明天", "20261224093000"}));
    EXPECT_EQ(calls[2].operation, "logout");
    EXPECT_EQ(calls[2].params, QVariantList({"0SDK-1", "test-key"}));
    EXPECT_EQ(calls[3].operation, "getBalance");
}

TEST_F(SmsGatewayTest, RegisteringSendsTheDetailsOnlyAfterTheAccountIsTaken)
{
    EXPECT_EQ(smsgateway::Register("0SDK-1", "pw", "小铺", "张三", "010-1", "13800000001", "a@b.c", "010-1", "北京", "100000"), 1);
    QList<SoapCall> calls = fake.calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].operation, "registEx");
    EXPECT_EQ(calls[0].params, QVariantList({"0SDK-1", "test-key", "pw"}));
    EXPECT_EQ(calls[1].operation, "registDetailInfo");
    EXPECT_EQ(calls[1].params, QVariantList({"0SDK-1", "test-key", "小铺", "张三", "010-1", "13800000001", "a@b.c", "010-1",
                                             "北京", "100000"}));

    // The refusal code 10 must come back to the caller unchanged. The two calls made above plus
    // this one refused registEx give three; a fourth would mean that the details were sent anyway.
    fake.setAnswer([](const SoapCall &) { return SoapAnswer{200, "10"}; });
    EXPECT_EQ(smsgateway::Register("0SDK-1", "pw", "a", "b", "c", "d", "e", "c", "f", "g"), 10);
    EXPECT_EQ(fake.calls().size(), 3); // no details after a refused account
}

TEST_F(SmsGatewayTest, NoAnswerIsAnErrorAndAGatewayNotSetUpSendsNothing)
{
    // Three replies without a usable result follow: one with the third field set, an HTTP 503, and
    // a text that is no number. Each has to surface as soap::Error and not as a return code.
    fake.setAnswer([](const SoapCall &) { return SoapAnswer{200, "序列号非法", true}; });
    EXPECT_THROW(smsgateway::SendSMS("0SDK-1", "13800000001", "x", "5"), soap::Error);
    fake.setAnswer([](const SoapCall &) { return SoapAnswer{503}; });
    EXPECT_THROW(smsgateway::UnRegister("0SDK-1"), soap::Error);
    fake.setAnswer([](const SoapCall &) { return SoapAnswer{200, "abc"}; });
    EXPECT_THROW(smsgateway::UnRegister("0SDK-1"), soap::Error);

    // Counted after the failing calls above, which did reach the fake, so an equal count at the
    // end proves that the send without a key stopped before the network.
    const int before = int(fake.calls().size());
    IniFile ini;
    ini.writeString("dx", "SdkKey", "");
    ini.sync();
    EXPECT_THROW(smsgateway::SendSMS("0SDK-1", "13800000001", "x", "5"), smsgateway::NotSetUp);
    EXPECT_EQ(fake.calls().size(), before);
}

TEST_F(SmsGatewayTest, TheEnvelopeReaderFindsTheResultOrTheFault)
{
    soap::Answer a;
    // The prefixes e and x are arbitrary here; the result has to be found whatever prefix the
    // sender picked.
    ASSERT_TRUE(soap::readAnswer("<e:Envelope xmlns:e='http://schemas.xmlsoap.org/soap/envelope/'><e:Body>"
                                 "<x:logoutResponse xmlns:x='urn:a'><x:out>22</x:out></x:logoutResponse></e:Body></e:Envelope>",
                                 "logout", a));
    EXPECT_TRUE(a.hasOut);
    EXPECT_EQ(a.out, "22");
    ASSERT_TRUE(soap::readAnswer("<e:Envelope xmlns:e='http://schemas.xmlsoap.org/soap/envelope/'><e:Body><e:Fault>"
                                 "<faultcode>e:Client</faultcode><faultstring>bad</faultstring></e:Fault></e:Body></e:Envelope>",
                                 "logout", a));
    EXPECT_TRUE(a.fault);
    EXPECT_EQ(a.faultString, "bad");
    // A proxy's HTML error page is no envelope, so the reader reports failure instead of an empty
    // answer.
    EXPECT_FALSE(soap::readAnswer("<html>502</html>", "logout", a));
    // Texts are escaped in the envelope, never spliced into it.
    const QByteArray env = soap::envelope("urn:a", "sendSMS", {QString("<b>&"), qint64(5), QStringList{"1"}});
    EXPECT_TRUE(env.contains("&lt;b&gt;&amp;"));
}

TEST_F(SmsGatewayTest, TheServiceClientTakesItsAddressFromTheConfigurationPageWhenItGivesOne)
{
    // Without a page: the built-in address.
    SDKServicePortType plain = CreateSmsServiceProxy(false);
    EXPECT_EQ(plain.url(), fake.address() + ServicePath);
    EXPECT_EQ(plain.logout("SDK-1", "test-key"), 1);
    EXPECT_EQ(fake.gets(), 0);

    // A page naming another service address.
    fake.setPage("/config.htm", ("<p>defWSDL" + fake.address() + "/other?wsdldefWSDL1 defURL" + fake.address() +
                                 "/otherdefURL1</p>").toUtf8());
    useFakeGateway(fake, Ns, fake.address() + "/config.htm");
    SDKServicePortType paged = CreateSmsServiceProxy(false);
    EXPECT_EQ(paged.url(), fake.address() + "/other");
    EXPECT_EQ(paged.logout("SDK-1", "test-key"), 1);
    EXPECT_EQ(fake.calls().last().path, "/other");
    SDKServicePortType wsdl = CreateSmsServiceProxy(true);
    EXPECT_EQ(wsdl.wsdlLocation(), fake.address() + "/other?wsdl");
    EXPECT_EQ(wsdl.port(), "SDKServiceHttpPort");

    // A page without the markers, or one that cannot be read: the built-in address again.
    fake.setPage("/config.htm", "<p>nothing here</p>");
    EXPECT_EQ(CreateSmsServiceProxy(false).url(), fake.address() + ServicePath);
    useFakeGateway(fake, Ns, fake.address() + "/missing.htm");
    EXPECT_EQ(CreateSmsServiceProxy(false).url(), fake.address() + ServicePath);
    // One fetch for each of the four proxies built since a page was configured; the fetch of the
    // absent page counts too.
    EXPECT_EQ(fake.gets(), 4);
}
