/*
 * Makes HTTP calls through libcurl in two ways that share the start-up, the body collector and the
 * authority loader. get follows redirects and turns a status outside 2xx into an error, while send
 * makes a single exchange, accepts whatever status comes and sorts transport failures into
 * Failure. Both block in curl_easy_perform, which calls back into this code with pointers to the
 * caller's locals and arguments, so these must live until it returns. getAsync moves get to a pool
 * thread and posts the response to the application's thread; text and textBetween then work on
 * what was fetched.
 */
#include "platform/http.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QStringDecoder>
#include <QThreadPool>
#include <QUrl>
#include <chrono>
#include <curl/curl.h>
#include <mutex>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace {

// curl_global_init has to finish before any handle is made; call_once makes pool threads that
// arrive together wait for the one call.
void initialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Where collect puts the answer. body points into the Response or Reply being built, and tooLong
// records that the limit, not some other write error, ended the transfer.
struct Sink {
    QByteArray *body;
    qint64 limit;
    bool tooLong = false;
};

// Adds a certificate authority from a PEM file to the store the library has already filled
// with the system's.
CURLcode loadAuthority(void *sslContext, const QString &file)
{
    // The cast holds only for a libcurl built on OpenSSL. The store stays owned by the context, so
    // nothing is released here; a file that cannot be loaded fails the connection, which failureOf
    // reports as Tls.
    X509_STORE *store = SSL_CTX_get_cert_store(static_cast<SSL_CTX *>(sslContext));
    return X509_STORE_load_file(store, QFile::encodeName(file).constData()) == 1 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

// The user pointer is untyped: this callback must be paired with an Options pointer, and
// addAuthority with a Request pointer.
CURLcode addOptionsAuthority(CURL *, void *sslContext, void *user)
{
    return loadAuthority(sslContext, static_cast<const http::Options *>(user)->caFile);
}

// libcurl calls this once per piece of the answer. A piece that would pass the limit is refused
// whole: with a limit of 10 and 8 bytes held, 2 more are accepted and 3 more end the transfer.
size_t collect(char *data, size_t size, size_t count, void *user)
{
    auto *sink = static_cast<Sink *>(user);
    const size_t n = size * count;
    if (sink->body->size() + qint64(n) > sink->limit) {
        sink->tooLong = true;
        return 0; // ends the transfer with a write error
    }
    sink->body->append(data, qsizetype(n));
    return n;
}

}

http::Response http::get(const QString &url, const Options &options)
{
    Response r;
    // Strict parsing makes a malformed address invalid instead of quietly repairing it, so it is
    // refused below before libcurl is touched.
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        r.error = QStringLiteral("not an http or https address: %1").arg(url);
        return r;
    }
    initialiseOnce();
    CURL *curl = curl_easy_init();
    if (!curl) {
        r.error = QStringLiteral("the HTTP library could not start");
        return r;
    }
    const QByteArray address = parsed.toEncoded();
    Sink sink{&r.body, options.maxBytes};
    char errorText[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // What was asked for over https is never fetched in the clear, wherever a redirect points.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, scheme == QLatin1String("https") ? "https" : "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    // Keeps libcurl from using signals for its time-outs, which act on the whole process and do
    // not suit calls made from pool threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(options.timeoutMs));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(options.connectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    if (!options.caFile.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, addOptionsAuthority);
        // Only the pointer is kept; options outlives the handle because this function cleans up
        // before it returns.
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &options);
#if LIBCURL_VERSION_NUM >= 0x075700
        // Turns off reuse of a cached authority store, so the extra authority is added to a store
        // made for this connection and not to one that other connections share. The option exists
        // from 7.87.0, which is what 0x075700 encodes.
        curl_easy_setopt(curl, CURLOPT_CA_CACHE_TIMEOUT, 0L);
