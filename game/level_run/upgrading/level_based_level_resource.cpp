/*
 * Keeps a real level beside the one it replaces for a few game levels, and turns a power value
 * into a rage factor. An upgrade raises the real level at once, while OldLevel goes on giving the
 * earlier one until enough game levels have passed since the recorded index. Both steps measure
 * that distance from the infinite level list's current index.
 */
#include "game/level_run/upgrading/level_based_level_resource.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/delegate.h"
#include "engine/core/log.h"
#include "engine/data/preferences.h"
#include "engine/math/maths.h"
#include "framework/world/levels/infinite_level_list.h"
#include "game/characters/abilities/ability_rage.h"

namespace Kelm::Quillmarch::LevelUpgrading {

void LevelBasedLevelResource::OnValidate() {
    if (m_LevelsToUseUpgradedLevel < 1)
        m_LevelsToUseUpgradedLevel = 1;
}

bool LevelBasedLevelResource::IsStored() const {
    return engine::Preferences::HasKey(StorageId());
}

void LevelBasedLevelResource::Load() {
    CustomLevelResource::Load();
    const LevelBasedLevelData loaded = Data();
    LevelBasedLevelData record = loaded;
    record.currentlevel = InRange(loaded.currentlevel, "level");
    record.oldLevel = InRange(loaded.oldLevel, "old level");
    if (record != loaded)
        SetData(record);
}

int LevelBasedLevelResource::InRange(int stored, const char* what) const {
    const int kept = std::clamp(stored, -kMaxStoredLevel, kMaxStoredLevel);
    if (kept != stored)
        engine::Log::Warning(fmt::format("The stored {} {} of {} is beyond {} in size; {} is used "
                                         "instead.",
                                         what, stored, ToString(), kMaxStoredLevel, kept),
                             this);
    return kept;
}

int LevelBasedLevelResource::GameLevelIndex() const {
    return m_LevelList->InfiniteLevelIndex();
}

int LevelBasedLevelResource::PassedUpgradeGameLevels() const {
    // Load leaves the stored index unclamped, so the difference saturates instead of overflowing
    // on an extreme value.
    return engine::SaturatingSubtract(GameLevelIndex(), Data().upgradeGameLevelIndex);
}

int LevelBasedLevelResource::OldLevel() const {
    const LevelBasedLevelData record = Data();
    return PassedUpgradeGameLevels() < m_LevelsToUseUpgradedLevel ? record.oldLevel
                                                                  : record.currentlevel;
}

void LevelBasedLevelResource::ResetLevelInternal() {
    SetData(LevelBasedLevelData{1, 1, 0});
}

void LevelBasedLevelResource::UpgradeInternal(int increase) {
    LevelBasedLevelData record = Data();
    const int index = GameLevelIndex();
    // With a window of 3 and a record of level 4, old level 3, index 5, an upgrade by 1 at index
    // 10 starts a new window: index 10, old level 4, level 5. Another at index 12 is still inside
    // it and only raises the level to 6, so OldLevel stays 4 until index 13.
    if (engine::SaturatingSubtract(index, record.upgradeGameLevelIndex) >=
        m_LevelsToUseUpgradedLevel) {
        record.upgradeGameLevelIndex = index;
        record.oldLevel = record.currentlevel;
    }
    record.currentlevel = engine::SaturatingAdd(record.currentlevel, increase);
    SetData(record);
}

}  // namespace Kelm::Quillmarch::LevelUpgrading

namespace Kelm::Quillmarch::LevelUpgrading::Applying {

void RageLevelApplier::ApplyLevel(float power) {
    // A formula giving 20 at level 1 turns a power of 30 into a factor of 1.5.
    m_RageAbility->SetPowerFactor(power / m_AttackLevel->Formula()->Calculate(1));
}

void RageLevelApplier::AddActions(Framework::GenericEventSystem::ActionList list) {
    EventableBehaviour::AddActions(list);
    list.Add(engine::Bind<&RageLevelApplier::ApplyLevel>(this));
}

}  // namespace Kelm::Quillmarch::LevelUpgrading::Applying
