#pragma once
// The short number texts shown to the player: counts abbreviated with K, M and B, truncated
// fractions, fixed decimals, Arabic-Indic digits. The texts are the same everywhere: digits are
// grouped with "," and the decimal point is ".", whatever the device's language.
#include <string>
#include <string_view>

namespace Kelm::Framework::Utilities {

class NumberFormat {
  public:
    NumberFormat() = delete;

    static constexpr int Thousand = 1000;
    static constexpr int TenThousand = 10000;

    // 12345 -> "12.3K", 1234567 -> "1,234K": at most four digits before the unit; a leading
    // group of one digit is shown one group lower, grouped by thousands.
    static std::string FormatHuge(int number);
    // Below ten thousand in size: FormatHuge of the integer part, then `floatingPrecision`
    // (clamped to 0..9) fraction digits, cut and never rounded ("2.50", "3.04" for 3.05f).
    // Otherwise FormatHuge of the value cut to an int. NaN counts as 0 and values beyond the int
    // range as the nearest int.
    static std::string FormatHuge(float number, int floatingPrecision);
    // Fixed decimals: |precision| digits after the point (at most 99), rounded half away from
    // zero on the float's exact value. A value that rounds to zero has no sign; NaN and the
    // infinities read "NaN", "Infinity" and "-Infinity".
    static std::string FormatPrecision(float number, int precision);

    // Every digit 0..9 replaced by the Arabic-Indic digit of the same value (U+0660..U+0669);
    // a blank text gives the empty text. Numbers are written in their text form first.
    static std::string PersianizeDigits(int number);
    static std::string PersianizeDigits(float number);
    static std::string PersianizeDigits(std::string_view text);

    // The characters in reverse order (each encoded character kept whole).
    static std::string Reverse(std::string_view text);
};

namespace detail {
// The unit after a number divided thousandCount times by a thousand: "" for 0 or less, then
// "K", "M", "B"; throws ArgumentOutOfRangeException beyond 3.
std::string ThousandUnit(int thousandCount);
}  // namespace detail

}  // namespace Kelm::Framework::Utilities
