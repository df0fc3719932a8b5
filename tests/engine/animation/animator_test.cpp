#include "engine/animation/animator.h"

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/core/data_asset.h"
#include "engine/core/scene_object.h"
#include "engine/core/text.h"
#include "tests/engine/engine_test_fixture.h"

namespace engine_test {
namespace {

using engine::AnimationClip;
using engine::AnimationEvents;
using engine::Animator;
using engine::AnimatorCondition;
using engine::AnimatorConditionMode;
using engine::AnimatorController;
using engine::AnimatorParameterType;
using engine::SceneObject;
using engine::Time;

class Tag : public engine::DataAsset {};
class OtherAsset : public engine::DataAsset {};

// Receives clip events and writes "<object>.<receiver> <argument> @<clip time>" into the
// journal; the clip time is the game time times `speed`, the state's playback speed. An optional
// hook runs after the entry.
class Probe : public engine::Behaviour {
  public:
    std::function<void(Probe&)> hook;
    float speed = 1;

    Probe() {
        static const bool registered = [] {
            AnimationEvents::Register<&Probe::Hit>("Hit");
            AnimationEvents::Register<&Probe::Take>("Take");
            AnimationEvents::Register<&Probe::Boom>("Boom");
            return true;
        }();
        (void)registered;
    }

    void Hit() { Note("Hit"); }
    void Take(Tag* tag) { Note("Take " + engine::ToText(static_cast<const engine::Object*>(tag))); }
    void Boom() {
        Note("Boom");
        throw std::runtime_error("receiver broke");
    }

  private:
    void Note(const std::string& what) {
        Journal().push_back(fmt::format("{}.{} @{:.3f}", Name(), what, Time::GameTime() * speed));
        if (hook)
            hook(*this);
    }
};

// Another class with a receiver of the same name: both get the call.
class SecondProbe : public engine::Behaviour {
  public:
    SecondProbe() {
        static const bool registered = (AnimationEvents::Register<&SecondProbe::Hit>("Hit"), true);
        (void)registered;
    }
    void Hit() { Journal().push_back(Name() + ".SecondHit"); }
};

// Notes its Update and LateUpdate, to place the animation update in the frame.
class FrameNoter : public engine::Behaviour {
  public:
    std::function<void()> onUpdate;

  protected:
    void Update() override {
        Journal().push_back("Update");
        if (onUpdate)
            onUpdate();
    }
    void LateUpdate() override { Journal().push_back("LateUpdate"); }
};

class AnimatorTest : public EngineTest {
  protected:
    static AnimationClip* Clip(const std::string& name, float length, bool loop,
                               const std::vector<std::pair<float, std::string>>& events = {}) {
        auto* clip = engine::DataAsset::Create<AnimationClip>(name);
        clip->m_Length = length;
        clip->m_Loop = loop;
        for (const auto& [time, receiver] : events)
            clip->AddEvent(time, receiver);
        return clip;
    }
    // Idle (looping, default) and Attack (one second, hit at 0.5): Attack by the trigger
    // "Attack" from any state, back to Idle at its end; Attack's speed is "Attack Speed".
    AnimatorController* Fighter() {
        auto* controller = engine::DataAsset::Create<AnimatorController>("Fighter");
        controller->AddParameter("Attack", AnimatorParameterType::Trigger);
        controller->AddParameter("Attack Speed", AnimatorParameterType::Float).m_DefaultFloat = 1;
        controller->AddParameter("Speed", AnimatorParameterType::Float);
        controller->AddState("Idle", Clip("IdleClip", 2, true));
        controller->AddState("Attack", Clip("AttackClip", 1, false, {{0.5f, "Hit"}}))
            .m_SpeedParameter = "Attack Speed";
        controller->AddTransition("", "Attack", {{AnimatorConditionMode::If, "Attack", 0}});
        controller->AddTransition("Attack", "Idle").m_AtEnd = true;
        return controller;
    }
    Animator* Animated(AnimatorController* controller, const std::string& name = "Hero") {
        SceneObject* object = SceneObject::Create(name);
        m_Probe = object->AddComponent<Probe>();
        auto* animator = object->AddComponent<Animator>();
        animator->m_Controller = controller;
        return animator;
    }
    // One state playing `clip` at `speed`.
    Animator* Playing(AnimationClip* clip, float speed = 1) {
        auto* controller = engine::DataAsset::Create<AnimatorController>("Single");
        controller->AddState("Only", clip, speed);
        return Animated(controller);
    }
    std::vector<std::string> Messages(engine::LogLevel level) const {
        std::vector<std::string> out;
        for (const auto& entry : m_Log.Entries())
            if (entry.level == level)
                out.push_back(entry.message);
        return out;
    }
    // Journal entries without their times.
    static Lines Names() {
        Lines out;
        for (const std::string& line : Journal())
            out.push_back(line.substr(0, line.find(" @")));
        return out;
    }
    // The clip times written by the receivers.
    static std::vector<float> Times() {
        std::vector<float> out;
        for (const std::string& line : Journal())
            if (auto at = line.find(" @"); at != std::string::npos)
                out.push_back(std::stof(line.substr(at + 2)));
        return out;
    }

