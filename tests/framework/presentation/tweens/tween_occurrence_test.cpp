#include "framework/presentation/tweens/tween_occurrence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/ui_elements.h"
#include "tests/framework/foundation/foundation_test_support.h"

namespace {

using engine::TweenAnimation;
using engine::TweenAnimationType;
using Kelm::Framework::Tweening::TweenOccurrence;
namespace events = Kelm::Framework::GenericEventSystem;
using Lines = std::vector<std::string>;

class TweenOccurrenceTest : public foundation_test::FoundationTest {
  protected:
    // An object with its own move animation (not auto-played), the occurrence beside it, and
    // the journal of its events.
    void SetUp() override {
        FoundationTest::SetUp();
        m_Object = engine::SceneObject::Create("Box");
        // The object is inactive while its components are added and filled in, so a test can still
        // change the fields, or leave the tween uncreated, before it activates the object.
        m_Object->SetActive(false);
        m_Own = AddAnimation(TweenAnimationType::Move, false);
        m_Occurrence = m_Object->AddComponent<TweenOccurrence>();
        m_Occurrence->m_ABSAnimation = m_Own;
        m_Actions = foundation_test::PublishedActions(*m_Occurrence);
        std::vector<events::BaseEvent*> list;
        m_Occurrence->AddEvents(events::EventList(list));
        // These names follow the order in which AddEvents fills the list, so a reordering there
        // would journal events under the wrong names.
        const char* names[] = {"start",  "play",     "pause",         "update",
                               "rewind", "complete", "step complete", "kill"};
        for (size_t i = 0; i < 8; ++i) {
            std::string name = names[i];
            // Update is left out, so the exact journal comparisons deal with the other seven
            // events alone.
            if (name == "update")
                continue;
            // The cast is unchecked, so each journaled entry has to be an event without arguments.
            // The name is captured by value because the loop variable is gone by the time the
            // event fires.
            static_cast<events::CustomEvent<>*>(list[i])->AddListener(
                engine::Delegate<void()>::Callable([this, name] { m_Journal.push_back(name); }));
        }
    }
    TweenAnimation* AddAnimation(TweenAnimationType type, bool autoPlay) {
        auto* animation = m_Object->AddComponent<TweenAnimation>();
        animation->m_AnimationType = type;
        animation->m_Duration = 1;
        animation->m_EndValue = {1, 1, 1};
        animation->m_AutoPlay = autoPlay;
        // With auto-kill off and -1 loops the tween stays available to a whole test. The pause
        // test overrides both on the own animation to let it complete.
        animation->m_AutoKill = false;
        animation->m_Loops = -1;
        return animation;
    }
    // Suits actions without an argument. Goto, GotoFullPosition and GotoWaypoint at 15 to 17 need
    // one and go through CallAction directly.
    void Call(size_t index) { foundation_test::CallAction(m_Actions[index]); }

