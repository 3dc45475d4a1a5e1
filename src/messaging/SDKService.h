// The SMS gateway's web service SDKService: the client of its port type and the factory that
// finds the service's addresses on the gateway's configuration page.
#pragma once
#include "platform/smsgateway.h"

#include <QString>
#include <QStringList>

// The client of the service's port type SDKServicePortType: every call throws soap::Error
// when no result comes back (no connection, a status other than 2xx, a fault).
class SDKServicePortType {
public:
    SDKServicePortType() = default;
    SDKServicePortType(const QString &url, const QString &ns) : m_url(url), m_ns(ns) {}

    QString url() const { return m_url; }             // where the calls are posted
    QString wsdlLocation() const { return m_wsdl; }    // set when built from the WSDL
    QString service() const { return m_service; }
    QString port() const { return m_port; }
    void useWsdl(const QString &wsdl);

    int registEx(const QString &serial, const QString &key, const QString &password) const;
    int registDetailInfo(const QString &serial, const QString &key, const QStringList &eightDetails) const;
    int logout(const QString &serial, const QString &key) const;
    int sendSMS(const QString &serial, const QString &key, const QStringList &mobiles, const QString &content,
                int priority) const;
    int sendScheduledSMS(const QString &serial, const QString &key, const QStringList &mobiles, const QString &content,
                         const QString &sendTime) const;
    double getBalance(const QString &serial, const QString &key) const;

private:
    QString call(const QString &operation, const QList<soap::Value> &parameters) const;
    int integer(const QString &operation, const QList<soap::Value> &parameters) const;
    QString m_url, m_ns, m_wsdl, m_service, m_port;
};

// Builds the service's client: the addresses come from the configuration page when it names
// them (the text between "defWSDL" and "defWSDL1", and between "defURL" and "defURL1"), else
// the gateway's built-in ones; an empty `address` becomes the WSDL address when `useWsdl` is
// set, else the service address. A failing page is ignored. `client`, when given, is
// set up and returned. Throws NotSetUp when the gateway is not set up.
SDKServicePortType CreateSmsServiceProxy(bool useWsdl, const QString &address = QString(),
                                         SDKServicePortType *client = nullptr);
