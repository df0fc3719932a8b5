// The character's animation: the animation assets and their animator commands, the animation
// part's priority slots, next-frame starts, end timers, attack-speed fit and walk blend, and the
// components that carry animation notices into the wiring.
#include "game/characters/animation/character_animation.h"

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/core/exceptions.h"
#include "engine/core/text.h"
#include "engine/math/random.h"
#include "game/characters/animation/animation_event.h"
#include "game/characters/animation/character_animation_controller.h"
#include "tests/game/characters/character_test_support.h"

namespace character_animation_test {
namespace {

using namespace character_test;
using engine::AnimationClip;
using engine::Animator;
using engine::AnimatorConditionMode;
using engine::AnimatorController;
using engine::AnimatorParameterType;
using foundation_test::ActionArgTypes;
using foundation_test::ActionNames;
using foundation_test::PublishedActions;
using Kelm::Framework::GenericEventSystem::BaseEvent;
using Kelm::Framework::GenericEventSystem::EventList;

// An animation that writes "<frame> play <name>" when it is started on the animator.
class NotedAnimation : public BaseCharacterAnimation {
  public:
    float duration = 1;
    bool loop = false;

    float Duration() const override { return duration; }
    bool IsLoop() const override { return loop; }
    void Initialize() override {}
    // The animator is ignored, so these animations can also be played with a null one. The frame
    // number in the note is what lets the cases check when a start happened.
    void Play(Animator* /*animator*/) override {
        Note(fmt::format("{} play {}", engine::Time::FrameCount(), Name()));
    }
};

// A default attack that only has a duration.
class StubAttack : public IdleAttack {
  public:
    // With the default of 1 s, the fitted "Attack Speed" equals the duration of the animation that
    // is played.
    float duration = 1;

    float AttackDuration() const override { return duration; }
    void SetAttackDuration(float value) override { duration = value; }
};

// A walk whose speeds the case sets.
class SpeedMovement : public FakeMovement {
  public:
    // A speed of 0 keeps the walk blend at standing in cases that do not set it.
    float navMeshSpeed = 0;
    float maxSpeed = 3;
    float NavMeshSpeed() const override { return navMeshSpeed; }
    float MaxSpeed() const override { return maxSpeed; }
};

class AnimationPartTest : public CharacterTest {
  protected:
    // Frames of a quarter second: exact in binary, so timers land on whole frames.
    static constexpr float kFrame = 0.25f;

