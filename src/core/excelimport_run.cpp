// One import: the rows of the worksheet read, checked and appended in one transaction.
#include "core/excelimport.h"

#include "core/schema.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/errors.h"
#include "platform/numbers.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cstdio>
#include <memory>

namespace {

const QChar Q = QLatin1Char('"');

bool has(const QString &text, const char *word) { return text.contains(QString::fromUtf8(word)); }

QString today() { return Clock::today().toString(QStringLiteral("yyyy-MM-dd")); }

enum class Kind { Key, Number, Date, Boolean, Text };
struct ColumnKind {
    Kind kind = Kind::Text;
    int length = 0;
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
    if (text == QLatin1String("是") || text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1"))
        return 1;
    if (text == QLatin1String("否") || text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0"))
        return 0;
    return std::nullopt;
}

QSqlQuery prepared(const QString &sql)
{
    QSqlQuery q(db::connection());
    if (!q.prepare(sql))
        throw DbError(QStringLiteral("数据处理失败！"));
    return q;
}

void step(QSqlQuery &q, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (!q.exec()) {
        std::fprintf(stderr, "excel import: %s\n", q.lastError().text().toLocal8Bit().constData());
        throw DbError(QStringLiteral("数据处理失败！"));
    }
}

// The name of the first template field whose name contains `word`.
QString fieldContaining(const excelimport::Template &t, const char *word)
{
    for (const auto &f : t.fields)
        if (has(f.name, word))
            return f.name;
    return QString();
}

}

// The texts of one row by template name: a null text is a field the row leaves unset.
struct excelimport::Import::Row {
    QHash<QString, QString> text;
    QHash<QString, QVariant> value; // converted for the insert
    QString empty(const QString &name) const { return text.value(name); }
    bool isEmpty(const QString &name) const { return text.value(name).isEmpty(); }
};

// The statements of one import, prepared once.
struct excelimport::Import::Prepared {
    QSqlQuery insert, lookup, lookupWithSpec, category, categoryInsert, level, levelInsert, report;
    QList<const Field *> fields; // the template fields the insert writes, in its order
    QHash<QString, ColumnKind> kinds; // by template name
};

excelimport::Import::Import(const Settings &settings, const Template &t, const xlsx::Sheet &sheet, const Titles &titles,
                            const QString &fileName)
    : m_settings(settings), m_template(t), m_sheet(sheet), m_titles(titles), m_fileName(fileName)
{
}

excelimport::Import::~Import() = default;

int excelimport::Import::lastRow() const { return m_sheet.rowCount() - 1; }

bool excelimport::Import::readRow(int row, Row &v)
{
    for (const auto &[name, col] : m_titles.pairs) {
        QString text = m_sheet.text(row, col).trimmed();
        if (!text.isEmpty()) {
            if (m_settings.returnMode && (has(name, "数量") || has(name, "合计"))) {
                if (!text.contains(QLatin1Char('-')))
                    text.prepend(QLatin1Char('-'));
            } else if (has(name, "日期")) {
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
        if (has(name, "数量") || has(name, "单价"))
            text = QStringLiteral("0");
        if (has(name, "日期"))
            text = today();
        if (has(name, "会员姓名") || has(name, "商品大类") || has(name, "商品名称"))
            text = QStringLiteral("未知");
        v.text.insert(name, text);
        if (has(name, "简称") || has(name, "商品编码") || has(name, "会员卡号")) {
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
    const QString prefix = QStringLiteral("EXCEL第") + QString::number(row + 1) + QStringLiteral("行记录,");
    if (m_settings.goodsMode) {
        const QString code = v.text.value(QStringLiteral("商品编码"));
        const QString spec = v.text.value(QStringLiteral("商品规格"));
        QSqlQuery &q = spec.isEmpty() ? m_sql->lookup : m_sql->lookupWithSpec;
        step(q, spec.isEmpty() ? QVariantList{code} : QVariantList{code, spec});
        if (q.next()) {
            const QString text = QStringLiteral("商品名称:") + Q + q.value(0).toString() + Q + QStringLiteral(" 商品编码:") + Q
                + q.value(1).toString() + Q + QStringLiteral("，此商品已存在,不导入;");
            q.finish();
            return prefix + text;
        }
    } else if (m_settings.memberMode) {
        const QString card = v.text.value(QStringLiteral("会员卡号"));
        if (card == QLatin1String("000"))
            return QStringLiteral("\x01"); // the walk-in card: skipped without a word
        step(m_sql->lookup, {card});
        if (m_sql->lookup.next()) {
            const QString text = QStringLiteral("会员姓名:") + Q + m_sql->lookup.value(1).toString() + Q + QStringLiteral(" 会员卡号:")
                + Q + m_sql->lookup.value(0).toString() + Q + QStringLiteral("，此会员已存在,不导入;");
            m_sql->lookup.finish();
            return prefix + text;
        }
    } else if (m_settings.partyType != 0) {
        v.text.insert(QStringLiteral("peotype"), QString::number(m_settings.partyType));
        const QString shortName = fieldContaining(m_template, "简称");
        step(m_sql->lookup, {v.text.value(shortName), QString::number(m_settings.partyType)});
        if (m_sql->lookup.next()) {
            const QString word = partyWord(m_settings.partyType);
            const QString text = word + QStringLiteral("简称:") + Q + m_sql->lookup.value(0).toString() + Q + QStringLiteral(" 主联系人:")
                + Q + m_sql->lookup.value(1).toString() + Q + QStringLiteral(",此联系人已存在,不导入");
            m_sql->lookup.finish();
            return prefix + text;
        }
    }
    return QString();
}

void excelimport::Import::complete(Row &v)
{
    auto number = [&](const QString &name) { return Numbers::parse(v.text.value(name)).value_or(0.0); };
    auto put = [&](const QString &name, double value) { v.text.insert(name, Numbers::floatToText(Numbers::roundTo(value, 4))); };
    if (m_settings.recordMode) {
        const QString quantity = fieldContaining(m_template, "数量");
        QString price = fieldContaining(m_template, "进货单价");
        if (price.isEmpty())
            price = fieldContaining(m_template, "退货单价");
        const QString total = QStringLiteral("合计"), paid = QStringLiteral("已付金额"), owed = QStringLiteral("欠款金额");
        if (v.isEmpty(total))
            put(total, number(quantity) * number(price));
        if (m_template.field(paid) && v.isEmpty(paid)) {
            put(paid, v.isEmpty(owed) ? number(total) : number(total) - number(owed));
            if (number(total) < 0 && number(paid) > 0)
                put(paid, -number(paid));
        }
        if (m_template.field(owed) && v.isEmpty(owed)) {
            put(owed, number(total) - number(paid));
            if (number(total) < 0 && number(owed) > 0)
                put(owed, -number(owed));
        }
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
    } else {
        QString date;
        for (const Field &f : m_template.fields)
            if (has(f.name, "日期"))
                date = f.name;
        if (!date.isEmpty() && v.isEmpty(date))
            v.text.insert(date, today());
    }
}

QString excelimport::Import::invalid(int row, Row &v)
{
    const QString prefix = QStringLiteral("EXCEL第") + QString::number(row + 1) + QStringLiteral("行记录,");
    for (const Field *f : std::as_const(m_sql->fields)) {
        const QString text = v.text.value(f->name);
        const ColumnKind kind = m_sql->kinds.value(f->name);
        if (text.isNull()) {
            v.value.insert(f->name, QVariant());
            continue;
        }
        auto refuse = [&](const QString &why) -> QString { return prefix + f->name + QStringLiteral(":") + Q + text + Q + why + QStringLiteral(",不导入;"); };
        switch (kind.kind) {
        case Kind::Key:
            v.value.insert(f->name, QVariant());
            break;
        case Kind::Number: {
            if (text.isEmpty()) {
                v.value.insert(f->name, QVariant());
                break;
            }
            const auto n = Numbers::parseAmount(text);
            if (!n)
                return refuse(QStringLiteral("不是有效的数字"));
            v.value.insert(f->name, *n);
            break;
        }
        case Kind::Date: {
            if (text.isEmpty()) {
                v.value.insert(f->name, QVariant());
                break;
            }
            const auto d = dateText(text);
            if (!d)
                return refuse(QStringLiteral("不是有效的日期"));
            v.value.insert(f->name, *d);
            break;
        }
        case Kind::Boolean: {
            if (text.isEmpty()) {
                v.value.insert(f->name, QVariant());
                break;
            }
            const auto b = booleanValue(text);
            if (!b)
                return refuse(QStringLiteral("不是“是”或“否”"));
            v.value.insert(f->name, *b);
            break;
        }
        case Kind::Text:
            if (kind.length > 0 && text.toUcs4().size() > kind.length)
                return refuse(QStringLiteral("超过%1个字").arg(kind.length));
            if (isGoodsText(f->column) && hasControlCharacter(text))
                return refuse(QStringLiteral("含有控制字符"));
            v.value.insert(f->name, text);
            break;
        }
    }
    if (m_settings.goodsMode && currentGoodsRules().conflict) {
        const QString why = currentGoodsRules().conflict(v.text.value(QStringLiteral("商品大类")), v.text.value(QStringLiteral("商品名称")),
                                                         v.text.value(QStringLiteral("商品规格")), v.text.value(QStringLiteral("商品编码")),
                                                         v.text.value(QStringLiteral("商品内部编码")));
        if (!why.isEmpty())
            return prefix + QStringLiteral("商品名称:") + Q + v.text.value(QStringLiteral("商品名称")) + Q + QStringLiteral(" 商品编码:") + Q
                + v.text.value(QStringLiteral("商品编码")) + Q + QStringLiteral("，") + why + QStringLiteral(",不导入;");
    }
    return QString();
}

void excelimport::Import::insert(const Row &v)
{
    if (m_settings.goodsMode) {
        const QString category = v.text.value(QStringLiteral("商品大类"));
        if (currentGoodsRules().ensureCategory) {
            currentGoodsRules().ensureCategory(category);
        } else {
            step(m_sql->category, {category});
            const bool known = m_sql->category.next();
            m_sql->category.finish();
            if (!known)
                step(m_sql->categoryInsert, {category});
        }
    }
    if (m_settings.memberMode) {
        const QString level = v.text.value(QStringLiteral("会员等级"));
        step(m_sql->level, {level});
        const bool known = m_sql->level.next();
        m_sql->level.finish();
        if (!known)
            step(m_sql->levelInsert, {level});
    }
    QVariantList values;
    for (const Field *f : std::as_const(m_sql->fields))
        values << v.value.value(f->name);
    step(m_sql->insert, values);
}

void excelimport::Import::writeReport(const QString &summary, const QString &unknown, const QString &failures)
{
    QSqlQuery q = prepared(QStringLiteral("INSERT INTO DRBG (导入日期, 导入报告, 未知详情, 失败详情) VALUES (?, ?, ?, ?)"));
    step(q, {Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), summary, unknown, failures});
    reportId = q.lastInsertId().toLongLong();
}

excelimport::Import::Result excelimport::Import::run()
{
    const int first = m_titles.firstDataRow;
    const int last = lastRow();
    imported = std::max(0, last - first + 1);
    skipped = 0;
    failureDetails.clear();
    stopMessage.clear();
    int failedRow = first;
    bool stopped = false;
    try {
        db::Transaction transaction;
        m_sql = std::make_unique<Prepared>();
        QStringList columns;
        for (const Field &f : m_template.fields) {
            const ColumnKind kind = kindOf(m_template.table, f.column);
            m_sql->kinds.insert(f.name, kind);
            if (kind.kind == Kind::Key)
                continue;
            m_sql->fields << &f;
            columns << db::quoteName(f.column);
        }
        m_sql->insert = prepared(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                     .arg(db::quoteName(m_template.table), columns.join(QStringLiteral(", ")),
                                          QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))));
        if (m_settings.goodsMode) {
            m_sql->lookup = prepared(QStringLiteral("SELECT 商品名称, 商品编码 FROM spxx WHERE 商品编码 = ? LIMIT 1"));
            m_sql->lookupWithSpec = prepared(QStringLiteral("SELECT 商品名称, 商品编码 FROM spxx WHERE 商品编码 = ? AND 商品规格 = ? LIMIT 1"));
            m_sql->category = prepared(QStringLiteral("SELECT 1 FROM spdlxx WHERE 商品大类 = ? LIMIT 1"));
            m_sql->categoryInsert = prepared(QStringLiteral("INSERT INTO spdlxx (pid, 商品大类) VALUES (1, ?)"));
        } else if (m_settings.memberMode) {
            m_sql->lookup = prepared(QStringLiteral("SELECT PeoHYcode, PeoHYname FROM HYXX WHERE PeoHYcode = ? LIMIT 1"));
            m_sql->level = prepared(QStringLiteral("SELECT 1 FROM hydjsz WHERE 会员等级 = ? LIMIT 1"));
            m_sql->levelInsert = prepared(QStringLiteral("INSERT INTO hydjsz (会员等级, 积分下限, 积分上限, 折扣率) VALUES (?, 0, 0, 1)"));
        } else if (m_settings.partyType != 0) {
            m_sql->lookup = prepared(QStringLiteral("SELECT Peocode, PeoContPeoname FROM KhGHS WHERE Peocode = ? AND Peotype = ? LIMIT 1"));
        }

        for (int row = first; row <= last; ++row) {
            failedRow = row;
            if (beforeRow)
                beforeRow(row - first);
            Row v;
            if (!readRow(row, v)) {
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
        if (!stopped) {
            writeReport(QStringLiteral("导入") + m_fileName + QStringLiteral("文件,成功") + QString::number(imported)
                            + QStringLiteral("条,失败") + QString::number(skipped) + QStringLiteral("条."),
                        QString(), failureDetails);
            m_sql.reset();
            transaction.commit();
            return Result::Completed;
        }
        m_sql.reset();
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