    engine::SceneObject* m_Object = nullptr;
    TweenAnimation* m_Own = nullptr;
    TweenOccurrence* m_Occurrence = nullptr;
    foundation_test::Actions m_Actions;
    Lines m_Journal;
};

TEST_F(TweenOccurrenceTest, PublishedActions) {
    EXPECT_EQ(foundation_test::ActionNames(m_Actions),
              (Lines{"Play", "Pause", "TogglePause", "PlayForward", "PlayBackwards", "Flip",
                     "Rewind", "RewindNoDelay", "Restart", "RestartNoDelay", "Complete", "Kill",
                     "KillAndComplete", "RestartIfPaused", "RestartIfPausedNoDelay", "Goto",
                     "GotoFullPosition", "GotoWaypoint"}));
    EXPECT_EQ(foundation_test::ActionArgTypes(m_Actions)[17], "int");
}

// The object is left inactive, so its animation has no tween yet. The reported word is not always
// the action's own name: action 7, RewindNoDelay, reports "Rewind", and action 14,
// RestartIfPausedNoDelay, reports "Restart".
TEST_F(TweenOccurrenceTest, CommandsWithoutATweenThrowWithTheirWord) {
    struct Case {
        size_t action;
        const char* word;
    };
    const Case cases[] = {
        {0, "Play"}, {7, "Rewind"}, {16, "fullPosition"}, {14, "Restart"}, {17, "GotoWaypoint"}};
    for (const Case& c : cases) {
        try {
            // The argument's type has to fit the action, a float for the full position and an int
            // for the waypoint.
            if (c.action == 16)
                foundation_test::CallAction(m_Actions[c.action], 1.0f);
            else if (c.action == 17)
                foundation_test::CallAction(m_Actions[c.action], 1);
            else
                Call(c.action);
            // Reached when the command did not throw, which is the failure this test looks for.
            ADD_FAILURE() << c.word;
        } catch (const TweenOccurrence::NullTweenException& failure) {
            const std::string expected =
                "The tween of Box (engine.TweenAnimation) is not created "
                "yet. You can not call " +
                std::string(c.word) + " on it.";
            // Comparing just the prefix leaves the exception free to append more text.
            EXPECT_EQ(std::string(failure.what()).substr(0, expected.size()), expected);
        }
    }
}

TEST_F(TweenOccurrenceTest, CommandsDriveTheTweenAndItsCallbacksAreEvents) {
    m_Object->SetActive(true);
    Frames(1, 0.1f);  // the occurrence starts and connects its events
    Call(0);          // Play
    Frames(2, 0.1f);
    // Play is raised before start, and both have arrived within two frames of the command.
    EXPECT_EQ(m_Journal, (Lines{"play", "start"}));
    Call(0);  // playing: nothing
    Call(8);  // Restart restarts a playing tween
    EXPECT_TRUE(m_Own->Tween().IsPlaying());
    Call(2);  // TogglePause
    EXPECT_FALSE(m_Own->Tween().IsPlaying());
    // The tween is paused here, so the elapsed time stays exactly where Goto put it.
    foundation_test::CallAction(m_Actions[15], 0.25f);  // Goto
    EXPECT_NEAR(m_Own->Tween().Elapsed(), 0.25f, 1e-4f);
    // Drops whatever the restart, pause and jump added, so that the next comparison sees the kill
    // alone.
    m_Journal.clear();
    Call(11);  // Kill
    EXPECT_EQ(m_Journal, (Lines{"kill"}));
    // A killed tween counts as missing, just like one that has not been created.
    EXPECT_THROW(Call(0), TweenOccurrence::NullTweenException);
}

TEST_F(TweenOccurrenceTest, GotoWaypointPlacesAPathAndWarnsForAnAnimationWithoutWaypoints) {
    struct Case {
        const char* name;
        bool path;
    };
    for (const Case& c : {Case{"path", true}, Case{"move", false}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        m_Log.Clear();
        if (c.path) {
            auto* path = m_Object->AddComponent<engine::PathAnimation>();
            path->m_Waypoints = {{2, 0, 0}, {4, 0, 0}};
            path->m_Ease = engine::Ease::Linear;
            path->m_AutoPlay = false;
            m_Occurrence->m_ABSAnimation = path;
        }
        std::vector<int> waypoints;
        m_Occurrence->OnWaypointChange.AddListener(engine::Delegate<void(int)>::Callable(
            [&waypoints](int index) { waypoints.push_back(index); }));
        m_Object->SetActive(true);
        Frames(1, 0.1f);
        foundation_test::CallAction(m_Actions[17], 2);
        const engine::TweenHandle& tween = m_Occurrence->ABSAnimation()->Tween();
        EXPECT_FALSE(tween.IsPlaying());
        if (c.path) {
            EXPECT_NEAR(m_Object->GetTransform()->Position().x, 4.0f, 1e-4f);
            ASSERT_FALSE(waypoints.empty());
            EXPECT_EQ(waypoints.back(), 2);
            EXPECT_EQ(m_Log.Count(engine::LogLevel::Warning), 0u);
        } else {
            EXPECT_EQ(tween.Elapsed(), 0.0f);
            EXPECT_EQ(m_Log.Count(engine::LogLevel::Warning), 1u);
        }
    }
}

TEST_F(TweenOccurrenceTest, PauseOthersHoldsTheOtherAnimationsOfTheTargetUntilCompletion) {
    struct Case {
        const char* name;
        TweenAnimationType own;
        bool sameTypes;
        bool movePaused;
        bool scalePaused;
        bool fadePaused;
    };
    const Case cases[] = {
        {"move, same types", TweenAnimationType::Move, true, true, false, false},
        {"move, all types", TweenAnimationType::Move, false, true, true, true},
        {"fade, same types", TweenAnimationType::Fade, true, false, false, true},
        {"fade, all types", TweenAnimationType::Fade, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        m_Own->m_AnimationType = c.own;
        m_Own->m_AutoKill = true;
        m_Own->m_Loops = 1;
        m_Own->m_Duration = 0.5f;
        // A fade drives the object's graphic, not the object: still the same object.
        m_Object->AddComponent<engine::Text>();
        TweenAnimation* move = AddAnimation(TweenAnimationType::Move, true);
        TweenAnimation* scale = AddAnimation(TweenAnimationType::Scale, true);
        TweenAnimation* fade = AddAnimation(TweenAnimationType::Fade, true);
        m_Occurrence->m_PauseOtherAnimations = true;
        m_Occurrence->m_PauseSameTypes = c.sameTypes;
        // Another object's move and fade are never paused: another target.
        engine::SceneObject* other = engine::SceneObject::Create("Other");
        auto* elsewhere = m_Object->AddComponent<TweenAnimation>();
        elsewhere->m_Target = other->GetTransform();
        elsewhere->m_Duration = 1;
        elsewhere->m_Loops = -1;
        TweenAnimation* fadeElsewhere = AddAnimation(TweenAnimationType::Fade, true);
        fadeElsewhere->m_Target = other->AddComponent<engine::Text>();
        m_Object->SetActive(true);
        Frames(1, 0.1f);
        Call(0);
        EXPECT_TRUE(m_Own->Tween().IsPlaying());
        EXPECT_EQ(!move->Tween().IsPlaying(), c.movePaused);
        EXPECT_EQ(!scale->Tween().IsPlaying(), c.scalePaused);
        EXPECT_EQ(!fade->Tween().IsPlaying(), c.fadePaused);
        EXPECT_TRUE(elsewhere->Tween().IsPlaying());
        EXPECT_TRUE(fadeElsewhere->Tween().IsPlaying());
        Frames(4, 0.1f);
        EXPECT_EQ(!move->Tween().IsPlaying(), c.movePaused);
        EXPECT_EQ(!scale->Tween().IsPlaying(), c.scalePaused);
        EXPECT_EQ(!fade->Tween().IsPlaying(), c.fadePaused);
        Frames(3, 0.1f);  // the own tween completed: the others play again
        EXPECT_TRUE(move->Tween().IsPlaying());
        EXPECT_TRUE(scale->Tween().IsPlaying());
        EXPECT_TRUE(fade->Tween().IsPlaying());
    }
}

}  // namespace
