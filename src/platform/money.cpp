#include "platform/money.h"

#include "platform/errors.h"
#include "platform/numbers.h"

#include <cmath>
#include <limits>

namespace {
[[noreturn]] void outOfRange() { throw AppError(QStringLiteral("数据处理失败！")); }

// Rounds to an integer, ties to even; a value beyond 63 bits is refused, never wrapped.
std::int64_t roundEven(long double v)
{
    const long double r = std::nearbyintl(v); // default rounding mode: to nearest, ties to even
    constexpr long double limit = 9.2e18L;   // just inside the 63 bits
    if (!std::isfinite(r) || r > limit || r < -limit)
        outOfRange();
    return std::int64_t(r);
}

// `units` of a scale with `scaleDecimals` decimals written with `decimals` of them (at most
// scaleDecimals), ties to even on the digits dropped.
QString fixedFromUnits(std::int64_t units, int scaleDecimals, int decimals)
{
    decimals = qBound(0, decimals, scaleDecimals);
    std::int64_t div = 1;
    for (int i = decimals; i < scaleDecimals; ++i)
        div *= 10;
    std::int64_t q = units / div;
    const std::int64_t r = units % div;
    const std::int64_t twice = 2 * (r < 0 ? -r : r);
    if (twice > div || (twice == div && (q % 2 != 0)))
        q += units < 0 ? -1 : 1;
    std::int64_t scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    const bool negative = q < 0;
    const std::uint64_t a = negative ? std::uint64_t(-q) : std::uint64_t(q);
    QString out = QString::number(a / scale);
    if (decimals > 0)
        out += QLatin1Char('.') + QString::number(a % scale).rightJustified(decimals, QLatin1Char('0'));
    if (negative)
        out.prepend(QLatin1Char('-'));
    return out;
}

// The fixed text without trailing zeros, and never "-0".
QString trimmedText(QString s)
{
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s == QStringLiteral("-0") ? QStringLiteral("0") : s;
}
}

static_assert(Money::LargestAmount == 9.0e14 && Money6::LargestAmount == 9.0e12);

template <int Places> bool FixedMoney<Places>::holds(double value)
{
    return std::isfinite(value) && std::fabs(value) <= LargestAmount;
}

template <int Places> FixedMoney<Places> FixedMoney<Places>::operator+(FixedMoney o) const
{
    std::int64_t sum = 0;
    if (__builtin_add_overflow(m_units, o.m_units, &sum))
        outOfRange();
    return FixedMoney(sum);
}

template <int Places> FixedMoney<Places> FixedMoney<Places>::operator-(FixedMoney o) const
{
    std::int64_t difference = 0;
    if (__builtin_sub_overflow(m_units, o.m_units, &difference))
        outOfRange();
    return FixedMoney(difference);
}

template <int Places> FixedMoney<Places> FixedMoney<Places>::operator*(double factor) const
{
    const QString f = Numbers::floatToText(factor);
    const long double exact = std::strtold(f.toLatin1().constData(), nullptr);
    return FixedMoney(roundEven((long double)m_units * exact));
}

template <int Places> QString FixedMoney<Places>::toFixed(int decimals) const { return fixedFromUnits(m_units, Decimals, decimals); }

template <int Places> QString FixedMoney<Places>::toText() const { return trimmedText(toFixed(Decimals)); }

template <> Money Money::fromDouble(double value)
{
    if (!std::isfinite(value))
        outOfRange();
    // The 15-digit decimal form keeps 0.1 as 0.1 and not 0.1000000000000000055.
    const QString text = Numbers::formatFixed(value, 6);
    const long double v = std::strtold(text.toLatin1().constData(), nullptr);
    return Money(roundEven(v * 10000.0L));
}

template <> Money6 Money6::fromDouble(double value)
{
    if (!holds(value))
        outOfRange();
    // The 15-digit decimal form to eight decimals, cut to six exactly: the integer part and
    // the digits after the stop are read as integers, never through a binary fraction.
    const QString text = Numbers::formatFixed(value, Decimals + 2);
    const bool negative = text.startsWith(QLatin1Char('-'));
    const qsizetype stop = text.indexOf(QLatin1Char('.'));
    const QStringView whole = QStringView(text).mid(negative ? 1 : 0, stop - (negative ? 1 : 0));
    const QStringView fraction = QStringView(text).mid(stop + 1);
    bool ok = false;
    const std::int64_t integer = whole.toLongLong(&ok);
    const std::int64_t kept = fraction.left(Decimals).toLongLong();
    const std::int64_t dropped = fraction.mid(Decimals).toLongLong(); // 0..99
    if (!ok)
        outOfRange();
    std::int64_t units = integer * Scale + kept;
    if (dropped > 50 || (dropped == 50 && units % 2 != 0))
        ++units;
    return Money6(negative ? -units : units);
}

template class FixedMoney<4>;
template class FixedMoney<6>;

// ---- ExactAmount ----------------------------------------------------------------------------

