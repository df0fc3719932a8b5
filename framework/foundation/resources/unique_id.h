#pragma once
// A GUID text in the 36-character hyphenated form: the default storage key of every storable
// resource, made once when the asset is created and kept with it from then on.
#include <cstddef>
#include <functional>
#include <string>
#include <utility>

namespace Kelm::Framework::PrimaryResourceSystem {

class UniqueID {
  public:
    UniqueID() = default;
    explicit UniqueID(std::string id) : m_ID(std::move(id)) {}

    // A new random identifier (8-4-4-4-12 lower-case hex digits).
    static UniqueID NewID();
    static std::string NewStringID();

    const std::string& ID() const { return m_ID; }
    const std::string& ToString() const { return m_ID; }
    size_t GetHashCode() const { return std::hash<std::string>()(m_ID); }

    // Ordinal comparison of the texts.
    friend bool operator==(const UniqueID& a, const UniqueID& b) { return a.m_ID == b.m_ID; }

    // Serialized, hidden in the editor.
    std::string m_ID;
};

}  // namespace Kelm::Framework::PrimaryResourceSystem

template <>
struct std::hash<Kelm::Framework::PrimaryResourceSystem::UniqueID> {
    size_t operator()(const Kelm::Framework::PrimaryResourceSystem::UniqueID& id) const {
        return id.GetHashCode();
    }
};
