/*
 * Looks the folder up afresh at each call: the setPath override first, then SHOPMANAGE_HOME, then
 * the executable's folder.
 */
#include "platform/programfolder.h"

#include <QCoreApplication>
#include <QDir>

namespace {
// The function-local static exists from its first use, whatever the order of static
// initialisation.
QString &overridePath()
{
    static QString p;
    return p;
}
}

QString ProgramFolder::path()
{
    if (!overridePath().isEmpty())
        return overridePath();
    const QByteArray env = qgetenv("SHOPMANAGE_HOME");
    if (!env.isEmpty())
        return QDir(QString::fromLocal8Bit(env)).absolutePath();
    return QCoreApplication::applicationDirPath();
}

QString ProgramFolder::file(const QString &name)
{
    return QDir(path()).filePath(name);
}

void ProgramFolder::setPath(const QString &folder)
{
    overridePath() = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
}
