#pragma once
// The player's upgrade levels: each keeps its real level together with the level it had before
// the latest upgrade window, which stays in use for a few game levels after an upgrade.
#include "engine/core/object.h"
#include "engine/data/json.h"
#include "framework/events/eventable_behaviour.h"
#include "framework/foundation/levels/formuled_level.h"
#include "framework/foundation/levels/level_resource.h"

namespace Kelm::Framework::LevelManaging {
class InfiniteLevelList;
}
namespace Kelm::Quillmarch::AbilityManaging::Abilities {
class AbilityRage;
}

namespace Kelm::Quillmarch::LevelUpgrading {

struct LevelBasedLevelData {
    // Real level currently have.
    int currentlevel = 1;
    // Level before upgrading.
    int oldLevel = 1;
    // Game level index (start form zero) which last upgrading is done in it.
    int upgradeGameLevelIndex = 0;

    static constexpr auto JsonFields() {
        return engine::JsonFieldList(
            engine::JsonField("currentlevel", &LevelBasedLevelData::currentlevel),
            engine::JsonField("oldLevel", &LevelBasedLevelData::oldLevel),
            engine::JsonField("upgradeGameLevelIndex",
                              &LevelBasedLevelData::upgradeGameLevelIndex));
    }
    friend bool operator==(const LevelBasedLevelData&, const LevelBasedLevelData&) = default;
};

// Menu "KELM/Quillmarch/PlayerUpgrading/LevelResource", file name "LevelResource".
class LevelBasedLevelResource
    : public Framework::LevelUpgrading::CustomLevelResource<LevelBasedLevelData> {
  public:
    // The largest size of a stored level, either sign. A stored record is outside input, and
    // levels go through float formulas: past 2^24 neighbouring levels are one float, so the next
    // level would gain nothing (and a price formula leaves the int range long before).
    static constexpr int kMaxStoredLevel = (1 << 24) - 1;

    engine::Ref<Framework::LevelManaging::InfiniteLevelList> m_LevelList;
    // How much game level to pass in order to use real upgraded level since last upgrading (at
    // least 1).
    int m_LevelsToUseUpgradedLevel = 3;

    // The editor's edit of the asset: a count below 1 becomes 1.
    void OnValidate();

    bool IsStored() const override;
    // The stored record; a level past kMaxStoredLevel either way is brought to it, with a warning.
    void Load() override;
    int Level() const override { return Data().currentlevel; }
    // The level before the latest upgrade while its window lasts, else the real level.
    int OldLevel() const;
    int PassedUpgradeGameLevels() const;
    LevelBasedLevelData Record() const { return Data(); }

  protected:
    void ResetLevelInternal() override;
    void UpgradeInternal(int increase) override;

  private:
    int GameLevelIndex() const;
    int InRange(int stored, const char* what) const;
};

// Menu "KELM/Quillmarch/PlayerUpgrading/FormuledLevel", file name "FormuledLevel".
class LevelBasedFormuledLevel
    : public Framework::LevelUpgrading::FormuledLevel<LevelBasedLevelResource> {};

}  // namespace Kelm::Quillmarch::LevelUpgrading

namespace Kelm::Quillmarch::LevelUpgrading::Applying {

class RageLevelApplier : public Framework::GenericEventSystem::EventableBehaviour {
  public:
    // The attack formula.
    engine::Ref<Framework::LevelUpgrading::BaseFormuledLevel> m_AttackLevel;
    engine::Ref<AbilityManaging::Abilities::AbilityRage> m_RageAbility;

    // The rage's power factor becomes power over the attack formula at level 1.
    void ApplyLevel(float power);

    // [0] ApplyLevel.
    void AddActions(Framework::GenericEventSystem::ActionList list) override;
};

}  // namespace Kelm::Quillmarch::LevelUpgrading::Applying
