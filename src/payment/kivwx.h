// The WeChat Pay client: "micropay" (take a payment from a scanned payment code),
// "orderquery", "refund" and "reverse" (cancel a micropay order), sent as signed XML over
// HTTPS; the XML answers are read into response objects and the provider's failure codes
// turned into exceptions.
#pragma once
#include "payment/kivhttp.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>

// The account a request is sent with.
struct TKivWXAccount {
    QString AppId;
    QString MchId;
    QString SubMchId; // empty for a merchant without sub-merchant
    QString ApiKey;
    QString DeviceInfo;
    QString CertFile; // client certificate and key, empty until set
    QString KeyFile;
};

// The direct children of the answer's root element "xml"; names match without regard to case.
class TKivWXResponseXmlReader {
public:
    // Fails with EKivNotXmlException when the text is not XML with the root "xml".
    void Load(const QString &text);
    // The child's text without surrounding blanks and control characters, or the default.
    // A child given twice (names compared without regard to case) is read as neither: the
    // read fails as an unreadable answer (EKivException, requestSent).
    QString ReadString(const QString &name, const QString &def = QString()) const;
    qint64 ReadInt64(const QString &name, qint64 def = 0) const;
    bool ReadBoolean(const QString &name, bool def = false) const;
    // The text the answer's sign is made of: its non-empty values but the sign, sorted by
    // name, as they came, then "&key=" and the key.
    QString SignString(const QString &apiKey) const;

    // Real answers are two deep; a deeper one is refused as not XML.
    static constexpr int MaxDepth = 32;

private:
    const QString *find(const QString &name) const;
    bool m_loaded = false;
    QList<QPair<QString, QString>> m_children;
    QList<QPair<QString, QString>> m_raw; // the values as they came
};

// ---- requests --------------------------------------------------------------------------

class TKivWXRequest {
public:
    virtual ~TKivWXRequest() = default;
    // appid*, mch_id*, sub_mch_id (when set), device_info, nonce_str* (the time).
    virtual void WriteParams(TKivSignBaseBuilder &builder, const TKivWXAccount &account, const QDateTime &now) const;
    virtual QString GetPath() const = 0;
};

class TKivWXOrderBaseRequest : public TKivWXRequest {
public:
    void WriteParams(TKivSignBaseBuilder &builder, const TKivWXAccount &account, const QDateTime &now) const override;
    QString out_trade_no;
};

class TKivWXOrderQueryRequest : public TKivWXOrderBaseRequest {
public:
    QString GetPath() const override { return QStringLiteral("/pay/orderquery"); }
};

// Cancels a micropay order: an unpaid one is closed, a paid one is paid back.
class TKivWXOrderReverseRequest : public TKivWXOrderBaseRequest {
public:
    QString GetPath() const override { return QStringLiteral("/secapi/pay/reverse"); }
};

class TKivWXOrderRefundRequest : public TKivWXOrderBaseRequest {
public:
    void WriteParams(TKivSignBaseBuilder &builder, const TKivWXAccount &account, const QDateTime &now) const override;
    QString GetPath() const override { return QStringLiteral("/secapi/pay/refund"); }
    QString op_user_id;
    QString out_refund_no;
    qint64 refund_fee = 0; // fen
    qint64 total_fee = 0;  // fen
    QString refund_fee_type;
};

class TKivWXMicropayRequst : public TKivWXOrderBaseRequest {
public:
    void WriteParams(TKivSignBaseBuilder &builder, const TKivWXAccount &account, const QDateTime &now) const override;
    QString GetPath() const override { return QStringLiteral("/pay/micropay"); }
    QString spbill_create_ip;
    QString time_start;
    QString detail;
    QString body;
    QString goods_tag;
    QString time_expire;
    qint64 total_fee = 0; // fen
    QString attach;
    QString fee_type;
    QString auth_code;
};

// ---- responses -------------------------------------------------------------------------

struct TKivWXResponse {
    virtual ~TKivWXResponse() = default;
    virtual void ReadFrom(const TKivWXResponseXmlReader &) {}
};

struct TKivWXOrderInfo : TKivWXResponse {
    void ReadFrom(const TKivWXResponseXmlReader &reader) override;
    QString transaction_id, trade_state, cash_fee_type, bank_type, trade_type, time_end;
    qint64 coupon_fee = 0, cash_fee = 0;
    qint32 coupon_count = 0;
    qint64 total_fee = 0;
    QString attach, fee_type, openid, out_trade_no;
};

struct TKivWXOrderQueryResponse : TKivWXOrderInfo {
    void ReadFrom(const TKivWXResponseXmlReader &reader) override;
    QString trade_state_desc;
};

struct TKivWXMicropayResponse : TKivWXOrderInfo {};

struct TKivWXOrderRefundResponse : TKivWXResponse {
    void ReadFrom(const TKivWXResponseXmlReader &reader) override;
    QString transaction_id, out_trade_no, out_refund_no;
    qint32 refund_fee = 0;
    QString refund_channel, refund_id;
    qint32 coupon_refund_fee = 0, cash_refund_fee = 0, coupon_refund_count = 0, cash_fee = 0, total_fee = 0;
    QString coupon_refund_id, fee_type;
};

struct TKivWXOrderReverseResponse : TKivWXResponse {
    void ReadFrom(const TKivWXResponseXmlReader &reader) override;
    QString recall; // "Y": call again
};

// ---- the application -------------------------------------------------------------------

// One configured account with the provider's address. A plain value: each use builds its
// own from the settings and a polling thread keeps its own copy, so nothing is shared
// between threads.
class TKivWXApplication {
public:
    void SetAccount(const QString &appId, const QString &mchId, const QString &deviceInfo, const QString &apiKey);
    void SetSubMchId(const QString &subMchId) { m_account.SubMchId = subMchId; }
    void SetCertFiles(const QString &certFile, const QString &keyFile);
    // The merchant API host (host[:port]); the scheme is always https.
    void SetHost(const QString &host) { m_host = host; }
    void SetCAFile(const QString &caFile) { m_caFile = caFile; }
    const TKivWXAccount &Permission() const { return m_account; }
    QString host() const { return m_host; }
    QString GetUrl(const TKivWXRequest &request) const;

    // The request's parameters, sorted and signed, as the XML body. A value that XML
    // cannot carry unchanged is refused before anything is sent.
    QString BuildXml(const TKivWXRequest &request) const;
    // "name=value&…&key=KEY" of the sorted parameters.
    QString SignString(const TKivWXRequest &request) const;
    static QString Md5Sign(const QString &signString);

    // Sends the request and returns the reader of an answer whose return_code and
    // result_code are both "SUCCESS"; anything else is raised.
    TKivWXResponseXmlReader ExecuteRequest(const TKivWXRequest &request) const;
    template <class R>
    std::unique_ptr<R> ExecuteTyped(const TKivWXRequest &request) const
    {
        const TKivWXResponseXmlReader reader = ExecuteRequest(request);
        auto response = std::make_unique<R>();
        response->ReadFrom(reader);
        return response;
    }
    std::unique_ptr<TKivWXOrderQueryResponse> QueryOrder(const QString &outTradeNo) const;

private:
    TKivSignBaseBuilder params(const TKivWXRequest &request) const;
    TKivWXAccount m_account;
    QString m_host = QStringLiteral("api.mch.weixin.qq.com");
    QString m_caFile;
};

// trade_state other than "NOTPAY" and "USERPAYING".
bool IsFinalWXState(const QString &tradeState);
