#pragma once
// JSON for plain records. A record lists its serialized fields once, by name and member:
//
//   struct LevelData {
//       int currentlevel = 1;
//       std::vector<glm::vec3> points;
//       static constexpr auto JsonFields() {
//           return engine::JsonFieldList(engine::JsonField("currentlevel",
//           &LevelData::currentlevel),
//                                        engine::JsonField("points", &LevelData::points));
//       }
//   };
//
// Field kinds: bool, integers (enums as their number), float, std::string, glm vectors (as
// {"x":..,"y":..} objects), nested records and std::vector lists of any of these.
//
// An enum field's type declares its valid values beside it, found by argument-dependent lookup,
// so that a stored number that names no value is refused rather than read into the field:
//   enum class Mode : std::uint8_t { Idle, Running };
//   constexpr engine::JsonEnumRange<Mode> JsonEnumValues(Mode) { return {Mode::Idle,
//   Mode::Running}; }
//
// Writing: one compact object, fields in the listed order; floats in their shortest round-trip
// form; non-finite floats, which JSON numbers cannot hold, as "NaN", "Infinity", "-Infinity";
// strings that are not valid UTF-8 have their bad bytes replaced by U+FFFD.
//
// Reading overwrites only what the text names: a field (or vector component, or nested record
// field) the text leaves out keeps its current value; a list named in the text is replaced as a
// whole, its records starting from their defaults. Names the record does not know are ignored.
// A text that fails anywhere (malformed JSON, a value of the wrong kind, a number out of range
// for its field, a fraction into an integer) changes nothing and returns an error text.
#include <concepts>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

template <class T, class M>
struct JsonField {
    constexpr JsonField(std::string_view fieldName, M T::*fieldMember)
        : name(fieldName), member(fieldMember) {}
    std::string_view name;
    M T::*member;
};

// The first and last values of an enum whose values run without gaps.
template <class E>
struct JsonEnumRange {
    E first;
    E last;
};

template <class... Fields>
constexpr auto JsonFieldList(Fields... fields) {
    return std::tuple<Fields...>(fields...);
}

template <class T>
concept JsonRecord = requires {
    T::JsonFields();
};

struct JsonResult {
    bool ok = true;
    std::string error;
    explicit operator bool() const { return ok; }
};

namespace detail {

// Where in the text a read failed, and why.
struct JsonError {
    std::string path;
    std::string message;
    void Within(std::string_view name) {
        path = path.empty() || path.front() == '[' ? std::string(name) + path
                                                   : std::string(name) + "." + path;
    }
    void WithinIndex(size_t index) {
        std::string step = "[" + std::to_string(index) + "]";
        path = path.empty() || path.front() == '[' ? step + path : step + "." + path;
    }
};

// A node of the document being written (the JSON library stays inside json.cpp).
class JsonOut {
  public:
    explicit JsonOut(void* node) : m_Node(node) {}
    void SetBool(bool value);
    void SetSigned(long long value);
    void SetUnsigned(unsigned long long value);
    void SetFloat(float value);
    void SetString(std::string_view value);
    void SetEmptyObject();
    void SetEmptyArray();
    JsonOut AddMember(std::string_view name);
    JsonOut Append();

  private:
    void* m_Node;
};

// A node of the document being read.
class JsonIn {
  public:
    explicit JsonIn(const void* node) : m_Node(node) {}
    bool IsObject() const;
    bool IsArray() const;
    std::optional<JsonIn> Member(std::string_view name) const;
    size_t Size() const;
    JsonIn At(size_t index) const;
    // Each fails with a message when the node is of another kind or out of the given range.
    bool ReadBool(bool& out, JsonError& error) const;
    bool ReadSigned(long long& out, long long min, long long max, JsonError& error) const;
    bool ReadUnsigned(unsigned long long& out, unsigned long long max, JsonError& error) const;
    bool ReadFloat(float& out, JsonError& error) const;
    bool ReadString(std::string& out, JsonError& error) const;
    // "an object", "a string", ... for messages.
    std::string KindName() const;

