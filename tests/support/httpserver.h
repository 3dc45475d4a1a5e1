// A web server on 127.0.0.1 for the tests, running on its own thread so that blocking
// calls from the test's thread reach it too. Every request gets the same answer. With TLS
// it serves https under a certificate made for the run (trusted through certificateFile()).
#pragma once
#include "support/events.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class FakeHttpServer {
public:
    enum class Kind { Plain, Tls };
    explicit FakeHttpServer(Kind kind = Kind::Plain);
    ~FakeHttpServer();

    // The PEM file of the certificate the TLS servers use, to be trusted by the client.
    static QString certificateFile();

    // The address of a path on this server.
    QString url(const QString &path = QStringLiteral("/")) const;
    void setAnswer(int status, const QByteArray &body, const QByteArray &contentType = "text/html; charset=utf-8");
    // Answers every request with a redirect to `location`.
    void setRedirect(const QString &location);
    // Takes requests and never answers them.
    void setSilent(bool silent);
    int requests() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Runs the event loop until `done` holds or the time is up (by default only when it never
// comes: what a server on its own thread or a worker thread does comes in its own time);
// returns whether it holds.
bool waitFor(const std::function<bool()> &done, int timeoutMs = events::PatienceMs);
