/*
 * Builds and dismantles the surroundings of each payment test. Setup starts both fake providers
 * first, because the settings it then writes need their addresses, and it replaces process-wide
 * hooks for polling times, request time-out and voice playback. Teardown puts those hooks back, so
 * a test that changes them need not restore them itself.
 */
#include "payfixture.h"

#include "payment/UWxZfbSK.h"
#include "payment/kivobserve.h"
#include "payment/orderwatch.h"
#include "payment/scanpay.h"
#include "payment/voice.h"
#include "platform/clock.h"
#include "platform/settings.h"
#include "support/events.h"
#include "widgets/instances.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>

void PayTest::SetUp()
{
    ProgramFolderTest::SetUp();
    createDatabase();
    // A 64-bit number in hex, zero-padded to 16 digits and doubled, gives 32 characters whatever
    // is drawn: 1f becomes 000000000000001f twice. The fake and the ini must share this value.
    wxKey = QString::fromLatin1(QByteArray::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, '0').repeated(2));
    wx = std::make_unique<FakeWeChatPay>(wxKey);
    ali = std::make_unique<FakeAlipay>(Pki::alipayPublicKeyPem());
    TKivTradeStateObserveThread::setTiming({10, 10});
    // A call the providers answer is bounded only where a hung one would be: the tests of a
    // time-out set their own.
    TKivRequest::setDefaultTimeoutMs(events::PatienceMs);
    // The lambda holds this fixture's pointer, so TearDown has to replace the player before the
    // fixture is destroyed.
    voice::setPlayer([this](const QString &file) { voices << file; });

    IniFile ini;
    const auto pay = [&](const char *key, const QString &value) { ini.writeString("Pay", key, value); };
    pay("WxAppId", "wx" + wxKey.left(16));
    pay("WxMchId", "1900000109");
    pay("WxApiKey", wxKey);
    pay("WxClientIp", "192.168.1.20");
    pay("WxHost", wx->host());
    pay("AliAppId", "2016000000000001");
    pay("AliPrivateKey", Pki::alipayPrivateKeyBody());
    pay("AliProviderId", "2088000000000001");
    pay("AliGateway", ali->gateway());
    pay("CAFile", Pki::authorityCert());
    ini.writeString("Sys", "wxsk", "1900000110");
    ini.writeString("Sys", "zfbsk", "token-1");
    ini.writeString("Sys", "zfbid", "store-1");
    ini.sync();
}

void PayTest::TearDown()
{
    // Comes first, while the fake providers and the shortened timings are still in place for any
    // order watch that has yet to finish.
    orderwatch::waitIdle();
    instances::reset();
    TKivRequest::setDefaultTimeoutMs(10000); // the program's own
    voice::setPlayer({});
    TKivTradeStateObserveThread::setTiming({});
    wx.reset();
    ali.reset();
    ProgramFolderTest::TearDown();
}

void PayTest::awaitPolling(TFrmsk &dialog)
{
    // The thread is forgotten (and deleted) once its end has been handled, after its delivery.
    while (TKivTradeStateObserveThread *t = dialog.WXObserveThread ? dialog.WXObserveThread : dialog.AlipayObserveThread) {
        t->wait();
        // wait() blocks this thread's event loop, so the queued delivery and end handling run only
        // here; without them the pointer would stay set and the loop would not end.
        QCoreApplication::sendPostedEvents();
    }
}

void PayTest::installClientCert()
{
    // QFile::copy does not overwrite: a file already under that name stays as it is.
    QFile::copy(Pki::clientCert(), file("apiclient_cert.pem"));
    QFile::copy(Pki::clientKey(), file("apiclient_key.pem"));
}

void PayTest::writePay(const QString &key, const QString &value)
{
    IniFile ini;
    ini.writeString("Pay", key, value);
    ini.sync();
}

void PayTest::writeSys(const QString &key, const QString &value)
{
    IniFile ini;
    ini.writeString("Sys", key, value);
    ini.sync();
}
