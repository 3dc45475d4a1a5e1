// The Alipay client: the open-API calls "alipay.trade.pay" (take a payment from a scanned
// payment code), "alipay.trade.query", "alipay.trade.refund" and "alipay.trade.cancel",
// signed with the application's RSA key and posted to the gateway as a query string; the
// JSON answers are read into response objects and failure codes turned into exceptions.
#pragma once
#include "payment/kivhttp.h"

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>
#include <optional>

// An amount in fen as the shortest decimal text: 29 → "0.29", 1250 → "12.5", 0 → "0".
QString AlipayAmountText(qint64 fen);

// The compact JSON text of biz_content, keys in the order they are put. A text with a
// control character is refused: it is never spliced into what is signed and sent.
class TKivBizContent {
public:
    // A non-empty value is put; an empty one is left out, or refused when required.
    void PutJsonText(const QString &name, const QString &value, bool required = false);
    // A decimal number written as given.
    void PutNumber(const QString &name, const QString &decimal);
    void PutObject(const QString &name, const TKivBizContent &object);
    bool isEmpty() const { return m_members.isEmpty(); }
    QString ToJson() const;

private:
    QList<QPair<QString, QString>> m_members; // name, JSON value text
};

// ---- requests --------------------------------------------------------------------------

class TKivAlipayRequest {
public:
    virtual ~TKivAlipayRequest() = default;
    virtual QString MethodName() const = 0;
    // The method name with "." as "_", then "_response".
    QString ResponseNodeName() const;
    virtual bool NeedVerify() const { return true; }
    // "method" and "biz_content".
    virtual void WriteParams(TKivSignBaseBuilder &builder) const;
    virtual void WriteBizContent(TKivBizContent &content) const = 0;
    // A failure code the request takes as an answer: the result node to read instead.
    virtual std::optional<QJsonObject> HandleError(const QString &code, const QString &subCode, const QJsonObject &node) const;
    QString BuildBizContent() const;
};

struct TKivTradeExtendParams {
    QString hb_fq_seller_perc, sys_service_provider_id, hb_fq_num;
};

class TKivTradePreRequest : public TKivAlipayRequest {
public:
    void WriteParams(TKivSignBaseBuilder &builder) const override;
    void WriteBizContent(TKivBizContent &content) const override;
    QString seller_id;
    qint64 discountable_amount = 0; // fen
    QString body, terminal_id, store_id, subject, operator_id;
    qint64 total_amount = 0; // fen
    QString out_trade_no, timeout_express, notify_url;
    TKivTradeExtendParams extend_params;
    QString sub_merchant_id;
};

class TKivTradePayRequest : public TKivTradePreRequest {
public:
    QString MethodName() const override { return QStringLiteral("alipay.trade.pay"); }
    void WriteBizContent(TKivBizContent &content) const override;
    bool wave_code = false; // scene "wave_code", else "bar_code"
    QString auth_code;
};

class TKivTradeAfterCreateRequst : public TKivAlipayRequest {
public:
    void WriteBizContent(TKivBizContent &content) const override;
    QString out_trade_no, trade_no;
};

class TKivTradeQueryRequst : public TKivTradeAfterCreateRequst {
public:
    QString MethodName() const override { return QStringLiteral("alipay.trade.query"); }
    // 40004 with ACQ.TRADE_NOT_EXIST is the state "ACQ.TRADE_NOT_EXIST".
    std::optional<QJsonObject> HandleError(const QString &code, const QString &subCode, const QJsonObject &node) const override;
};

class TKivTradeRefundRequest : public TKivTradeAfterCreateRequst {
public:
    QString MethodName() const override { return QStringLiteral("alipay.trade.refund"); }
    void WriteBizContent(TKivBizContent &content) const override;
    QString out_request_no, terminal_id, refund_reason, store_id;
    qint64 refund_amount = 0; // fen
    QString operator_id;
};

// Cancels a trade: an unpaid one is closed, a paid one is paid back.
class TKivTradeCancelRequest : public TKivTradeAfterCreateRequst {
public:
    QString MethodName() const override { return QStringLiteral("alipay.trade.cancel"); }
};

