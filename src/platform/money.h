// Money on 64-bit integers, for arithmetic that must not drift: Money in ten-thousandths of a
// yuan (the books of sales and members), Money6 in millionths (the purchase side, which
// reckons and keeps the amounts of its suppliers to six decimals). Sums, differences and
// products round once, ties to even.
#pragma once
#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

// An amount in whole units of 10^-Places yuan.
template <int Places> class FixedMoney {
    static_assert(Places >= 0 && Places <= 6);

public:
    static constexpr int Decimals = Places;
    // The units in one yuan.
    static constexpr std::int64_t Scale = [] {
        std::int64_t s = 1;
        for (int i = 0; i < Places; ++i)
            s *= 10;
        return s;
    }();
    // The largest amount (in yuan, either sign) an amount field takes: inside the 63 bits of
    // the units (about 9.22e14 yuan in ten-thousandths, 9.22e12 in millionths).
    static constexpr double LargestAmount = 9.0e18 / double(Scale);
    // Whether a typed or computed amount is one the type holds: finite and within
    // LargestAmount.
    static bool holds(double value);

    constexpr FixedMoney() = default;
    static constexpr FixedMoney fromUnits(std::int64_t units) { return FixedMoney(units); }
    // From a stored floating amount, through its 15-digit decimal form rounded once to the
    // unit, ties to even. An amount beyond what the type can hold raises
    // AppError("数据处理失败！") instead of wrapping round.
    static FixedMoney fromDouble(double value);

    constexpr std::int64_t units() const { return m_units; }
    // The double nearest to the amount: what a FLOAT column stores for it.
    double toDouble() const { return double(m_units) / double(Scale); }
    // As plain text with up to Decimals decimals and no trailing zeros.
    QString toText() const;
    // With exactly the given decimals (at most Decimals), ties to even: Money6's toFixed(6)
    // is "0.000000".
    QString toFixed(int decimals) const;

    // Sums and differences that leave the range raise AppError, as fromDouble does.
    FixedMoney operator+(FixedMoney o) const;
    FixedMoney operator-(FixedMoney o) const;
    constexpr FixedMoney operator-() const { return FixedMoney(-m_units); }
    FixedMoney &operator+=(FixedMoney o) { return *this = *this + o; }
    FixedMoney &operator-=(FixedMoney o) { return *this = *this - o; }
    constexpr FixedMoney abs() const { return m_units < 0 ? FixedMoney(-m_units) : *this; }
    // Amount times a quantity or rate, rounded once to the unit.
    FixedMoney operator*(double factor) const;
    constexpr auto operator<=>(const FixedMoney &) const = default;

private:
    constexpr explicit FixedMoney(std::int64_t u) : m_units(u) {}
    std::int64_t m_units = 0;
};

// Money in ten-thousandths of a yuan. fromDouble rounds the 15-digit decimal form to
// ten-thousandths, ties to even: 0.00155 is 0.0016, 0.00245 is 0.0024, 0.00505 is 0.005.
using Money = FixedMoney<4>;
// Money in millionths of a yuan: what the purchase side pays, owes and repays, to the six
// decimals it keeps, so that a typed 50.00005 is booked as 50.00005 and the parts of an amount
// spread over lines add up to it exactly. fromDouble takes a typed amount that
// Numbers::parseMoney took with six decimals exactly as typed, and a stored one through its
// 15-digit decimal form rounded to millionths, ties to even; beyond LargestAmount it raises
// AppError.
using Money6 = FixedMoney<6>;

// Each scale reads a floating amount its own way (money.cpp).
template <> Money Money::fromDouble(double value);
template <> Money6 Money6::fromDouble(double value);

extern template class FixedMoney<4>;
extern template class FixedMoney<6>;

// An amount as its exact decimal digits: a stored balance, points or debt and what moves it.
// The books keep such figures in FLOAT columns with as many decimals as they were given (an
// older file may hold 0.00001 of stored value, a supplier's line six decimals), more than
// Money keeps; a figure written as it stood plus what moved is formed here, so it keeps every
// decimal either holds: 0.00001 + 10.0001 is 10.00011, never rounded to a scale on the way.
//
//     const ExactAmount after = ExactAmount::fromDouble(stored) + amount; // amount: Money or another
//     db::exec("UPDATE … SET PeoHYczje = ?", {after.toDouble()});
//
// A stored figure is taken through its 15 significant digits, the digits the program shows of
// it (0.1 is 0.1, not 0.1000000000000000055); toDouble gives the double nearest to the exact
// result, which shows the same digits again. An amount keeps up to 36 significant digits (far
// beyond a double's): a sum, difference or product is formed on all the digits of its parts,
// however far apart they lie, and rounded once to 36 significant digits, ties to even, so it
// is exact whenever the exact result has at most 36 of them. Comparisons are exact.
class ExactAmount {
public:
    constexpr ExactAmount() = default;
    // A money amount as it stands.
    template <int Places>
    ExactAmount(FixedMoney<Places> money) : ExactAmount(money.units(), Places)
    {
    }
    // A stored or computed figure, through its 15-significant-digit decimal form. Not a number
    // or an infinite one raises AppError("数据处理失败！").
    static ExactAmount fromDouble(double value);
    // A number written out: plain digits with an optional sign and stop, or the scientific form
    // a workbook or an older version writes ("1E-5", "1e-05"); blanks around it, full-width
    // digits and stops as a typed number has them. None for any other text.
    static std::optional<ExactAmount> fromText(const QString &text);
    // A stored figure as it stood plus what moved (by < 0 takes away), to every decimal either
    // holds: what a FLOAT column is written with after a balance, points or debt moved.
    static double moved(double stood, double by) { return (fromDouble(stood) + fromDouble(by)).toDouble(); }

    // The double nearest to the amount: what a FLOAT column stores for it.
    double toDouble() const;
    // Plain digits, no trailing zeros, never the scientific form: "10.00011", "-3", "0".
    QString toText() const;
    // The decimals the amount has (trailing zeros not counted): 0.00001 has 5, 300 has 0.
    int decimals() const { return m_scale > 0 ? m_scale : 0; }

    ExactAmount operator+(ExactAmount o) const;
    ExactAmount operator-(ExactAmount o) const { return *this + -o; }
    ExactAmount operator-() const;
    ExactAmount operator*(ExactAmount o) const;
    ExactAmount &operator+=(ExactAmount o) { return *this = *this + o; }
    ExactAmount &operator-=(ExactAmount o) { return *this = *this - o; }
    ExactAmount abs() const { return m_digits < 0 ? -*this : *this; }
    // -1, 0 or 1.
    int sign() const { return m_digits < 0 ? -1 : m_digits > 0 ? 1 : 0; }
    std::strong_ordering operator<=>(const ExactAmount &o) const;

    // Rounded to the given decimals, ties to even: 0.00155 to 4 is 0.0016, 0.00245 is 0.0024.
    ExactAmount roundedTo(int decimals) const;
    // The whole part, cut toward zero: 99999999.9999998 is 99999999, -2.5 is -2.
    ExactAmount truncated() const;
    // In whole units of 10^-decimals, rounded as roundedTo rounds; none beyond 63 bits.
    std::optional<std::int64_t> unitsAt(int decimals) const;
    bool operator==(const ExactAmount &o) const { return m_digits == o.m_digits && m_scale == o.m_scale; }

private:
    ExactAmount(__int128 digits, int scale);
    // value = m_digits × 10^-m_scale, with no trailing zero in m_digits (0 has scale 0).
    __int128 m_digits = 0;
    int m_scale = 0;
};
