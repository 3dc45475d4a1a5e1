// The tables of the database with every column in its order, declared once: they serve
// the creation of a new file, the bringing up to date of an older one, and the tests.
#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

namespace schema {

struct Column {
    QString name;
    QString type; // as the data definitions write it: "counter PRIMARY KEY", "varchar(20)", "FLOAT", "bit" …
};

struct Table {
    QString name;
    std::vector<Column> columns;
};

// The tables in the order they are created: the 25 of the shop's records, then the
// program's own journal of merchant-scan orders and the checkout's copies of bills under edit.
const std::vector<Table> &tables();
const Table *find(const QString &name);

// The SQLite column definition for one column: text columns compare without regard to
// case, yes/no columns are BOOLEAN 0/1, dates are text.
QString columnDefinition(const Column &column);
QString createStatement(const Table &table);

// A new file: every table and the seed rows. Throws DbError when a statement fails.
bool CreateSchema();
// An older file brought to the tables and columns of this version, step by step in the
// order older versions grew, each step's column and the conversion it needs committed
// together (a step interrupted is done again at the next start, never twice); empty seed
// tables are seeded; no column or row is ever dropped. Throws DbError when a statement
// fails (the steps before it stay done). Closes the connection at its end.
void UpgradeSchema();

// The seed rows, each group only when its table is empty (the categories: when the tree
// holds at most its root).
void seedMembersWhenEmpty();
void seedTextsWhenEmpty();
void seedCategories();
void seedGoodsWhenEmpty();
void seedItemsWhenEmpty();
void seedLevelsWhenEmpty();
// The indexes that speed the lookups, each made when it is not there yet; indexes an older
// version made and this one replaced are dropped.
void CreateIndexes();
// The names of the indexes the schema declares, in the order they are made.
QStringList indexNames();

// A goods item's key as one text, written over four SQL terms (columns or parameters): code,
// spec, category and name, each empty when missing, joined by the unit separator (0x1F, which
// no typed name holds) and with Latin letters folded to lower case as NOCASE folds them. Two
// records name the same goods exactly when their keys are equal. The stock indexes lead with
// it, so a query grouping or comparing by it must write it through this function.
QString goodsKey(const QString &code, const QString &spec, const QString &category, const QString &name);
// The rows whose goods key (over these four columns) begins with `fields` (code; code and spec;
// code, spec and category): a range of a stock index. The values the condition binds are
// appended to `values`.
QString goodsKeyPrefix(const QString &code, const QString &spec, const QString &category, const QString &name,
                       const QStringList &fields, QVariantList &values);

}
