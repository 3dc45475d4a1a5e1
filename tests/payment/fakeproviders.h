// Fakes of the two payment providers over HTTPS on 127.0.0.1. Each checks what it is sent
// with its own code: the WeChat Pay fake recomputes the MD5 sign with the API key, the
// Alipay fake verifies the RSA2 signature with the application's public key. They keep the
// orders they were sent and every call with its parameters.
#pragma once
#include "tlsserver.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <functional>
#include <optional>

// ---- WeChat Pay ------------------------------------------------------------------------

struct WxCall {
    QString path;
    QMap<QString, QString> params; // the sign included
    bool signOk = false;
    QString clientCert; // CN of the client certificate presented
};

class FakeWeChatPay {
public:
    explicit FakeWeChatPay(const QString &apiKey);
    QString host() const { return m_server.hostPort(); }
    // Trickled answers whose caller went away before the end.
    int cutAnswers() const { return m_server.cutTrickles(); }

    enum class Micropay {
        Pay,              // paid at once
        UserPaying,       // USERPAYING; orderquery says SUCCESS after `queries` more queries
        ResetAfterPaying, // paid, but the connection breaks before the answer
        SystemError,      // result_code FAIL, err_code SYSTEMERROR, order not made
        NoOrder,          // no order made (with an answer of the test's own)
        UserPayingFails,  // USERPAYING; the customer's payment fails (PAYERROR)
    };
    // The answer a test scripts for an order number, in place of the provider's own.
    using Answer = std::function<FakeAnswer(const QString &outTradeNo)>;
    // How the next micropay goes (later ones: Pay); the order is made as the outcome says,
    // and `answer`, when given, is what comes back.
    void nextMicropay(Micropay outcome, int queries = 1, Answer answer = {});
    // Forgets the outcomes scripted for micropays that have not come.
    void forgetScript();
    // The next orderquery comes back with `answer` instead; the order is left as it is.
    void nextQueryAnswer(Answer answer);
    // The XML of an answer, signed with the API key as the provider signs (every field given,
    // one given twice too).
    QByteArray signedXml(const QList<QPair<QString, QString>> &fields) const;
    // Answers every call with this instead, while set.
    void setOverride(std::function<std::optional<FakeAnswer>(const FakeRequest &)> answer);

    QString orderState(const QString &outTradeNo) const;
    void setOrderState(const QString &outTradeNo, const QString &state);
    QList<WxCall> calls(const QString &path = QString()) const;
    // out_refund_no → refund_fee of the refunds made (a repeated number refunds nothing more)
    QMap<QString, qint64> refunds() const;
    // The next refund is made, but its answer is lost: the connection breaks before it, or
    // `instead` comes back.
    void loseNextRefundAnswer(std::optional<FakeAnswer> instead = std::nullopt);
    // The next refund is refused in the provider's own word (the shop's balance is short) and
    // nothing is paid back.
    void refuseNextRefund();

private:
    FakeAnswer handle(const FakeRequest &r);
    struct Order {
        QString state;
        qint64 fee = 0;
        int queriesLeft = 0;
    };
    mutable QMutex m_mutex;
    QString m_key;
    struct Step {
        Micropay outcome;
        int queries;
        Answer answer;
    };
    QList<Step> m_script;
    Answer m_nextQuery;
    std::function<std::optional<FakeAnswer>(const FakeRequest &)> m_override;
    QMap<QString, Order> m_orders;
    QMap<QString, qint64> m_refunds;
    std::optional<FakeAnswer> m_lostRefundAnswer; // what comes back instead of the next refund's answer
    bool m_refuseRefund = false;
    QList<WxCall> m_calls;
    TlsServer m_server;
};

// The MD5 sign as the provider computes it: sorted non-empty parameters except sign, then
// "&key=", upper-case hexadecimal.
QString fakeWxSign(const QMap<QString, QString> &params, const QString &key);

// ---- Alipay ----------------------------------------------------------------------------

struct AliCall {
    QString method;
    QMap<QString, QString> params; // decoded, the sign included
    QJsonObject biz;               // biz_content read back
    bool signOk = false;
    QByteArray httpMethod;
};

class FakeAlipay {
public:
    explicit FakeAlipay(const QString &publicKeyPem);
    QString gateway() const { return QStringLiteral("https://%1/gateway.do").arg(m_server.hostPort()); }

    enum class Pay {
        Pay,              // TRADE_SUCCESS at once
        WaitBuyer,        // code 10003; the query says TRADE_SUCCESS after `queries` more queries
        ResetAfterPaying, // paid, but the connection breaks before the answer
        NoTrade,          // no trade made (with an answer of the test's own)
        WaitBuyerCloses,  // code 10003; the trade is closed unpaid (TRADE_CLOSED)
    };
    using Answer = std::function<FakeAnswer(const QString &outTradeNo)>;
    void nextPay(Pay outcome, int queries = 1, Answer answer = {});
    // The next trade.query comes back with `answer` instead; the trade is left as it is.
    void nextQueryAnswer(Answer answer);
    // The JSON of an answer under the method's node.
    static QByteArray json(const QString &method, const QJsonObject &node);
    void setOverride(std::function<std::optional<FakeAnswer>(const FakeRequest &)> answer);

    QString tradeStatus(const QString &outTradeNo) const;
    void setTradeStatus(const QString &outTradeNo, const QString &status);
    QList<AliCall> calls(const QString &method = QString()) const;
    // out_request_no → refund amount of the refunds made
    QMap<QString, QString> refunds() const;
    // The next refund is made, but its answer is lost: the connection breaks before it, or
    // `instead` comes back.
    void loseNextRefundAnswer(std::optional<FakeAnswer> instead = std::nullopt);
    // The next refund is refused in the provider's own word (the shop's balance is short) and
    // nothing is paid back.
    void refuseNextRefund();

private:
    FakeAnswer handle(const FakeRequest &r);
    struct Trade {
        QString status;
        QString amount;
        int queriesLeft = 0;
    };
    mutable QMutex m_mutex;
    QString m_publicKey;
    struct Step {
        Pay outcome;
        int queries;
        Answer answer;
    };
    QList<Step> m_script;
    Answer m_nextQuery;
    std::function<std::optional<FakeAnswer>(const FakeRequest &)> m_override;
    QMap<QString, Trade> m_trades;
    QMap<QString, QString> m_refunds;
    std::optional<FakeAnswer> m_lostRefundAnswer;
    bool m_refuseRefund = false;
    QList<AliCall> m_calls;
    TlsServer m_server;
};
