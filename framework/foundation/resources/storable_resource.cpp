/*
 * Ties the life of a resource asset to the preferences store. Enabling the asset initialises it,
 * then loads its stored value or stores the present one if there is none; disabling it can save
 * again. The static integer helpers check the key before they touch the store, and the typed
 * readers check the kind of an entry before its value is used. Successful integer saves end in
 * CommitPreferences, which only marks the store as changed.
 */
#include "framework/foundation/resources/storable_resource.h"

#include <fmt/format.h>

#include <functional>
#include <variant>

#include "engine/core/delegate.h"
#include "engine/core/log.h"
#include "engine/core/text.h"
#include "engine/data/preferences.h"

namespace Kelm::Framework::PrimaryResourceSystem {

namespace {
constexpr std::string_view kInvalidKeySave =
    "The local key of {} is empty or null! It's value won't be saved.";
constexpr std::string_view kInvalidKeyLoad =
    "The local key of {} is empty or null! It's value won't be loaded.";

void WarnWrongKind(const engine::Object& resource, std::string_view key, std::string_view kind) {
    engine::Log::Warning(fmt::format("The stored value of {} under the key \"{}\" is not {}; it is "
                                     "left as it is and not used.",
                                     resource.ToString(), key, kind),
                         &resource);
}
}  // namespace

void BaseResource::OnEnable() {
    GenericEventSystem::EventableAsset::OnEnable();
    // A virtual call, so the most derived Initialize runs. In a storable resource this happens
    // before the load in StorableResource::OnEnable, which lets a stored value replace the initial
    // one.
    Initialize();
}

// InitialValue leaves both switches as passed, so a new resource loads and saves by itself.
// SavedValue would turn loading on even if false were passed for it.
StorableResource::StorableResource()
    : m_Key(UniqueID::NewID()), m_InitializeOptions(StartValueMode::InitialValue, true, true) {}

size_t StorableResource::GetHashCode() const {
    return m_Key.GetHashCode();
}

void StorableResource::AddActions(GenericEventSystem::ActionList list) {
    BaseResource::AddActions(list);
    list.Add(engine::Bind<&StorableResource::Save>(this));
    list.Add(engine::Bind<&StorableResource::Load>(this));
}

void StorableResource::Initialize() {
    m_NeverUnload.Initialize(*this);
}

void StorableResource::OnEnable() {
    BaseResource::OnEnable();
    if (IsStored() && m_InitializeOptions.m_AutoLoad)
        Load();
    // Handles the first run: with nothing stored under the key, the value set by initialisation
    // becomes the stored one. Auto-load governs this save too; auto-save plays no part in it.
    if (m_InitializeOptions.m_AutoLoad && !IsStored())
        Save();
    // Repeats the step of StorableResource::Initialize, so that the flag is applied even when a
    // derived Initialize does not call that one.
    m_NeverUnload.Initialize(*this);
}

void StorableResource::OnDisable() {
    BaseResource::OnDisable();
    if (m_InitializeOptions.m_AutoSave)
        Save();
}

void StorableResource::LogInvalidKeySaveMessage() const {
    engine::Log::Error(fmt::format(fmt::runtime(kInvalidKeySave), ToString()), this);
}

void StorableResource::LogInvalidKeyLoadMessage() const {
    engine::Log::Error(fmt::format(fmt::runtime(kInvalidKeyLoad), ToString()), this);
}

bool StorableResource::TrySaveInt(const StorableResource& resource, int value) {
    const std::string key = resource.StorageId();
    if (key.empty()) {
        resource.LogInvalidKeySaveMessage();
        return false;
    }
    // A key the store refuses (not UTF-8) is logged there; it is not reported as saved.
    if (!engine::Preferences::SetInt(key, value))
        return false;
    CommitPreferences();
    return true;
}

bool StorableResource::TryLoadInt(const StorableResource& resource, int& value) {
    value = 0;
    const std::string key = resource.StorageId();
    if (key.empty()) {
        resource.LogInvalidKeyLoadMessage();
        return false;
    }
    // Returns without a log entry, because a resource that was never saved is an ordinary case,
    // unlike an empty key.
    if (!resource.IsStored())
        return false;
    // Absent here mostly means an entry of another kind, which StoredInt has already reported, so
    // nothing more is logged.
    std::optional<std::int32_t> stored = resource.StoredInt(key, "an integer");
    if (!stored)
        return false;
    value = *stored;
    return true;
}

std::optional<std::int32_t> StorableResource::StoredInt(std::string_view key,
                                                        std::string_view kind) const {
    // Looks at the raw entries so that a missing key and a value of another kind can be told
    // apart: the first returns silently, the second warns.
    const engine::PreferenceEntries& entries = engine::Preferences::Store().Entries();
    auto found = entries.find(key);
    if (found == entries.end())
        return std::nullopt;
    if (const auto* value = std::get_if<std::int32_t>(&found->second))
        return *value;
    WarnWrongKind(*this, key, kind);
    return std::nullopt;
}

std::optional<float> StorableResource::StoredFloat(std::string_view key) const {
    const engine::PreferenceEntries& entries = engine::Preferences::Store().Entries();
    auto found = entries.find(key);
    if (found == entries.end())
        return std::nullopt;
    // An exact match of type: an entry held as an integer is not converted to float but reported
    // as the wrong kind.
    if (const auto* value = std::get_if<float>(&found->second))
        return *value;
    WarnWrongKind(*this, key, "a float");
    return std::nullopt;
}

void StorableResource::CommitPreferences() {
    engine::Preferences::Store().MarkDirty();
}

}  // namespace Kelm::Framework::PrimaryResourceSystem
