/*
 * Turns a template query into titled columns, matches those titles against a sheet's first rows
 * and names the first key column that is lacking, all without touching the database. The Template
 * from parseTemplate() feeds the other steps, and the Titles found by findTitles() go to
 * missingColumn() and then to an Import, which reads cells by the column numbers in them. A
 * Workbook must be opened before its rows are asked for, since open() fills the rows kept in
 * memory. The goods rules are the one state here that outlives a single import.
 */
#include "core/excelimport.h"


#include <QRegularExpression>

namespace {

const QChar Q = QLatin1Char('"');

bool has(const QString &text, const char *word) { return text.contains(QString::fromUtf8(word)); }

}

QStringList excelimport::Template::names() const
{
    QStringList out;
    for (const Field &f : fields)
        out << f.name;
    return out;
}

// The pointer leads into this template's own list, so it holds only while the template lives and
// its fields stay unchanged. With a repeated title the first field wins.
const excelimport::Field *excelimport::Template::field(const QString &name) const
{
    for (const Field &f : fields)
        if (f.name == name)
            return &f;
    return nullptr;
}

std::optional<excelimport::Template> excelimport::parseTemplate(const QString &sql)
{
    // The column list is matched lazily, so it ends at the first "from" standing between blanks.
    // The options let the query run over several lines and let \w match Chinese names.
    static const QRegularExpression shape(QStringLiteral("^\\s*select\\s+(?:top\\s+\\d+\\s+)?(.+?)\\s+from\\s+(\\w+)(.*)$"),
                                          QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption | QRegularExpression::UseUnicodePropertiesOption);
    // An item is a bare word, with or without an alias; one expression or quoted name makes the
    // whole template unreadable.
    static const QRegularExpression item(QStringLiteral("^(\\w+)(?:\\s+as\\s+(\\w+))?$"), QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const auto m = shape.match(sql);
    if (!m.hasMatch())
        return std::nullopt;
    Template t;
    t.table = m.captured(2);
    QStringList columns;
    for (const QString &part : m.captured(1).split(QLatin1Char(','))) {
        const auto f = item.match(part.simplified());
        if (!f.hasMatch())
            return std::nullopt;
        const QString column = f.captured(1);
        const QString name = f.captured(2).isEmpty() ? column : f.captured(2);
        t.fields.append({name, column});
        columns << (f.captured(2).isEmpty() ? column : column + QStringLiteral(" AS ") + name);
    }
    // "select top 1 a, b as 标题 from t where a > 0" becomes "SELECT a, b AS 标题 FROM t where a > 0
    // LIMIT 1": TOP is dropped and LIMIT takes its place at the end.
    t.query = QStringLiteral("SELECT %1 FROM %2%3 LIMIT 1").arg(columns.join(QStringLiteral(", ")), t.table, m.captured(3).trimmed().isEmpty() ? QString() : QLatin1Char(' ') + m.captured(3).trimmed());
    return t;
}

QString excelimport::expectedTitles(const Template &t)
{
    static const QStringList skipped = {QStringLiteral("peotype"), QStringLiteral("id"), QStringLiteral("ID"), QStringLiteral("peoHYid")};
    static const QStringList required = {QStringLiteral("商品大类"), QStringLiteral("商品名称"), QStringLiteral("商品编码"),
                                         QStringLiteral("商品规格"), QStringLiteral("会员卡号")};
    QStringList out;
    for (const Field &f : t.fields) {
        if (f.name.isEmpty() || skipped.contains(f.name))
            continue;
        const bool star = required.contains(f.name) || has(f.name, "数量") || has(f.name, "简称")
            || (has(f.name, "单价") && f.name != u"会员单价");
        out << (star ? f.name + QStringLiteral("(*)") : f.name);
    }
    return out.join(QLatin1Char(','));
}

bool excelimport::Workbook::open() { return reader.open() && reader.readRows(head, TitleRows); }

bool excelimport::Workbook::row(int row, xlsx::Row &out)
{
    // Past the rows in memory the number asked for is not used: the reader simply gives its next
    // row. Skipping or repeating a number there would put rows and numbers out of step.
    if (row < head.rowCount()) {
        out = xlsx::Row{row, head.rows.at(row)};
        return true;
    }
    return reader.nextRow(out);
}

excelimport::Titles excelimport::findTitles(const xlsx::Sheet &sheet, const Template &t, bool memberMode)
{
    static const QStringList idNames = {QStringLiteral("ID"), QStringLiteral("peoHYid"), QStringLiteral("id")};
    Titles out;
    const int columns = sheet.columnCount();
    // The row with an exact match is still searched for all fields before the loop ends. Titles in
    // row 1 (from 0) give a firstDataRow of 2.
    for (int row = 0; row < 5 && out.firstDataRow < 0; ++row) {
        for (const Field &f : t.fields) {
            for (int col = 0; col < columns; ++col) {
                const QString cell = sheet.text(row, col);
                // Identity columns are never paired, so a workbook cannot supply them.
                if (cell.isEmpty() || idNames.contains(cell) || idNames.contains(f.name))
                    continue;
                if (cell == f.name) {
                    out.pairs.append({f.name, col});
                    ++out.exactMatches;
                    // A looser match pairs, say, a cell "数量" with a field "进货数量", but does not by
                    // itself mark the title row. Members are left out for dates because they have
                    // several, such as 加入日期 and 出生日期, which would be paired with one another.
                    out.firstDataRow = row + 1;
                } else if ((has(cell, "数量") && has(f.name, "数量")) || (!memberMode && has(cell, "日期") && has(f.name, "日期"))) {
                    out.pairs.append({f.name, col});
                }
            }
        }
    }
    return out;
}

QString excelimport::partyWord(int partyType)
{
    switch (partyType) {
    case 1:
        return QStringLiteral("客户");
    case 2:
        return QStringLiteral("供货商");
    case 3:
        return QStringLiteral("往来单位");
    default:
        return QString();
    }
}

QString excelimport::missingColumn(const Titles &titles, const Template &t, const Settings &s)
{
    QStringList recorded;
    for (const auto &p : titles.pairs)
        recorded << p.first;
    auto recordedContaining = [&](const QString &word) {
        for (const QString &n : recorded)
            if (n.contains(word))
                return true;
        return false;
    };
    auto templateContaining = [&](const QString &word) -> QString {
        for (const Field &f : t.fields)
            if (f.name.contains(word))
                return f.name;
        return QString();
    };
    const QString tail = QStringLiteral("，请先在EXCEL中增加此列名后，再重新导入");
    auto quoted = [&](const QString &name) -> QString { return QStringLiteral("EXCEL中缺少列名") + Q + name + Q + tail; };

    // Goods titles must match in full; the later checks accept a title that merely contains the
    // word.
    if (t.field(QStringLiteral("商品大类")))
        for (const char *name : {"商品大类", "商品名称", "商品规格", "商品编码"})
            if (!recorded.contains(QString::fromUtf8(name)))
                return quoted(QString::fromUtf8(name));
    if (!templateContaining(QStringLiteral("简称")).isEmpty() && !recordedContaining(QStringLiteral("简称")))
        return QStringLiteral("EXCEL中缺少列名") + partyWord(s.partyType) + QStringLiteral("简称") + tail;
    if (s.memberMode)
        for (const char *name : {"会员卡号", "会员姓名"})
            if (!recordedContaining(QString::fromUtf8(name)))
                return quoted(QString::fromUtf8(name));
    if (s.recordMode) {
        const QString quantity = templateContaining(QStringLiteral("数量"));
        if (!quantity.isEmpty() && !recordedContaining(QStringLiteral("数量")))
            return QStringLiteral("EXCEL中缺少列名") + quantity + tail;
        for (const char *word : {"进货单价", "退货单价"})
            if (!templateContaining(QString::fromUtf8(word)).isEmpty() && !recordedContaining(QString::fromUtf8(word)))
                return quoted(QString::fromUtf8(word));
    }
    if (s.goodsMode)
        for (const char *word : {"采购单价", "销售单价"})
            if (!templateContaining(QString::fromUtf8(word)).isEmpty() && !recordedContaining(QString::fromUtf8(word)))
                return quoted(QString::fromUtf8(word));
    return QString();
}

excelimport::GoodsRules &excelimport::currentGoodsRules()
{
    // Built on first use, with both functions empty until setGoodsRules() is called, so callers
    // test each one before calling it.
    static GoodsRules rules;
    return rules;
}

void excelimport::setGoodsRules(GoodsRules rules) { currentGoodsRules() = std::move(rules); }
