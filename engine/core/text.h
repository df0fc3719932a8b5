#pragma once
// The text form of a value, used wherever a log line or message shows one: integers in decimal,
// floats in their shortest round-trip form, booleans as "True"/"False", vectors as "(x, y, z)"
// with two decimals, engine objects as "Name (Full.Type)", absent objects as "null".
#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/object.h"
#include "engine/core/rc.h"
#include "engine/core/type_info.h"

namespace engine {

inline constexpr std::string_view kNullText = "null";

std::string ToText(bool value);
std::string ToText(int value);
std::string ToText(long value);
std::string ToText(long long value);
std::string ToText(unsigned value);
std::string ToText(unsigned long value);
std::string ToText(unsigned long long value);
std::string ToText(float value);
std::string ToText(double value);
std::string ToText(char value);
inline std::string ToText(const std::string& value) {
    return value;
}
inline std::string ToText(std::string_view value) {
    return std::string(value);
}
inline std::string ToText(const char* value) {
    return value ? std::string(value) : std::string(kNullText);
}
std::string ToText(const glm::vec2& value);
std::string ToText(const glm::vec3& value);
std::string ToText(const glm::vec4& value);
std::string ToText(const glm::ivec2& value);
std::string ToText(const glm::ivec3& value);
std::string ToText(const glm::quat& value);
std::string ToText(const Object* object);
inline std::string ToText(std::nullptr_t) {
    return std::string(kNullText);
}

// Names for enum values; specialise to give an enum its written names (default: the number).
template <class E>
struct EnumText {
    static std::string Of(E value) { return ToText(static_cast<long long>(value)); }
};

namespace detail {
template <class T>
concept HasToString = requires(const T& t) {
    { t.ToString() } -> std::convertible_to<std::string>;
};
}  // namespace detail

template <class T>
requires std::is_enum_v<T> std::string ToText(T value) {
    return EnumText<T>::Of(value);
}

template <class T>
std::string ToText(const Ref<T>& ref) {
    return ToText(static_cast<const Object*>(ref.GetObject()));
}

// A pointer to any other class: the object's own ToString, else its type's full name.
template <class T>
requires(std::is_class_v<T> && !std::is_base_of_v<Object, T>) std::string ToText(const T* object) {
    if (object == nullptr)
        return std::string(kNullText);
    if constexpr (std::is_polymorphic_v<T>) {
        if (auto engineObject = dynamic_cast<const Object*>(object))
            return ToText(engineObject);
    }
    if constexpr (detail::HasToString<T>)
        return object->ToString();
    else
        return TypeOf(typeid(*object)).full_name;
}
template <class T>
requires std::is_base_of_v<Object, T> std::string ToText(const T* object) {
    return ToText(static_cast<const Object*>(object));
}
// A pointer to a mutable object: the same text as through a pointer to const. Pointers to
// non-class types have no text form (unconstrained, this recursed on them forever).
template <class T>
requires(std::is_class_v<T> && !std::is_const_v<T>) std::string ToText(T* object) {
    return ToText(static_cast<const T*>(object));
}
template <class T>
std::string ToText(const Rc<T>& object) {
    return ToText(object.Get());
}
template <class T>
std::string ToText(const std::shared_ptr<T>& object) {
    return ToText(object.get());
}

// A plain value of a class type: its ToString, else its type's full name.
template <class T>
requires(std::is_class_v<T> && !std::is_convertible_v<const T&, std::string_view>) std::string
    ToText(const T& value) {
    if constexpr (detail::HasToString<T>)
        return value.ToString();
    else
        return TypeOf<T>().full_name;
}

}  // namespace engine
