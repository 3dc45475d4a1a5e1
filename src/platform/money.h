// Money in ten-thousandths of a yuan on a 64-bit integer, for arithmetic that must not
// drift: sums, differences and products round once, ties to even.
#pragma once
#include <QString>
#include <compare>
#include <cstdint>

class Money {
public:
    // The largest amount (in yuan, either sign) an amount field takes: inside the 63 bits of
    // ten-thousandths (about 9.22e14 yuan).
    static constexpr double LargestAmount = 9.0e14;
    // Whether a typed or computed amount is one the type holds: finite and within
    // LargestAmount.
    static bool holds(double value);

    constexpr Money() = default;
    static constexpr Money fromUnits(std::int64_t tenThousandths) { return Money(tenThousandths); }
    // From a stored floating amount, through its 15-digit decimal form. An amount beyond
    // what the type can hold raises AppError("数据处理失败！") instead of wrapping round.
    static Money fromDouble(double value);

    constexpr std::int64_t units() const { return m_units; }
    double toDouble() const { return double(m_units) / 10000.0; }
    // As plain text with up to four decimals and no trailing zeros.
    QString toText() const;
    // With exactly the given decimals (at most 4), ties to even.
    QString toFixed(int decimals) const;

    // Sums and differences that leave the range raise AppError, as fromDouble does.
    Money operator+(Money o) const;
    Money operator-(Money o) const;
    constexpr Money operator-() const { return Money(-m_units); }
    Money &operator+=(Money o) { return *this = *this + o; }
    Money &operator-=(Money o) { return *this = *this - o; }
    // Amount times a quantity or rate, rounded once to ten-thousandths.
    Money operator*(double factor) const;
    constexpr auto operator<=>(const Money &) const = default;

private:
    constexpr explicit Money(std::int64_t u) : m_units(u) {}
    std::int64_t m_units = 0;
};
