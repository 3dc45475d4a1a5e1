#include "platform/http.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QStringDecoder>
#include <QThreadPool>
#include <QUrl>
#include <curl/curl.h>
#include <mutex>

namespace {

void initialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Sink {
    QByteArray *body;
    qint64 limit;
    bool tooLong = false;
};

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
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(options.timeoutMs));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(options.connectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    const QByteArray caFile = QFile::encodeName(options.caFile);
    if (!caFile.isEmpty()) {
        // The extra authority as the bundle, the system's authorities beside it.
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
        curl_easy_setopt(curl, CURLOPT_CAPATH, "/etc/ssl/certs");
    }
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    char *type = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
        r.contentType = QString::fromLatin1(type);
    curl_easy_cleanup(curl);

    if (sink.tooLong)
        r.error = QStringLiteral("the answer is longer than %1 bytes").arg(options.maxBytes);
    else if (code != CURLE_OK)
        r.error = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code));
    else if (r.status < 200 || r.status > 299)
        r.error = QStringLiteral("HTTP status %1").arg(r.status);
    r.ok = r.error.isEmpty();
    if (!r.ok)
        r.body.clear();
    return r;
}

void http::getAsync(const QString &url, QObject *context, std::function<void(const Response &)> done, const Options &options)
{
    QPointer<QObject> target(context);
    // The global pool is waited for when the application object goes, so the answer is
    // always posted to a living application.
    QThreadPool::globalInstance()->start([url, options, target, done = std::move(done)]() mutable {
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
    const int at = type.indexOf(QLatin1String("charset="), 0, Qt::CaseInsensitive);
    if (at >= 0) {
        QString name = type.mid(at + 8).section(QLatin1Char(';'), 0, 0).trimmed();
        name.remove(QLatin1Char('"'));
        // The Chinese code pages all read as GB18030, which contains them.
        if (name.compare(QLatin1String("gb2312"), Qt::CaseInsensitive) == 0 || name.compare(QLatin1String("gbk"), Qt::CaseInsensitive) == 0)
            name = QStringLiteral("GB18030");
        QStringDecoder decoder(name.toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(response.body);
    }
    QStringDecoder decoder = QStringDecoder::decoderForHtml(response.body);
    if (decoder.isValid()) {
        return decoder.decode(response.body);
    }
    return QString::fromUtf8(response.body);
}
