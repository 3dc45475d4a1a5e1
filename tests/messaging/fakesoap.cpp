/*
 * Runs a small HTTP server on the loopback address that stands in for a SOAP gateway in tests. The
 * server and its sockets live on a thread of their own, so a client that blocks the test's thread
 * still gets its answer. Each connection is buffered until one whole request is in, then answered
 * once and closed. A GET is matched against one stored page; any other method is parsed as a SOAP
 * 1.1 call, recorded with the first thing wrong in it, and answered by a function the test can
 * replace. That function, the page, the recorded calls and the GET count are shared between the
 * two threads under one mutex.
 */
#include "fakesoap.h"

#include "platform/settings.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QXmlStreamReader>

namespace {

const QString EnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

// Walks the body by element depth: Envelope is 1, Body 2, the operation 3 and its parameters 4.
// Departures from that shape don't stop the reading; they are noted in the call, so a test still
// sees the operation and parameters that could be read.
SoapCall readCall(const QString &ns, const QByteArray &body)
{
    SoapCall call;
    QXmlStreamReader r(body);
    // Keeps the first problem only, since later ones are often just consequences of it.
    const auto fail = [&](const QString &why) {
        if (call.problem.isEmpty())
            call.problem = why;
    };
    int depth = 0;
    int expected = 0;
    QStringList array;
    bool inArray = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            ++depth;
            const QString name = r.name().toString();
            const QString uri = r.namespaceUri().toString();
            if (depth == 1 && (name != QLatin1String("Envelope") || uri != EnvelopeNs))
                fail(QStringLiteral("no SOAP 1.1 envelope"));
            else if (depth == 2 && (name != QLatin1String("Body") || uri != EnvelopeNs))
                fail(QStringLiteral("no SOAP body"));
            else if (depth == 3) {
                call.operation = name;
                if (uri != ns)
                    fail(QStringLiteral("operation in namespace ") + uri);
            } else if (depth == 4) {
                // Parameters must come in order as in0, in1, in2: with in0 followed by in2, the
                // problem reads "parameter in2 where in1 belongs".
                if (name != QLatin1String("in") + QString::number(expected) || uri != ns)
                    fail(QStringLiteral("parameter ") + name + QStringLiteral(" where in") + QString::number(expected) + QStringLiteral(" belongs"));
                ++expected;
                inArray = false;
                array.clear();
                // A parameter is either text or an array of <string>.
                QString text;
                // Reads up to the parameter's own end tag. readElementText() consumes the end tag
                // of each array item, so the first end element seen here closes the parameter.
                while (!r.atEnd()) {
                    r.readNext();
                    if (r.isCharacters())
                        text += r.text();
                    else if (r.isStartElement()) {
                        inArray = true;
                        if (r.name() != QLatin1String("string") || r.namespaceUri() != ns)
                            fail(QStringLiteral("array item ") + r.name().toString());
                        array << r.readElementText();
                    } else if (r.isEndElement())
                        break;
                }
                // The inner loop has already taken the parameter's end tag, so the outer branch
                // that lowers the depth never sees it.
                --depth;
                // One item is enough to make the parameter a list, and text around the items is
                // dropped. An element with no content gives an empty text, not an empty list.
                if (inArray)
                    call.params << array;
                else
                    call.params << text;
            }
        } else if (r.isEndElement()) {
            --depth;
        }
    }
    if (r.hasError())
        fail(QStringLiteral("not well-formed: ") + r.errorString());
    return call;
}

QByteArray envelope(const QString &inner)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap:Envelope xmlns:soap=\"") + EnvelopeNs +
            QStringLiteral("\"><soap:Body>") + inner + QStringLiteral("</soap:Body></soap:Envelope>"))
        .toUtf8();
}

}

FakeSoapGateway::FakeSoapGateway(const QString &ns) : m_ns(ns)
{
    m_answer = [](const SoapCall &) { return SoapAnswer{}; };
    m_context = new QObject;
    // The context object has its affinity in the thread, so functions invoked through it run
    // there.
    m_context->moveToThread(&m_thread);
    m_thread.start();
    // Blocks until the server listens, so address() has its port as soon as the constructor
    // returns. Port 0 lets the system choose a free one.
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            m_server = new QTcpServer;
            m_server->listen(QHostAddress::LocalHost, 0);
            m_port = m_server->serverPort();
            QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] {
                while (QTcpSocket *s = m_server->nextPendingConnection())
                    serve(s);
            });
        },
        Qt::BlockingQueuedConnection);
}

