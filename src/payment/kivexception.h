// The payment library's failures: one small tree rooted in EKivException. The classes carry
// the providers' codes so that the scan-to-pay dialog can show them and the polling threads
// can tell a failed signature check from a passing network error. Each class copies itself
// (Clone); the HTTP client raises copies, never the exception it caught.
#pragma once
#include "platform/errors.h"

#include <QStringList>
#include <memory>
#include <optional>

// Every class below re-raises itself with its own type.
#define KIV_EXCEPTION_CLASS(Name)                                                                   \
public:                                                                                            \
    std::unique_ptr<EKivException> Clone() const override;                                         \
    [[noreturn]] void Raise() const override { throw *this; }

class EKivException : public AppError {
public:
    explicit EKivException(const QString &message, const QString &detail = QString());
    // The message, with the source's message and details as this one's details.
    EKivException(const QString &message, const EKivException &source);
    ~EKivException() override;

    QString message() const { return text(); }
    // An empty text is ignored; the list exists once a detail was added.
    void AddDetail(const QString &detail);
    bool hasDetails() const { return m_details.has_value(); }
    QStringList details() const { return m_details.value_or(QStringList()); }

    virtual std::unique_ptr<EKivException> Clone() const;
    [[noreturn]] virtual void Raise() const { throw *this; }

    // Set on transport failures that came after the request went out, and on answers that
    // could not be read: the provider may have acted on the request.
    bool requestSent() const { return m_sent; }
    void setRequestSent(bool sent) { m_sent = sent; }

protected:
    void copyDetails(const EKivException &from) { m_details = from.m_details; }

private:
    std::optional<QStringList> m_details;
    bool m_sent = false;
};

class EKivTopException : public EKivException {
    KIV_EXCEPTION_CLASS(EKivTopException)
    using EKivException::EKivException;
};

class EKivVerifyException : public EKivTopException {
    KIV_EXCEPTION_CLASS(EKivVerifyException)
    // The message is "验签失败! 原串:" followed by the text.
    static EKivVerifyException withText(const QString &text);

private:
    using EKivTopException::EKivTopException;
};

class EKivWXReturnException : public EKivTopException {
    KIV_EXCEPTION_CLASS(EKivWXReturnException)
    EKivWXReturnException(const QString &returnCode, const QString &returnMsg);
    QString return_code;
};

class EKivWXResultException : public EKivTopException {
    KIV_EXCEPTION_CLASS(EKivWXResultException)
    EKivWXResultException(const QString &resultCode, const QString &errCode, const QString &errCodeDes);
    QString result_code;
    QString err_code;
};

// An answer that should have been XML and is not.
class EKivNotXmlException : public EKivTopException {
    KIV_EXCEPTION_CLASS(EKivNotXmlException)
    explicit EKivNotXmlException(const QString &text);

private:
    EKivNotXmlException() : EKivTopException(QString()) {}
};

class EKivNotJsonException : public EKivTopException {
    KIV_EXCEPTION_CLASS(EKivNotJsonException)
    explicit EKivNotJsonException(const QString &text);

private:
    EKivNotJsonException() : EKivTopException(QStringLiteral("不是JSON格式")) {}
};

class EKivNoJsonPropException : public EKivTopException {
    KIV_EXCEPTION_CLASS(EKivNoJsonPropException)
    EKivNoJsonPropException(const QString &property, const QString &json);

private:
    explicit EKivNoJsonPropException(const QString &message) : EKivTopException(message) {}
};

class EKivNullJsonException : public EKivTopException {
    KIV_EXCEPTION_CLASS(EKivNullJsonException)
    EKivNullJsonException() : EKivTopException(QStringLiteral("空Json对象")) {}
};

class EKivAlipayBaseException : public EKivTopException {
    KIV_EXCEPTION_CLASS(EKivAlipayBaseException)
    using EKivTopException::EKivTopException;
};

class EKivAlipayException : public EKivAlipayBaseException {
    KIV_EXCEPTION_CLASS(EKivAlipayException)
    EKivAlipayException(const QString &code, const QString &subCode, const QString &msg, const QString &subMsg);
    // The details, each followed by CR LF; empty without details.
    QString DetailText() const;
    QString code;
    QString sub_code;
};

class EKivResponseNoMethodNodeException : public EKivAlipayBaseException {
    KIV_EXCEPTION_CLASS(EKivResponseNoMethodNodeException)
    explicit EKivResponseNoMethodNodeException(const QString &nodeName);
    QString node_name;
};

class EKivServerReturnException : public EKivException {
    KIV_EXCEPTION_CLASS(EKivServerReturnException)
    using EKivException::EKivException;
};

class EKivServerCloseException : public EKivTopException {
    KIV_EXCEPTION_CLASS(EKivServerCloseException)
    using EKivTopException::EKivTopException;
};

class EKivServerConnectTimeOutException : public EKivException {
    KIV_EXCEPTION_CLASS(EKivServerConnectTimeOutException)
    using EKivException::EKivException;
};

class EKivServerInnerException : public EKivException {
    KIV_EXCEPTION_CLASS(EKivServerInnerException)
    EKivServerInnerException(int statusCode, const QString &message, const QString &contentType);
    int status_code = 0;
    QString content_type;
    QString second_text;
};

class EKivRedirectException : public EKivTopException {
    KIV_EXCEPTION_CLASS(EKivRedirectException)
    EKivRedirectException(const QString &location, int statusCode);
    QString location;
    int status_code = 0;
};
