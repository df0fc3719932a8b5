/*
 * Turns the cheapest of three upgrade prices into a reward and adds it to a resource. The
 * individual amount is a share of the whole-level amount, so a price change moves both.
 */
#include "game/level_run/economy/resource_rewarder.h"

#include <algorithm>

#include "engine/core/delegate.h"
#include "engine/math/maths.h"

namespace Kelm::Quillmarch::Economy::InLevel {

int ResourceRewardCalculator::GetLevelReward() const {
    const float cheapest =
        std::min({m_AttackPrice->CalculateValue(), m_HealthPrice->CalculateValue(),
                  m_AbilityPrice->CalculateValue()});
    const int price = engine::CeilToInt(cheapest);
    // With the default offset 5 and minimum 10, a cheapest price of 40.2 rounds up to 41 and pays
    // 36, while 12 leaves 7 and pays 10.
    return std::max(engine::SaturatingSubtract(price, m_PriceOffset), m_MinimumLevelReward);
}

int ResourceRewardCalculator::GetIndividualReward() const {
    const float share =
        static_cast<float>(GetLevelReward()) / static_cast<float>(m_IndividualsInLevel);
    // A level reward of 36 over 21 individuals is about 1.71 and pays 2, so all shares together
    // can exceed the level reward.
    return std::max(engine::CeilToInt(share), m_MinimumIndividualReward);
}

void ResourceRewarder::RewardResource() {
    const int reward = m_RewardMode == RewardMode::WholeLevel ? m_Calculator->GetLevelReward()
                                                              : m_Calculator->GetIndividualReward();
    m_Resource->SetValue(engine::SaturatingAdd(m_Resource->GetValue(), reward));
}

void ResourceRewarder::AddActions(Framework::GenericEventSystem::ActionList list) {
    EventableBehaviour::AddActions(list);
    list.Add(engine::Bind<&ResourceRewarder::RewardResource>(this));
}

}  // namespace Kelm::Quillmarch::Economy::InLevel
