/*
 * Turns one SELECT into the further SQLite queries that page, count, search and sort its rows;
 * nothing is executed here, only text and bind values come out. The statement is cut into tokens
 * to find its closing ORDER BY, whose plain terms are matched to the field names once, at
 * construction. Queries then wrap the statement as a common table expression with columns c0, c1
 * and so on, so that later text needs no real names. Ordering, counting the rows before a value
 * and listing its ties rest on the same ranking (empty, number, other) and the same tie terms, so
 * a change to one must be made in all.
 */
#include "widgets/listquery.h"

#include "platform/sqlextensions.h"

namespace listquery {

namespace {

const QString Rows = QStringLiteral("grid_rows__");

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c.unicode() > 127; }

// One piece of SQL text outside quotes and comments: a word, a quoted name, a number or a sign.
struct Token {
    enum Kind { Word, Quoted, Number, Sign } kind;
    QString text;
    qsizetype start = 0, end = 0;
    int depth = 0; // brackets around it
};

// Brackets are counted so that callers can tell the outermost level from subqueries and function
// arguments. Start and end are offsets into the text given, which lets a caller cut the original
// there with its comments and quotes intact.
QList<Token> tokens(const QString &s)
{
    QList<Token> out;
    int depth = 0;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && s.at(i + 1) == QLatin1Char('-')) {
            while (i < n && s.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && s.at(i + 1) == QLatin1Char('*')) {
            // An unclosed comment runs to the end of the text.
            const qsizetype close = s.indexOf(QStringLiteral("*/"), i + 2);
            i = close < 0 ? n : close + 2;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            const qsizetype start = i;
            QString text;
            ++i;
            while (i < n) {
                if (s.at(i) == close) {
                    // 'it''s' gives the text it's. A name in square brackets has no doubling, so
                    // its first closing bracket ends it.
                    if (close != QLatin1Char(']') && i + 1 < n && s.at(i + 1) == close) { // doubled: the character itself
                        text += close;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += s.at(i++);
            }
            // A quoted string is a value, not a name: it only keeps a term from being plain.
            out << Token{c == QLatin1Char('\'') ? Token::Sign : Token::Quoted, text, start, i, depth};
        } else if (c.isDigit()) {
            // Letters are taken too, so 1e5 stays one token, which plainTerms then refuses as a
            // column number.
            const qsizetype start = i;
            while (i < n && (s.at(i).isLetterOrNumber() || s.at(i) == QLatin1Char('.')))
                ++i;
            out << Token{Token::Number, s.mid(start, i - start), start, i, depth};
        } else if (isWordChar(c)) {
            const qsizetype start = i;
            while (i < n && isWordChar(s.at(i)))
                ++i;
            out << Token{Token::Word, s.mid(start, i - start), start, i, depth};
        } else {
            if (c == QLatin1Char('('))
                ++depth;
            // The opening bracket counts as inside and the closing one as outside: in (a) the
            // depths are 1, 1 and 0. An unmatched closing bracket leaves the running depth at 0.
            out << Token{Token::Sign, QString(c), i, i + 1, c == QLatin1Char(')') ? depth - 1 : depth};
            if (c == QLatin1Char(')'))
                depth = qMax(0, depth - 1);
            ++i;
        }
    }
    return out;
}

bool isWord(const Token &t, const char *word)
{
    return t.kind == Token::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

QString column(int c) { return QStringLiteral("c%1").arg(c); }

QString direction(bool descending) { return descending ? QStringLiteral(" DESC") : QString(); }

}

// Only an ORDER BY outside all brackets counts, so one in a subquery or a window stays in the
// body; of several, the last is taken. With a LIMIT or OFFSET after it the whole text remains the
// body and the order comes back empty, because there the order decides which rows are given at
// all.
Parts split(const QString &sql)
{
    QString text = sql.trimmed();
    while (text.endsWith(QLatin1Char(';')))
        text = text.chopped(1).trimmed();
    const QList<Token> t = tokens(text);
    qsizetype orderAt = -1, termsAt = -1;
    for (qsizetype i = 0; i + 1 < t.size(); ++i) {
        if (t[i].depth != 0)
            continue;
        if (isWord(t[i], "ORDER") && isWord(t[i + 1], "BY")) {
            orderAt = t[i].start;
            termsAt = t[i + 1].end;
        } else if (orderAt >= 0 && (isWord(t[i], "LIMIT") || isWord(t[i], "OFFSET"))) {
            return {text, QString()};
        }
    }
    // The loop looks at pairs and stops before the last token, which is therefore tested here.
    if (!t.isEmpty() && orderAt >= 0 && (isWord(t.last(), "LIMIT") || isWord(t.last(), "OFFSET")))
        return {text, QString()};
    if (orderAt < 0)
        return {text, QString()};
    return {text.left(orderAt).trimmed(), text.mid(termsAt).trimmed()};
}

// Reads terms from the left and stops at the first that is more than a name or number with a
// collation and direction. "day DESC, a + b, id" gives day alone: a is taken as a name, then
// dropped when the plus sign follows.
QList<Term> plainTerms(const QString &orderBy)
{
    QList<Term> out;
    const QList<Token> t = tokens(orderBy);
    qsizetype i = 0;
    while (i < t.size()) {
        Term term;
        // A name, perhaps after its table's name, or a column number.
        if (t[i].kind == Token::Number) {
            bool ok = false;
            term.number = t[i].text.toInt(&ok);
            if (!ok || term.number < 1)
                return out;
            ++i;
        } else {
            if (t[i].kind != Token::Word && t[i].kind != Token::Quoted)
                return out;
            term.name = t[i++].text;
            // Of a qualified name such as t.day only the last part is kept, to be compared with
            // field names.
            while (i + 1 < t.size() && t[i].kind == Token::Sign && t[i].text == QLatin1String(".")
                   && (t[i + 1].kind == Token::Word || t[i + 1].kind == Token::Quoted)) {
                term.name = t[i + 1].text;
                i += 2;
            }
        }
        if (i + 1 < t.size() && isWord(t[i], "COLLATE") && t[i + 1].kind != Token::Sign) {
            term.collation = t[i + 1].text;
            i += 2;
        }
        if (i < t.size() && (isWord(t[i], "ASC") || isWord(t[i], "DESC"))) {
            term.descending = isWord(t[i], "DESC");
            ++i;
        }
        out << term;
        if (i == t.size())
            return out;
        if (t[i].kind != Token::Sign || t[i].text != QLatin1String(","))
            return out.mid(0, out.size() - 1); // the term goes on: it is not a plain one
        ++i;
    }
    return out;
}

// Must rank values as the SQL of Statements::kind() does, since countBefore() and ties() choose
// their condition by this one and compare with that one. The text "12" is 2, not 1, in both.
int kindOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
        return 0;
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return 1;
    default:
        return 2;
    }
}

