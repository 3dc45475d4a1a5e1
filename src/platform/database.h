// The one database connection of the program and the small set of calls every window
// uses on it: statements with bound values only, single values, and a transaction guard.
#pragma once
#include "platform/errors.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>

class ExactAmount;

namespace db {

// The name of the shared connection.
inline constexpr const char *ConnectionName = "adoConn";

// Opens the file exclusively (WAL, full sync) and checks that it is a database.
// Returns false with the database's text in `error` when it is not.
bool open(const QString &path, QString *error = nullptr);
// Closes the connection; the next statement opens it again on the same file.
void close();
bool isOpen();
// The file the connection is bound to (empty before the first open).
QString filePath();
QSqlDatabase connection();

// Runs one statement with its values bound in order and returns the active query.
// Throws DbError with the database's text when the statement fails.
QSqlQuery exec(const QString &sql, const QVariantList &values = {});
// The first column of the first row, or an invalid QVariant when there is none.
QVariant scalar(const QString &sql, const QVariantList &values = {});
// The sum of the first column over the rows a SELECT returns, each figure taken as stored (its
// 15 significant digits) and added to every decimal it holds; a null counts 0, no row gives 0.
// A stored debt or balance summed here is the exact sum, where SQL's sum() of the doubles may
// drift in the last digits and round() hides the decimals beyond its own.
ExactAmount exactSum(const QString &sql, const QVariantList &values = {});
// The number of rows a SELECT returns.
int count(const QString &sql, const QVariantList &values = {});

// All or nothing: rolls back on destruction unless commit() was called. Guards nest
// (savepoints), so a save may call another save.
class Transaction {
public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    QString m_savepoint;
    bool m_done = false;
};

// Whether a transaction guard is open on the connection.
bool inTransaction();

// Calls `tick` every `everySteps` steps of the database engine while a statement runs on
// the shared connection, so that a long statement (an index built over a large file) can
// keep a window moving. The tick must not use the connection. Empty: no calls.
void setProgressHandler(std::function<void()> tick, int everySteps = 4000);

// Table names of the database compared without regard to case.
bool tableExists(const QString &name);
// The columns of a table in their order (empty when the table does not exist).
QStringList columnsOf(const QString &table);

// Quotes a name for SQL text (table and column names only, never values).
QString quoteName(const QString &name);

}
