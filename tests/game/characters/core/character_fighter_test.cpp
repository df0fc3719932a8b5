/*
 * Drives a fighter through health, damage, death and attack calls, then compares its state, the
 * logged errors and the journal lines written by its event listeners. Most tests use a fighter
 * that has no character, which is why its deaths are noted as "die null". They often write fields
 * directly to reach a starting state without firing events, then make the call under test. Journal
 * comparisons are exact, so both the order and the number of events matter. The last test instead
 * runs attacks through a full character.
 */
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/exceptions.h"
#include "tests/game/characters/character_test_support.h"

namespace character_fighter_test {

using namespace character_test;
using foundation_test::ActionArgTypes;
using foundation_test::ActionNames;
using foundation_test::PublishedActions;
using Kelm::Framework::GenericEventSystem::BaseEvent;
using Kelm::Framework::GenericEventSystem::EventList;

// A fighter alone (no character), with its events written into the journal.
class FighterTest : public CharacterTest {
  protected:
    void SetUp() override {
        CharacterTest::SetUp();
        m_Alone = engine::SceneObject::Create("Fighter")->AddComponent<CharacterFighter>();
        Listen(m_Alone);
    }
    void Listen(CharacterFighter* fighter) {
        fighter->m_OnSetHealth.AddListener(engine::Bind<&FighterTest::OnSetHealth>(this));
        fighter->m_OnDie.AddListener(engine::Bind<&FighterTest::OnDie>(this));
        fighter->m_OnGetDamage.AddListener(engine::Bind<&FighterTest::OnGetDamage>(this));
    }

  public:
    // These handlers must be public: a test body is a class derived from this one, and C++ does
    // not let a derived class name a protected member as &FighterTest::OnDie, as the last test
    // does.
    void OnSetHealth(float health) { Note("set " + engine::ToText(health)); }
    void OnDie(Character* character) { Note("die " + engine::ToText(character)); }
    void OnGetDamage(float applied, float health) {
        Note("damage " + engine::ToText(applied) + " " + engine::ToText(health));
    }