#endif
    }
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode code = curl_easy_perform(curl);
    // Stays 0 when no answer came.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    char *type = nullptr;
    // The string belongs to the handle, so it is copied before the clean-up.
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
        r.contentType = QString::fromLatin1(type);
    curl_easy_cleanup(curl);

    // Tested before the result code, because hitting the limit also shows up there as a plain
    // write error with a less useful text.
    if (sink.tooLong)
        r.error = QStringLiteral("the answer is longer than %1 bytes").arg(options.maxBytes);
    else if (code != CURLE_OK)
        r.error = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code));
    else if (r.status < 200 || r.status > 299)
        r.error = QStringLiteral("HTTP status %1").arg(r.status);
    // Success is defined by the absence of an error text, so each failure above has to set one.
    // The body is then dropped, so an error page or a partial answer never reaches the caller as
    // content, though status and content type remain.
    r.ok = r.error.isEmpty();
    if (!r.ok)
        r.body.clear();
    return r;
}

void http::getAsync(const QString &url, QObject *context, std::function<void(const Response &)> done, const Options &options)
{
    // Becomes null when the context is destroyed. It is tested inside the posted call, on the
    // application's thread, so a context living on that thread cannot vanish between the test and
    // done.
    QPointer<QObject> target(context);
    // The global pool is waited for when the application object goes, so the answer is
    // always posted to a living application.
    QThreadPool::globalInstance()->start([url, options, target, done = std::move(done)]() mutable {
        // url and options are captured by value, since the caller's own, often a default
        // temporary, may be gone by the time a pool thread starts.
        Response r = get(url, options);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [target, done = std::move(done), r = std::move(r)] {
                if (target)
                    done(r);
            },
            Qt::QueuedConnection);
    });
}

