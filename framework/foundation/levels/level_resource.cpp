#include "framework/foundation/levels/level_resource.h"

#include <fmt/format.h>

#include <cstdint>
#include <limits>

#include "engine/core/log.h"
#include "engine/data/preferences.h"

namespace Kelm::Framework::LevelUpgrading {

// ---- LevelResource ----

void LevelResource::AddEvents(GenericEventSystem::EventList list) {
    StorableResource::AddEvents(list);
    list.Add(&m_OnChange);
}

void LevelResource::AddActions(GenericEventSystem::ActionList list) {
    // Past the storable base: authored wiring finds ResetLevel at position 0.
    BaseResource::AddActions(list);
    list.Add(engine::Bind<&LevelResource::ResetLevel>(this));
    list.Add(engine::Bind<static_cast<void (LevelResource::*)()>(&LevelResource::Upgrade)>(this));
    list.Add(
        engine::Bind<static_cast<void (LevelResource::*)(int)>(&LevelResource::Upgrade)>(this));
}

void LevelResource::Upgrade(int increase) {
    UpgradeInternal(increase);
    m_OnChange.Invoke(Level());
}

void LevelResource::ResetLevel() {
    ResetLevelInternal();
    m_OnChange.Invoke(Level());
}

// ---- NormalLevelResource ----

void NormalLevelResource::Initialize() {
    StorableResource::Initialize();
    m_Level.Initialize();
}

bool NormalLevelResource::IsStored() const {
    // The key TryLoadInt reads, so that "stored" and "readable" agree.
    return engine::Preferences::HasKey(StorageId());
}

void NormalLevelResource::Save() {
    TrySaveInt(*this, Level());
}

void NormalLevelResource::Load() {
    int stored = 0;
    if (!TryLoadInt(*this, stored))
        return;
    // Upgrade and ResetLevel can make levels below 1 and Save stores them: such a level loads
    // back as it was saved, with a warning since the game starts levels at 1.
    if (stored < 1)
        engine::Log::Warning(
            fmt::format("The stored level {} of {} is below 1; it is kept as stored.", stored,
                        ToString()),
            this);
    m_Level.SetValue(stored);
}

}  // namespace Kelm::Framework::LevelUpgrading
