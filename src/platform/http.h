// Plain HTTP GET for pages the program reads from the web (the news line): a blocking call
// with a time-out, and the same call run on a worker thread with its answer handed back to
// the main thread.
#pragma once
#include <QByteArray>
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

}
