#pragma once
// Scales an encounter to the level: one quadratic gives the toughest enemies' power so that a
// player with the upgrade levels desired for this level number kills the toughest enemy a fixed
// number of seconds sooner than the whole group would kill the player.
#include <optional>
#include <vector>

#include "engine/core/data_asset.h"
#include "engine/core/object.h"
#include "framework/foundation/levels/formula_asset.h"
#include "framework/foundation/levels/formuled_level.h"

namespace Kelm::Framework::LevelManaging {
class InfiniteLevelList;
}
namespace Kelm::Quillmarch::CharacterControlling {
class Character;
class CharacterAsset;
}  // namespace Kelm::Quillmarch::CharacterControlling

namespace Kelm::Quillmarch::CharacterSpawning {

// Menu "KELM/Quillmarch/CharacterSpawning/CharacterStatusAssigner", file name
// "CharacterStatusAssigner".
class CharacterStatusAssigner : public engine::DataAsset {
  public:
    // The player's three upgrade levels; only their formulas are read, at the desired levels.
    engine::Ref<Framework::LevelUpgrading::BaseFormuledLevel> m_PlayerHealthLevel;
    engine::Ref<Framework::LevelUpgrading::BaseFormuledLevel> m_PlayerAttackLevel;
    engine::Ref<Framework::LevelUpgrading::BaseFormuledLevel> m_PlayerAbilityLevel;
    engine::Ref<CharacterControlling::CharacterAsset> m_Player;
    engine::Ref<Framework::LevelManaging::InfiniteLevelList> m_GameLevels;
    // Calculates the desired player's sum of levels (attack, health, ability) based on current
    // game level.
    engine::Ref<Framework::Formulation::FormulaAsset> m_DesiredLevelFormula;
    // When simulating fight, how much sooner in average the enemies should die with player's
    // desired power.
    float m_DesiredTimeOffset = 3;
    // How much of ability damage is used in player's desired power calculation (0 to 1).
    float m_AbilityDamageEffectRatio = 0.6f;

    // The desired upgrade levels for a level sum.
    struct DesiredLevels {
        int attack = 0;
        int health = 0;
        int ability = 0;
    };
    // The desired player.
    struct DesiredPlayer {
        float hp = 0;
        float dps = 0;
    };

    static DesiredLevels SplitLevels(int levelSum);
    // The level sum desired at the current level number (at least 3).
    int DesiredLevelSum() const;
    DesiredPlayer GetDesiredPlayer() const;

    // Scales the enemies; nothing for an empty list. When the quadratic has no usable root (a
    // desired player without damage or health, enemies without health or power) the error is
    // logged and the enemies keep their stats.
    void AssignStatus(const std::vector<CharacterControlling::Character*>& characters) const;
};

}  // namespace Kelm::Quillmarch::CharacterSpawning
