/*
 * Turns the bracketed expressions of template texts into values and printed text. parseText cuts a
 * text into literals and brackets, and parseExpression runs each bracket through Lexer and Parser
 * into a tree of Expr nodes. evaluateText later walks that tree through evaluate, asking the
 * Context for fields, variables and aggregates. Values travel as QVariant; toNumber and
 * valueToText decide how they count and how they print. Evaluation leaves the tree unchanged, so
 * one parse can serve many rows. Wrong syntax does not stop a print: the bracket stays in the text
 * as written.
 */
#include "platform/reportexpr.h"

#include "platform/clock.h"
#include "platform/numbers.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace report {

// One node of the tree; kind tells which members mean something. Negate has one entry in args,
// Binary two, and Call as many as were written, possibly none. Names keep the spelling of the
// template and are folded to one case only when they are evaluated.
struct Expr {
    enum Kind { Number, String, Field, Variable, Call, Negate, Binary } kind = Number;
    double number = 0;
    QString text;    // string literal, variable or function name, operator
    QString dataSet; // Field
    QList<ExprPtr> args;
};

namespace {

// ---------------------------------------------------------------- tokens

struct Token {
    enum Kind { End, Number, String, Ident, Punct } kind = End;
    QString text;
    double number = 0;
};

// The bound also admits CJK symbols and full-width punctuation, which are not letters, so these
// can stand in a name without quotes. A digit or "#" can only follow the first character.
bool isIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_') || c.unicode() > 0x2E7F; }
bool isIdentPart(QChar c) { return isIdentStart(c) || c.isDigit() || c == QLatin1Char('#'); }

// Cuts one expression into tokens. It keeps a reference to the text, which must outlive it, and
// its position is never reset, so each Lexer serves a single tokenize call.
class Lexer {
public:
    explicit Lexer(const QString &s) : m_s(s) {}

    bool tokenize(QList<Token> *out, QString *error)
    {
        while (true) {
            while (m_i < m_s.size() && m_s.at(m_i).isSpace())
                ++m_i;
            if (m_i >= m_s.size()) {
                // The closing End token lets the parser look at the current token without checking
                // for the end of the list.
                out->append(Token{});
                return true;
            }
            const QChar c = m_s.at(m_i);
            if (c.isDigit() || (c == QLatin1Char('.') && m_i + 1 < m_s.size() && m_s.at(m_i + 1).isDigit())) {
                const int start = m_i;
                while (m_i < m_s.size() && (m_s.at(m_i).isDigit() || m_s.at(m_i) == QLatin1Char('.')))
                    ++m_i;
                Token t{Token::Number, m_s.mid(start, m_i - start)};
                bool ok = false;
                t.number = t.text.toDouble(&ok);
                if (!ok) {
                    *error = QStringLiteral("数字有误：") + t.text;
                    return false;
                }
                out->append(t);
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                QString text;
                ++m_i;
                bool closed = false;
                while (m_i < m_s.size()) {
                    if (m_s.at(m_i) == c) {
                        // Inside quotes the same quote written twice stands for one: "a""b" is
                        // read as a"b. The other kind of quote needs no doubling.
                        if (m_i + 1 < m_s.size() && m_s.at(m_i + 1) == c) { // doubled quote
                            text += c;
                            m_i += 2;
                            continue;
                        }
                        ++m_i;
                        closed = true;
                        break;
                    }
                    text += m_s.at(m_i++);
                }
                if (!closed) {
                    *error = QStringLiteral("引号不成对");
                    return false;
                }
                out->append(Token{Token::String, text});
            } else if (isIdentStart(c)) {
                const int start = m_i;
                while (m_i < m_s.size() && isIdentPart(m_s.at(m_i)))
                    ++m_i;
                out->append(Token{Token::Ident, m_s.mid(start, m_i - start)});
            } else {
                static const QStringList two = {QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>")};
                const QString pair = m_s.mid(m_i, 2);
                // Pairs are tried before single characters; otherwise "<=" would become "<" and
                // "=", and the parser would find no operand after the "<".
                if (two.contains(pair)) {
                    out->append(Token{Token::Punct, pair});
                    m_i += 2;
                } else if (QStringLiteral("[](),.+-*/=<>&").contains(c)) {
                    out->append(Token{Token::Punct, QString(c)});
                    ++m_i;
                } else {
                    *error = QStringLiteral("无法识别的字符：") + c;
                    return false;
                }
            }
        }
    }

private:
    const QString &m_s;
    int m_i = 0;
};

// ---------------------------------------------------------------- parser

class Parser {
public:
    explicit Parser(QList<Token> tokens) : m_t(std::move(tokens)) {}

