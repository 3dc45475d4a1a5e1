#include "payment/kivcipher.h"

#include "platform/errors.h"

#include <QByteArray>
#include <QRegularExpression>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace {

const QString rsaHeader = QStringLiteral("-----BEGIN RSA PRIVATE KEY-----");
const QString rsaFooter = QStringLiteral("-----END RSA PRIVATE KEY-----");

const EVP_MD *digestOf(int code)
{
    switch (code) {
    case 0:
        return EVP_sha1();
    case 1:
        return EVP_sha256();
    case 2:
        return EVP_md5();
    default:
        throw AppError(QStringLiteral("RSA算法不支持当前Method，請聯系開發人員檢查!"));
    }
}

struct KeyFree {
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};
struct CtxFree {
    void operator()(EVP_MD_CTX *c) const { EVP_MD_CTX_free(c); }
};
struct BioFree {
    void operator()(BIO *b) const { BIO_free(b); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

// The body between the PEM lines (or the whole text), without line breaks.
QByteArray pemBody(const QString &text)
{
    QString body;
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts))
        if (!line.startsWith(QLatin1String("-----")))
            body += line.trimmed();
    return body.toLatin1();
}

Key readPrivateKey(const QString &text)
{
    QString pem = text;
    pem.remove(QStringLiteral("\r\n"));
    const QByteArray bytes = pem.toUtf8();
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
    Key key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, const_cast<char *>("")));
    if (!key) {
        // A PKCS #8 body under the PKCS #1 header, as the providers' key tools write it.
        const QByteArray der = QByteArray::fromBase64(pemBody(text));
        const unsigned char *p = reinterpret_cast<const unsigned char *>(der.constData());
        key.reset(d2i_AutoPrivateKey(nullptr, &p, long(der.size())));
    }
    if (!key)
        throw AppError(QStringLiteral("加载私钥文件对象出错"));
    return key;
}

}

QString TKivSSLCipher::FormatPrivateKey(const QString &text)
{
    if (text.startsWith(rsaHeader))
        return text;
    QString body = text;
    body.remove(QLatin1Char('\n'));
    body.remove(QLatin1Char('\r'));
    QString out = rsaHeader + QLatin1Char('\n');
    int at = 0;
    while (body.size() - at >= 66) {
        out += body.mid(at, 64) + QLatin1Char('\n');
        at += 64;
    }
    if (at < body.size())
        out += body.mid(at) + QLatin1Char('\n');
    return out + rsaFooter + QLatin1Char('\n');
}

QString TKIVOpenSSLCipher::RsaSign(int digestCode, const QString &content, const QString &privateKeyPem)
{
    const EVP_MD *md = digestOf(digestCode);
    const Key key = readPrivateKey(privateKeyPem);
    const QByteArray data = content.toUtf8();
    std::unique_ptr<EVP_MD_CTX, CtxFree> ctx(EVP_MD_CTX_new());
    size_t length = 0;
    QByteArray signature;
    bool ok = ctx && EVP_DigestSignInit(ctx.get(), nullptr, md, nullptr, key.get()) == 1 &&
              EVP_DigestSignUpdate(ctx.get(), data.constData(), size_t(data.size())) == 1 &&
              EVP_DigestSignFinal(ctx.get(), nullptr, &length) == 1;
    if (ok) {
        signature.resize(qsizetype(length));
        ok = EVP_DigestSignFinal(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &length) == 1;
        signature.resize(qsizetype(length));
    }
    if (!ok || signature.isEmpty())
        throw AppError(QStringLiteral("RSA签名失败，请检查私钥是否正确"));
    return QString::fromLatin1(signature.toBase64());
}

bool TKIVOpenSSLCipher::RsaVerify(int digestCode, const QString &content, const QString &signatureBase64, const QString &publicKeyPem)
{
    const EVP_MD *md = digestOf(digestCode);
    const QByteArray pem = publicKeyPem.toUtf8();
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    Key key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (!key) {
        const QByteArray der = QByteArray::fromBase64(pemBody(publicKeyPem));
        const unsigned char *p = reinterpret_cast<const unsigned char *>(der.constData());
        key.reset(d2i_PUBKEY(nullptr, &p, long(der.size())));
    }
    if (!key)
        throw AppError(QStringLiteral("加载公钥文件对象出错"));
    const QByteArray data = content.toUtf8();
    const QByteArray signature = QByteArray::fromBase64(signatureBase64.toLatin1());
    std::unique_ptr<EVP_MD_CTX, CtxFree> ctx(EVP_MD_CTX_new());
    return ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, md, nullptr, key.get()) == 1 &&
           EVP_DigestVerifyUpdate(ctx.get(), data.constData(), size_t(data.size())) == 1 &&
           EVP_DigestVerifyFinal(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                                 size_t(signature.size())) == 1;
}

QString Md5Hex(const QString &text)
{
    const QByteArray data = text.toUtf8();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.constData(), size_t(data.size()), digest, &length, EVP_md5(), nullptr) != 1)
        throw AppError(QStringLiteral("MD5签名失败"));
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex().toUpper());
}
