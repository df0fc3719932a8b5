#pragma once
// Resources: data assets that hold one piece of shared game state, so that every scene object and
// template referring to the asset sees the same value. Storable resources read their value from
// the preferences store when the asset is enabled and write it back under a key of their own.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/events/eventable_asset.h"
#include "framework/events/multiple_event.h"
#include "framework/foundation/resources/never_unload_flag.h"
#include "framework/foundation/resources/resource_interfaces.h"
#include "framework/foundation/resources/unique_id.h"

namespace Kelm::Framework::PrimaryResourceSystem {

enum class StartValueMode {
    InitialValue = 0,  // the value starts as authored
    CurrentValue = 1,  // the value starts unchanged
    SavedValue = 2,    // the stored value if there is one, else the authored value
};

class ResourceInitializeOptions {
  public:
    ResourceInitializeOptions() = default;
    // Starting from the saved value needs loading, whatever autoLoad says.
    ResourceInitializeOptions(StartValueMode options, bool autoLoad, bool autoSave)
        : m_AutoLoad(autoLoad || options == StartValueMode::SavedValue), m_AutoSave(autoSave) {}

    bool InitialCanInit() const { return true; }
    bool InitialCanLoad(bool isStored) const { return m_AutoLoad && isStored; }
    bool InitialCanSave(bool isStored) const { return m_AutoLoad && !isStored; }

    // Load the stored value when the asset is enabled.
    bool m_AutoLoad = false;
    // Save when the asset is disabled and after each one-value set.
    bool m_AutoSave = false;
};

// A resource that is not storable only initialises itself when enabled.
class BaseResource : public GenericEventSystem::EventableAsset, public virtual IResource {
  protected:
    BaseResource() = default;
    void OnEnable() override;
};

// A virtual base, so that a resource that also implements an interface extending it (a level
// resource) holds one storable interface, reachable by a single cast.
class StorableResource : public BaseResource, public virtual IStorableResource {
  public:
    // The key text's hash.
    virtual size_t GetHashCode() const;

    // [0] Save, [1] Load.
    void AddActions(GenericEventSystem::ActionList list) override;
    // Applies the never-unload flag.
    void Initialize() override;
    // The key's text.
    std::string StorageId() const override { return m_Key.ID(); }

    // Stores the integer under StorageId; false (and logged) when the key is empty or one the
    // store refuses (not UTF-8).
    static bool TrySaveInt(const StorableResource& resource, int value);
    // The stored integer when the resource is stored; 0 and false otherwise (logged when the key
    // is empty, or when the entry under it is not an integer).
    static bool TryLoadInt(const StorableResource& resource, int& value);
    // Marks the preferences store for its end-of-frame save, so that a saved value reaches the
    // file (when the store has one) by the end of the frame. Every save of a resource ends with
    // it.
    static void CommitPreferences();

    // Authored. The constructor makes a fresh key; an asset loaded from authored data keeps the
    // key stored with it.
    NeverUnloadFlag m_NeverUnload;
    UniqueID m_Key;
    ResourceInitializeOptions m_InitializeOptions;

  protected:
    StorableResource();

    // Loads the stored value (or stores the authored one when nothing is stored yet).
    void OnEnable() override;
    // The destruction notice, then the save of an auto-save resource.
    void OnDisable() override;

    void LogInvalidKeySaveMessage() const;
    void LogInvalidKeyLoadMessage() const;

    // Stored values are outside input: an entry of another kind than the resource keeps is
    // reported and not used. Absent when there is no usable entry.
    std::optional<std::int32_t> StoredInt(std::string_view key, std::string_view kind) const;
    std::optional<float> StoredFloat(std::string_view key) const;
};

}  // namespace Kelm::Framework::PrimaryResourceSystem
