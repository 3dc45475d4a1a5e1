/*
 * Serves HTTP over TLS on a free local port from a thread of its own, passes a complete request to
 * the handler and sends back, delays or drops the answer as the handler says. The constructor
 * returns once the server listens, so the port can be read right away. The handler runs on the
 * server's thread, and state it shares with a test needs its own lock, as the two counters here
 * have theirs. The destructor deletes the server on that thread and then ends it.
 */
#include "tlsserver.h"

#include "pki.h"

#include <QFile>
#include <QMutex>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QThread>
#include <QTimer>

struct TlsServer::Impl {
    QThread thread;
    QObject *context = nullptr;
    QSslServer *server = nullptr;
    quint16 port = 0;
    Handler handler;
    mutable QMutex mutex;
    int connections = 0;
    int cutTrickles = 0;

    void serve(QSslSocket *socket)
    {
        // A request may arrive in several pieces. The buffer is shared by the calls for this
        // socket, which return until the headers and the whole body are there.
        auto received = std::make_shared<QByteArray>();
        auto handle = [this, socket, received] {
            received->append(socket->readAll());
            const qsizetype end = received->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            FakeRequest r;
            const QList<QByteArray> lines = received->left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            r.method = first.value(0);
            r.target = first.value(1);
            const qsizetype q = r.target.indexOf('?');
            r.path = q < 0 ? r.target : r.target.left(q);
            r.query = q < 0 ? QByteArray() : r.target.mid(q + 1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                // Names are stored in lower case so that the lookup of content-length works
                // however the client writes it. Trimming also removes the carriage return left by
                // the split at line feeds.
                if (colon > 0)
                    r.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            const qsizetype length = r.headers.value("content-length", "0").toLongLong();
            // The 4 is the blank line's \r\n\r\n. With headers ending at 100 and a length of 20,
            // the request is complete at 124 bytes.
            if (received->size() < end + 4 + length)
                return;
            r.body = received->mid(end + 4, length);
            const QSslCertificate peer = socket->peerCertificate();
            // The subject is passed on when the issuer's common name is that of the test
            // authority. Otherwise the field stays as it was, as it does for a client without a
            // certificate.
            if (!peer.isNull() && peer.issuerInfo(QSslCertificate::CommonName).value(0) == Pki::authorityName())
                r.clientCertSubject = peer.subjectInfo(QSslCertificate::CommonName).value(0);
            received->clear();
            const FakeAnswer a = handler(r);
            // The connection stays open with nothing sent, so the client has to run into its own
            // timeout.
            if (a.mode == FakeAnswer::Silent)
                return;
            if (a.mode == FakeAnswer::Reset) {
                // The handler has done its work by now, so the client loses the answer to a
                // request that took effect.
                socket->abort();
                return;
            }
            QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\nContent-Type: " + a.contentType +
                             "\r\nContent-Length: " + QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n";
            if (!a.location.isEmpty())
                out += "Location: " + a.location + "\r\n";
            // Sends one byte for each timer beat, so an answer of 200 bytes at 10 ms takes about
            // two seconds. This keeps data coming while the whole answer is late.
            if (a.mode == FakeAnswer::Trickle) {
                auto rest = std::make_shared<QByteArray>(out + "\r\n" + a.body);
                auto *timer = new QTimer(socket);
                QObject::connect(socket, &QSslSocket::disconnected, socket, [this, rest] {
                    // Bytes left over mean that the client hung up early. After a full answer the
                    // rest is empty and nothing is counted.
                    if (!rest->isEmpty()) {
                        QMutexLocker lock(&mutex);
                        ++cutTrickles;
                    }
                });
                QObject::connect(timer, &QTimer::timeout, socket, [socket, rest, timer] {
                    if (rest->isEmpty()) {
                        timer->stop();
                        socket->disconnectFromHost();
                        return;
                    }
                    socket->write(rest->left(1));
                    rest->remove(0, 1);
                });
                timer->start(a.trickleMs);
                return;
            }
            socket->write(out + "\r\n" + a.body);
            socket->disconnectFromHost();
        };
        QObject::connect(socket, &QSslSocket::readyRead, socket, handle);
        QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        // Data that came in before readyRead was connected gives no further signal, so it is
        // handled here.
        if (socket->bytesAvailable() > 0)
            handle();
    }
};

TlsServer::TlsServer(const QString &certFile, const QString &keyFile, Handler handler) : d(std::make_unique<Impl>())
{
    d->handler = std::move(handler);
    d->context = new QObject;
    // Calls invoked on this object run on the server's thread, so the server and its sockets are
    // made there and get their events there.
    d->context->moveToThread(&d->thread);
    d->thread.start();
    QMetaObject::invokeMethod(
        d->context,
        [this, certFile, keyFile] {
            QSslConfiguration config = QSslConfiguration::defaultConfiguration();
            config.setLocalCertificateChain(QSslCertificate::fromPath(certFile));
            QFile key(keyFile);
            key.open(QIODevice::ReadOnly);
            config.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
            config.setCaCertificates(QSslCertificate::fromPath(Pki::authorityCert()));
            // Asks the client for a certificate but lets the handshake go on without one, so the
            // same server can take requests with and without it.
            config.setPeerVerifyMode(QSslSocket::QueryPeer);
            d->server = new QSslServer;
            d->server->setSslConfiguration(config);
            // Port 0 lets the system choose a free port, so servers running side by side do not
            // collide.
            d->server->listen(QHostAddress::LocalHost, 0);
            d->port = d->server->serverPort();
            QObject::connect(d->server, &QSslServer::pendingConnectionAvailable, d->server, [this] {
                // One signal may stand for several waiting connections, so they are taken until
                // none is left.
                while (QTcpServer *s = d->server) {
                    auto *socket = qobject_cast<QSslSocket *>(s->nextPendingConnection());
                    if (!socket)
                        break;
                    {
                        QMutexLocker lock(&d->mutex);
                        ++d->connections;
                    }
                    d->serve(socket);
                }
            });
        },
        Qt::BlockingQueuedConnection);
}

TlsServer::~TlsServer()
{
    // The objects are deleted on the thread they belong to, while its event loop still runs.
    // Quitting first would leave this blocking call waiting for good.
    QMetaObject::invokeMethod(
        d->context,
        [this] {
            delete d->server;
            delete d->context;
        },
        Qt::BlockingQueuedConnection);
    d->thread.quit();
    // A QThread must not be destroyed while it runs, so its end is awaited before the members go.
    d->thread.wait();
}

quint16 TlsServer::port() const { return d->port; }

QString TlsServer::hostPort() const { return QStringLiteral("127.0.0.1:%1").arg(d->port); }

int TlsServer::connections() const
{
    QMutexLocker lock(&d->mutex);
    return d->connections;
}

int TlsServer::cutTrickles() const
{
    QMutexLocker lock(&d->mutex);
    return d->cutTrickles;
}
