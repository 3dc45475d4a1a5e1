#include "support/httpserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <functional>

struct FakeHttpServer::Impl {
    QThread thread;
    QObject *context = nullptr;   // lives on `thread`, as does the server
    QTcpServer *server = nullptr;
    quint16 port = 0;
    mutable QMutex mutex;
    int status = 200;
    QByteArray body;
    QByteArray contentType = "text/html; charset=utf-8";
    bool silent = false;
    int requests = 0;

    void serve(QTcpSocket *socket)
    {
        auto received = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
            received->append(socket->readAll());
            if (!received->contains("\r\n\r\n"))
                return;
            QMutexLocker lock(&mutex);
            ++requests;
            if (silent)
                return;
            QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: " + contentType +
                                "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
            socket->write(answer);
            socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
};

FakeHttpServer::FakeHttpServer() : d(std::make_unique<Impl>())
{
    d->context = new QObject;
    d->context->moveToThread(&d->thread);
    d->thread.start();
    QMetaObject::invokeMethod(
        d->context,
        [this] {
            d->server = new QTcpServer;
            d->server->listen(QHostAddress::LocalHost, 0);
            d->port = d->server->serverPort();
            QObject::connect(d->server, &QTcpServer::newConnection, d->server, [this] {
                while (QTcpSocket *s = d->server->nextPendingConnection())
                    d->serve(s);
            });
        },
        Qt::BlockingQueuedConnection);
}

FakeHttpServer::~FakeHttpServer()
{
    QMetaObject::invokeMethod(
        d->context,
        [this] {
            delete d->server;
            delete d->context;
        },
        Qt::BlockingQueuedConnection);
    d->thread.quit();
    d->thread.wait();
}

QString FakeHttpServer::url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(d->port).arg(path); }

void FakeHttpServer::setAnswer(int status, const QByteArray &body, const QByteArray &contentType)
{
    QMutexLocker lock(&d->mutex);
    d->status = status;
    d->body = body;
    d->contentType = contentType;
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
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}
