/*
 * Turns values into text for messages. Single floating-point numbers keep all the digits needed to
 * read them back, while vector and quaternion components are rounded to two decimals through
 * Fixed2, which hands non-finite values to FloatText.
 */
#include "engine/text.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

namespace engine {
namespace {
template <class F>
std::string FloatText(F value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    // Negative zero compares equal to zero, so the sign bit decides.
    if (value == 0)
        return std::signbit(value) ? "-0" : "0";
    char buffer[64];
    // Without a format, to_chars writes the shortest digits that read back as the same value. A
    // double needs at most 24 characters, so the buffer cannot run out.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}
std::string Fixed2(float value) {
    if (std::isnan(value) || std::isinf(value))
        return FloatText(value);
    return fmt::format("{:.2f}", value);
}
}  // namespace

std::string ToText(bool value) { return value ? "True" : "False"; }
std::string ToText(int value) { return fmt::format("{}", value); }
std::string ToText(long value) { return fmt::format("{}", value); }
std::string ToText(long long value) { return fmt::format("{}", value); }
std::string ToText(unsigned value) { return fmt::format("{}", value); }
std::string ToText(unsigned long value) { return fmt::format("{}", value); }
std::string ToText(unsigned long long value) { return fmt::format("{}", value); }
// Kept apart from double: 0.1f prints as 0.1 here, but widened it would print as
// 0.10000000149011612.
std::string ToText(float value) { return FloatText(value); }
std::string ToText(double value) { return FloatText(value); }
std::string ToText(char value) { return std::string(1, value); }

std::string ToText(const glm::vec2& v) { return "(" + Fixed2(v.x) + ", " + Fixed2(v.y) + ")"; }
std::string ToText(const glm::vec3& v) {
    return "(" + Fixed2(v.x) + ", " + Fixed2(v.y) + ", " + Fixed2(v.z) + ")";
}
std::string ToText(const glm::vec4& v) {
    return "(" + Fixed2(v.x) + ", " + Fixed2(v.y) + ", " + Fixed2(v.z) + ", " + Fixed2(v.w) + ")";
}
std::string ToText(const glm::ivec2& v) { return fmt::format("({}, {})", v.x, v.y); }
std::string ToText(const glm::ivec3& v) { return fmt::format("({}, {}, {})", v.x, v.y, v.z); }
std::string ToText(const glm::quat& q) {
    return "(" + Fixed2(q.x) + ", " + Fixed2(q.y) + ", " + Fixed2(q.z) + ", " + Fixed2(q.w) + ")";
}

std::string ToText(const Object* object) {
    // ToString is reached only for an object that IsAlive accepts; otherwise the text is
    // kNullText.
    if (!IsAlive(object))
        return std::string(kNullText);
    return object->ToString();
}

}  // namespace engine
