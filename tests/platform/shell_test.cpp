/*
 * Tests starting programs and opening documents without launching anything. The first test puts a
 * RecordingDesktop in place of the real one to see which requests get through the checks in shell.
 * The second points the XDG variables at a temporary folder, so whether a program exists for a
 * file kind depends on the files it writes there. Both change state of the whole process and
 * restore it at the end.
 */
#include "platform/shell.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Notes each request in order, programs by path and documents by URL, and replies with a preset
// answer. Arguments of a program are not recorded.
struct RecordingDesktop : shell::Desktop {
    QStringList calls;
    bool answer = true;
    bool startDetached(const QString &program, const QStringList &) override
    {
        calls << program;
        return answer;
    }
    bool openUrl(const QUrl &url) override
    {
        calls << url.toString();
        return answer;
    }
};
}

TEST(ShellTest, ProgramsAndDocumentsAreCheckedBeforeTheDesktopIsAsked)
{
    RecordingDesktop desktop;
    // shell now refers to a local object, so it has to be taken back out before the test returns.
    shell::setDesktop(&desktop);
    QTemporaryDir dir;
    const QString program = dir.filePath("tool.exe"), plain = dir.filePath("plain.exe"), document = dir.filePath("帮助.chm");
    for (const QString &path : {program, plain, document}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
    }
    // New files are created without the execute bit; adding it here makes this the one program
    // that may start.
    QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);

    EXPECT_EQ(shell::startProgram(dir.filePath("missing.exe")), shell::Result::Missing);
    EXPECT_EQ(shell::startProgram("no-such-program-anywhere"), shell::Result::Missing);
    EXPECT_EQ(shell::startProgram(plain), shell::Result::Failed); // not executable
    EXPECT_EQ(shell::openDocument(dir.filePath("missing.chm")), shell::Result::Missing);
    // The five refusals above were decided by shell alone, without a request to the desktop.
    EXPECT_TRUE(desktop.calls.isEmpty());

    EXPECT_EQ(shell::startProgram(program), shell::Result::Started);
    EXPECT_EQ(shell::openDocument(document), shell::Result::Started);
    EXPECT_EQ(desktop.calls, QStringList({program, QUrl::fromLocalFile(document).toString()}));
    desktop.answer = false;
    // The file passes the checks, so Failed here comes from the desktop's own answer.
    EXPECT_EQ(shell::startProgram(program), shell::Result::Failed);
    shell::setDesktop(nullptr);
}

TEST(ShellTest, AFileKindWithoutAProgramIsToldInsteadOfOpenedSilently)
{
    // A desktop whose settings live in folders of this test only.
    QTemporaryDir home;
    const QByteArray names[] = {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_CURRENT_DESKTOP"};
    QList<QByteArray> saved;
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing; the restore loop needs that difference.
    for (const QByteArray &n : names)
        saved << qgetenv(n.constData());
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(home.filePath("shared")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(home.filePath("etc")));
    // A desktop name would bring its own desktop-specific association lists into the lookup.
    qunsetenv("XDG_CURRENT_DESKTOP");
    // The system's file kinds, but none of its programs.
    QDir().mkpath(home.filePath("shared"));
    // With the shared MIME data linked in, .xlsx is still recognised, while the missing
    // applications folder leaves no program to open it.
    QFile::link(QStringLiteral("/usr/share/mime"), home.filePath("shared/mime"));
    const QString workbook = home.filePath("导出.xlsx");
    // The file stays empty, so its kind can only come from its name; it has to exist, or the
    // result would be Missing and not Failed.
    QFile(workbook).open(QIODevice::WriteOnly);

    EXPECT_FALSE(shell::hasProgramFor(workbook));
    EXPECT_EQ(shell::openDocument(workbook), shell::Result::Failed);

    // Once a program is set for workbooks, the desktop is asked.
    QDir().mkpath(home.filePath("data/applications"));
    QFile entry(home.filePath("data/applications/sheets.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Sheets\nExec=true %f\n"
                "MimeType=application/vnd.openxmlformats-officedocument.spreadsheetml.sheet;\n");
    entry.close();
    QDir().mkpath(home.filePath("config"));
    QFile list(home.filePath("config/mimeapps.list"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // The desktop entry says what the program can open, and this list makes it the default for
    // workbooks.
    list.write("[Default Applications]\napplication/vnd.openxmlformats-officedocument.spreadsheetml.sheet=sheets.desktop\n");
    list.close();
    // Only the lookup is checked: no RecordingDesktop is set in this test, so openDocument could
    // launch something.
    EXPECT_TRUE(shell::hasProgramFor(workbook));

    // The environment outlives the test, so variables that were unset are removed again and not
    // left empty.
    for (int i = 0; i < int(std::size(names)); ++i) {
        if (saved.at(i).isNull())
            qunsetenv(names[i].constData());
        else
            qputenv(names[i].constData(), saved.at(i));
    }
}