  protected:
    CharacterFighter* m_Alone = nullptr;
};

// NaN compares false with everything, itself included, so range checks and clamps cannot be relied
// on to stop it; the fighter has to test for it explicitly.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The fields from maximum to defense are the starting state, hit is the argument, and the rest is
// the expected outcome. The events list is the whole journal in firing order, so an extra notice
// fails the case.
struct DamageCase {
    // Becomes part of the generated test name, so it must be unique within the table and hold no
    // spaces or punctuation.
    const char* name;
    float maximum;
    float health;
    bool dead;
    float defense;
    float hit;
    Lines events;
    float healthAfter;
    bool deadAfter;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failure messages
// instead of raw bytes.
void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

class DamageTest : public FighterTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamageTest, AppliesDefenseClampsHealthAndDiesOnce) {
    const DamageCase& c = GetParam();
    // Assigned directly because SetMaxHealth and SetHealth fire the health event, which would add
    // lines to the journal compared below.
    m_Alone->m_MaximumHealth = c.maximum;
    m_Alone->m_Health = c.health;
    m_Alone->m_IsDead = c.dead;
    m_Alone->m_Defense = c.defense;
    m_Alone->GetDamage(c.hit);
    EXPECT_EQ(Journal(), c.events);
    EXPECT_EQ(m_Alone->Health(), c.healthAfter);
    EXPECT_EQ(m_Alone->IsDead(), c.deadAfter);
}

// Applied damage is the hit times (1 - defense / 100), never below zero. Defense 25 turns 40 into
// 30, leaving 70 of 100; defense -50 turns 10 into 15; defense 150 would give -25 from 50, so 0 is
// applied. The damage notice carries the applied amount and not the health lost: a hit of 50 on 10
// health reports 50.
INSTANTIATE_TEST_SUITE_P(
    Hits, DamageTest,
    ::testing::Values(
        DamageCase{
            "DefenseTakesItsShare", 100, 100, false, 25, 40, {"set 70", "damage 30 70"}, 70, false},
        DamageCase{"ZeroHitAppliesNothingButReports",
                   100,
                   100,
                   false,
                   25,
                   0,
                   {"set 100", "damage 0 100"},
                   100,
                   false},
        DamageCase{"NegativeHitAppliesNothing",
                   100,
                   60,
                   false,
                   0,
                   -5,
                   {"set 60", "damage 0 60"},
                   60,
                   false},
        DamageCase{"KillingHitClampsAtZeroAndDiesBeforeTheDamageNotice",
                   100,
                   10,
                   false,
                   0,
                   50,
                   {"set 0", "die null", "damage 50 0"},
                   0,
                   true},
        DamageCase{
            "ExactKill", 100, 30, false, 0, 30, {"set 0", "die null", "damage 30 0"}, 0, true},
        DamageCase{"DeadFighterStillTakesDamageWithoutASecondDeath",
                   100,
                   0,
                   true,
                   0,
                   10,
                   {"set 0", "damage 10 0"},
                   0,
                   true},
        DamageCase{"FullDefenseBlocksEverything",
                   100,
                   80,
                   false,
                   100,
                   50,
                   {"set 80", "damage 0 80"},
                   80,
                   false},
        DamageCase{"DefenseAboveFullNeverHeals",
                   100,
                   80,
                   false,
                   150,
                   50,
                   {"set 80", "damage 0 80"},
                   80,
                   false},
        DamageCase{"NegativeDefenseAddsDamage",
                   100,
                   80,
                   false,
                   -50,
                   10,
                   {"set 65", "damage 15 65"},
                   65,
                   false},
        DamageCase{"NotANumberHitIsIgnored", 100, 80, false, 0, kNaN, {}, 80, false}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST_F(FighterTest, NotANumberIsRefusedWithAnErrorEverywhere) {
    // Differs from the maximum of 100, so a refused call that reset or refilled health would show
    // up.
    m_Alone->m_Health = 40;
    m_Alone->SetHealth(kNaN);
    m_Alone->SetMaxHealth(kNaN);
    m_Alone->SetDefense(kNaN);
    m_Alone->GetDamage(kNaN);
    EXPECT_EQ(m_Alone->Health(), 40);
    EXPECT_EQ(m_Alone->MaxHealth(), 100);
    EXPECT_EQ(m_Alone->Defense(), 0);
    EXPECT_EQ(Journal(), Lines{});
    EXPECT_EQ(Errors(), (Lines{"Fighter (Kelm.Quillmarch.CharacterControlling.CharacterFighter): "
                               "Health is not a number and is ignored.",
                               "Fighter (Kelm.Quillmarch.CharacterControlling.CharacterFighter): "
                               "Maximum health is not a number and is ignored.",
                               "Fighter (Kelm.Quillmarch.CharacterControlling.CharacterFighter): "
                               "Defense is not a number and is ignored.",
                               "Fighter (Kelm.Quillmarch.CharacterControlling.CharacterFighter): "
                               "Damage is not a number and is ignored."}));
}

TEST_F(FighterTest, HealthWritesAreClampedToTheMaximum) {
    m_Alone->SetHealth(250);
    m_Alone->SetHealth(-3);
    EXPECT_EQ(Journal(), (Lines{"set 100", "set 0", "die null"}));
    // The fighter is already dead here: the write still reports health, but no second death
    // follows it.
    m_Alone->SetHealth(0);
    EXPECT_EQ(Journal().back(), "set 0");
}

// Each accepted maximum writes health again, so "set 50" appears twice: once when 80 is cut to 50,
// and once when raising the maximum to 120 leaves health where it was. A maximum of zero is
// accepted, forces health to zero and so kills.
TEST_F(FighterTest, SetMaxHealthKeepsHealthWithinTheNewMaximum) {
    m_Alone->m_Health = 80;
    m_Alone->SetMaxHealth(50);
    EXPECT_EQ(m_Alone->Health(), 50);
    m_Alone->SetMaxHealth(120);
    EXPECT_EQ(m_Alone->Health(), 50);
    EXPECT_EQ(m_Alone->MaxHealth(), 120);
    m_Alone->SetMaxHealth(0);
    EXPECT_TRUE(m_Alone->IsDead());
    EXPECT_EQ(Journal(), (Lines{"set 50", "set 50", "set 0", "die null"}));
}

// Refusal comes before health is written again, so there is one error and no health event.
TEST_F(FighterTest, NegativeMaximumIsRefused) {
    m_Alone->SetMaxHealth(-10);
    EXPECT_EQ(m_Alone->MaxHealth(), 100);
    EXPECT_EQ(Journal(), Lines{});
    EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(FighterTest, ResetRevivesWithOneHealthNoticeAndNoDeath) {
    m_Alone->GetDamage(500);
    // Drops the lines of the killing hit, so that what remains comes from the reset alone.
    Journal().clear();
    m_Alone->ResetValues();
    EXPECT_EQ(Journal(), Lines{"set 100"});
    EXPECT_FALSE(m_Alone->IsDead());
    EXPECT_EQ(m_Alone->Health(), 100);
}

// Death is a state of its own and not derived from health: Die fires the event and leaves health
// at 100.
TEST_F(FighterTest, DieOnlyOnceAndLeavesHealth) {
    m_Alone->Die();
    m_Alone->Die();
    EXPECT_EQ(Journal(), Lines{"die null"});
    EXPECT_EQ(m_Alone->Health(), 100);
}

// With defense 50, half of each hit gets through, so 100 health withstands 100 / 0.5 = 200 raw
// damage. At defense 100 nothing gets through, the divisor is zero, and the result is infinity,
// which callers must be ready for.
TEST_F(FighterTest, Ratios) {
    m_Alone->SetDefense(50);
    EXPECT_EQ(m_Alone->DefenseRatio(), 0.5f);
    EXPECT_EQ(m_Alone->GetDamageRatio(), 0.5f);
    EXPECT_EQ(m_Alone->MaxAbsoluteHealth(), 200);
    m_Alone->SetDefense(100);
    EXPECT_TRUE(std::isinf(m_Alone->MaxAbsoluteHealth()));
}

// Something that is not an attack.
class NotAnAttack : public engine::Behaviour {};

TEST_F(FighterTest, DefaultAttackIsNullWhenUnsetAndAnErrorWhenNotAnAttack) {
    EXPECT_EQ(m_Alone->DefaultAttack(), nullptr);
    // The field accepts this behaviour without complaint; the type is checked only when
    // DefaultAttack reads it, so a wrong assignment surfaces there as an exception.
    m_Alone->m_DefaultAttack = m_Alone->GetSceneObject()->AddComponent<NotAnAttack>();
    EXPECT_THROW(m_Alone->DefaultAttack(), engine::InvalidCastException);
}

TEST_F(FighterTest, QueueingBeforeTheCharacterIsEnabledIsRefused) {
    FrameTask* task = MakeTask("A", 0);
    m_Alone->AttackQueue(task, TaskInterruption::Queue);
    m_Alone->StopAttacks();
    m_Alone->StopCurrentAttack();
    EXPECT_EQ(Journal(), Lines{});
    // Three calls log one error between them, so the other two pass silently.
    EXPECT_EQ(Errors().size(), 1u);
    EXPECT_FALSE(m_Alone->IsAttacking());
}

TEST_F(FighterTest, PublishesItsEventsAndActionsInOrder) {
    std::vector<BaseEvent*> events;
    m_Alone->AddEvents(EventList(events));
    // Compares addresses, so each entry must be the fighter's own event object, in this order.
    EXPECT_EQ(events, (std::vector<BaseEvent*>{&m_Alone->m_OnGetDamage, &m_Alone->m_OnDie,
                                               &m_Alone->m_OnAttackStart, &m_Alone->m_OnAttackDone,
                                               &m_Alone->m_OnSetHealth}));
    auto actions = PublishedActions(*m_Alone);
    EXPECT_EQ(ActionNames(actions), (Lines{"GetDamage", "SetMaxHealth", "SetDefense"}));
    EXPECT_EQ(ActionArgTypes(actions), (Lines{"float", "float", "float"}));
    // Invokes the first action to show that it reaches GetDamage: 100 health minus 30 at zero
    // defense is 70.
    foundation_test::CallAction(actions[0], 30.0f);
    EXPECT_EQ(m_Alone->Health(), 70);
}

TEST_F(FighterTest, AttackDoneFollowsTheCharacterEnable) {
    Character* character = MakeCharacter();
    Frames(1);
    // OnDie is borrowed as the listener for finished attacks, since that event also passes a
    // character. In this test a "die" line therefore means an attack ended, not a death.
    m_Fighter->m_OnAttackDone.AddListener(engine::Bind<&FighterTest::OnDie>(this));
    character->StartAttack(MakeTask("A", 0), TaskInterruption::Queue);
    Frames(5);
    EXPECT_EQ(Only("die "), Lines{"die Hero (Kelm.Quillmarch.CharacterControlling.Character)"});

    // Disabled, the fighter no longer hears its runner; the runner survives re-enable.
    CharacterTaskRunner* runner = m_Fighter->TaskRunner();
    character->SetEnabled(false);
    // Goes straight to the runner, past the disabled character, so the count staying at one shows
    // that the fighter has stopped listening.
    runner->RunTask(MakeTask("B", 0), TaskInterruption::Queue);
    Frames(5);
    EXPECT_EQ(Only("die ").size(), 1u);
    character->SetEnabled(true);
    EXPECT_EQ(m_Fighter->TaskRunner(), runner);
    character->StartAttack(MakeTask("C", 0), TaskInterruption::Queue);
    Frames(5);
    // Two and not three: after re-enabling, the fighter listens once again, without a doubled
    // subscription or a late report for B.
    EXPECT_EQ(Only("die ").size(), 2u);
}

}  // namespace character_fighter_test
