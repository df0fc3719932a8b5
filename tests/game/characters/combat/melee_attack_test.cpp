// The melee attack on a real physics world: its timing, the area search, the hit with its push
// events, and the performance (turn, swing, wait) under the task and the runner.
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "engine/core/data_asset.h"
#include "engine/core/scene_object.h"
#include "engine/core/text.h"
#include "engine/math/maths.h"
#include "engine/physics/physics.h"
#include "game/characters/combat/attack_queuer_task.h"
#include "game/characters/combat/character_pusher.h"
#include "game/characters/combat/melee_attack.h"
#include "tests/game/characters/character_test_support.h"

namespace {

using namespace Kelm::Quillmarch::CharacterControlling;
using character_test::FakeAnimation;
using character_test::FakeMovement;
using character_test::Note;
using engine_test::Journal;
using engine_test::Lines;
using foundation_test::ActionArgTypes;
using foundation_test::ActionNames;
using foundation_test::PublishedActions;
using Kelm::Framework::GenericEventSystem::BaseEvent;
using Kelm::Framework::GenericEventSystem::EventList;

// Tests a melee attack from its timing numbers up to a complete performance, with real colliders
// and a fake movement and animation that write to a journal. MeleeTest builds a hero with the
// attack, and MeleeHitTest adds a fixed cast around it for the damage and push checks. Perform
// gives the attack its owner, turns the hero to the target, plays the swing and waits out the
// duration. The hit is a separate call to ApplayDamage, which needs that owner, so the tests of a
// landed hit perform first. Most checks compare journal lines, so the journal is cleared just
// before the step under test.
constexpr int kCharacterLayer = 9;
constexpr int kOtherLayer = 3;
// Exact in binary, so waits of whole multiples end on a known frame.
constexpr float kFrame = 0.125f;

// Turns on request: at once, or held until the test finishes the turn. Notes turns and pushes
// with the character's name.
class TurningMovement : public FakeMovement {
  public:
    // Set this before Perform; a turn that was not held has already called back by the time
    // RotateToward returns.
    bool holdTurn = false;
    engine::Delegate<void()> pendingTurn;

    // The note is written before the callback runs, so in the journal the turn comes ahead of
    // whatever its end sets off. A held turn keeps only the latest callback.
    void RotateToward(glm::vec3 point, const engine::Delegate<void()>& onRotateDone) override {
        Note(Name() + ".RotateToward " + engine::ToText(point));
        if (holdTurn)
            pendingTurn = onRotateDone;
        else if (onRotateDone)
            onRotateDone();
    }
    void FinishTurn() {
        // The stored callback is emptied before it is called. A second FinishTurn then does
        // nothing, and a callback that asks for a new held turn can store it without having it
        // wiped.
        engine::Delegate<void()> done = std::exchange(pendingTurn, {});
        if (done)
            done();
    }
    void Push(const glm::vec3& force) override { Note(Name() + ".Push " + engine::ToText(force)); }
};

// A clip that does nothing when played. Its duration of 1 s plays no part in the expected attack
// times, which follow from the attack's own base time and speed.
class SwingAnimation : public BaseCharacterAnimation {
  public:
    float Duration() const override { return 1; }
    bool IsLoop() const override { return false; }
    void Initialize() override {}
    void Play(engine::Animator*) override {}
};

class MeleeTest : public character_test::CharacterTest {
  protected:
    // Some tests call this again in their body to get a new cast for each case. Listeners and
    // settings put on the previous attack do not carry over and must be made again after the call.
    void SetUp() override {
        CharacterTest::SetUp();
        m_Heroes = engine::DataAsset::Create<CharacterFaction>("Heroes");
        m_Monsters = engine::DataAsset::Create<CharacterFaction>("Monsters");
        // The hostility is one-way: the heroes list the monsters, which is enough for the hero's
        // searches, and the monsters list nobody.
        m_Heroes->m_Opponents = {m_Monsters};
        m_Swing = engine::DataAsset::Create<SwingAnimation>("Swing");
        m_Hero = MakeFighter("Hero", {0, 0, 0}, m_Heroes);
        // The cast holds because MakeFighter gives each character a TurningMovement.
        m_HeroMovement = static_cast<TurningMovement*>(m_Hero->Movement());
        m_Attack = m_Hero->GetSceneObject()->AddComponent<MeleeAttack>();
        m_Attack->m_Animation = m_Swing;
        // The area takes a bit mask and not a layer number, so layer 9 becomes 1 << 9 = 512.
        m_Attack->m_AttackArea.m_AttackLayer = 1 << kCharacterLayer;
        m_Attack->AddOnStart(engine::Bind<&MeleeTest::NoteStart>(this));
        m_Attack->AddOnComplete(engine::Bind<&MeleeTest::NoteComplete>(this));
        m_Attack->AddOnCancel(engine::Bind<&MeleeTest::NoteCancel>(this));
        Frames(1, kFrame);  // Start: the characters reset their parts
        Journal().clear();
    }

