// Whole fights on a floor, with every piece a designer wires: the blow lands when the attack
// clip reaches its impact event, which the forwarder turns into MeleeAttack.ApplayDamage.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/content/fight_world.h"
#include "tests/engine/engine_test_fixture.h"

namespace fight_test {

using engine_test::Journal;
using engine_test::Lines;
using namespace fight_demo;

constexpr float kFrame = 1.0f / 30.0f;
constexpr int kLimit = 30 * 60;  // a minute of play

class FightTest : public engine_test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        m_World = std::make_unique<FightWorld>();
        m_World->win->AddEvent(engine::Bind<&FightTest::NoteWin>(this));
        m_World->lose->AddEvent(engine::Bind<&FightTest::NoteLose>(this));
        m_World->controller->OnEndFight.AddListener(engine::Bind<&FightTest::NoteEnd>(this));
    }
    void TearDown() override {
        m_World.reset();
        EngineTest::TearDown();
    }
    Character* Player(const std::string& name, glm::vec3 at, const FighterSetup& setup = {}) {
        return m_World->AddFighter(name, Side::Player, at, setup);
    }
    Character* Enemy(const std::string& name, glm::vec3 at, const FighterSetup& setup = {}) {
        return m_World->AddFighter(name, Side::Enemy, at, setup);
    }
    // Every damage a character takes, as (applied, health after).
    struct Hits {
        std::vector<float> applied;
        void On(float damage, float /*health*/) { applied.push_back(damage); }
        // The hits that took something (fighters of power 0 still land theirs).
        std::vector<float> Felt() const {
            std::vector<float> felt;
            for (float a : applied)
                if (a > 0)
                    felt.push_back(a);
            return felt;
        }
    };
    void Track(Character* c, Hits& hits) {
        c->Fighter()->m_OnGetDamage.AddListener(engine::Bind<&Hits::On>(&hits));
    }
    Lines Errors() const {
        Lines out;
        for (const auto& entry : m_Log.Entries())
            if (entry.level == engine::LogLevel::Error ||
                entry.level == engine::LogLevel::Exception)
                out.push_back(entry.message);
        return out;
    }

  public:
    void NoteWin() { Journal().push_back("win"); }
    void NoteLose() { Journal().push_back("lose"); }
    void NoteEnd(const CharacterList& winners) {
        m_Survivors = winners;
        Journal().push_back("end " + std::to_string(winners.size()));
    }

  protected:
    std::unique_ptr<FightWorld> m_World;
    CharacterList m_Survivors;
};

// Two against two, face to face: the stronger side wins and the decider says so.
struct DuelCase {
    const char* name;
    FighterSetup players;
    FighterSetup enemies;
    bool playersWin;
};

void PrintTo(const DuelCase& c, std::ostream* os) {
    *os << c.name;
}

class TwoAgainstTwoTest : public FightTest, public ::testing::WithParamInterface<DuelCase> {};

TEST_P(TwoAgainstTwoTest, TheStrongerSideWins) {
    const DuelCase& c = GetParam();
    Player("P0", {-3, 0, -1}, c.players);
    Player("P1", {-3, 0, 1}, c.players);
    Enemy("E0", {3, 0, -1}, c.enemies);
    Enemy("E1", {3, 0, 1}, c.enemies);
    m_World->StartFight(kFrame);
    m_World->RunToEnd(kFrame, kLimit);

    ASSERT_TRUE(m_World->controller->IsFightEnded());
    EXPECT_EQ(Journal(),
              (Lines{"end " + std::to_string(m_Survivors.size()), c.playersWin ? "win" : "lose"}));
    ASSERT_FALSE(m_Survivors.empty());
    CharacterFaction* winners = c.playersWin ? m_World->players : m_World->enemies;
    for (Character* survivor : m_Survivors) {
        EXPECT_EQ(survivor->Faction(), winners) << survivor->Name();
        EXPECT_FALSE(survivor->Fighter()->IsDead()) << survivor->Name();
    }
    for (const engine::Ref<Character>& fighter : m_World->fighters) {
        if (fighter->Faction() != winners) {
            EXPECT_TRUE(fighter->Fighter()->IsDead()) << fighter->Name();
        }
    }
    EXPECT_EQ(Errors(), Lines{});
}