    ExprPtr parseAll(QString *error)
    {
        ExprPtr e = comparison();
        // A complete expression must use up all tokens: "1 2" parses as 1 and is then refused for
        // the rest.
        if (e && peek().kind != Token::End)
            fail(QStringLiteral("多余的内容：") + peek().text);
        if (!m_error.isEmpty()) {
            if (error)
                *error = m_error;
            return nullptr;
        }
        return e;
    }

private:
    const Token &peek() const { return m_t.at(m_pos); }
    bool isPunct(const char *p) const { return peek().kind == Token::Punct && peek().text == QLatin1String(p); }
    // Never moves past the End token, so peek stays within the list even after a text that breaks
    // off early.
    Token take() { return m_t.at(m_pos < m_t.size() - 1 ? m_pos++ : m_pos); }
    ExprPtr fail(const QString &why)
    {
        // Keeps the first reason, which lies closest to the mistake, when outer levels fail as
        // well.
        if (m_error.isEmpty())
            m_error = why;
        return nullptr;
    }
    bool expect(const char *p)
    {
        if (!isPunct(p)) {
            fail(QStringLiteral("缺少 ") + QLatin1String(p));
            return false;
        }
        take();
        return true;
    }

    static ExprPtr binary(const QString &op, ExprPtr a, ExprPtr b)
    {
        auto e = std::make_shared<Expr>();
        e->kind = Expr::Binary;
        e->text = op;
        e->args = {std::move(a), std::move(b)};
        return e;
    }

    ExprPtr comparison()
    {
        ExprPtr left = additive();
        // Returns after the first operator it finds, so comparisons do not chain: in a<b<c the
        // second "<" is left over and parseAll refuses it. Brackets allow it, as in (a<b)=c.
        for (const char *op : {"=", "<>", "<=", ">=", "<", ">"})
            if (left && isPunct(op)) {
                take();
                ExprPtr right = additive();
                return right ? binary(QLatin1String(op), left, right) : nullptr;
            }
        return left;
    }

    ExprPtr additive()
    {
        ExprPtr left = multiplicative();
        // The loop makes the operators group from the left: 10-4-3 is (10-4)-3 = 3. "&" shares
        // this level, so 1+2&"x" adds first and joins afterwards.
        while (left && (isPunct("+") || isPunct("-") || isPunct("&"))) {
            const QString op = take().text;
            ExprPtr right = multiplicative();
            if (!right)
                return nullptr;
            left = binary(op, left, right);
        }
        return left;
    }

    ExprPtr multiplicative()
    {
        ExprPtr left = unary();
        while (left && (isPunct("*") || isPunct("/"))) {
            const QString op = take().text;
            ExprPtr right = unary();
            if (!right)
                return nullptr;
            left = binary(op, left, right);
        }
        return left;
    }

    ExprPtr unary()
    {
        // The sign binds tighter than "*" and "/", and signs may be stacked, as in --5.
        if (isPunct("-")) {
            take();
            ExprPtr inner = unary();
            if (!inner)
                return nullptr;
            auto e = std::make_shared<Expr>();
            e->kind = Expr::Negate;
            e->args = {inner};
            return e;
        }
        // A leading plus leaves no node behind, so a text after it stays a text and is not turned
        // into a number.
        if (isPunct("+")) {
            take();
            return unary();
        }
        return primary();
    }

