// Plain HTTP GET for pages the program reads from the web (the news line): a blocking call
// with a time-out, and the same call run on a worker thread with its answer handed back to
// the main thread. Below it, one exchange with every choice open (method, body, headers,
// client certificate, an extra certificate authority), for the payment providers.
#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class QObject;

namespace http {

struct Options {
    int timeoutMs = 10000;        // the whole call
    int connectTimeoutMs = 5000;  // reaching the server
    qint64 maxBytes = 4 * 1024 * 1024; // a longer answer is an error
    QString caFile;               // a certificate authority trusted besides the system's
};

struct Response {
    bool ok = false;      // transferred and answered with a 2xx status
    long status = 0;      // HTTP status, 0 when no answer came
    QByteArray body;
    QString contentType;
    QString error;        // why it failed (empty when ok)
};

// Fetches the address (http or https only; certificates and host names are verified, TLS 1.2
// or later). Redirects are followed, but an https address is never left for plain http.
// Blocks for at most the time-out: call it off the main thread.
Response get(const QString &url, const Options &options = {});

// Runs get() on a worker thread and calls `done` with the response on the main thread,
// unless `context` has been destroyed by then.
void getAsync(const QString &url, QObject *context, std::function<void(const Response &)> done,
              const Options &options = {});

// The body as text: the charset of the content type, else the page's own declaration,
// else UTF-8.
QString text(const Response &response);

// The part of a page between the first `startMarker` and the first `endMarker` (empty when
// either is missing or they leave nothing between them).
QString textBetween(const QString &text, const QString &startMarker, const QString &endMarker);

// ---- one exchange ---------------------------------------------------------------------

struct Request {
    QByteArray method = "GET"; // GET, POST, PUT or DELETE
    QString url;
    QByteArray body;           // sent with POST and PUT
    // Sent as given; a body goes without a content type unless one is named here.
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray userAgent;      // none when empty
    QByteArray accept;         // the library's own when empty
    bool httpsOnly = false;    // refuse a plain http address
    int connectTimeoutMs = 10000; // reaching the server, TLS handshake included
    int readTimeoutMs = 10000;    // nothing received for this long ends the call
    int totalTimeoutMs = 0;       // the whole call, connecting included (0: connect + 3 × read)
    qint64 maxBytes = 4 * 1024 * 1024;
    QString clientCertFile;    // PEM certificate and key presented to the server
    QString clientKeyFile;
    QString extraCaFile;       // a certificate authority trusted besides the system's
};

enum class Failure {
    None,           // an answer came (whatever its status)
    Refused,        // no connection: unknown host, refused, unreachable
    ConnectTimeout, // no connection within the connect time-out
    Tls,            // the TLS handshake failed (certificate not trusted, host mismatch …)
    Reset,          // the connection broke while sending or receiving
    Closed,         // the server closed the connection without a whole answer
    ReadTimeout,    // the answer did not come within the read time-out
    TooLong,        // the answer is longer than maxBytes
    Other,          // a bad address or any other failure
};

struct Reply {
    Failure failure = Failure::None;
    // Whether the request went out: a failure after this may follow a request the server
    // acted on.
    bool sent = false;
    long status = 0;
    QByteArray body;
    QString contentType;
    QString location;   // the Location of a redirect answer (redirects are never followed)
    QString error;      // why it failed (empty when an answer came)
};

// Runs one exchange; blocks for at most the time-outs. Certificates and host names are
// verified, TLS 1.2 or later.
Reply send(const Request &request);

}

