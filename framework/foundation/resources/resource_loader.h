#pragma once
// The scene component that loads or initialises a list of storable resources on demand, and the
// JSON storage of record resources in the preferences store.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/transient.h"
#include "framework/events/destroy_notice.h"
#include "framework/events/multiple_event.h"
#include "framework/foundation/resources/resource_interfaces.h"

namespace Kelm::Framework::PrimaryResourceSystem {

class ResourceLoader : public engine::Behaviour, public GenericEventSystem::IMultipleEventHandler {
  public:
    // The editor's identifier of m_Resources.
    static constexpr int ResourcesId = 0;

    enum class LoadResult { Succeeded = 0, KeyNotFound = 1, InvalidKey = 2 };

    // Stores the record's JSON under the storable's key; an empty key is logged and nothing is
    // stored. A null storable throws NullReferenceException.
    static void SaveStorable(ICustomStorable* storable);
    // Reads the record stored under the storable's key into a copy of its current record and
    // hands it back. Nothing escapes: a missing entry, an empty key or unreadable JSON is
    // logged and the record stays as it was.
    static void LoadStorable(ICustomStorable* storable);
    // Stores the JSON of data under key unless the key is empty (or one the store refuses);
    // whether it was stored.
    static bool SaveToPreferences(const StorageData& data, std::string_view key);
    // Overwrites data's fields from the JSON stored under key. An empty stored text (or none)
    // is KeyNotFound. Unreadable JSON throws engine::FormatException and leaves data unchanged.
    static LoadResult LoadFromPreferences(StorageData& data, std::string_view key);
    static LoadResult LoadFromPreferences(StorageData& data, std::string_view key,
                                          std::string& dataString);
    static std::string GetInvalidKeySaveMessage(const IStorageData& storage);
    static std::string GetInvalidKeyLoadMessage(const IStorageData& storage);

    // For each entry in order: Load() when it is stored, else Initialize() then Save(). An entry
    // that is absent or not a storable resource throws and ends the pass.
    void LoadDeterminedResources();
    // The same as a routine that waits one frame after each entry whose index is a multiple of
    // m_ResourceLoadPerFrame (with 100: after the 1st, 101st, 201st ... entries).
    engine::Routine LoadDeterminedResourcesAsync();

    // [0] LoadDeterminedResources, [1] SaveStorable, [2] LoadStorable.
    void AddActions(GenericEventSystem::ActionList list) override;
    void AddOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Add(handler); }
    void RemoveOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Remove(handler); }

    // Authored. Must not be 0; the routine takes 0 as 1.
    int m_ResourceLoadPerFrame = 100;
    // Authored: storable resources.
    std::vector<engine::Ref<engine::Object>> m_Resources;

  protected:
    void OnDestroy() override;

  private:
    void Handle(size_t index);

    // Run-time state: a copy starts without handlers.
    GenericEventSystem::DestroyNotice m_OnDestroy;
};

}  // namespace Kelm::Framework::PrimaryResourceSystem
