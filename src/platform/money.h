// Money on 64-bit integers, for arithmetic that must not drift: Money in ten-thousandths of a
// yuan (the books of sales and members), Money6 in millionths (the purchase side, which
// reckons and keeps the amounts of its suppliers to six decimals). Sums, differences and
// products round once, ties to even.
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

// Money in millionths of a yuan: what the purchase side pays, owes and repays, to the six
// decimals it keeps, so that a typed 50.00005 is booked as 50.00005 and the parts of an amount
// spread over lines add up to it exactly.
class Money6 {
public:
    static constexpr int Decimals = 6;
    // The largest amount (either sign) the type holds: inside the 63 bits of millionths.
    static constexpr double LargestAmount = 9.0e12;

    constexpr Money6() = default;
    static constexpr Money6 fromUnits(std::int64_t millionths) { return Money6(millionths); }
    // From a typed amount that Numbers::parseMoney took with six decimals (exactly as typed),
    // or from a stored floating amount, through its 15-digit decimal form rounded to
    // millionths, ties to even. An amount beyond the type raises AppError("数据处理失败！").
    static Money6 fromDouble(double value);

    constexpr std::int64_t units() const { return m_units; }
    // The double nearest to the amount: what a FLOAT column stores for it.
    double toDouble() const { return double(m_units) / 1000000.0; }
    // As plain text with up to six decimals and no trailing zeros.
    QString toText() const;
    // With exactly the given decimals (at most 6), ties to even: toFixed(6) is "0.000000".
    QString toFixed(int decimals) const;

    // Sums and differences that leave the range raise AppError.
    Money6 operator+(Money6 o) const;
    Money6 operator-(Money6 o) const;
    constexpr Money6 operator-() const { return Money6(-m_units); }
    Money6 &operator+=(Money6 o) { return *this = *this + o; }
    Money6 &operator-=(Money6 o) { return *this = *this - o; }
    constexpr Money6 abs() const { return m_units < 0 ? Money6(-m_units) : *this; }
    // Amount times a quantity, rounded once to millionths.
    Money6 operator*(double factor) const;
    constexpr auto operator<=>(const Money6 &) const = default;

private:
    constexpr explicit Money6(std::int64_t u) : m_units(u) {}
    std::int64_t m_units = 0;
};