    // A character with the real animation part on an animator whose controller declares the
    // parameters the part and the cases use.
    Character* MakeAnimated(bool withAnimator = true, bool withAttack = true) {
        engine::SceneObject* object = engine::SceneObject::Create("Hero");
        // The object is activated only after the parts are connected, so their enabling sees the
        // final references.
        object->SetActive(false);
        auto* character = object->AddComponent<Character>();
        m_Fighter = object->AddComponent<NotedFighter>();
        m_Walk = object->AddComponent<SpeedMovement>();
        m_Part = object->AddComponent<CharacterAnimationController>();
        m_Vfx = object->AddComponent<NotedVFX>();
        character->m_Fighter = m_Fighter;
        character->m_Movement = m_Walk;
        character->m_CharacterAnimationController = m_Part;
        character->m_Vfx = m_Vfx;
        // m_Attack and m_Animator are assigned only when their parts are added. A case that leaves
        // one out must not use its pointer, which keeps whatever it held before.
        if (withAttack) {
            m_Attack = object->AddComponent<StubAttack>();
            m_Fighter->m_DefaultAttack = m_Attack;
        }
        if (withAnimator) {
            m_Animator = object->AddComponent<Animator>();
            m_Animator->m_Controller = Controller();
            m_Part->m_Animator = m_Animator;
        }
        object->SetActive(true);
        return character;
    }
    static AnimatorController* Controller() {
        auto* controller = engine::DataAsset::Create<AnimatorController>("Hero Animator");
        controller->AddParameter("Speed", AnimatorParameterType::Float);
        // The default of 1 is what a case reads back when nothing has written the parameter.
        controller->AddParameter("Attack Speed", AnimatorParameterType::Float).m_DefaultFloat = 1;
        controller->AddParameter("Attack", AnimatorParameterType::Trigger);
        controller->AddParameter("Guard", AnimatorParameterType::Bool);
        controller->AddParameter("Combo", AnimatorParameterType::Int);
        auto* idle = engine::DataAsset::Create<AnimationClip>("Idle");
        idle->m_Loop = true;
        // The order of the states matters: "Die" must stay second, because the clip event case
        // fetches its clip by index 1.
        controller->AddState("Idle", idle);
        controller->AddState("Die", engine::DataAsset::Create<AnimationClip>("Die"));
        return controller;
    }
    static NotedAnimation* Animation(const std::string& name, int priority, float duration,
                                     bool loop = false) {
        auto* animation = engine::DataAsset::Create<NotedAnimation>(name);
        animation->Priority = priority;
        animation->duration = duration;
        animation->loop = loop;
        return animation;
    }
    // The order decides what the target means: a parameter name for Trigger, Bool, Float and Int,
    // a state name for Animation. The clip made here supplies the length and the loop flag; the
    // animator plays the clips of its own states.
    static CharacterAnimation* ClipAnimation(const std::string& name, float length, bool loop,
                                             AnimationOrder order, const std::string& target) {
        auto* clip = engine::DataAsset::Create<AnimationClip>(name + " clip");
        clip->m_Length = length;
        clip->m_Loop = loop;
        auto* animation = engine::DataAsset::Create<CharacterAnimation>(name);
        animation->m_Clip = clip;
        animation->m_AnimationOrder = order;
        animation->m_TargetName = target;
        return animation;
    }

    // The starts noted by the animations, without the parts' own journal lines.
    static Lines Starts() {
        // Matches the " play " that NotedAnimation writes between frame number and name, which
        // drops the notes of the fighter and the other parts.
        Lines out;
        for (const std::string& line : Journal())
            if (line.find(" play ") != std::string::npos)
                out.push_back(line);
        return out;
    }

