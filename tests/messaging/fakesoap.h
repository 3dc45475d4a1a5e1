// A fake of the SMS gateway's web service on 127.0.0.1: it reads each SOAP request whole,
// checks its envelope (UTF-8 text/xml, an empty SOAP action, the SOAP 1.1 envelope, the
// operation in the service's namespace, parameters in0, in1 … in order, arrays as <string>
// items) and answers with `out`, a fault, or a bare HTTP status.
#pragma once
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariant>
#include <functional>

class QTcpServer;

struct SoapCall {
    QString path;
    QString operation;
    QVariantList params;  // QString, or QStringList for an array
    QString problem;      // what is wrong with the request; empty when it is as it must be
};

struct SoapAnswer {
    int status = 200;
    QString out = QStringLiteral("1");
    bool fault = false;   // a SOAP fault, sent with status 500
};

class FakeSoapGateway {
public:
    explicit FakeSoapGateway(const QString &ns);
    ~FakeSoapGateway();

    // "http://127.0.0.1:port"
    QString address() const;
    // How each call is answered (default: out "1"); runs on the server's thread.
    void setAnswer(std::function<SoapAnswer(const SoapCall &)> answer);
    // Serves this body for a GET (the configuration page).
    void setPage(const QString &path, const QByteArray &body);
    QList<SoapCall> calls() const;
    int gets() const;

private:
    void serve(class QTcpSocket *socket);
    QByteArray respond(const QByteArray &head, const QByteArray &body);
    QString m_ns;
    QThread m_thread;
    QObject *m_context = nullptr;
    QTcpServer *m_server = nullptr;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    std::function<SoapAnswer(const SoapCall &)> m_answer;
    QString m_pagePath;
    QByteArray m_page;
    QList<SoapCall> m_calls;
    int m_gets = 0;
};

// Points [dx] of the program folder's filename.ini at the fake.
void useFakeGateway(const FakeSoapGateway &fake, const QString &ns, const QString &configUrl = QString());
