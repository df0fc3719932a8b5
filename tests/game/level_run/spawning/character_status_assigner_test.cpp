// The encounter scaling: the desired player kills the toughest enemy exactly the authored offset
// sooner than the group kills the desired player, at every level number; the template's
// proportions are kept; a quadratic without a usable root leaves the enemies as they are.
#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "game/content/fight_world.h"
#include "game/level_run/spawning/character_status_assigner.h"
#include "tests/game/content/level_content_test_support.h"

namespace character_status_assigner_test {
namespace {

using namespace level_content_test;
using Kelm::Quillmarch::CharacterSpawning::CharacterStatusAssigner;

class ScalingTest : public LevelTest {
  protected:
    void SetUp() override {
        LevelTest::SetUp();
        content = &CreateGameContent();
        engine::SceneObject* object = engine::SceneObject::Create("Player");
        object->SetActive(false);
        player = BuildFighter(object, content->kit, content->kit.players, {});
        auto* link = object->AddComponent<CharacterLink>();
        link->m_Character = player;
        link->m_CharacterAsset = content->playerCharacter;
        object->SetActive(true);
        assigner = content->statusAssigner;
    }
    Character* Enemy(const Character* original) {
        Character* enemy = engine::Instantiate(original);
        enemy->ResetValues();
        return enemy;
    }
    static float Power(const Character* c) { return c->Fighter()->DefaultAttack()->AttackPower(); }
    static float Dps(const Character* c) {
        auto* attack = c->Fighter()->DefaultAttack();
        return attack->AttackPower() / attack->AttackDuration();
    }
    void SetLevelNumber(int number) {
        content->infiniteLevels->m_InfiniteLevelIndex.SetValue(number - 1);
    }

