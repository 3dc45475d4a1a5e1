/*
 * Runs the openssl command line tool in a temporary folder to make the test keys and certificates,
 * then hands out their paths or the key text read from them. The first call that needs a file
 * builds the whole set, so that call is slow and is the one that throws when openssl fails. Later
 * calls share the same folder, which lasts until the process ends.
 */
#include "pki.h"

#include "support/events.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <stdexcept>

namespace {

struct Folder {
    QTemporaryDir dir;

    void run(const QStringList &args)
    {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral("openssl"), args);
        // waitForFinished is also false when openssl could not be started, so a machine without
        // the tool ends here too, with a possibly empty error text.
        if (!p.waitForFinished(events::PatienceMs) || p.exitCode() != 0)
            throw std::runtime_error("openssl " + args.join(' ').toStdString() + ": " + p.readAllStandardError().toStdString());
    }

    void write(const QString &name, const QByteArray &text)
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }

    void authority(const QString &name, const QString &cn)
    {
        run({"ecparam", "-name", "prime256v1", "-genkey", "-noout", "-out", name + ".key"});
        run({"req", "-x509", "-new", "-key", name + ".key", "-days", "3", "-subj", "/CN=" + cn, "-out", name + ".pem"});
    }

    void leaf(const QString &name, const QString &cn, const QString &ca, const QByteArray &extensions)
    {
        // The signing step reads the extensions from this file and the issuer from the authority's
        // .pem and .key, so authority(ca) must have run before.
        write(name + ".ext", extensions);
        run({"ecparam", "-name", "prime256v1", "-genkey", "-noout", "-out", name + ".key"});
        run({"req", "-new", "-key", name + ".key", "-subj", "/CN=" + cn, "-out", name + ".csr"});
        run({"x509", "-req", "-in", name + ".csr", "-CA", ca + ".pem", "-CAkey", ca + ".key", "-CAcreateserial", "-days", "2",
             "-extfile", name + ".ext", "-out", name + ".pem"});
    }

    Folder()
    {
        const QByteArray server = "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n";
        authority("ca", Pki::authorityName());
        leaf("server", "127.0.0.1", "ca", server);
        leaf("client", "apiclient", "ca", "basicConstraints=CA:FALSE\nextendedKeyUsage=clientAuth\n");
        authority("rogueca", "Someone Else CA");
        leaf("rogue", "127.0.0.1", "rogueca", server);
        run({"genrsa", "-traditional", "-out", "alipay.key", "2048"});
        run({"rsa", "-in", "alipay.key", "-pubout", "-out", "alipay_pub.pem"});
    }

    QString path(const QString &name) const { return dir.filePath(name); }
};

Folder &folder()
{
    // A function-local static is built on first use. If its constructor throws, the next call
    // tries again from the start.
    static Folder f;
    return f;
}

QByteArray read(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

}

QString Pki::authorityName() { return QStringLiteral("Shop Test Pay CA"); }
QString Pki::authorityCert() { return folder().path("ca.pem"); }
QString Pki::serverCert() { return folder().path("server.pem"); }
QString Pki::serverKey() { return folder().path("server.key"); }
QString Pki::clientCert() { return folder().path("client.pem"); }
QString Pki::clientKey() { return folder().path("client.key"); }
QString Pki::rogueServerCert() { return folder().path("rogue.pem"); }
QString Pki::rogueServerKey() { return folder().path("rogue.key"); }

QString Pki::alipayPrivateKeyBody()
{
    QString body;
    // Dropping the BEGIN and END lines and joining the rest turns the PEM text into a single line.
    for (const QString &line : QString::fromLatin1(read(folder().path("alipay.key"))).split('\n'))
        if (!line.startsWith(QLatin1String("-----")))
            body += line.trimmed();
    return body;
}

QString Pki::alipayPublicKeyPem() { return QString::fromLatin1(read(folder().path("alipay_pub.pem"))); }
