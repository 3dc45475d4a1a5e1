#include "platform/errors.h"
#include "platform/money.h"
#include "platform/numbers.h"

#include "support/printers.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>

TEST(Numbers, FloatToTextKeepsFifteenDigitsWithoutTrailingZeros)
{
    const struct {
        double value;
        const char *text;
    } cases[] = {{0, "0"},          {100, "100"},        {66.67, "66.67"},     {200.0 / 3, "66.6666666666667"},
                 {0.1 + 0.2, "0.3"}, {-2.5, "-2.5"},      {1e20, "1E20"},       {0.00001, "1E-5"},
                 {0.0001, "0.0001"}, {123456789012345.0, "123456789012345"}, {1.005, "1.005"}};
    for (const auto &c : cases)
        EXPECT_EQ(Numbers::floatToText(c.value), QString::fromLatin1(c.text)) << c.text;
}

TEST(Numbers, FixedFormatsRoundHalfAwayOnTheDecimalForm)
{
    const struct {
        double value;
        const char *format;
        const char *text;
    } cases[] = {{2.675, "0.00", "2.68"},  {1.005, "0.00", "1.01"},   {-2.675, "0.00", "-2.68"},
                 {9.995, "0.00", "10.00"}, {0.004, "0.00", "0.00"},   {-0.004, "0.00", "0.00"},
                 {0.005, "0.00", "0.01"},  {12, "0.000000", "12.000000"}, {1234.5, "0", "1235"},
                 {0.1 + 0.2, "0.00", "0.30"}};
    for (const auto &c : cases)
        EXPECT_EQ(Numbers::formatFloat(QString::fromLatin1(c.format), c.value), QString::fromLatin1(c.text)) << c.text;
}

TEST(Numbers, RoundingWorksOnTheFifteenDigitFormAndReadsBackAsTheTextShows)
{
    // The fifteen digits are the value's correctly rounded ones, an exact tie going to the even
    // digit; the fixed rounding then goes half away from zero, carrying through every 9.
    const struct {
        double value;
        int decimals;
        const char *text;
    } cases[] = {{1234567890123455.0, 0, "1234567890123460"}, {1234567890123445.0, 0, "1234567890123440"},
                 {99999999.99995, 4, "100000000.0000"},       {9.99995, 4, "10.0000"},
                 {0.00005, 4, "0.0001"},                      {-0.00004, 4, "0.0000"},
                 {0.0000499999, 4, "0.0000"},                 {-0.0000000001, 0, "0"},
                 {-1e-20, 2, "0.00"},                         {1e20, 1, "100000000000000000000.0"},
                 {-123.45675, 4, "-123.4568"},                {0.5, 0, "1"}};
    for (const auto &c : cases) {
        EXPECT_EQ(Numbers::formatFixed(c.value, c.decimals), QString::fromLatin1(c.text)) << c.value;
        const double rounded = Numbers::roundTo(c.value, c.decimals);
        EXPECT_EQ(rounded, QString::fromLatin1(c.text).toDouble()) << c.value;
        EXPECT_FALSE(std::signbit(rounded) && rounded == 0) << c.value; // no negative zero
    }
    EXPECT_TRUE(std::isnan(Numbers::roundTo(std::numeric_limits<double>::quiet_NaN(), 2)));
    EXPECT_EQ(Numbers::roundTo(-std::numeric_limits<double>::infinity(), 2), -std::numeric_limits<double>::infinity());
    // Rounded past the largest double, as the text reads back.
    EXPECT_EQ(Numbers::roundTo(std::numeric_limits<double>::max(), 2), std::numeric_limits<double>::infinity());
}

TEST(Numbers, TypedNumbersAcceptFullWidthStopsAndNothingElse)
{
    EXPECT_EQ(Numbers::parse(QStringLiteral(" 12.5 ")), 12.5);
    EXPECT_EQ(Numbers::parse(QStringLiteral("12。5")), 12.5);
    EXPECT_EQ(Numbers::parse(QStringLiteral("12．5")), 12.5);
    EXPECT_EQ(Numbers::parse(QStringLiteral("-3")), -3);
    EXPECT_EQ(Numbers::parse(QStringLiteral(".5")), 0.5);
    for (const char *bad : {"", " ", "abc", "1e5", "1.2.3", "12a", "0x10", "nan", "inf", "1,000"})
        EXPECT_FALSE(Numbers::parse(QString::fromLatin1(bad)).has_value()) << bad;
}