    GameContent* content = nullptr;
    Character* player = nullptr;
    CharacterStatusAssigner* assigner = nullptr;
};

// For several level numbers: the desired levels, and the margin between the two kill times
// computed from the scaled stats themselves.
TEST_F(ScalingTest, TheDesiredPlayerWinsByTheOffsetAtEveryLevel) {
    struct Case {
        int levelNumber;
        int attack, health, ability;  // the desired levels (sum = number + 2)
    };
    for (const Case& c : {Case{1, 1, 1, 1}, Case{2, 2, 1, 1}, Case{3, 2, 2, 1}, Case{7, 3, 3, 3},
                          Case{20, 8, 7, 7}}) {
        SCOPED_TRACE(c.levelNumber);
        SetLevelNumber(c.levelNumber);
        const auto levels = CharacterStatusAssigner::SplitLevels(assigner->DesiredLevelSum());
        EXPECT_EQ(levels.attack, c.attack);
        EXPECT_EQ(levels.health, c.health);
        EXPECT_EQ(levels.ability, c.ability);
        Character* brute = Enemy(content->bruteTemplate);
        Character* grunt = Enemy(content->gruntTemplate);
        const float healthToPower = brute->Fighter()->MaxHealth() / Power(brute);
        const float powerRatio = Power(grunt) / Power(brute);
        const float bruteHealth = brute->Fighter()->Health();
        assigner->AssignStatus({grunt, brute});
        const auto desired = assigner->GetDesiredPlayer();
        // The player's first target that matters: the enemy with the most absolute health.
        const float toughest =
            std::max(grunt->Fighter()->MaxAbsoluteHealth(), brute->Fighter()->MaxAbsoluteHealth());
        const float killToughest = toughest / desired.dps;
        const float killPlayer = desired.hp / (Dps(grunt) + Dps(brute));
        EXPECT_NEAR(killPlayer - killToughest, assigner->m_DesiredTimeOffset, 1e-3f);
        EXPECT_NEAR(brute->Fighter()->MaxHealth() / Power(brute), healthToPower, 1e-3f);
        EXPECT_NEAR(Power(grunt) / Power(brute), powerRatio, 1e-5f);
        EXPECT_EQ(brute->Fighter()->Health(), std::min(bruteHealth, brute->Fighter()->MaxHealth()))
            << "the health is only clamped into the new maximum";
    }
}

// The worked example: health 100, power 10, 1 s swings, no defense, against a desired player of
// hp 300 and dps 20 with an offset of 3 gives power 21.678 and maximum health 216.78.
TEST_F(ScalingTest, WorkedExample) {
    // Desired hp 300: health formula 300 at any level; dps 20: attack 20, no ability.
    auto* health =
        dynamic_cast<Kelm::Framework::Formulation::LinearFormula*>(content->healthStat->Formula());
    auto* attack =
        dynamic_cast<Kelm::Framework::Formulation::LinearFormula*>(content->attackStat->Formula());
    health->m_Offset = 300;
    health->m_Slope = 0;
    attack->m_Offset = 20;
    attack->m_Slope = 0;
    assigner->m_AbilityDamageEffectRatio = 0;
    assigner->m_DesiredTimeOffset = 3;
    Character* enemy = Enemy(content->gruntTemplate);
    enemy->Fighter()->m_MaximumHealth = 100;
    enemy->Fighter()->SetHealth(100);
    enemy->Fighter()->DefaultAttack()->SetAttackPower(10);
    enemy->Fighter()->DefaultAttack()->SetAttackDuration(1);
    assigner->AssignStatus({enemy});
    EXPECT_NEAR(Power(enemy), 21.678f, 1e-3f);
    EXPECT_NEAR(enemy->Fighter()->MaxHealth(), 216.78f, 1e-2f);
    EXPECT_NEAR(enemy->Fighter()->MaxHealth() / 20, 10.84f, 1e-2f);
    EXPECT_NEAR(300 / Power(enemy), 13.84f, 1e-2f);
}

// Checked against a fight actually run: a player with exactly the desired health and damage
// beats the scaled boss, with a little health left at a margin of three seconds.
TEST_F(ScalingTest, ADesiredPlayerBeatsTheScaledBossInARealFight) {
    assigner->m_DesiredTimeOffset = 3;
    SetLevelNumber(4);
    const auto desired = assigner->GetDesiredPlayer();
    FightWorld world;
    FighterSetup setup{.health = desired.hp, .power = desired.dps, .knockBack = false};
    Character* hero = world.AddFighter("Hero", Side::Player, {-3, 0, 0}, setup);
    Character* boss = Enemy(content->bossTemplate);
    boss->GetTransform()->SetPositionAndRotation({3, 0, 0}, engine::LookRotation({-1, 0, 0}));
    boss->m_Faction = world.enemies;
    assigner->AssignStatus({boss});
    world.controller->AddOpponent(boss);
    world.StartFight(kFrame);
    world.RunToEnd(kFrame, 60 * 120);
    ASSERT_TRUE(world.controller->IsFightEnded());
    EXPECT_TRUE(boss->Fighter()->IsDead());
    EXPECT_FALSE(hero->Fighter()->IsDead());
    EXPECT_LT(hero->Fighter()->Health(), desired.hp * 0.5f) << "a close fight, as designed";
}

// No usable root: a desired player without damage, or enemies without power. The error is
// logged and the stats stay; nothing becomes NaN.
TEST_F(ScalingTest, NoUsableRootLeavesTheEnemiesUnscaled) {
    auto* attack =
        dynamic_cast<Kelm::Framework::Formulation::LinearFormula*>(content->attackStat->Formula());
    auto* ability =
        dynamic_cast<Kelm::Framework::Formulation::LinearFormula*>(content->abilityStat->Formula());
    struct Case {
        const char* name;
        float attackOffset, attackSlope, abilityOffset, enemyPower;
    };
    for (const Case& c :
         {Case{"no player damage", 0, 0, 0, 6}, Case{"no enemy power", 10, 3, 5, 0}}) {
        SCOPED_TRACE(c.name);
        attack->m_Offset = c.attackOffset;
        attack->m_Slope = c.attackSlope;
        ability->m_Offset = c.abilityOffset;
        ability->m_Slope = 0;
        Character* enemy = Enemy(content->gruntTemplate);
        enemy->Fighter()->DefaultAttack()->SetAttackPower(c.enemyPower);
        const size_t errors = m_Log.Count(engine::LogLevel::Error);
        assigner->AssignStatus({enemy});
        EXPECT_EQ(m_Log.Count(engine::LogLevel::Error), errors + 1);
        EXPECT_EQ(Power(enemy), c.enemyPower);
        EXPECT_EQ(enemy->Fighter()->MaxHealth(), 60);
        EXPECT_FALSE(std::isnan(enemy->Fighter()->Health()));
    }
}

// Of equal damage the first listed sets the scale, and the order does not change the result.
TEST_F(ScalingTest, OrderOfTheEnemiesDoesNotMatter) {
    SetLevelNumber(5);
    Character* a1 = Enemy(content->gruntTemplate);
    Character* b1 = Enemy(content->bruteTemplate);
    assigner->AssignStatus({a1, b1});
    Character* a2 = Enemy(content->gruntTemplate);
    Character* b2 = Enemy(content->bruteTemplate);
    assigner->AssignStatus({b2, a2});
    EXPECT_FLOAT_EQ(Power(a1), Power(a2));
    EXPECT_FLOAT_EQ(Power(b1), Power(b2));
    EXPECT_FLOAT_EQ(a1->Fighter()->MaxHealth(), a2->Fighter()->MaxHealth());
}

}  // namespace
}  // namespace character_status_assigner_test