FakeSoapGateway::~FakeSoapGateway()
{
    // The server must be deleted in the thread it lives in, while that thread's event loop still
    // runs; only then is the loop ended and waited for.
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            delete m_server;
            delete m_context;
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QString FakeSoapGateway::address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

void FakeSoapGateway::setAnswer(std::function<SoapAnswer(const SoapCall &)> answer)
{
    QMutexLocker lock(&m_mutex);
    m_answer = std::move(answer);
}

// Holds one page at a time: a second call replaces the first. The path must equal the request's
// target exactly, query included.
void FakeSoapGateway::setPage(const QString &path, const QByteArray &body)
{
    QMutexLocker lock(&m_mutex);
    m_pagePath = path;
    m_page = body;
}

QList<SoapCall> FakeSoapGateway::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

int FakeSoapGateway::gets() const
{
    QMutexLocker lock(&m_mutex);
    return m_gets;
}

void FakeSoapGateway::serve(QTcpSocket *socket)
{
    // Shared by every readyRead of this socket, as a request may arrive in pieces. With a 120-byte
    // head and a Content-Length of 300, nothing is answered before 120 + 4 + 300 = 424 bytes are
    // in.
    auto received = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
        received->append(socket->readAll());
        const qsizetype end = received->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = received->left(end);
        qsizetype length = 0;
        for (const QByteArray &line : head.split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        if (received->size() < end + 4 + length)
            return;
        socket->write(respond(head, received->mid(end + 4, length)));
        // Closes only after the pending bytes of the answer are written.
        socket->disconnectFromHost();
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

QByteArray FakeSoapGateway::respond(const QByteArray &head, const QByteArray &body)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    QMutexLocker lock(&m_mutex);
    const auto reply = [](int status, const QByteArray &type, const QByteArray &content) -> QByteArray {
        return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: " + type +
               "\r\nContent-Length: " + QByteArray::number(content.size()) + "\r\nConnection: close\r\n\r\n" + content;
    };
    // Counted even when the answer is 404, so gets() tells how often anything was fetched.
    if (first.value(0) == "GET") {
        ++m_gets;
        if (QString::fromUtf8(first.value(1)) == m_pagePath)
            return reply(200, "text/html; charset=utf-8", m_page);
        return reply(404, "text/plain", "not found");
    }
    SoapCall call = readCall(m_ns, body);
    call.path = QString::fromUtf8(first.value(1));
    QByteArray type, action;
    for (const QByteArray &line : lines) {
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = line.left(colon).trimmed().toLower();
        if (name == "content-type")
            type = line.mid(colon + 1).trimmed();
        else if (name == "soapaction")
            action = line.mid(colon + 1).trimmed();
    }
    // The header checks yield to a problem already found in the body.
    if (call.problem.isEmpty() && type.toLower() != "text/xml; charset=utf-8")
        call.problem = QStringLiteral("content type ") + QString::fromUtf8(type);
    if (call.problem.isEmpty() && action != "\"\"")
        call.problem = QStringLiteral("SOAP action ") + QString::fromUtf8(action);
    // Recorded before the answer is made, so calls answered with a fault or another status are in
    // calls() too. The answer function runs with the mutex held.
    m_calls << call;
    const SoapAnswer a = m_answer(call);
    if (a.fault)
        return reply(500, "text/xml; charset=utf-8",
                     envelope(QStringLiteral("<soap:Fault><faultcode>soap:Server</faultcode><faultstring>") + a.out +
                              QStringLiteral("</faultstring></soap:Fault>")));
    if (a.status != 200)
        return reply(a.status, "text/plain", "no");
    return reply(200, "text/xml; charset=utf-8",
                 envelope(QStringLiteral("<ns1:") + call.operation + QStringLiteral("Response xmlns:ns1=\"") + m_ns +
                          QStringLiteral("\"><ns1:out>") + a.out.toHtmlEscaped() + QStringLiteral("</ns1:out></ns1:") +
                          call.operation + QStringLiteral("Response>")));
}

// Pass the namespace the gateway was built with: a call in another one is recorded with a problem.
void useFakeGateway(const FakeSoapGateway &fake, const QString &ns, const QString &configUrl)
{
    IniFile ini;
    ini.writeString(QStringLiteral("dx"), QStringLiteral("SdkAddress"), fake.address());
    ini.writeString(QStringLiteral("dx"), QStringLiteral("SdkNamespace"), ns);
    ini.writeString(QStringLiteral("dx"), QStringLiteral("SdkKey"), QStringLiteral("test-key"));
    ini.writeString(QStringLiteral("dx"), QStringLiteral("SdkConfigUrl"), configUrl);
    ini.sync();
}
