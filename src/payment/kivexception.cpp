#include "payment/kivexception.h"

EKivException::EKivException(const QString &message, const QString &detail) : AppError(message) { AddDetail(detail); }

EKivException::EKivException(const QString &message, const EKivException &source) : AppError(message)
{
    m_details = QStringList{source.message()} + source.details();
}

EKivException::~EKivException() = default;

void EKivException::AddDetail(const QString &detail)
{
    if (detail.isEmpty())
        return;
    if (!m_details)
        m_details.emplace();
    m_details->append(detail);
}

std::unique_ptr<EKivException> EKivException::Clone() const { return std::make_unique<EKivException>(message(), *this); }

std::unique_ptr<EKivException> EKivTopException::Clone() const
{
    auto e = std::make_unique<EKivTopException>(message());
    e->copyDetails(*this);
    return e;
}

EKivVerifyException EKivVerifyException::withText(const QString &text)
{
    return EKivVerifyException(QStringLiteral("验签失败! 原串:") + text);
}

std::unique_ptr<EKivException> EKivVerifyException::Clone() const
{
    return std::unique_ptr<EKivException>(new EKivVerifyException(message()));
}

EKivWXReturnException::EKivWXReturnException(const QString &returnCode, const QString &returnMsg)
    : EKivTopException(returnMsg), return_code(returnCode)
{
}

std::unique_ptr<EKivException> EKivWXReturnException::Clone() const
{
    return std::make_unique<EKivWXReturnException>(return_code, message());
}

EKivWXResultException::EKivWXResultException(const QString &resultCode, const QString &errCode, const QString &errCodeDes)
    : EKivTopException(errCodeDes), result_code(resultCode), err_code(errCode)
{
}

std::unique_ptr<EKivException> EKivWXResultException::Clone() const
{
    return std::make_unique<EKivWXResultException>(result_code, err_code, message());
}

EKivNotXmlException::EKivNotXmlException(const QString &text)
    : EKivTopException(QStringLiteral("XML数据[%1]不正确,没有根节点").arg(text))
{
}

std::unique_ptr<EKivException> EKivNotXmlException::Clone() const
{
    auto e = std::unique_ptr<EKivNotXmlException>(new EKivNotXmlException);
    *e = *this;
    return e;
}

EKivNotJsonException::EKivNotJsonException(const QString &text) : EKivTopException(QStringLiteral("不是JSON格式"), text) {}

std::unique_ptr<EKivException> EKivNotJsonException::Clone() const
{
    auto e = std::unique_ptr<EKivNotJsonException>(new EKivNotJsonException);
    e->copyDetails(*this);
    return e;
}

EKivNoJsonPropException::EKivNoJsonPropException(const QString &property, const QString &json)
    : EKivTopException(QStringLiteral("Json对象中未找到属性%1").arg(property), json)
{
}

std::unique_ptr<EKivException> EKivNoJsonPropException::Clone() const
{
    auto e = std::unique_ptr<EKivNoJsonPropException>(new EKivNoJsonPropException(message()));
    e->copyDetails(*this);
    return e;
}

std::unique_ptr<EKivException> EKivNullJsonException::Clone() const
{
    auto e = std::make_unique<EKivNullJsonException>();
    e->copyDetails(*this);
    return e;
}

std::unique_ptr<EKivException> EKivAlipayBaseException::Clone() const
{
    auto e = std::make_unique<EKivAlipayBaseException>(message());
    e->copyDetails(*this);
    return e;
}

EKivAlipayException::EKivAlipayException(const QString &code, const QString &subCode, const QString &msg, const QString &subMsg)
    : EKivAlipayBaseException(msg, subMsg), code(code), sub_code(subCode)
{
}

QString EKivAlipayException::DetailText() const
{
    QString out;
    for (const QString &line : details())
        out += line + QStringLiteral("\r\n");
    return out;
}

std::unique_ptr<EKivException> EKivAlipayException::Clone() const
{
    return std::make_unique<EKivAlipayException>(code, sub_code, message(), DetailText());
}

EKivResponseNoMethodNodeException::EKivResponseNoMethodNodeException(const QString &nodeName)
    : EKivAlipayBaseException(QStringLiteral("返回值中没有找到[%1]的方法节点").arg(nodeName)), node_name(nodeName)
{
}

std::unique_ptr<EKivException> EKivResponseNoMethodNodeException::Clone() const
{
    return std::make_unique<EKivResponseNoMethodNodeException>(node_name);
}

std::unique_ptr<EKivException> EKivServerReturnException::Clone() const
{
    return std::make_unique<EKivServerReturnException>(message());
}

std::unique_ptr<EKivException> EKivServerCloseException::Clone() const
{
    return std::make_unique<EKivServerCloseException>(message());
}

std::unique_ptr<EKivException> EKivServerConnectTimeOutException::Clone() const
{
    return std::make_unique<EKivServerConnectTimeOutException>(message());
}

EKivServerInnerException::EKivServerInnerException(int statusCode, const QString &message, const QString &contentType)
    : EKivException(message), status_code(statusCode), content_type(contentType)
{
}

std::unique_ptr<EKivException> EKivServerInnerException::Clone() const
{
    auto e = std::make_unique<EKivServerInnerException>(status_code, message(), content_type);
    e->second_text = second_text;
    return e;
}

EKivRedirectException::EKivRedirectException(const QString &location, int statusCode)
    : EKivTopException(QString()), location(location), status_code(statusCode)
{
}

std::unique_ptr<EKivException> EKivRedirectException::Clone() const
{
    return std::make_unique<EKivRedirectException>(location, status_code);
}
