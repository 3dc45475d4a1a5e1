/*
 * Keeps one exclusively locked SQLite connection and runs the program's SQL on it. db::open()
 * records the path, and ensureOpen() uses it to open a closed connection again at the next
 * statement. Transaction guards nest as savepoints and share one depth counter, which close() sets
 * back to 0. The progress handler belongs to the engine handle, so it is installed again at each
 * opening.
 */
#include "platform/database.h"
#include "platform/dbcursor.h"
#include "platform/money.h"

#include "platform/sqlextensions.h"
#include "platform/vectorunit.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QStringList>
#include <sqlite3.h>

namespace {
QString &boundPath()
{
    static QString p;
    return p;
}
int &transactionDepth()
{
    static int depth = 0;
    return depth;
}
// Not reset by close(), so every guard gets a savepoint name of its own: two nested guards are sp1
// and sp2, the next one is sp3.
int &savepointCounter()
{
    static int n = 0;
    return n;
}

std::function<void()> &progressTick()
{
    static std::function<void()> tick;
    return tick;
}
int &progressSteps()
{
    static int steps = 4000;
    return steps;
}

// Any result but 0 would make SQLite interrupt the running statement.
int onProgress(void *)
{
    if (progressTick())
        progressTick()();
    return 0; // go on
}

// Puts the progress handler (or none) on the open connection's engine handle.
void installProgressHandler(const QSqlDatabase &c)
{
    // The driver hands out its engine pointer inside a QVariant. The type name is compared before
    // the cast, because reading another type as sqlite3* would be undefined.
    const QVariant v = c.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return;
    sqlite3 *handle = *static_cast<sqlite3 *const *>(v.constData());
    if (!handle)
        return;
    if (progressTick())
        sqlite3_progress_handler(handle, progressSteps(), onProgress, nullptr);
    else
        sqlite3_progress_handler(handle, 0, nullptr, nullptr);
}

// Opens boundPath() under the shared name, closing the connection first when it is open. A setup
// step that fails closes it again, so an open connection is one that went through the whole setup.
bool openConnection(QString *error)
{
    QSqlDatabase c = QSqlDatabase::contains(db::ConnectionName)
        ? QSqlDatabase::database(db::ConnectionName, false)
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), db::ConnectionName);
    if (c.isOpen()) {
        // sqlite3_close() refuses a handle that still has prepared statements, so the kept ones
        // are finalized first.
        db::releaseStatements();
        c.close();
    }
    c.setDatabaseName(boundPath());
    c.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
    if (!c.open()) {
        if (error)
            *error = c.lastError().text();
        return false;
    }
    // The exclusive lock mode goes first, so WAL needs no shared-memory file and no
    // other process can read or write the file while we hold it. The file is read through a
    // mapping of up to 2 GB, the engine's own ceiling: a shop's file of ten years passes
    // 256 MB, and every page beyond the mapping is copied in by a read of its own.
    const char *setup[] = {"PRAGMA locking_mode=EXCLUSIVE", "PRAGMA journal_mode=WAL",
                           "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=OFF", "PRAGMA mmap_size=2147418112",
                           "SELECT count(*) FROM sqlite_master"};
    // SQLite reads a file only when a statement needs it. The count over sqlite_master reads the
    // schema, so a file that is no database fails here at the latest.
    for (const char *sql : setup) {
        QSqlQuery q(c);
        if (!q.exec(QString::fromLatin1(sql))) {
            if (error)
                *error = q.lastError().text();
            c.close();
            return false;
        }
    }
    if (!db::installExtensions(c)) {
        if (error)
            *error = QStringLiteral("数据库连接不可用");
        c.close();
        return false;
    }
    // Take the write lock now: the file is ours until the connection closes.
    QSqlQuery q(c);
    // In exclusive locking mode COMMIT does not give the lock back, so this empty transaction is
    // enough to keep it.
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")) || !q.exec(QStringLiteral("COMMIT"))) {
        if (error)
            *error = q.lastError().text();
        c.close();
        return false;
    }
    installProgressHandler(c);
    return true;
}

// Throws before the first open(), when there is no connection or path yet; after a close() it
// opens the bound file again.
QSqlDatabase ensureOpen()
{
    QSqlDatabase c = QSqlDatabase::database(db::ConnectionName, false);
    if (!c.isValid() || boundPath().isEmpty())
        throw DbError(QStringLiteral("数据库未打开"));
    if (!c.isOpen()) {
        QString error;
        if (!openConnection(&error))
            throw DbError(error);
        c = QSqlDatabase::database(db::ConnectionName, false);
    }
    return c;
}
}

