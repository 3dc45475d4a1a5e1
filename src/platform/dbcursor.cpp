/*
 * Runs prepared statements directly on the engine handle under the shared Qt connection. A Cursor
 * takes an idle statement of the same SQL text from a shared store or prepares one, and its
 * destructor gives it back or finalizes it; a Statement keeps its own until it is destroyed. The
 * store serves one engine handle at a time, and its generation number keeps statements from before
 * a release out of it. releaseStatements() has to run before the handle closes.
 */
#include "platform/dbcursor.h"
#include "platform/vectorunit.h"

#include "platform/database.h"

#include <QDateTime>
#include <QHash>
#include <QSqlDriver>
#include <sqlite3.h>

namespace db {

// connection() may open the database again, so the pointer can differ from that of an earlier call
// and should not be held across a close.
sqlite3 *engine()
{
    const QVariant handle = connection().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw DbError(QStringLiteral("数据库未打开"));
    sqlite3 *h = *static_cast<sqlite3 *const *>(handle.constData());
    if (!h)
        throw DbError(QStringLiteral("数据库未打开"));
    return h;
}

namespace {

// sqlite3_errmsg() tells of the latest call on the handle, so this has to come before another call
// on it.
[[noreturn]] void fail(sqlite3 *h, const QString &sql)
{
    throw DbError(QString::fromUtf8(sqlite3_errmsg(h)) + QStringLiteral("\n") + sql);
}

// Binds as the database connection of Qt does, so that a statement compares the same either way.
int bind(sqlite3_stmt *stmt, int at, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return sqlite3_bind_null(stmt, at);
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
        return sqlite3_bind_int64(stmt, at, v.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        // SQLite integers are signed with 64 bits, so a value beyond their range wraps:
        // 18446744073709551615 is bound as -1.
        return sqlite3_bind_int64(stmt, at, qint64(v.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(stmt, at, v.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // SQLITE_TRANSIENT makes SQLite take a copy at once; the local bytes are gone when this
        // block ends, before the statement is stepped.
        return sqlite3_bind_blob(stmt, at, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::QDateTime: {
        // The milliseconds are written even when they are 0, as in 2024-03-05T14:07:09.000, so
        // local times of this form sort as text in their order in time.
        const QString s = v.toDateTime().toString(Qt::ISODateWithMs);
        // The length is counted in bytes: 5 UTF-16 units are passed as 10.
        return sqlite3_bind_text16(stmt, at, s.utf16(), int(s.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    default: {
        const QString s = v.toString();
        return sqlite3_bind_text16(stmt, at, s.utf16(), int(s.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    }
}

// Enough for every lookup the windows repeat; texts beyond it are prepared each time.
constexpr qsizetype MaxKept = 200;

// The statements kept for reuse, idle between cursors, all of one engine handle.
struct KeptStatements {
    sqlite3 *handle = nullptr;
    // Goes up at each release. A cursor notes it at its start and may give its statement back only
    // while the number is still the same.
    quint64 generation = 0;
    QHash<QByteArray, sqlite3_stmt *> idle;
};

KeptStatements &kept()
{
    static KeptStatements k;
    return k;
}

}

void releaseStatements()
{
    KeptStatements &k = kept();
    for (sqlite3_stmt *stmt : std::as_const(k.idle))
        sqlite3_finalize(stmt);
    k.idle.clear();
    k.handle = nullptr;
    ++k.generation; // cursors still open finalize their statements themselves
}

Statement::Statement(const QString &sql) : m_sql(sql)
{
    sqlite3 *h = engine();
    const QByteArray text = sql.toUtf8();
    // The persistent flag tells SQLite that the statement will live long, so it avoids its small
    // pool of short-lived memory.
    if (sqlite3_prepare_v3(h, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) != SQLITE_OK)
        fail(h, sql);
    if (!m_stmt)
        throw DbError(QStringLiteral("empty statement\n") + sql);
}

Statement::~Statement() { sqlite3_finalize(m_stmt); }

bool Statement::run(const QVariantList &values)
{
    // Values can be bound only to a statement that has been reset. The reset keeps the earlier
    // bindings, so a shorter list than last time leaves the old values in the remaining places.
    sqlite3_reset(m_stmt);
    for (int i = 0; i < values.size(); ++i)
        if (bind(m_stmt, i + 1, values.at(i)) != SQLITE_OK)
            fail(sqlite3_db_handle(m_stmt), m_sql);
    cpu::settleVectorUnit();
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE) {
        sqlite3_reset(m_stmt); // holds no read of the file meanwhile
        return false;
    }
    // Copied before the reset, while the message still belongs to the failed step.
    const QString why = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt)));
    sqlite3_reset(m_stmt);
    throw DbError(why + QStringLiteral("\n") + m_sql);
}

QString Statement::text(int column) const
{
    const auto *t = static_cast<const char16_t *>(sqlite3_column_text16(m_stmt, column));
    // The byte count is halved to UTF-16 units: "abc" has 6 bytes and gives 3. A database NULL has
    // no pointer and gives a null QString.
    return t ? QString::fromUtf16(t, sqlite3_column_bytes16(m_stmt, column) / 2) : QString();
}

qint64 Statement::integer(int column) const { return sqlite3_column_int64(m_stmt, column); }

void Statement::reset() { sqlite3_reset(m_stmt); }

Cursor::Cursor(const QString &sql, const QVariantList &values) : m_text(sql.toUtf8()), m_sql(sql)
{
    sqlite3 *h = engine();
    KeptStatements &k = kept();
    // After a release the store has no handle, so the next cursor comes through here and ties it
    // to the current one.
    if (k.handle != h) {
        releaseStatements();
        k.handle = h;
    }
    // Read after the release above, which raises the number; an earlier reading would keep this
    // statement from going back.
    m_generation = k.generation;
    // take() removes the entry, so a second cursor of the same text opened meanwhile prepares its
    // own statement and does not step this one.
    m_stmt = k.idle.take(m_text);
    if (!m_stmt) {
        if (sqlite3_prepare_v3(h, m_text.constData(), int(m_text.size()), SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) != SQLITE_OK)
            fail(h, sql);
        if (!m_stmt) // nothing but blanks or comments
            throw DbError(QStringLiteral("empty statement\n") + sql);
    }
    for (int i = 0; i < values.size(); ++i)
        if (bind(m_stmt, i + 1, values.at(i)) != SQLITE_OK) {
            const QString why = QString::fromUtf8(sqlite3_errmsg(h));
            // The destructor does not run when a constructor throws, so the statement is finalized
            // here, after its message has been copied.
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            throw DbError(why + QStringLiteral("\n") + sql);
        }
    m_columns = sqlite3_column_count(m_stmt);
}

Cursor::~Cursor()
{
    if (!m_stmt)
        return;
    KeptStatements &k = kept();
    // Reset, the statement holds no read of the file and no bound text; it waits for the next
    // cursor of its text unless one already waits or the connection has changed since.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    // When two cursors of one text end, the first puts its statement back; the second finds the
    // text present and finalizes its own.
    if (m_generation == k.generation && k.idle.size() < MaxKept && !k.idle.contains(m_text))
        k.idle.insert(m_text, m_stmt);
    else
        sqlite3_finalize(m_stmt);
}

bool Cursor::next()
{
    cpu::settleVectorUnit();
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    // The loop has to stop at false: another sqlite3_step() on a finished statement runs it again
    // from the start.
    if (rc == SQLITE_DONE)
        return false;
    fail(sqlite3_db_handle(m_stmt), m_sql);
}

QString Cursor::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

QString Cursor::declaredType(int column) const
{
    return QString::fromUtf8(sqlite3_column_decltype(m_stmt, column));
}

QVariant Cursor::value(int column) const
{
    // The stored type of this one value decides, not the declared type of the column, so one
    // column can give a qlonglong in one row and a double in the next.
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(m_stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, column);
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB: {
        // An empty blob comes as a null pointer with 0 bytes, which makes an empty array.
        const void *data = sqlite3_column_blob(m_stmt, column);
        return QByteArray(static_cast<const char *>(data), sqlite3_column_bytes(m_stmt, column));
    }
    default:
        return text(column);
    }
}

bool Cursor::isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

double Cursor::number(int column) const { return sqlite3_column_double(m_stmt, column); }

qint64 Cursor::integer(int column) const { return sqlite3_column_int64(m_stmt, column); }

QString Cursor::text(int column) const
{
    // The text is asked for before its length, because this call may convert the value: the
    // integer 42 becomes "42", and the length is then 2.
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column));
}

// The view points into memory of the engine, so it must not outlive the cursor, whose destructor
// resets the statement.
QByteArrayView Cursor::utf8(int column) const
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return QByteArrayView(data, sqlite3_column_bytes(m_stmt, column));
}

}
