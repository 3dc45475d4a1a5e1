// Digests and RSA signatures of the payment library, on OpenSSL's EVP: the WeChat Pay MD5
// sign and the Alipay RSA (PKCS #1 v1.5) signatures.
#pragma once
#include <QString>

class TKivSSLCipher {
public:
    // A text that is already a PEM private key comes back unchanged; a bare base64 body is
    // wrapped in the PKCS #1 header and footer, in lines of 64 characters (the last line
    // takes the rest, up to 65).
    static QString FormatPrivateKey(const QString &text);
};

class TKIVOpenSSLCipher {
public:
    // Digest codes: 0 SHA-1, 1 SHA-256, 2 MD5.
    // The base64 signature (one line) of the UTF-8 bytes of the content. An unreadable key
    // fails with "加载私钥文件对象出错", a failed signature with its own message: nothing
    // unsigned is ever sent.
    static QString RsaSign(int digestCode, const QString &content, const QString &privateKeyPem);
    // Whether the base64 signature matches the content under the PEM public key.
    static bool RsaVerify(int digestCode, const QString &content, const QString &signatureBase64, const QString &publicKeyPem);
};

// The MD5 digest of the UTF-8 bytes as 32 upper-case hexadecimal digits.
QString Md5Hex(const QString &text);
