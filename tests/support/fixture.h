// A temporary program folder with scripted UI services, frozen time, no progress window at
// start and the shared connection closed afterwards.
#pragma once
#include "support/printers.h"
#include "support/scriptedui.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString file(const QString &name) const;
    // What the file of the program folder holds (empty when there is none): what a printer
    // written to as a file received.
    QByteArray fileBytes(const QString &name) const;
    // Writes one setting of the program's settings file at once.
    static void writeSetting(const QString &section, const QString &key, const QString &value);
    // A new database in the program folder with its schema and seed rows, connection open.
    void createDatabase();
    // Every column of the row of `table` whose ID is `id`, as "name=value": what a save that
    // should leave the row as stored is checked against.
    static QStringList rowAsText(const QString &table, qint64 id);

    QTemporaryDir folder;
    std::unique_ptr<ScriptedUi> ui;
};

// The first 16 bytes of a file.
QByteArray fileStart(const QString &path);
