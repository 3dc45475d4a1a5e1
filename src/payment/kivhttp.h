// The payment library's HTTP layer: a request (method, URL, one body, headers, time-outs, TLS
// files), its response, a client that runs a request and turns every transport or HTTP
// failure into one of the library's exceptions, the URL encoding, and the sorted parameter
// list on which both request signers are built.
#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>

// ---- URL encoding and the signed parameter list ----------------------------------------

// UTF-8 bytes; letters, digits and ! $ ' ( ) * - . @ _ unchanged, the blank as "+", every
// other byte as %XX (upper-case hex).
QString UrlEncode(const QString &text);

struct TKivUrlParamItem {
    QString name;
    QString value;   // raw
    QString encoded; // UrlEncode(value)
};

class TKivUrlParamItemList {
public:
    void Add(const QString &name, const QString &value);
    int Count() const { return int(m_items.size()); }
    const TKivUrlParamItem &operator[](int i) const { return m_items[i]; }
    // By name, ascending, letter case ignored.
    void Sort();
    // The value of a name, or an empty text.
    QString value(const QString &name) const;
    bool contains(const QString &name) const;

private:
    QList<TKivUrlParamItem> m_items;
};

class TKivSignBaseBuilder {
public:
    virtual ~TKivSignBaseBuilder() = default;
    // A non-empty value is added; an empty one is left out, or refused ("%s属性为空") when
    // required.
    void AddParam(const QString &name, const QString &value, bool required);
    void AddOptionalParam(const QString &name, const QString &value) { AddParam(name, value, false); }
    // Always added, zero included.
    void AddIntParam(const QString &name, qint64 value);

    TKivUrlParamItemList &Params() { return m_params; }
    const TKivUrlParamItemList &Params() const { return m_params; }
    // The sorted "name=raw value" pairs joined with "&".
    QString SignString();

private:
    TKivUrlParamItemList m_params;
};

// ---- request and response --------------------------------------------------------------

struct TKIVSSLParams {
    QString KeyFile;  // client key (PEM), empty for none
    QString CertFile; // client certificate (PEM), empty for none
    QString CAFile;   // a certificate authority trusted besides the system's
};

class TKivResponse {
public:
    TKivResponse(const QString &finalUrl, const QString &contentType, int statusCode, const QByteArray &body)
        : m_finalUrl(finalUrl), m_contentType(contentType), m_status(statusCode), m_body(body)
    {
    }
    QString finalUrl() const { return m_finalUrl; }
    QString contentType() const { return m_contentType; }
    int statusCode() const { return m_status; }
    const QByteArray &body() const { return m_body; }
    // The whole body read as UTF-8.
    QString ContentAsText() const { return QString::fromUtf8(m_body); }

private:
    QString m_finalUrl, m_contentType;
    int m_status = 0;
    QByteArray m_body;
};

class TKivRequest {
public:
    enum Method : quint8 { Post = 0, Put = 1, Get = 2, Delete = 3 };
    enum Body : quint8 { NoBody = 0, UrlEncodedForm = 1, RawStream = 3 };

    explicit TKivRequest(Method method = Post) : m_method(method) {}

    Method method() const { return m_method; }
    void setMethod(Method m) { m_method = m; }

    void SetUrl(const QString &url)
    {
        m_url = url;
        m_urlAssigned = true;
    }
    QString url() const { return m_url; }
    bool urlAssigned() const { return m_urlAssigned; }

    TKIVSSLParams &SSLParams() { return m_ssl; }
    const TKIVSSLParams &SSLParams() const { return m_ssl; }

    // The body getters: whichever was called last decides what is sent.
    QList<QPair<QString, QString>> &FormParams()
    {
        m_bodyKind = UrlEncodedForm;
        return m_form;
    }
    QByteArray &RawBody()
    {
        m_bodyKind = RawStream;
        return m_raw;
    }
    Body BodyKind() const { return m_bodyKind; }
    const QList<QPair<QString, QString>> &formParams() const { return m_form; }
    const QByteArray &rawBody() const { return m_raw; }

    QList<QPair<QByteArray, QByteArray>> &Headers() { return m_headers; }
    const QList<QPair<QByteArray, QByteArray>> &headers() const { return m_headers; }

    // Never followed: every 3xx answer is raised as the redirect exception.
    bool followRedirects = false;
    // The whole call ends within readTimeoutMs, connecting included.
    qint64 readTimeoutMs = defaultTimeoutMs();
    qint64 connectTimeoutMs = defaultTimeoutMs();
    // 10000 unless set otherwise (tests).
    static qint64 defaultTimeoutMs();
    static void setDefaultTimeoutMs(qint64 ms);
    QByteArray userAgent;
    QByteArray accept;

    std::shared_ptr<const TKivResponse> Response() const { return m_response; }
    void NoticeResponse(const QString &finalUrl, const QString &contentType, const QByteArray &body, int statusCode)
    {
        m_response = std::make_shared<TKivResponse>(finalUrl, contentType, statusCode, body);
    }

private:
    Method m_method;
    QString m_url;
    bool m_urlAssigned = false;
    Body m_bodyKind = NoBody;
    TKIVSSLParams m_ssl;
    QList<QPair<QString, QString>> m_form;
    QByteArray m_raw;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    std::shared_ptr<const TKivResponse> m_response;
};

// ---- client ----------------------------------------------------------------------------

class TKivHttpClient {
public:
    virtual ~TKivHttpClient() = default;
    // Sends the request once by its method and returns its response. Every failure comes
    // out as a library exception (the HTTP status, a transport failure, a redirect that is
    // not followed).
    std::shared_ptr<const TKivResponse> Execute(TKivRequest &request);

protected:
    virtual void Post(TKivRequest &request) = 0;
    virtual void Put(TKivRequest &request) = 0;
    virtual void Get(TKivRequest &request) = 0;
    virtual void Delete(TKivRequest &request) = 0;
};

// Over the platform's libcurl layer: https only, certificates and host verified, TLS 1.2
// or later.
class TKivCurlHttpClient : public TKivHttpClient {
protected:
    void Post(TKivRequest &request) override;
    void Put(TKivRequest &request) override;
    void Get(TKivRequest &request) override;
    void Delete(TKivRequest &request) override;

private:
    void run(TKivRequest &request, const QByteArray &method);
};

namespace TKivHttpClientFactory {
std::unique_ptr<TKivHttpClient> CreateClient();
}