    ExprPtr primary()
    {
        const Token t = peek();
        switch (t.kind) {
        case Token::Number: {
            take();
            auto e = std::make_shared<Expr>();
            e->kind = Expr::Number;
            e->number = t.number;
            return e;
        }
        case Token::String: {
            take();
            auto e = std::make_shared<Expr>();
            e->kind = Expr::String;
            e->text = t.text;
            return e;
        }
        case Token::Ident: {
            take();
            // A name followed by "(" is a function, by "." a data set, and alone a variable.
            // Function names are not checked here; an unknown one parses and gives an invalid
            // value in call().
            if (isPunct("(")) {
                take();
                auto e = std::make_shared<Expr>();
                e->kind = Expr::Call;
                e->text = t.text;
                if (!isPunct(")")) {
                    while (true) {
                        ExprPtr a = comparison();
                        if (!a)
                            return nullptr;
                        e->args << a;
                        if (isPunct(",")) {
                            take();
                            continue;
                        }
                        break;
                    }
                }
                if (!expect(")"))
                    return nullptr;
                return e;
            }
            if (isPunct(".")) {
                take();
                // The field may be quoted or bare; quotes are needed when its name holds blanks or
                // operator characters. At the end of the text take() returns End, which is refused
                // here.
                const Token f = take();
                if (f.kind != Token::String && f.kind != Token::Ident)
                    return fail(QStringLiteral("数据集后缺少字段名"));
                auto e = std::make_shared<Expr>();
                e->kind = Expr::Field;
                e->dataSet = t.text;
                e->text = f.text;
                return e;
            }
            auto e = std::make_shared<Expr>();
            e->kind = Expr::Variable;
            e->text = t.text;
            return e;
        }
        case Token::Punct:
            // Square brackets group just as round ones do, so [[A]+1] works: parseText strips the
            // outer pair and the inner pair is handled here. The closing mark must be of the same
            // kind as the opening one.
            if (t.text == QLatin1String("(") || t.text == QLatin1String("[")) {
                take();
                ExprPtr inner = comparison();
                if (!inner || !expect(t.text == QLatin1String("(") ? ")" : "]"))
                    return nullptr;
                return inner;
            }
            return fail(QStringLiteral("多余的符号：") + t.text);
        case Token::End:
            break;
        }
        return fail(QStringLiteral("表达式不完整"));
    }

