#include "platform/money.h"

#include "platform/errors.h"
#include "platform/numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {
[[noreturn]] void outOfRange() { throw AppError(QStringLiteral("数据处理失败！")); }

// An exact amount in whole units of 10^-decimals, ties to even; one beyond 63 bits is refused,
// never wrapped.
std::int64_t unitsOf(const ExactAmount &amount, int decimals)
{
    const std::optional<std::int64_t> units = amount.unitsAt(decimals);
    if (!units)
        outOfRange();
    return *units;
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
    // The factor through its 15-digit decimal form, the product formed on the digits and
    // rounded once.
    return FixedMoney(unitsOf(ExactAmount(*this) * ExactAmount::fromDouble(factor), Places));
}

template <int Places> QString FixedMoney<Places>::toFixed(int decimals) const { return fixedFromUnits(m_units, Decimals, decimals); }

template <int Places> QString FixedMoney<Places>::toText() const { return trimmedText(toFixed(Decimals)); }

// Both scales read a stored figure through its 15-digit decimal form (0.1 is 0.1, not
// 0.1000000000000000055) and round it once to their unit, ties to even: 0.00155 is 0.0016 and
// 0.00245 is 0.0024 in ten-thousandths. A figure typed with no more decimals than the scale
// keeps is held as typed.
template <> Money Money::fromDouble(double value) { return Money(unitsOf(ExactAmount::fromDouble(value), Decimals)); }

template <> Money6 Money6::fromDouble(double value)
{
    if (!holds(value))
        outOfRange();
    return Money6(unitsOf(ExactAmount::fromDouble(value), Decimals));
}

template class FixedMoney<4>;
template class FixedMoney<6>;

// ---- ExactAmount ----------------------------------------------------------------------------

namespace {

using Int = __int128;

// Significant digits an ExactAmount keeps. Working values hold two more (38), which still fit
// in 128 bits: a sum is formed on them exactly and rounded once.
constexpr int KeptDigits = 36;
constexpr int WorkingDigits = KeptDigits + 2;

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

// v × 10^-scale to KeptDigits significant digits, ties to even; `scale` moves by the digits
// dropped. `beyond` says the exact value lies further from zero than v by less than one unit
// of v's last digit (digits below it were dropped and not all zero): a tie is then no tie.
// A value with beyond set has more than KeptDigits digits.
Int keepDigits(Int v, int &scale, bool beyond = false)
{
    const int drop = digitCount(v) - KeptDigits;
    if (drop <= 0)
        return v;
    const Int div = powerOfTen(drop);
    const Int magnitude = v < 0 ? -v : v;
    Int q = magnitude / div;
    const Int r = magnitude % div;
    const Int half = div / 2;
    if (r > half || (r == half && (beyond || q % 2 != 0)))
        ++q;
    scale -= drop;
    return v < 0 ? -q : q;
}

// The magnitude of a product of two factors of at most KeptDigits digits each, as its decimal
// digits (up to 72): the factors are split in halves of 18 digits, whose products fit in 128
// bits.
std::string productDigits(Int a, Int b)
{
    const Int half = powerOfTen(18);
    a = a < 0 ? -a : a;
    b = b < 0 ? -b : b;
    const Int a1 = a / half, a0 = a % half, b1 = b / half, b0 = b % half;
    Int limbs[4];
    Int carry = a0 * b0;
    limbs[0] = carry % half;
    carry = carry / half + a1 * b0 + a0 * b1;
    limbs[1] = carry % half;
    carry = carry / half + a1 * b1;
    limbs[2] = carry % half;
    limbs[3] = carry / half;
    std::string digits;
    for (int i = 3; i >= 0; --i) {
        std::string limb;
        for (Int v = limbs[i]; v != 0; v /= 10)
            limb.insert(limb.begin(), char('0' + int(v % 10)));
        digits += std::string(18 - limb.size(), '0') + limb;
    }
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? std::string("0") : digits.substr(first);
}

}