Statements::Statements(const QString &sql, const QStringList &fields) : m_sql(sql), m_fields(int(fields.size()))
{
    const Parts parts = split(sql);
    m_body = parts.body;
    QStringList names;
    for (int c = 0; c < m_fields; ++c)
        names << column(c);
    m_names = names.join(QLatin1Char(','));
    for (const Term &term : plainTerms(parts.orderBy)) {
        int c = term.number > 0 ? term.number - 1 : -1;
        for (int f = 0; c < 0 && f < m_fields; ++f)
            if (fields.at(f).compare(term.name, Qt::CaseInsensitive) == 0)
                c = f;
        // A term that names no field is passed over, and so is a column already taken, as its
        // first term has decided its order. m_ownColumns and m_ownOrder stay parallel.
        if (c < 0 || c >= m_fields || m_ownColumns.contains(c))
            continue;
        m_ownColumns << c;
        m_ownOrder << term;
    }
}

QString Statements::with(const QString &select) const
{
    // The line break before the bracket keeps a trailing -- comment in the body from swallowing
    // it. All parts are filled in by one arg() call, so a %1 inside the statement's own text is
    // left alone. The statement stands first, so its bound values come before those of the select.
    return QStringLiteral("WITH %1(%2) AS (%3\n) %4").arg(Rows, m_names, m_body, select);
}

QString Statements::kind(int c) const
{
    return QStringLiteral("(CASE WHEN %1 IS NULL OR %1 = '' THEN 0 WHEN typeof(%1) IN ('integer','real') THEN 1 ELSE 2 END)")
        .arg(column(c));
}

// The statement's own order comes first, then the remaining columns compared bytewise, so that
// only rows alike in every column are left without a fixed order. With three fields, own order c1
// DESC and column 0 skipped, this gives "c1 DESC, c2 COLLATE BINARY".
QStringList Statements::tieTerms(int skipColumn) const
{
    QStringList out;
    for (int i = 0; i < m_ownColumns.size(); ++i) {
        const int c = m_ownColumns.at(i);
        if (c == skipColumn)
            continue;
        const Term &t = m_ownOrder.at(i);
        out << column(c) + (t.collation.isEmpty() ? QString() : QStringLiteral(" COLLATE ") + t.collation)
                + direction(t.descending);
    }
    for (int c = 0; c < m_fields; ++c)
        if (c != skipColumn && !m_ownColumns.contains(c))
            out << column(c) + QStringLiteral(" COLLATE BINARY");
    return out;
}

QStringList Statements::orderTerms(const Sort &sort, bool reversed) const
{
    // A descending sort turns only the sorted column and leaves the ties as they are, while
    // reversed turns every term, giving the exact list from its end. Descending and reversed
    // together make the sorted column ascend again.
    const bool down = sort.descending != reversed;
    // Empty values all alike (NULL and the empty text), so that they keep their order too.
    const QString value = QStringLiteral("(CASE WHEN %1 <> '' THEN %1 END)").arg(column(sort.column));
    // The bytewise term parts texts that the Chinese collation holds equal, so that ties() may
    // treat only identical texts as tied.
    QStringList out{kind(sort.column) + direction(down),
                    value + QStringLiteral(" COLLATE ") + QLatin1String(db::ChineseCollation) + direction(down),
                    value + QStringLiteral(" COLLATE BINARY") + direction(down)};
    for (QString term : tieTerms(sort.column)) {
        if (reversed) {
            if (term.endsWith(QLatin1String(" DESC")))
                term.chop(5);
            else
                term += QStringLiteral(" DESC");
        }
        out << term;
    }
    return out;
}