TEST(Numbers, AMoneyBoxTakesUpTo99999999Point99AndNoBarCode)
{
    const struct {
        const char *typed;
        bool taken;
    } cases[] = {{"0", true},           {"12.5", true},          {"99999999.99", true}, {"-99999999.99", true},
                 {"１２３４", true},      {"99999999.991", false}, {"100000000", false},  {"6901234567892", false},
                 {"6901234567", false}, {"abc", false},          {"", false}};
    for (const auto &c : cases)
        EXPECT_EQ(Numbers::parseMoney(QString::fromUtf8(c.typed)).has_value(), c.taken) << c.typed;
    EXPECT_FALSE(Numbers::isMoney(std::numeric_limits<double>::infinity()));
    // A price within the rule times a quantity within its own may leave it.
    EXPECT_FALSE(Numbers::isMoney(99999999.99 * 2));
}

// A money box takes the four decimals the books keep (the purchase side six): a number with
// more is refused, told with the box's name and the decimals it takes, never rounded.
TEST(Numbers, AMoneyBoxTakesTheDecimalsTheBooksKeepAndSaysHowMany)
{
    const struct {
        const char *typed;
        int decimals;
        bool taken;
        const char *refusal; // of a box whose own message is "充值金额输入有误,应为数字！"
    } cases[] = {{"10.1234", 4, true, ""},
                 {"10.12340", 4, true, ""}, // the same number
                 {"10.12345", 4, false, "充值金额最多只能有4位小数！"},
                 {"0.00001", 4, false, "充值金额最多只能有4位小数！"},
                 {"-1.23456789", 4, false, "充值金额最多只能有4位小数！"},
                 {"１０。１２３４５", 4, false, "充值金额最多只能有4位小数！"},
                 {"10.123456", 6, true, ""},
                 {"10.1234567", 6, false, "充值金额最多只能有6位小数！"},
                 {"100000000.5", 4, false, "充值金额输入有误,应为数字！"},
                 {"12a", 4, false, "充值金额输入有误,应为数字！"}};
    for (const auto &c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        EXPECT_EQ(Numbers::parseMoney(typed, c.decimals).has_value(), c.taken) << c.typed;
        EXPECT_EQ(Numbers::moneyRefusal(typed, QStringLiteral("充值金额输入有误,应为数字！"), c.decimals), QString::fromUtf8(c.refusal))
            << c.typed;
    }
    // The box's name is what its message says before "有误".
    EXPECT_EQ(Numbers::moneyRefusal(QStringLiteral("1.00001"), QStringLiteral("实付金额有误,应为数字！")), "实付金额最多只能有4位小数！");
    EXPECT_EQ(Numbers::moneyRefusal(QStringLiteral("1.00001"), QStringLiteral("销售单价输入有误,应为合法的数字值")),
              "销售单价最多只能有4位小数！");
}

TEST(Money, ArithmeticIsExactAndRoundsTiesToEven)
{
    const Money a = Money::fromDouble(0.1), b = Money::fromDouble(0.2);
    EXPECT_EQ((a + b).units(), 3000);
    EXPECT_EQ((a + b).toText(), QStringLiteral("0.3"));
    EXPECT_EQ(Money::fromDouble(66.67).toText(), QStringLiteral("66.67"));
    // 0.00005 and 0.00015 sit on a tie at four decimals.
    EXPECT_EQ(Money::fromDouble(0.00005).units(), 0);
    EXPECT_EQ(Money::fromDouble(0.00015).units(), 2);
    EXPECT_EQ(Money::fromUnits(125).toFixed(2), QStringLiteral("0.01")); // 0.0125 → 0.01
    EXPECT_EQ(Money::fromUnits(135).toFixed(2), QStringLiteral("0.01")); // 0.0135 → 0.01 (0.0135 < 0.015)
    EXPECT_EQ(Money::fromUnits(150).toFixed(2), QStringLiteral("0.02")); // tie → even
    EXPECT_EQ(Money::fromUnits(250).toFixed(2), QStringLiteral("0.02")); // tie → even
    EXPECT_EQ(Money::fromUnits(-250).toFixed(2), QStringLiteral("-0.02"));
    EXPECT_EQ((Money::fromDouble(3.3) * 3).toText(), QStringLiteral("9.9"));
    EXPECT_EQ((Money::fromDouble(19.99) * 0.85).toText(), QStringLiteral("16.9915"));
    EXPECT_LT(Money::fromDouble(1), Money::fromDouble(1.0001));
}

