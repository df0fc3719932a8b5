/*
 * Checks that a rage multiplies the power of its owner's default attack for a set time, and puts
 * it back afterwards. The fixture builds an owner, a journalling attack and a rage with two
 * particles; a test then calls Perform, runs frames of 0.1 s and reads the shared journal. Two
 * clocks run from that call: the task, which lasts as long as the animation, and the rage itself,
 * which lasts m_AbilityTime. Many tests hang on the gap between the two, so the frame counts
 * matter. The journal and the error log keep growing until cleared, so tests that compare whole
 * contents clear them first.
 */
#include "game/characters/abilities/ability_rage.h"

#include <limits>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "engine/animation/animation_clip.h"
#include "engine/core/data_asset.h"
#include "game/characters/animation/character_animation.h"
#include "game/characters/combat/character_attack.h"
#include "game/characters/combat/melee_attack.h"
#include "tests/game/characters/abilities/ability_test_support.h"

namespace ability_rage_test {

using namespace ability_test;
using Kelm::Framework::GenericEventSystem::BaseEvent;
using Kelm::Framework::GenericEventSystem::EventList;
using Kelm::Quillmarch::AbilityManaging::Abilities::AbilityRage;

// A default attack that journals every power it is given.
class PowerAttack : public CharacterAttack, public ITargeteeAttack {
  public:
    // Public, so a test can read it without adding a line to the journal.
    float power = 10;

    float AttackDuration() const override { return 1; }
    float AttackPower() const override { return power; }
    // Both the raise and the restore arrive here, so the "power" lines show how often and in what
    // order the rage wrote to the attack.
    void SetAttackPower(float value) override {
        power = value;
        Note("power " + engine::ToText(value));
    }
    void SetAttackDuration(float) override {}
    Character* Target() const override { return nullptr; }
    void SetTarget(Character*) override {}

  protected:
    engine::Routine PerformProcess(Character*) override { co_return; }
    void DoOnComplete() override {}
    void DoOnCancel() override {}
};

// An attack a fighter accepts that is no CharacterAttack.
class PlainAttack : public IdleAttack {
  public:
    // Both power methods work, so when the rage refuses this attack the type is the reason. A
    // write that slipped through would show up as a "power" line.
    float AttackPower() const override { return 10; }
    void SetAttackPower(float value) override { Note("power " + engine::ToText(value)); }
};

// Keeps the rage on a scene object of its own, apart from the owner, so that a test can destroy
// the owner or deactivate the rage without taking the other along.
class RageTest : public AbilityTest {
  public:
    void NoteStart() { Note("start"); }
    void NoteComplete() { Note("complete"); }
    void NoteCancel() { Note("cancel"); }

  protected:
    void SetUp() override {
        AbilityTest::SetUp();
        m_Owner = MakeCharacter();
        m_Owner->GetTransform()->SetPosition(glm::vec3(3, 0, 4));
        m_Attack = m_Owner->GetSceneObject()->AddComponent<PowerAttack>();
        m_Fighter->m_DefaultAttack = m_Attack;
        Frames(1);

        m_Rage = engine::SceneObject::Create("Rage")->AddComponent<AbilityRage>();
        // Four times the clip's half second, so the end of the task and the end of the rage fall
        // on clearly different frames.
        m_Rage->m_AbilityTime = 2;
        m_Rage->m_PowerAbilityFactor = 2;
        auto* clip = engine::DataAsset::Create<engine::AnimationClip>("Rage clip");
        clip->m_Length = 0.5f;
        m_Animation = engine::DataAsset::Create<CharacterAnimation>("Rage animation");
        m_Animation->m_Clip = clip;
        m_Rage->m_Animation = m_Animation;
        m_Start = MakeParticle("Start particle");
        m_During = MakeParticle("During particle");
        m_Rage->m_StartParticle = m_Start;
        m_Rage->m_DuringParticle = m_During;
        m_Rage->AddOnStart(engine::Bind<&RageTest::NoteStart>(this));
        m_Rage->AddOnComplete(engine::Bind<&RageTest::NoteComplete>(this));
        m_Rage->AddOnCancel(engine::Bind<&RageTest::NoteCancel>(this));
        // Drops whatever the setup itself journalled; tests that compare the whole journal rely on
        // starting from an empty one.
        Journal().clear();
    }
    // An inactive object that journals when it is switched on and off.
    static engine::SceneObject* MakeParticle(const std::string& name) {
        engine::SceneObject* object = engine::SceneObject::Create(name);
        object->SetActive(false);
        // Per-frame lines are turned off because some tests compare the entire journal, where they
        // would drown the switches.
        object->AddComponent<engine_test::Recorder>()->recordFrames = false;
        return object;
    }
    // Picks the switch lines out of the journal in the order they were written, whichever object
    // wrote them.
    static Lines Switches() {
        Lines out;
        for (const std::string& line : Journal())
            if (line.find("OnEnable") != std::string::npos ||
                line.find("OnDisable") != std::string::npos)
                out.push_back(line);
        return out;
    }

