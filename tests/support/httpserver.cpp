/*
 * Serves one configurable HTTP answer over plain TCP or TLS from a server that lives on its own
 * thread. The constructor starts the thread, creates the server there and blocks until the port is
 * known; the destructor deletes the server there before stopping the thread. The setters, called
 * from the test's thread, and the answering code share their fields under one mutex, so a change
 * holds from the next request answered. TLS servers share one certificate, made on first use.
 * Apart from these, waitFor turns the caller's event loop until a condition holds.
 */
#include "support/httpserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace {

struct Credentials {
    QByteArray certificate, key;
    QString certificateFile;
};

QByteArray bioText(BIO *bio)
{
    // The pointer leads into the BIO's own memory; QByteArray copies the bytes, so the caller may
    // free the BIO afterwards.
    char *data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    return QByteArray(data, int(n));
}

// A self-signed certificate for 127.0.0.1, valid from yesterday for a year, made once per
// test program (so no fixed date can make it expire).
const Credentials &credentials()
{
    // The first call may come from a server's thread or the test's; the language lets one caller
    // build the static while others wait.
    static const Credentials made = [] {
        Credentials c;
        EVP_PKEY *key = EVP_EC_gen("P-256");
        X509 *x = X509_new();
        // The version field counts from zero, so 2 means X.509 version 3, which extensions need.
        X509_set_version(x, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
        X509_gmtime_adj(X509_getm_notBefore(x), -86400);
        X509_gmtime_adj(X509_getm_notAfter(x), 86400L * 365);
        X509_set_pubkey(x, key);
        X509_NAME *name = X509_get_subject_name(x);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(x, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
        // Clients match the address they connect to against the alternative name, so it has to be
        // the IP that url() uses.
        for (const auto &[nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
            X509_add_ext(x, ext, -1);
            X509_EXTENSION_free(ext);
        }
        // The signature covers the fields and extensions set above; changing one after this would
        // make it invalid.
        X509_sign(x, key, EVP_sha256());
        BIO *cert = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(cert, x);
        c.certificate = bioText(cert);
        BIO *pkey = BIO_new(BIO_s_mem());
        PEM_write_bio_PrivateKey(pkey, key, nullptr, nullptr, 0, nullptr, nullptr);
        c.key = bioText(pkey);
        BIO_free(cert);
        BIO_free(pkey);
        X509_free(x);
        EVP_PKEY_free(key);

        // Static, so the folder and its PEM file last until the program exits; a plain local would
        // delete them on return.
        static QTemporaryDir folder;
        c.certificateFile = folder.filePath(QStringLiteral("fake-server.pem"));
        QFile f(c.certificateFile);
        if (f.open(QIODevice::WriteOnly))
            f.write(c.certificate);
        return c;
    }();
    return made;
}

}

struct FakeHttpServer::Impl {
    Kind kind = Kind::Plain;
    QThread thread;
    QObject *context = nullptr;   // lives on `thread`, as does the server
    QTcpServer *server = nullptr;
    quint16 port = 0;
    // Guards the answer fields and the request count. The port is set before the constructor
    // returns and is then read without the lock.
    mutable QMutex mutex;
    int status = 200;
    QByteArray body;
    QByteArray contentType = "text/html; charset=utf-8";
    bool silent = false;
    QByteArray location;
    int requests = 0;

    void serve(QTcpSocket *socket)
    {
        // A request can arrive in pieces, so they are gathered here; the lambda's shared pointer
        // keeps the buffer as long as the connection to the signal.
        auto received = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
            received->append(socket->readAll());
            if (!received->contains("\r\n\r\n"))
                return;
            QMutexLocker lock(&mutex);
            // Counted before the silent check, so requests() includes those left without an
            // answer.
            ++requests;
            if (silent)
                return;
            const QByteArray redirect = location.isEmpty() ? QByteArray() : "Location: " + location + "\r\n";
            QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: " + contentType +
                                "\r\n" + redirect + "Content-Length: " + QByteArray::number(body.size()) +
                                "\r\nConnection: close\r\n\r\n" + body;
            socket->write(answer);
            // Closes only after the pending bytes are written, so the answer is not cut short.
            socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
};

FakeHttpServer::FakeHttpServer(Kind kind) : d(std::make_unique<Impl>())
{
    d->kind = kind;
    d->context = new QObject;
    d->context->moveToThread(&d->thread);
    d->thread.start();
    // Runs on the server's thread, which gives the server and its sockets that thread's event
    // loop. Blocking makes url() valid as soon as the constructor returns.
    QMetaObject::invokeMethod(
        d->context,
        [this] {
            if (d->kind == Kind::Tls) {
                auto *tls = new QSslServer;
                QSslConfiguration config = QSslConfiguration::defaultConfiguration();
                config.setLocalCertificate(QSslCertificate(credentials().certificate));
                config.setPrivateKey(QSslKey(credentials().key, QSsl::Ec));
                config.setPeerVerifyMode(QSslSocket::VerifyNone);
                tls->setSslConfiguration(config);
                d->server = tls;
            } else {
                d->server = new QTcpServer;
            }
            // Port 0 lets the system pick a free one, so several servers can run side by side.
            d->server->listen(QHostAddress::LocalHost, 0);
            d->port = d->server->serverPort();
            // A TLS connection is pending once its handshake is done.
            auto drain = [this] {
                while (QTcpSocket *s = d->server->nextPendingConnection())
                    d->serve(s);
            };
            QObject::connect(d->server, &QTcpServer::newConnection, d->server, drain);
            QObject::connect(d->server, &QTcpServer::pendingConnectionAvailable, d->server, drain);
        },
        Qt::BlockingQueuedConnection);
}

FakeHttpServer::~FakeHttpServer()
{
    QMetaObject::invokeMethod(
        d->context,
        [this] {
            // Accepted sockets are children of the server and go with it, on the thread they
            // belong to. This needs the event loop, so it comes before quit().
            delete d->server;
            delete d->context;
        },
        Qt::BlockingQueuedConnection);
    d->thread.quit();
    // Destroying a QThread that still runs aborts the program, so its end is awaited.
    d->thread.wait();
}

QString FakeHttpServer::url(const QString &path) const
{
    const QString scheme = d->kind == Kind::Tls ? QStringLiteral("https") : QStringLiteral("http");
    return QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(d->port).arg(path);
}

QString FakeHttpServer::certificateFile() { return credentials().certificateFile; }

// A redirect and an answer replace each other: this sets 302 with an empty body, and setAnswer
// clears the location again.
void FakeHttpServer::setRedirect(const QString &location)
{
    QMutexLocker lock(&d->mutex);
    d->status = 302;
    d->body.clear();
    d->location = location.toUtf8();
}

void FakeHttpServer::setAnswer(int status, const QByteArray &body, const QByteArray &contentType)
{
    QMutexLocker lock(&d->mutex);
    d->status = status;
    d->body = body;
    d->contentType = contentType;
    d->location.clear();
}

void FakeHttpServer::setSilent(bool silent)
{
    QMutexLocker lock(&d->mutex);
    d->silent = silent;
}

int FakeHttpServer::requests() const
{
    QMutexLocker lock(&d->mutex);
    return d->requests;
}

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds returns true even with a
    // timeout of 0.
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}
