/*
 * Checks how the shop's database file is created, disguised, opened, shared and queried, using a
 * fresh program folder for each test. On disk the file's first 16 bytes alternate between the
 * program's own magic and the database header, so tests that go through the magic restore the
 * header before opening. The later tests work on the one shared connection behind the db
 * functions, which opens itself on demand and keeps other connections out until db::close().
 * Transactions, cursors and plain statements all run over that connection, so several tests close
 * it before touching the file directly.
 */
#include "platform/database.h"
#include "platform/dbcursor.h"
#include "platform/dbfile.h"
#include "platform/vectorunit.h"
#include "support/fixture.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

using DatabaseTest = ProgramFolderTest;

TEST_F(DatabaseTest, NewFileCarriesTheMagicUntilTheHeaderIsRestored)
{
    // True means a file was created here; the takeover test below gets false for a file that was
    // already there under either name.
    EXPECT_TRUE(dbfile::EnsureDatabaseFile());
    EXPECT_EQ(fileStart(dbfile::databasePath()), dbfile::fileMagic());
    // SQLite recognises a database by its first 16 bytes, so the header has to be back in place
    // before the open below.
    dbfile::RestoreDatabaseHeader(dbfile::databasePath());
    EXPECT_EQ(fileStart(dbfile::databasePath()), dbfile::databaseHeader());
    ASSERT_TRUE(db::open(dbfile::databasePath()));
    EXPECT_FALSE(QFile::exists(dbfile::tempPath()));
}

TEST_F(DatabaseTest, OlderFileIsTakenOverUnlessTheNewNameExists)
{
    createDatabase();
    db::exec("INSERT INTO cydx (短信内容) VALUES (?)", {"marker"});
    db::close();
    // The connection was closed first so that the rename moves a complete file that nothing holds
    // open.
    ASSERT_TRUE(QFile::rename(dbfile::databasePath(), dbfile::olderPath()));

    EXPECT_FALSE(dbfile::EnsureDatabaseFile()); // taken over, not created
    EXPECT_FALSE(QFile::exists(dbfile::olderPath()));
    // Taking over does more than rename: the moved file also receives the magic, just as a new one
    // does.
    EXPECT_EQ(fileStart(dbfile::databasePath()), dbfile::fileMagic());

    // Both present: the new name is used and the older file stays as it is.
    QFile older(dbfile::olderPath());
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write("older file");
    older.close();
    EXPECT_FALSE(dbfile::EnsureDatabaseFile());
    QFile check(dbfile::olderPath());
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("older file"));

    dbfile::RestoreDatabaseHeader(dbfile::databasePath());
    ASSERT_TRUE(db::open(dbfile::databasePath()));
    // The row was stored as "marker" and is sought as "MARKER". One hit shows both that the older
    // file's rows came along and that this column compares without regard to case.
    EXPECT_EQ(db::scalar("SELECT count(*) FROM cydx WHERE 短信内容 = ?", {"MARKER"}).toInt(), 1);
}