    PowerAttack* m_Attack = nullptr;
    AbilityRage* m_Rage = nullptr;
    CharacterAnimation* m_Animation = nullptr;
    engine::SceneObject* m_Start = nullptr;
    engine::SceneObject* m_During = nullptr;
};

TEST_F(RageTest, RaisesThePowerForTheRageTimeWhileTheTaskLastsTheAnimation) {
    m_Rage->Perform(m_Owner);
    EXPECT_EQ(Only("start"), Lines{"start"});
    // The base power of 10 times the factor of 2.
    EXPECT_EQ(Only("power"), Lines{"power 20"});
    EXPECT_EQ(Only("animation.Play"),
              Lines{"animation.Play Rage animation "
                    "(Kelm.Quillmarch.CharacterControlling.CharacterAnimation)"});
    EXPECT_TRUE(m_Rage->m_Enable);
    EXPECT_EQ(Switches(), (Lines{"Start particle.OnEnable", "During particle.OnEnable"}));
    EXPECT_EQ(m_Start->GetTransform()->Position(), glm::vec3(3, 0, 4));
    EXPECT_EQ(m_During->GetTransform()->Position(), glm::vec3(3, 0, 4));

    Frames(6);  // the animation's half second
    EXPECT_EQ(Only("complete"), Lines{"complete"});
    EXPECT_FALSE(m_Rage->IsRunning());
    // The task is over after 0.6 s, yet the rage has 1.4 s left, so the power must still be
    // raised.
    EXPECT_EQ(m_Attack->power, 20);

    Journal().clear();
    Frames(14);  // two seconds since the start
    // Compares everything journalled since the clear, so it pins the order of the ending too: both
    // particles go off before the power returns, and the finished task adds nothing more.
    EXPECT_EQ(Journal(),
              (Lines{"During particle.OnDisable", "Start particle.OnDisable", "power 10"}));
    EXPECT_FALSE(m_Rage->m_Enable);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(RageTest, RaisesAMeleeAttack) {
    auto* melee = m_Owner->GetSceneObject()->AddComponent<MeleeAttack>();
    melee->m_AttackPower = 10;
    // The owner now carries two attacks; the rage must raise the one the fighter names as default.
    m_Fighter->m_DefaultAttack = melee;
    m_Rage->Perform(m_Owner);
    EXPECT_EQ(melee->AttackPower(), 20);
    // One frame more than the 20 that make up two seconds.
    Frames(21);
    EXPECT_EQ(melee->AttackPower(), 10);
}

// The 10 read at the start is written back at the end, so the 15 set at frame 5 is lost. The rage
// neither keeps it nor divides it by the factor, which would give 7.5.
TEST_F(RageTest, RestoresThePowerReadAtTheStartEvenWhenItWasSetMeanwhile) {
    m_Rage->Perform(m_Owner);
    Frames(5);
    m_Attack->SetAttackPower(15);
    Frames(20);
    EXPECT_EQ(Only("power"), (Lines{"power 20", "power 15", "power 10"}));
}

TEST_F(RageTest, CancellingTheTaskEndsTheAnimationWaitButNotTheRage) {
    m_Rage->Perform(m_Owner);
    Frames(1);
    // Cancels the running task; the particles and the raised power belong to the rage's own clock
    // and stay.
    m_Rage->ResetValues();
    EXPECT_EQ(Only("cancel"), Lines{"cancel"});
    EXPECT_FALSE(m_Rage->IsRunning());
    Frames(18);  // 1.9 s
    EXPECT_EQ(m_Attack->power, 20);
    EXPECT_TRUE(m_During->ActiveSelf());
    // Brings the total to 21 frames, just past the two seconds.
    Frames(2);
    EXPECT_EQ(m_Attack->power, 10);
    EXPECT_FALSE(m_During->ActiveSelf());
    EXPECT_TRUE(Only("complete").empty());
}

TEST_F(RageTest, AnotherActivationDuringTheRagePaysButRaisesNothing) {
    FloatResource* energy = MakeEnergy(100);
    Ability* ability = MakeAbility(energy, 30, 0.2f);
    ability->m_CharacterTask = m_Rage;
    ASSERT_TRUE(ability->TryActivate());
    // 0.3 s lies between the cool-down of 0.2 s and the clip's 0.5 s, so the ability is ready
    // again while its task is still running.
    Frames(3);  // the cool-down is over, the task still plays its animation
    ASSERT_TRUE(m_Rage->IsRunning());
    ASSERT_TRUE(ability->TryActivate());  // returns the running performance
    Frames(5);
    ASSERT_FALSE(m_Rage->IsRunning());
    ASSERT_TRUE(ability->TryActivate());  // the rage still holds: ends at once
    EXPECT_TRUE(m_Rage->IsRunning());
    Frames(1);
    EXPECT_FALSE(m_Rage->IsRunning());
    // Three activations at 30 each were paid from 100, including the one that joined the running
    // performance.
    EXPECT_EQ(energy->GetValue(), 10);
    // The second activation joined a running task and so started none; the first and the third
    // did.
    EXPECT_EQ(Only("start"), (Lines{"start", "start"}));
    EXPECT_EQ(Only("animation.Play").size(), 1u);
    EXPECT_EQ(Only("power"), Lines{"power 20"});
    Frames(20);
    EXPECT_EQ(Only("power"), (Lines{"power 20", "power 10"}));
}

TEST_F(RageTest, ADefaultAttackThatCannotBeRaisedIsReportedAndLeavesTheRageUsable) {
    engine::SceneObject* other = engine::SceneObject::Create("Other");
    struct Case {
        engine::Object* attack;
        std::string error;
    };
    // In turn: an attack of the wrong kind, an object that is no attack at all, and no attack. The
    // first two fail with different messages.
    const std::vector<Case> cases = {
        {other->AddComponent<PlainAttack>(),
         "engine.InvalidCastException: The default attack Other "
         "(ability_rage_test.PlainAttack) is not a CharacterAttack."},
        {other->GetTransform(), "engine.InvalidCastException: Other (engine.Transform)"},
        {nullptr, "has no default attack to raise."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        m_Log.Clear();
        Journal().clear();
        m_Fighter->m_DefaultAttack = c.attack;
        m_Rage->Perform(m_Owner);
        ASSERT_EQ(Errors().size(), 1u);
        EXPECT_NE(Errors()[0].find(c.error), std::string::npos) << Errors()[0];
        EXPECT_FALSE(m_Rage->m_Enable);
        EXPECT_TRUE(Switches().empty());
        EXPECT_TRUE(Only("power").empty());
        Frames(6);
        // The failed raise does not stop the task: it still waits out the animation and completes.
        EXPECT_EQ(Only("complete"), Lines{"complete"});
    }
    // A valid attack right after the failures shows that none of them left the rage marked as
    // running.
    m_Fighter->m_DefaultAttack = m_Attack;
    m_Rage->Perform(m_Owner);
    EXPECT_EQ(m_Attack->power, 20);
}

TEST_F(RageTest, WithoutAnOwnerItReportsAndRaisesNothing) {
    m_Rage->Perform(nullptr);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("The rage has no owner and does nothing."), std::string::npos);
    EXPECT_FALSE(m_Rage->m_Enable);
    EXPECT_TRUE(Only("power").empty());
    EXPECT_TRUE(Only("animation.Play").empty());
}

// Zero is accepted silently, while a negative time and NaN are reported. In all three cases the
// power is still raised first and restored one frame later.
TEST_F(RageTest, ARageTimeThatIsNoLengthOfTimeEndsOnTheNextFrame) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float time;
        bool reported;
    };
    for (const Case& c : {Case{0, false}, Case{-1, true}, Case{nan, true}}) {
        SCOPED_TRACE(c.time);
        m_Log.Clear();
        Journal().clear();
        m_Rage->m_AbilityTime = c.time;
        m_Rage->Perform(m_Owner);
        EXPECT_EQ(m_Attack->power, 20);
        Frames(1);
        EXPECT_EQ(m_Attack->power, 10);
        EXPECT_FALSE(m_Rage->m_Enable);
        EXPECT_EQ(Errors().size(), c.reported ? 1u : 0u);
        // Lets the half-second animation finish, so that the next case starts a new performance
        // instead of joining this one.
        Frames(6);
    }
}

