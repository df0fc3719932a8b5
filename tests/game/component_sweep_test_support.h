#pragma once
// The registry of the component sweep: every class of framework/ and game/ that the engine can
// make with nothing authored, a scene component (added to an object) or a data asset (created).
// The list is made at build time from the headers (cmake/component_registry.cmake names every
// namespace-level class); Describe keeps only the ones that qualify, so a new class is swept
// without anyone adding it anywhere.
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/data_asset.h"
#include "engine/core/scene_object.h"

namespace component_sweep {

enum class ClassKind { None, Component, Asset };

struct ClassEntry {
    const char* name = "";  // "Kelm::Framework::UI::TabManaging::TabButton"
    ClassKind kind = ClassKind::None;
    engine::Component* (*addTo)(engine::SceneObject* object) = nullptr;
    engine::DataAsset* (*create)() = nullptr;
};

// Cases read with the class's name rather than the entry's bytes.
inline void PrintTo(const ClassEntry& entry, std::ostream* out) {
    *out << entry.name;
}

template <class T>
constexpr bool kMakeable = !std::is_abstract_v<T> && std::is_default_constructible_v<T>;

template <class T>
ClassEntry Describe(const char* name) {
    ClassEntry entry;
    entry.name = name;
    if constexpr (std::is_base_of_v<engine::Component, T> && kMakeable<T>) {
        entry.kind = ClassKind::Component;
        entry.addTo = [](engine::SceneObject* object) -> engine::Component* {
            return object->AddComponent<T>();
        };
    } else if constexpr (std::is_base_of_v<engine::DataAsset, T> && kMakeable<T>) {
        entry.kind = ClassKind::Asset;
        entry.create = []() -> engine::DataAsset* { return engine::DataAsset::Create<T>(); };
    }
    return entry;
}

inline std::vector<ClassEntry> Kept(std::vector<ClassEntry> all) {
    std::erase_if(all, [](const ClassEntry& entry) { return entry.kind == ClassKind::None; });
    return all;
}

// Defined in the generated translation unit.
const std::vector<ClassEntry>& AllClasses();

}  // namespace component_sweep
