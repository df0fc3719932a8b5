#include "framework/foundation/utilities/number_format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/exceptions.h"

namespace {

using Kelm::Framework::Utilities::NumberFormat;
namespace detail = Kelm::Framework::Utilities::detail;

struct IntCase {
    int number;
    const char* text;
};

TEST(NumberFormatFormatHugeInt, AbbreviatesDigitForDigit) {
    const std::vector<IntCase> cases = {
        // Below a thousand: as it is.
        {0, "0"},
        {7, "7"},
        {-7, "-7"},
        {42, "42"},
        {999, "999"},
        {-999, "-999"},
        // A single leading digit is shown one group lower, grouped.
        {1000, "1,000"},
        {9999, "9,999"},
        {-1000, "-1,000"},
        {1000000, "1,000K"},
        {1234567, "1,234K"},
        {9999999, "9,999K"},
        {1234567890, "1,234M"},
        {2147483647, "2,147M"},
        // Two leading digits: one decimal, rounded.
        {10000, "10K"},
        {12345, "12.3K"},
        {99999, "100K"},
        {-12345, "-12.3K"},
        {12345678, "12.3M"},
        {99999999, "100M"},
        {10050, "10.1K"},
        {99949, "99.9K"},
        // Three leading digits: cut, not rounded.
        {100000, "100K"},
        {123999, "123K"},
        {999999, "999K"},
        {123456789, "123M"},
        {999999999, "999M"},
        {-123999, "-123K"},
    };
    for (const IntCase& c : cases)
        EXPECT_EQ(NumberFormat::FormatHuge(c.number), c.text) << c.number;
}

TEST(NumberFormatFormatHugeInt, TwoDigitTiesRoundAwayFromZero) {
    // The quotient 12.35 has no exact double; the tie is decided on the decimal value.
    const std::vector<IntCase> cases = {
        {12350, "12.4K"}, {12250, "12.3K"}, {-12350, "-12.4K"}, {10050000, "10.1M"},
        {99950, "100K"},  {12349, "12.3K"}, {-99950, "-100K"},
    };
    for (const IntCase& c : cases)
        EXPECT_EQ(NumberFormat::FormatHuge(c.number), c.text) << c.number;
}

TEST(NumberFormatFormatHugeInt, SmallestIntHasAMagnitude) {
    // Its magnitude does not fit an int; worked in 64 bits it reads like the largest.
    EXPECT_EQ(NumberFormat::FormatHuge(INT_MIN), "-2,147M");
    EXPECT_EQ(NumberFormat::FormatHuge(INT_MIN + 1), "-2,147M");
}

TEST(NumberFormatUnit, NamesUpToBillionsAndRejectsMore) {
    EXPECT_EQ(detail::ThousandUnit(-1), "");
    EXPECT_EQ(detail::ThousandUnit(0), "");
    EXPECT_EQ(detail::ThousandUnit(1), "K");
    EXPECT_EQ(detail::ThousandUnit(2), "M");
    EXPECT_EQ(detail::ThousandUnit(3), "B");
    try {
        detail::ThousandUnit(4);
        FAIL() << "expected an out-of-range error";
    } catch (const engine::ArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.ParamName(), "thousandCount");
        EXPECT_NE(std::string(e.what()).find(
                      "The number is too big! Unit for more than billion is not supported. "
                      "Thousand count: 4 should be between0 and 3"),
                  std::string::npos)
            << e.what();
    }
}

struct FloatCase {
    float number;
    int precision;
    const char* text;
};

TEST(NumberFormatFormatHugeFloat, CutsTheFractionInFloat) {
    const std::vector<FloatCase> cases = {
        {2.5f, 2, "2.50"},
        {2.0f, 2, "2.00"},
        {0.05f, 2, "0.05"},
        {3.05f, 2, "3.04"},  // 3.05f is 3.04999995...
        {1234.5f, 2, "1,234.50"},
        {-2.5f, 2, "-2.50"},
        {-0.5f, 2, "0.50"},  // the integer part 0 has no sign
        {12345.6f, 2, "12.3K"},
        {2.5f, 0, "2"},
        {0.0f, 2, "0.00"},
        {0.0f, 0, "0"},
        {2.999f, 2, "2.99"},  // cut, never rounded up
        {1.5f, 3, "1.500"},
        {0.001f, 2, "0.00"},
        {0.0625f, 4, "0.0625"},
        {9999.99f, 2, "9,999.99"},  // 9999.990234375
        {-9999.5f, 1, "-9,999.5"},
        // Precision is clamped to 0..9.
        {0.5f, 9, "0.500000000"},
        {0.5f, 12, "0.500000000"},
        {2.5f, -3, "2"},
        // From ten thousand in size: the int form of the value cut to an int.
        {10000.0f, 2, "10K"},
        {-10000.0f, 2, "-10K"},
        {99999.9f, 3, "100K"},
    };
    for (const FloatCase& c : cases)
        EXPECT_EQ(NumberFormat::FormatHuge(c.number, c.precision), c.text)
            << c.number << " p=" << c.precision;
}