ExactAmount::ExactAmount(__int128 digits, int scale) : m_digits(digits), m_scale(scale)
{
    m_digits = keepDigits(m_digits, m_scale);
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
    const ExactAmount &fine = m_scale >= o.m_scale ? *this : o;
    const ExactAmount &coarse = &fine == this ? o : *this;
    const int apart = fine.m_scale - coarse.m_scale;
    // Both on the finer scale within the working digits: the sum is exact, rounded once.
    if (digitCount(coarse.m_digits) + apart <= WorkingDigits - 1)
        return ExactAmount(coarse.m_digits * powerOfTen(apart) + fine.m_digits, fine.m_scale);
    // The finer one reaches below the working digits of the coarser: the coarser is widened to
    // all of them, the finer taken to that scale, and what lies below it only says on which
    // side of its last digit the sum lies. The coarser's digits then lead the sum by far, so it
    // keeps more digits than KeptDigits and rounds once, correctly.
    int scale = coarse.m_scale + (WorkingDigits - digitCount(coarse.m_digits));
    const Int widened = coarse.m_digits * powerOfTen(scale - coarse.m_scale);
    const int below = fine.m_scale - scale;
    const Int div = below <= WorkingDigits ? powerOfTen(below) : 0;
    const Int kept = div != 0 ? fine.m_digits / div : 0;
    const Int rest = div != 0 ? fine.m_digits % div : fine.m_digits;
    Int sum = widened + kept;
    if (rest != 0 && (rest < 0) != (sum < 0))
        sum += sum < 0 ? 1 : -1; // the exact sum lies between sum − 1 and sum: take the nearer to zero
    const Int digits = keepDigits(sum, scale, rest != 0);
    return ExactAmount(digits, scale);
}

ExactAmount ExactAmount::operator*(ExactAmount o) const
{
    if (m_digits == 0 || o.m_digits == 0)
        return ExactAmount();
    // The whole product, then rounded once.
    const std::string digits = productDigits(m_digits, o.m_digits);
    const bool negative = (m_digits < 0) != (o.m_digits < 0);
    int scale = m_scale + o.m_scale;
    const std::size_t lead = std::min<std::size_t>(digits.size(), WorkingDigits);
    Int v = 0;
    for (std::size_t i = 0; i < lead; ++i)
        v = v * 10 + (digits[i] - '0');
    scale -= int(digits.size() - lead);
    const bool beyond = digits.find_first_not_of('0', lead) != std::string::npos;
    v = keepDigits(v, scale, beyond);
    return ExactAmount(negative ? -v : v, scale);
}

std::strong_ordering ExactAmount::operator<=>(const ExactAmount &o) const
{
    // A difference rounded to the digits kept is never 0 unless the figures are equal, and has
    // the exact difference's sign.
    const int s = (*this - o).sign();
    return s < 0 ? std::strong_ordering::less : s > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

ExactAmount ExactAmount::roundedTo(int decimals) const
{
    if (m_scale <= decimals)
        return *this;
    const int drop = m_scale - decimals;
    if (drop > WorkingDigits)
        return ExactAmount(); // below half a unit of the last decimal kept
    const Int div = powerOfTen(drop);
    const Int magnitude = m_digits < 0 ? -m_digits : m_digits;
    Int q = magnitude / div;
    const Int r = magnitude % div;
    if (2 * r > div || (2 * r == div && q % 2 != 0))
        ++q;
    return ExactAmount(m_digits < 0 ? -q : q, decimals);
}

ExactAmount ExactAmount::truncated() const
{
    if (m_scale <= 0)
        return *this;
    if (m_scale > WorkingDigits)
        return ExactAmount();
    return ExactAmount(m_digits / powerOfTen(m_scale), 0); // division cuts toward zero
}

std::optional<std::int64_t> ExactAmount::unitsAt(int decimals) const
{
    const ExactAmount r = roundedTo(decimals);
    const int up = decimals - r.m_scale; // r.m_scale <= decimals
    if (r.m_digits == 0)
        return std::int64_t(0);
    if (digitCount(r.m_digits) + up > 19)
        return std::nullopt;
    const Int units = r.m_digits * powerOfTen(up);
    if (units > std::numeric_limits<std::int64_t>::max() || units < -std::numeric_limits<std::int64_t>::max())
        return std::nullopt;
    return std::int64_t(units);
}
