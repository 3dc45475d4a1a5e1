// An HTTPS server on 127.0.0.1 for the payment tests, on its own thread so that the blocking
// calls of the code under test reach it. Its certificates are made at test time by the
// openssl tool (see pki.h). It asks for a client certificate without requiring one, so a
// handler can tell whether the caller presented it.
#pragma once
#include <QByteArray>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>

struct FakeRequest {
    QByteArray method;
    QByteArray target; // path and query as sent
    QByteArray path;
    QByteArray query;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    QString clientCertSubject; // CN of the client certificate presented, signed by the test authority
};

struct FakeAnswer {
    // Trickle: the answer goes out one byte every trickleMs.
    enum Mode { Reply, Reset, Silent, Trickle };
    Mode mode = Reply;
    int trickleMs = 1000;
    int status = 200;
    QByteArray body;
    QByteArray contentType = "text/plain; charset=utf-8";
    QByteArray location;
};

class TlsServer {
public:
    using Handler = std::function<FakeAnswer(const FakeRequest &)>;
    // certFile/keyFile: the server's certificate (for 127.0.0.1) and key.
    TlsServer(const QString &certFile, const QString &keyFile, Handler handler);
    ~TlsServer();

    quint16 port() const;
    QString hostPort() const; // "127.0.0.1:port"
    int connections() const;
    // Trickled answers whose caller went away before the last byte.
    int cutTrickles() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