TEST(Money, AmountsBeyondItsRangeAreRefusedNeverWrappedRound)
{
    // Computed amounts that leave the ten-thousandths' 63 bits raise an error instead of
    // storing a number that does not add up.
    const Money large = Money::fromDouble(9e14);
    EXPECT_EQ(large.units(), 9'000'000'000'000'000'000LL);
    EXPECT_THROW(Money::fromDouble(100000 * 9999999999.0), AppError);
    EXPECT_THROW(Money::fromDouble(std::numeric_limits<double>::infinity()), AppError);
    EXPECT_THROW(large + large, AppError);
    EXPECT_THROW(-large - large, AppError);
    EXPECT_THROW(large * 100000, AppError);
    EXPECT_EQ((large - large).units(), 0);
}

// The purchase side's money keeps six decimals: a typed amount is held exactly as typed, a
// stored one with more decimals rounds once to the millionth (ties to even), and one beyond
// its range is refused.
TEST(Money6, HoldsSixDecimalsExactlyAndRoundsTiesToEven)
{
    const struct {
        double value;
        qint64 units;
        const char *text, *fixed;
    } cases[] = {{50.00005, 50000050, "50.00005", "50.000050"},
                 {0.000001, 1, "0.000001", "0.000001"},
                 {99999999.999999, 99999999999999, "99999999.999999", "99999999.999999"},
                 {-30.000001, -30000001, "-30.000001", "-30.000001"},
                 {0.1 + 0.2, 300000, "0.3", "0.300000"},
                 {1.0000005, 1000000, "1", "1.000000"}, // a tie: to even
                 {1.0000015, 1000002, "1.000002", "1.000002"},
                 {-0.0000004, 0, "0", "0.000000"}};
    for (const auto &c : cases) {
        const Money6 m = Money6::fromDouble(c.value);
        EXPECT_EQ(m.units(), c.units) << c.text;
        EXPECT_EQ(m.toText(), QString::fromLatin1(c.text));
        EXPECT_EQ(m.toFixed(6), QString::fromLatin1(c.fixed));
        EXPECT_EQ(Money6::fromDouble(m.toDouble()), m) << c.text; // what a FLOAT column keeps reads back the same
    }
    EXPECT_EQ((Money6::fromDouble(100.000003) - Money6::fromDouble(70.000002)).toText(), QStringLiteral("30.000001"));
    EXPECT_EQ((Money6::fromDouble(10.123457) * 3).toText(), QStringLiteral("30.370371"));
    EXPECT_THROW(Money6::fromDouble(9.1e12), AppError);
    EXPECT_THROW(Money6::fromDouble(std::numeric_limits<double>::quiet_NaN()), AppError);
    const Money6 large = Money6::fromDouble(9e12);
    EXPECT_THROW(large * 2, AppError);
    EXPECT_THROW(Money6::fromUnits(std::numeric_limits<qint64>::max()) + Money6::fromUnits(1), AppError);
}

// A balance written as it stood plus what moved keeps every decimal either holds: the sum is
// formed on the digits the program shows of each figure, never on a scale that cuts them.
TEST(ExactAmount, SumsAndProductsKeepEveryDecimalOfTheirParts)
{
    const auto stored = [](double v) { return ExactAmount::fromDouble(v); };
    const struct {
        ExactAmount result;
        const char *text;
    } cases[] = {
        {stored(0.00001) + Money::fromDouble(10.0001), "10.00011"},
        {stored(10.0001) - Money::fromDouble(5), "5.0001"},
        {stored(0.1) + stored(0.2), "0.3"},
        {stored(32.5001) - stored(32.5001), "0"},
        {stored(99999999.9999) + stored(0.00001), "99999999.99991"},
        {stored(1e20) + stored(1.5), "100000000000000000001.5"},
        {stored(-0.0000001) + stored(0.0000002), "0.0000001"},
        {*ExactAmount::fromText("2") * *ExactAmount::fromText("1.123456"), "2.246912"},
        {*ExactAmount::fromText("1.333") * *ExactAmount::fromText("1.123456"), "1.497566848"},
        {stored(6) - *ExactAmount::fromText("1.123456"), "4.876544"},
        {ExactAmount(Money6::fromUnits(50000050)) + stored(0.0000001), "50.0000501"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.result.toText().toStdString(), c.text);
        // What a FLOAT column keeps shows the same digits again.
        if (std::strlen(c.text) < 20)
            EXPECT_EQ(Numbers::plainText(c.result.toDouble()), QString::fromLatin1(c.text)) << c.text;
    }
    // A figure far beyond the books' (an older file may hold one) takes what moved below its
    // last digit as nothing.
    EXPECT_EQ((stored(1e300) + stored(10.0001)).toDouble(), 1e300);
    EXPECT_EQ(stored(0.00001).decimals(), 5);
    EXPECT_LT(stored(4.99999), Money::fromDouble(5));
    EXPECT_EQ(stored(5.0) <=> ExactAmount(Money::fromDouble(5)), std::strong_ordering::equal);
    EXPECT_THROW(stored(std::numeric_limits<double>::quiet_NaN()), AppError);
}

