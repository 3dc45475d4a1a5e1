// The program folder: where the program, its database, its settings and its templates live.
#pragma once
#include <QString>

namespace ProgramFolder {
// The folder of the executable, unless SHOPMANAGE_HOME or setPath() points elsewhere.
QString path();
// A file in the program folder.
QString file(const QString &name);
// Tests point the program folder at a temporary one; an empty path goes back to the default.
void setPath(const QString &folder);
}
