/*
 * Turns bools, numbers, characters, vectors, quaternions and engine objects into text. Integers go
 * straight to fmt, while float and double share one routine that takes the shortest digits from
 * std::to_chars and lays them out itself. Float vectors and quaternions use a two-decimal helper
 * that hands NaN and infinity back to that routine, so special values read the same everywhere. No
 * state is kept between calls.
 */
#include "engine/core/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include <fmt/format.h>

namespace engine {
namespace {
// Shortest round-trip digits, laid out like the runtime's general number form: plain decimals
// while the decimal exponent lies in [-4, precision) (precision 7 for float, 15 for double, or
// more when the shortest digits need it), otherwise "1E+07" / "1E-05" with two exponent digits at
// least. std::to_chars alone would switch to exponents as soon as they are shorter ("1e+05").
template <class F>
std::string FloatText(F value, int precision) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    // -0 compares equal to 0, so only the sign bit tells the two apart.
    if (value == 0)
        return std::signbit(value) ? "-0" : "0";
    char buffer[64];
    // Scientific form gives the parsing below a single shape to handle: 1234.5 arrives as
    // "1.2345e+03", which becomes the digits "12345" and the exponent 3.
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    bool negative = text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    size_t e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e))
        if (c != '.')
            digits += c;
    int exponent = 0;
    // std::from_chars rejects a leading '+', so it is skipped; a '-' is left in place and parsed.
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(),
                    exponent);
    int count = static_cast<int>(digits.size());
    std::string out = negative ? "-" : "";
    // For float, 16777216 has 8 digits and exponent 7, and 7 < max(7, 8) keeps it plain; 1e7 has a
    // single digit, 7 < 7 fails, and it becomes "1E+07".
    if (exponent >= -4 && exponent < std::max(precision, count)) {
        if (exponent >= 0) {
            // The digits end before the decimal point, so zeros fill the gap: 1200 has digits "12"
            // and exponent 3, which adds 4 - 2 = 2 zeros.
            if (count <= exponent + 1) {
                out += digits + std::string(static_cast<size_t>(exponent + 1 - count), '0');
            } else {
                out += digits.substr(0, static_cast<size_t>(exponent + 1)) + "." +
                       digits.substr(static_cast<size_t>(exponent + 1));
            }
        } else {
            // 0.00015 has exponent -4, so 3 zeros go between the point and "15".
            out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
        }
        return out;
    }
    out += digits.substr(0, 1);
    if (count > 1)
        out += "." + digits.substr(1);
    // The sign is written apart from the magnitude so that the padding to two digits applies to
    // the number alone.
    out += fmt::format("E{}{:02}", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
    return out;
}
std::string Fixed2(float value) {
    // fmt would write these as "nan" and "inf", unlike the scalar overloads.
    if (std::isnan(value) || std::isinf(value))
        return FloatText(value, 7);
    return fmt::format("{:.2f}", value);
}
}  // namespace

std::string ToText(bool value) {
    return value ? "True" : "False";
}
std::string ToText(int value) {
    return fmt::format("{}", value);
}
std::string ToText(long value) {
    return fmt::format("{}", value);
}
std::string ToText(long long value) {
    return fmt::format("{}", value);
}
std::string ToText(unsigned value) {
    return fmt::format("{}", value);
}
std::string ToText(unsigned long value) {
    return fmt::format("{}", value);
}
std::string ToText(unsigned long long value) {
    return fmt::format("{}", value);
}
std::string ToText(float value) {
    return FloatText(value, 7);
}
std::string ToText(double value) {
    return FloatText(value, 15);
}
std::string ToText(char value) {
    return std::string(1, value);
}

std::string ToText(const glm::vec2& v) {
    return "(" + Fixed2(v.x) + ", " + Fixed2(v.y) + ")";
}
std::string ToText(const glm::vec3& v) {
    return "(" + Fixed2(v.x) + ", " + Fixed2(v.y) + ", " + Fixed2(v.z) + ")";
}
std::string ToText(const glm::vec4& v) {
    return "(" + Fixed2(v.x) + ", " + Fixed2(v.y) + ", " + Fixed2(v.z) + ", " + Fixed2(v.w) + ")";
}
std::string ToText(const glm::ivec2& v) {
    return fmt::format("({}, {})", v.x, v.y);
}
std::string ToText(const glm::ivec3& v) {
    return fmt::format("({}, {}, {})", v.x, v.y, v.z);
}
// Written x, y, z, w, although glm's quaternion constructor takes w first.
std::string ToText(const glm::quat& q) {
    return "(" + Fixed2(q.x) + ", " + Fixed2(q.y) + ", " + Fixed2(q.z) + ", " + Fixed2(q.w) + ")";
}

std::string ToText(const Object* object) {
    if (!IsAlive(object))
        return std::string(kNullText);
    return object->ToString();
}

}  // namespace engine