// A negative c selects all columns and a negative limit all rows. The reversed flag matters only
// with a sort set.
QString Statements::rows(const Sort &sort, qint64 offset, qint64 limit, bool reversed, int c) const
{
    const QString what = c < 0 ? QStringLiteral("*") : column(c);
    QString sql;
    // Without a sort the full statement is wrapped, its ORDER BY included, since that gives the
    // order of the rows.
    if (!sort.isSet())
        sql = QStringLiteral("WITH %1(%2) AS (%3\n) SELECT %4 FROM %1").arg(Rows, m_names, m_sql, what);
    else
        sql = with(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(what, Rows, orderTerms(sort, reversed).join(QStringLiteral(", "))));
    // SQLite takes OFFSET only after a LIMIT, and LIMIT -1 means no limit.
    if (limit >= 0 || offset > 0)
        sql += QStringLiteral(" LIMIT %1 OFFSET %2").arg(limit < 0 ? -1 : limit).arg(offset);
    return sql;
}

// The count is in the first result column and the sums follow in the order of the columns given.
// The body is enough, as its removed ORDER BY does not change which rows there are.
QString Statements::totals(const QList<int> &columns) const
{
    QString select = QStringLiteral("SELECT count(*)");
    for (int c : columns)
        select += QStringLiteral(", ctotal(%1)").arg(column(c));
    return with(select + QStringLiteral(" FROM ") + Rows);
}

QString Statements::rowWhere(int c) const
{
    return with(QStringLiteral("SELECT * FROM %1 WHERE %2 = ? LIMIT 1").arg(Rows, column(c)));
}

// Gives one result per row in list order, so the place of the first 1 is the row number: 0, 0, 1
// means row 2. An SQL NULL in the column gives NULL.
QString Statements::matches(const Sort &sort, int c) const
{
    if (!sort.isSet())
        return QStringLiteral("WITH %1(%2) AS (%3\n) SELECT %4 = ? FROM %1").arg(Rows, m_names, m_sql, column(c));
    return with(QStringLiteral("SELECT %1 = ? FROM %2 ORDER BY %3").arg(column(c), Rows, orderTerms(sort, false).join(QStringLiteral(", "))));
}

// Counts the rows that the sorted column alone puts before the value; equal ones are left to
// ties(). With NULL, 3, 5 and 'a' in the column, the value 5 has two rows before it ascending and
// one descending. Values are appended to bind, one for each placeholder in order.
QString Statements::countBefore(const Sort &sort, const QVariant &value, QVariantList &bind) const
{
    const QString k = kind(sort.column), c = column(sort.column);
    const QString zh = c + QStringLiteral(" COLLATE ") + QLatin1String(db::ChineseCollation);
    const QString raw = c + QStringLiteral(" COLLATE BINARY");
    const QString less = sort.descending ? QStringLiteral(">") : QStringLiteral("<");
    QString where;
    switch (kindOf(value)) {
    case 0:
        where = sort.descending ? QString(k + QStringLiteral(" > 0")) : QStringLiteral("0");
        break;
    case 1:
        where = sort.descending ? QStringLiteral("%1 = 2 OR (%1 = 1 AND %2 > ?)").arg(k, c)
                                : QStringLiteral("%1 = 0 OR (%1 = 1 AND %2 < ?)").arg(k, c);
        bind << value;
        break;
    // Ascending, all empty values and numbers come before a text; descending, no kind ranks above
    // 2, so only other texts can.
    default:
        where = QStringLiteral("%1 %2 2 OR (%1 = 2 AND (%3 %4 ? OR (%3 = ? AND %5 %4 ?)))")
                    .arg(k, sort.descending ? QStringLiteral(">") : QStringLiteral("<"), zh, less, raw);
        bind << value << value << value;
        break;
    }
    return with(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(Rows, where));
}

// Gives the rows equal in the sorted column, in the order they have within the list. A row's index
// among them plus countBefore() is its row number: 2 before and index 1 make row 3.
QString Statements::ties(const Sort &sort, const QVariant &value, QVariantList &bind) const
{
    const QString k = kind(sort.column), c = column(sort.column);
    QString where;
    switch (kindOf(value)) {
    case 0:
        where = k + QStringLiteral(" = 0");
        break;
    case 1:
        where = QStringLiteral("%1 = 1 AND %2 = ?").arg(k, c);
        bind << value;
        break;
    default:
        where = QStringLiteral("%1 = 2 AND %2 COLLATE BINARY = ?").arg(k, c);
        bind << value;
        break;
    }
    QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2").arg(Rows, where);
    const QStringList terms = tieTerms(sort.column);
    // There are no terms when the sorted column is the only field.
    if (!terms.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
    return with(sql);
}

}
