// One import: the rows of the worksheet read, checked and appended in one transaction.
#include "core/excelimport.h"

#include "core/schema.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/dbcursor.h"
#include "platform/errors.h"
#include "platform/money.h"
#include "platform/numbers.h"

#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

const QChar Q = QLatin1Char('"');

bool has(const QString &text, QStringView word) { return text.contains(word); }

QString today() { return Clock::today().toString(QStringLiteral("yyyy-MM-dd")); }

enum class Kind { Key, Number, Date, Boolean, Text };
struct ColumnKind {
    Kind kind = Kind::Text;
    int length = 0;
    bool goodsText = false; // control characters refused
};

ColumnKind kindOf(const QString &table, const QString &column)
{
    for (const schema::Table &t : schema::tables()) {
        if (t.name.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        for (const schema::Column &c : t.columns) {
            if (c.name.compare(column, Qt::CaseInsensitive) != 0)
                continue;
            const QString type = c.type.toLower();
            if (type.contains(QLatin1String("primary key")))
                return {Kind::Key};
            if (type.startsWith(QLatin1String("float")) || type.startsWith(QLatin1String("integer")) || type.startsWith(QLatin1String("double")))
                return {Kind::Number};
            if (type.startsWith(QLatin1String("datetime")))
                return {Kind::Date};
            if (type.startsWith(QLatin1String("bit")))
                return {Kind::Boolean};
            static const QRegularExpression length(QStringLiteral("\\((\\d+)\\)"));
            const auto m = length.match(type);
            return {Kind::Text, m.hasMatch() ? m.captured(1).toInt() : 0};
        }
    }
    return {Kind::Text};
}

bool isGoodsText(const QString &column)
{
    static const QStringList columns = {QStringLiteral("商品大类"), QStringLiteral("商品名称"), QStringLiteral("商品规格"),
                                        QStringLiteral("商品编码"), QStringLiteral("商品内部编码")};
    return columns.contains(column, Qt::CaseInsensitive);
}

bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || (c.unicode() >= 0x80 && c.unicode() < 0xa0))
            return true;
    return false;
}

// Characters, not UTF-16 units: a character beyond the first plane counts once.
int characters(const QString &text)
{
    int n = 0;
    for (const QChar c : text)
        n += c.isLowSurrogate() ? 0 : 1;
    return n;
}

std::optional<QString> dateText(const QString &text)
{
    const QString date = text.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    for (const char *format : {"yyyy-M-d", "yyyyMMdd"}) {
        const QDate d = QDate::fromString(date, QString::fromLatin1(format));
        if (d.isValid() && d.year() >= 1000)
            return d.toString(QStringLiteral("yyyy-MM-dd"));
    }
    return std::nullopt;
}

