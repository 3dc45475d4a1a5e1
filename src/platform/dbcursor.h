// Reading a long result one row at a time, straight from the engine under the shared
// connection: nothing is kept but the current row. A cursor lives within one call and never
// across a turn of the event loop (an open read would hold back what the program writes).
#pragma once
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

// The engine handle of the shared connection (opened when needed). Throws DbError.
sqlite3 *engine();

// Cursors keep their prepared statements for the next cursor of the same text (the lookups a
// keystroke or a scanned line runs again and again), one idle statement per text. The
// connection finalizes them before it closes.
void releaseStatements();

// A statement prepared once and run again and again within one call (a long loop of look-ups
// and inserts), with nothing looked up between the runs.
class Statement {
public:
    // Prepares the statement; throws DbError.
    explicit Statement(const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Binds the values in order and steps to the first row: true when there is one (its
    // columns readable until the next run). Throws DbError.
    bool run(const QVariantList &values);
    QString text(int column) const;
    qint64 integer(int column) const;
    // Lets go of the row read (the next run does it as well).
    void reset();

private:
    sqlite3_stmt *m_stmt = nullptr;
    QString m_sql;
};

class Cursor {
public:
    // Prepares the statement and binds the values in order; throws DbError.
    explicit Cursor(const QString &sql, const QVariantList &values = {});
    ~Cursor();
    Cursor(const Cursor &) = delete;
    Cursor &operator=(const Cursor &) = delete;

    // Steps to the next row; false after the last. Throws DbError.
    bool next();

    int columnCount() const { return m_columns; }
    QString columnName(int column) const;
    // The declared type of a column that stands for a table column ("BOOLEAN", "REAL" …),
    // empty for an expression.
    QString declaredType(int column) const;

    // The values of the current row as the database connection of Qt gives them:
    // qlonglong, double, QString or QByteArray, and a null QString for NULL.
    QVariant value(int column) const;
    bool isNull(int column) const;
    double number(int column) const;
    qint64 integer(int column) const;
    QString text(int column) const;
    // The text as UTF-8 bytes, valid until the next step (no copy).
    QByteArrayView utf8(int column) const;

private:
    sqlite3_stmt *m_stmt = nullptr;
    QByteArray m_text;    // the statement's text, its key among the kept statements
    quint64 m_generation; // the kept statements it may go back to
    int m_columns = 0;
    QString m_sql;
};

}
