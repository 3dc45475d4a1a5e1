#include "platform/dbfile.h"

#include "platform/database.h"
#include "platform/programfolder.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <unistd.h>

namespace {

void writeStart(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite)) // never truncates
        return;
    if (f.write(bytes) == bytes.size()) {
        f.flush();
        ::fsync(f.handle());
    }
    f.close();
}

}

QByteArray dbfile::fileMagic() { return QByteArrayLiteral("agtfjpavbdvp&jsm"); }

QByteArray dbfile::databaseHeader() { return QByteArray("SQLite format 3\0", 16); }

dbfile::Start dbfile::startOf(const QString &path)
{
    QFile f(path);
    if (!f.exists())
        return Start::Missing;
    if (!f.open(QIODevice::ReadOnly))
        return Start::Other;
    const QByteArray head = f.read(16);
    if (head == fileMagic())
        return Start::Magic;
    if (head == databaseHeader())
        return Start::Database;
    return Start::Other;
}

QString dbfile::databasePath() { return ProgramFolder::file(QStringLiteral("dbOffice.db")); }
QString dbfile::olderPath() { return ProgramFolder::file(QStringLiteral("dbOffice.mdb")); }
QString dbfile::tempPath() { return ProgramFolder::file(QStringLiteral("temp.db")); }

void dbfile::StampFileMagic(const QString &path)
{
    if (startOf(path) == Start::Database)
        writeStart(path, fileMagic());
}

void dbfile::RestoreDatabaseHeader(const QString &path)
{
    if (startOf(path) == Start::Magic)
        writeStart(path, databaseHeader());
}

bool dbfile::EnsureDatabaseFile(QString *error)
{
    const QString path = databasePath();
    if (QFile::exists(olderPath())) {
        if (!QFile::exists(path))
            QFile::rename(olderPath(), path);
        StampFileMagic(path);
        return false;
    }
    if (QFile::exists(path)) {
        StampFileMagic(path);
        return false;
    }
    // A new, empty database: writing and dropping a table gives the file its header.
    const QString name = QStringLiteral("dbfile-create");
    bool created = false;
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        c.setDatabaseName(path);
        if (c.open()) {
            QSqlQuery q(c);
            created = q.exec(QStringLiteral("CREATE TABLE dbfile_init(x)"))
                && q.exec(QStringLiteral("DROP TABLE dbfile_init"));
            if (!created && error)
                *error = q.lastError().text();
            q.finish();
            c.close();
        } else if (error) {
            *error = c.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!created || startOf(path) != Start::Database) {
        if (error && error->isEmpty())
            *error = QStringLiteral("无法写入文件");
        QFile::remove(path);
        return false;
    }
    StampFileMagic(path);
    return true;
}

void dbfile::RemoveLeftoverTemp()
{
    if (QFileInfo::exists(tempPath()))
        QFile::remove(tempPath());
}

bool TableExists(const QString &name) { return db::tableExists(name); }

bool HasTable(const QString &name)
{
    struct CloseAfter {
        ~CloseAfter() { db::close(); }
    } closeAfter;
    db::connection();
    return db::tableExists(name);
}
