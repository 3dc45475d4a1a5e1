// The expressions of report texts: a text holds literal parts and [expression] parts, and
// an expression reads fields of the bound data sets ([RMDBDataSet1."合计"]), sums over a
// band ([Sum(RMDBDataSet1."合计",MasterData1)]), amounts in Chinese capital figures
// ([CurrToBigNum(...)]), page numbers ([PAGE#] / [TOTALPAGES#]) and a few text functions.
#pragma once
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

namespace report {

struct Expr;
using ExprPtr = std::shared_ptr<const Expr>;

// What an expression reads while the report is laid out.
class Context {
public:
    virtual ~Context() = default;
    // A field of the current row of a data set (invalid when there is none).
    virtual QVariant field(const QString &dataSet, const QString &field) = 0;
    // A variable such as PAGE#, TOTALPAGES#, LINE#, DATE, TIME (invalid when unknown).
    virtual QVariant variable(const QString &name) = 0;
    // Sum, Count, Avg, Min or Max of the argument over the rows of a band (the band named,
    // or the band of the data set the argument reads).
    virtual QVariant aggregate(const QString &function, const Expr &argument, const QString &band) = 0;
};

// Parses one expression; nullptr with a reason when it is not one.
ExprPtr parseExpression(const QString &text, QString *error = nullptr);
QVariant evaluate(const Expr &expr, Context &context);
// The data sets an expression reads (lower case).
QStringList dataSetsOf(const Expr &expr);

// A report text split into literal parts and expressions.
struct TextPart {
    QString literal;
    ExprPtr expr; // set for an [expression] part
};
QList<TextPart> parseText(const QString &text);
// The printed text of the parts. A text that is one expression with a number as result
// also gives that number (spreadsheet export keeps it a number). A bracketed name that is
// no variable is printed as it stands.
QString evaluateText(const QList<TextPart> &parts, Context &context, const QString &format,
                     std::optional<double> *number = nullptr);

// A value as printed: numbers with up to 15 digits (or in the given format: "0.00",
// "#0.##", "#,##0.00"), dates as yyyy-MM-dd, yes/no as 是/否.
QString valueToText(const QVariant &value, const QString &format = QString());
// A number from a value (texts are read as typed numbers); nothing when it is none.
bool toNumber(const QVariant &value, double *out);

// An amount in Chinese capital figures as written on bills: 零元整, 伍分, 壹拾元伍角整,
// 壹拾万元零壹分, 壹佰贰拾叁万肆仟伍佰陆拾柒元捌角玖分; negative amounts begin with 负.
QString currencyToChinese(double amount);

}
