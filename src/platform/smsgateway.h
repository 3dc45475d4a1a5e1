// The SMS gateway: the five calls of its SDK (Register, UnRegister, SendSMS, SendScheSMS,
// GetBalance) with their arguments and return codes, spoken as SOAP to the gateway's web
// service SDKService at its built-in address.
// The gateway's addresses, namespaces and web-service key are the shop's settings in
// section [dx] of filename.ini; none of them lives in the program.
#pragma once
#include "platform/errors.h"
#include "platform/soap.h"

#include <QString>
#include <QStringList>

namespace smsgateway {

// Section [dx] of filename.ini.
struct Settings {
    QString address;      // SdkAddress: the gateway's base address, "http://host:port"
    QString configUrl;    // SdkConfigUrl: the configuration page (empty: none is read)
    QString ns;           // SdkNamespace: the service's namespace (its ArrayOfString too)
    QString typesNs;      // SdkTypesNamespace: the namespace of its report and message types
    QString listenerNs;   // SdkListenerNamespace: the namespace of its listener type
    QString key;          // SdkKey: the web-service key the account's calls carry
    bool isSetUp() const { return !address.isEmpty() && !key.isEmpty() && !ns.isEmpty(); }
    static Settings read();
    // The service's own addresses on the gateway.
    QString builtInServiceUrl() const;
    QString builtInWsdlUrl() const;
};

// A call made while the gateway is not set up: nothing was sent.
class NotSetUp : public AppError {
public:
    NotSetUp();
};

// The text a window shows for NotSetUp.
QString notSetUpText();

// ---- the SDK's five calls -------------------------------------------------------------------
// Each returns the gateway's code (1 success). They throw NotSetUp before sending anything
// when the gateway is not set up, and soap::Error when no code came back.

int Register(const QString &serial, const QString &password, const QString &company, const QString &contact,
             const QString &phone, const QString &mobile, const QString &email, const QString &phoneAgain,
             const QString &address, const QString &postCode);
int UnRegister(const QString &serial);
// `mobiles` joined by ","; `content` as sent (the signature included).
int SendSMS(const QString &serial, const QString &mobiles, const QString &content, const QString &priority);
// `sendTime` as 14 digits yyyyMMddHHmmss.
int SendScheSMS(const QString &serial, const QString &mobiles, const QString &content, const QString &sendTime);
// On 1, `balance` holds the balance as text.
int GetBalance(const QString &serial, QString &balance);

}
