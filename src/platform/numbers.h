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
// The decimals a money or points box takes: the books keep amounts and points in
// ten-thousandths, so a fifth decimal could not be booked as it was typed.
constexpr int MoneyDecimals = 4;
// The decimals the purchase side takes: it reckons and keeps the amounts of its suppliers to six.
constexpr int PurchaseDecimals = 6;
// The decimals of a typed number: the digits after its stop, trailing zeros not counted
// ("10.12345" 5, "2.50" 1, "3" 0).
int decimalsOf(const QString &typed);
// A typed price, amount or number of points: a number as parse reads it that isMoney accepts,
// with no more than `decimals` decimals; nothing otherwise, which every money box refuses
// with its own message (moneyRefusal).
std::optional<double> parseMoney(const QString &text, int decimals = MoneyDecimals);
// What a box says of a text parseMoney does not take. `wrong` is the box's own message for a
// text that is no number or beyond the rule, which names the box before its "有误"
// ("充值金额输入有误,应为数字！"); a number with too many decimals is told with that name and
// the decimals it takes ("充值金额最多只能有4位小数！"). Empty when parseMoney takes the text.
QString moneyRefusal(const QString &text, const QString &wrong, int decimals = MoneyDecimals);
// What a money box that refused `text` says of it: moneyRefusal's message, or `wrong` for a
// number parseMoney takes and the box's own rule does not (one below 0).
QString amountRefusal(const QString &text, const QString &wrong, int decimals = MoneyDecimals);
// The refusal of a number with more decimals than its box takes: "<field>最多只能有4位小数！".
QString decimalsText(const QString &field, int decimals = MoneyDecimals);
// The refusal of a stored number beyond the rule that a window shows to be changed and finds
// unchanged at its save: `owner` + `field` + the number + "超过99999999.99，请改正后再保存！"
// ("该会员的会员积分100000000超过…"). The window puts the focus in its box, where it is mended.
QString storedBeyondText(const QString &owner, const QString &field, const QString &shown);
// LargestMoney as the operator reads it in a message: "99999999.99".
QString largestMoneyText();

// Whether a stored value is a number (integer or floating), not a text that looks like one.
bool isNumericValue(const QVariant &value);
// The typed text trimmed, with full-width stops and digits made plain.
QString normaliseTyped(const QString &text);

}