TEST_F(RageTest, AnOwnerDestroyedDuringTheRageIsNotTouched) {
    // The attack on the owner goes with it; one on another object gets its power back.
    for (bool apart : {false, true}) {
        SCOPED_TRACE(apart);
        Journal().clear();
        if (apart) {
            // The first pass destroyed the original owner, so a second character is needed; the
            // new owner is then taken from m_Fighter.
            MakeCharacter("Second");
            m_Owner = m_Fighter->GetCharacter();
            m_Attack = engine::SceneObject::Create("Sword")->AddComponent<PowerAttack>();
            m_Fighter->m_DefaultAttack = m_Attack;
            Frames(1);
        }
        m_Rage->Perform(m_Owner);
        Frames(2);
        engine::Destroy(m_Owner->GetSceneObject());
        Frames(20);
        EXPECT_FALSE(m_Rage->m_Enable);
        EXPECT_FALSE(m_During->ActiveSelf());
        EXPECT_FALSE(m_Start->ActiveSelf());
        // An attack destroyed with its owner gets no second write, whereas the sword on its own
        // object survives and goes back to 10.
        EXPECT_EQ(Only("power"), apart ? (Lines{"power 20", "power 10"}) : Lines{"power 20"});
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(RageTest, ARageCutShortByItsObjectGivesThePowerBack) {
    m_Rage->Perform(m_Owner);
    Frames(3);
    Journal().clear();
    m_Rage->GetSceneObject()->SetActive(false);
    // No frame has run since the deactivation, so the clean-up must happen within SetActive
    // itself, in the same order as when the time runs out.
    EXPECT_EQ(Journal(),
              (Lines{"During particle.OnDisable", "Start particle.OnDisable", "power 10"}));
    EXPECT_FALSE(m_Rage->m_Enable);

    m_Rage->GetSceneObject()->SetActive(true);
    m_Rage->Perform(m_Owner);
    // 20 and not 40: the second rage started from the restored 10.
    EXPECT_EQ(m_Attack->power, 20);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(RageTest, WorksWithoutParticlesOrAnimation) {
    m_Rage->m_StartParticle = nullptr;
    m_Rage->m_DuringParticle = nullptr;
    m_Rage->m_Animation = nullptr;
    m_Rage->Perform(m_Owner);
    EXPECT_EQ(Only("animation.Play"), Lines{"animation.Play null"});
    // With no animation to wait for, the task completes after a single frame, while the rage still
    // lasts its full two seconds.
    Frames(1);
    EXPECT_EQ(Only("complete"), Lines{"complete"});
    EXPECT_EQ(m_Attack->power, 20);
    Frames(20);
    EXPECT_EQ(m_Attack->power, 10);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(RageTest, PublishesTheTaskEventsAndSetsFactorAndDurationThroughItsActions) {
    std::vector<BaseEvent*> events;
    m_Rage->AddEvents(EventList(events));
    EXPECT_EQ(events, (std::vector<BaseEvent*>{&m_Rage->m_OnTaskStart, &m_Rage->m_OnTaskComplete,
                                               &m_Rage->m_OnTaskCancel, &m_Rage->m_OnTaskEnd}));
    foundation_test::Actions actions = foundation_test::PublishedActions(*m_Rage);
    ASSERT_EQ(foundation_test::ActionNames(actions),
              (std::vector<std::string>{"SetPowerFactor", "SetDuration"}));
    EXPECT_EQ(foundation_test::ActionArgTypes(actions),
              (std::vector<std::string>{"float", "float"}));
    // Actions are called by position, so the order of names checked above decides which value each
    // one receives.
    foundation_test::CallAction(actions[0], 1.5f);
    foundation_test::CallAction(actions[1], 4.0f);
    EXPECT_EQ(m_Rage->m_PowerAbilityFactor, 1.5f);
    EXPECT_EQ(m_Rage->m_AbilityTime, 4.0f);

    // The fixture has already changed the values on m_Rage, so the defaults are read from a new
    // component.
    auto* fresh = engine::SceneObject::Create("Fresh")->AddComponent<AbilityRage>();
    EXPECT_FALSE(fresh->m_Enable);
    EXPECT_EQ(fresh->m_AbilityTime, 0);
    EXPECT_EQ(fresh->m_PowerAbilityFactor, 0);
}

}  // namespace ability_rage_test
