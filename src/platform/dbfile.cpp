/*
 * Gives the database file one of two 16-byte starts and creates the file under its final name by a
 * rename. startOf classifies those bytes, and the two functions that swap them write only when it
 * reports the opposite form, so a repeated call changes nothing. EnsureDatabaseFile settles which
 * file is the database, then stamps it or has buildNew make one beside it. SQLite does not
 * recognise a stamped file until RestoreDatabaseHeader has put its header back.
 */
#include "platform/dbfile.h"

#include "platform/database.h"
#include "platform/errors.h"
#include "platform/programfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Replaces bytes in place from position 0, so 16 bytes given leave everything from byte 16 on as
// it was. ReadWrite would create a missing file, so callers check with startOf first.
void writeStart(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite)) // never truncates
        return;
    if (f.write(bytes) == bytes.size()) {
        // Qt's buffer has to reach the kernel first, as fsync covers only what the kernel already
        // holds.
        f.flush();
        ::fsync(f.handle());
    }
    f.close();
}

}

// Must stay as long as databaseHeader(): each is written over the other, and startOf compares
// exactly 16 bytes.
QByteArray dbfile::fileMagic() { return QByteArrayLiteral("agtfjpavbdvp&jsm"); }

// The text is 15 characters and SQLite's header ends in a zero byte; the explicit length keeps
// that zero, without which the comparison in startOf could not match.
QByteArray dbfile::databaseHeader() { return QByteArray("SQLite format 3\0", 16); }

dbfile::Start dbfile::startOf(const QString &path)
{
    QFile f(path);
    if (!f.exists())
        return Start::Missing;
    if (!f.open(QIODevice::ReadOnly))
        return Start::Other;
    // An empty or shorter file gives fewer than 16 bytes, equals neither form and so ends as
    // Other.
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
QString dbfile::newPath() { return ProgramFolder::file(QStringLiteral("dbOffice.db.new")); }

QString dbfile::periodCopyPath(const QDateTime &moment)
{
    return ProgramFolder::file(QStringLiteral("dbOffice-新建账套前-") + moment.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".db"));
}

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

bool dbfile::DatabaseExists()
{
    // QFileInfo reports size 0 for a missing file, so one test covers both missing and empty.
    return QFileInfo(databasePath()).size() > 0 || QFileInfo(olderPath()).size() > 0;
}

