// The database file beside the program: its take-over from the older name, its creation,
// and the 16 bytes at its start, which hold a file magic while the program is not running
// and the database's own header while it runs.
#pragma once
#include <QByteArray>
#include <QString>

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

// Writes the file magic over the database header, in place, and syncs the file. A missing
// file, or one that starts with neither form, is left alone (it is no database of ours).
void StampFileMagic(const QString &path);
// Writes the database header back over the file magic, in place, and syncs the file.
void RestoreDatabaseHeader(const QString &path);

// Takes over dbOffice.mdb, stamps an existing file, or creates a new empty database
// and stamps it. Returns true when it created the file. When the file cannot be created,
// returns false and says why in `error`.
bool EnsureDatabaseFile(QString *error = nullptr);

// Deletes a temp.db left by an older version of the program.
void RemoveLeftoverTemp();

}

// Whether the open database has a table or view of that name, compared without regard
// to case. The connection is left as it is (opened on demand by the listing).
bool TableExists(const QString &name);
// The same test, after which the connection is closed; the next statement reopens it.
bool HasTable(const QString &name);