    Probe* m_Probe = nullptr;
};

// Events are sent in the first frame whose playback reaches them, once, whatever the frame
// rate and speed; a clip that does not loop sends the rest of its events at once on a long frame.
TEST_F(AnimatorTest, EventsOfAClipAreSentOnceEachInTheFrameThatCrossesThem) {
    struct Case {
        float fps;
        float speed;
    };
    for (const Case c : {Case{10, 1}, Case{30, 1}, Case{60, 1}, Case{240, 1}, Case{10, 3},
                         Case{60, 3}, Case{240, 3}, Case{1, 1}, Case{3, 40}}) {
        SCOPED_TRACE(fmt::format("{} fps, speed {}", c.fps, c.speed));
        engine::ResetEngine();
        Journal().clear();
        Time::SetMaximumDeltaTime(1);
        Animator* animator =
            Playing(Clip("Swing", 1, false, {{0.25f, "Hit"}, {0.5f, "Hit"}, {1, "Hit"}}), c.speed);
        m_Probe->speed = c.speed;
        const float dt = 1 / c.fps;
        Frames(static_cast<int>(std::ceil(2 * c.fps)), dt);

        const std::vector<float> times = Times();
        ASSERT_EQ(times.size(), 3u);
        const float step = dt * c.speed;
        const float marks[] = {0.25f, 0.5f, 1};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_GE(times[i] + 1e-3f, marks[i]);
            EXPECT_LT(times[i], marks[i] + step + 1e-3f);
        }
        EXPECT_FLOAT_EQ(animator->NormalizedTime(), 1);
    }
}

// A looping clip sends its events at each pass; a pass that takes less than a frame still sends
// each event only once in that frame, so a huge speed cannot hold up the frame.
TEST_F(AnimatorTest, LoopingClipSendsEachPassAndAtMostOncePerFrame) {
    struct Case {
        float speed;
        int frames;
        size_t sent;
    };
    for (const Case c : {Case{1, 33, 3}, Case{1, 30, 3}, Case{20, 5, 5}, Case{1e30f, 4, 4}}) {
        SCOPED_TRACE(fmt::format("speed {}", c.speed));
        engine::ResetEngine();
        Journal().clear();
        Animator* animator = Playing(Clip("Walk", 1, true, {{0.5f, "Hit"}}), c.speed);
        Frames(c.frames, 0.1f);
        EXPECT_EQ(Journal().size(), c.sent);
        EXPECT_GE(animator->NormalizedTime(), 1);
    }
}

// An event at 0 is sent as its state starts, also when Play starts the state again; one at the
// end of a looping clip comes before the next pass's start.
TEST_F(AnimatorTest, EventAtTimeZeroIsSentWhenTheStateStarts) {
    Animator* animator = Playing(Clip("Walk", 0.5f, true, {{0, "Take"}, {0.5f, "Hit"}}));
    Frames(1, 0.1f);
    EXPECT_EQ(Names(), (Lines{"Hero.Take null"}));
    Frames(4, 0.1f);
    EXPECT_EQ(Names(), (Lines{"Hero.Take null", "Hero.Hit", "Hero.Take null"}));

    Journal().clear();
    animator->Play("Only");
    Frames(1, 0.1f);
    EXPECT_EQ(Names(), (Lines{"Hero.Take null"}));
    EXPECT_FLOAT_EQ(animator->StateTime(), 0.1f);
}

// Quarter-second frames land exactly on the events at 0, 0.5 and 1 of a one-second clip: each
// crossing is sent once, in the frame that reaches it, at the clip's start and end and at a
// loop's wrap (the end of a pass before the start of the next); Play starts the state again and
// its events are sent again; the end events of a clip that does not loop come before its exit
// transition. Entries: "<tag> <frame> <state>".
TEST_F(AnimatorTest, EventsOnFrameBoundariesAreSentOncePerCrossing) {
    struct Case {
        const char* name;
        bool loop;
        bool exit;  // an end-of-clip transition to Rest
        Lines sent;
    };
    const std::vector<Case> cases = {
        {"once through",
         false,
         false,
         {"start 1 Swing", "mid 2 Swing", "end 4 Swing", "start 7 Swing", "mid 8 Swing"}},
        {"exit at the end",
         false,
         true,
         {"start 1 Swing", "mid 2 Swing", "end 4 Swing", "start 7 Swing", "mid 8 Swing"}},
        {"looping",
         true,
         false,
         {"start 1 Swing", "mid 2 Swing", "end 4 Swing", "start 4 Swing", "mid 6 Swing",
          "start 7 Swing", "mid 8 Swing"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ResetEngine();
        Journal().clear();
        AnimationClip* clip = Clip("SwingClip", 1, c.loop);
        for (const auto& [time, tag] :
             std::vector<std::pair<float, const char*>>{{0, "start"}, {0.5f, "mid"}, {1, "end"}})
            clip->AddEvent(time, "Take", engine::DataAsset::Create<Tag>(tag));
        auto* controller = engine::DataAsset::Create<AnimatorController>("Boundaries");
        controller->AddState("Swing", clip);
        controller->AddState("Rest", Clip("RestClip", 1, true));
        if (c.exit)
            controller->AddTransition("Swing", "Rest").m_AtEnd = true;
        Animator* animator = Animated(controller);
        m_Probe->hook = [animator](Probe&) {
            std::string& entry = Journal().back();
            const size_t tagEnd = entry.find(" (");
            entry = fmt::format("{} {} {}",
                                entry.substr(std::string("Hero.Take ").size(),
                                             tagEnd - std::string("Hero.Take ").size()),
                                Time::FrameCount(), animator->CurrentStateName());
        };
        Frames(6, 0.25f);
        animator->Play("Swing");
        Frames(2, 0.25f);
        EXPECT_EQ(Journal(), c.sent);
        EXPECT_EQ(animator->CurrentStateName(), "Swing");
    }
}

TEST_F(AnimatorTest, TriggerStartsTheAttackWhichReturnsToTheDefaultStateAtItsEnd) {
    Animator* animator = Animated(Fighter());
    Frames(1);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");

    animator->SetTrigger("Attack");
    Frames(1, 0.25f);
    EXPECT_EQ(animator->CurrentStateName(), "Attack");
    EXPECT_FALSE(animator->IsTriggerSet("Attack")) << "consumed by the transition";
    EXPECT_FLOAT_EQ(animator->StateTime(), 0.25f) << "the state plays in the frame it starts";
    Frames(3, 0.25f);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_EQ(Names(), (Lines{"Hero.Hit"}));

    // A trigger set while the attack plays waits for the attack to end, then starts another.
    animator->SetTrigger("Attack");
    Frames(1, 0.25f);
    animator->SetTrigger("Attack");
    Frames(3, 0.25f);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_TRUE(animator->IsTriggerSet("Attack"));
    Frames(1, 0.25f);
    EXPECT_EQ(animator->CurrentStateName(), "Attack");
}

// "Attack Speed" 2 makes the one-second attack last half a second; ResetTrigger withdraws a
// trigger before it is used.
TEST_F(AnimatorTest, SpeedParameterScalesTheStateAndResetTriggerWithdrawsIt) {
    Animator* animator = Animated(Fighter());
    animator->SetFloat("Attack Speed", 2);
    animator->SetTrigger("Attack");
    Frames(2, 0.25f);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_EQ(Names(), (Lines{"Hero.Hit"}));

    animator->SetTrigger("Attack");
    animator->ResetTrigger("Attack");
    Frames(1, 0.25f);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
}

// Each kind of condition, on a transition from Idle to Next.
TEST_F(AnimatorTest, ConditionsCompareParametersWithTheirThresholds) {
    struct Case {
        const char* name;
        AnimatorParameterType type;
        AnimatorConditionMode mode;
        float threshold;
        std::function<void(Animator*)> set;
        bool taken;
    };
    using M = AnimatorConditionMode;
    using T = AnimatorParameterType;
    const std::vector<Case> cases = {
        {"bool set", T::Bool, M::If, 0, [](Animator* a) { a->SetBool("P", true); }, true},
        {"bool unset", T::Bool, M::If, 0, [](Animator*) {}, false},
        {"bool false", T::Bool, M::IfNot, 0, [](Animator*) {}, true},
        {"float above", T::Float, M::Greater, 0.5f, [](Animator* a) { a->SetFloat("P", 0.6f); },
         true},
        {"float at", T::Float, M::Greater, 0.5f, [](Animator* a) { a->SetFloat("P", 0.5f); },
         false},
        {"float below", T::Float, M::Less, 0.5f, [](Animator* a) { a->SetFloat("P", 0.4f); }, true},
        {"int equal", T::Int, M::Equals, 3, [](Animator* a) { a->SetInteger("P", 3); }, true},
        {"int other", T::Int, M::Equals, 3, [](Animator* a) { a->SetInteger("P", 2); }, false},
        {"int not equal", T::Int, M::NotEqual, 3, [](Animator* a) { a->SetInteger("P", 2); }, true},
        {"trigger is no float", T::Trigger, M::Greater, -1, [](Animator* a) { a->SetTrigger("P"); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ResetEngine();
        auto* controller = engine::DataAsset::Create<AnimatorController>("Conditions");
        controller->AddParameter("P", c.type);
        controller->AddState("Idle", Clip("IdleClip", 1, true));
        controller->AddState("Next", Clip("NextClip", 1, true));
        controller->AddTransition("Idle", "Next", {{c.mode, "P", c.threshold}});
        Animator* animator = Animated(controller);
        c.set(animator);
        Frames(1);
        EXPECT_EQ(animator->CurrentStateName(), c.taken ? "Next" : "Idle");
    }
}

// A transition from any state does not restart the playing state, or a bool would restart it
// every frame.
TEST_F(AnimatorTest, AnyStateTransitionDoesNotRestartThePlayingState) {
    auto* controller = engine::DataAsset::Create<AnimatorController>("Any");
    controller->AddParameter("Dead", AnimatorParameterType::Bool);
    controller->AddState("Idle", Clip("IdleClip", 1, true));
    controller->AddState("Die", Clip("DieClip", 2, false, {{0, "Hit"}}));
    controller->AddTransition("", "Die", {{AnimatorConditionMode::If, "Dead", 0}});
    Animator* animator = Animated(controller);
    animator->SetBool("Dead", true);
    Frames(5);
    EXPECT_EQ(animator->CurrentStateName(), "Die");
    EXPECT_FLOAT_EQ(animator->StateTime(), 0.5f);
    EXPECT_EQ(Journal().size(), 1u);
}

TEST_F(AnimatorTest, PlayStartsTheNamedStateAtTheNextUpdateAndRefusesUnknownStates) {
    Animator* animator = Animated(Fighter());
    animator->Play("Attack");
    EXPECT_EQ(animator->CurrentStateName(), "");
    Frames(1, 0.25f);
    EXPECT_EQ(animator->CurrentStateName(), "Attack");

    animator->Play("Jump");
    Frames(1, 0.25f);
    EXPECT_EQ(animator->CurrentStateName(), "Attack");
    EXPECT_FLOAT_EQ(animator->StateTime(), 0.5f);
    EXPECT_EQ(Messages(engine::LogLevel::Error),
              (Lines{"Animator \"Hero\": controller \"Fighter\" has no state \"Jump\" to play."}));
}

// Play from Update is seen in the same frame, before LateUpdate.
TEST_F(AnimatorTest, AnimatorsAdvanceAfterUpdateAndRoutinesAndBeforeLateUpdate) {
    Animator* animator = Playing(Clip("Swing", 1, false, {{0, "Hit"}}));
    auto* noter = animator->GetSceneObject()->AddComponent<FrameNoter>();
    Frames(1);
    Journal().clear();
    noter->onUpdate = [animator] { animator->Play("Only"); };
    Frames(1);
    EXPECT_EQ(Names(), (Lines{"Update", "Hero.Hit", "LateUpdate"}));
}

TEST_F(AnimatorTest, TimeScaleZeroAndSpeedZeroHoldThePlayback) {
    Animator* animator = Playing(Clip("Swing", 1, false, {{0.5f, "Hit"}}));
    Time::SetTimeScale(0);
    Frames(10);
    EXPECT_FLOAT_EQ(animator->StateTime(), 0);
    Time::SetTimeScale(1);

    Animator* still = Playing(Clip("Still", 1, false, {{0.5f, "Hit"}}), 0);
    Frames(10);
    EXPECT_FLOAT_EQ(still->StateTime(), 0);
    EXPECT_TRUE(Messages(engine::LogLevel::Error).empty());
}

// A negative, non-finite or huge speed (from the state or its multiplier; a huge one carried the
// state's time to infinity) holds the state still and is reported once per state start.
TEST_F(AnimatorTest, BadSpeedIsReportedAndHoldsTheState) {
    for (float multiplier : {-1.0f, std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity(), 3e38f}) {
        SCOPED_TRACE(multiplier);
        engine::ResetEngine();
        m_Log.Clear();
        Animator* animator = Animated(Fighter());
        animator->SetFloat("Attack Speed", multiplier);
        animator->Play("Attack");
        Frames(3);
        EXPECT_EQ(animator->CurrentStateName(), "Attack");
        EXPECT_FLOAT_EQ(animator->StateTime(), 0);
        EXPECT_EQ(Messages(engine::LogLevel::Error),
                  (Lines{"Animator \"Hero\": state \"Attack\" has the speed " +
                         engine::ToText(multiplier) + "; it is held still."}));
    }
}

TEST_F(AnimatorTest, MissingControllerIsReportedOnceAndNothingPlays) {
    Animator* animator = Animated(nullptr);
    animator->SetFloat("Speed", 1);
    animator->Play("Idle");
    Frames(3);
    EXPECT_EQ(animator->CurrentStateName(), "");
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0);
    EXPECT_EQ(Messages(engine::LogLevel::Error),
              (Lines{"Animator \"Hero\" has no controller; it plays nothing."}));

    animator->SetController(Fighter());
    Frames(1);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
}

// Undeclared names are kept per animator with one warning each; a set of the wrong type is
// ignored with one warning.
TEST_F(AnimatorTest, UndeclaredAndMistypedParametersAreReportedOnce) {
    Animator* animator = Animated(Fighter());
    animator->SetFloat("Blend", 0.5f);
    animator->SetFloat("Blend", 0.75f);
    EXPECT_FLOAT_EQ(animator->GetFloat("Blend"), 0.75f);
    animator->SetInteger("Speed", 3);
    animator->SetInteger("Speed", 4);
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0);
    EXPECT_FLOAT_EQ(animator->GetFloat("Attack Speed"), 1) << "the declared default";
    EXPECT_EQ(Messages(engine::LogLevel::Warning),
              (Lines{"Animator \"Hero\": parameter \"Blend\" does not exist in controller "
                     "\"Fighter\"; it is kept for this animator only.",
                     "Animator \"Hero\": parameter \"Speed\" is a Float, used as an Int; such uses "
                     "are ignored."}));
}

// Every component with a receiver of the name gets the call in component order, with the
// argument; components without one are passed over.
TEST_F(AnimatorTest, ReceiversOnAllComponentsGetTheCallInComponentOrder) {
    Tag* tag = engine::DataAsset::Create<Tag>("Slash");
    AnimationClip* clip = Clip("Swing", 1, false);
    clip->AddEvent(0.05f, "Hit");
    clip->AddEvent(0.15f, "Take", tag);
    clip->AddEvent(0.25f, "Take");
    Animator* animator = Playing(clip);
    SceneObject* object = animator->GetSceneObject();
    object->AddComponent<FrameNoter>();
    object->AddComponent<SecondProbe>();
    object->AddComponent<Probe>()->SetEnabled(false);  // disabled components receive too
    Frames(3);
    EXPECT_EQ(Names(),
              (Lines{"Update", "Hero.Hit", "Hero.SecondHit", "Hero.Hit", "LateUpdate", "Update",
                     "Hero.Take Slash (engine_test.Tag)", "Hero.Take Slash (engine_test.Tag)",
                     "LateUpdate", "Update", "Hero.Take null", "Hero.Take null", "LateUpdate"}));
}

TEST_F(AnimatorTest, FaultyEventsAreLoggedAndTheFrameGoesOn) {
    AnimationClip* clip = Clip("Swing", 1, false);
    clip->AddEvent(0.1f, "Boom");
    clip->AddEvent(0.1f, "Missing");
    clip->AddEvent(0.1f, "Take", engine::DataAsset::Create<OtherAsset>("Wrong"));
    clip->AddEvent(0.1f, "Hit");
    Playing(clip);
    Frames(1);
    EXPECT_EQ(Names(), (Lines{"Hero.Boom", "Hero.Hit"}));
    EXPECT_EQ(
        Messages(engine::LogLevel::Error),
        (Lines{"std.runtime_error: receiver broke",
               "Animation event \"Missing\" of clip \"Swing\" has no receiver on \"Hero\".",
               "Animation event \"Take\" passes Wrong (engine_test.OtherAsset), but the "
               "receiver of Hero (engine_test.Probe) takes an argument of type engine_test.Tag."}));
}

// A receiver that destroys its object, disables the animator or deactivates the object ends
// the sending: the event under way reaches only live components, later ones are not sent.
TEST_F(AnimatorTest, ReceiverThatEndsTheAnimatorStopsTheRestOfTheFrame) {
    struct Case {
        const char* name;
        std::function<void(Probe&)> act;
        Lines sent;  // the event under way still reaches the live components
    };
    const std::vector<Case> cases = {
        {"destroy the object", [](Probe& p) { engine::Destroy(p.GetSceneObject()); }, {"Hero.Hit"}},
        {"disable the animator",
         [](Probe& p) { p.GetSceneObject()->GetComponent<Animator>()->SetEnabled(false); },
         {"Hero.Hit", "Hero.SecondHit"}},
        {"deactivate the object",
         [](Probe& p) { p.GetSceneObject()->SetActive(false); },
         {"Hero.Hit", "Hero.SecondHit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ResetEngine();
        Journal().clear();
        Animator* animator = Playing(Clip("Swing", 1, false, {{0.1f, "Hit"}, {0.1f, "Hit"}}));
        engine::Ref<Animator> handle(animator);
        animator->GetSceneObject()->AddComponent<SecondProbe>();
        m_Probe->hook = c.act;
        Frames(3);
        EXPECT_EQ(Names(), c.sent);
        if (Animator* alive = handle.Get()) {
            EXPECT_EQ(alive->CurrentStateName(), "");
        }
    }
}

// Disabling drops the playback and parameters; a copy plays on its own with the same controller.
TEST_F(AnimatorTest, DisableStartsOverAndCopiesPlayOnTheirOwn) {
    Animator* animator = Animated(Fighter());
    animator->SetFloat("Speed", 0.5f);
    animator->Play("Attack");
    Frames(1, 0.25f);
    Animator* copy = engine::Instantiate(animator);
    EXPECT_EQ(copy->Controller(), animator->Controller());
    EXPECT_EQ(copy->CurrentStateName(), "");

    animator->SetEnabled(false);
    animator->SetEnabled(true);
    Frames(1, 0.25f);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0);
    EXPECT_EQ(copy->CurrentStateName(), "Idle");
}

// Authoring faults: a broken length plays as 0, event times are clamped to the clip, a
// transition to a missing state is never taken; each is reported once.
TEST_F(AnimatorTest, BrokenAuthoredDataIsReportedOnce) {
    AnimationClip* clip =
        Clip("Broken", std::numeric_limits<float>::quiet_NaN(), false, {{2, "Hit"}});
    auto* controller = engine::DataAsset::Create<AnimatorController>("Loose");
    controller->AddState("Idle", clip);
    controller->AddTransition("Idle", "Nowhere");
    Animator* animator = Animated(controller);
    Frames(3);
    EXPECT_EQ(Names(), (Lines{"Hero.Hit"}));
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 1);
    EXPECT_EQ(
        Messages(engine::LogLevel::Error),
        (Lines{"Animation clip \"Broken\" has the length NaN; it plays as a clip of length 0.",
               "Animation clip \"Broken\" has the event \"Hit\" at 2, outside the clip's "
               "length 0; it is sent at the nearest end.",
               "Animator controller \"Loose\": a transition leads to the unknown state "
               "\"Nowhere\"; it is never taken."}));

    engine::ResetEngine();
    m_Log.Clear();
    auto* empty = engine::DataAsset::Create<AnimatorController>("Empty");
    Animated(empty);
    Animated(empty, "Other");
    Frames(2);
    EXPECT_EQ(Messages(engine::LogLevel::Error),
              (Lines{"Animator controller \"Empty\" has no states; animators using it play "
                     "nothing."}));
}

}  // namespace
}  // namespace engine_test