namespace {

// SQLite finds its side files by the database path plus a suffix, so one left from an earlier file
// could be taken for part of a new file of the same name.
void removeWithLogs(const QString &path)
{
    for (const char *suffix : {"", "-wal", "-journal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

bool syncFile(const QString &path)
{
    // A fresh descriptor is enough: fsync flushes the file's data whichever descriptor wrote it.
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    return ::fsync(f.handle()) == 0;
}

void logDetail(const QString &what, const QString &detail)
{
    std::fprintf(stderr, "shopmanage: %s: %s\n", what.toLocal8Bit().constData(), detail.toLocal8Bit().constData());
}

// Builds the new database at `path`; false with the reason in `error`.
bool buildNew(const QString &path, const std::function<void()> &fill, QString *error)
{
    // Starts from nothing, so remains of an interrupted build cannot mix with the new tables.
    removeWithLogs(path);
    QString why;
    bool built = false;
    if (fill) {
        if (db::open(path, &why)) {
            try {
                fill();
                built = true;
            } catch (const AppError &e) {
                // DbError derives from AppError, so a refused statement in fill lands here too.
                why = e.text();
            }
        }
        // Runs after success, a failed open or an AppError alike; the checks and the stamp below
        // need the engine to have let go of the file.
        db::close();
    } else {
        // An empty database: writing and dropping a table gives the file its header.
        const QString name = QStringLiteral("dbfile-create");
        {
            // The inner block destroys the query and the connection object before removeDatabase,
            // which expects the name to be out of use.
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            c.setDatabaseName(path);
            if (c.open()) {
                QSqlQuery q(c);
                built = q.exec(QStringLiteral("CREATE TABLE dbfile_init(x)")) && q.exec(QStringLiteral("DROP TABLE dbfile_init"));
                if (!built)
                    why = q.lastError().text();
                q.finish();
                c.close();
            } else {
                why = c.lastError().text();
            }
        }
        QSqlDatabase::removeDatabase(name);
    }
    // Closed cleanly, the engine has folded its log back into the file.
    const bool whole = built && dbfile::startOf(path) == dbfile::Start::Database && QFileInfo(path + QStringLiteral("-wal")).size() == 0;
    // Only the main file is renamed into place, so content still in -wal would be lost; a build
    // with any there is rejected.
    if (!whole) {
        if (!why.isEmpty())
            logDetail(QStringLiteral("new database"), why);
        if (error)
            *error = QStringLiteral("无法建立数据库文件");
        removeWithLogs(path);
        return false;
    }
    QFile::remove(path + QStringLiteral("-wal"));
    // Stamped before the rename, so the file first appears under its final name already in its
    // stored form.
    dbfile::StampFileMagic(path);
    if (!syncFile(path)) {
        if (error)
            *error = QStringLiteral("无法写入数据库文件");
        removeWithLogs(path);
        return false;
    }
    return true;
}

}

// A false result covers both an existing database and a failure; only a failure writes to error.
bool dbfile::EnsureDatabaseFile(QString *error, const std::function<void()> &fill)
{
    const QString path = databasePath();
    const bool hasDatabase = QFileInfo(path).size() > 0;
    if (!hasDatabase && QFileInfo(olderPath()).size() > 0) {
        // An empty dbOffice.db counts as none: the older file takes its place.
        if (QFile::exists(path))
            QFile::remove(path);
        // QFile::rename refuses an existing target, which is why the empty file is removed first.
        QFile::rename(olderPath(), path);
        SyncFolder(ProgramFolder::path());
    }
    // The size is read again because the take-over may have changed it: with an empty dbOffice.db
    // and a 5000-byte dbOffice.mdb, hasDatabase is false, yet 5000 is found here and the file is
    // stamped.
    if (QFileInfo(path).size() > 0) {
        StampFileMagic(path);
        return false;
    }
    const QString building = newPath();
    if (!buildNew(building, fill, error))
        return false;
    // The one step that makes the database appear, whole, under its name (an empty file
    // of that name is replaced).
    if (::rename(QFile::encodeName(building).constData(), QFile::encodeName(path).constData()) != 0) {
        if (error)
            *error = QStringLiteral("无法写入数据库文件");
        removeWithLogs(building);
        return false;
    }
    SyncFolder(ProgramFolder::path());
    return true;
}

void dbfile::SyncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

void dbfile::RemoveLeftoverTemp()
{
    if (QFileInfo::exists(tempPath()))
        QFile::remove(tempPath());
    // Must not run during EnsureDatabaseFile, whose working file this deletes.
    removeWithLogs(newPath());
    removeWithLogs(databasePath() + QStringLiteral(".restore"));
    removeWithLogs(databasePath() + QStringLiteral(".check"));
    // Unfinished copies of a new accounting period, by the exact form of their names.
    static const QRegularExpression unfinished(QStringLiteral("^dbOffice-新建账套前-\\d{8}-\\d{6}\\.db\\.part(-journal|-wal|-shm)?$"));
    // The wildcard only narrows the listing and the expression decides: a name ending in
    // -12345678-123456.db.part-wal goes, while one with other text between the digits and .part
    // stays.
    const QDir folder(ProgramFolder::path());
    for (const QString &name : folder.entryList({QStringLiteral("dbOffice-*.part*")}, QDir::Files | QDir::Hidden | QDir::System))
        if (unfinished.match(name).hasMatch())
            QFile::remove(folder.filePath(name));
}

bool TableExists(const QString &name) { return db::tableExists(name); }

bool HasTable(const QString &name)
{
    // The destructor runs after the result has been computed, and also when a call below throws,
    // so the connection is closed on each way out.
    struct CloseAfter {
        ~CloseAfter() { db::close(); }
    } closeAfter;
    db::connection();
    return db::tableExists(name);
}