// Beyond a double's digits: a sum, difference or product is formed on every digit of its
// parts and rounded once to 36 significant digits, ties to even; comparisons are exact.
TEST(ExactAmount, RoundsOnceAtTheThirtySixthDigitAndComparesExactly)
{
    const auto text = [](const char *t) { return *ExactAmount::fromText(QString::fromLatin1(t)); };
    const struct {
        ExactAmount a;
        char op;
        ExactAmount b;
        const char *result;
    } cases[] = {
        // Parts 37 digits apart: the exact sum ends in a tie, which goes to the even digit.
        {text("1.00000000000000000000000000000000001"), '+', text("0.000000000000000000000000000000000005"),
         "1.00000000000000000000000000000000002"},
        {text("1.00000000000000000000000000000000002"), '+', text("0.000000000000000000000000000000000005"),
         "1.00000000000000000000000000000000002"},
        // … and a tie no more once a digit far below counts.
        {text("1.00000000000000000000000000000000002"), '+', text("0.0000000000000000000000000000000000050000000000001"),
         "1.00000000000000000000000000000000003"},
        {text("100000000000000000000000000000000000"), '-', text("0.5000000000000000000000001"),
         "99999999999999999999999999999999999.5"},
        {text("1000000000000000000000000000000000000"), '-', text("0.0000000000000000001"),
         "1000000000000000000000000000000000000"},
        {text("1"), '-', text("0.999999999999999999999999999999999999"), "0.000000000000000000000000000000000001"},
        // A factor of 20 digits and more is multiplied whole.
        {text("12345678901234567891"), '*', text("3"), "37037036703703703673"},
        {text("123456789012345678901"), '*', text("1000000000000000001"), "123456789012345679024456789012345679000"},
        {text("0.123456789012345678901234567890123455"), '*', text("10"), "1.23456789012345678901234567890123455"},
        {text("999999999999999999.999999999999999999"), '*', text("999999999999999999.999999999999999999"),
         "999999999999999999999999999999999998"},
    };
    for (const auto &c : cases) {
        const ExactAmount r = c.op == '+' ? c.a + c.b : c.op == '-' ? c.a - c.b : c.a * c.b;
        EXPECT_EQ(r.toText().toStdString(), c.result) << c.a.toText().toStdString() << ' ' << c.op << ' ' << c.b.toText().toStdString();
    }
    // The 36th digit decides an order.
    EXPECT_GT(text("1"), text("0.999999999999999999999999999999999999"));
    EXPECT_LT(text("-1"), text("-0.999999999999999999999999999999999999"));
    EXPECT_LT(text("123456789012345678901234567890123455"), text("123456789012345678901234567890123456"));
    EXPECT_GT(text("1e40"), text("9999999999999999999999999999999999990000"));

    // Rounding to decimals and cutting to the whole part.
    EXPECT_EQ(text("0.00155").roundedTo(4).toText(), "0.0016");
    EXPECT_EQ(text("-0.00245").roundedTo(4).toText(), "-0.0024");
    EXPECT_EQ(text("99999999.99999981809752275").truncated().toText(), "99999999");
    EXPECT_EQ(text("-2.5").truncated().toText(), "-2");
    EXPECT_EQ(text("0.5e-60").roundedTo(4).toText(), "0");
    EXPECT_EQ(text("12.5").unitsAt(0), 12);
    EXPECT_EQ(text("9.3e18").unitsAt(0), std::nullopt);
}