TEST(NumberFormatFormatHugeFloat, ValuesWithoutAnIntAreCutSoundly) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<FloatCase> cases = {
        {nan, 2, "0"},       // NaN counts as 0
        {inf, 2, "2,147M"},  // beyond the int range: the nearest int
        {-inf, 2, "-2,147M"},   {3e9f, 2, "2,147M"},          {-3e9f, 2, "-2,147M"},
        {FLT_MAX, 2, "2,147M"}, {2147483520.0f, 2, "2,147M"},  // the largest float below 2^31 still
                                                               // converts
    };
    for (const FloatCase& c : cases)
        EXPECT_EQ(NumberFormat::FormatHuge(c.number, c.precision), c.text) << c.number;
}

TEST(NumberFormatFormatPrecision, FixedDecimalsRoundedOnTheExactValue) {
    const std::vector<FloatCase> cases = {
        {2.5f, 2, "2.50"},
        {3.14159f, 2, "3.14"},
        {3.14159f, -2, "3.14"},  // |precision|
        {7.0f, 0, "7"},
        {2.675f, 2, "2.67"},  // 2.67499995...
        {1.005f, 2, "1.00"},  // 1.00499999...
        {9.9999f, 2, "10.00"},
        {999.96f, 1, "1000.0"},  // no grouping
        {0.125f, 2, "0.13"},     // exact ties go away from zero
        {-0.125f, 2, "-0.13"},
        {0.5f, 0, "1"},
        {1.5f, 0, "2"},
        {2.5f, 0, "3"},
        {-2.5f, 0, "-3"},
        {0.1f, 20, "0.10000000149011611938"},
        {123456.7f, 1, "123456.7"},
        {FLT_MAX, 0, "340282346638528859811704183484516925440"},
        // A value that rounds to zero has no sign.
        {-0.001f, 2, "0.00"},
        {-0.0f, 1, "0.0"},
        {-0.4f, 0, "0"},
    };
    for (const FloatCase& c : cases)
        EXPECT_EQ(NumberFormat::FormatPrecision(c.number, c.precision), c.text)
            << c.number << " p=" << c.precision;
}

TEST(NumberFormatFormatPrecision, NonFiniteValuesAndExtremePrecisions) {
    EXPECT_EQ(NumberFormat::FormatPrecision(std::numeric_limits<float>::quiet_NaN(), 2), "NaN");
    EXPECT_EQ(NumberFormat::FormatPrecision(std::numeric_limits<float>::infinity(), 2), "Infinity");
    EXPECT_EQ(NumberFormat::FormatPrecision(-std::numeric_limits<float>::infinity(), 2),
              "-Infinity");
    // The smallest int has no magnitude as an int; precision is capped at 99 digits.
    const std::string hundredth = "1." + std::string(99, '0');
    EXPECT_EQ(NumberFormat::FormatPrecision(1.0f, INT_MIN), hundredth);
    EXPECT_EQ(NumberFormat::FormatPrecision(1.0f, INT_MAX), hundredth);
    EXPECT_EQ(NumberFormat::FormatPrecision(1.0f, 99), hundredth);
    // The smallest denormal is worked from its exact value: 1.4e-45 rounds to zero at 40
    // digits and shows at 99.
    const float tiny = std::numeric_limits<float>::denorm_min();
    EXPECT_EQ(NumberFormat::FormatPrecision(-tiny, 40), "0." + std::string(40, '0'));
    EXPECT_EQ(NumberFormat::FormatPrecision(tiny, 99),
              "0.000000000000000000000000000000000000000000001401298464324817070923729583289916131"
              "280261941876515772");
}

struct TextCase {
    std::string text;
    std::string expected;
};

TEST(NumberFormatPersianizeDigits, ReplacesDigitsAndKeepsTheRest) {
    const std::vector<TextCase> cases = {
        {"a1", "a\u0661"},
        {"0123456789", "\u0660\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669"},
        {"x 2 y", "x \u0662 y"},
        {"\u00e9t\u00e9 3", "\u00e9t\u00e9 \u0663"},
        {"no digits", "no digits"},
        // Blank texts give the empty text.
        {"", ""},
        {"  ", ""},
        {"\t\n\r ", ""},
        {"\u00a0\u3000", ""},
        {" 1 ", " \u0661 "},  // white space around digits is kept
        {"\x85", "\x85"},     // a stray byte is not white space
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(NumberFormat::PersianizeDigits(c.text), c.expected) << c.text;
}

TEST(NumberFormatPersianizeDigits, NumbersUseTheirTextForm) {
    EXPECT_EQ(NumberFormat::PersianizeDigits(120), "\u0661\u0662\u0660");
    EXPECT_EQ(NumberFormat::PersianizeDigits(-5), "-\u0665");
    EXPECT_EQ(NumberFormat::PersianizeDigits(2.5f), "\u0662.\u0665");
    EXPECT_EQ(NumberFormat::PersianizeDigits(3.0f), "\u0663");
}

TEST(NumberFormatReverse, ReversesWholeCharacters) {
    const std::vector<TextCase> cases = {
        {"", ""},
        {"a", "a"},
        {"abc", "cba"},
        {"ab c", "c ba"},
        {"a\u00e9\u20ac\U0001F600", "\U0001F600\u20ac\u00e9a"},
        {"\u0633\u0644\u0627\u0645", "\u0645\u0627\u0644\u0633"},
        // Bytes that are not well-formed characters stay as they are, each on its own.
        {"a\xff"
         "b",
         "b\xff"
         "a"},
        {"a\xc3",
         "\xc3"
         "a"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(NumberFormat::Reverse(c.text), c.expected) << c.text;
}

}  // namespace