std::optional<int> booleanValue(const QString &text)
{
    if (text == u"是" || text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1"))
        return 1;
    if (text == u"否" || text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0"))
        return 0;
    return std::nullopt;
}

// Runs a statement of the import (an insert) to its end.
void step(db::Statement &statement, const QVariantList &values)
{
    statement.run(values);
}

// Whether the look-up finds a row; the first two columns of it.
bool lookUp(db::Statement &statement, const QVariantList &values, QString *first = nullptr, QString *second = nullptr)
{
    if (!statement.run(values))
        return false;
    if (first)
        *first = statement.text(0);
    if (second)
        *second = statement.text(1);
    statement.reset();
    return true;
}

// The name of the first template field whose name contains `word`.
QString fieldContaining(const excelimport::Template &t, QStringView word)
{
    for (const auto &f : t.fields)
        if (has(f.name, word))
            return f.name;
    return QString();
}

}

// The texts of one row by template name (a null text is a field the row leaves unset), and
// the values converted for the insert; both held by field position, looked up by name.
struct excelimport::Import::Row {
    explicit Row(const QHash<QString, int> &index) : text{this}, value{this}, m_index(index)
    {
        m_texts.resize(index.size());
        m_values.resize(index.size());
    }
    struct Texts {
        Row *row;
        QString value(const QString &name) const
        {
            const int i = row->m_index.value(name, -1);
            return i < 0 ? QString() : row->m_texts.at(i);
        }
        void insert(const QString &name, const QString &t)
        {
            const int i = row->m_index.value(name, -1);
            if (i >= 0)
                row->m_texts[i] = t;
        }
    } text;
    struct Values {
        Row *row;
        QVariant value(const QString &name) const
        {
            const int i = row->m_index.value(name, -1);
            return i < 0 ? QVariant() : row->m_values.at(i);
        }
        void insert(const QString &name, const QVariant &v)
        {
            const int i = row->m_index.value(name, -1);
            if (i >= 0)
                row->m_values[i] = v;
        }
    } value;
    bool isEmpty(const QString &name) const { return text.value(name).isEmpty(); }
    // The fields whose text the import gave them (a default for an empty cell, an amount
    // reckoned from the others) rather than a cell of the workbook.
    QSet<QString> given;
    const QString &textAt(int i) const { return m_texts.at(i); }
    const QVariant &valueAt(int i) const { return m_values.at(i); }
    void setValueAt(int i, const QVariant &v) { m_values[i] = v; }

private:
    const QHash<QString, int> &m_index;
    QList<QString> m_texts;
    QList<QVariant> m_values;
};

// The statements of one import, prepared once.
struct excelimport::Import::Prepared {
    std::unique_ptr<db::Statement> insertStatement, lookupStatement, lookupWithSpecStatement, categoryStatement,
        categoryInsertStatement, levelStatement, levelInsertStatement;
    db::Statement &insert() { return *insertStatement; }
    db::Statement &lookup() { return *lookupStatement; }
    db::Statement &lookupWithSpec() { return *lookupWithSpecStatement; }
    db::Statement &category() { return *categoryStatement; }
    db::Statement &categoryInsert() { return *categoryInsertStatement; }
    db::Statement &level() { return *levelStatement; }
    db::Statement &levelInsert() { return *levelInsertStatement; }
    QList<const Field *> fields; // the template fields the insert writes, in its order
    QList<int> positions;         // of those fields in a row
    QList<ColumnKind> kindsOf;    // of those fields
    GoodsRules::Conflict goodsConflict;
    QSet<QString> categories; // made sure of during this import
    QHash<QString, ColumnKind> kinds; // by template name
    QHash<QString, int> index;        // template name → position
};

excelimport::Import::Import(const Settings &settings, const Template &t, Workbook &book, const Titles &titles, const QString &fileName)
    : m_settings(settings), m_template(t), m_book(book), m_titles(titles), m_fileName(fileName)
{
}

excelimport::Import::~Import() = default;

bool excelimport::Import::readRow(int row, const xlsx::Row &cells, Row &v)
{
    for (const auto &[name, col] : m_titles.pairs) {
        QString text = cells.text(col).trimmed();
        if (!text.isEmpty()) {
            // A return's quantity and amounts stay as written here (the messages quote them so);
            // they take the return's sign when they are stored.
            if (has(name, u"日期")) {
                if (text.contains(QLatin1Char('/')))
                    text.replace(QLatin1Char('/'), QLatin1Char('-'));
                else if (text.contains(QLatin1Char('\\')))
                    text.replace(QLatin1Char('\\'), QLatin1Char('-'));
                else
                    text.replace(QLatin1Char('.'), QLatin1Char('-'));
            }
            v.text.insert(name, text);
            continue;
        }
        text = QStringLiteral(""); // an empty value, not an unset one
        // An empty quantity reads as 0, as a typed 0 does (and is refused as one); an empty price
        // is a price of 0.
        if (has(name, u"数量") || has(name, u"单价"))
            text = QStringLiteral("0");
        if (has(name, u"日期"))
            text = today();
        if (has(name, u"会员姓名") || has(name, u"商品大类") || has(name, u"商品名称"))
            text = QStringLiteral("未知");
        v.text.insert(name, text);
        if (has(name, u"简称") || has(name, u"商品编码") || has(name, u"会员卡号")) {
            const QString excelRow = QString::number(row + 1);
            stopMessage = QStringLiteral("检测到EXCEL第") + excelRow + QStringLiteral("行记录") + name
                + QStringLiteral("为空,导入取消,请在EXCEL中输入好后再导入;");
            m_stopReport = QStringLiteral("导入不成功,EXCEL第") + excelRow + QStringLiteral("行有空白的") + name;
            m_stopDetail = QStringLiteral(" EXCEL第") + excelRow + QStringLiteral("行记录") + name
                + QStringLiteral("为空,导入取消,请在EXCEL中输入好后再导入;");
            return false;
        }
    }
    return true;
}

QString excelimport::Import::existing(int row, Row &v)
{
    auto prefix = [row]() -> QString { return QStringLiteral("EXCEL第") + QString::number(row + 1) + QStringLiteral("行记录,"); };
    if (m_settings.goodsMode) {
        const QString code = v.text.value(QStringLiteral("商品编码"));
        const QString spec = v.text.value(QStringLiteral("商品规格"));
        QString storedName, storedCode;
        if (lookUp(spec.isEmpty() ? m_sql->lookup() : m_sql->lookupWithSpec(), spec.isEmpty() ? QVariantList{code} : QVariantList{code, spec},
                   &storedName, &storedCode)) {
            const QString text = QStringLiteral("商品名称:") + Q + storedName + Q + QStringLiteral(" 商品编码:") + Q + storedCode + Q
                + QStringLiteral("，此商品已存在,不导入;");
            return prefix() + text;
        }
    } else if (m_settings.memberMode) {
        const QString card = v.text.value(QStringLiteral("会员卡号"));
        if (card == QLatin1String("000"))
            return QStringLiteral("\x01"); // the walk-in card: skipped without a word
        QString storedCard, storedName;
        if (lookUp(m_sql->lookup(), {card}, &storedCard, &storedName)) {
            const QString text = QStringLiteral("会员姓名:") + Q + storedName + Q + QStringLiteral(" 会员卡号:") + Q + storedCard + Q
                + QStringLiteral("，此会员已存在,不导入;");
            return prefix() + text;
        }
    } else if (m_settings.partyType != 0) {
        v.text.insert(QStringLiteral("peotype"), QString::number(m_settings.partyType));
        const QString shortName = fieldContaining(m_template, u"简称");
        QString storedCode, storedContact;
        if (lookUp(m_sql->lookup(), {v.text.value(shortName), QString::number(m_settings.partyType)}, &storedCode, &storedContact)) {
            const QString word = partyWord(m_settings.partyType);
            const QString text = word + QStringLiteral("简称:") + Q + storedCode + Q + QStringLiteral(" 主联系人:") + Q + storedContact + Q
                + QStringLiteral(",此联系人已存在,不导入");
            return prefix() + text;
        }
    }
    return QString();
}

void excelimport::Import::complete(Row &v)
{
    // Amounts reckoned exactly from the row's own texts, so that a total keeps the decimals of
    // its factors and paid + debt is the total to the last decimal. A return's are reckoned as
    // the page takes them, positive, and take the return's sign when they are stored.
    auto number = [&](const QString &name) { return cellAmount(v, name); };
    auto put = [&](const QString &name, const ExactAmount &value) {
        v.text.insert(name, value.toText());
        v.given.insert(name);
    };
    if (m_settings.recordMode) {
        const QString quantity = fieldContaining(m_template, u"数量");
        QString price = fieldContaining(m_template, u"进货单价");
        if (price.isEmpty())
            price = fieldContaining(m_template, u"退货单价");
        const QString total = QStringLiteral("合计"), paid = QStringLiteral("已付金额"), owed = QStringLiteral("欠款金额");
        if (v.isEmpty(total))
            put(total, number(quantity) * number(price));
        if (m_template.field(paid) && v.isEmpty(paid))
            put(paid, v.isEmpty(owed) ? number(total) : number(total) - number(owed));
        if (m_template.field(owed) && v.isEmpty(owed))
            put(owed, number(total) - number(paid));
    } else if (m_settings.goodsMode) {
        if (v.isEmpty(QStringLiteral("商品内部编码")))
            v.text.insert(QStringLiteral("商品内部编码"), v.text.value(QStringLiteral("商品编码")));
    } else if (m_settings.memberMode) {
        const QDate day = Clock::today();
        const QList<std::pair<const char *, QString>> defaults = {
            {"会员等级", QStringLiteral("无卡客户")}, {"加入日期", today()}, {"出生日期", today()},
            {"失效日期", day.addDays(365).toString(QStringLiteral("yyyy-MM-dd"))}, {"储值金额", QStringLiteral("0")},
            {"会员积分", QStringLiteral("0")}, {"自动升级", QStringLiteral("1")}, {"会员状态", QStringLiteral("可用")},
            {"是否生日提醒", QStringLiteral("0")}, {"是否失效", QStringLiteral("0")}};
        for (const auto &[name, value] : defaults)
            if (v.isEmpty(QString::fromUtf8(name)))
                v.text.insert(QString::fromUtf8(name), value);
    }
    // Every kind whose template has a date: the last such field, when the workbook left it
    // empty or has no column for it, is today (a purchase line without a date would fall out
    // of every period).
    QString date;
    for (const Field &f : m_template.fields)
        if (has(f.name, u"日期"))
            date = f.name;
    if (!date.isEmpty() && v.isEmpty(date))
        v.text.insert(date, today());
}

bool excelimport::Import::signedField(const QString &name) const
{
    return m_settings.recordMode && m_settings.returnMode
        && (has(name, u"数量") || has(name, u"合计") || has(name, u"已付金额") || has(name, u"欠款金额"));
}

ExactAmount excelimport::Import::cellAmount(const Row &v, const QString &name) const
{
    // A return workbook may write its figures with or without a minus: either is the return's.
    const ExactAmount n = ExactAmount::fromText(v.text.value(name)).value_or(ExactAmount());
    return signedField(name) ? n.abs() : n;
}

QString excelimport::Import::numberRefusal(const QString &name, const ExactAmount &n, const Row &v) const
{
    const auto decimals = [&](int most) {
        return n.decimals() > most ? QStringLiteral("最多只能有") + QString::number(most) + QStringLiteral("位小数") : QString();
    };
    if (m_settings.recordMode) {
        // As the purchase page takes them (a return's as they are typed there, positive): a
        // quantity above 0 and at most 99,999, a price to six decimals, none of them below 0.
        if (has(name, u"数量")) {
            if (!Numbers::isQuantity(n.toDouble()))
                return QStringLiteral("应为大于0且不超过") + Numbers::plainText(Numbers::LargestQuantity) + QStringLiteral("的数字");
            return QString();
        }
        if (n.sign() < 0 && (has(name, u"单价") || has(name, u"合计") || has(name, u"已付金额") || has(name, u"欠款金额")))
            return QStringLiteral("不能小于0");
        if (has(name, u"单价"))
            return decimals(Numbers::PurchaseDecimals);
        // A total is a price times a quantity: it has the decimals of both (2.5 × 1.123457 is
        // 2.8086425), and what is paid of it and owed may have as many; six in any case.
        if (has(name, u"合计") || has(name, u"已付金额") || has(name, u"欠款金额")) {
            const QString quantity = fieldContaining(m_template, u"数量");
            QString price = fieldContaining(m_template, u"进货单价");
            if (price.isEmpty())
                price = fieldContaining(m_template, u"退货单价");
            const int factors = cellAmount(v, quantity).decimals() + cellAmount(v, price).decimals();
            return decimals(std::max(Numbers::PurchaseDecimals, factors));
        }
        return QString();
    }
    if (m_settings.goodsMode && (has(name, u"采购单价") || has(name, u"销售单价"))) {
        // As the goods editor takes them: the purchase price to six decimals, the retail price to
        // the books' four.
        if (n.sign() < 0)
            return QStringLiteral("不能小于0");
        return decimals(has(name, u"采购单价") ? Numbers::PurchaseDecimals : Numbers::MoneyDecimals);
    }
    // As the member editor takes them: to the books' four decimals, the stored value never
    // below 0 (points may be: a return or a gift can take a member there).
    if (m_settings.memberMode && (has(name, u"储值金额") || has(name, u"会员积分"))) {
        if (n.sign() < 0 && has(name, u"储值金额"))
            return QStringLiteral("不能小于0");
        return decimals(Numbers::MoneyDecimals);
    }
    return QString();
}

QString excelimport::Import::lineRefusal(const Row &v) const
{
    if (!m_settings.recordMode)
        return QString();
    // A purchase line's paid and debt make its total, as the purchase page books them (a
    // return's refund and offset as it is typed there): paid no more than the total, a debt no
    // more than it either, and paid and debt given together add up to it.
    const QString total = QStringLiteral("合计"), paid = QStringLiteral("已付金额"), owed = QStringLiteral("欠款金额");
    if (!m_template.field(paid) || !m_template.field(owed))
        return QString();
    const ExactAmount t = cellAmount(v, total), p = cellAmount(v, paid), d = cellAmount(v, owed);
    const QChar q = Q;
    const auto quoted = [&](const QString &name) -> QString { return name + QStringLiteral(":") + q + v.text.value(name) + q; };
    if (p > t)
        return quoted(paid) + QStringLiteral("大于合计") + q + v.text.value(total) + q;
    if (d > t)
        return quoted(owed) + QStringLiteral("大于合计") + q + v.text.value(total) + q;
    if (p + d != t)
        return quoted(paid) + QStringLiteral("与") + quoted(owed) + QStringLiteral("之和不等于合计") + q + v.text.value(total) + q;
    return QString();
}

QString excelimport::Import::invalid(int row, Row &v)
{
    auto prefix = [row]() -> QString { return QStringLiteral("EXCEL第") + QString::number(row + 1) + QStringLiteral("行记录,"); };
    for (qsizetype n = 0; n < m_sql->fields.size(); ++n) {
        const Field *f = m_sql->fields.at(n);
        const int at = m_sql->positions.at(n);
        const QString &text = v.textAt(at);
        const ColumnKind &kind = m_sql->kindsOf.at(n);
        if (text.isNull()) {
            v.setValueAt(at, QVariant());
            continue;
        }
        auto refuse = [&](const QString &why) -> QString {
            return prefix() + f->name + QStringLiteral(":") + Q + text + Q + why + QStringLiteral(",不导入;");
        };
        switch (kind.kind) {
        case Kind::Key:
            v.setValueAt(at, QVariant());
            break;
        case Kind::Number: {
            if (text.isEmpty()) {
                v.setValueAt(at, QVariant());
                break;
            }
            // Plain or in the scientific form a workbook writes small numbers in ("1E-5").
            const std::optional<ExactAmount> n = ExactAmount::fromText(text);
            if (!n)
                return refuse(QStringLiteral("不是有效的数字"));
            // A price, amount, quantity or number of points takes what a money box takes: a
            // bar code in a price cell is none.
            if (!Numbers::isMoney(n->toDouble()))
                return refuse(QStringLiteral("超出") + Numbers::largestMoneyText() + QStringLiteral("的范围"));
            // A cell's number is one its own box would take; what the import reckons keeps the
            // decimals of its parts, and the line's check takes it.
            const ExactAmount cell = signedField(f->name) ? n->abs() : *n;
            if (!v.given.contains(f->name))
                if (const QString why = numberRefusal(f->name, cell, v); !why.isEmpty())
                    return refuse(why);
            // A return's quantity, total, paid and debt are stored negative, as the page stores
            // a return.
            v.setValueAt(at, (signedField(f->name) ? -cell : cell).toDouble());
            break;
        }
        case Kind::Date: {
            if (text.isEmpty()) {
                v.setValueAt(at, QVariant());
                break;
            }
            const auto d = dateText(text);
            if (!d)
                return refuse(QStringLiteral("不是有效的日期"));
            v.setValueAt(at, *d);
            break;
        }
        case Kind::Boolean: {
            if (text.isEmpty()) {
                v.setValueAt(at, QVariant());
                break;
            }
            const auto b = booleanValue(text);
            if (!b)
                return refuse(QStringLiteral("不是“是”或“否”"));
            v.setValueAt(at, *b);
            break;
        }
        case Kind::Text:
            if (kind.length > 0 && characters(text) > kind.length)
                return refuse(QStringLiteral("超过%1个字").arg(kind.length));
            if (kind.goodsText && hasControlCharacter(text))
                return refuse(QStringLiteral("含有控制字符"));
            v.setValueAt(at, text);
            break;
        }
    }
    if (const QString why = lineRefusal(v); !why.isEmpty())
        return prefix() + why + QStringLiteral(",不导入;");
    if (m_settings.goodsMode && m_sql->goodsConflict) {
        const QString why = m_sql->goodsConflict(v.text.value(QStringLiteral("商品大类")), v.text.value(QStringLiteral("商品名称")),
                                                         v.text.value(QStringLiteral("商品规格")), v.text.value(QStringLiteral("商品编码")),
                                                         v.text.value(QStringLiteral("商品内部编码")));
        if (!why.isEmpty())
            return prefix() + QStringLiteral("商品名称:") + Q + v.text.value(QStringLiteral("商品名称")) + Q + QStringLiteral(" 商品编码:") + Q
                + v.text.value(QStringLiteral("商品编码")) + Q + QStringLiteral("，") + why + QStringLiteral(",不导入;");
    }
    return QString();
}

void excelimport::Import::insert(const Row &v)
{
    if (m_settings.goodsMode) {
        const QString category = v.text.value(QStringLiteral("商品大类"));
        if (m_sql->categories.contains(category)) {
            // added or found before in this import
        } else if (currentGoodsRules().ensureCategory) {
            currentGoodsRules().ensureCategory(category);
        } else {
            if (!lookUp(m_sql->category(), {category}))
                step(m_sql->categoryInsert(), {category});
        }
    }
    if (m_settings.memberMode) {
        const QString level = v.text.value(QStringLiteral("会员等级"));
        if (!lookUp(m_sql->level(), {level}))
            step(m_sql->levelInsert(), {level});
    }
    QVariantList values;
    values.reserve(m_sql->positions.size());
    for (const int at : std::as_const(m_sql->positions))
        values << v.valueAt(at);
    step(m_sql->insert(), values);
}

void excelimport::Import::writeReport(const QString &summary, const QString &unknown, const QString &failures)
{
    // A detail that says nothing is stored as an empty text, never as NULL.
    auto text = [](const QString &t) { return t.isNull() ? QStringLiteral("") : t; };
    reportId = db::exec(QStringLiteral("INSERT INTO DRBG (导入日期, 导入报告, 未知详情, 失败详情) VALUES (?, ?, ?, ?)"),
                        {Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), text(summary), text(unknown), text(failures)})
                   .lastInsertId()
                   .toLongLong();
}

