#pragma once
// Runtime type descriptors with the dotted full names that log lines and messages use.
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace engine {

// A type descriptor. Descriptors are unique per type, so they compare by address.
struct TypeInfo {
    std::string name;  // short name, no namespace: "CustomEvent<int>"
    std::string
        full_name;  // dotted full name: "Kelm.Framework.GenericEventSystem.CustomEvent<int>"
    std::type_index index;
};

using TypeList = std::vector<const TypeInfo*>;

// The descriptor of a runtime type. Names come from the C++ type with "::" written as "."; the
// builtin and library types the system uses have fixed names ("int", "float", "bool", "string",
// "void", "Vector3", ...).
const TypeInfo& TypeOf(const std::type_info& type);

template <class T>
const TypeInfo& TypeOf() {
    static const TypeInfo& info = TypeOf(typeid(T));
    return info;
}

// Names a type explicitly, replacing the derived name (used for library types).
void RegisterTypeName(const std::type_info& type, std::string fullName);

// "A.B<C.D, E>" -> "B<C.D, E>": the part after the last dot outside angle brackets.
std::string ShortTypeName(std::string_view fullName);

// "Name<T1.full, T2.full>" from a generic name and its argument descriptors.
std::string GenericTypeName(std::string_view name, const TypeList& args);

}  // namespace engine
