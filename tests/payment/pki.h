// Certificates and keys for the payment tests, made once per test run by the openssl tool in
// a temporary folder: a test authority with a server certificate for 127.0.0.1 and a client
// certificate, a second authority nobody trusts with its own server certificate, and the RSA
// key pair of a test Alipay application. No key of a real account is ever involved.
#pragma once
#include <QString>

namespace Pki {
QString authorityName();
QString authorityCert(); // what CAFile names
QString serverCert();
QString serverKey();
QString clientCert(); // copied as apiclient_cert.pem
QString clientKey();  // copied as apiclient_key.pem
QString rogueServerCert();
QString rogueServerKey();
QString alipayPrivateKeyBody(); // the one-line base64 body, as [Pay] AliPrivateKey holds it
QString alipayPublicKeyPem();
}