TEST_F(DatabaseTest, HeaderExchangeLeavesEveryOtherByteAndForeignFilesAlone)
{
    createDatabase();
    db::close();
    QFile f(dbfile::databasePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    dbfile::StampFileMagic(dbfile::databasePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray stamped = f.readAll();
    f.close();
    EXPECT_EQ(stamped.left(16), dbfile::fileMagic());
    // Only bytes 0 to 15 may differ; everything from offset 16 on must match the copy read before
    // stamping.
    EXPECT_EQ(stamped.mid(16), before.mid(16));
    dbfile::StampFileMagic(dbfile::databasePath()); // twice is the same
    // One restore undoes two stamps, because the second stamp changed nothing. The result must
    // equal the first copy byte for byte.
    dbfile::RestoreDatabaseHeader(dbfile::databasePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    f.close();

    // A file that is no database of ours is never written.
    const QString other = file("notes.db");
    QFile n(other);
    ASSERT_TRUE(n.open(QIODevice::WriteOnly));
    n.write("just some text, not a database");
    n.close();
    dbfile::StampFileMagic(other);
    dbfile::RestoreDatabaseHeader(other);
    // The expected text is exactly 16 characters long, the stretch that a stamp or a restore would
    // have overwritten.
    EXPECT_EQ(fileStart(other), QByteArray("just some text, "));
    dbfile::StampFileMagic(file("missing.db"));
    EXPECT_FALSE(QFile::exists(file("missing.db")));
}

TEST_F(DatabaseTest, TableTestsIgnoreCaseAndTheConnectionReopensOnDemand)
{
    createDatabase();
    EXPECT_TRUE(TableExists("yprkTEMP"));
    EXPECT_TRUE(TableExists("KHGHS"));
    EXPECT_FALSE(TableExists("spxxtemp"));
    EXPECT_TRUE(HasTable("YPRKTEMP"));
    // No connection is open at this point, so the query below can only succeed by opening one
    // itself.
    EXPECT_FALSE(db::isOpen());
    EXPECT_EQ(db::scalar("SELECT count(*) FROM spxx").toInt(), 4);
    EXPECT_TRUE(db::isOpen());
}

TEST_F(DatabaseTest, TransactionRollsBackUnlessCommittedAndNests)
{
    createDatabase();
    {
        db::Transaction tx;
        db::exec("INSERT INTO cydx (短信内容) VALUES (?)", {"a"});
    }
    // The two rows counted are those createDatabase() supplies; "a" went when its transaction left
    // scope without a commit.
    EXPECT_EQ(db::count("SELECT * FROM cydx"), 2);
    {
        db::Transaction outer;
        db::exec("INSERT INTO cydx (短信内容) VALUES (?)", {"b"});
        {
            db::Transaction inner;
            db::exec("INSERT INTO cydx (短信内容) VALUES (?)", {"c"});
        } // inner rolled back only
        outer.commit();
    }
    // Both texts are sought but only "b" is found: the inner scope undid "c" without spoiling the
    // outer transaction, which could still commit.
    EXPECT_EQ(db::count("SELECT * FROM cydx WHERE 短信内容 IN ('b','c')"), 1);
    EXPECT_THROW(db::exec("INSERT INTO nosuchtable VALUES (1)"), DbError);
    // Values are bound, never spliced: an apostrophe is just a character.
    db::exec("INSERT INTO cydx (短信内容) VALUES (?)", {"it's"});
    EXPECT_EQ(db::scalar("SELECT count(*) FROM cydx WHERE 短信内容 = ?", {"IT'S"}).toInt(), 1);
}

TEST_F(DatabaseTest, TheOpenFileIsHeldExclusively)
{
    createDatabase();
    // The write makes sure the program's connection is open and has really used the file before
    // the second one tries.
    db::exec("INSERT INTO cydx (短信内容) VALUES (?)", {"held"});
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "intruder");
    other.setDatabaseName(dbfile::databasePath());
    // Qt's SQLite driver otherwise waits up to five seconds on a locked file; 100 ms keeps the
    // expected refusal quick.
    other.setConnectOptions("QSQLITE_BUSY_TIMEOUT=100");
    // Opening succeeds even on a held file, because SQLite takes its lock only when a statement
    // reads or writes. The refusal therefore shows in the query below.
    ASSERT_TRUE(other.open());
    {
        QSqlQuery q(other);
        EXPECT_FALSE(q.exec("SELECT count(*) FROM cydx") && q.next());
    }
    other.close();
    // Qt wants no handle or query left on a connection when it is removed, hence the inner scope
    // for the query and this reset of the handle.
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("intruder");
}

TEST_F(DatabaseTest, AFileThatIsNoDatabaseDoesNotOpen)
{
    QFile f(dbfile::databasePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    QString error;
    EXPECT_FALSE(db::open(dbfile::databasePath(), &error));
    EXPECT_FALSE(error.isEmpty());
    // The failed open must leave the file's bytes alone, so no header was written over foreign
    // content.
    EXPECT_EQ(fileStart(dbfile::databasePath()), QByteArray(16, 'x'));
}

TEST_F(DatabaseTest, KeptStatementsReadFreshRowsNestAndLetTheFileGoAtClose)
{
    createDatabase();
    // Every cursor in this test uses this one text, so a statement kept from an earlier call can
    // be used again.
    const QString sql = "SELECT 短信内容 FROM cydx WHERE 短信内容 LIKE ? ORDER BY ID";
    const auto texts = [&sql](const QString &like) {
        QStringList out;
        db::Cursor c(sql, {like});
        while (c.next())
            out << c.text(0);
        return out;
    };
    db::exec("INSERT INTO cydx (短信内容) VALUES ('a1')");
    EXPECT_EQ(texts("a%"), QStringList{"a1"});
    db::exec("INSERT INTO cydx (短信内容) VALUES ('a2')");
    EXPECT_EQ(texts("a%"), QStringList({"a1", "a2"})); // the kept statement reads what was written since

    // The same text inside a cursor still running: each has its own statement.
    QStringList pairs;
    {
        db::Cursor outer(sql, {"a%"});
        // Without a wildcard, LIKE "a1" matches only "a1", so each outer row pairs with itself. If
        // both cursors shared a statement, the inner run would disturb the outer one and "a2:a2"
        // would be lost.
        while (outer.next())
            pairs << outer.text(0) + ":" + texts(outer.text(0)).join(",");
    }
    EXPECT_EQ(pairs, QStringList({"a1:a1", "a2:a2"}));

    // Closing lets the file go (a second connection can then take it), and the next cursor
    // prepares on the reopened connection.
    db::close();
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "next");
        other.setDatabaseName(dbfile::databasePath());
        ASSERT_TRUE(other.open());
        QSqlQuery q(other);
        EXPECT_TRUE(q.exec("INSERT INTO cydx (短信内容) VALUES ('a3')")) << q.lastError().text().toStdString();
        q.finish();
        other.close();
    }
    QSqlDatabase::removeDatabase("next");
    EXPECT_EQ(texts("a%"), QStringList({"a1", "a2", "a3"}));
}

TEST_F(DatabaseTest, TheEngineStepsWithTheVectorUnitSettled)
{
    // Library code that leaves the upper halves of the AVX registers in use slows every SSE
    // instruction of the engine after it; the program's statements clear them before they step.
    createDatabase();
    cpu::dirtyVectorUnit();
    if (!cpu::vectorUpperInUse())
        GTEST_SKIP() << "this processor does not tell whether the AVX registers are in use";
    {
        db::Cursor c("SELECT count(*) FROM cydx");
        ASSERT_TRUE(c.next());
        // Checked while the cursor is still alive, right after its first step.
        EXPECT_FALSE(cpu::vectorUpperInUse());
    }
    cpu::dirtyVectorUnit();
    // The cursor left the registers clean, so they are dirtied again; otherwise the check after
    // db::exec would prove nothing.
    ASSERT_TRUE(cpu::vectorUpperInUse());
    QSqlQuery q = db::exec("SELECT count(*) FROM cydx");
    // Checked before q.next(), so it is db::exec itself that must have cleared them.
    EXPECT_FALSE(cpu::vectorUpperInUse());
    ASSERT_TRUE(q.next());
}
