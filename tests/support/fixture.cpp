/*
 * Gives a test a temporary program folder, a fixed clock and scripted UI services, then undoes
 * these settings when it ends. The helpers resolve names inside that folder or use the shared
 * database connection, so they are meant for use between SetUp and TearDown. A database exists
 * only in tests that call createDatabase.
 */
#include "support/fixture.h"

#include "core/schema.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/dbfile.h"
#include "platform/programfolder.h"
#include "platform/settings.h"
#include "widgets/startprogress.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <limits>

void ProgramFolderTest::SetUp()
{
    ASSERT_TRUE(folder.isValid());
    ProgramFolder::setPath(folder.path());
    Clock::setNow(QDateTime(QDate(2026, 12, 12), QTime(9, 30, 0)));
    // A start is never long enough for its progress window, however busy the machine: the
    // window would turn the event loop in the middle of the start (its own test asks for it).
    StartProgress::setDefaultDelayMs(std::numeric_limits<int>::max());
    ui = std::make_unique<ScriptedUi>();
}

void ProgramFolderTest::TearDown()
{
    db::close();
    // Destroying the scripted UI reports handlers that had to run and did not, so the failure
    // still counts for this test.
    ui.reset();
    Clock::setNow(QDateTime());
    Clock::setSleeper({});
    StartProgress::setDefaultDelayMs(-1);
    Random::setSource({});
    ProgramFolder::setPath(QString());
}

QString ProgramFolderTest::file(const QString &name) const { return folder.filePath(name); }

QByteArray ProgramFolderTest::fileBytes(const QString &name) const
{
    QFile f(file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void ProgramFolderTest::writeSetting(const QString &section, const QString &key, const QString &value)
{
    IniFile ini;
    ini.writeString(section, key, value);
    ini.sync();
}

void ProgramFolderTest::createDatabase()
{
    // A failed ASSERT leaves only this function; the calling test goes on unless it checks for it.
    ASSERT_TRUE(dbfile::EnsureDatabaseFile());
    dbfile::RestoreDatabaseHeader(dbfile::databasePath());
    ASSERT_TRUE(db::open(dbfile::databasePath()));
    schema::CreateSchema();
}

QStringList ProgramFolderTest::rowAsText(const QString &table, qint64 id)
{
    // Only the ID can be bound; SQL takes no placeholder for a table name. An unknown ID gives an
    // empty list.
    QSqlQuery q = db::exec(QStringLiteral("SELECT * FROM %1 WHERE ID = ?").arg(table), {id});
    QStringList out;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            out << q.record().fieldName(i) + QLatin1Char('=') + q.value(i).toString();
    return out;
}

QByteArray fileStart(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(16) : QByteArray();
}
