// Starting outside programs and opening documents with the desktop's programs. The caller
// tells the operator when something is missing; tests put a recorder in place of the desktop.
#pragma once
#include <QString>
#include <QStringList>
#include <QUrl>

namespace shell {

enum class Result {
    Started,
    Missing, // no such program or document
    Failed,  // it exists but could not be started or opened
};

// Starts a program on its own, not waiting for it. `program` is a path, or a name looked
// up in the search path.
Result startProgram(const QString &program, const QStringList &arguments = {});
// Opens a document file with the desktop's program for its kind.
Result openDocument(const QString &path);
// Opens an address in the browser.
Result openUrl(const QUrl &url);

// Whether the desktop has a program set to open files of this one's kind (a spreadsheet, a
// help file). Asking the desktop to open one that has none starts nothing and says nothing.
bool hasProgramFor(const QString &path);

// The first of the names found in the search path, as a full path (empty when none is).
QString findProgram(const QStringList &names);

// What really starts and opens things; tests replace it.
class Desktop {
public:
    virtual ~Desktop() = default;
    virtual bool startDetached(const QString &program, const QStringList &arguments) = 0;
    virtual bool openUrl(const QUrl &url) = 0;
};
// nullptr goes back to the real desktop. Not owned.
void setDesktop(Desktop *replacement);

}