INSTANTIATE_TEST_SUITE_P(
    Setups, TwoAgainstTwoTest,
    ::testing::Values(
        DuelCase{"HarderBlowsWin", {.power = 40}, {.power = 10}, true},
        DuelCase{"HarderEnemyBlowsWin", {.power = 10}, {.power = 40}, false},
        DuelCase{"FasterSwingsWin", {.power = 20, .attackSpeed = 300}, {.power = 20}, true},
        DuelCase{"TougherArmourWins", {.power = 20}, {.defense = 60, .power = 20}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FightTest, ASideWithFullDefenseTakesNothingAndWins) {
    Character* p0 = Player("P0", {-3, 0, -1}, {.defense = 100});
    Character* p1 = Player("P1", {-3, 0, 1}, {.defense = 100});
    Enemy("E0", {3, 0, -1}, {.power = 50});
    Enemy("E1", {3, 0, 1}, {.power = 50});
    Hits hits0, hits1;
    Track(p0, hits0);
    Track(p1, hits1);
    m_World->StartFight(kFrame);
    m_World->RunToEnd(kFrame, kLimit);

    EXPECT_EQ(Journal(), (Lines{"end 2", "win"}));
    EXPECT_FALSE(hits0.applied.empty() && hits1.applied.empty());  // they were hit
    for (const Hits* hits : {&hits0, &hits1})
        for (float applied : hits->applied)
            EXPECT_EQ(applied, 0.0f);
    EXPECT_EQ(p0->Fighter()->Health(), 100.0f);
    EXPECT_EQ(p1->Fighter()->Health(), 100.0f);
}

// Destroyed (not killed) mid-fight, as a kill zone in destroy mode or a level reset would: the
// others stop aiming at it and the fight still ends.
TEST_F(FightTest, AFighterDestroyedMidFightLeavesIt) {
    Player("P0", {-3, 0, -1}, {.power = 20});
    Player("P1", {-3, 0, 1}, {.power = 20});
    Character* gone = Enemy("E0", {3, 0, -1}, {.power = 5});
    Enemy("E1", {3, 0, 1}, {.power = 5});
    m_World->StartFight(kFrame);
    for (int i = 0; i < 45; ++i)  // both sides are at it by now
        engine::PlayerLoop::Step(kFrame);
    ASSERT_FALSE(gone->Fighter()->IsDead());
    engine::Destroy(gone->GetSceneObject());
    m_World->RunToEnd(kFrame, kLimit);

    EXPECT_EQ(Journal(), (Lines{"end 2", "win"}));
    EXPECT_EQ(m_World->controller->Opponents().size(), 0u);
    EXPECT_EQ(Errors(), Lines{});
}

TEST_F(FightTest, BothLastFightersFallInOneExchange) {
    Character* player = Player("P", {-0.6f, 0, 0}, {.health = 10, .power = 10});
    Character* enemy = Enemy("E", {0.6f, 0, 0}, {.health = 10, .power = 10});
    m_World->StartFight(kFrame);
    m_World->RunToEnd(kFrame, kLimit);

    EXPECT_TRUE(player->Fighter()->IsDead());
    EXPECT_TRUE(enemy->Fighter()->IsDead());
    EXPECT_EQ(Journal(), (Lines{"end 0", "lose"}));
}

// One blow of a player on a target with an enemy and an ally close by: the target takes the
// full power and is knocked back, the enemy nearby takes the splash share less its defense, the
// ally nothing.
TEST_F(FightTest, OneBlowDealsDamageSplashDefenseAndPush) {
    // The enemies strike back with nothing and push nobody; they stand where they are.
    const FighterSetup idle{.power = 0, .range = 10, .pushForce = 0};
    Character* player = Player("P", {0, 0, 0}, {.power = 10, .splash = 0.5f, .pushForce = 4});
    Character* ally = Player("Ally", {0, 0, 1.5f}, idle);
    Character* target = Enemy("Target", {1.2f, 0, 0}, idle);
    FighterSetup armoured = idle;
    armoured.defense = 50;
    Character* near = Enemy("Near", {1.2f, 0, 1.5f}, armoured);
    Hits targetHits, nearHits, allyHits;
    Track(target, targetHits);
    Track(near, nearHits);
    Track(ally, allyHits);
    m_World->StartFight(kFrame);

    int frames = 0;
    while (targetHits.Felt().empty() && frames++ < 60)
        engine::PlayerLoop::Step(kFrame);
    ASSERT_EQ(targetHits.Felt(), std::vector<float>{10});
    EXPECT_EQ(nearHits.Felt(), std::vector<float>{2.5f});
    EXPECT_EQ(allyHits.Felt(), std::vector<float>{});
    EXPECT_EQ(player->Fighter()->Health(), 100.0f);

    for (int i = 0; i < 10; ++i)
        engine::PlayerLoop::Step(kFrame);
    glm::vec3 moved = target->GetTransform()->Position() - glm::vec3(1.2f, 0, 0);
    EXPECT_GT(moved.x, 0.1f);  // away from the player, along its blow
    EXPECT_LT(std::abs(moved.z), moved.x);
    EXPECT_EQ(Errors(), Lines{});
}

// The animation part fits the attack clip to the attack's duration through "Attack Speed", so
// the blow lands at the same share of the swing whatever the speed.
struct SpeedCase {
    int attackSpeed;
    float parameter;
    float impactDelay;
};

class AttackSpeedTest : public FightTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(AttackSpeedTest, TheClipIsScaledToTheAttack) {
    const SpeedCase& c = GetParam();
    Character* player = Player("P", {0, 0, 0}, {.attackSpeed = c.attackSpeed, .pushForce = 0});
    Character* dummy = Enemy("Dummy", {1.2f, 0, 0}, {.power = 0, .range = 10, .pushForce = 0});
    Hits hits;
    Track(dummy, hits);
    auto* animator = player->GetSceneObject()->GetComponent<engine::Animator>();
    m_World->StartFight(kFrame);

    float swingStart = -1;
    for (int frame = 0; hits.applied.empty() && frame < 120; ++frame) {
        engine::PlayerLoop::Step(kFrame);
        if (swingStart < 0 && animator->CurrentStateName() == "Attack")
            swingStart = engine::Time::GameTime() - animator->StateTime() / c.parameter;
    }
    ASSERT_FALSE(hits.applied.empty());
    EXPECT_FLOAT_EQ(animator->GetFloat(CharacterAnimationController::AttackSpeedParameter),
                    c.parameter);
    float delay = engine::Time::GameTime() - swingStart;
    EXPECT_NEAR(delay, c.impactDelay, kFrame * 1.01f);
}

INSTANTIATE_TEST_SUITE_P(Speeds, AttackSpeedTest,
                         ::testing::Values(SpeedCase{100, 1, 0.5f}, SpeedCase{200, 2, 0.25f},
                                           SpeedCase{50, 0.5f, 1.0f}),
                         [](const auto& info) {
                             return "Speed" + std::to_string(info.param.attackSpeed);
                         });

// A fighter killed mid-swing: its fall (priority 10) takes the animation slot from the swing
// (priority 1), so the swing never lands.
TEST_F(FightTest, TheFallTakesTheSlotFromASwingUnderWay) {
    Character* player = Player("P", {-0.6f, 0, 0}, {.power = 10, .pushForce = 0});
    Character* enemy =
        Enemy("E", {0.6f, 0, 0}, {.health = 10, .power = 10, .attackSpeed = 50, .pushForce = 0});
    auto* enemyAnimation =
        static_cast<CharacterAnimationController*>(enemy->GetCharacterAnimationController());
    auto* enemyAnimator = enemy->GetSceneObject()->GetComponent<engine::Animator>();
    m_World->StartFight(kFrame);

    bool swungBeforeDeath = false;
    for (int frame = 0; !enemy->Fighter()->IsDead() && frame < 60; ++frame) {
        engine::PlayerLoop::Step(kFrame);
        swungBeforeDeath = swungBeforeDeath || enemyAnimator->CurrentStateName() == "Attack";
    }
    ASSERT_TRUE(enemy->Fighter()->IsDead());
    EXPECT_TRUE(swungBeforeDeath);
    EXPECT_EQ(enemyAnimation->DoingAnimation(), m_World->dieAnimation);
    m_World->RunToEnd(kFrame, kLimit);
    for (int i = 0; i < 60; ++i)
        engine::PlayerLoop::Step(kFrame);
    EXPECT_EQ(enemyAnimator->CurrentStateName(), "Die");
    EXPECT_EQ(player->Fighter()->Health(), 100.0f);
    EXPECT_EQ(Journal(), (Lines{"end 1", "win"}));
}

}  // namespace fight_test