excelimport::Import::Result excelimport::Import::run()
{
    const int first = m_titles.firstDataRow;
    imported = 0;
    skipped = 0;
    failureDetails.clear();
    stopMessage.clear();
    int failedRow = first;
    bool stopped = false;
    try {
        db::Transaction transaction;
        m_sql = std::make_unique<Prepared>();
        QStringList columns;
        for (const Field &f : m_template.fields)
            if (!m_sql->index.contains(f.name))
                m_sql->index.insert(f.name, int(m_sql->index.size()));
        for (const Field &f : m_template.fields) {
            ColumnKind kind = kindOf(m_template.table, f.column);
            kind.goodsText = isGoodsText(f.column);
            m_sql->kinds.insert(f.name, kind);
            if (kind.kind == Kind::Key)
                continue;
            m_sql->fields << &f;
            m_sql->positions << m_sql->index.value(f.name);
            m_sql->kindsOf << kind;
            columns << db::quoteName(f.column);
        }
        m_sql->insertStatement = std::make_unique<db::Statement>(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                     .arg(db::quoteName(m_template.table), columns.join(QStringLiteral(", ")),
                                          QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))));
        if (m_settings.goodsMode) {
            m_sql->lookupStatement = std::make_unique<db::Statement>(QStringLiteral("SELECT 商品名称, 商品编码 FROM spxx WHERE 商品编码 = ? LIMIT 1"));
            m_sql->lookupWithSpecStatement = std::make_unique<db::Statement>(QStringLiteral("SELECT 商品名称, 商品编码 FROM spxx WHERE 商品编码 = ? AND 商品规格 = ? LIMIT 1"));
            m_sql->categoryStatement = std::make_unique<db::Statement>(QStringLiteral("SELECT 1 FROM spdlxx WHERE 商品大类 = ? LIMIT 1"));
            m_sql->categoryInsertStatement = std::make_unique<db::Statement>(QStringLiteral("INSERT INTO spdlxx (pid, 商品大类) VALUES (1, ?)"));
            if (currentGoodsRules().conflictCheck)
                m_sql->goodsConflict = currentGoodsRules().conflictCheck();
        } else if (m_settings.memberMode) {
            m_sql->lookupStatement = std::make_unique<db::Statement>(QStringLiteral("SELECT PeoHYcode, PeoHYname FROM HYXX WHERE PeoHYcode = ? LIMIT 1"));
            m_sql->levelStatement = std::make_unique<db::Statement>(QStringLiteral("SELECT 1 FROM hydjsz WHERE 会员等级 = ? LIMIT 1"));
            m_sql->levelInsertStatement = std::make_unique<db::Statement>(QStringLiteral("INSERT INTO hydjsz (会员等级, 积分下限, 积分上限, 折扣率) VALUES (?, 0, 0, 1)"));
        } else if (m_settings.partyType != 0) {
            m_sql->lookupStatement = std::make_unique<db::Statement>(QStringLiteral("SELECT Peocode, PeoContPeoname FROM KhGHS WHERE Peocode = ? AND Peotype = ? LIMIT 1"));
        }

        // The rows as the workbook gives them, up to its last row that holds a value.
        xlsx::Row cells;
        for (int row = first; row >= 0 && m_book.row(row, cells); ++row) {
            failedRow = row;
            if (beforeRow)
                beforeRow(row - first);
            ++imported;
            Row v(m_sql->index);
            if (!readRow(row, cells, v)) {
                stopped = true;
                break; // the transaction rolls back
            }
            QString detail = existing(row, v);
            if (detail.isEmpty()) {
                complete(v);
                detail = invalid(row, v);
            }
            if (!detail.isEmpty()) {
                --imported;
                ++skipped;
                if (detail == QLatin1String("\x01"))
                    continue;
                failureDetails += detail;
                if (skippedRow)
                    skippedRow(detail.mid(detail.indexOf(QLatin1Char(',')) + 1));
                continue;
            }
            insert(v);
        }
        m_sql.reset();
        if (m_book.reader.failed()) {
            // Damaged further down: nothing of it is kept, as if it had been refused at once.
            imported = 0;
            stopMessage = m_book.reader.error();
            return Result::Unreadable;
        }
        if (!stopped) {
            writeReport(QStringLiteral("导入") + m_fileName + QStringLiteral("文件,成功") + QString::number(imported)
                            + QStringLiteral("条,失败") + QString::number(skipped) + QStringLiteral("条."),
                        QString(), failureDetails);
            transaction.commit();
            return Result::Completed;
        }
    } catch (const DbError &) {
        m_sql.reset();
        const QString excelRow = QString::number(failedRow + 1);
        stopMessage = QStringLiteral("数据处理失败！");
        m_stopReport = QStringLiteral("导入不成功,EXCEL第") + excelRow + QStringLiteral("行记录写入失败");
        m_stopDetail = QStringLiteral(" EXCEL第") + excelRow + QStringLiteral("行记录写入失败,导入取消;");
        imported = 0;
        writeReport(m_stopReport, m_stopDetail, QString());
        return Result::Failed;
    }
    // Stopped on an empty key: nothing of it stays; the report tells why, on its own.
    imported = 0;
    writeReport(m_stopReport, m_stopDetail, QString());
    return Result::Stopped;
}
