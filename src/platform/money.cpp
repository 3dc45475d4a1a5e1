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
