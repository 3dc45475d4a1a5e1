#include "platform/shell.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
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
    shell::setDesktop(&desktop);
    QTemporaryDir dir;
    const QString program = dir.filePath("tool.exe"), plain = dir.filePath("plain.exe"), document = dir.filePath("帮助.chm");
    for (const QString &path : {program, plain, document}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
    }
    QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);

    EXPECT_EQ(shell::startProgram(dir.filePath("missing.exe")), shell::Result::Missing);
    EXPECT_EQ(shell::startProgram("no-such-program-anywhere"), shell::Result::Missing);
    EXPECT_EQ(shell::startProgram(plain), shell::Result::Failed); // not executable
    EXPECT_EQ(shell::openDocument(dir.filePath("missing.chm")), shell::Result::Missing);
    EXPECT_TRUE(desktop.calls.isEmpty());

    EXPECT_EQ(shell::startProgram(program), shell::Result::Started);
    EXPECT_EQ(shell::openDocument(document), shell::Result::Started);
    EXPECT_EQ(desktop.calls, QStringList({program, QUrl::fromLocalFile(document).toString()}));
    desktop.answer = false;
    EXPECT_EQ(shell::startProgram(program), shell::Result::Failed);
    shell::setDesktop(nullptr);
}
