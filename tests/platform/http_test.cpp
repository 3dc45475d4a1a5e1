/*
 * Runs the HTTP client against local fake servers, plain and TLS, to pin down what a caller gets
 * back. A blocking get returns a response whose ok flag, status, body and error tell success from
 * failure, and http::text decodes the body. The async variant passes the same kind of response to
 * a callback bound to a receiver object. Options set the size limit, the time-out and the trusted
 * certificate file for a single call.
 */
#include "platform/http.h"
#include "support/events.h"
#include "support/httpserver.h"

#include <QObject>
#include <QStringEncoder>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <memory>

TEST(HttpTest, GetReadsTheAnswerAndItsText)
{
    FakeHttpServer server;
    QStringEncoder gbk("GBK");
    server.setAnswer(200, gbk.encode(QStringLiteral("今日特价")), "text/plain; charset=GBK");
    const http::Response r = http::get(server.url("/page"));
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(http::text(r), QStringLiteral("今日特价"));

    // The content type names no charset this time; only the meta tag inside the page does. The
    // decoded text still begins with that tag, so just its end is compared.
    server.setAnswer(200, QStringLiteral("<meta charset=\"utf-8\">新闻").toUtf8(), "text/html");
    EXPECT_TRUE(http::text(http::get(server.url())).endsWith(QStringLiteral("新闻")));
}

TEST(HttpTest, FailuresAreToldAndCarryNoBody)
{
    FakeHttpServer server;
    server.setAnswer(404, "not here");
    const http::Response missing = http::get(server.url());
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.status, 404);
    EXPECT_TRUE(missing.body.isEmpty());

    // An empty address, other schemes and plain nonsense must all come back as failed responses.
    for (const char *address : {"", "ftp://127.0.0.1/x", "file:///etc/passwd", "not an address"})
        EXPECT_FALSE(http::get(address).ok) << address;

    server.setAnswer(200, QByteArray(2000, 'x'));
    http::Options small;
    small.maxBytes = 1000;
    // 2000 bytes against a limit of 1000 fail the whole call; a shortened body is not passed off
    // as success.
    EXPECT_FALSE(http::get(server.url(), small).ok);

    server.setSilent(true);
    http::Options quick;
    quick.timeoutMs = 300;
    const http::Response silent = http::get(server.url(), quick);
    EXPECT_FALSE(silent.ok);
    EXPECT_FALSE(silent.error.isEmpty());
}

TEST(HttpTest, TheAsyncCallAnswersOnTheMainThreadOnlyWhileItsReceiverLives)
{
    FakeHttpServer server;
    server.setAnswer(200, "hello");
    QObject receiver;
    QByteArray body;
    bool onMainThread = false;
    http::getAsync(server.url(), &receiver, [&](const http::Response &r) {
        body = r.body;
        onMainThread = QThread::currentThread() == receiver.thread();
    });
    // The callback needs this thread's event loop, so the test waits with waitFor instead of
    // blocking.
    ASSERT_TRUE(waitFor([&] { return !body.isEmpty(); }));
    EXPECT_EQ(body, "hello");
    EXPECT_TRUE(onMainThread);

    // The answer to a receiver gone meanwhile is handed over and dropped.
    bool called = false;
    auto gone = std::make_unique<QObject>();
    http::getAsync(server.url(), gone.get(), [&](const http::Response &) { called = true; });
    // The receiver goes before this thread handles events again, so the callback cannot have run
    // yet.
    gone.reset();
    // The order matters: first the worker has to finish and post its answer, then settle() lets
    // the event loop process it. Checking earlier would pass merely because nothing had arrived.
    QThreadPool::globalInstance()->waitForDone();
    events::settle();
    // Two requests, one per async call, show that the second really went out and only its answer
    // was dropped.
    EXPECT_EQ(server.requests(), 2);
    EXPECT_FALSE(called);
}

TEST(HttpTest, AnHttpsAddressIsNeverLeftForPlainHttp)
{
    FakeHttpServer plain;
    plain.setAnswer(200, "news in the clear");
    FakeHttpServer secure(FakeHttpServer::Kind::Tls);
    http::Options trusting;
    // The fake TLS server's certificate is accepted only through this file, so each call meant to
    // succeed over https passes these options.
    trusting.caFile = FakeHttpServer::certificateFile();

    secure.setAnswer(200, "news");
    const http::Response direct = http::get(secure.url(), trusting);
    ASSERT_TRUE(direct.ok) << direct.error.toStdString();
    EXPECT_EQ(direct.body, "news");

    // https → http: refused before anything is asked of the plain server.
    secure.setRedirect(plain.url("/news"));
    const http::Response downgraded = http::get(secure.url(), trusting);
    EXPECT_FALSE(downgraded.ok);
    EXPECT_TRUE(downgraded.body.isEmpty());
    // A count of zero shows the redirect was refused before connecting, not after the plain answer
    // had been fetched.
    EXPECT_EQ(plain.requests(), 0);

    // Redirects that keep the protection, or start without it, are still followed.
    FakeHttpServer target(FakeHttpServer::Kind::Tls);
    target.setAnswer(200, "moved news");
    secure.setRedirect(target.url("/news"));
    EXPECT_EQ(http::get(secure.url(), trusting).body, "moved news");
    FakeHttpServer old;
    // Here the chain starts on plain http and moves up to https, the direction that stays allowed.
    old.setRedirect(target.url("/news"));
    EXPECT_EQ(http::get(old.url(), trusting).body, "moved news");

    // Without the test's authority the certificate is refused.
    EXPECT_FALSE(http::get(target.url()).ok);
}
