// Backing up the open database to a file the operator chooses, and putting a backup back in
// its place: a consistent copy through SQLite's online backup, and a restore that checks the
// chosen file before it replaces anything and keeps the replaced file beside it.
#pragma once
#include <QString>
#include <QStringList>
#include <functional>

namespace dbbackup {

// Writes a copy of the open database to `target` (replacing a file of that name only once
// the copy is complete). False with the reason in `error` when it fails.
bool backupTo(const QString &target, QString *error = nullptr);

// Whether `path` holds a sound database (its integrity check passes) that has every table
// of `tables`. A file stamped with the file magic is read through a scratch copy.
bool isRestorable(const QString &path, const QStringList &tables, QString *error = nullptr);

// Puts the database in `source` in place of the open one, after the same check. The
// replaced file is kept as `keptAs`; the connection is open again on the new data
// afterwards. When anything fails the data stay as they were.
// dbOffice.db is there at every moment, with the old data or the restored data.
bool restoreFrom(const QString &source, const QStringList &tables, const QString &keptAs, QString *error = nullptr);

// Called after each step of a restore with its number (1 checked copy made, 2 connection
// closed, 3 old file kept, 4 restored file in place); tests stop a restore there as a
// power cut would.
void setRestoreStepHook(std::function<void(int)> hook);

}
