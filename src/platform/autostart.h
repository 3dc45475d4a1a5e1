// Starting the program with the desktop session: an XDG autostart entry "ridirudid.desktop"
// in the user's autostart folder ($XDG_CONFIG_HOME/autostart, else ~/.config/autostart).
#pragma once
#include <QString>

namespace autostart {

// The entry's full path (whether it exists or not).
QString entryPath();
// Writes the entry that starts `program` (a full path) when the user logs in. False when
// the folder or the file could not be written.
bool enable(const QString &program);
// Removes the entry when it is there. False only when it is there and could not be removed.
bool disable();
bool isEnabled();

// The Exec value of an entry that starts `program` without arguments: the path quoted and
// escaped as the desktop entry format wants it, so blanks, quotes and "%" survive.
QString execLine(const QString &program);

}