QString http::text(const Response &response)
{
    const QString type = response.contentType;
    // Traced for text/html; charset="gb2312"; a=b: the 8 characters of charset= are skipped, the
    // text up to the next semicolon is kept, the quotes are removed, and gb2312 is then read as
    // GB18030.
    const int at = type.indexOf(QLatin1String("charset="), 0, Qt::CaseInsensitive);
    if (at >= 0) {
        QString name = type.mid(at + 8).section(QLatin1Char(';'), 0, 0).trimmed();
        name.remove(QLatin1Char('"'));
        // The Chinese code pages all read as GB18030, which contains them.
        if (name.compare(QLatin1String("gb2312"), Qt::CaseInsensitive) == 0 || name.compare(QLatin1String("gbk"), Qt::CaseInsensitive) == 0)
            name = QStringLiteral("GB18030");
        // An unknown charset name gives an invalid decoder, and the page's own declaration is
        // tried next.
        QStringDecoder decoder(name.toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(response.body);
    }
    QStringDecoder decoder = QStringDecoder::decoderForHtml(response.body);
    if (decoder.isValid()) {
        return decoder.decode(response.body);
    }
    // The last resort; malformed bytes become replacement characters, not an error.
    return QString::fromUtf8(response.body);
}

namespace {

// State of one send call, shared by the callbacks during the transfer and read by failureOf
// afterwards. request, curl and sink must be set before the transfer starts; lastActivity means
// something only once connected is true.
struct Exchange {
    Sink sink;
    const http::Request *request = nullptr;
    CURL *curl = nullptr;
    std::chrono::steady_clock::time_point lastActivity;
    curl_off_t lastDown = 0, lastUp = 0;
    bool connected = false;
    bool readTimedOut = false;
};

// Ends a call that has connected but moved no byte for the read time-out.
int watchActivity(void *user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up)
{
    auto *x = static_cast<Exchange *>(user);
    const auto now = std::chrono::steady_clock::now();
    if (!x->connected) {
        // The pretransfer time stays 0 until connecting and the TLS handshake are done. Until then
        // the connect time-out is in charge and this function lets the call go on.
        curl_off_t pretransfer = 0;
        if (curl_easy_getinfo(x->curl, CURLINFO_PRETRANSFER_TIME_T, &pretransfer) != CURLE_OK || pretransfer <= 0)
            return 0;
        x->connected = true;
        // The idle clock starts here, so a slow handshake does not eat into the read time-out.
        x->lastActivity = now;
    }
    // Bytes in either direction count as activity. With a read time-out of 10000 ms and the last
    // byte at 4 s, the call is ended at the first check after 14 s.
    if (down != x->lastDown || up != x->lastUp) {
        x->lastDown = down;
        x->lastUp = up;
        x->lastActivity = now;
        return 0;
    }
    if (now - x->lastActivity > std::chrono::milliseconds(x->request->readTimeoutMs)) {
        // Set before returning non-zero, which libcurl reports only as an abort by callback;
        // failureOf needs the flag to call it a read time-out.
        x->readTimedOut = true;
        return 1;
    }
    return 0;
}

// Adds the extra certificate authority to the store the library has already filled with
// the system's.
CURLcode addAuthority(CURL *, void *sslContext, void *user)
{
    return loadAuthority(sslContext, static_cast<const http::Request *>(user)->extraCaFile);
}

// Most codes map directly, but three need more: a time-out is split by sent, an abort by
// readTimedOut and a write error by tooLong.
http::Failure failureOf(CURLcode code, const Exchange &x, bool sent)
{
    switch (code) {
    case CURLE_OK:
        return http::Failure::None;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return http::Failure::Refused;
    case CURLE_OPERATION_TIMEDOUT:
        // libcurl has one code for both the connect limit and the limit on the whole call; whether
        // the connection was ready tells them apart.
        return sent ? http::Failure::ReadTimeout : http::Failure::ConnectTimeout;
    case CURLE_ABORTED_BY_CALLBACK:
        return x.readTimedOut ? http::Failure::ReadTimeout : http::Failure::Other;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED:
        return http::Failure::Tls;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return http::Failure::Reset;
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return http::Failure::Closed;
    case CURLE_WRITE_ERROR:
        return x.sink.tooLong ? http::Failure::TooLong : http::Failure::Other;
    default:
        return http::Failure::Other;
    }
}

}

http::Reply http::send(const Request &request)
{
    Reply r;
    const QString address = request.url.trimmed();
    const QUrl parsed(address, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    const bool schemeOk = scheme == QLatin1String("https") || (!request.httpsOnly && scheme == QLatin1String("http"));
    if (!parsed.isValid() || parsed.host().isEmpty() || !schemeOk) {
        // Returned with sent still false, so the caller can tell that nothing left the machine.
        r.failure = Failure::Other;
        r.error = request.httpsOnly ? QStringLiteral("not an https address: %1").arg(address)
                                    : QStringLiteral("not an http or https address: %1").arg(address);
        return r;
    }
    initialiseOnce();
    CURL *curl = curl_easy_init();
    if (!curl) {
        r.failure = Failure::Other;
        r.error = QStringLiteral("the HTTP library could not start");
        return r;
    }
    // An address already in ASCII goes out exactly as written (its escapes may be signed).
    bool ascii = true;
    // One character outside the printable ASCII range switches the whole address to Qt's encoded
    // form; otherwise an escape such as %2f keeps even its letter case.
    for (const QChar c : address)
        ascii = ascii && c.unicode() < 128 && c.unicode() > 32;
    const QByteArray target = ascii ? address.toLatin1() : parsed.toEncoded();

    // x, errorText and request are handed to libcurl by address, so they must stay in place until
    // the handle is cleaned up.
    Exchange x;
    x.sink = Sink{&r.body, request.maxBytes};
    x.request = &request;
    x.curl = curl;
    char errorText[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, target.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, request.httpsOnly ? "https" : "http,https");
    // A redirect comes back as an ordinary answer, with its target in location for the caller to
    // judge.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Three limits work together: this one up to the end of the handshake, watchActivity for
    // silence after it, and the one below for the whole call. With the defaults the last is 10000
    // + 3 × 10000 = 40000 ms.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeoutMs));
    // A server that trickles its answer is still bounded.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, request.totalTimeoutMs > 0 ? long(request.totalTimeoutMs)
                                                                          : long(request.connectTimeoutMs) + 3L * long(request.readTimeoutMs));
    // Progress reporting is off by default, and watchActivity would never be called without this.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, watchActivity);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &x);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
#if LIBCURL_VERSION_NUM >= 0x075700
    curl_easy_setopt(curl, CURLOPT_CA_CACHE_TIMEOUT, 0L);
#endif
    const QByteArray certFile = QFile::encodeName(request.clientCertFile);
    const QByteArray keyFile = QFile::encodeName(request.clientKeyFile);
    if (!certFile.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_SSLCERT, certFile.constData());
        curl_easy_setopt(curl, CURLOPT_SSLCERTTYPE, "PEM");
    }
    if (!keyFile.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_SSLKEY, keyFile.constData());
        curl_easy_setopt(curl, CURLOPT_SSLKEYTYPE, "PEM");
    }
    if (!request.extraCaFile.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, addAuthority);
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &request);
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &x.sink);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

    const QByteArray method = request.method.toUpper();
    const bool withBody = method == "POST" || method == "PUT";
    if (method == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else if (withBody) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // The explicit size lets the body hold zero bytes, which would otherwise end it early.
        // libcurl does not copy the body, so request.body must stay unchanged until the transfer
        // ends.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.constData());
        // A PUT is set up as a POST with only the method name replaced, so both send their body
        // the same way.
        if (method == "PUT")
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT");
    } else {
        // Other methods, DELETE among them, go out without request.body even when it is filled.
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.constData());
    }

    curl_slist *headers = nullptr;
    bool typed = false;
    for (const auto &h : request.headers) {
        // Remembers whether the caller named a content type; if not, a header without a value
        // below removes the form type libcurl would add to a POST by itself.
        typed = typed || h.first.compare("Content-Type", Qt::CaseInsensitive) == 0;
        // curl_slist_append copies the text, so the temporary may go at once.
        headers = curl_slist_append(headers, QByteArray(h.first + ": " + h.second).constData());
    }
    if (withBody && !typed)
        headers = curl_slist_append(headers, "Content-Type:");
    // Suppresses Expect: 100-continue, with which libcurl may hold back a larger body while it
    // waits for the server's go-ahead.
    headers = curl_slist_append(headers, "Expect:");
    if (!request.accept.isEmpty())
        headers = curl_slist_append(headers, QByteArray("Accept: " + request.accept).constData());
    // The list itself is not copied, so it is freed only after the transfer and the clean-up.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (!request.userAgent.isEmpty())
        curl_easy_setopt(curl, CURLOPT_USERAGENT, request.userAgent.constData());

    const CURLcode code = curl_easy_perform(curl);
    curl_off_t pretransfer = 0;
    curl_easy_getinfo(curl, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    char *type = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
        r.contentType = QString::fromLatin1(type);
    // libcurl resolves a relative redirect against the request's address, so this is a full
    // address. Like the type above, it must be copied before the clean-up.
    char *location = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
        r.location = QString::fromUtf8(location);
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);

    // A pretransfer time above 0 means the connection was ready for the request. A time-out with 0
    // becomes ConnectTimeout and leaves sent false; with 120000 µs it becomes ReadTimeout and sent
    // is true, so the server may have acted.
    r.failure = failureOf(code, x, pretransfer > 0);
    // A refused connection or handshake never carried the request.
    r.sent = pretransfer > 0 && r.failure != Failure::Refused && r.failure != Failure::Tls &&
             r.failure != Failure::ConnectTimeout;
    // Only transport failures get a text: a 404 has failure None, an empty error and its body
    // kept, unlike in get.
    if (r.failure == Failure::TooLong)
        r.error = QStringLiteral("the answer is longer than %1 bytes").arg(request.maxBytes);
    else if (r.failure == Failure::ReadTimeout)
        r.error = QStringLiteral("no answer within %1 ms").arg(request.readTimeoutMs);
    else if (r.failure != Failure::None)
        r.error = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code));
    if (r.failure != Failure::None)
        r.body.clear();
    return r;
}

// Both markers are searched from the start of the text. In a[xy] with the markers [ and ], p is 1
// and q is 4, so 2 characters from position 2 give xy. An end marker that comes first, or equals
// the start marker, makes the length negative and the result empty.
QString http::textBetween(const QString &text, const QString &startMarker, const QString &endMarker)
{
    const qsizetype p = text.indexOf(startMarker);
    const qsizetype q = text.indexOf(endMarker);
    if (p < 0 || q < 0)
        return {};
    const qsizetype from = p + startMarker.size();
    const qsizetype length = q - from;
    return length > 0 ? text.mid(from, length) : QString();
}