    SpeedMovement* m_Walk = nullptr;
    CharacterAnimationController* m_Part = nullptr;
    Animator* m_Animator = nullptr;
    StubAttack* m_Attack = nullptr;
};

// The slots by the rules of priority: each case plays animations before given frames and lists
// which starts follow and what holds the playing slot at the end.
TEST_F(AnimationPartTest, PriorityDecidesWhichAnimationPlaysAndWhichWaits) {
    struct Order {
        int beforeFrame;  // 1: before the first frame
        const char* name;
        int priority;
        float duration;
        bool loop = false;
    };
    // The starts are compared as a whole list, so an additional start fails a case just as a
    // missing one does.
    struct Case {
        const char* name;
        std::vector<Order> orders;
        int frames;
        Lines starts;
        const char* doingAfter;  // "" for an empty slot
    };
    // An animation that starts in frame f and lasts d seconds empties the slot in frame f + d /
    // 0.25. In "lower waits", Five starts in frame 1 and lasts 0.5 s, so it ends in frame 3; Zero
    // starts in frame 4, ends in frame 6, and the slot is empty by frame 8.
    const std::vector<Case> cases = {
        // The die animation takes the attack's slot; the attack's end timer (frame 5) still
        // empties the slot while the die animation plays on.
        {"die over attack",
         {{1, "Attack", 1, 1}, {2, "Die", 10, 2}},
         5,
         {"1 play Attack", "2 play Die"},
         ""},
        {"die holds the slot until then",
         {{1, "Attack", 1, 1}, {2, "Die", 10, 2}},
         4,
         {"1 play Attack", "2 play Die"},
         "Die"},
        // A lower priority waits for the end timer (frame 3) and starts one frame later.
        {"lower waits",
         {{1, "Five", 5, 0.5f}, {2, "Zero", 0, 0.5f}},
         8,
         {"1 play Five", "4 play Zero"},
         ""},
        {"two refused: only the second waits",
         {{1, "Five", 5, 0.5f}, {2, "First", 0, 0.5f}, {2, "Second", 0, 0.5f}},
         8,
         {"1 play Five", "4 play Second"},
         ""},
        {"equal priority replaces",
         {{1, "A", 1, 1}, {2, "B", 1, 2}},
         3,
         {"1 play A", "2 play B"},
         "B"},
        // The start was scheduled with A: B holds the slot but is never started.
        {"second play before the start",
         {{1, "A", 1, 0.5f}, {1, "B", 1, 0.5f}},
         2,
         {"1 play A"},
         "B"},
        // A looping animation has no end timer: the lower one waits until an equal one comes.
        {"looping holds the slot",
         {{1, "Loop", 1, 1, true}, {2, "Zero", 0, 0.5f}, {10, "Equal", 1, 0.5f}},
         16,
         {"1 play Loop", "10 play Equal", "13 play Zero"},
         ""},
        // A zero-length animation ends right after its start frame.
        {"zero length",
         {{1, "Blink", 1, 0}, {1, "Next", 0, 0.5f}},
         6,
         {"1 play Blink", "3 play Next"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset starts the frame count again, so the frame numbers in each case count from 1.
        // The journal belongs to the tests and is cleared separately.
        engine::ResetEngine();
        Journal().clear();
        MakeAnimated();
        for (int frame = 1; frame <= c.frames; ++frame) {
            // Orders for the same frame are played in list order before the frame runs. In the
            // case of two refused animations this makes Second the later one, which replaces First
            // in the waiting slot.
            for (const Order& order : c.orders)
                if (order.beforeFrame == frame)
                    m_Part->Play(Animation(order.name, order.priority, order.duration, order.loop));
            engine::PlayerLoop::Step(kFrame);
        }
        EXPECT_EQ(Starts(), c.starts);
        const BaseCharacterAnimation* doing = m_Part->DoingAnimation();
        // An empty playing slot is a null pointer, turned into "" here to match the table.
        EXPECT_EQ(doing != nullptr ? doing->Name() : "", c.doingAfter);
    }
}

// Deactivation stops the scheduled start and the end timer; a start stopped that way does not
// hold up the starts of later plays.
TEST_F(AnimationPartTest, DeactivationStopsTheRoutinesWithoutBlockingLaterStarts) {
    MakeAnimated();
    engine::SceneObject* object = m_Part->GetSceneObject();
    // Scheduled but not started: the object is deactivated before the frame in which Lost would
    // start.
    m_Part->Play(Animation("Lost", 1, 0.5f));
    object->SetActive(false);
    Frames(2, kFrame);
    object->SetActive(true);
    // Equal priority is enough to take the slot even if Lost still holds it, so a missing start
    // here would mean that scheduling is blocked.
    m_Part->Play(Animation("Next", 1, 0.5f));
    // Two frames passed while the object was inactive, so Next starts in frame 3. It lasts two
    // frames, ends in frame 5, and the slot is empty when frame 6 is done.
    Frames(4, kFrame);
    EXPECT_EQ(Starts(), (Lines{"3 play Next"}));
    EXPECT_EQ(m_Part->DoingAnimation(), nullptr) << "Next's end timer ran";
}

// "Attack Speed" is the animation's duration over the default attack's, for every animation:
// also one refused by priority, and a random one after it chose its member.
TEST_F(AnimationPartTest, AttackSpeedFitsTheAnimationToTheAttackDuration) {
    enum class Kind { Accepted, Refused, Random };
    struct Case {
        float animation;
        float attack;
        float speed;
        Kind kind = Kind::Accepted;
    };
    // The expected value is animation over attack: 1.2 / 0.6 = 2 and 0.5 / 1 = 0.5. A zero-length
    // animation gives 0, which is written without an error.
    for (const Case c : {Case{1.2f, 0.6f, 2}, Case{0.5f, 1, 0.5f}, Case{0, 1, 0},
                         Case{1.5f, 0.5f, 3, Kind::Refused}, Case{1.2f, 0.6f, 2, Kind::Random}}) {
        SCOPED_TRACE(
            fmt::format("{} / {}, kind {}", c.animation, c.attack, static_cast<int>(c.kind)));
        engine::ResetEngine();
        m_Log.Clear();
        MakeAnimated();
        m_Attack->duration = c.attack;
        BaseCharacterAnimation* played = Animation("Swing", 0, c.animation);
        // Die takes the slot first and would leave 2 / 0.5 = 4. The expected 3 therefore shows
        // that the refused Swing wrote its own speed over it.
        if (c.kind == Kind::Refused)
            m_Part->Play(Animation("Die", 10, 2));
        // With a single member the draw has one possible result. The duration is known only once
        // the member is chosen, so Play has to initialize the animation before it fits the speed.
        if (c.kind == Kind::Random) {
            auto* random = engine::DataAsset::Create<RandomCharacterAnimation>("Any Swing");
            random->m_Animations.push_back(played);
            played = random;
        }
        m_Part->Play(played);
        // Read without stepping a frame: the speed is written by Play itself, not by the start
        // that follows in the next frame.
        EXPECT_FLOAT_EQ(m_Animator->GetFloat("Attack Speed"), c.speed);
        // A refused animation is kept as the waiting one although its speed has already been
        // applied.
        if (c.kind == Kind::Refused) {
            EXPECT_EQ(m_Part->WillingAnimation(), played);
        }
        EXPECT_TRUE(Errors().empty());
    }
}

// An attack duration of 0 would write infinity (or NaN): the parameter keeps its value, the
// fault is logged and the animation still plays.
TEST_F(AnimationPartTest, ZeroAttackDurationLeavesAttackSpeedAndLogs) {
    MakeAnimated();
    // 1.5 differs from the default of 1, so a parameter that was reset would not pass for one that
    // was left alone.
    m_Animator->SetFloat("Attack Speed", 1.5f);
    m_Attack->duration = 0;
    // 1 / 0 is infinity for floats, so the fit has to be checked before it is written; the start
    // itself does not depend on it.
    m_Part->Play(Animation("Swing", 0, 1));
    Frames(1, kFrame);
    EXPECT_FLOAT_EQ(m_Animator->GetFloat("Attack Speed"), 1.5f);
    EXPECT_EQ(Starts(), (Lines{"1 play Swing"}));
    EXPECT_EQ(Errors(), (Lines{"Character animation controller \"Hero\": \"Attack Speed\" for "
                               "Swing (character_animation_test.NotedAnimation) would be Infinity "
                               "(attack duration 0); it is left as it is."}));
}

// Without an animator or a default attack, Play logs and changes nothing; ResetValues logs too;
// the walk blend stays quiet.
TEST_F(AnimationPartTest, MissingAnimatorOrDefaultAttackIsLoggedAndNothingPlays) {
    struct Case {
        bool animator;
        bool attack;
        Lines errors;
    };
    // The errors are listed in the order of the calls. Without an animator the reset at the start
    // logs first and Play second; without a default attack only Play has something to report.
    const std::vector<Case> cases = {
        {false,
         true,
         {"Character animation controller \"Hero\" has no animator to reset.",
          "Character animation controller \"Hero\" has no animator to play Swing."}},
        {true,
         false,
         {"Character animation controller \"Hero\" cannot play Swing "
          "(character_animation_test.NotedAnimation): its fighter has no default attack to fit "
          "\"Attack Speed\" to."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("animator {} attack {}", c.animator, c.attack));
        engine::ResetEngine();
        m_Log.Clear();
        Journal().clear();
        MakeAnimated(c.animator, c.attack);
        Frames(1, kFrame);  // the start: ResetValues
        m_Part->Play(Animation("Swing", 0, 1));
        // Long enough for a start in the next frame to show up. The walk blend runs in these
        // frames too, and the exact error list proves that it logs nothing.
        Frames(3, kFrame);
        EXPECT_EQ(m_Part->DoingAnimation(), nullptr);
        EXPECT_EQ(Starts(), Lines{});
        EXPECT_EQ(Errors(), c.errors);
    }
}

TEST_F(AnimationPartTest, ResetValuesStopsTheWalkBlendParameterAndKeepsTheSlots) {
    MakeAnimated();
    // Loop takes the playing slot and has no end timer; Low has a lower priority and goes to the
    // waiting slot, so both are filled before the reset.
    m_Part->Play(Animation("Loop", 1, 1, true));
    m_Part->Play(Animation("Low", 0, 1));
    // No frame runs between this write and the reset, so the walk blend cannot be what brings the
    // value back to 0.
    m_Animator->SetFloat("Speed", 0.7f);
    m_Part->ResetValues();
    EXPECT_FLOAT_EQ(m_Animator->GetFloat("Speed"), 0);
    // Code that resets a character must not count on the reset to free a slot: the looping
    // animation still holds its own, and the lower one goes on waiting.
    EXPECT_EQ(m_Part->DoingAnimation()->Name(), "Loop");
    EXPECT_EQ(m_Part->WillingAnimation()->Name(), "Low");
}

// The walk blend: normalized speed through the curve, clamped, smoothed by the change speed.
TEST_F(AnimationPartTest, WalkBlendFollowsTheWalkingSpeed) {
    struct Case {
        const char* name;
        bool moving;
        float navMeshSpeed;
        float maxSpeed;
        bool smooth;
        std::vector<float> speeds;  // "Speed" after each frame
        float curveEnd = 1;         // the curve's value at full speed
    };
    // The blend is the curve's value at current speed over top speed. Half speed is 1.5 / 3 = 0.5,
    // which the straight curve leaves at 0.5. In the clamped case the curve ends at 2, and the
    // result is cut to 1. With smoothing, a change speed of 1 allows 0.25 for each frame of 0.25
    // s, so 1 is reached in the fourth frame and held.
    const std::vector<Case> cases = {
        // A change speed of 1: from standing to a full walk takes a whole second.
        {"smooth to full walk", true, 3, 3, true, {0.25f, 0.5f, 0.75f, 1, 1}},
        {"direct half walk", true, 1.5f, 3, false, {0.5f, 0.5f}},
        {"standing while not walking", false, 3, 3, false, {0, 0}},
        {"clamped to 1", true, 3, 3, false, {1}, 2},
        {"top speed 0 reads as standing", true, 3, 0, false, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ResetEngine();
        MakeAnimated();
        // A straight line from 0 at standing to curveEnd at full speed; with curveEnd at 1 the
        // normalized speed passes through unchanged.
        m_Part->m_WalkAnimationSpeed.animationSpeedPerSpeed =
            engine::Curve::Linear(0, 0, 1, c.curveEnd);
        m_Part->m_WalkAnimationSpeed.smoothSpeedChange = c.smooth;
        // The moving flag counts on its own: the standing case has a speed of 3 but is not moving,
        // and the blend must read 0.
        m_Walk->moving = c.moving;
        m_Walk->navMeshSpeed = c.navMeshSpeed;
        m_Walk->maxSpeed = c.maxSpeed;
        std::vector<float> speeds;
        for (size_t i = 0; i < c.speeds.size(); ++i) {
            // The value is read after each single frame because the smoothing cases are about the
            // path to the target as well as the target.
            Frames(1, kFrame);
            speeds.push_back(m_Animator->GetFloat("Speed"));
        }
        ASSERT_EQ(speeds.size(), c.speeds.size());
        for (size_t i = 0; i < speeds.size(); ++i)
            EXPECT_NEAR(speeds[i], c.speeds[i], 1e-6f) << "frame " << i + 1;
    }
}

TEST_F(AnimationPartTest, PublishesPlayAndNoEvents) {
    MakeAnimated();
    auto actions = PublishedActions(*m_Part);
    EXPECT_EQ(ActionNames(actions), (Lines{"Play"}));
    // The argument is the base type, so the wiring can hand over a clip animation or a random one
    // alike.
    EXPECT_EQ(ActionArgTypes(actions), (Lines{"BaseCharacterAnimation"}));
    std::vector<BaseEvent*> events;
    m_Part->AddEvents(EventList(events));
    EXPECT_TRUE(events.empty());
}

// The death of a real character plays its die animation on the animator a frame later.
TEST_F(AnimationPartTest, DeathPlaysTheDieStateOnTheAnimator) {
    Character* character = MakeAnimated();
    character->m_DieAnimation = ClipAnimation("Death", 2, false, AnimationOrder::Animation, "Die");
    // The first frame lets the character start before it is hurt, since the start resets the
    // fighter.
    Frames(1, kFrame);
    character->GetDamage(1000);
    // The damage only schedules the start, so one more frame is needed before the animator is in
    // the new state.
    Frames(1, kFrame);
    EXPECT_EQ(m_Animator->CurrentStateName(), "Die");
    // The fit applies to the die animation as well: a 2 s clip over the 1 s default attack gives
    // 2.
    EXPECT_FLOAT_EQ(m_Animator->GetFloat("Attack Speed"), 2);
}

// Each order sends its one command to the animator.
TEST_F(AnimationPartTest, CharacterAnimationSendsOneCommandByItsOrder) {
    struct Case {
        AnimationOrder order;
        const char* target;
        std::function<void(Animator*)> check;
    };
    const std::vector<Case> cases = {
        {AnimationOrder::Trigger, "Attack",
         [](Animator* a) { EXPECT_TRUE(a->IsTriggerSet("Attack")); }},
        {AnimationOrder::Bool, "Guard", [](Animator* a) { EXPECT_TRUE(a->GetBool("Guard")); }},
        {AnimationOrder::Float, "Speed",
         [](Animator* a) { EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 0.5f); }},
        {AnimationOrder::Int, "Combo", [](Animator* a) { EXPECT_EQ(a->GetInteger("Combo"), 3); }},
        {AnimationOrder::Animation, "Die",
         [](Animator* a) {
             // A state change shows only after the animator has been updated, hence the extra
             // step; parameters can be read back at once.
             engine::PlayerLoop::Step(0.1f);
             EXPECT_EQ(a->CurrentStateName(), "Die");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        engine::ResetEngine();
        MakeAnimated();
        // The three values below are set in every case, so it is the order alone that decides
        // which of them is sent.
        CharacterAnimation* animation = ClipAnimation("Move", 1, false, c.order, c.target);
        animation->m_BoolValue = true;
        animation->m_FloatValue = 0.5f;
        animation->m_IntValue = 3;
        // Played directly on the animator and not through the animation part, so no speed is
        // fitted and "Attack Speed" keeps the controller's default of 1.
        animation->Play(m_Animator);
        c.check(m_Animator);
        EXPECT_FLOAT_EQ(m_Animator->GetFloat("Attack Speed"), 1) << "nothing else is set";
    }
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(AnimationPartTest, CharacterAnimationReadsItsClipAndReportsAMissingOne) {
    CharacterAnimation* looping = ClipAnimation("Walk", 0.8f, true, AnimationOrder::Trigger, "");
    EXPECT_FLOAT_EQ(looping->Duration(), 0.8f);
    EXPECT_TRUE(looping->IsLoop());

    // Without a clip, Duration and IsLoop answer 0 and false, and each of them logs the error,
    // which is why the same line is expected twice.
    auto* bare = engine::DataAsset::Create<CharacterAnimation>("Bare");
    EXPECT_FLOAT_EQ(bare->Duration(), 0);
    EXPECT_FALSE(bare->IsLoop());
    // A null animator is logged, and that is the only complaint: the missing clip is not reported
    // a third time.
    bare->Play(nullptr);
    EXPECT_EQ(Errors(), (Lines{"Character animation \"Bare\" has no clip.",
                               "Character animation \"Bare\" has no clip.",
                               "Character animation \"Bare\" was played without an animator."}));
}

// The random animation draws one index from the engine's source at each Initialize and answers
// for that member.
TEST_F(AnimationPartTest, RandomAnimationSelectsAMemberWithTheEngineRandomSource) {
    auto* random = engine::DataAsset::Create<RandomCharacterAnimation>("Any Attack");
    // The durations all differ, so a forwarded duration identifies the member it came from; Spin
    // alone loops, which covers both answers of IsLoop.
    std::vector<NotedAnimation*> members = {Animation("Left", 0, 0.5f), Animation("Right", 0, 1),
                                            Animation("Spin", 0, 2, true)};
    for (NotedAnimation* member : members)
        random->m_Animations.push_back(member);

    std::vector<int> seen(members.size(), 0);
    for (int draw = 0; draw < 60; ++draw) {
        // Looks ahead at the draw: the state is saved, the same range is drawn, and the state is
        // put back so that Initialize draws that number again. This holds only while Initialize
        // makes its first draw from this source with the range 0 to 3, where 3 is excluded.
        const engine::RandomState before = engine::Random::State();
        const int expected = engine::Random::Range(0, 3);
        engine::Random::SetState(before);
        random->Initialize();
        ASSERT_EQ(random->SelectedAnimation(), members[static_cast<size_t>(expected)]);
        ++seen[static_cast<size_t>(expected)];
        EXPECT_FLOAT_EQ(random->Duration(), members[static_cast<size_t>(expected)]->duration);
        EXPECT_EQ(random->IsLoop(), members[static_cast<size_t>(expected)]->loop);
    }
    // With three equally likely members, the chance that one is never drawn in 60 tries is far
    // below one in a million, so a zero here points to the selection.
    for (int count : seen)
        EXPECT_GT(count, 0);

    random->Play(nullptr);
    // No frame has been stepped, hence frame 0. The single line shows that Play reached only the
    // selected member and that the 60 draws started nothing.
    EXPECT_EQ(Journal(), (Lines{fmt::format("0 play {}", random->SelectedAnimation()->Name())}));
}

TEST_F(AnimationPartTest, RandomAnimationFaults) {
    auto* empty = engine::DataAsset::Create<RandomCharacterAnimation>("Empty");
    // Asking before Initialize is answered with 0 and an error, not with an exception.
    EXPECT_FLOAT_EQ(empty->Duration(), 0);
    // An empty list has no index to draw, so Initialize throws instead of leaving the animation
    // without a selection.
    EXPECT_THROW(empty->Initialize(), engine::ArgumentOutOfRangeException);

    auto* holey = engine::DataAsset::Create<RandomCharacterAnimation>("Holey");
    holey->m_Animations.push_back(nullptr);
    // The only entry is null, so it is certain to be chosen. Initialize accepts it without a word;
    // the fault is reported when the selection is first used.
    holey->Initialize();
    EXPECT_FALSE(holey->IsLoop());
    EXPECT_EQ(Errors(),
              (Lines{"Random character animation \"Empty\" has no selected animation (not "
                     "initialized, or the chosen entry is empty).",
                     "Random character animation \"Holey\" has no selected animation (not "
                     "initialized, or the chosen entry is empty)."}));
}

// Turns the components' events into journal lines that share the prefix "notice ", by which
// Notices separates them from other notes. The listeners are public because the test bodies, which
// are derived classes, take their addresses through NoticeTest.
class NoticeTest : public AnimationPartTest {
  public:
    void OnStart(BaseCharacterAnimation* animation) {
        Note("notice start " + engine::ToText(static_cast<const engine::Object*>(animation)));
    }
    void OnEnd(BaseCharacterAnimation* animation) {
        Note("notice end " + engine::ToText(static_cast<const engine::Object*>(animation)));
    }
    void OnAccept() { Note("notice accept"); }
    static Lines Notices() { return Only("notice "); }
};

TEST_F(NoticeTest, AnimationEventRaisesItsEventsAndPublishesThem) {
    auto* notices = engine::SceneObject::Create("Hero")->AddComponent<AnimationEvent>();
    notices->OnStart.AddListener(engine::Bind<&NoticeTest::OnStart>(this));
    notices->OnEnd.AddListener(engine::Bind<&NoticeTest::OnEnd>(this));
    NotedAnimation* swing = Animation("Swing", 0, 1);
    notices->StartEvent(swing);
    // A null animation is passed on to the listeners as it is and appears as "null" in the
    // journal.
    notices->EndEvent(nullptr);
    EXPECT_EQ(Notices(), (Lines{"notice start Swing (character_animation_test.NotedAnimation)",
                                "notice end null"}));

    auto actions = PublishedActions(*notices);
    EXPECT_EQ(ActionNames(actions), (Lines{"StartEvent", "EndEvent"}));
    EXPECT_EQ(ActionArgTypes(actions), (Lines{"BaseCharacterAnimation", "BaseCharacterAnimation"}));
    std::vector<BaseEvent*> events;
    notices->AddEvents(EventList(events));
    // The addresses are compared in order, so the start event has to be published before the end
    // event.
    EXPECT_EQ(events, (std::vector<BaseEvent*>{&notices->OnStart, &notices->OnEnd}));
}

TEST_F(NoticeTest, AnimationFilterAcceptsListedAnimationsOnly) {
    auto* filter = engine::SceneObject::Create("Hero")->AddComponent<AnimationFilter>();
    NotedAnimation* swing = Animation("Swing", 0, 1);
    NotedAnimation* kick = Animation("Kick", 0, 1);
    // Listed twice on purpose of the check below: one call to Check raises OnAccept once, however
    // often the animation is in the list.
    filter->m_AcceptedAnimations = {swing, swing};
    filter->OnAccept.AddListener(engine::Bind<&NoticeTest::OnAccept>(this));
    filter->Check(kick);
    // Null is not in the list and is turned away quietly, like any other animation that is not
    // listed.
    filter->Check(nullptr);
    EXPECT_TRUE(Notices().empty());
    filter->Check(swing);
    EXPECT_EQ(Notices(), (Lines{"notice accept"}));

    auto actions = PublishedActions(*filter);
    EXPECT_EQ(ActionNames(actions), (Lines{"Check"}));
    std::vector<BaseEvent*> events;
    filter->AddEvents(EventList(events));
    EXPECT_EQ(events, (std::vector<BaseEvent*>{&filter->OnAccept}));
}

// Clip events call the components' receivers with the clip's animation asset.
TEST_F(NoticeTest, ClipEventsReachTheNoticeComponents) {
    MakeAnimated();
    // The clip events call receivers by name on the animator's own object, so both components have
    // to sit there.
    engine::SceneObject* object = m_Animator->GetSceneObject();
    auto* notices = object->AddComponent<AnimationEvent>();
    auto* filter = object->AddComponent<AnimationFilter>();
    CharacterAnimation* die = ClipAnimation("Death", 1, false, AnimationOrder::Animation, "Die");
    filter->m_AcceptedAnimations = {die};
    notices->OnStart.AddListener(engine::Bind<&NoticeTest::OnStart>(this));
    notices->OnEnd.AddListener(engine::Bind<&NoticeTest::OnEnd>(this));
    filter->OnAccept.AddListener(engine::Bind<&NoticeTest::OnAccept>(this));
    // The events go on the clip of the controller's second state, "Die", because that is the clip
    // the animator plays. The clip inside the animation asset only supplies its length and loop
    // flag.
    AnimationClip* clip = m_Animator->Controller()->m_States[1].m_Clip.Get();
    // The name must match the receiver exactly. StartEvent and EndEvent belong to the notice
    // component and Check to the filter; each is handed the animation asset as its argument.
    clip->AddEvent(0, "StartEvent", die);
    clip->AddEvent(0.5f, "Check", die);
    clip->AddEvent(1, "EndEvent", die);

    m_Part->Play(die);
    // Eight frames make 2 s: one frame for the delayed start, then enough time to pass the last
    // event at 1 s. The fitted speed is 1 / 1 = 1, so clip time and game time run alike.
    Frames(8, kFrame);
    EXPECT_EQ(
        Notices(),
        (Lines{"notice start Death (Kelm.Quillmarch.CharacterControlling.CharacterAnimation)",
               "notice accept",
               "notice end Death (Kelm.Quillmarch.CharacterControlling.CharacterAnimation)"}));
    EXPECT_TRUE(Errors().empty());
}

}  // namespace
}  // namespace character_animation_test
