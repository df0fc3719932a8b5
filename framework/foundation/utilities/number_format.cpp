#include "framework/foundation/utilities/number_format.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "engine/core/exceptions.h"
#include "engine/core/text.h"
#include "framework/foundation/utilities/text_characters.h"

namespace Kelm::Framework::Utilities {
namespace {

constexpr int kMaxFloatingPrecision = 9;
// The largest precision of a fixed-point format.
constexpr int64_t kMaxFixedPrecision = 99;
// A float's exact value has at most 149 digits after the point (the smallest denormal is 2^-149).
constexpr int kExactFractionDigits = 150;

int64_t PowerOfThousand(int exponent) {
    int64_t power = 1;
    for (int i = 0; i < exponent; ++i)
        power *= NumberFormat::Thousand;
    return power;
}

// "#,0": the digits grouped by thousands with ",".
std::string Grouped(int64_t value) {
    std::string digits = fmt::format("{}", value < 0 ? -value : value);
    std::string text = value < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

// A float is cut to an int toward zero; NaN and values beyond the int range have no int, so
// NaN counts as 0 and the others as the nearest int.
int TruncateToInt(float value) {
    if (std::isnan(value))
        return 0;
    if (value >= 2147483648.0f)
        return INT_MAX;
    if (value <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(value);
}

constexpr std::string_view kArabicIndicZero = "\xD9\xA0";  // U+0660; the digits follow in order

}  // namespace

namespace detail {
std::string ThousandUnit(int thousandCount) {
    switch (thousandCount) {
        case 1:
            return "K";
        case 2:
            return "M";
        case 3:
            return "B";
        default:
            if (thousandCount <= 0)
                return "";
            throw engine::ArgumentOutOfRangeException(
                "thousandCount",
                fmt::format("The number is too big! Unit for more than billion is not supported. "
                            "Thousand count: {0} should be between0 and 3",
                            thousandCount));
    }
}
}  // namespace detail

std::string NumberFormat::FormatHuge(int number) {
    // In 64 bits, so that the smallest int has a magnitude.
    const int64_t sign = (number > 0) - (number < 0);
    const int64_t magnitude = number < 0 ? -static_cast<int64_t>(number) : number;
    int thousands = 0;
    int64_t leading = magnitude;
    while (leading >= Thousand) {
        leading /= Thousand;
        ++thousands;
    }

    if (leading <= 9) {
        // A single leading digit says too little: show one group more, grouped.
        const int lower = thousands - 1;
        return Grouped(sign * (magnitude / PowerOfThousand(std::max(lower, 0)))) +
               detail::ThousandUnit(lower);
    }
    if (leading <= 99) {
        // "0.#": one decimal, rounded half away from zero. The quotient is a short decimal, so
        // rounding it exactly in integers gives what rounding its double value would.
        const int64_t divisor = PowerOfThousand(thousands);
        const int64_t tenths = (magnitude * 10 + divisor / 2) / divisor;
        std::string text = (sign < 0 ? "-" : "") + fmt::format("{}", tenths / 10);
        if (tenths % 10 != 0)
            text += "." + fmt::format("{}", tenths % 10);
        return text + detail::ThousandUnit(thousands);
    }
    return fmt::format("{}", sign * leading) + detail::ThousandUnit(thousands);
}

std::string NumberFormat::FormatHuge(float number, int floatingPrecision) {
    if (!(number > -TenThousand && number < TenThousand))
        return FormatHuge(TruncateToInt(number));

    const int precision = std::clamp(floatingPrecision, 0, kMaxFloatingPrecision);
    const float magnitude = std::fabs(number);
    // In float, as shown: 3.05f is 3.04999995..., so its two digits are "04".
    float fraction = magnitude - static_cast<float>(static_cast<int>(magnitude));
    int leadingZeros = 0;
    bool seenNonZero = false;
    for (int i = 0; i < precision; ++i) {
        fraction = fraction * 10.0f;
        const int digits = static_cast<int>(fraction);
        if (digits == 0 && !seenNonZero)
            ++leadingZeros;
        else if (digits != 0)
            seenNonZero = true;
    }
    std::string fractionText(static_cast<std::size_t>(leadingZeros), '0');
    if (const int digits = static_cast<int>(fraction); digits != 0)
        fractionText += fmt::format("{}", digits);

    std::string text = FormatHuge(static_cast<int>(number));
    if (!fractionText.empty())
        text += "." + fractionText;
    return text;
}

std::string NumberFormat::FormatPrecision(float number, int precision) {
    if (std::isnan(number) || std::isinf(number))
        return engine::ToText(number);
    const int64_t wanted = precision < 0 ? -static_cast<int64_t>(precision) : precision;
    const int digits = static_cast<int>(std::min(wanted, kMaxFixedPrecision));

    // The exact decimal value of the float, then rounded by hand: half away from zero.
    char buffer[64 + kExactFractionDigits];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(std::fabs(number)),
                      std::chars_format::fixed, kExactFractionDigits);
    const std::string_view exact(buffer, static_cast<std::size_t>(written.ptr - buffer));
    const std::size_t point = exact.find('.');
    std::string kept(exact.substr(0, point));
    kept += exact.substr(point + 1, static_cast<std::size_t>(digits));
    if (exact[point + 1 + static_cast<std::size_t>(digits)] >= '5') {
        std::size_t i = kept.size();
        while (i > 0 && kept[i - 1] == '9')
            kept[--i] = '0';
        if (i == 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[i - 1];
    }

    const std::size_t wholeDigits = kept.size() - static_cast<std::size_t>(digits);
    std::string text = kept.substr(0, wholeDigits);
    if (digits > 0)
        text += "." + kept.substr(wholeDigits);
    const bool isZero = kept.find_first_not_of('0') == std::string::npos;
    return (number < 0 && !isZero ? "-" : "") + text;
}

std::string NumberFormat::PersianizeDigits(int number) {
    return PersianizeDigits(engine::ToText(number));
}

std::string NumberFormat::PersianizeDigits(float number) {
    return PersianizeDigits(engine::ToText(number));
}

std::string NumberFormat::PersianizeDigits(std::string_view text) {
    if (detail::IsBlank(text))
        return "";
    std::string result;
    result.reserve(text.size() * 2);
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            result += kArabicIndicZero[0];
            result += static_cast<char>(kArabicIndicZero[1] + (c - '0'));
        } else {
            result += c;
        }
    }
    return result;
}

std::string NumberFormat::Reverse(std::string_view text) {
    std::vector<std::string_view> characters = detail::SplitCharacters(text);
    std::string result;
    result.reserve(text.size());
    for (auto it = characters.rbegin(); it != characters.rend(); ++it)
        result += *it;
    return result;
}

}  // namespace Kelm::Framework::Utilities
