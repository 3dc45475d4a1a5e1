// One running copy per program folder: a lock file in that folder stands for the named
// mutex, and a local socket lets a second copy ask the first whether its main window is
// shown.
#pragma once
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Peer { None, AtLogin, MainWindow };

    // `title` is the program's title; the program folder makes the names unique.
    explicit SingleInstance(const QString &title, QObject *parent = nullptr);
    ~SingleInstance() override;

    // What a running copy says about itself (the window search of the first check).
    Peer runningPeer() const;
    // Takes the lock (the named mutex); false when a live copy holds it.
    bool acquire();
    void release();

    // What this copy answers to a second copy; the main window sets MainWindow when shown.
    static void announce(Peer state);

    QString lockPath() const;
    QString serverName() const;

private:
    QString m_key;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};