// Money of either scale reads a stored figure through its 15-digit decimal form and rounds it
// once to its unit, ties to even.
TEST(Money, ReadsAStoredFigureOnItsDigitsRoundingOnceTiesToEven)
{
    const struct {
        double value;
        const char *money, *money6;
    } cases[] = {
        {0.00155, "0.0016", "0.00155"},      {0.00245, "0.0024", "0.00245"},      {0.00505, "0.005", "0.00505"},
        {-0.00155, "-0.0016", "-0.00155"},   {0.000149996, "0.0001", "0.00015"},  {0.0000004999999, "0", "0"},
        {0.0000005000001, "0", "0.000001"},  {2.675, "2.675", "2.675"},           {1.00005, "1", "1.00005"},
        {1.00015, "1.0002", "1.00015"},      {99999999.99995, "100000000", "99999999.99995"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Money::fromDouble(c.value).toText().toStdString(), c.money) << c.value;
        EXPECT_EQ(Money6::fromDouble(c.value).toText().toStdString(), c.money6) << c.value;
    }
    // A product is rounded once too: 0.0025 × 0.5 = 0.00125 is a tie at ten-thousandths.
    EXPECT_EQ((Money::fromDouble(0.0025) * 0.5).toText(), "0.0012");
    EXPECT_EQ((Money::fromDouble(0.0035) * 0.5).toText(), "0.0018");
}

// The texts a number is written in: plain, scientific as a workbook or an older version
// writes it, typed with full-width stops; anything else is none.
TEST(ExactAmount, ReadsPlainAndScientificTextsAndNothingElse)
{
    const struct {
        const char *text, *read;
    } cases[] = {{"1e-05", "0.00001"}, {"1E-5", "0.00001"},         {"1.5E+3", "1500"}, {" -2.50 ", "-2.5"},
                 {"１２。５", "12.5"},  {".5", "0.5"},              {"5.", "5"},        {"0.1234567", "0.1234567"},
                 {"abc", nullptr},     {"1e", nullptr},             {"1 2", nullptr},   {"", nullptr},
                 {".", nullptr},       {"1.2.3", nullptr},          {"1e999", nullptr}, {"--5", nullptr}};
    for (const auto &c : cases) {
        const std::optional<ExactAmount> a = ExactAmount::fromText(QString::fromUtf8(c.text));
        if (!c.read)
            EXPECT_FALSE(a.has_value()) << c.text;
        else
            EXPECT_EQ(a ? a->toText().toStdString() : "none", c.read) << c.text;
    }
}

TEST(Numbers, FixedTrimmedReadsBackAsATypedNumber)
{
    const struct {
        double value;
        int decimals;
        const char *text;
    } cases[] = {{0.37035, 6, "0.37035"}, {30.37035 - 30, 6, "0.37035"}, {0.000005, 6, "0.000005"},
                 {100.0000004, 6, "100"},  {-0.0000001, 6, "0"},          {2.675, 2, "2.68"}};
    for (const auto &c : cases) {
        EXPECT_EQ(Numbers::fixedTrimmed(c.value, c.decimals), QString::fromLatin1(c.text)) << c.value;
        EXPECT_TRUE(Numbers::parse(Numbers::fixedTrimmed(c.value, c.decimals)).has_value());
    }
}

// A number written as text (a gift's points, a rule in the settings, a journal's points) is
// read back as the same number: never in the scientific form a typed number cannot take.
TEST(Numbers, PlainTextReadsBackAsTheSameNumber)
{
    const struct {
        double value;
        const char *text;
    } cases[] = {{0.00001, "0.00001"},     {-0.00001, "-0.00001"},   {66.67, "66.67"},      {100, "100"},
                 {0, "0"},                 {99999999.99, "99999999.99"}, {1.23456789012345e-7, "0.000000123456789012345"},
                 {1e20, "100000000000000000000"}, {0.1 + 0.2, "0.3"}};
    for (const auto &c : cases) {
        const QString text = Numbers::plainText(c.value);
        EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.value;
        EXPECT_EQ(Numbers::parse(text), std::optional<double>(Numbers::parse(QString::fromLatin1(c.text)))) << c.value;
    }
    EXPECT_EQ(Numbers::parse(Numbers::plainText(0.00001)), 0.00001);
    // What an older version stored in the scientific form is still read as a stored number,
    // never as a typed one.
    EXPECT_EQ(Numbers::parseStored(QStringLiteral("1E-5")), 0.00001);
    EXPECT_EQ(Numbers::parseStored(QStringLiteral(" 12.5 ")), 12.5);
    EXPECT_FALSE(Numbers::parse(QStringLiteral("1E-5")).has_value());
    EXPECT_EQ(Numbers::shownStored(QStringLiteral("1E-5")), "0.00001");
    EXPECT_EQ(Numbers::shownStored(QStringLiteral("１２")), "１２"); // as typed: left as it stands
    EXPECT_EQ(Numbers::shownStored(QStringLiteral("abc")), "abc");
    for (const char *bad : {"", "E5", "1E", "abc", "1e5x", "inf"})
        EXPECT_FALSE(Numbers::parseStored(QString::fromLatin1(bad)).has_value()) << bad;
}
