#pragma once
// Coins paid in a level: for the whole level, or for one of its individual reward occasions,
// computed afresh from the cheapest upgrade price.
#include "engine/core/data_asset.h"
#include "engine/core/object.h"
#include "framework/events/eventable_behaviour.h"
#include "framework/foundation/levels/formuled_level.h"
#include "framework/foundation/resources/int_resource.h"

namespace Kelm::Quillmarch::Economy::InLevel {

// Menu "KELM/Quillmarch/Economy/InLevel/ResourceRewardCalculator", file name
// "ResourceRewardCalculator".
class ResourceRewardCalculator : public engine::DataAsset {
  public:
    // The price of the next attack, health and ability upgrade.
    engine::Ref<Framework::LevelUpgrading::BaseFormuledLevel> m_AttackPrice;
    engine::Ref<Framework::LevelUpgrading::BaseFormuledLevel> m_HealthPrice;
    engine::Ref<Framework::LevelUpgrading::BaseFormuledLevel> m_AbilityPrice;
    // How much resource less than price of lowest price, rewarded in the game level.
    int m_PriceOffset = 5;
    // How much individual reward scenarios exist in each level in average.
    int m_IndividualsInLevel = 21;
    int m_MinimumLevelReward = 10;
    int m_MinimumIndividualReward = 1;

    int GetLevelReward() const;
    int GetIndividualReward() const;
};

class ResourceRewarder : public Framework::GenericEventSystem::EventableBehaviour {
  public:
    enum class RewardMode { Individual = 0, WholeLevel = 1 };

    engine::Ref<ResourceRewardCalculator> m_Calculator;
    // The coins.
    engine::Ref<Framework::PrimaryResourceSystem::IntResource> m_Resource;
    RewardMode m_RewardMode = RewardMode::Individual;

    // Adds the reward of the mode to the resource through its one-value set.
    void RewardResource();

    // [0] RewardResource.
    void AddActions(Framework::GenericEventSystem::ActionList list) override;
};

}  // namespace Kelm::Quillmarch::Economy::InLevel
