#include "platform/numbers.h"

#include "platform/money.h"

#include <QRegularExpression>
#include <cmath>
#include <cstdio>

namespace {

// The value's 15 significant decimal digits and its decimal exponent:
// value = 0.d1d2...d15 * 10^exponent (digits without leading zeros).
struct Decimal {
    bool negative = false;
    QByteArray digits; // 15 digits, the first non-zero unless the value is zero
    int exponent = 0;  // position of the decimal point relative to digits
};

Decimal toDecimal(double value)
{
    Decimal d;
    if (value == 0 || !std::isfinite(value)) {
        d.digits = QByteArray(15, '0');
        d.exponent = 1;
        return d;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", value);
    QByteArray s(buf);
    if (s.startsWith('-')) {
        d.negative = true;
        s.remove(0, 1);
    }
    const int e = s.indexOf('e');
    const int exp10 = s.mid(e + 1).toInt();
    QByteArray mant = s.left(e);
    mant.remove(1, 1); // the stop after the first digit
    d.digits = mant;
    d.exponent = exp10 + 1;
    return d;
}

// Rounds the decimal half away from zero to `decimals` places after the point and
// writes it out in fixed notation.
QString fixedFromDecimal(const Decimal &d, int decimals)
{
    // Digits before the point: exponent; we keep exponent + decimals digits.
    const int keep = d.exponent + decimals;
    QByteArray digits = d.digits;
    if (digits.size() < keep + 1)
        digits.append(QByteArray(keep + 1 - digits.size(), '0'));
    int exponent = d.exponent;
    QByteArray kept;
    if (keep < 0) {
        kept = QByteArray();
    } else {
        kept = digits.left(keep);
        const bool roundUp = digits.at(keep) >= '5';
        if (roundUp) {
            int i = kept.size() - 1;
            while (i >= 0 && kept[i] == '9') {
                kept[i] = '0';
                --i;
            }
            if (i >= 0)
                kept[i] = char(kept[i] + 1);
            else {
                kept.prepend('1');
                ++exponent;
            }
        }
    }
    // Now kept holds the digits from 10^(exponent-1) down to 10^-decimals.
    QByteArray intPart, fracPart;
    const int intDigits = exponent;
    if (intDigits > 0) {
        if (kept.size() < intDigits)
            kept.append(QByteArray(intDigits - kept.size(), '0'));
        intPart = kept.left(intDigits);
        fracPart = kept.mid(intDigits);
    } else {
        intPart = "0";
        fracPart = QByteArray(-intDigits, '0') + kept;
    }
    fracPart = fracPart.left(decimals);
    if (fracPart.size() < decimals)
        fracPart.append(QByteArray(decimals - fracPart.size(), '0'));
    while (intPart.size() > 1 && intPart.startsWith('0'))
        intPart.remove(0, 1);
    QByteArray out = intPart;
    if (decimals > 0)
        out += '.' + fracPart;
    const bool zero = out.count('0') + out.count('.') == out.size();
    if (d.negative && !zero)
        out.prepend('-');
    return QString::fromLatin1(out);
}

}

QString Numbers::floatToText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0)
        return QStringLiteral("0");
    const Decimal d = toDecimal(value);
    QByteArray digits = d.digits;
    while (digits.endsWith('0'))
        digits.chop(1);
    QByteArray out;
    if (d.exponent > 15 || d.exponent < -3) {
        // Scientific form: 1.5E20, 1E-6
        out = digits.left(1);
        if (digits.size() > 1)
            out += '.' + digits.mid(1);
        out += 'E' + QByteArray::number(d.exponent - 1);
    } else if (d.exponent <= 0) {
        out = "0." + QByteArray(-d.exponent, '0') + digits;
    } else if (digits.size() <= d.exponent) {
        out = digits + QByteArray(d.exponent - digits.size(), '0');
    } else {
        out = digits.left(d.exponent) + '.' + digits.mid(d.exponent);
    }
    if (d.negative)
        out.prepend('-');
    return QString::fromLatin1(out);
}

QString Numbers::formatFixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return floatToText(value);
    return fixedFromDecimal(toDecimal(value), qMax(0, decimals));
}

QString Numbers::formatFloat(const QString &format, double value)
{
    const int stop = format.indexOf(QLatin1Char('.'));
    const int decimals = stop < 0 ? 0 : int(format.size() - stop - 1);
    return formatFixed(value, decimals);
}

QString Numbers::fixedTrimmed(double value, int decimals)
{
    QString s = formatFixed(value, decimals);
    if (!std::isfinite(value) || !s.contains(QLatin1Char('.')))
        return s;
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

double Numbers::roundTo(double value, int decimals)
{
    return formatFixed(value, decimals).toDouble();
}

QString Numbers::normaliseTyped(const QString &text)
{
    QString t = text.trimmed();
    t.replace(QStringLiteral("。"), QStringLiteral("."));
    t.replace(QStringLiteral("．"), QStringLiteral("."));
    for (QChar &c : t)
        if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19) // full-width digits
            c = QChar(u'0' + (c.unicode() - 0xFF10));
    return t;
}

namespace {
// The plain form the pattern below accepts, told without it: a sign, digits and at most one
// stop, with a digit somewhere (most numbers read are written so).
bool isPlainForm(const QString &t)
{
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
    bool digit = false, stop = false;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c >= u'0' && c <= u'9')
            digit = true;
        else if (c == u'.' && !stop)
            stop = true;
        else
            return false;
    }
    return digit;
}
}

std::optional<double> Numbers::parse(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (isPlainForm(text)) {
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (ok && std::isfinite(v))
            return v;
        return std::nullopt;
    }
    const QString t = normaliseTyped(text);
    if (!form.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

bool Numbers::isNumber(const QString &text) { return parse(text).has_value(); }

std::optional<double> Numbers::parseAmount(const QString &text)
{
    const std::optional<double> v = parse(text);
    if (!v || !Money::holds(*v))
        return std::nullopt;
    return v;
}

bool Numbers::isNumericValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool Numbers::isQuantity(double value) { return value > 0 && value <= LargestQuantity; }

std::optional<double> Numbers::parseQuantity(const QString &text)
{
    const std::optional<double> value = parse(text);
    if (!value || !isQuantity(*value))
        return std::nullopt;
    return value;
}

bool Numbers::isMoney(double value) { return std::isfinite(value) && std::fabs(value) <= LargestMoney; }

std::optional<double> Numbers::parseMoney(const QString &text)
{
    const std::optional<double> value = parse(text);
    if (!value || !isMoney(*value))
        return std::nullopt;
    return value;
}
