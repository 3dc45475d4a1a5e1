/*
 * Calls the SMS web service over SOAP and builds the client for it. Each operation lists its
 * parameters in order and goes through call(), mostly by way of integer(), which turns the answer
 * into a code. CreateSmsServiceProxy() settles the address first, from the argument, the
 * configuration page or the built-in values, and then fills the client.
 */
#include "messaging/SDKService.h"

#include "platform/http.h"
#include "platform/numbers.h"

using smsgateway::NotSetUp;
using smsgateway::Settings;

// Replaces the address given to the constructor but leaves the namespace, which call() still
// needs. An address ending in “/SDKService?wsdl” is posted to as “/SDKService”.
void SDKServicePortType::useWsdl(const QString &wsdl)
{
    m_wsdl = wsdl;
    m_service = QStringLiteral("SDKService");
    m_port = QStringLiteral("SDKServiceHttpPort");
    // The WSDL names the port at the service's address: the same path without its query.
    m_url = wsdl.section(QLatin1Char('?'), 0, 0);
}

QString SDKServicePortType::call(const QString &operation, const QList<soap::Value> &parameters) const
{
    return soap::call(m_url, m_ns, operation, parameters);
}

// Blanks around the number are accepted; an empty or decimal answer such as “1.0” throws. The code
// itself is passed on unjudged, so callers must check it.
int SDKServicePortType::integer(const QString &operation, const QList<soap::Value> &parameters) const
{
    bool ok = false;
    const int code = call(operation, parameters).trimmed().toInt(&ok);
    if (!ok)
        throw soap::Error(operation + QStringLiteral(": the result is no number"));
    return code;
}

int SDKServicePortType::registEx(const QString &serial, const QString &key, const QString &password) const
{
    return integer(QStringLiteral("registEx"), {serial, key, password});
}

int SDKServicePortType::registDetailInfo(const QString &serial, const QString &key, const QStringList &eightDetails) const
{
    // Serial and key come first, then the details in the caller's order: eight details make ten
    // parameters.
    QList<soap::Value> p{serial, key};
    for (const QString &d : eightDetails)
        p << d;
    return integer(QStringLiteral("registDetailInfo"), p);
}

int SDKServicePortType::logout(const QString &serial, const QString &key) const
{
    return integer(QStringLiteral("logout"), {serial, key});
}

int SDKServicePortType::sendSMS(const QString &serial, const QString &key, const QStringList &mobiles,
                                const QString &content, int priority) const
{
    return integer(QStringLiteral("sendSMS"), {serial, key, mobiles, content, qint64(priority)});
}

int SDKServicePortType::sendScheduledSMS(const QString &serial, const QString &key, const QStringList &mobiles,
                                         const QString &content, const QString &sendTime) const
{
    return integer(QStringLiteral("sendScheduledSMS"), {serial, key, mobiles, content, sendTime});
}

double SDKServicePortType::getBalance(const QString &serial, const QString &key) const
{
    const auto value = Numbers::parse(call(QStringLiteral("getBalance"), {serial, key}));
    if (!value)
        throw soap::Error(QStringLiteral("getBalance: the result is no number"));
    return *value;
}

SDKServicePortType CreateSmsServiceProxy(bool useWsdl, const QString &address, SDKServicePortType *client)
{
    // Checked before any request goes out.
    const Settings s = Settings::read();
    if (!s.isSetUp())
        throw NotSetUp();
    QString wsdl, url;
    if (!s.configUrl.isEmpty()) {
        http::Options options;
        // Bounds the wait to 10 seconds and the page to 256 KB, since the built-in addresses can
        // serve instead.
        options.timeoutMs = 10000;
        options.maxBytes = 256 * 1024;
        const http::Response page = http::get(s.configUrl, options);
        if (page.ok) {
            const QString text = http::text(page);
            wsdl = http::textBetween(text, QStringLiteral("defWSDL"), QStringLiteral("defWSDL1")).trimmed();
            url = http::textBetween(text, QStringLiteral("defURL"), QStringLiteral("defURL1")).trimmed();
        }
    }
    // Each address falls back by itself: a page naming only the WSDL leaves the service address to
    // the built-in one. A failed page leaves both empty.
    if (wsdl.isEmpty())
        wsdl = s.builtInWsdlUrl();
    if (url.isEmpty())
        url = s.builtInServiceUrl();
    // A given address wins over both, and with useWsdl it is taken as the WSDL's.
    const QString at = !address.isEmpty() ? address : useWsdl ? wsdl : url;
    SDKServicePortType made(at, s.ns);
    if (useWsdl)
        made.useWsdl(at);
    // The whole object is overwritten, so nothing of its former setup remains; the caller gets a
    // copy besides.
    if (client) {
        *client = made;
        return *client;
    }
    return made;
}
