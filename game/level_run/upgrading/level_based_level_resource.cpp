/*
 * Keeps the upgraded level and the earlier one in a single stored record, and scales the rage
 * ability from an attack power. An upgrade raises the current level at once, while OldLevel holds
 * back the change until enough game levels have passed.
 */
#include "game/level_run/upgrading/level_based_level_resource.h"

#include "engine/core/delegate.h"
#include "engine/data/preferences.h"
#include "engine/math/maths.h"
#include "framework/world/levels/infinite_level_list.h"
#include "game/characters/abilities/ability_rage.h"

namespace Kelm::Quillmarch::LevelUpgrading {

void LevelBasedLevelResource::OnValidate() {
    // With 0, OldLevel would return the new level straight after an upgrade.
    if (m_LevelsToUseUpgradedLevel < 1)
        m_LevelsToUseUpgradedLevel = 1;
}

bool LevelBasedLevelResource::IsStored() const {
    return engine::Preferences::HasKey(StorageId());
}

int LevelBasedLevelResource::GameLevelIndex() const {
    return m_LevelList->InfiniteLevelIndex();
}

int LevelBasedLevelResource::PassedUpgradeGameLevels() const {
    return engine::SaturatingSubtract(GameLevelIndex(), Data().upgradeGameLevelIndex);
}

int LevelBasedLevelResource::OldLevel() const {
    const LevelBasedLevelData record = Data();
    // With a count of 3 and a window opened at index 5, indexes 5 to 7 return oldLevel and index 8
    // returns currentlevel.
    return PassedUpgradeGameLevels() < m_LevelsToUseUpgradedLevel ? record.oldLevel
                                                                  : record.currentlevel;
}

void LevelBasedLevelResource::ResetLevelInternal() {
    SetData(LevelBasedLevelData{1, 1, 0});
}

void LevelBasedLevelResource::UpgradeInternal(int increase) {
    LevelBasedLevelData record = Data();
    const int index = GameLevelIndex();
    // Only an upgrade after the window has passed opens a new one, saving the level before the
    // increase. From {1, 1, 0} with a count of 3, adding 1 at index 4 gives {2, 1, 4}; adding 1
    // more at index 5 gives {3, 1, 4}, so the window is not extended.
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
    // If the formula gives 10 at level 1, a power of 15 sets a factor of 1.5.
    m_RageAbility->SetPowerFactor(power / m_AttackLevel->Formula()->Calculate(1));
}

void RageLevelApplier::AddActions(Framework::GenericEventSystem::ActionList list) {
    EventableBehaviour::AddActions(list);
    list.Add(engine::Bind<&RageLevelApplier::ApplyLevel>(this));
}

}  // namespace Kelm::Quillmarch::LevelUpgrading::Applying
