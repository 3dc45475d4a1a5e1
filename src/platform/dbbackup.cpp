/*
 * Copies the open database out to a file, and puts a checked copy of another file in its place.
 * backupTo() fills a side file through SQLite's backup calls and gives it the target's name only
 * when it is complete. isRestorable() and restoreFrom() share scratchCopy() and check(), so both
 * judge a copy and not the chosen file itself. restoreFrom() depends on its order: check, close,
 * keep the old file, rename the new one in, open again.
 */
#include "platform/dbbackup.h"

#include "platform/database.h"
#include "platform/dbfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <cstdio>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// The engine's own words go to the log; the operator reads ours.
void logDetail(const QString &detail)
{
    std::fprintf(stderr, "shopmanage: backup/restore: %s\n", detail.toLocal8Bit().constData());
}

// Forces the file's data to the disk. restoreFrom() needs this before a rename, since a power cut
// could otherwise leave the new name on data that were never written.
bool syncFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && ::fsync(f.handle()) == 0;
}

void fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
}

// A closed connection is opened again here, and DbError is thrown when that fails; a driver of
// another kind gives a null pointer. backupTo() handles both.
sqlite3 *openHandle()
{
    const QVariant v = db::connection().driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

// A copy of `source` at `scratch` with the database header in place.
bool scratchCopy(const QString &source, const QString &scratch, QString *error)
{
    // QFile::copy() does not replace an existing file, so a scratch file left by an interrupted
    // run would make it fail.
    QFile::remove(scratch);
    if (!QFile::copy(source, scratch)) {
        fail(error, QStringLiteral("无法读取文件 %1").arg(source));
        return false;
    }
    // The copy takes over the permissions of its source. Without this, a read-only backup would
    // give a scratch file that cannot be written, and later a live file like it.
    QFile::setPermissions(scratch, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    dbfile::RestoreDatabaseHeader(scratch);
    return true;
}

bool check(const QString &path, const QStringList &tables, QString *error)
{
    if (dbfile::startOf(path) != dbfile::Start::Database) {
        fail(error, QStringLiteral("不是数据库文件"));
        return false;
    }
    const QString name = QStringLiteral("restore-check");
    bool sound = false;
    {
        // The connection and its queries live in this inner block, because removeDatabase() must
        // not be called while objects still use the connection.
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        c.setDatabaseName(path);
        if (!c.open()) {
            logDetail(c.lastError().text());
            fail(error, QStringLiteral("无法打开文件"));
        } else {
            QSqlQuery q(c);
            // A sound file gives the single row "ok"; otherwise the rows describe the damage.
            if (!q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next() || q.value(0).toString() != QLatin1String("ok")) {
                fail(error, QStringLiteral("数据库文件已损坏"));
            } else {
                QStringList present;
                QSqlQuery t(c);
                t.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
                while (t.next())
                    present << t.value(0).toString();
                // With an empty list the integrity check alone decides. Otherwise the first table
                // not found, compared without regard to case, is the one reported.
                sound = true;
                for (const QString &table : tables)
                    if (!present.contains(table, Qt::CaseInsensitive)) {
                        fail(error, QStringLiteral("缺少数据表 %1").arg(table));
                        sound = false;
                        break;
                    }
            }
            c.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return sound;
}

}

bool dbbackup::backupTo(const QString &target, QString *error)
{
    sqlite3 *source = nullptr;
    try {
        source = openHandle();
    } catch (const DbError &e) {
        logDetail(e.text());
        fail(error, QStringLiteral("数据库未打开"));
        return false;
    }
    if (!source) {
        fail(error, QStringLiteral("数据库未打开"));
        return false;
    }
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    sqlite3 *dest = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(part).constData(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup *backup = sqlite3_backup_init(dest, "main", source, "main");
        if (backup) {
            // A step of -1 copies every page in one go, so no write of the program falls between
            // two steps. A failure of the step is left on the destination handle, where
            // sqlite3_errcode() finds it after the finish.
            sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
        }
        rc = sqlite3_errcode(dest);
    }
    // The message belongs to the handle and is copied before the close. A failed open can leave a
    // handle too, so it is closed either way; closing a null one does nothing.
    const QString why = dest ? QString::fromUtf8(sqlite3_errmsg(dest)) : QString();
    sqlite3_close(dest);
    if (rc != SQLITE_OK) {
        QFile::remove(part);
        logDetail(why);
        fail(error, QStringLiteral("无法写入文件 %1").arg(target));
        return false;
    }
    // QFile::rename() does not replace an existing file, so the old target goes first, once the
    // new copy is complete.
    QFile::remove(target);
    if (!QFile::rename(part, target)) {
        QFile::remove(part);
        fail(error, QStringLiteral("无法写入文件 %1").arg(target));
        return false;
    }
    return true;
}

bool dbbackup::isRestorable(const QString &path, const QStringList &tables, QString *error)
{
    // Always a copy: the operator's file is never opened for writing.
    const QString scratch = dbfile::databasePath() + QStringLiteral(".check");
    // The copy lies beside the live database, so a backup on a read-only medium can be checked as
    // well.
    const bool sound = scratchCopy(path, scratch, error) && check(scratch, tables, error);
    QFile::remove(scratch);
    return sound;
}

namespace {
std::function<void(int)> &stepHook()
{
    static std::function<void(int)> hook;
    return hook;
}
void stepDone(int step)
{
    if (stepHook())
        stepHook()(step);
}
}

void dbbackup::setRestoreStepHook(std::function<void(int)> hook) { stepHook() = std::move(hook); }

bool dbbackup::restoreFrom(const QString &source, const QStringList &tables, const QString &keptAs, QString *error)
{
    // dbOffice.db is never missing: the replaced file is kept under a second name (a hard
    // link, or a copy where links are not possible) before the checked copy takes the name
    // in one rename, so whatever moment a restore is interrupted at, the next start finds
    // either the old data or the restored data.
    const QString live = dbfile::databasePath();
    // In the same folder as the live file, because rename() works only within one file system.
    const QString scratch = live + QStringLiteral(".restore");
    if (!scratchCopy(source, scratch, error) || !check(scratch, tables, error)) {
        QFile::remove(scratch);
        return false;
    }
    stepDone(1);
    // Every change of the running program folded into the file itself, so the file alone
    // holds the old data.
    try {
        db::exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    } catch (const DbError &e) {
        // Only logged: the size of the -wal file, read after the close, decides whether the
        // restore goes on.
        logDetail(e.text());
    }
    // A connection left open would go on using the old file even after its name had passed to the
    // new one.
    db::close();
    // Each failure after the close calls this, so that the program can work on with its data.
    auto reopen = [&] { db::open(live); };
    // A checkpoint held up by another reader reports this in its result row and not as an error,
    // so the file is looked at itself; a missing one has size 0. Changes left in it would be
    // absent from the kept file.
    if (QFileInfo(live + QStringLiteral("-wal")).size() > 0) {
        QFile::remove(scratch);
        reopen();
        fail(error, QStringLiteral("数据文件正在使用中"));
        return false;
    }
    stepDone(2);
    // Neither link() nor QFile::copy() replaces an existing file. The old -wal goes as well, since
    // it belongs to the earlier kept database.
    QFile::remove(keptAs);
    QFile::remove(keptAs + QStringLiteral("-wal"));
    // A link gives the same data a second name, so the rename below moves only the live name to
    // the new file. A copy is new data and has to be synced first.
    const bool linked = ::link(QFile::encodeName(live).constData(), QFile::encodeName(keptAs).constData()) == 0;
    if (!linked && !(QFile::copy(live, keptAs) && syncFile(keptAs))) {
        QFile::remove(keptAs);
        QFile::remove(scratch);
        reopen();
        fail(error, QStringLiteral("无法保留原数据文件"));
        return false;
    }
    dbfile::SyncFolder(QFileInfo(keptAs).absolutePath());
    stepDone(3);
    if (!syncFile(scratch) || ::rename(QFile::encodeName(scratch).constData(), QFile::encodeName(live).constData()) != 0) {
        QFile::remove(scratch);
        reopen();
        fail(error, QStringLiteral("无法替换数据文件"));
        return false;
    }
    dbfile::SyncFolder(QFileInfo(live).absolutePath());
    stepDone(4);
    QString why;
    if (!db::open(live, &why)) {
        logDetail(why);
        db::close();
        // The kept file goes back under the name, again in one rename.
        if (::rename(QFile::encodeName(keptAs).constData(), QFile::encodeName(live).constData()) == 0)
            dbfile::SyncFolder(QFileInfo(live).absolutePath());
        reopen();
        fail(error, QStringLiteral("无法打开还原的数据"));
        return false;
    }
    return true;
}
