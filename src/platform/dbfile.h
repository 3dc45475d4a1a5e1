// The database file beside the program: its take-over from the older name, its creation,
// and the 16 bytes at its start, which hold a file magic while the program is not running
// and the database's own header while it runs.
#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>

namespace dbfile {

// The 16 bytes a stored (not running) database file starts with.
QByteArray fileMagic();
// The 16 bytes the database engine expects at the start of its file.
QByteArray databaseHeader();

enum class Start { Missing, Magic, Database, Other };
// What the first 16 bytes of a file hold.
Start startOf(const QString &path);

QString databasePath(); // dbOffice.db in the program folder
QString olderPath();    // dbOffice.mdb in the program folder
QString tempPath();     // temp.db in the program folder
// The copy a new accounting period writes of the database before it begins:
// dbOffice-新建账套前-<yyyyMMdd-HHmmss>.db in the program folder. While it is written it is
// <that name>.part (with its journal beside it).
QString periodCopyPath(const QDateTime &moment);
QString newPath();      // dbOffice.db.new: a new database while it is being built

// Writes the file magic over the database header, in place, and syncs the file. A missing
// file, or one that starts with neither form, is left alone (it is no database of ours).
void StampFileMagic(const QString &path);
// Writes the database header back over the file magic, in place, and syncs the file.
void RestoreDatabaseHeader(const QString &path);

// Whether there is a database to open: dbOffice.db or dbOffice.mdb with something in it
// (an empty file of either name counts as none).
bool DatabaseExists();

// Takes over dbOffice.mdb, stamps an existing file, or creates a new database and stamps
// it. Returns true when it created the file. A new database is built beside the final
// name: `fill` runs on the shared connection opened on it (it gives the file its tables
// and rows and commits them), and only then is the file moved into place, so a start
// killed at any moment leaves either no database or a whole one. Without `fill` the new
// database is empty. When the file cannot be made, returns false and says why in `error`
// (the database's own words go to the log).
bool EnsureDatabaseFile(QString *error = nullptr, const std::function<void()> &fill = {});

// Deletes what an interrupted run may have left beside the database: temp.db of an older
// version, a new database that was never finished, a scratch copy of a restore, a copy of a
// new accounting period that was never finished (its .part and journals; a finished copy
// stays).
void RemoveLeftoverTemp();

// Flushes the folder's entries (a rename) to the disk.
void SyncFolder(const QString &folder);

}

// Whether the open database has a table or view of that name, compared without regard
// to case. The connection is left as it is (opened on demand by the listing).
bool TableExists(const QString &name);
// The same test, after which the connection is closed; the next statement reopens it.
bool HasTable(const QString &name);
