#pragma once
// Annotations on authored fields for editor tools; they change nothing while the game runs.
//
// A class lists its fields annotated for editing, in declaration order (public or not), from a
// static member:
//     static const std::vector<EditorModifiableField>& EditorModifiableFields();
// and EditorModifiableAttribute::GetPropertyName<T> finds a field's name there.
#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/type_info.h"

namespace Kelm::Framework::Utilities {

// Marks a serialized field that an editor tool edits.
class EditorModifiableAttribute {
  public:
    EditorModifiableAttribute(int fieldID, std::string fieldName)
        : m_FieldID(fieldID), m_FieldName(std::move(fieldName)) {}

    int FieldID() const { return m_FieldID; }
    const std::string& FieldName() const { return m_FieldName; }

    // The name of T's first annotated field whose annotation has this id (or this name); none
    // when no field has it or T lists no annotated fields.
    template <class T>
    static std::optional<std::string> GetPropertyName(int fieldID);
    template <class T>
    static std::optional<std::string> GetPropertyName(std::string_view fieldName);

  private:
    int m_FieldID;
    std::string m_FieldName;
};

// A field of a class and its annotation.
struct EditorModifiableField {
    std::string name;
    EditorModifiableAttribute annotation;
};

// The type an object field accepts.
class TypeRestrictorAttribute {
  public:
    explicit TypeRestrictorAttribute(const engine::TypeInfo& chosenType)
        : m_ChosenType(&chosenType) {}
    const engine::TypeInfo& ChosenType() const { return *m_ChosenType; }

  private:
    const engine::TypeInfo* m_ChosenType;
};

// The field is chosen from a list of the assets of a type, optionally with an empty choice.
class AssetPopupAttribute {
  public:
    explicit AssetPopupAttribute(const engine::TypeInfo& chosenType, bool includeNone = false)
        : m_ChosenType(&chosenType), m_IncludeNone(includeNone) {}
    const engine::TypeInfo& ChosenType() const { return *m_ChosenType; }
    bool IncludeNone() const { return m_IncludeNone; }

  private:
    const engine::TypeInfo* m_ChosenType;
    bool m_IncludeNone;
};

namespace detail {
template <class T>
concept ListsEditorModifiableFields = requires {
    {
        T::EditorModifiableFields()
        } -> std::convertible_to<const std::vector<EditorModifiableField>&>;
};

template <class T, class Matches>
std::optional<std::string> FindEditorField(Matches&& matches) {
    if constexpr (ListsEditorModifiableFields<T>) {
        for (const EditorModifiableField& field : T::EditorModifiableFields()) {
            if (matches(field.annotation))
                return field.name;
        }
    }
    return std::nullopt;
}
}  // namespace detail

template <class T>
std::optional<std::string> EditorModifiableAttribute::GetPropertyName(int fieldID) {
    return detail::FindEditorField<T>(
        [fieldID](const EditorModifiableAttribute& a) { return a.FieldID() == fieldID; });
}

template <class T>
std::optional<std::string> EditorModifiableAttribute::GetPropertyName(std::string_view fieldName) {
    return detail::FindEditorField<T>(
        [fieldName](const EditorModifiableAttribute& a) { return a.FieldName() == fieldName; });
}

}  // namespace Kelm::Framework::Utilities
