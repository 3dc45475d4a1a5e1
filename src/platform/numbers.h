// Number texts as the counter staff know them: plain amounts with up to 15 significant
// digits, fixed formats such as "0.00", and typed numbers that may use full-width stops.
#pragma once
#include <QString>
#include <QVariant>
#include <optional>

namespace Numbers {

// Up to 15 significant digits, no trailing zeros: 66.67, 100, 0.5, 1E20.
QString floatToText(double value);
// The same digits never in the scientific form, so that a number written as text (into a
// text column, the settings or a box) reads back as a typed number: 0.00001, 66.67, 1E20
// as 100000000000000000000.
QString plainText(double value);

// Fixed number of decimals, rounded half away from zero on the value's 15-digit decimal
// form, so 2.675 gives "2.68" and 1.005 gives "1.01". A format such as "0.00" gives 2.
QString formatFixed(double value, int decimals);
QString formatFloat(const QString &format, double value);
// Rounded as formatFixed rounds and written without trailing zeros, never in the scientific
// form, so that it reads back as a typed number: 0.37035, 5, 0.000005.
QString fixedTrimmed(double value, int decimals);

// Rounds to the given decimals the same way formatFixed does.
double roundTo(double value, int decimals);

// A typed number: blanks around it are ignored, "。" and "．" count as "." and full-width
// digits as digits, and nothing else than an optional sign, digits and one stop is
// accepted. Empty text is no number.
std::optional<double> parse(const QString &text);
bool isNumber(const QString &text);
// A number stored as text by an older version: what parse reads, or the scientific form
// ("1E-5") that version wrote for very small or large numbers. Never for typed text.
std::optional<double> parseStored(const QString &text);
// A number stored as text as a box shows it to be changed: as it stands when it reads as a
// typed number (or as none at all), in plain digits when an older version wrote it in the
// scientific form.
QString shownStored(const QString &text);

// The largest quantity a line, an exchange or a return takes: a scanned bar code typed into
// a quantity box is far beyond it.
constexpr double LargestQuantity = 99999;
// Whether a quantity (typed and read, or stored) is one a line takes: above 0 and at most
// LargestQuantity.
bool isQuantity(double value);
// A typed quantity: a number as parse reads it that isQuantity accepts; nothing otherwise.
std::optional<double> parseQuantity(const QString &text);

// The largest unit price, amount, paid amount or number of points a money box takes (either
// sign): 99,999,999.99.
// A bar code scanned or pasted into a price or amount box is far beyond it, and so is a
// line amount made of such a price.
constexpr double LargestMoney = 99999999.99;
// Whether a price or an amount (typed and read, or reckoned from typed ones) is one a money
// box takes: finite and at most LargestMoney either way. Its sign is for the caller to check.
bool isMoney(double value);
// A typed price, amount or number of points: a number as parse reads it that isMoney accepts;
// nothing otherwise, which every money box refuses with its own message.
std::optional<double> parseMoney(const QString &text);
// LargestMoney as the operator reads it in a message: "99999999.99".
QString largestMoneyText();

// Whether a stored value is a number (integer or floating), not a text that looks like one.
bool isNumericValue(const QVariant &value);
// The typed text trimmed, with full-width stops and digits made plain.
QString normaliseTyped(const QString &text);

}
