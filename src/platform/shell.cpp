/*
 * Starts programs and opens documents or links through a replaceable desktop object, and tells the
 * outcome as Missing, Failed or Started. The public calls first check that the file exists or the
 * link is valid, then hand it to desktop(), which picks the replacement when one is set and
 * otherwise the real one built on Qt.
 */
#include "platform/shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

namespace {

class RealDesktop : public shell::Desktop {
public:
    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        // The program runs in its own folder, not the caller's, so startProgram passes an absolute
        // path.
        return QProcess::startDetached(program, arguments, QFileInfo(program).absolutePath());
    }
    bool openUrl(const QUrl &url) override
    {
        // xdg-open reports success once it has started, also when nothing can open the file.
        if (url.isLocalFile() && !shell::hasProgramFor(url.toLocalFile()))
            return false;
        return QDesktopServices::openUrl(url);
    }
};

// Not owned here: it must stay alive until setDesktop is called with null, which brings the real
// desktop back.
shell::Desktop *replacementDesktop = nullptr;

shell::Desktop &desktop()
{
    static RealDesktop real;
    return replacementDesktop ? *replacementDesktop : real;
}

}

void shell::setDesktop(Desktop *replacement) { replacementDesktop = replacement; }

bool shell::hasProgramFor(const QString &path)
{
    // The type comes from the file name alone, without reading the content. xdg-mime then prints
    // the default handler for that type, or nothing when there is none.
    const QString kind = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), kind});
    if (!query.waitForStarted(5000))
        return false; // without the desktop's tools nothing opens it
    if (!query.waitForFinished(5000)) {
        query.kill();
        query.waitForFinished(1000);
        return true; // no answer in time: let the desktop try
    }
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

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
    // Only a bare name is searched for in PATH; a name with a slash is taken as a path.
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
