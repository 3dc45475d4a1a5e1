#include "platform/shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

class RealDesktop : public shell::Desktop {
public:
    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        return QProcess::startDetached(program, arguments, QFileInfo(program).absolutePath());
    }
    bool openUrl(const QUrl &url) override { return QDesktopServices::openUrl(url); }
};

shell::Desktop *replacementDesktop = nullptr;

shell::Desktop &desktop()
{
    static RealDesktop real;
    return replacementDesktop ? *replacementDesktop : real;
}

}

void shell::setDesktop(Desktop *replacement) { replacementDesktop = replacement; }

QString shell::findProgram(const QStringList &names)
{
    for (const QString &name : names) {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

shell::Result shell::startProgram(const QString &program, const QStringList &arguments)
{
    QString path = program;
    if (!program.contains(QLatin1Char('/')))
        path = findProgram({program});
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || !info.isFile())
        return Result::Missing;
    if (!info.isExecutable())
        return Result::Failed;
    return desktop().startDetached(info.absoluteFilePath(), arguments) ? Result::Started : Result::Failed;
}

shell::Result shell::openDocument(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return Result::Missing;
    return desktop().openUrl(QUrl::fromLocalFile(info.absoluteFilePath())) ? Result::Started : Result::Failed;
}

shell::Result shell::openUrl(const QUrl &url)
{
    if (!url.isValid() || url.isEmpty())
        return Result::Missing;
    return desktop().openUrl(url) ? Result::Started : Result::Failed;
}
