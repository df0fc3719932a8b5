/*
 * Connects the record templates of the header to the JSON library through untyped node pointers,
 * so the templates need no library types. Writing builds an ordered tree through a callback and
 * then prints it; reading parses the text into a tree and lets a callback walk it. The node
 * handles own nothing and point into a tree that is a local of the entry function, so they must
 * not outlive the callback. Read failures travel back as false plus an error whose path grows on
 * the way out.
 */
#include "engine/data/json.h"

#include <cfloat>
#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/text.h"

namespace engine::detail {
namespace {
// Written documents keep the record's field order.
using OutNode = nlohmann::ordered_json;
using InNode = nlohmann::json;

// The pointer must come from a writing tree; the reading tree has a different node type, and
// mixing them would be undefined behaviour.
OutNode& Out(void* node) {
    return *static_cast<OutNode*>(node);
}
const InNode& In(const void* node) {
    return *static_cast<const InNode*>(node);
}

// 2^bits as a double, exact: the first value past an integer type's range.
double PowerOfTwo(int bits) {
    return std::ldexp(1.0, bits);
}

std::string RangeText(long long min, long long max) {
    return ToText(min) + " to " + ToText(max);
}
}  // namespace

void JsonOut::SetBool(bool value) {
    Out(m_Node) = value;
}
void JsonOut::SetSigned(long long value) {
    Out(m_Node) = static_cast<std::int64_t>(value);
}
void JsonOut::SetUnsigned(unsigned long long value) {
    Out(m_Node) = static_cast<std::uint64_t>(value);
}
// ReadFloat matches these three spellings exactly, so the two must change together.
void JsonOut::SetFloat(float value) {
    if (std::isnan(value))
        Out(m_Node) = "NaN";
    else if (std::isinf(value))
        Out(m_Node) = value > 0 ? "Infinity" : "-Infinity";
    else
        Out(m_Node) = JsonNumberForFloat(value);
}
void JsonOut::SetString(std::string_view value) {
    Out(m_Node) = std::string(value);
}
void JsonOut::SetEmptyObject() {
    Out(m_Node) = OutNode::object();
}
void JsonOut::SetEmptyArray() {
    Out(m_Node) = OutNode::array();
}
// The new member starts as null until a setter runs. Members sit in a vector, so adding another to
// the same object can move the earlier ones: finish writing through one returned handle before
// adding the next, as WriteRecord does. A repeated name yields the existing member again.
JsonOut JsonOut::AddMember(std::string_view name) {
    return JsonOut(&Out(m_Node)[std::string(name)]);
}
// As with AddMember, a later Append can reallocate the array and leave this handle dangling.
JsonOut JsonOut::Append() {
    OutNode& array = Out(m_Node);
    array.push_back(nullptr);
    return JsonOut(&array.back());
}

bool JsonIn::IsObject() const {
    return In(m_Node).is_object();
}
bool JsonIn::IsArray() const {
    return In(m_Node).is_array();
}
// A member that is present but null is still returned, so reading a number from it fails instead
// of keeping the field's current value.
std::optional<JsonIn> JsonIn::Member(std::string_view name) const {
    const InNode& node = In(m_Node);
    auto found = node.find(name);
    if (found == node.end())
        return std::nullopt;
    return JsonIn(&*found);
}
size_t JsonIn::Size() const {
    return In(m_Node).size();
}
// The index is not checked here; callers keep it below Size().
JsonIn JsonIn::At(size_t index) const {
    return JsonIn(&In(m_Node)[index]);
}

std::string JsonIn::KindName() const {
    switch (In(m_Node).type()) {
        case InNode::value_t::null:
            return "null";
        case InNode::value_t::boolean:
            return "a boolean";
        case InNode::value_t::number_integer:
        case InNode::value_t::number_unsigned:
            return "an integer";
        case InNode::value_t::number_float:
            return "a number with a fraction or exponent";
        case InNode::value_t::string:
            return "a string";
        case InNode::value_t::array:
            return "an array";
        case InNode::value_t::object:
            return "an object";
        default:
            return "an unsupported value";
    }
}

bool JsonIn::ReadBool(bool& out, JsonError& error) const {
    const InNode& node = In(m_Node);
    if (!node.is_boolean()) {
        error.message = "expected a boolean, found " + KindName();
        return false;
    }
    out = node.get<bool>();
    return true;
}

// Accepts whole numbers in any notation, so 5.0 and 1e3 read as 5 and 1000, while 2.5 is refused.
// The output is written only on success.
bool JsonIn::ReadSigned(long long& out, long long min, long long max, JsonError& error) const {
    const InNode& node = In(m_Node);
    auto outOfRange = [&](const std::string& number) {
        error.message = "the number " + number + " is out of range (" + RangeText(min, max) + ")";
        return false;
    };
    // Tested first because the library also counts unsigned nodes as integers. No check against
    // min is needed, since ReadValue passes the minimum of a signed type, which is below zero.
    if (node.is_number_unsigned()) {
        auto number = node.get<std::uint64_t>();
        if (number > static_cast<unsigned long long>(max))
            return outOfRange(ToText(static_cast<unsigned long long>(number)));
        out = static_cast<long long>(number);
        return true;
    }
    if (node.is_number_integer()) {
        auto number = node.get<std::int64_t>();
        if (number < min || number > max)
            return outOfRange(ToText(static_cast<long long>(number)));
        out = number;
        return true;
    }
    if (node.is_number_float()) {
        double number = node.get<double>();
        if (!std::isfinite(number))
            return outOfRange(ToText(number));
        if (std::trunc(number) != number) {
            error.message = "expected an integer, found the fraction " + ToText(number);
            return false;
        }
        // Compare as doubles before converting: the conversion is only defined in range.
        if (number < -PowerOfTwo(63) || number >= PowerOfTwo(63))
            return outOfRange(ToText(number));
        // Fitting in 64 bits is not enough: for an 8-bit field, 300.0 converts to 300 and is then
        // refused against 127.
        auto whole = static_cast<long long>(number);
        if (whole < min || whole > max)
            return outOfRange(ToText(number));
        out = whole;
        return true;
    }
    error.message = "expected an integer, found " + KindName();
    return false;
}

// Follows the same steps as ReadSigned, with zero as the fixed lower bound.
bool JsonIn::ReadUnsigned(unsigned long long& out, unsigned long long max, JsonError& error) const {
    const InNode& node = In(m_Node);
    auto outOfRange = [&](const std::string& number) {
        error.message = "the number " + number + " is out of range (0 to " + ToText(max) + ")";
        return false;
    };
    if (node.is_number_unsigned()) {
        auto number = node.get<std::uint64_t>();
        if (number > max)
            return outOfRange(ToText(static_cast<unsigned long long>(number)));
        out = number;
        return true;
    }
    if (node.is_number_integer()) {
        // Non-negative integers are read as unsigned, so this one is negative.
        return outOfRange(ToText(static_cast<long long>(node.get<std::int64_t>())));
    }
    if (node.is_number_float()) {
        double number = node.get<double>();
        if (!std::isfinite(number))
            return outOfRange(ToText(number));
        if (std::trunc(number) != number) {
            error.message = "expected an integer, found the fraction " + ToText(number);
            return false;
        }
        // The upper test is >= because 2^64 itself is one past the largest value. Negative zero
        // passes and reads as 0.
        if (number < 0 || number >= PowerOfTwo(64))
            return outOfRange(ToText(number));
        auto whole = static_cast<unsigned long long>(number);
        if (whole > max)
            return outOfRange(ToText(number));
        out = whole;
        return true;
    }
    error.message = "expected an integer, found " + KindName();
    return false;
}

// Integer nodes are accepted too, so 3 reads as 3.0. A string other than the three special
// spellings falls through to the kind error.
bool JsonIn::ReadFloat(float& out, JsonError& error) const {
    const InNode& node = In(m_Node);
    if (node.is_number()) {
        double number = node.get<double>();
        if (auto value = FloatFromJsonNumber(number)) {
            out = *value;
            return true;
        }
        error.message = "the number " + ToText(number) + " is out of the float range";
        return false;
    }
    if (node.is_string()) {
        const auto& text = node.get_ref<const std::string&>();
        if (text == "NaN") {
            out = std::numeric_limits<float>::quiet_NaN();
            return true;
        }
        if (text == "Infinity" || text == "-Infinity") {
            out = text[0] == '-' ? -std::numeric_limits<float>::infinity()
                                 : std::numeric_limits<float>::infinity();
            return true;
        }
    }
    error.message = "expected a number, found " + KindName();
    return false;
}

bool JsonIn::ReadString(std::string& out, JsonError& error) const {
    const InNode& node = In(m_Node);
    if (!node.is_string()) {
        error.message = "expected a string, found " + KindName();
        return false;
    }
    out = node.get<std::string>();
    return true;
}

std::string WriteJsonText(void (*write)(JsonOut, const void*), const void* record) {
    OutNode root;
    write(JsonOut(&root), record);
    // Indent -1 prints on one line, and false leaves non-ASCII characters unescaped. The library's
    // default handler would throw on invalid UTF-8 instead of replacing it.
    return root.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The callback may have changed part of the record before it fails; FromJsonOverwrite therefore
// passes a copy and commits it only on success.
JsonResult ReadJsonText(std::string_view text, bool (*read)(const JsonIn&, void*, JsonError&),
                        void* record) {
    try {
        InNode root = InNode::parse(text.begin(), text.end());
        JsonError error;
        if (read(JsonIn(&root), record, error))
            return {};
        // The path is empty when the root itself is wrong, for example an array where the record's
        // object belongs. Otherwise it was assembled from the inside out: "x", then "[2].x", then
        // "points[2].x".
        if (error.path.empty())
            return {false, error.message};
        return {false, "field \"" + error.path + "\": " + error.message};
    } catch (const nlohmann::json::exception& failure) {
        // This handler must precede the next one, because the library's exceptions derive from
        // std::exception and would lose their prefix trimming there.
        return {false, JsonExceptionText(failure.what())};
    } catch (const std::exception& failure) {
        return {false, failure.what()};
    }
}

// A plain widening of 0.1f would print as 0.10000000149011612; going through the float's short
// text yields the double 0.1 instead.
double JsonNumberForFloat(float value) {
    if (!std::isfinite(value))
        return static_cast<double>(value);
    std::string text = ToText(value);
    double number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    // Reading a short decimal into a double and then a float rounds twice; fall back to the
    // exact double when that would not give the float back.
    std::optional<float> back = FloatFromJsonNumber(number);
    // The sign is compared separately because -0.0 equals 0.0. This check also covers a failed
    // from_chars, which leaves number at 0.
    if (back && *back == value && std::signbit(*back) == std::signbit(value))
        return number;
    return static_cast<double>(value);
}

std::optional<float> FloatFromJsonNumber(double value) {
    // Numbers up to halfway between the largest float and 2^128 round to the largest float
    // ("3.4028235e+38" is its shortest text, a little above it); from there on they overflow.
    static const double kOverflow = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
    // The largest float is 2^128 - 2^104, so the midpoint to 2^128 is 2^128 - 2^103. Tiny values
    // are not refused: 1e-50 becomes 0.
    if (!std::isfinite(value) || std::fabs(value) >= kOverflow)
        return std::nullopt;
    // Clamped by hand, since the language does not define converting a double beyond the float
    // range.
    if (std::fabs(value) > FLT_MAX)
        return value > 0 ? FLT_MAX : -FLT_MAX;
    return static_cast<float>(value);
}

std::string JsonExceptionText(const char* what) {
    std::string_view text = what;
    // "[json.exception.parse_error.101] parse error at ..." reads better without the tag.
    if (!text.empty() && text.front() == '[') {
        // Text with an opening bracket but no "] " is kept whole.
        if (auto end = text.find("] "); end != std::string_view::npos)
            text.remove_prefix(end + 2);
    }
    return std::string(text);
}

}  // namespace engine::detail
