/*
 * Answers questions about goods codes and categories from the database and carries changed names
 * through the tables that repeat them. Goods and their records refer to a category by its text,
 * not its ID, so a rename or a changed goods key has to be written into each table listed in
 * RecordTables. The duplicate checks exist as single calls and, for repeated use, as
 * NewGoodsCheck; both run the same SQL, so their answers follow one rule. The functions keep no
 * state between calls except for the statements NewGoodsCheck holds.
 */
#include "goods/goodsrules.h"

#include "platform/database.h"
#include "platform/dbcursor.h"
#include "platform/errors.h"

#include <QSqlQuery>

namespace goodsrules {

namespace {

// Supplies the last parameter of the "ID <> ?" conditions. Without a row to leave out it passes
// -1, which excludes no row with a positive ID; NULL would not do, because a comparison with NULL
// is never true and the count would always be 0.
QVariantList withExcept(QVariantList values, std::optional<qint64> exceptId)
{
    values << (exceptId ? QVariant(*exceptId) : QVariant(-1));
    return values;
}

// The records that name a goods item, with the columns that hold its key in each.
struct KeyColumns {
    const char *table;
    const char *category;
    const char *name;
    const char *spec;
    const char *code;
};

// renameCategory and carryGoodsKey both loop over this list, so a table added here is covered by
// both. The column names differ between tables, hence one set for each.
constexpr KeyColumns RecordTables[] = {
    {"ypRk", "商品大类", "商品名称", "商品规格", "商品编码"},
    {"ypRktemp", "商品大类", "商品名称", "商品规格", "商品编码"},
    {"ypck", "商品大类", "商品名称", "商品规格", "商品编码"},
    {"hysdzpb", "spDL", "spmc", "spgg", "spbm"},
    {"zpxx", "赠品大类", "赠品名称", "赠品规格", "赠品编码"},
};

// Table and column names cannot be bound as parameters, so they are quoted and put into the SQL
// text.
QString q(const char *name) { return db::quoteName(QString::fromUtf8(name)); }

// Rows of another category or name that hold the code, or the internal code.
const QString CodeHeldElsewhere = QStringLiteral(
    "SELECT count(*) FROM spxx WHERE 商品编码 = ? "
    "AND (IFNULL(商品大类, '') <> ? COLLATE NOCASE OR IFNULL(商品名称, '') <> ? COLLATE NOCASE) AND ID <> ?");
// Both statements bind code, category, name and ID in that order. Goods sharing category and name
// may share a code, for instance in two specifications; a row with the same code but another name
// counts. NULL is compared as empty text, and NOCASE ignores case for ASCII letters only.
const QString InternalCodeHeldElsewhere = QStringLiteral(
    "SELECT count(*) FROM spxx WHERE 商品内部编码 = ? "
    "AND (IFNULL(商品大类, '') <> ? COLLATE NOCASE OR IFNULL(商品名称, '') <> ? COLLATE NOCASE) AND ID <> ?");


}

// Both statements live as long as the checker, so checking many goods in a row only binds new
// values.
struct NewGoodsCheck::Impl {
    db::Statement code{CodeHeldElsewhere};
    db::Statement internal{InternalCodeHeldElsewhere};
};

namespace {
int countWith(db::Statement &statement, const QVariantList &values)
{
    const int n = statement.run(values) ? int(statement.integer(0)) : 0;
    // The count is read before this, because the reset ends the result and readies the statement
    // for its next run.
    statement.reset();
    return n;
}
}

NewGoodsCheck::NewGoodsCheck() : d(std::make_unique<Impl>()) {}

// Impl is complete only in this source, and unique_ptr needs that to destroy it.
NewGoodsCheck::~NewGoodsCheck() = default;

int NewGoodsCheck::codeHeldElsewhere(const QString &code, const QString &category, const QString &name)
{
    // The goods checked here have no row yet, so -1 leaves none out.
    return countWith(d->code, {code, category, name, -1});
}

int NewGoodsCheck::internalCodeHeldElsewhere(const QString &internalCode, const QString &category, const QString &name)
{
    return countWith(d->internal, {internalCode, category, name, -1});
}

// Counts rows with the whole key, unlike the checks for a code held elsewhere. A NULL
// specification equals an empty one, but a row with a NULL code, category or name never matches.
int countSameKey(const GoodsKey &key, std::optional<qint64> exceptId)
{
    return db::scalar(QStringLiteral("SELECT count(*) FROM spxx WHERE 商品编码 = ? AND 商品大类 = ? AND 商品名称 = ? "
                                     "AND IFNULL(商品规格, '') = ? COLLATE NOCASE AND ID <> ?"),
                      withExcept({key.code, key.category, key.name, key.spec}, exceptId))
        .toInt();
}

int countCodeHeldElsewhere(const QString &code, const QString &category, const QString &name,
                           std::optional<qint64> exceptId)
{
    return db::scalar(CodeHeldElsewhere, withExcept({code, category, name}, exceptId)).toInt();
}

int countInternalCodeHeldElsewhere(const QString &internalCode, const QString &category, const QString &name,
                                   std::optional<qint64> exceptId)
{
    return db::scalar(InternalCodeHeldElsewhere, withExcept({internalCode, category, name}, exceptId)).toInt();
}

// Continues from the largest code in use and does not fill gaps. With 4 digits, "0041" leads to
// "0042", and no such code at all leads to "0001"; after "9999" the next would be 10000, which
// reaches the limit, so a null string is returned.
QString NextInternalCode(int digits)
{
    Q_ASSERT(digits >= 1 && digits <= 9);
    // Only codes of exactly `digits` digits take part; among them text order is number order.
    const QVariant largest = db::scalar(QStringLiteral("SELECT max(商品内部编码) FROM spxx "
                                                       "WHERE length(商品内部编码) = ? AND 商品内部编码 NOT GLOB '*[^0-9]*'"),
                                        {digits});
    qint64 next = 1;
    if (!largest.isNull() && !largest.toString().isEmpty())
        next = largest.toString().toLongLong() + 1;
    qint64 limit = 1;
    for (int i = 0; i < digits; ++i)
        limit *= 10;
    if (next >= limit)
        return QString();
    return QStringLiteral("%1").arg(next, digits, 10, QLatin1Char('0'));
}

// Prefers the top-level row with the root's name, then the top-level row with the lowest ID. If
// there is none it inserts one, so a call may write to the table.
qint64 rootCategoryId()
{
    const QString root = QString::fromUtf8(RootCategoryName);
    const QVariant id = db::scalar(QStringLiteral("SELECT ID FROM spdlxx WHERE pid = 0 "
                                                  "ORDER BY (商品大类 = ?) DESC, ID LIMIT 1"),
                                   {root});
    if (id.isValid() && !id.isNull())
        return id.toLongLong();
    return db::exec(QStringLiteral("INSERT INTO spdlxx (pid, 商品大类) VALUES (0, ?)"), {root}).lastInsertId().toLongLong();
}

bool categoryExists(const QString &name)
{
    return db::count(QStringLiteral("SELECT 1 FROM spdlxx WHERE 商品大类 = ? LIMIT 1"), {name}) > 0;
}

bool ensureCategory(const QString &name)
{
    if (categoryExists(name))
        return false;
    // One transaction covers both inserts, as rootCategoryId may have to create the root before
    // the category goes under it.
    db::Transaction tx;
    addCategory(rootCategoryId(), name);
    tx.commit();
    return true;
}

// Does not look for an existing category of that name; ensureCategory makes that check before
// calling.
qint64 addCategory(qint64 parentId, const QString &name)
{
    return db::exec(QStringLiteral("INSERT INTO spdlxx (pid, 商品大类) VALUES (?, ?)"), {parentId, name})
        .lastInsertId()
        .toLongLong();
}

void renameCategory(qint64 id, const QString &oldName, const QString &newName)
{
    db::Transaction tx;
    // Checked before the goods are touched: if the row has gone, the throw leaves the function
    // without a commit.
    if (db::exec(QStringLiteral("UPDATE spdlxx SET 商品大类 = ? WHERE ID = ?"), {newName, id}).numRowsAffected() != 1)
        throw DbError(QStringLiteral("类别已不存在"));
    db::exec(QStringLiteral("UPDATE spxx SET 商品大类 = ? WHERE 商品大类 = ?"), {newName, oldName});
    for (const KeyColumns &t : RecordTables)
        db::exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(q(t.table), q(t.category)), {newName, oldName});
    tx.commit();
}