namespace {

using Int = __int128;

// Significant digits an ExactAmount keeps: a sum of two of them stays inside 128 bits.
constexpr int KeptDigits = 36;

Int powerOfTen(int n)
{
    Int p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

int digitCount(Int v)
{
    if (v < 0)
        v = -v;
    int n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}

// v / 10^n rounded to an integer, ties to even.
Int dropDigits(Int v, int n)
{
    if (n <= 0)
        return v;
    if (n > 38)
        return 0; // |v| < 10^38: below half of 10^n
    const Int div = powerOfTen(n);
    Int q = v / div;
    const Int r = v % div;
    const Int twice = 2 * (r < 0 ? -r : r);
    if (twice > div || (twice == div && q % 2 != 0))
        q += v < 0 ? -1 : 1;
    return q;
}

}

ExactAmount::ExactAmount(__int128 digits, int scale) : m_digits(digits), m_scale(scale)
{
    if (digitCount(m_digits) > KeptDigits) {
        const int drop = digitCount(m_digits) - KeptDigits;
        m_digits = dropDigits(m_digits, drop);
        m_scale -= drop;
    }
    if (m_digits == 0) {
        m_scale = 0;
        return;
    }
    while (m_digits % 10 == 0) {
        m_digits /= 10;
        --m_scale;
    }
}

ExactAmount ExactAmount::fromDouble(double value)
{
    if (!std::isfinite(value))
        outOfRange();
    const std::optional<ExactAmount> a = fromText(Numbers::floatToText(value));
    if (!a)
        outOfRange();
    return *a;
}

std::optional<ExactAmount> ExactAmount::fromText(const QString &text)
{
    const QString t = Numbers::normaliseTyped(text);
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        negative = t[i++] == QLatin1Char('-');
    Int digits = 0;
    int scale = 0, kept = 0, dropped = 0;
    bool anyDigit = false, stop = false, roundUp = false, sticky = false;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c == u'.' && !stop) {
            stop = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            break;
        anyDigit = true;
        const int d = c - u'0';
        if (kept < KeptDigits) {
            if (digits != 0 || d != 0)
                ++kept;
            digits = digits * 10 + d;
            scale += stop ? 1 : 0;
        } else {
            // Beyond the digits kept: the first one decides the rounding, the rest break ties.
            if (dropped == 0)
                roundUp = d >= 5, sticky = d != 5;
            else if (d != 0)
                sticky = true;
            ++dropped;
            scale -= stop ? 0 : 1;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    int exponent = 0;
    if (i < t.size()) {
        if (t[i] != QLatin1Char('e') && t[i] != QLatin1Char('E'))
            return std::nullopt;
        bool ok = false;
        const QString e = t.mid(i + 1);
        if (e.isEmpty() || e.startsWith(QLatin1Char(' ')))
            return std::nullopt;
        exponent = e.toInt(&ok);
        if (!ok || std::abs(exponent) > 400)
            return std::nullopt;
    }
    if (roundUp && (sticky || digits % 2 != 0))
        ++digits;
    if (negative)
        digits = -digits;
    return ExactAmount(digits, scale - exponent);
}

double ExactAmount::toDouble() const
{
    const bool negative = m_digits < 0;
    unsigned __int128 v = negative ? (unsigned __int128)(-m_digits) : (unsigned __int128)m_digits;
    char buf[64];
    char *p = buf + sizeof buf;
    *--p = '\0';
    do {
        *--p = char('0' + int(v % 10));
        v /= 10;
    } while (v != 0);
    if (negative)
        *--p = '-';
    const std::string text = std::string(p) + 'e' + std::to_string(-m_scale);
    return std::strtod(text.c_str(), nullptr);
}

QString ExactAmount::toText() const
{
    const bool negative = m_digits < 0;
    unsigned __int128 v = negative ? (unsigned __int128)(-m_digits) : (unsigned __int128)m_digits;
    QString digits;
    do {
        digits.prepend(QLatin1Char(char('0' + int(v % 10))));
        v /= 10;
    } while (v != 0);
    if (m_scale <= 0) {
        if (m_digits != 0)
            digits += QString(-m_scale, QLatin1Char('0'));
    } else {
        if (digits.size() <= m_scale)
            digits.prepend(QString(m_scale - digits.size() + 1, QLatin1Char('0')));
        digits.insert(digits.size() - m_scale, QLatin1Char('.'));
    }
    return negative ? QLatin1Char('-') + digits : digits;
}

ExactAmount ExactAmount::operator-() const
{
    ExactAmount a;
    a.m_digits = -m_digits;
    a.m_scale = m_scale;
    return a;
}

ExactAmount ExactAmount::operator+(ExactAmount o) const
{
    if (o.m_digits == 0)
        return *this;
    if (m_digits == 0)
        return o;
    // Both to the finer scale, as far as the coarser one's digits leave room within the digits
    // kept; the finer one is rounded to that scale when they do not (its digits then lie far
    // below the other's last kept digit).
    const ExactAmount *fine = m_scale >= o.m_scale ? this : &o;
    const ExactAmount *coarse = fine == this ? &o : this;
    const int room = coarse->m_scale + (KeptDigits - digitCount(coarse->m_digits));
    const int scale = std::min(fine->m_scale, room);
    const Int a = coarse->m_digits * powerOfTen(scale - coarse->m_scale);
    const Int b = dropDigits(fine->m_digits, fine->m_scale - scale) * powerOfTen(std::max(0, scale - fine->m_scale));
    return ExactAmount(a + b, scale);
}

ExactAmount ExactAmount::operator*(ExactAmount o) const
{
    // Kept digits of the two together within 38: each factor at most 19 of them.
    ExactAmount a = *this, b = o;
    for (ExactAmount *f : {&a, &b}) {
        const int drop = digitCount(f->m_digits) - 19;
        if (drop > 0) {
            f->m_digits = dropDigits(f->m_digits, drop);
            f->m_scale -= drop;
        }
    }
    return ExactAmount(a.m_digits * b.m_digits, a.m_scale + b.m_scale);
}

std::strong_ordering ExactAmount::operator<=>(const ExactAmount &o) const
{
    const int s = (*this - o).sign();
    return s < 0 ? std::strong_ordering::less : s > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}
