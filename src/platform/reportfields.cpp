/*
 * Offers the fields a template can print and translates between a field choice and the bracketed
 * text that prints it. offeredFields collects choices from the bound data sets and from the object
 * texts, fieldExpression turns a choice and a use into text, and printedField reads such a text
 * back. The table Uses ties each use to its function name and caption, and FieldPattern is the one
 * spelling of a field read that both offeredFields and printedField search for. Nothing is kept
 * between calls except the compiled patterns.
 */
#include "platform/reportfields.h"

#include "platform/report.h"

#include <QRegularExpression>

namespace {

struct UseWord {
    report::FieldUse use;
    const char *function; // empty for the plain value
    const char *caption;
};

// Writing and reading share this table, so a function name changed here changes both directions.
// The plain value must stay first, because wordOf falls back to the first row.
const UseWord Uses[] = {
    {report::FieldUse::Value, "", "取值"},          {report::FieldUse::Sum, "Sum", "合计"},
    {report::FieldUse::Count, "Count", "计数"},     {report::FieldUse::Average, "Avg", "平均值"},
    {report::FieldUse::Largest, "Max", "最大值"},   {report::FieldUse::Smallest, "Min", "最小值"},
    {report::FieldUse::Capitals, "CurrToBigNum", "大写金额"},
};

const UseWord &wordOf(report::FieldUse use)
{
    for (const UseWord &w : Uses)
        if (w.use == use)
            return w;
    return Uses[0];
}

// A data set's field as the expressions write it: RMDBDataSet1."合计".
const QString FieldPattern = QStringLiteral("([A-Za-z_][A-Za-z0-9_]*)\\s*\\.\\s*\"([^\"]+)\"");

}

QString report::fieldUseCaption(FieldUse use) { return QString::fromUtf8(wordOf(use).caption); }

QList<report::FieldChoice> report::offeredFields(const Report &report)
{
    // Names compare without regard to case and the spelling met first is kept, so bound columns
    // win over the spelling used in a text. The order of insertion is the order offered.
    QList<FieldChoice> out;
    auto add = [&out](const QString &dataSet, const QString &field) {
        for (const FieldChoice &f : out)
            if (f.dataSet.compare(dataSet, Qt::CaseInsensitive) == 0 && f.field.compare(field, Qt::CaseInsensitive) == 0)
                return;
        out << FieldChoice{dataSet, field};
    };
    for (const QString &name : report.dataSetNames())
        if (const DataSet *d = report.dataSet(name))
            for (const QString &column : d->columns())
                add(name, column);
    static const QRegularExpression read(FieldPattern);
    for (const ReportObject &o : report.design().objects) {
        // One text can read several fields, and a read inside a call counts too:
        // [Sum(RMDBDataSet1."合计")] yields RMDBDataSet1 and 合计. Reads of a bound data set are
        // skipped, since its columns were added above.
        for (auto m = read.globalMatch(o.text); m.hasNext();) {
            const QRegularExpressionMatch hit = m.next();
            const DataSet *bound = report.dataSet(hit.captured(1));
            if (!bound || !bound->isBound())
                add(hit.captured(1), hit.captured(2));
        }
    }
    return out;
}

QString report::dataSetCaption(const QString &dataSet)
{
    // The whole name must match, so rmdbdataset2 becomes 数据集2 while RMDBDataSet2b stays as it is.
    static const QRegularExpression numbered(QStringLiteral("^RMDBDataSet(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = numbered.match(dataSet);
    return m.hasMatch() ? QStringLiteral("数据集") + m.captured(1) : dataSet;
}

QString report::fieldExpression(const FieldChoice &field, FieldUse use)
{
    const QString read = field.dataSet + QStringLiteral(".\"") + field.field + QLatin1Char('"');
    const UseWord &w = wordOf(use);
    if (!*w.function)
        return QLatin1Char('[') + read + QLatin1Char(']');
    return QLatin1Char('[') + QString::fromLatin1(w.function) + QLatin1Char('(') + read + QStringLiteral(")]");
}

std::optional<report::PrintedField> report::printedField(const QString &text)
{
    static const QRegularExpression plain(QStringLiteral("^\\s*\\[\\s*") + FieldPattern + QStringLiteral("\\s*\\]\\s*$"));
    // Groups 1 to 3 are function, data set and field. A band after the comma, as in
    // [Sum(RMDBDataSet1."合计",MasterData1)], is accepted but is not part of the result.
    static const QRegularExpression called(QStringLiteral("^\\s*\\[\\s*([A-Za-z]+)\\s*\\(\\s*") + FieldPattern +
                                               QStringLiteral("\\s*(,\\s*[A-Za-z_][A-Za-z0-9_]*\\s*)?\\)\\s*\\]\\s*$"));
    if (const QRegularExpressionMatch m = plain.match(text); m.hasMatch())
        return PrintedField{{m.captured(1), m.captured(2)}, FieldUse::Value};
    // A function that is not in the table falls through to nullopt, as does text around the
    // brackets, which the anchors refuse.
    if (const QRegularExpressionMatch m = called.match(text); m.hasMatch())
        for (const UseWord &w : Uses)
            if (*w.function && m.captured(1).compare(QString::fromLatin1(w.function), Qt::CaseInsensitive) == 0)
                return PrintedField{{m.captured(2), m.captured(3)}, w.use};
    return std::nullopt;
}

QList<report::PrintVariable> report::printVariables()
{
    return {{QStringLiteral("页码"), QStringLiteral("[PAGE#]")},
            {QStringLiteral("总页数"), QStringLiteral("[TOTALPAGES#]")},
            {QStringLiteral("行号"), QStringLiteral("[LINE#]")},
            {QStringLiteral("打印日期"), QStringLiteral("[DATE]")},
            {QStringLiteral("打印时间"), QStringLiteral("[TIME]")}};
}