    // A character with a sphere collider of radius 0.5 on its own object.
    Character* MakeFighter(const std::string& name, glm::vec3 position, CharacterFaction* faction,
                           int layer = kCharacterLayer) {
        engine::SceneObject* object = engine::SceneObject::Create(name);
        // Inactive while the parts are added and wired, so the components wake up together with
        // the faction, fighter and movement already in place.
        object->SetActive(false);
        object->SetLayer(layer);
        object->GetTransform()->SetPosition(position);
        auto* character = object->AddComponent<Character>();
        character->m_Faction = faction;
        character->m_Fighter = object->AddComponent<CharacterFighter>();
        character->m_Movement = object->AddComponent<TurningMovement>();
        character->m_CharacterAnimationController = object->AddComponent<FakeAnimation>();
        character->m_Vfx = object->AddComponent<CharacterVFX>();
        object->AddComponent<engine::SphereCollider>();
        object->SetActive(true);
        // The name is captured by value because the listener outlives this call. A blow of 10 on a
        // fresh Boss is noted as "Boss damage 10 health 90".
        character->Fighter()->m_OnGetDamage.AddListener(
            engine::Delegate<void(float, float)>::Callable([name](float damage, float health) {
                Note(fmt::format("{} damage {} health {}", name, engine::ToText(damage),
                                 engine::ToText(health)));
            }));
        return character;
    }

    // A performance whose turn ends at once, so that the attack has its owner.
    void PerformAtOnce() {
        // The turn ends inside this call only while holdTurn is false. The owner is set even when
        // the attack has no target, which lets the search tests use this too.
        m_Attack->Perform(m_Hero);
        ASSERT_EQ(m_Attack->Owner(), m_Hero);
    }

    // Keeps the order in which the set is walked, so tests that compare the text also check the
    // order in which characters were found.
    static std::string Names(const CharacterSet& set) {
        std::string text;
        for (Character* character : set)
            text += (text.empty() ? "" : ", ") + character->Name();
        return text;
    }

    // Writes the push events of the attack into the journal.
    void ListenToPushes() {
        // Listens on the current m_Attack only; after another SetUp it has to be called again.
        m_Attack->OnPushCharacter.AddListener(
            engine::Delegate<void(engine::Transform*, CharacterSet)>::Callable(
                [](engine::Transform* center, const CharacterSet& characters) {
                    Note("push characters from " + center->Name() + ": " + Names(characters));
                }));
        m_Attack->OnPushProp.AddListener(
            engine::Delegate<void(glm::vec3, PushComponentList)>::Callable(
                [](glm::vec3 center, const PushComponentList& props) {
                    Note(fmt::format("push props from {}: {}", engine::ToText(center),
                                     props.size()));
                }));
    }

    void NoteStart() { Note("attack start"); }
    void NoteComplete() {
        // The game time is part of the note, so a test can pin the exact frame on which the attack
        // completed.
        Note(fmt::format("attack complete at {}", engine::ToText(engine::Time::GameTime())));
    }
    void NoteCancel() { Note("attack cancel"); }

