// The data fields a template editor offers: the columns of the data sets bound to a report
// (and the fields its texts already read), the expression that prints a chosen field, and
// back from a text to the field it prints.
#pragma once
#include <QList>
#include <QString>
#include <optional>

namespace report {

class Report;

struct FieldChoice {
    QString dataSet;
    QString field;
    bool operator==(const FieldChoice &) const = default;
};

// How a field is printed: its value on each row, a total over the rows, or an amount in
// Chinese capital figures.
enum class FieldUse { Value, Sum, Count, Average, Largest, Smallest, Capitals };
inline constexpr FieldUse AllFieldUses[] = {FieldUse::Value,   FieldUse::Sum,      FieldUse::Count,   FieldUse::Average,
                                            FieldUse::Largest, FieldUse::Smallest, FieldUse::Capitals};
// "取值", "合计", "计数", "平均值", "最大值", "最小值", "大写金额".
QString fieldUseCaption(FieldUse use);

// The fields the report's data offers: the columns of every bound data set in the order of
// binding, then the fields the template's texts read from data sets that are not bound (a
// template opened without its data). Each field once.
QList<FieldChoice> offeredFields(const Report &report);

// "数据集1" for RMDBDataSet1; other names as they stand.
QString dataSetCaption(const QString &dataSet);

// The text that prints the field: [RMDBDataSet1."合计"], [Sum(RMDBDataSet1."合计")],
// [CurrToBigNum(RMDBDataSet1."合计")] …
QString fieldExpression(const FieldChoice &field, FieldUse use = FieldUse::Value);

// The field a text prints when the text is one such expression and nothing else.
struct PrintedField {
    FieldChoice field;
    FieldUse use = FieldUse::Value;
};
std::optional<PrintedField> printedField(const QString &text);

// The values the printer fills in by itself: page number, page count, row number, date, time.
struct PrintVariable {
    QString caption; // "页码"
    QString text;    // "[PAGE#]"
};
QList<PrintVariable> printVariables();

}
