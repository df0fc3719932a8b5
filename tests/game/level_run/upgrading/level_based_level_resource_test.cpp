// Upgrade levels with their window: the level before the latest upgrade window stays in use
// for a few game levels; the record is stored as JSON under the asset's key.
#include <algorithm>

#include "engine/core/scene_object.h"
#include "game/characters/abilities/ability_rage.h"
#include "tests/game/content/level_content_test_support.h"

namespace level_based_level_resource_test {
namespace {

using namespace level_content_test;
using Kelm::Quillmarch::LevelUpgrading::LevelBasedLevelData;

class UpgradeLevelTest : public LevelTest {};

TEST_F(UpgradeLevelTest, UpgradeWindows) {
    GameContent& content = CreateGameContent();
    auto* level = content.attackLevel;
    // All the numbers below rest on a window of three game levels, so the test stops if the
    // content has another value.
    ASSERT_EQ(level->m_LevelsToUseUpgradedLevel, 3);
    auto at = [&](int index) { content.infiniteLevels->m_InfiniteLevelIndex.SetValue(index); };
    // The fields are the current level, the old level and the game level in which the window
    // began, in the order of the JSON below.
    EXPECT_EQ(level->Record(), (LevelBasedLevelData{1, 1, 0}));
    at(0);
    level->Upgrade();
    EXPECT_EQ(level->Record(), (LevelBasedLevelData{2, 1, 0}));
    // Game level 2 is still inside the window 0 to 2, so the upgrade raises only the current
    // level; the old level and the window's start stay.
    at(2);
    level->Upgrade();
    EXPECT_EQ(level->Record(), (LevelBasedLevelData{3, 1, 0}));
    EXPECT_EQ(level->OldLevel(), 1);
    // 3 - 0 reaches the window's length, so this upgrade opens a new one: level 3 becomes the old
    // level and the window starts at 3.
    at(3);
    level->Upgrade();
    EXPECT_EQ(level->Record(), (LevelBasedLevelData{4, 3, 3}));
    EXPECT_EQ(level->Level(), 4);
    for (int index : {3, 4, 5}) {
        at(index);
        EXPECT_EQ(level->OldLevel(), 3);
        EXPECT_EQ(level->PassedUpgradeGameLevels(), index - 3);
    }
    // 6 - 3 = 3, the window is over and OldLevel() gives the current level, though the record
    // still holds 3.
    at(6);
    EXPECT_EQ(level->OldLevel(), 4);

    EXPECT_EQ(engine::Preferences::GetString("attack-level").find("\"currentlevel\":4"),
              std::string::npos)
        << "upgrades do not save";
    level->Save();
    EXPECT_EQ(engine::Preferences::GetString("attack-level"),
              R"({"currentlevel":4,"oldLevel":3,"upgradeGameLevelIndex":3})");
    level->ResetLevel();
    EXPECT_EQ(level->Record(), (LevelBasedLevelData{1, 1, 0}));
}

TEST_F(UpgradeLevelTest, AnEditedWindowBelowOneBecomesOne) {
    GameContent& content = CreateGameContent();
    // -4 and 0 become 1, while 1 and 5 are kept.
    for (int authored : {-4, 0, 1, 5}) {
        content.healthLevel->m_LevelsToUseUpgradedLevel = authored;
        content.healthLevel->OnValidate();
        EXPECT_EQ(content.healthLevel->m_LevelsToUseUpgradedLevel, std::max(authored, 1));
    }
    // With a window of one the old level is in use only in the game level of the upgrade.
    content.infiniteLevels->m_InfiniteLevelIndex.SetValue(4);
    content.healthLevel->m_LevelsToUseUpgradedLevel = 1;
    // Two upgrades in game level 4 share one window, so the old level stays 1 while the current
    // one goes to 3.
    content.healthLevel->Upgrade();
    content.healthLevel->Upgrade();
    EXPECT_EQ(content.healthLevel->Record(), (LevelBasedLevelData{3, 1, 4}));
    content.infiniteLevels->m_InfiniteLevelIndex.SetValue(5);
    EXPECT_EQ(content.healthLevel->OldLevel(), 3);
}

TEST_F(UpgradeLevelTest, RageFactorFollowsTheAttackFormulaAtLevelOne) {
    GameContent& content = CreateGameContent();
    engine::SceneObject* object = engine::SceneObject::Create("Rage");
    auto* rage = object->AddComponent<Kelm::Quillmarch::AbilityManaging::Abilities::AbilityRage>();
    auto* applier =
        object->AddComponent<Kelm::Quillmarch::LevelUpgrading::Applying::RageLevelApplier>();
    applier->m_AttackLevel = content.attackStat;  // 13 at level 1
    applier->m_RageAbility = rage;
    // The factor is the applied value divided by the attack at level 1: 26 / 13 = 2.
    applier->ApplyLevel(26);
    EXPECT_FLOAT_EQ(rage->m_PowerAbilityFactor, 2);
}

}  // namespace
}  // namespace level_based_level_resource_test
