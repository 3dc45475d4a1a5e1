// Money in ten-thousandths of a yuan on a 64-bit integer, for arithmetic that must not
// drift: sums, differences and products round once, ties to even.
#pragma once
#include <QString>
#include <compare>
#include <cstdint>

class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromUnits(std::int64_t tenThousandths) { return Money(tenThousandths); }
    // From a stored floating amount, through its 15-digit decimal form.
    static Money fromDouble(double value);

    constexpr std::int64_t units() const { return m_units; }
    double toDouble() const { return double(m_units) / 10000.0; }
    // As plain text with up to four decimals and no trailing zeros.
    QString toText() const;
    // With exactly the given decimals (at most 4), ties to even.
    QString toFixed(int decimals) const;

    constexpr Money operator+(Money o) const { return Money(m_units + o.m_units); }
    constexpr Money operator-(Money o) const { return Money(m_units - o.m_units); }
    constexpr Money operator-() const { return Money(-m_units); }
    Money &operator+=(Money o) { m_units += o.m_units; return *this; }
    Money &operator-=(Money o) { m_units -= o.m_units; return *this; }
    // Amount times a quantity or rate, rounded once to ten-thousandths.
    Money operator*(double factor) const;
    constexpr auto operator<=>(const Money &) const = default;

private:
    constexpr explicit Money(std::int64_t u) : m_units(u) {}
    std::int64_t m_units = 0;
};