// ---- responses (amounts as decimal texts, whether the answer wrote strings or numbers) --

struct TKivTradeFundBill {
    QString real_amount, fund_channel, amount;
};

struct TKivAlipayResponse {
    virtual ~TKivAlipayResponse() = default;
    virtual void ReadFrom(const QJsonObject &node);
    QString out_trade_no, trade_no;
};

struct TKivTradePayResponse : TKivAlipayResponse {
    void ReadFrom(const QJsonObject &node) override;
    QString buyer_pay_amount, receipt_amount, buyer_user_id, buyer_logon_id, invoice_amount, card_balance, point_amount,
        discount_goods_detail, gmt_payment, total_amount, store_name;
    QList<TKivTradeFundBill> fund_bill_list;
};

struct TKivTradeQueryResponse : TKivAlipayResponse {
    void ReadFrom(const QJsonObject &node) override;
    QString buyer_pay_amount, receipt_amount, buyer_user_id, buyer_logon_id, terminal_id, trade_status, store_id, open_id,
        send_pay_date, invoice_amount, point_amount, discount_goods_detail, alipay_store_id, industry_sepc_detail, store_name,
        total_amount;
    QList<TKivTradeFundBill> fund_bill_list;
};

struct TKivTradeRefundResponse : TKivAlipayResponse {
    void ReadFrom(const QJsonObject &node) override;
    QString fund_change, buyer_user_id, buyer_logon_id, send_back_fee, open_id, store_name, refund_fee;
    QList<TKivTradeFundBill> fund_bill_list;
};

struct TKivTradeCancelResponse : TKivAlipayResponse {
    void ReadFrom(const QJsonObject &node) override;
    QString retry_flag, action;
};

// ---- the application -------------------------------------------------------------------

struct TKivPayApiAppInfo {
    QString app_id;
    QString private_key; // PEM
    QString app_auth_token;
    QString alipay_public_key; // PEM, empty: answers are not checked
    quint8 sign_type = 1;      // 1 RSA2 (SHA-256), else RSA
};

// One configured application with the gateway's address. A plain value: each use builds
// its own and a polling thread keeps its own copy.
class TKivAlipayPayApplication {
public:
    void SetAppInfo(const TKivPayApiAppInfo &info) { m_info = info; }
    const TKivPayApiAppInfo &AppInfo() const { return m_info; }
    // The full https address of "/gateway.do".
    void SetGateway(const QString &url) { m_gateway = url; }
    QString gateway() const { return m_gateway; }
    void SetCAFile(const QString &caFile) { m_caFile = caFile; }
    // Checks the answers' signatures with the Alipay public key.
    bool VerifySwitch = false;

    QString SignTypeName() const;
    // The common parameters and the request's own.
    TKivSignBaseBuilder CreateParamBuilder(const TKivAlipayRequest &request) const;
    // gateway?query&sign=…; signing that fails sends nothing.
    QString BuildUrl(const TKivAlipayRequest &request) const;

    // Sends the request and returns the answer's result node (code "10000", or what the
    // request handles); anything else is raised.
    QJsonObject ExecuteRequest(const TKivAlipayRequest &request) const;
    QJsonObject ParseResponse(const QString &text, const TKivAlipayRequest &request) const;
    template <class R>
    std::unique_ptr<R> ExecuteTyped(const TKivAlipayRequest &request) const
    {
        const QJsonObject node = ExecuteRequest(request);
        auto response = std::make_unique<R>();
        response->ReadFrom(node);
        return response;
    }
    std::unique_ptr<TKivTradeQueryResponse> QueryTrade(const QString &outTradeNo) const;

private:
    bool Verify(const TKivAlipayRequest &request, const QString &text, const QJsonObject &json) const;
    TKivPayApiAppInfo m_info;
    QString m_gateway = QStringLiteral("https://openapi.alipay.com/gateway.do");
    QString m_caFile;
};

// trade_status other than "WAIT_BUYER_PAY".
bool IsFinalAlipayState(const QString &tradeStatus);

// A property as text: strings as they are, numbers in their shortest form, nothing as "".
QString JsonPropText(const QJsonObject &object, const QString &name);