  private:
    const void* m_Node;
};

std::string WriteJsonText(void (*write)(JsonOut, const void*), const void* record);
JsonResult ReadJsonText(std::string_view text, bool (*read)(const JsonIn&, void*, JsonError&),
                        void* record);

// The double whose shortest text is the float's shortest text, so that a JSON writer printing
// doubles prints the float as briefly as it can and a reader gets the same float back.
double JsonNumberForFloat(float value);
// A JSON number as a float, or nothing when it is not finite or outside the float range.
std::optional<float> FloatFromJsonNumber(double value);
// A JSON library failure's text without the library's own prefix.
std::string JsonExceptionText(const char* what);

template <class V>
struct IsStdVector : std::false_type {};
template <class V, class A>
struct IsStdVector<std::vector<V, A>> : std::true_type {};

template <class V>
struct IsGlmVector : std::false_type {};
template <glm::length_t L, class C, glm::qualifier Q>
struct IsGlmVector<glm::vec<L, C, Q>> : std::true_type {};

inline constexpr std::string_view kComponentNames[] = {"x", "y", "z", "w"};

template <class V>
void WriteValue(JsonOut out, const V& value);
template <class V>
bool ReadValue(const JsonIn& in, V& value, JsonError& error);

template <class T>
void WriteRecord(JsonOut out, const T& record) {
    out.SetEmptyObject();
    std::apply(
        [&](const auto&... field) {
            (WriteValue(out.AddMember(field.name), record.*field.member), ...);
        },
        T::JsonFields());
}

template <class T>
bool ReadRecord(const JsonIn& in, T& record, JsonError& error) {
    if (!in.IsObject()) {
        error.message = "expected an object, found " + in.KindName();
        return false;
    }
    auto readField = [&](const auto& field) {
        std::optional<JsonIn> member = in.Member(field.name);
        if (!member)
            return true;
        if (ReadValue(*member, record.*field.member, error))
            return true;
        error.Within(field.name);
        return false;
    };
    return std::apply([&](const auto&... field) { return (readField(field) && ...); },
                      T::JsonFields());
}

template <class V>
void WriteValue(JsonOut out, const V& value) {
    if constexpr (std::is_same_v<V, bool>) {
        out.SetBool(value);
    } else if constexpr (std::is_enum_v<V>) {
        WriteValue(out, static_cast<std::underlying_type_t<V>>(value));
    } else if constexpr (std::is_integral_v<V> && std::is_signed_v<V>) {
        out.SetSigned(value);
    } else if constexpr (std::is_integral_v<V>) {
        out.SetUnsigned(value);
    } else if constexpr (std::is_same_v<V, float>) {
        out.SetFloat(value);
    } else if constexpr (std::is_same_v<V, std::string>) {
        out.SetString(value);
    } else if constexpr (IsGlmVector<V>::value) {
        out.SetEmptyObject();
        for (glm::length_t i = 0; i < V::length(); ++i)
            WriteValue(out.AddMember(kComponentNames[i]), value[i]);
    } else if constexpr (IsStdVector<V>::value) {
        out.SetEmptyArray();
        for (const auto& element : value)
            WriteValue(out.Append(), static_cast<const typename V::value_type&>(element));
    } else if constexpr (JsonRecord<V>) {
        WriteRecord(out, value);
    } else {
        static_assert(JsonRecord<V>, "this field kind has no JSON form");
    }
}

template <class V>
bool ReadValue(const JsonIn& in, V& value, JsonError& error) {
    if constexpr (std::is_same_v<V, bool>) {
        return in.ReadBool(value, error);
    } else if constexpr (std::is_enum_v<V>) {
        static_assert(
            requires { JsonEnumValues(V{}); },
            "an enum field needs JsonEnumValues(E) beside its type (see above)");
        using Number = std::underlying_type_t<V>;
        Number number{};
        if (!ReadValue(in, number, error))
            return false;
        constexpr JsonEnumRange<V> kRange = JsonEnumValues(V{});
        const auto first = static_cast<long long>(static_cast<Number>(kRange.first));
        const auto last = static_cast<long long>(static_cast<Number>(kRange.last));
        if (static_cast<long long>(number) < first || static_cast<long long>(number) > last) {
            error.message = "the number " + std::to_string(static_cast<long long>(number)) +
                            " names no value (" + std::to_string(first) + " to " +
                            std::to_string(last) + ")";
            return false;
        }
        value = static_cast<V>(number);
        return true;
    } else if constexpr (std::is_integral_v<V> && std::is_signed_v<V>) {
        long long number = 0;
        if (!in.ReadSigned(number, std::numeric_limits<V>::min(), std::numeric_limits<V>::max(),
                           error))
            return false;
        value = static_cast<V>(number);
        return true;
    } else if constexpr (std::is_integral_v<V>) {
        unsigned long long number = 0;
        if (!in.ReadUnsigned(number, std::numeric_limits<V>::max(), error))
            return false;
        value = static_cast<V>(number);
        return true;
    } else if constexpr (std::is_same_v<V, float>) {
        return in.ReadFloat(value, error);
    } else if constexpr (std::is_same_v<V, std::string>) {
        return in.ReadString(value, error);
    } else if constexpr (IsGlmVector<V>::value) {
        if (!in.IsObject()) {
            error.message = "expected an object, found " + in.KindName();
            return false;
        }
        for (glm::length_t i = 0; i < V::length(); ++i) {
            std::optional<JsonIn> member = in.Member(kComponentNames[i]);
            if (member && !ReadValue(*member, value[i], error)) {
                error.Within(kComponentNames[i]);
                return false;
            }
        }
        return true;
    } else if constexpr (IsStdVector<V>::value) {
        if (!in.IsArray()) {
            error.message = "expected an array, found " + in.KindName();
            return false;
        }
        V list(in.Size());
        for (size_t i = 0; i < list.size(); ++i) {
            typename V::value_type element{};
            if (!ReadValue(in.At(i), element, error)) {
                error.WithinIndex(i);
                return false;
            }
            list[i] = std::move(element);
        }
        value = std::move(list);
        return true;
    } else if constexpr (JsonRecord<V>) {
        return ReadRecord(in, value, error);
    } else {
        static_assert(JsonRecord<V>, "this field kind has no JSON form");
        return false;
    }
}

}  // namespace detail

template <JsonRecord T>
std::string ToJson(const T& record) {
    return detail::WriteJsonText(
        [](detail::JsonOut out, const void* r) {
            detail::WriteRecord(out, *static_cast<const T*>(r));
        },
        &record);
}

// Overwrites the fields the text names; on failure the record is left exactly as it was.
template <JsonRecord T>
JsonResult FromJsonOverwrite(std::string_view text, T& record) {
    T copy = record;
    JsonResult result = detail::ReadJsonText(
        text,
        [](const detail::JsonIn& in, void* r, detail::JsonError& error) {
            return detail::ReadRecord(in, *static_cast<T*>(r), error);
        },
        &copy);
    if (result)
        record = std::move(copy);
    return result;
}

}  // namespace engine