bool categoryHasGoods(const QString &name)
{
    return db::count(QStringLiteral("SELECT 1 FROM spxx WHERE 商品大类 = ? LIMIT 1"), {name}) > 0;
}

bool categoryHasChildren(qint64 id)
{
    // A row that names itself as its parent is not counted as its own child.
    return db::count(QStringLiteral("SELECT 1 FROM spdlxx WHERE pid = ? AND ID <> ? LIMIT 1"), {id, id}) > 0;
}

// Moves the records of a goods item to its new key, unless another goods row still has the old
// key, since the records may then belong to that row. movedRowId keeps the changed row itself out
// of that count. It opens no transaction, so a caller that needs all the updates to succeed or
// fail together must provide one.
void carryGoodsKey(const GoodsKey &from, const GoodsKey &to, qint64 movedRowId)
{
    if (from == to || countSameKey(from, movedRowId) > 0)
        return;
    for (const KeyColumns &t : RecordTables) {
        // The four new values come first and the four old ones after them, both in the order
        // category, name, specification, code. NULL columns match empty key parts.
        db::exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = ?, %5 = ? "
                                "WHERE IFNULL(%2, '') = ? COLLATE NOCASE AND IFNULL(%3, '') = ? COLLATE NOCASE "
                                "AND IFNULL(%4, '') = ? COLLATE NOCASE AND IFNULL(%5, '') = ? COLLATE NOCASE")
                     .arg(q(t.table), q(t.category), q(t.name), q(t.spec), q(t.code)),
                 {to.category, to.name, to.spec, to.code, from.category, from.name, from.spec, from.code});
    }
}

}