bool db::open(const QString &path, QString *error)
{
    // The path stays bound even when the opening fails, so the next statement tries the same file
    // again.
    boundPath() = path;
    return openConnection(error);
}

void db::close()
{
    if (!QSqlDatabase::contains(ConnectionName))
        return;
    QSqlDatabase c = QSqlDatabase::database(ConnectionName, false);
    releaseStatements();
    if (c.isOpen())
        c.close();
    transactionDepth() = 0;
}

bool db::isOpen()
{
    return QSqlDatabase::contains(ConnectionName) && QSqlDatabase::database(ConnectionName, false).isOpen();
}

QString db::filePath() { return boundPath(); }

QSqlDatabase db::connection() { return ensureOpen(); }

QSqlQuery db::exec(const QString &sql, const QVariantList &values)
{
    QSqlQuery q(ensureOpen());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError(q.lastError().text() + QStringLiteral("\n") + sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    cpu::settleVectorUnit();
    if (!q.exec())
        throw DbError(q.lastError().text() + QStringLiteral("\n") + sql);
    return q;
}

QVariant db::scalar(const QString &sql, const QVariantList &values)
{
    QSqlQuery q = exec(sql, values);
    return q.next() ? q.value(0) : QVariant();
}

ExactAmount db::exactSum(const QString &sql, const QVariantList &values)
{
    ExactAmount sum;
    QSqlQuery q = exec(sql, values);
    while (q.next())
        if (!q.value(0).isNull())
            sum += ExactAmount::fromDouble(q.value(0).toDouble());
    return sum;
}

int db::count(const QString &sql, const QVariantList &values)
{
    // The SELECT becomes a subquery, so its own LIMIT or GROUP BY counts: LIMIT 5 over 8 rows
    // gives 5. A semicolon at its end would break the statement.
    return scalar(QStringLiteral("SELECT count(*) FROM (") + sql + QStringLiteral(")"), values).toInt();
}

db::Transaction::Transaction()
{
    m_savepoint = QStringLiteral("sp%1").arg(++savepointCounter());
    // The depth goes up only after the savepoint exists. When this throws, the destructor does not
    // run and nothing has to be counted back.
    exec(QStringLiteral("SAVEPOINT ") + m_savepoint);
    ++transactionDepth();
}

db::Transaction::~Transaction()
{
    if (m_done)
        return;
    --transactionDepth();
    try {
        // Asked first because exec() would open a closed connection again, where this savepoint
        // does not exist.
        if (isOpen()) {
            // ROLLBACK TO undoes the changes but leaves the savepoint in place; RELEASE then
            // removes it and, for the outermost guard, ends the transaction.
            exec(QStringLiteral("ROLLBACK TO ") + m_savepoint);
            exec(QStringLiteral("RELEASE ") + m_savepoint);
        }
    } catch (...) {
        // Nothing more can be done for a connection that is gone.
    }
}

bool db::inTransaction() { return transactionDepth() > 0; }

void db::Transaction::commit()
{
    if (m_done)
        return;
    // Releasing an inner savepoint only hands its changes to the guard around it; the outermost
    // release writes them. m_done is set afterwards, so a release that throws still leaves the
    // destructor to roll back.
    exec(QStringLiteral("RELEASE ") + m_savepoint);
    m_done = true;
    --transactionDepth();
}

void db::setProgressHandler(std::function<void()> tick, int everySteps)
{
    progressTick() = std::move(tick);
    // SQLite takes a step count below 1 as switching the handler off, hence the lower limit.
    progressSteps() = qMax(1, everySteps);
    if (isOpen())
        installProgressHandler(QSqlDatabase::database(ConnectionName, false));
}

bool db::tableExists(const QString &name)
{
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type IN ('table','view') "
                                 "AND name NOT LIKE 'sqlite_%' AND upper(name) = upper(?)"),
                  {name}).toInt() > 0;
}

QStringList db::columnsOf(const QString &table)
{
    QStringList names;
    QSqlQuery q = exec(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// A quote inside the name is doubled before the outer quotes go on: a"b becomes "a""b".
QString db::quoteName(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}