    QList<Token> m_t;
    int m_pos = 0;
    QString m_error;
};

// ---------------------------------------------------------------- evaluation

bool truth(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (Numbers::isNumericValue(v))
        return v.toDouble() != 0;
    const QString t = v.toString().trimmed();
    return !t.isEmpty() && t != QLatin1String("0") && t.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

// A value for arithmetic: whatever toNumber cannot read, such as a blank field, counts as 0.
double num(const QVariant &v)
{
    double d = 0;
    return toNumber(v, &d) ? d : 0.0;
}

// Delphi-style date formats (yyyy, mm, dd, hh, nn, ss) as Qt formats.
QString qtDateFormat(QString f)
{
    // Minutes are parked under a placeholder while "mm" is turned into months. Replaced directly,
    // "nn" would become "mm" and then "MM", printing the month as minutes. So "yyyy-mm-dd hh:nn"
    // gives "yyyy-MM-dd HH:mm".
    f.replace(QLatin1String("nn"), QLatin1String("§"));
    f.replace(QLatin1String("mm"), QLatin1String("MM"));
    f.replace(QLatin1String("hh"), QLatin1String("HH"));
    f.replace(QLatin1String("§"), QLatin1String("mm"));
    return f;
}

QDateTime toDateTime(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    const QString t = v.toString().trimmed();
    QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A text without a full time falls back to its first ten characters as a date at the start of
    // that day; if these are no date either, the result is invalid.
    if (!dt.isValid())
        dt = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd")).startOfDay();
    return dt;
}

QVariant call(const Expr &e, Context &ctx)
{
    const QString fn = e.text.toLower();
    // Arguments are evaluated when asked for, not beforehand, and a missing one is an invalid
    // value. This is why iif evaluates only the branch it chooses.
    auto arg = [&](int i) { return i < e.args.size() ? evaluate(*e.args.at(i), ctx) : QVariant(); };
    if (fn == QLatin1String("sum") || fn == QLatin1String("count") || fn == QLatin1String("avg") ||
        fn == QLatin1String("min") || fn == QLatin1String("max")) {
        if (e.args.isEmpty())
            return {};
        QString band;
        if (e.args.size() > 1) {
            // The second argument is read as a name and not evaluated: sum(x, MasterData1) and
            // sum(x, "MasterData1") both name that band. Any other kind of expression gives an
            // empty name.
            const Expr &b = *e.args.at(1);
            band = b.kind == Expr::Variable || b.kind == Expr::String ? b.text : QString();
        }
        // The first argument goes over as an expression, not as a value, because an aggregate
        // needs it for more than one row.
        return ctx.aggregate(fn, *e.args.at(0), band);
    }
    if (fn == QLatin1String("currtobignum"))
        return currencyToChinese(num(arg(0)));
    if (fn == QLatin1String("formatfloat"))
        return valueToText(arg(1), arg(0).toString());
    if (fn == QLatin1String("formatdatetime")) {
        const QDateTime dt = toDateTime(arg(1));
        return dt.isValid() ? dt.toString(qtDateFormat(arg(0).toString())) : QString();
    }
    // Positions count from 1, while mid counts from 0: copy("ABCDE", 2, 3) takes mid(1, 3), "BCD".
    // Without a length the rest of the text is taken, and a start below 1 counts as 1.
    if (fn == QLatin1String("copy"))
        return valueToText(arg(0)).mid(qMax(0, int(num(arg(1))) - 1), e.args.size() > 2 ? int(num(arg(2))) : -1);
    if (fn == QLatin1String("trim"))
        return valueToText(arg(0)).trimmed();
    if (fn == QLatin1String("str"))
        return valueToText(arg(0));
    if (fn == QLatin1String("abs"))
        return std::fabs(num(arg(0)));
    if (fn == QLatin1String("round"))
        return Numbers::roundTo(num(arg(0)), e.args.size() > 1 ? int(num(arg(1))) : 0);
    if (fn == QLatin1String("iif"))
        return truth(arg(0)) ? arg(1) : arg(2);
    // With or without parentheses these names end at the same variable of the context: date() asks
    // for DATE, as a bare Date does.
    if (fn == QLatin1String("date") || fn == QLatin1String("time") || fn == QLatin1String("now"))
        return ctx.variable(fn.toUpper());
    // An unknown function prints as nothing, unlike an unknown variable, which evaluateText shows
    // in its brackets.
    return {};
}

QVariant binaryOp(const QString &op, const QVariant &a, const QVariant &b)
{
    if (op == QLatin1String("&"))
        return QString(valueToText(a) + valueToText(b));
    if (op == QLatin1String("+")) {
        const bool text = a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString;
        // Plus joins as soon as one side is a text: "A"+5 gives "A5" and the texts "12"+"3" give
        // "123". The exception is a number with an empty text, which are added, so that 5+"" stays
        // the number 5.
        if (text && !(Numbers::isNumericValue(a) && b.toString().isEmpty()) && !(Numbers::isNumericValue(b) && a.toString().isEmpty()))
            return QString(valueToText(a) + valueToText(b));
        return num(a) + num(b);
    }
    if (op == QLatin1String("-"))
        return num(a) - num(b);
    if (op == QLatin1String("*"))
        return num(a) * num(b);
    if (op == QLatin1String("/")) {
        const double d = num(b);
        // Division by zero gives an invalid value, which prints as nothing and counts as 0 in
        // further arithmetic.
        return d == 0 ? QVariant() : QVariant(num(a) / d);
    }
    double x = 0, y = 0;
    int cmp;
    // Compared as numbers only when both sides read as numbers, so the texts "10" and "9" compare
    // as 10 > 9. Otherwise both are compared as printed texts, and a blank field is therefore not
    // equal to 0.
    if (toNumber(a, &x) && toNumber(b, &y))
        cmp = x < y ? -1 : (x > y ? 1 : 0);
    else
        cmp = valueToText(a).compare(valueToText(b), Qt::CaseInsensitive);
    if (op == QLatin1String("="))
        return cmp == 0;
    if (op == QLatin1String("<>"))
        return cmp != 0;
    if (op == QLatin1String("<"))
        return cmp < 0;
    if (op == QLatin1String(">"))
        return cmp > 0;
    if (op == QLatin1String("<="))
        return cmp <= 0;
    return cmp >= 0;
}

// Walks the whole tree, including the arguments of aggregates. The names come out in lower case,
// each once, in the order of first use.
void collectDataSets(const Expr &e, QStringList *out)
{
    if (e.kind == Expr::Field && !out->contains(e.dataSet.toLower()))
        out->append(e.dataSet.toLower());
    for (const ExprPtr &a : e.args)
        collectDataSets(*a, out);
}

QString groupThousands(const QString &digits)
{
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        // A comma goes in where the digits still to come are a multiple of three: for 1234567
        // before the 2 (six left) and before the 5 (three left). The test on i keeps 123 from
        // becoming ",123".
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

QString formatNumber(double value, const QString &format)
{
    const int stop = int(format.indexOf(QLatin1Char('.')));
    const QString decimals = stop < 0 ? QString() : format.mid(stop + 1);
    const int maxDec = int(decimals.size());
    const int minDec = int(decimals.count(QLatin1Char('0')));
    QString text = Numbers::formatFixed(value, maxDec);
    if (maxDec > minDec && text.contains(QLatin1Char('.'))) {
        int keep = int(text.size());
        const int point = int(text.indexOf(QLatin1Char('.')));
        while (keep > point + 1 + minDec && text.at(keep - 1) == QLatin1Char('0'))
            --keep;
        // When no decimal is left the stop goes too: 3 under "0.##" is "3.00", then "3.", then
        // "3".
        if (keep == point + 1)
            keep = point;
        text.truncate(keep);
    }
    if (format.contains(QLatin1Char(','))) {
        // The sign is set aside so that it is not counted as a digit; with it, -123456 would come
        // out as "-,123,456".
        const bool neg = text.startsWith(QLatin1Char('-'));
        QString body = neg ? text.mid(1) : text;
        const int point = int(body.indexOf(QLatin1Char('.')));
        const QString whole = point < 0 ? body : body.left(point);
        body = groupThousands(whole) + (point < 0 ? QString() : body.mid(point));
        text = neg ? QLatin1Char('-') + body : body;
    }
    return text;
}

// Each digit is its own index: at(5) is 伍.
const QString kDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");

// Writes one group of four digits, 0 to 9999, in capital numerals. A run of zeros between digits
// gives a single 零, written only when another digit follows: 1005 is 壹仟零伍 and 1500 is 壹仟伍佰.
// Leading zeros are left to integerToChinese.
QString groupToChinese(int v)
{
    static const QString units[] = {QString(), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟")};
    QString out;
    bool zero = false;
    for (int i = 3; i >= 0; --i) {
        const int d = (v / int(std::pow(10, i))) % 10;
        if (d == 0) {
            if (!out.isEmpty())
                zero = true;
            continue;
        }
        if (zero)
            out += kDigits.at(0);
        zero = false;
        out += kDigits.at(d) + units[i];
    }
    return out;
}

QString integerToChinese(long long n)
{
    // Units by group of four digits, lowest first. The fourth group counts ten thousands of 亿, so
    // its own unit is only 万.
    static const QString groupUnits[] = {QString(), QStringLiteral("万"), QStringLiteral("亿"), QStringLiteral("万")};
    int groups[4] = {0, 0, 0, 0};
    for (int g = 0; g < 4 && n > 0; ++g) {
        groups[g] = int(n % 10000);
        n /= 10000;
    }
    QString out;
    bool gap = false;
    for (int g = 3; g >= 0; --g) {
        const int v = groups[g];
        if (v == 0) {
            if (!out.isEmpty())
                gap = true;
            continue;
        }
        // A 零 joins two groups when a whole group between them is empty or the lower one lacks its
        // thousands: 120345 is 壹拾贰万零叁佰肆拾伍, and 100005000 is 壹亿零伍仟.
        if (!out.isEmpty() && (gap || v < 1000))
            out += kDigits.at(0);
        out += groupToChinese(v) + groupUnits[g];
        // Normally the 亿 comes with the group below. When that group is empty it must be added
        // here, or 1000000000000 would read 壹万 instead of 壹万亿.
        if (g == 3 && groups[2] == 0)
            out += QStringLiteral("亿");
        gap = false;
    }
    return out;
}

} // namespace

ExprPtr parseExpression(const QString &text, QString *error)
{
    QList<Token> tokens;
    QString why;
    if (!Lexer(text).tokenize(&tokens, &why)) {
        if (error)
            *error = why;
        return nullptr;
    }
    return Parser(tokens).parseAll(error);
}

QVariant evaluate(const Expr &e, Context &ctx)
{
    switch (e.kind) {
    case Expr::Number:
        return e.number;
    case Expr::String:
        return e.text;
    case Expr::Field:
        return ctx.field(e.dataSet, e.text);
    case Expr::Variable:
        return ctx.variable(e.text.toUpper());
    case Expr::Call:
        return call(e, ctx);
    case Expr::Negate:
        return -num(evaluate(*e.args.at(0), ctx));
    case Expr::Binary:
        // Both sides are evaluated whatever the operator is; only iif skips a part.
        return binaryOp(e.text, evaluate(*e.args.at(0), ctx), evaluate(*e.args.at(1), ctx));
    }
    return {};
}

QStringList dataSetsOf(const Expr &expr)
{
    QStringList out;
    collectDataSets(expr, &out);
    return out;
}

QList<TextPart> parseText(const QString &text)
{
    QList<TextPart> parts;
    QString literal;
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('[')) {
            literal += c;
            ++i;
            continue;
        }
        // The matching bracket, skipping brackets inside quotes.
        int depth = 0;
        // Quotes are tracked only from the opening bracket on, so a quote in the plain text around
        // it has no effect. A doubled quote closes and reopens the quoting here, which agrees with
        // how the Lexer reads it.
        int j = i;
        QChar quote;
        for (; j < n; ++j) {
            const QChar d = text.at(j);
            if (!quote.isNull()) {
                if (d == quote)
                    quote = QChar();
                continue;
            }
            if (d == QLatin1Char('"') || d == QLatin1Char('\''))
                quote = d;
            else if (d == QLatin1Char('['))
                ++depth;
            else if (d == QLatin1Char(']') && --depth == 0)
                break;
        }
        if (j >= n) { // no closing bracket: the rest is plain text
            literal += text.mid(i);
            break;
        }
        ExprPtr e = parseExpression(text.mid(i + 1, j - i - 1));
        if (!e) { // not an expression: printed as it stands
            // The failed bracket joins the running literal, so it and the plain text on both sides
            // become one part.
            literal += text.mid(i, j - i + 1);
        } else {
            if (!literal.isEmpty())
                parts.append(TextPart{literal, nullptr});
            literal.clear();
            parts.append(TextPart{QString(), e});
        }
        i = j + 1;
    }
    if (!literal.isEmpty())
        parts.append(TextPart{literal, nullptr});
    return parts;
}

QString evaluateText(const QList<TextPart> &parts, Context &ctx, const QString &format, std::optional<double> *number)
{
    // Cleared first, so a caller that reuses its variable does not keep the number of an earlier
    // text.
    if (number)
        number->reset();
    QString out;
    for (const TextPart &p : parts) {
        if (!p.expr) {
            out += p.literal;
            continue;
        }
        const QVariant v = evaluate(*p.expr, ctx);
        // An unknown variable prints as its name in brackets. Only a variable standing alone in
        // the bracket is treated so; inside a larger expression it counts as an empty value.
        if (p.expr->kind == Expr::Variable && !v.isValid()) {
            out += QLatin1Char('[') + p.expr->text + QLatin1Char(']');
            continue;
        }
        out += valueToText(v, format);
        // Reported only when the text is a single expression with a numeric value: "[X]" can be
        // one number, "合计：[X]" cannot. A text that merely looks like a number is not reported
        // either.
        if (number && parts.size() == 1 && Numbers::isNumericValue(v))
            *number = v.toDouble();
    }
    return out;
}

// The output is written only on success. Texts are read under the rules for typed numbers, so
// full-width digits count, and a blank text is no number.
bool toNumber(const QVariant &v, double *out)
{
    if (Numbers::isNumericValue(v)) {
        *out = v.toDouble();
        return true;
    }
    if (v.typeId() == QMetaType::Bool) {
        *out = v.toBool() ? 1 : 0;
        return true;
    }
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
        const auto d = Numbers::parse(v.toString());
        if (d) {
            *out = *d;
            return true;
        }
    }
    return false;
}

QString valueToText(const QVariant &v, const QString &format)
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A time of exactly midnight is taken as a plain date and left out.
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd"))
                                         : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    default:
        break;
    }
    if (Numbers::isNumericValue(v)) {
        if (!format.isEmpty())
            return formatNumber(v.toDouble(), format);
        // Plain digits, as the serial receipts print them: 0.00001, never 1E-5.
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            return Numbers::plainText(v.toDouble());
        return v.toString();
    }
    const QString text = v.toString();
    if (!format.isEmpty()) {
        // With a format, a text that reads as a number is formatted too: "3" under "0.00" prints
        // "3.00". Without one it prints as it stands.
        if (const auto d = Numbers::parse(text))
            return formatNumber(*d, format);
    }
    return text;
}

