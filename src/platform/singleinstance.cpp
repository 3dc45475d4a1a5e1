#include "platform/singleinstance.h"

#include "platform/programfolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

namespace {
SingleInstance::Peer &announced()
{
    static SingleInstance::Peer state = SingleInstance::Peer::AtLogin;
    return state;
}
}

SingleInstance::SingleInstance(const QString &title, QObject *parent) : QObject(parent)
{
    const QByteArray folder = QDir(ProgramFolder::path()).canonicalPath().toUtf8();
    const QByteArray hash = QCryptographicHash::hash(QByteArray(title.toUtf8() + '\0' + folder),
                                                     QCryptographicHash::Sha1).toHex().left(16);
    m_key = QStringLiteral("shopmanage-") + QString::fromLatin1(hash);
}

SingleInstance::~SingleInstance() { release(); }

// In the program folder itself: every copy started on this folder finds the same lock,
// whatever temp folder its environment names.
QString SingleInstance::lockPath() const { return ProgramFolder::file(QStringLiteral("shopmanage.lock")); }

QString SingleInstance::serverName() const { return m_key; }

SingleInstance::Peer SingleInstance::runningPeer() const
{
    QLocalSocket socket;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(1000))
        return Peer::None;
    QByteArray answer;
    while (!answer.contains('\n') && socket.waitForReadyRead(2000))
        answer += socket.readAll();
    socket.abort();
    if (answer.startsWith("main"))
        return Peer::MainWindow;
    if (answer.startsWith("login"))
        return Peer::AtLogin;
    return Peer::None;
}

bool SingleInstance::acquire()
{
    m_lock = std::make_unique<QLockFile>(lockPath());
    m_lock->setStaleLockTime(0); // a lock whose process is gone is stale at once
    if (!m_lock->tryLock(0)) {
        const bool held = m_lock->error() == QLockFile::LockFailedError;
        m_lock.reset();
        // A folder that cannot be written holds no lock; the database cannot be opened for
        // writing there either, and the start says so.
        return !held;
    }
    // The socket has a name in the abstract namespace (no file in any temp folder), which
    // goes with the process that listened on it.
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *s = m_server->nextPendingConnection()) {
            s->write(announced() == Peer::MainWindow ? "main\n" : "login\n");
            s->flush();
            s->disconnectFromServer();
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        }
    });
    m_server->listen(serverName());
    return true;
}

void SingleInstance::release()
{
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    if (m_lock) {
        m_lock->unlock();
        m_lock.reset();
    }
}

void SingleInstance::announce(Peer state) { announced() = state; }
