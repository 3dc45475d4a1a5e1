#include "platform/numbers.h"

#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// The value's 15 significant decimal digits and its decimal exponent:
// value = 0.d1d2...d15 * 10^exponent (digits without leading zeros).
struct Decimal {
    bool negative = false;
    char digits[15]; // the first non-zero unless the value is zero
    int exponent = 0; // position of the decimal point relative to digits
};

Decimal toDecimal(double value)
{
    Decimal d;
    if (value == 0 || !std::isfinite(value)) {
        std::memset(d.digits, '0', sizeof d.digits);
        d.exponent = 1;
        return d;
    }
    // d.dddddddddddddde±x: correctly rounded to 15 digits, as printf's "%.14e" writes it.
    char buf[32];
    const auto written = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    const char *p = buf;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    d.digits[0] = p[0];
    std::memcpy(d.digits + 1, p + 2, 14);
    p += 17; // the sign of the exponent
    const bool below = *p == '-';
    int exp10 = 0;
    std::from_chars(p + 1, written.ptr, exp10);
    d.exponent = (below ? -exp10 : exp10) + 1;
    return d;
}

// Rounds the decimal half away from zero to `decimals` places after the point and writes it
// out in fixed notation into `out` (cleared first).
void fixedFromDecimal(const Decimal &d, int decimals, std::string &out)
{
    out.clear();
    // The digits kept, from 10^(exponent-1) down to 10^-decimals, and the one after them.
    const int keep = d.exponent + decimals;
    const auto digitAt = [&d](int i) { return i < int(sizeof d.digits) ? d.digits[i] : '0'; };
    int exponent = d.exponent;
    std::string kept;
    if (keep >= 0) {
        kept.reserve(size_t(keep) + 1);
        for (int i = 0; i < keep; ++i)
            kept += digitAt(i);
        if (digitAt(keep) >= '5') {
            int i = keep - 1;
            while (i >= 0 && kept[size_t(i)] == '9')
                kept[size_t(i--)] = '0';
            if (i >= 0) {
                ++kept[size_t(i)];
            } else {
                kept.insert(kept.begin(), '1');
                ++exponent;
            }
        }
    }
    if (d.negative)
        out += '-';
    if (exponent > 0) {
        // Digits before the point; the first kept one is not 0 (or the value is zero).
        if (int(kept.size()) < exponent)
            kept.append(size_t(exponent) - kept.size(), '0');
        size_t first = 0;
        while (first + 1 < size_t(exponent) && kept[first] == '0')
            ++first;
        out.append(kept, first, size_t(exponent) - first);
        kept.erase(0, size_t(exponent));
    } else {
        out += '0';
        kept.insert(0, size_t(-exponent), '0');
    }
    if (decimals > 0) {
        out += '.';
        const size_t fraction = std::min(kept.size(), size_t(decimals));
        out.append(kept, 0, fraction);
        out.append(size_t(decimals) - fraction, '0');
    }
    // No sign before a result that rounded to zero.
    if (d.negative && out.find_first_not_of("-0.") == std::string::npos)
        out.erase(0, 1);
}

// The fixed text of a finite value, in a buffer kept by the thread.
const std::string &fixedText(double value, int decimals)
{
    thread_local std::string text;
    decimals = qMax(0, decimals);
    // Far below half the last place (most shares in a long list): zero, whatever the digits.
    static constexpr double Tiny[] = {4e-1, 4e-2, 4e-3, 4e-4, 4e-5, 4e-6, 4e-7, 4e-8, 4e-9, 4e-10, 4e-11, 4e-12, 4e-13, 4e-14, 4e-15, 4e-16};
    if (decimals < int(std::size(Tiny)) && std::fabs(value) < Tiny[decimals]) {
        text.assign(1, '0');
        if (decimals > 0)
            text.append(1, '.').append(size_t(decimals), '0');
        return text;
    }
    fixedFromDecimal(toDecimal(value), decimals, text);
    return text;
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
    QByteArray digits(d.digits, sizeof d.digits);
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

QString Numbers::plainText(double value)
{
    if (!std::isfinite(value) || value == 0)
        return floatToText(value);
    // As many decimals as the 15 significant digits reach below the point.
    return fixedTrimmed(value, qMax(0, 15 - toDecimal(value).exponent));
}

QString Numbers::formatFixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return floatToText(value);
    const std::string &text = fixedText(value, decimals);
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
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
    if (!std::isfinite(value))
        return value;
    // The fixed text read back (a list of thousands of amounts rounds each: no QString).
    const std::string &text = fixedText(value, decimals);
    double rounded = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), rounded).ec != std::errc())
        return QString::fromLatin1(text.data(), qsizetype(text.size())).toDouble(); // beyond a double's range
    return rounded;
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

std::optional<double> Numbers::parseStored(const QString &text)
{
    if (const std::optional<double> v = parse(text))
        return v;
    static const QRegularExpression scientific(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)[eE][+-]?\\d+$"));
    const QString t = text.trimmed();
    if (!scientific.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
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

QString Numbers::shownStored(const QString &text)
{
    if (parse(text))
        return text;
    const std::optional<double> v = parseStored(text);
    return v ? plainText(*v) : text;
}

QString Numbers::largestMoneyText() { return formatFixed(LargestMoney, 2); }

bool Numbers::isMoney(double value) { return std::isfinite(value) && std::fabs(value) <= LargestMoney; }

int Numbers::decimalsOf(const QString &typed)
{
    const QString t = normaliseTyped(typed);
    const qsizetype stop = t.indexOf(QLatin1Char('.'));
    if (stop < 0)
        return 0;
    qsizetype end = t.size();
    while (end > stop + 1 && t.at(end - 1) == QLatin1Char('0'))
        --end;
    return int(end - stop - 1);
}

std::optional<double> Numbers::parseMoney(const QString &text, int decimals)
{
    const std::optional<double> value = parse(text);
    if (!value || !isMoney(*value) || decimalsOf(text) > decimals)
        return std::nullopt;
    return value;
}

QString Numbers::decimalsText(const QString &field, int decimals)
{
    return field + QStringLiteral("最多只能有") + QString::number(decimals) + QStringLiteral("位小数！");
}

QString Numbers::moneyRefusal(const QString &text, const QString &wrong, int decimals)
{
    const std::optional<double> value = parse(text);
    if (!value || !isMoney(*value))
        return wrong;
    if (decimalsOf(text) <= decimals)
        return QString();
    // The box's name is what its own message says before "输入有误" (or "有误").
    qsizetype end = wrong.indexOf(QStringLiteral("有误"));
    if (end < 0)
        return wrong;
    if (wrong.left(end).endsWith(QStringLiteral("输入")))
        end -= 2;
    return decimalsText(wrong.left(end), decimals);
}

QString Numbers::amountRefusal(const QString &text, const QString &wrong, int decimals)
{
    const QString refusal = moneyRefusal(text, wrong, decimals);
    return refusal.isEmpty() ? wrong : refusal;
}

QString Numbers::storedBeyondText(const QString &owner, const QString &field, const QString &shown)
{
    return owner + field + shown + QStringLiteral("超过") + largestMoneyText() + QStringLiteral("，请改正后再保存！");
}
