// Rewards follow the cheapest upgrade price, read afresh at each payment.
#include "engine/core/scene_object.h"
#include "tests/game/content/level_content_test_support.h"

namespace resource_rewarder_test {
namespace {

using namespace level_content_test;
using Kelm::Framework::Formulation::QuadraticFormula;
using Kelm::Quillmarch::Economy::InLevel::ResourceRewarder;

class RewardTest : public LevelTest {};

TEST_F(RewardTest, LevelAndIndividualRewardsFromTheCheapestPrice) {
    GameContent& content = CreateGameContent();
    // The calculator's own default, whatever the content authors.
    content.rewardCalculator->m_PriceOffset = 5;
    QuadraticFormula* prices[] = {dynamic_cast<QuadraticFormula*>(content.attackPrice->Formula()),
                                  dynamic_cast<QuadraticFormula*>(content.healthPrice->Formula()),
                                  dynamic_cast<QuadraticFormula*>(content.abilityPrice->Formula())};
    struct Case {
        float cheapest;
        int level, individual;
    };
    for (const Case& c :
         {Case{40, 35, 2}, Case{12, 10, 1}, Case{14.2f, 10, 1}, Case{300, 295, 15}}) {
        SCOPED_TRACE(c.cheapest);
        // The cheapest of the three decides; the others cost more.
        for (size_t i = 0; i < 3; ++i) {
            prices[i]->m_Constant = c.cheapest + 7.0f * static_cast<float>((i + 1) % 3);
            prices[i]->m_Exp1Constant = 0;
            prices[i]->m_Exp2Constant = 0;
        }
        EXPECT_EQ(content.rewardCalculator->GetLevelReward(), c.level);
        EXPECT_EQ(content.rewardCalculator->GetIndividualReward(), c.individual);
    }
}

// Each payment adds the reward of the mode through the coins' one-value set, which saves them.
TEST_F(RewardTest, RewarderPaysThroughTheOneValueSet) {
    GameContent& content = CreateGameContent();
    content.coins->OnChangeValue.AddListener(engine::Bind<&RewardTest::CoinsSet>(this));
    auto* rewarder = engine::SceneObject::Create("Rewarder")->AddComponent<ResourceRewarder>();
    rewarder->m_Calculator = content.rewardCalculator;
    rewarder->m_Resource = content.coins;
    const int level = content.rewardCalculator->GetLevelReward();
    const int individual = content.rewardCalculator->GetIndividualReward();
    rewarder->RewardResource();
    rewarder->m_RewardMode = ResourceRewarder::RewardMode::WholeLevel;
    rewarder->RewardResource();
    EXPECT_EQ(coinSets, (std::vector<int>{individual, individual + level}));
    EXPECT_EQ(engine::Preferences::GetInt("coins"), individual + level);
    // Prices grow with the levels; the reward follows the cheapest one.
    content.attackLevel->Upgrade(5);
    content.healthLevel->Upgrade(5);
    content.abilityLevel->Upgrade(5);
    EXPECT_GT(content.rewardCalculator->GetLevelReward(), level);
}

}  // namespace
}  // namespace resource_rewarder_test
