#include "payment/kivhttp.h"

#include "payment/kivexception.h"
#include "platform/errors.h"
#include "platform/http.h"

#include <QUrl>
#include <algorithm>
#include <atomic>

// ---- URL encoding and the signed parameter list ----------------------------------------

QString UrlEncode(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = text.toUtf8();
    QString out;
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           QByteArrayView("!$'()*-.@_").contains(char(c));
        if (plain)
            out += QLatin1Char(char(c));
        else if (c == ' ')
            out += QLatin1Char('+');
        else
            out += QLatin1Char('%') + QLatin1Char(hex[c >> 4]) + QLatin1Char(hex[c & 15]);
    }
    return out;
}

void TKivUrlParamItemList::Add(const QString &name, const QString &value)
{
    m_items.append({name, value, UrlEncode(value)});
}

void TKivUrlParamItemList::Sort()
{
    std::stable_sort(m_items.begin(), m_items.end(), [](const TKivUrlParamItem &a, const TKivUrlParamItem &b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
}

QString TKivUrlParamItemList::value(const QString &name) const
{
    for (const auto &item : m_items)
        if (item.name == name)
            return item.value;
    return QString();
}

bool TKivUrlParamItemList::contains(const QString &name) const
{
    return std::any_of(m_items.begin(), m_items.end(), [&](const TKivUrlParamItem &i) { return i.name == name; });
}

void TKivSignBaseBuilder::AddParam(const QString &name, const QString &value, bool required)
{
    if (!value.isEmpty())
        m_params.Add(name, value);
    else if (required)
        throw AppError(QStringLiteral("%1属性为空").arg(name));
}

void TKivSignBaseBuilder::AddIntParam(const QString &name, qint64 value) { m_params.Add(name, QString::number(value)); }

QString TKivSignBaseBuilder::SignString()
{
    m_params.Sort();
    QStringList pairs;
    for (int i = 0; i < m_params.Count(); ++i)
        pairs << m_params[i].name + QLatin1Char('=') + m_params[i].value;
    return pairs.join(QLatin1Char('&'));
}

// ---- client ----------------------------------------------------------------------------

namespace {
std::atomic<qint64> timeoutMs{10000};
}

qint64 TKivRequest::defaultTimeoutMs() { return timeoutMs.load(); }
void TKivRequest::setDefaultTimeoutMs(qint64 ms) { timeoutMs.store(ms); }

namespace {

[[noreturn]] void raiseCopy(const EKivException &e, bool sent)
{
    std::unique_ptr<EKivException> copy = e.Clone();
    copy->setRequestSent(sent);
    copy->Raise();
    Q_UNREACHABLE();
}

}

std::shared_ptr<const TKivResponse> TKivHttpClient::Execute(TKivRequest &request)
{
    try {
        switch (request.method()) {
        case TKivRequest::Post:
            Post(request);
            break;
        case TKivRequest::Put:
            Put(request);
            break;
        case TKivRequest::Get:
            Get(request);
            break;
        case TKivRequest::Delete:
            Delete(request);
            break;
        }
    } catch (const EKivException &e) {
        raiseCopy(e, e.requestSent());
    } catch (const std::exception &e) {
        const auto *app = dynamic_cast<const AppError *>(&e);
        throw EKivException(app ? app->text() : QString::fromLocal8Bit(e.what()));
    }
    return request.Response();
}

void TKivCurlHttpClient::Post(TKivRequest &request) { run(request, "POST"); }
void TKivCurlHttpClient::Put(TKivRequest &request) { run(request, "PUT"); }
void TKivCurlHttpClient::Get(TKivRequest &request) { run(request, "GET"); }
void TKivCurlHttpClient::Delete(TKivRequest &request) { run(request, "DELETE"); }

void TKivCurlHttpClient::run(TKivRequest &request, const QByteArray &method)
{
    if (!request.urlAssigned())
        throw AppError(QStringLiteral("UrlEncode2未实现"));
    const QString url = request.url();
    const QString detail = method == "GET" ? QStringLiteral("访问Url:[%1]时出错").arg(url) : QStringLiteral("提交表单[%1]时出错").arg(url);
    const auto otherFailure = [&](const QString &why, bool sent) {
        raiseCopy(EKivServerReturnException(QStringLiteral("访问网络时出错!错误信息:%1").arg(why), detail), sent);
    };

    http::Request r;
    r.method = method;
    r.httpsOnly = true;
    // The whole call, connecting included, ends within the read time-out.
    r.readTimeoutMs = int(request.readTimeoutMs);
    r.connectTimeoutMs = int(qMin(request.connectTimeoutMs, request.readTimeoutMs));
    r.totalTimeoutMs = int(request.readTimeoutMs);
    r.headers = request.headers();
    r.userAgent = request.userAgent;
    r.accept = request.accept;
    r.clientCertFile = request.SSLParams().CertFile;
    r.clientKeyFile = request.SSLParams().KeyFile;
    r.extraCaFile = request.SSLParams().CAFile;
    if (method == "DELETE")
        otherFailure(QStringLiteral("DelHttp not inplement"), false);
    if (method == "POST" || method == "PUT") {
        if (request.BodyKind() == TKivRequest::UrlEncodedForm) {
            if (method == "PUT")
                otherFailure(QStringLiteral("Put操作暂时不支持非Mime编码，请联系设计人员检查!"), false);
            QStringList pairs;
            for (const auto &p : request.formParams())
                pairs << UrlEncode(p.first) + QLatin1Char('=') + UrlEncode(p.second);
            r.body = pairs.join(QLatin1Char('&')).toLatin1();
            r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/x-www-form-urlencoded")));
        } else if (request.BodyKind() == TKivRequest::RawStream) {
            r.body = request.rawBody();
        }
    }

    r.url = url;
    const http::Reply reply = http::send(r);
    switch (reply.failure) {
    case http::Failure::None:
        break;
    case http::Failure::Refused:
    case http::Failure::Reset:
        raiseCopy(EKivServerCloseException(
                      QStringLiteral("服务器连接出错了! 请检查服务器是否已经关闭! 错误信息:%1").arg(reply.error), detail),
                  reply.sent);
    case http::Failure::ConnectTimeout:
        raiseCopy(EKivServerConnectTimeOutException(
                      QStringLiteral("连接服务器超时! 请联系服务器管理人员检查服务器是否已经关闭! 错误信息:%1").arg(reply.error),
                      detail),
                  reply.sent);
    case http::Failure::Closed:
        raiseCopy(EKivServerCloseException(QStringLiteral("服务器连接出错了! 请检查服务器是否已经关闭, 或者网页是否存在"), detail),
                  reply.sent);
    case http::Failure::ReadTimeout:
    case http::Failure::Tls:
    case http::Failure::TooLong:
    case http::Failure::Other:
        otherFailure(reply.error, reply.sent);
    }
    // A payment call follows no redirect: the signed body and the client certificate go
    // to the address configured and nowhere else, and whatever the provider did with the
    // request is left open.
    if (reply.status >= 300 && reply.status <= 399)
        raiseCopy(EKivRedirectException(reply.location, int(reply.status)), true);
    if (reply.status < 200 || reply.status > 299) {
        EKivServerInnerException e(int(reply.status),
                                   QString::fromUtf8(reply.body).trimmed() + QStringLiteral(", 错误代码") + QString::number(reply.status),
                                   reply.contentType);
        e.AddDetail(detail);
        raiseCopy(e, true);
    }
    request.NoticeResponse(url, reply.contentType, reply.body, int(reply.status));
}

std::unique_ptr<TKivHttpClient> TKivHttpClientFactory::CreateClient() { return std::make_unique<TKivCurlHttpClient>(); }
