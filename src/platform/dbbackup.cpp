#include "platform/dbbackup.h"

#include "platform/database.h"
#include "platform/dbfile.h"

#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <sqlite3.h>

namespace {

void fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
}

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
    QFile::remove(scratch);
    if (!QFile::copy(source, scratch)) {
        fail(error, QStringLiteral("无法读取文件 %1").arg(source));
        return false;
    }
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
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        c.setDatabaseName(path);
        if (!c.open()) {
            fail(error, c.lastError().text());
        } else {
            QSqlQuery q(c);
            if (!q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next() || q.value(0).toString() != QLatin1String("ok")) {
                fail(error, QStringLiteral("数据库文件已损坏"));
            } else {
                QStringList present;
                QSqlQuery t(c);
                t.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
                while (t.next())
                    present << t.value(0).toString();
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
        fail(error, e.text());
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
            sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
        }
        rc = sqlite3_errcode(dest);
    }
    const QString why = dest ? QString::fromUtf8(sqlite3_errmsg(dest)) : QStringLiteral("无法建立文件");
    sqlite3_close(dest);
    if (rc != SQLITE_OK) {
        QFile::remove(part);
        fail(error, why);
        return false;
    }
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
    const bool sound = scratchCopy(path, scratch, error) && check(scratch, tables, error);
    QFile::remove(scratch);
    return sound;
}

bool dbbackup::restoreFrom(const QString &source, const QStringList &tables, const QString &keptAs, QString *error)
{
    const QString live = dbfile::databasePath();
    const QString scratch = live + QStringLiteral(".restore");
    if (!scratchCopy(source, scratch, error) || !check(scratch, tables, error)) {
        QFile::remove(scratch);
        return false;
    }
    db::close();
    auto reopen = [&] { db::open(live); };
    QFile::remove(keptAs);
    QFile::remove(keptAs + QStringLiteral("-wal"));
    if (!QFile::rename(live, keptAs)) {
        QFile::remove(scratch);
        reopen();
        fail(error, QStringLiteral("无法保留原数据文件"));
        return false;
    }
    // A log the engine did not fold back belongs with the file it was written for.
    if (QFile::exists(live + QStringLiteral("-wal")))
        QFile::rename(live + QStringLiteral("-wal"), keptAs + QStringLiteral("-wal"));
    if (!QFile::rename(scratch, live)) {
        QFile::rename(keptAs, live);
        QFile::remove(scratch);
        reopen();
        fail(error, QStringLiteral("无法替换数据文件"));
        return false;
    }
    QString why;
    if (!db::open(live, &why)) {
        db::close();
        QFile::remove(live);
        QFile::rename(keptAs, live);
        reopen();
        fail(error, why);
        return false;
    }
    return true;
}