    // All of these are replaced by each SetUp. Pointers copied from them before a second call
    // belong to the earlier cast.
    CharacterFaction* m_Heroes = nullptr;
    CharacterFaction* m_Monsters = nullptr;
    SwingAnimation* m_Swing = nullptr;
    Character* m_Hero = nullptr;
    TurningMovement* m_HeroMovement = nullptr;
    MeleeAttack* m_Attack = nullptr;
};

// ---- timing ----

TEST_F(MeleeTest, DurationIsTheBaseTimeOverTheSpeedShare) {
    struct Case {
        float baseTime;
        int speed;
        float expected;
    };
    // The duration is the base time divided by speed / 100. Speed 200 halves 1 s to 0.5 s, speed
    // 50 doubles 2 s to 4 s, and a base time of 0 is valid and gives 0 without an error.
    const Case cases[] = {
        {1, 100, 1}, {1, 200, 0.5f}, {1, 700, 1 / 7.0f}, {1, 20, 5}, {2, 50, 4}, {0, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("time {} speed {}", c.baseTime, c.speed));
        m_Attack->m_BaseAttackTime = c.baseTime;
        m_Attack->m_BaseAttackSpeed = c.speed;
        EXPECT_FLOAT_EQ(m_Attack->AttackDuration(), c.expected);
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(MeleeTest, UnusableTimingDataGivesAFiniteDurationWithAnError) {
    struct Case {
        float baseTime;
        int speed;
        float expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A speed below 1 counts as the authored minimum of 20; a duration that is not a finite,
    // non-negative number as 0.
    const Case cases[] = {
        {1, 0, 5}, {1, -50, 5}, {nan, 100, 0}, {inf, 100, 0}, {-1, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("time {} speed {}", c.baseTime, c.speed));
        // Cleared per case, so the count below proves one error for each bad value and not one for
        // the whole loop.
        m_Log.Clear();
        m_Attack->m_BaseAttackTime = c.baseTime;
        m_Attack->m_BaseAttackSpeed = c.speed;
        // Speeds 0 and -50 are both read as 20, so a base time of 1 gives 1 / 0.2 = 5 s. The rows
        // with a bad base time have a good speed, so each row logs a single error.
        EXPECT_EQ(m_Attack->AttackDuration(), c.expected);
        EXPECT_EQ(Errors().size(), 1u);
    }
}

TEST_F(MeleeTest, SettingADurationStoresTheTruncatedSpeed) {
    struct Case {
        float baseTime;
        float duration;
        int speed;
    };
    // The stored speed is 100 * base time / duration with the fraction cut off, not rounded: 100 /
    // 0.7 = 142.86 becomes 142, and 200 / 3 = 66.67 becomes 66. A duration of 100 s gives exactly
    // 1, the lowest speed accepted.
    const Case cases[] = {
        {1, 0.3f, 333},
        {1, 0.5f, 200},
        {1, 0.7f, 142},
        {2, 3, 66},
        {1, 100, 1},
        // 100 over the float nearest 1/7 is just below 700.
        {1, 1.0f / 7, 699},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("time {} duration {}", c.baseTime, c.duration));
        m_Attack->m_BaseAttackTime = c.baseTime;
        m_Attack->SetAttackDuration(c.duration);
        EXPECT_EQ(m_Attack->m_BaseAttackSpeed, c.speed);
    }
    // The stored speed reads back as a slightly different duration.
    m_Attack->m_BaseAttackTime = 1;
    m_Attack->SetAttackDuration(0.3f);
    // 0.3 s was stored as speed 333, which reads back as 1 / 3.33, about 0.3003 s. Code that sets
    // a duration must not expect to read the same number again.
    EXPECT_FLOAT_EQ(m_Attack->AttackDuration(), 1 / 3.33f);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(MeleeTest, DurationWithoutAUsableSpeedIsRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Not positive; or a speed below 1 or beyond the integer range.
    for (float duration : {0.0f, -0.5f, nan, inf, 1000.0f, 1e-9f}) {
        SCOPED_TRACE(engine::ToText(duration));
        m_Log.Clear();
        // A value none of the durations would produce, put back for each case, so any write by a
        // refused call shows up. With the base time of 1 s, 1000 s would need speed 0.1 and 1e-9 s
        // would need 1e11, more than an int holds.
        m_Attack->m_BaseAttackSpeed = 150;
        m_Attack->SetAttackDuration(duration);
        EXPECT_EQ(m_Attack->m_BaseAttackSpeed, 150);
        EXPECT_EQ(Errors().size(), 1u);
    }
}

// ---- area search ----

TEST_F(MeleeTest, AreaFindsOpponentsInsideTheSphereAndTheCone) {
    // The defaults describe a full circle of radius 3 around an unturned owner who finds the
    // enemy, so a row spells out values only as far as the last one it changes.
    struct Case {
        const char* name;
        glm::vec3 enemy;
        float angle = 360;
        float radius = 3;
        glm::vec3 offset{0.0f};
        float ownerYaw = 0;
        bool found = true;
    };
    // Degrees are measured from +z, the owner's facing at yaw 0, towards +x: at(44, 2) is about
    // (1.39, 0, 1.44).
    auto at = [](float degrees, float distance) {
        float r = glm::radians(degrees);
        return glm::vec3(distance * std::sin(r), 0, distance * std::cos(r));
    };
    // The angle is the whole cone, so 90 reaches 45 degrees to each side and separates 44 from 46.
    // The radius is tested against the collider and not the centre: with a collider radius of 0.5,
    // an enemy at 3.4 begins at 2.9 and is found, while one at 3.6 begins at 3.1 and is missed.
    // Height is ignored by the cone, so an enemy 1.5 up and 1 ahead passes even at 10 degrees.
    const Case cases[] = {
        {"ahead", {0, 0, 2}},
        {"behind, full circle", {0, 0, -2}},
        {"behind, quarter cone", {0, 0, -2}, 90, 3, {}, 0, false},
        {"inside the cone's edge", at(44, 2), 90},
        {"outside the cone's edge", at(46, 2), 90, 3, {}, 0, false},
        {"exactly ahead, no angle", {0, 0, 2}, 0},
        {"slightly aside, no angle", {0.1f, 0, 2}, 0, 3, {}, 0, false},
        {"above, cone is flat", {0, 1.5f, 1}, 10},
        {"touching the sphere", {0, 0, 3.4f}},
        {"beyond the radius", {0, 0, 3.6f}, 360, 3, {}, 0, false},
        {"reached through the offset", {0, 0, 5.5f}, 360, 3, {0, 0, 4}},
        {"moved away by the offset", {0, 0, 2}, 360, 1, {0, 0, -4}, 0, false},
        // 14 degrees from the owner, 90 from the offset centre: the cone starts at the owner.
        {"cone from the owner, not the centre", {1, 0, 4}, 60, 2, {0, 0, 4}},
        {"owner turned right", {2, 0, 0}, 90, 3, {}, 90},
        {"owner turned right, ahead of its old facing", {0, 0, 2}, 90, 3, {}, 90, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Character* enemy = MakeFighter("Enemy", c.enemy, m_Monsters);
        // Set in every case, also to 0, so a turn does not leak into the next row. Yaw 90 makes
        // the owner face +x.
        m_Hero->GetTransform()->SetRotation(engine::Euler(0, c.ownerYaw, 0));
        CharacterAreaEffect area;
        area.m_AttackLayer = 1 << kCharacterLayer;
        area.m_AttackAngle = c.angle;
        area.m_AttackRadius = c.radius;
        area.m_AngleOffset = c.offset;
        CharacterSet found = area.FindCharacters(m_Hero);
        EXPECT_EQ(found.Contains(enemy), c.found);
        // The size is checked as well because the hero's own collider lies inside most of these
        // spheres and must not be counted.
        EXPECT_EQ(found.Size(), c.found ? 1u : 0u);
        // The enemy has to be gone before the next row, or that row would find two. The frame lets
        // the destruction take effect.
        engine::Destroy(enemy->GetSceneObject());
        Frames(1, kFrame);
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(MeleeTest, AreaKeepsOpponentFactionsOnTheLayerTriggersIncludedEachOnce) {
    // Lurker below is a trigger and is still expected, so the search for characters must not
    // depend on this global setting. The search for props does depend on it.
    engine::Physics::SetQueriesHitTriggers(false);
    CharacterFaction* neutral = engine::DataAsset::Create<CharacterFaction>("Neutral");
    // A faction that lists the heroes does not make them list it.
    neutral->m_Opponents = {m_Heroes};
    engine::SceneObject::Create("Wall")->AddComponent<engine::BoxCollider>();
    Character* grunt = MakeFighter("Grunt", {1, 0, 1}, m_Monsters);
    MakeFighter("Ally", {0, 0, 1}, m_Heroes);
    MakeFighter("Bystander", {-1, 0, 1}, neutral);
    MakeFighter("Elsewhere", {0, 0, 2}, m_Monsters, kOtherLayer);
    Character* lurker = MakeFighter("Lurker", {2, 0, 0}, m_Monsters);
    lurker->GetComponent<engine::SphereCollider>()->SetIsTrigger(true);
    Character* bulky = MakeFighter("Bulky", {-2, 0, 0}, m_Monsters);
    // Two colliders on one character: both are hit by the query, but Bulky may appear only once,
    // or a single blow would hurt it twice.
    bulky->GetSceneObject()->AddComponent<engine::BoxCollider>();

    CharacterSet found = m_Attack->m_AttackArea.FindCharacters(m_Hero);
    // Ally shares the hero's faction, Bystander's faction is not on the heroes' list and Elsewhere
    // is on a layer outside the mask; the remaining three come in the order they were made.
    EXPECT_EQ(Names(found), "Grunt, Lurker, Bulky");
    EXPECT_TRUE(found.Contains(grunt));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(MeleeTest, OpponentsLeaveOutTheOwnerEvenWhenItsFactionFightsItself) {
    m_Heroes->m_Opponents = {m_Heroes, m_Monsters};
    MakeFighter("Rival", {0, 0, 1}, m_Heroes);
    // The area itself only compares factions, so a faction at war with itself brings the owner
    // into the result. Taking the owner out is the work of GetOpponents, and without it the hero
    // would hit himself.
    EXPECT_EQ(Names(m_Attack->m_AttackArea.FindCharacters(m_Hero)), "Hero, Rival");
    // GetOpponents takes the centre of its search from the owner, which exists only after a
    // performance.
    PerformAtOnce();
    EXPECT_EQ(Names(m_Attack->GetOpponents()), "Rival");
}

TEST_F(MeleeTest, AreaExaminesAtMostTheCapOfCollidersInCreationOrder) {
    // The owner's collider and the wall come first and count against the cap, although neither
    // is an opponent.
    engine::SceneObject* wall = engine::SceneObject::Create("Wall");
    wall->SetLayer(kCharacterLayer);
    wall->AddComponent<engine::BoxCollider>();
    MakeFighter("First", {0, 0, 1}, m_Monsters);
    MakeFighter("Second", {1, 0, 1}, m_Monsters);
    MakeFighter("Third", {-1, 0, 1}, m_Monsters);
    struct Case {
        int cap;
        const char* names;
        size_t errors;
    };
    // The hero, made in SetUp, and the wall use up the first two places. A cap of 4 therefore
    // leaves room for First and Second, 3 for First alone and 2 for nobody. A cap of 0 is a valid
    // way to find nothing, while a negative one is reported.
    const Case cases[] = {{20, "First, Second, Third", 0},
                          {4, "First, Second", 0},
                          {3, "First", 0},
                          {2, "", 0},
                          {0, "", 0},
                          {-1, "", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cap);
        m_Log.Clear();
        m_Attack->m_AttackArea.m_HitColliderMax = c.cap;
        EXPECT_EQ(Names(m_Attack->m_AttackArea.FindCharacters(m_Hero)), c.names);
        EXPECT_EQ(Errors().size(), c.errors);
    }
}

TEST_F(MeleeTest, OwnerWithoutAFactionFindsNobodyAndSaysSo) {
    MakeFighter("Grunt", {0, 0, 1}, m_Monsters);
    // Without a faction there is no list of opponents to compare with, so the Grunt in reach must
    // not be returned.
    m_Hero->m_Faction = nullptr;
    EXPECT_EQ(m_Attack->m_AttackArea.FindCharacters(m_Hero).Size(), 0u);
    EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(MeleeTest, PropsAreFoundOnEveryLayerInTheConeOncePerCollider) {
    // Makes a prop that is no character: a sphere collider and a PushComponent, without faction or
    // fighter.
    auto prop = [](const std::string& name, glm::vec3 position, int layer) {
        engine::SceneObject* object = engine::SceneObject::Create(name);
        object->SetLayer(layer);
        object->GetTransform()->SetPosition(position);
        object->AddComponent<engine::SphereCollider>();
        return object->AddComponent<PushComponent>();
    };
    PushComponent* crate = prop("Crate", {0, 0, 1}, kOtherLayer);
    PushComponent* barrel = prop("Barrel", {1, 0, 1}, 0);
    // The second collider puts Barrel into the result twice. Unlike characters, props are kept in
    // a list that does not merge repeats.
    barrel->GetSceneObject()->AddComponent<engine::BoxCollider>();
    prop("Behind", {0, 0, -1}, 0);
    PushComponent* ghost = prop("Ghost", {-1, 0, 1}, 0);
    ghost->GetComponent<engine::SphereCollider>()->SetIsTrigger(true);
    engine::SceneObject* rock = engine::SceneObject::Create("Rock");
    rock->GetTransform()->SetPosition({0, 0, 2});
    rock->AddComponent<engine::SphereCollider>();
    // Half a circle leaves out Behind, straight at the owner's back. Rock is in reach but has no
    // PushComponent, so it is no prop.
    m_Attack->m_AttackArea.m_AttackAngle = 180;

    // Triggers follow the global query setting here.
    EXPECT_EQ(m_Attack->GetProps(), (PushComponentList{crate, barrel, barrel, ghost}));
    engine::Physics::SetQueriesHitTriggers(false);
    // With triggers switched off globally Ghost drops out, while Barrel's two solid colliders both
    // still count.
    EXPECT_EQ(m_Attack->m_AttackArea.FindProps(m_Hero), (PushComponentList{crate, barrel, barrel}));
}

// ---- the hit ----

class MeleeHitTest : public MeleeTest {
  protected:
    // The cast is placed for a half-circle in front of the hero: Boss straight ahead, the grunts
    // 45 degrees to either side, Ally among them as a friend who must be spared, and Flanker
    // behind the hero as an enemy out of the cone. Tests rely on these positions for their
    // expected names, healths and push directions.
    void SetUp() override {
        MeleeTest::SetUp();
        m_Attack->m_AttackPower = 10;
        m_Attack->m_AttackSplashRatio = 0.5f;
        m_Attack->m_AttackArea.m_AttackAngle = 180;
        m_Boss = MakeFighter("Boss", {0, 0, 2}, m_Monsters);
        m_Grunt1 = MakeFighter("Grunt1", {1, 0, 1}, m_Monsters);
        m_Grunt2 = MakeFighter("Grunt2", {-1, 0, 1}, m_Monsters);
        m_Ally = MakeFighter("Ally", {0, 0, 1.5f}, m_Heroes);
        m_Flanker = MakeFighter("Flanker", {0, 0, -2}, m_Monsters);
        m_Attack->SetTarget(m_Boss);
        // Lets the new fighters run their start before a test touches their health, and the clear
        // after it drops what that wrote.
        Frames(1, kFrame);
        Journal().clear();
    }
    // The order is fixed and the expected vectors depend on it. It reads plain pointers, so it
    // must not be called once a member of the cast has been destroyed.
    std::vector<float> Healths() const {
        std::vector<float> out;
        for (Character* c : {m_Boss, m_Grunt1, m_Grunt2, m_Ally, m_Flanker, m_Hero})
            out.push_back(c->Fighter()->Health());
        return out;
    }

    Character* m_Boss = nullptr;
    Character* m_Grunt1 = nullptr;
    Character* m_Grunt2 = nullptr;
    Character* m_Ally = nullptr;
    Character* m_Flanker = nullptr;
};

TEST_F(MeleeHitTest, TargetTakesFullPowerThenPushesThenOthersTakeTheSplash) {
    ListenToPushes();
    PerformAtOnce();
    Journal().clear();
    m_Attack->ApplayDamage();
    // The splash is 10 * 0.5 = 5. The push events come between the target's damage and the splash,
    // and they carry the target as well as the others, so a listener runs while the grunts are
    // still unhurt.
    EXPECT_EQ(Journal(), (Lines{
                             "Boss damage 10 health 90",
                             "push characters from Hero: Boss, Grunt1, Grunt2",
                             "push props from (0.00, 0.00, 0.00): 0",
                             "Grunt1 damage 5 health 95",
                             "Grunt2 damage 5 health 95",
                         }));
    EXPECT_EQ(Healths(), (std::vector<float>{90, 95, 95, 100, 100, 100}));
    // Every call searches anew.
    m_Attack->ApplayDamage();
    // The same blow lands again in full: Boss goes from 90 to 80 and the grunts from 95 to 90.
    // Nothing in one performance limits how often it can hit, so an animation with two impact
    // events deals its damage twice.
    EXPECT_EQ(Healths(), (std::vector<float>{80, 90, 90, 100, 100, 100}));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(MeleeHitTest, WhoTakesWhatDependsOnTheTargetAndWhoIsAlive) {
    enum class Setup {
        TargetOutside,
        NoTargetNeeded,
        GruntDead,
        TargetDead,
        TargetKilled,
        TargetDestroyed
    };
    struct Case {
        const char* name;
        Setup setup;
        // The row with the destroyed target has only five entries, because a character that is
        // gone is skipped and not counted as 0.
        std::vector<float> healths;  // Boss, Grunt1, Grunt2, Ally, Flanker, Hero
        const char* pushed;
    };
    // Die leaves the health as it is, so 100 for a dead fighter means the blow took nothing from
    // it. Being dead keeps a character from the damage but not from the push.
    const Case cases[] = {
        {"target outside the area",
         Setup::TargetOutside,
         {100, 95, 95, 100, 100, 100},
         "Grunt1, Grunt2"},
        // The target is in the area but only an aim: it takes nothing at all.
        {"target not needed",
         Setup::NoTargetNeeded,
         {100, 95, 95, 100, 100, 100},
         "Boss, Grunt1, Grunt2"},
        {"dead opponent is pushed, not hurt",
         Setup::GruntDead,
         {90, 100, 95, 100, 100, 100},
         "Boss, Grunt1, Grunt2"},
        {"dead target is pushed, not hurt",
         Setup::TargetDead,
         {100, 95, 95, 100, 100, 100},
         "Boss, Grunt1, Grunt2"},
        {"target killed by the hit is pushed",
         Setup::TargetKilled,
         {0, 95, 95, 100, 100, 100},
         "Boss, Grunt1, Grunt2"},
        {"destroyed target is never read",
         Setup::TargetDestroyed,
         {95, 95, 100, 100, 100},
         "Grunt1, Grunt2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();  // a fresh engine and cast per case
        // The listeners must follow SetUp, since the attack they belong to was just created.
        ListenToPushes();
        switch (c.setup) {
            case Setup::TargetOutside:
                m_Boss->GetTransform()->SetPosition({0, 0, 10});
                break;
            case Setup::NoTargetNeeded:
                m_Attack->m_NeedTargetEnemy = false;
                break;
            case Setup::GruntDead:
                m_Grunt1->Fighter()->Die();
                break;
            case Setup::TargetDead:
                m_Boss->Fighter()->Die();
                break;
            case Setup::TargetKilled:
                // Less than the attack power of 10, so the blow kills; the expected 0 shows that
                // health stops there and does not become -6.
                m_Boss->Fighter()->SetHealth(4);
                break;
            case Setup::TargetDestroyed:
                break;
        }
        // Handles, taken while the whole cast is alive, can later tell that a member is gone; the
        // plain member pointers cannot.
        std::vector<engine::Ref<Character>> cast{m_Boss, m_Grunt1,  m_Grunt2,
                                                 m_Ally, m_Flanker, m_Hero};
        PerformAtOnce();
        if (c.setup == Setup::TargetDestroyed) {
            // Destroyed only after Perform, so the attack had a living target and must notice its
            // loss by itself. Target() then reads as null, and the grunts are still hit with the
            // splash.
            engine::Destroy(m_Boss->GetSceneObject());
            Frames(1, kFrame);
            EXPECT_EQ(m_Attack->Target(), nullptr);
        }
        Journal().clear();
        m_Attack->ApplayDamage();
        std::vector<float> healths;
        // By handle: the destroyed boss's memory is gone.
        for (engine::Ref<Character> ch : cast) {
            // False for the destroyed boss, which shortens the list by one.
            if (ch)
                healths.push_back(ch->Fighter()->Health());
        }
        EXPECT_EQ(healths, c.healths);
        EXPECT_EQ(Only("push characters"),
                  (Lines{std::string("push characters from Hero: ") + c.pushed}));
        EXPECT_TRUE(Errors().empty());
    }
}

TEST_F(MeleeHitTest, HitWithoutAnOwnerIsRefused) {
    ListenToPushes();
    // Never performed.
    m_Attack->ApplayDamage();
    EXPECT_EQ(m_Attack->GetOpponents().Size(), 0u);
    // One error from each of the two calls above; neither goes on to search.
    EXPECT_EQ(Errors().size(), 2u);
    // The owner of the last performance was destroyed; the attack lives on elsewhere.
    MeleeAttack* loose = engine::SceneObject::Create("Loose")->AddComponent<MeleeAttack>();
    // Without the need for a target, the missing owner is the only thing left to stop this attack.
    loose->m_NeedTargetEnemy = false;
    Character* doomed = MakeFighter("Doomed", {0, 0, 0}, m_Heroes);
    loose->Perform(doomed);
    engine::Destroy(doomed->GetSceneObject());
    Frames(1, kFrame);
    // Drops whatever the performance and the destruction logged, so the one error counted below
    // comes from the hit.
    m_Log.Clear();
    loose->ApplayDamage();
    EXPECT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Healths(), (std::vector<float>{100, 100, 100, 100, 100, 100}));
    EXPECT_TRUE(Only("push").empty());
}

TEST_F(MeleeHitTest, PushEventsWiredToAPusherKnockTheOpponentsBack) {
    auto* pusher = m_Hero->GetSceneObject()->AddComponent<CharacterPusher>();
    m_Attack->OnPushCharacter.AddListener(engine::Bind<&CharacterPusher::PushCharacters>(pusher));
    m_Attack->OnPushProp.AddListener(engine::Bind<&CharacterPusher::PushProps>(pusher));
    engine::SceneObject* crate = engine::SceneObject::Create("Crate");
    // Clear of every character's collider, inside the front half.
    crate->GetTransform()->SetPosition({2.5f, 0, 0.5f});
    crate->AddComponent<engine::SphereCollider>();
    auto* body = crate->AddComponent<engine::Rigidbody>();
    // The body lives through a frame before the blow. With gravity on it would already be falling,
    // and the check that its velocity has no y part would fail.
    body->SetUseGravity(false);
    crate->AddComponent<PushComponent>()->m_RigidBody = body;
    Frames(1, kFrame);
    PerformAtOnce();
    Journal().clear();
    m_Attack->ApplayDamage();
    // The boss is straight ahead: full force; the grunts at 45 degrees get the splash share.
    EXPECT_EQ(Only("Boss.Push"), (Lines{"Boss.Push (0.00, 0.00, 70.00)"}));
    // Half of 70 is 35, and at 45 degrees that splits into 35 * 0.7071 = 24.75 on each axis.
    // Grunt2 is the mirror image, with x negative.
    EXPECT_EQ(Only("Grunt1.Push"), (Lines{"Grunt1.Push (24.75, 0.00, 24.75)"}));
    EXPECT_EQ(Only("Grunt2.Push"), (Lines{"Grunt2.Push (-24.75, 0.00, 24.75)"}));
    EXPECT_TRUE(Only("Ally").empty());
    glm::vec3 velocity = body->Velocity();
    // The prop is thrown straight away from the hero: it stands at (2.5, 0, 0.5), so x is 2.5 /
    // 0.5 = 5 times z, at a speed of 10.
    EXPECT_NEAR(glm::length(velocity), 10.0f, 1e-3f);
    EXPECT_NEAR(velocity.x / velocity.z, 5.0f, 1e-3f);
    EXPECT_EQ(velocity.y, 0.0f);
}

// ---- the performance ----

TEST_F(MeleeTest, PerformanceTurnsThenSwingsThenLastsTheDuration) {
    m_Attack->SetTarget(MakeFighter("Boss", {3, 0, 4}, m_Monsters));
    m_Attack->m_BaseAttackSpeed = 200;  // 0.5 s
    // Holding the turn splits the performance in two, so the test can show that neither the swing
    // nor the wait begins before the hero faces the target.
    m_HeroMovement->holdTurn = true;
    Journal().clear();
    m_Attack->Perform(m_Hero);
    EXPECT_EQ(Journal(), (Lines{"attack start", "Hero.RotateToward (3.00, 0.00, 4.00)"}));
    Frames(3, kFrame);
    EXPECT_TRUE(m_Attack->IsRunning());
    EXPECT_FALSE(m_Attack->IsRotatedToCharacter());
    Journal().clear();
    // Taken before the turn is finished, as the base for the expected time of completion.
    float turned = engine::Time::GameTime();
    m_HeroMovement->FinishTurn();
    // No frame has passed since FinishTurn, so the swing is played from within the turn's callback
    // and not by the process on its next step.
    EXPECT_EQ(Journal(),
              (Lines{"animation.Play Swing (" + engine::TypeOf<SwingAnimation>().full_name + ")"}));
    EXPECT_TRUE(m_Attack->IsRotatedToCharacter());
    // The process sees the turn on the next frame and waits 0.5 s from there.
    Frames(4, kFrame);
    // One frame to notice the turn plus 0.5 / 0.125 = 4 frames of waiting makes five, so after
    // four the attack must still run.
    EXPECT_TRUE(m_Attack->IsRunning());
    Frames(1, kFrame);
    EXPECT_FALSE(m_Attack->IsRunning());
    EXPECT_TRUE(m_Attack->IsCompleted());
    // Five frames after the turn, which is 0.625 s and not the bare 0.5 s.
    EXPECT_EQ(Only("attack complete"),
              (Lines{"attack complete at " + engine::ToText(turned + 5 * kFrame)}));
    EXPECT_FALSE(m_Attack->IsAttacking());
}

TEST_F(MeleeTest, AttackWithoutATargetNeedSwingsAtOnce) {
    m_Attack->m_NeedTargetEnemy = false;
    m_Attack->m_BaseAttackTime = 0.25f;
    m_Attack->Perform(m_Hero);
    // There is no RotateToward line: an attack that needs no target plays its swing within Perform
    // itself.
    EXPECT_EQ(Journal(),
              (Lines{"attack start",
                     "animation.Play Swing (" + engine::TypeOf<SwingAnimation>().full_name + ")"}));
    // The wait of 0.25 s is two frames of 0.125 s, so three are enough; the count below shows that
    // the extra frame does not complete it again.
    Frames(3, kFrame);
    EXPECT_TRUE(m_Attack->IsCompleted());
    EXPECT_EQ(Only("attack complete").size(), 1u);
}

// In each of these setups the turn never starts, so nothing would ever end the performance.
// Whoever started the attack has to cancel it.
TEST_F(MeleeTest, AttackThatCannotSwingRunsUntilCancelled) {
    enum class Setup { NoTarget, DestroyedTarget, DeadOwner, DeadOwnerNoTargetNeeded };
    for (Setup setup : {Setup::NoTarget, Setup::DestroyedTarget, Setup::DeadOwner,
                        Setup::DeadOwnerNoTargetNeeded}) {
        SCOPED_TRACE(static_cast<int>(setup));
        SetUp();  // a fresh engine and cast per case
        Character* boss = MakeFighter("Boss", {0, 0, 2}, m_Monsters);
        if (setup != Setup::NoTarget)
            m_Attack->SetTarget(boss);
        if (setup == Setup::DestroyedTarget)
            engine::Destroy(boss->GetSceneObject());
        if (setup == Setup::DeadOwner || setup == Setup::DeadOwnerNoTargetNeeded)
            m_Hero->Fighter()->Die();
        if (setup == Setup::DeadOwnerNoTargetNeeded)
            m_Attack->m_NeedTargetEnemy = false;
        Frames(1, kFrame);
        Journal().clear();
        m_Attack->Perform(m_Hero);
        // 40 frames are 5 s, five times the attack's normal duration, so a wait that had begun by
        // mistake would have finished.
        Frames(40, kFrame);
        EXPECT_TRUE(m_Attack->IsRunning());
        EXPECT_FALSE(m_Attack->IsRotatedToCharacter());
        m_Attack->Cancel();
        EXPECT_TRUE(m_Attack->IsCanceled());
        // Neither a turn nor a swing appears between start and cancel, and no error is logged:
        // being unable to swing is treated as a normal state.
        EXPECT_EQ(Journal(), (Lines{"attack start", "attack cancel"}));
        EXPECT_TRUE(Errors().empty());
    }
}

TEST_F(MeleeTest, TurnEndingAfterTheCancelDoesNotSwing) {
    Character* boss = MakeFighter("Boss", {0, 0, 2}, m_Monsters);
    m_Attack->SetTarget(boss);
    m_HeroMovement->holdTurn = true;
    m_Attack->Perform(m_Hero);
    Frames(1, kFrame);
    m_Attack->Cancel();
    // The movement does not know of the cancel and still calls back. The attack has to ignore this
    // late call, or a cancelled attack would play its swing and count as turned.
    m_HeroMovement->FinishTurn();
    Frames(2, kFrame);
    EXPECT_TRUE(Only("animation.Play").empty());
    EXPECT_FALSE(m_Attack->IsRotatedToCharacter());
    EXPECT_TRUE(m_Attack->IsCanceled());
}

TEST_F(MeleeTest, UnusableTimingsNeverHangTheAttack) {
    m_Attack->m_NeedTargetEnemy = false;
    struct Case {
        float baseTime;
        int speed;
        // The exact frame, not just an upper limit, as the attack is checked to be running one
        // frame earlier.
        int frames;  // frames after the perform by which it has completed
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // An unusable base time counts as 0 s but still takes one frame. 1 / 7 s is 0.143 s, a little
    // over one frame of 0.125 s, so it ends on the second. Speed 0 is read as 20, and 0.25 / 0.2 =
    // 1.25 s is exactly ten frames.
    const Case cases[] = {{0, 100, 1}, {nan, 100, 1}, {1, 700, 2}, {0.25f, 0, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("time {} speed {}", c.baseTime, c.speed));
        m_Attack->m_BaseAttackTime = c.baseTime;
        m_Attack->m_BaseAttackSpeed = c.speed;
        // The same attack is performed again in each round, so this also shows that a completed
        // one can be restarted with new timings.
        m_Attack->Perform(m_Hero);
        Frames(c.frames - 1, kFrame);
        EXPECT_TRUE(m_Attack->IsRunning());
        Frames(1, kFrame);
        EXPECT_TRUE(m_Attack->IsCompleted());
    }
}

TEST_F(MeleeTest, DefaultAttackRunsThroughTheOwnersQueue) {
    Character* boss = MakeFighter("Boss", {0, 0, 2}, m_Monsters);
    m_Attack->SetTarget(boss);
    m_Attack->m_BaseAttackTime = 0.25f;
    m_Hero->Fighter()->m_DefaultAttack = m_Attack;
    ITargeteeAttack* attack = m_Hero->Fighter()->DefaultAttack();
    // The attack has several base classes, so its address may differ between them; the cast makes
    // both sides the same type before they are compared.
    ASSERT_EQ(attack, static_cast<ITargeteeAttack*>(m_Attack));
    EXPECT_EQ(attack->Target(), boss);
    // Reached as a plain task (the order task casts so) and as an attack.
    engine::Object* object = m_Attack;
    // Starts from the engine's base type, where only a dynamic cast can find the way across to the
    // task interface. Both routes must lead to the same task.
    EXPECT_EQ(dynamic_cast<ICharacterTask*>(object), static_cast<ICharacterTask*>(attack));
    EXPECT_NE(dynamic_cast<ICharacterAttack*>(object), nullptr);

    // Unlike the other tests, nothing calls Perform here: the hero's own queue has to start the
    // attack and let go of it once it completes.
    m_Hero->StartAttack(attack, TaskInterruption::Queue);
    EXPECT_TRUE(m_Hero->Fighter()->IsAttacking());
    // Five frames are 0.625 s, more than twice the 0.25 s of the attack, which leaves room for the
    // queue's own steps.
    Frames(5, kFrame);
    EXPECT_FALSE(m_Hero->Fighter()->IsAttacking());
    EXPECT_EQ(Only("attack complete").size(), 1u);
}

TEST_F(MeleeTest, PublishesItsEventsAndActionsInOrder) {
    std::vector<BaseEvent*> events;
    m_Attack->AddEvents(EventList(events));
    // Compares addresses in order, so an event added, dropped or moved in the attack fails here
    // and this list must be changed with it.
    EXPECT_EQ(events,
              (std::vector<BaseEvent*>{&m_Attack->m_OnTaskStart, &m_Attack->m_OnTaskComplete,
                                       &m_Attack->m_OnTaskCancel, &m_Attack->m_OnTaskEnd,
                                       &m_Attack->OnPushCharacter, &m_Attack->OnPushProp}));
    auto actions = PublishedActions(*m_Attack);
    EXPECT_EQ(ActionNames(actions), (Lines{"ApplayDamage", "SetAttackPower", "SetAttackDuration"}));
    EXPECT_EQ(ActionArgTypes(actions), (Lines{"", "float", "float"}));
    // Calls the actions through their published form, as a wired event would, so the arguments
    // travel the same way. A duration of 0.5 s on the base time of 1 s is stored as speed 200.
    foundation_test::CallAction(actions[1], 7.5f);
    EXPECT_EQ(m_Attack->AttackPower(), 7.5f);
    foundation_test::CallAction(actions[2], 0.5f);
    EXPECT_EQ(m_Attack->m_BaseAttackSpeed, 200);
}

// Enemies are spawned as copies of a template character.
TEST_F(MeleeTest, CopyKeepsTheAuthoredAttackAndStartsIdle) {
    Character* boss = MakeFighter("Boss", {0, 0, 2}, m_Monsters);
    m_Attack->m_AttackPower = 12;
    m_Attack->m_AttackArea.m_AttackRadius = 5;
    m_Attack->SetTarget(boss);
    // The copy is taken in the middle of a performance, when target, owner and running state are
    // all set, so the checks below show that none of them is carried over.
    m_Attack->Perform(m_Hero);
    engine::SceneObject* copy = engine::Instantiate(m_Hero->GetSceneObject());
    auto* attack = copy->GetComponent<MeleeAttack>();
    ASSERT_NE(attack, nullptr);
    EXPECT_EQ(attack->m_AttackPower, 12);
    EXPECT_EQ(attack->m_AttackArea.m_AttackRadius, 5);
    // The copy refers to the same animation asset as the original; the asset itself is not
    // duplicated.
    EXPECT_EQ(attack->m_Animation.Get(), m_Swing);
    EXPECT_EQ(attack->Target(), nullptr);
    EXPECT_EQ(attack->Owner(), nullptr);
    EXPECT_FALSE(attack->IsAttacking());
    EXPECT_FALSE(attack->IsRunning());
}

}  // namespace
