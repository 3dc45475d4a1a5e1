/*
 * Turns each SDK call into a SOAP request and the text that comes back into a code. Every call
 * begins with setUp(), which reads the settings again and throws before anything is sent when they
 * are incomplete. The serial and the key then go first in the parameter list; the order matters,
 * because soap::call names parameters by position. The answer passes through code(), except for
 * the balance, which is parsed as an amount. No state is kept here between calls.
 */
#include "platform/smsgateway.h"

#include "platform/numbers.h"
#include "platform/settings.h"

namespace {

const QString Section = QStringLiteral("dx");
const QString ServicePath = QStringLiteral("/sdkproxy1/service/SDKService");

// Trimming makes a value of blanks alone count as empty, so isSetUp() treats it as not filled in.
QString setting(const IniFile &ini, const char *key)
{
    return ini.readString(Section, QLatin1String(key)).trimmed();
}

// Blank pieces are dropped: "138, ,139," gives the two entries "138" and "139". Returning a
// QStringList makes the envelope carry an array and not one joined text.
QStringList numbers(const QString &joined)
{
    QStringList out;
    for (const QString &n : joined.split(QLatin1Char(',')))
        if (!n.trimmed().isEmpty())
            out << n.trimmed();
    return out;
}

// The SDK's calls go to the service at its built-in address.
smsgateway::Settings setUp()
{
    smsgateway::Settings settings = smsgateway::Settings::read();
    // Only the address, the key and the service namespace are required; the other settings may be
    // empty.
    if (!settings.isSetUp())
        throw smsgateway::NotSetUp();
    return settings;
}

QString call(const smsgateway::Settings &s, const QString &operation, const QList<soap::Value> &parameters)
{
    return soap::call(s.builtInServiceUrl(), s.ns, operation, parameters);
}

// An empty or non-integer answer throws, while every integer, negative ones included, goes back to
// the caller as the gateway's code.
int code(const smsgateway::Settings &s, const QString &operation, const QList<soap::Value> &parameters)
{
    bool ok = false;
    const int code = call(s, operation, parameters).trimmed().toInt(&ok);
    if (!ok)
        throw soap::Error(operation + QStringLiteral(": the result is no number"));
    return code;
}

}

smsgateway::Settings smsgateway::Settings::read()
{
    IniFile ini;
    Settings s;
    s.address = setting(ini, "SdkAddress");
    while (s.address.endsWith(QLatin1Char('/')))
        s.address.chop(1);
    s.configUrl = setting(ini, "SdkConfigUrl");
    s.ns = setting(ini, "SdkNamespace");
    s.typesNs = setting(ini, "SdkTypesNamespace");
    s.listenerNs = setting(ini, "SdkListenerNamespace");
    s.key = setting(ini, "SdkKey");
    return s;
}

QString smsgateway::Settings::builtInServiceUrl() const { return address + ServicePath; }

QString smsgateway::Settings::builtInWsdlUrl() const { return address + ServicePath + QStringLiteral("?wsdl"); }

smsgateway::NotSetUp::NotSetUp() : AppError(notSetUpText()) {}

QString smsgateway::notSetUpText()
{
    return QStringLiteral("短信网关尚未设置：请在 filename.ini 的 [dx] 节填写网关地址、命名空间和密钥。");
}

// ---- the SDK's five calls -------------------------------------------------------------------

int smsgateway::Register(const QString &serial, const QString &password, const QString &company, const QString &contact,
                         const QString &phone, const QString &mobile, const QString &email, const QString &phoneAgain,
                         const QString &address, const QString &postCode)
{
    const Settings s = setUp();
    const int registered = code(s, QStringLiteral("registEx"), {serial, s.key, password});
    // The details are sent only after the first request returned 1. A code other than 1 from the
    // whole call can therefore come from either step, and the second may fail with the first
    // already done.
    if (registered != 1)
        return registered;
    return code(s, QStringLiteral("registDetailInfo"),
                {serial, s.key, company, contact, phone, mobile, email, phoneAgain, address, postCode});
}

int smsgateway::UnRegister(const QString &serial)
{
    const Settings s = setUp();
    return code(s, QStringLiteral("logout"), {serial, s.key});
}

int smsgateway::SendSMS(const QString &serial, const QString &mobiles, const QString &content, const QString &priority)
{
    const Settings s = setUp();
    bool ok = false;
    // A priority that is no integer, such as an empty text, becomes 5; "3" stays 3. The qint64
    // selects the integer kind of soap::Value.
    const int level = priority.trimmed().toInt(&ok);
    return code(s, QStringLiteral("sendSMS"), {serial, s.key, numbers(mobiles), content, qint64(ok ? level : 5)});
}

int smsgateway::SendScheSMS(const QString &serial, const QString &mobiles, const QString &content, const QString &sendTime)
{
    const Settings s = setUp();
    return code(s, QStringLiteral("sendScheduledSMS"), {serial, s.key, numbers(mobiles), content, sendTime});
}

int smsgateway::GetBalance(const QString &serial, QString &balance)
{
    const Settings s = setUp();
    // The answer is an amount and not a code, so code() is not used, and success is reported as a
    // fixed 1. When parsing fails, the exception leaves `balance` untouched.
    const auto value = Numbers::parse(call(s, QStringLiteral("getBalance"), {serial, s.key}));
    if (!value)
        throw soap::Error(QStringLiteral("getBalance: the result is no number"));
    balance = Numbers::floatToText(*value);
    return 1;
}
