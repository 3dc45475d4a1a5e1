// The statements a list grid runs over the statement it shows: a stretch of its rows, its
// count and sums, its rows in the order of a title click, and where one row stands in that
// order. The statement's columns are named c0, c1 … by position, whatever it calls them.
//
// A title click orders the rows by the kind of value first (empty, then numbers, then texts),
// numbers as numbers and texts in the Chinese collation (then as stored, so that the order is
// total); rows alike in that column keep the order of the statement's own ORDER BY as far as
// its terms name columns of the list, then the order of the other columns, left to right.
#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace listquery {

// A statement split before its last ORDER BY outside brackets, quotes and comments: `body` is
// what selects the rows, `orderBy` the terms. Nothing is split off when a LIMIT follows.
struct Parts {
    QString body;
    QString orderBy;
};
Parts split(const QString &sql);

// One term of an ORDER BY that names a column (or gives its number): the term as written,
// its name or number, and its direction.
struct Term {
    QString name;
    int number = 0; // 1-based, when the term is a column number
    QString collation;
    bool descending = false;
};
// The leading terms that are plain column names or numbers; the first other term ends them.
QList<Term> plainTerms(const QString &orderBy);

// 0 for an empty value (NULL or an empty text), 1 for a number, 2 for anything else: the
// first key of a title click's order.
int kindOf(const QVariant &value);

struct Sort {
    int column = -1;
    bool descending = false;
    bool isSet() const { return column >= 0; }
};

class Statements {
public:
    Statements() = default;
    Statements(const QString &sql, const QStringList &fields);

    // The rows in the list's order (reversed: the other way round, only when sorted), every
    // column or only `column`, from `offset`, at most `limit` (negative: all).
    QString rows(const Sort &sort, qint64 offset = 0, qint64 limit = -1, bool reversed = false, int column = -1) const;
    // count(*) and the sums of the columns (ctotal), in that order.
    QString totals(const QList<int> &columns) const;
    // The first row whose `column` equals the one value bound.
    QString rowWhere(int column) const;
    // Whether each row's `column` equals the one value bound, in the list's order.
    QString matches(const Sort &sort, int column) const;
    // Rows that come before a row whose sorted column holds `value`, counted; the values to
    // bind are put in `bind`.
    QString countBefore(const Sort &sort, const QVariant &value, QVariantList &bind) const;
    // The rows tied in the sorted column with a row that holds `value` there, in their
    // order; the values to bind are put in `bind`.
    QString ties(const Sort &sort, const QVariant &value, QVariantList &bind) const;

    bool isValid() const { return !m_sql.isEmpty(); }

private:
    QString with(const QString &select) const;
    QString kind(int column) const;
    QStringList orderTerms(const Sort &sort, bool reversed) const;
    QStringList tieTerms(int skipColumn) const;

    QString m_sql;   // as given
    QString m_body;  // without its ORDER BY
    QString m_names; // "c0,c1,…"
    int m_fields = 0;
    QList<Term> m_ownOrder; // the statement's own terms that name columns, as column numbers
    QList<int> m_ownColumns;
};

}