QString currencyToChinese(double amount)
{
    if (!std::isfinite(amount))
        return QString();
    // Works in whole cents from here on. The product can fall just short, as 1.15 * 100 does in
    // binary, so it is rounded rather than cut off. An amount that rounds to nothing leaves before
    // the sign is written, so -0.001 is 零元整.
    const long long cents = std::llround(std::fabs(Numbers::roundTo(amount, 2)) * 100.0);
    if (cents == 0)
        return QStringLiteral("零元整");
    const long long whole = cents / 100;
    const int jiao = int(cents / 10 % 10);
    const int fen = int(cents % 10);
    QString out = amount < 0 ? QStringLiteral("负") : QString();
    if (whole > 0)
        out += integerToChinese(whole) + QStringLiteral("元");
    if (jiao == 0 && fen == 0)
        return out + QStringLiteral("整");
    // Without jiao a 零 stands in for it, but only after a yuan part: 1005.05 is 壹仟零伍元零伍分, while
    // 0.05 is just 伍分.
    if (jiao > 0)
        out += kDigits.at(jiao) + QStringLiteral("角");
    else if (whole > 0)
        out += kDigits.at(0);
    // An amount that ends at the jiao is closed with 整: 12.30 is 壹拾贰元叁角整.
    out += fen > 0 ? kDigits.at(fen) + QStringLiteral("分") : QStringLiteral("整");
    return out;
}

}
