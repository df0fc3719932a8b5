/*
 * Runs panels through showing, hiding, forcing, cancelling and completing, and compares the exact
 * order of what they report. Hooks of SteppedPanel and event listeners added by Note write into
 * one shared journal, so a test sees how they interleave and whether the content was active at
 * each event. MakePanel returns a panel whose enable has already begun to show it, so many tests
 * clear the journal before the part they check. SteppedPanel lets a test decide when a transition
 * ends, while the tween panels end theirs by the length of an animation.
 */
#include "framework/ui/panels/ui_panel.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/animation/tween_animation.h"
#include "engine/core/transform.h"
#include "framework/ui/actions_and_events/button_event.h"
#include "tests/framework/foundation/foundation_test_support.h"
#include "tests/framework/ui/ui_framework_test_support.h"

namespace ui_test {
namespace {

using Kelm::Framework::UI::InstantPanel;
using Kelm::Framework::UI::TweenAnimationPanel;
using Kelm::Framework::UI::UIPanel;

// One list for hooks and listeners, so their relative order is kept. It outlives a test, which is
// why SetUp clears it.
std::vector<std::string>& Journal() {
    static std::vector<std::string> lines;
    return lines;
}

// A panel whose transitions last until `release` is set, and that writes its hooks down.
class SteppedPanel : public UIPanel {
  public:
    // Set it after a transition has begun: starting one clears it.
    bool release = false;
    bool instant = false;

  protected:
    // Both directions use the same wait, so one flag ends whichever is running.
    std::optional<engine::Routine> ShowProcess() override { return Process(); }
    std::optional<engine::Routine> HideProcess() override { return Process(); }
    void OnStartShowing() override { Journal().push_back("hook start show"); }
    void OnStartHiding() override { Journal().push_back("hook start hide"); }
    void OnCompleteShowing() override { Journal().push_back("hook complete show"); }
    void OnCompleteHiding() override { Journal().push_back("hook complete hide"); }
    void OnCancelShowing() override { Journal().push_back("hook cancel show"); }
    void OnCancelHiding() override { Journal().push_back("hook cancel hide"); }

  private:
    std::optional<engine::Routine> Process() {
        if (instant)
            return std::nullopt;
        // Without this the release that ended the last transition would also end the new one at
        // once.
        release = false;
        return Wait();
    }
    // The condition is polled as frames run, so setting the flag does nothing by itself until the
    // next frame. It reads the panel, which must be alive for as long as the routine is.
    engine::Routine Wait() {
        co_await engine::WaitUntil([this] { return release; });
    }
};

class PanelTest : public UITest {
  protected:
    void SetUp() override {
        UITest::SetUp();
        Journal().clear();
        m_Content = engine::SceneObject::Create("Content");
        // Starts inactive, so an "(on)" in the journal shows that the panel switched it on.
        m_Content->SetActive(false);
    }
    // Builds the panel on an inactive object, so that its content, its flag and its listeners are
    // in place before the enable shows it. An instant panel comes back shown; a SteppedPanel comes
    // back still showing and needs a Release.
    template <class P>
    P* MakePanel(bool deactivateOnHide = true) {
        auto* object = engine::SceneObject::Create("Panel");
        object->SetActive(false);
        auto* panel = object->AddComponent<P>();
        panel->m_Panel = m_Content;
        panel->m_DeactivateOnHide = deactivateOnHide;
        // Before the activation, or the journal would miss the first show.
        Note(panel);
        object->SetActive(true);  // the enable shows it
        return panel;
    }
    // Writes the panel's events and the content's activation at each.
    void Note(UIPanel* panel) {
        // The listener looks at the content when the event arrives, not when it is added. It keeps
        // the pointer to the text, which is fine for the string literals passed below.
        auto note = [this](const char* what) {
            return UIPanel::Listener::Callable([this, what] {
                Journal().push_back(std::string(what) +
                                    (m_Content->ActiveSelf() ? " (on)" : " (off)"));
            });
        };
        panel->AddOnStartShow(note("start show"));
        panel->AddOnCompleteShow(note("complete show"));
        panel->AddOnStartHide(note("start hide"));
        panel->AddOnCompleteHide(note("complete hide"));
        panel->AddOnCancelTransition(note("cancel"));
    }
    // Ends the running transition; the frame gives the waiting routine the chance to see the flag.
    static void Release(SteppedPanel* panel) {
        panel->release = true;
        Frames(1);
    }
    engine::SceneObject* m_Content = nullptr;
};

TEST_F(PanelTest, AnInstantPanelStartsAndCompletesWithinTheCall) {
    for (bool deactivate : {true, false}) {
        SCOPED_TRACE(deactivate);
        Journal().clear();
        // Both passes start from inactive content, whatever the one before left behind.
        m_Content->SetActive(false);
        auto* panel = MakePanel<InstantPanel>(deactivate);
        EXPECT_TRUE(panel->IsShown());
        panel->Hide();
        EXPECT_FALSE(panel->IsShown());
        EXPECT_FALSE(panel->IsTransitioning());
        // The content is deactivated before the event is raised, so listeners of a completed hide
        // already find it off, unless the panel is told to keep it.
        const char* completed = deactivate ? "complete hide (off)" : "complete hide (on)";
        EXPECT_EQ(Journal(),
                  (Lines{"start show (on)", "complete show (on)", "start hide (on)", completed}));
        engine::Destroy(panel->GetSceneObject());
        // Lets the destruction happen before the next pass clears the journal and makes another
        // panel on the same content.
        Frames(1);
    }
}

TEST_F(PanelTest, ATransitionCompletesWhenItsProcessEndsAndRefusesRequestsMeanwhile) {
    auto* panel = MakePanel<SteppedPanel>();
    EXPECT_TRUE(panel->IsShowing());
    // Refused requests are dropped, not queued: once released, the panel is shown and rests there.
    panel->Hide();  // refused while showing
    panel->Show();
    Frames(3);
    EXPECT_TRUE(panel->IsShowing());
    Release(panel);
    EXPECT_TRUE(panel->IsShown());
    EXPECT_FALSE(panel->IsTransitioning());
    panel->Show();  // refused while shown
    panel->Hide();
    EXPECT_TRUE(panel->IsHiding());
    panel->Show();  // refused while hiding
    Release(panel);
    // At each step the hook runs before the listeners. The content is already on at the start of
    // the show and stays on until the hide completes. The four refused calls leave no line.
    EXPECT_EQ(Journal(), (Lines{"hook start show", "start show (on)", "hook complete show",
                                "complete show (on)", "hook start hide", "start hide (on)",
                                "hook complete hide", "complete hide (off)"}));
}

TEST_F(PanelTest, ForceHideWhileShowingCancelsTheShowThenRunsTheWholeHide) {
    auto* panel = MakePanel<SteppedPanel>();
    Journal().clear();
    // A plain Hide would be refused here. The show is cancelled first and never completes, so
    // listeners get a cancel and then a full hide.
    panel->ForceHide();
    EXPECT_TRUE(panel->IsHiding());
    Release(panel);
    EXPECT_EQ(Journal(), (Lines{"hook cancel show", "cancel (on)", "hook start hide",
                                "start hide (on)", "hook complete hide", "complete hide (off)"}));
}

TEST_F(PanelTest, ForceShowOnAShownPanelRunsTheShowAgain) {
    auto* panel = MakePanel<SteppedPanel>();
    Release(panel);
    Journal().clear();
    // Starts over from the shown state with no hide or cancel in between; a plain Show would do
    // nothing.
    panel->ForceShow();
    Release(panel);
    EXPECT_EQ(Journal(), (Lines{"hook start show", "start show (on)", "hook complete show",
                                "complete show (on)"}));
}

TEST_F(PanelTest, CancelledMidwayAPanelKeepsItsFlagAndItsContent) {
    auto* panel = MakePanel<SteppedPanel>();
    Release(panel);
    panel->Hide();
    Frames(2);
    Journal().clear();
    // Cancelling does not go back to the state before the hide: the panel counts as not shown
    // while its content is still active.
    panel->CancelTransition();
    EXPECT_FALSE(panel->IsShown());
    EXPECT_FALSE(panel->IsTransitioning());
    EXPECT_TRUE(m_Content->ActiveSelf());
    // Would finish the hide if the process were still waiting.
    panel->release = true;
    Frames(2);  // the stopped process completes nothing
    EXPECT_EQ(Journal(), (Lines{"hook cancel hide", "cancel (on)"}));
    // With no transition running there is nothing to cancel, so neither the hook nor the event
    // comes a second time.
    panel->CancelTransition();  // nothing runs
    EXPECT_EQ(Journal().size(), 2u);
}

TEST_F(PanelTest, DisablingWhileHidingLeavesItHiddenAndTheNextEnableShowsIt) {
    auto* panel = MakePanel<SteppedPanel>();
    Release(panel);
    panel->Hide();
    Journal().clear();
    // Disables the component alone. That cancels the hide, and the content, a separate object,
    // stays active.
    panel->SetEnabled(false);
    EXPECT_FALSE(panel->IsShown());
    EXPECT_TRUE(m_Content->ActiveSelf());
    // An enable shows the panel again; it does not resume the cancelled hide.
    panel->SetEnabled(true);
    EXPECT_TRUE(panel->IsShowing());
    EXPECT_EQ(Journal(),
              (Lines{"hook cancel hide", "cancel (on)", "hook start show", "start show (on)"}));
}

TEST_F(PanelTest, DeactivatingThePanelsObjectMidwayCancelsItsTransition) {
    auto* panel = MakePanel<SteppedPanel>();
    Journal().clear();
    // Deactivating the object counts as a disable, so the show is cancelled rather than left
    // waiting on an inactive object.
    panel->GetSceneObject()->SetActive(false);
    EXPECT_FALSE(panel->IsTransitioning());
    EXPECT_EQ(Journal(), (Lines{"hook cancel show", "cancel (on)"}));
}

TEST_F(PanelTest, CompletingAHideKeepsTheContentWhenItIsNotToBeDeactivated) {
    auto* panel = MakePanel<SteppedPanel>(false);
    // Finishes the show begun by the enable without waiting for release, which is still false.
    panel->CompleteTransition();
    EXPECT_TRUE(panel->IsShown());
    panel->Hide();
    Journal().clear();
    // Runs the same completion steps as a process that ends by itself, hook first and then event.
    panel->CompleteTransition();
    EXPECT_FALSE(panel->IsTransitioning());
    EXPECT_TRUE(m_Content->ActiveSelf());
    EXPECT_EQ(Journal(), (Lines{"hook complete hide", "complete hide (on)"}));
}

TEST_F(PanelTest, APanelOnItsOwnObjectShowsOnceWhenItsActivationEnablesIt) {
    auto* object = engine::SceneObject::Create("Self");
    object->SetActive(false);
    auto* panel = object->AddComponent<InstantPanel>();
    panel->m_Panel = object;
    // Note reads this field, so it must name the panel's own object for the journal to follow it.
    m_Content = object;
    Note(panel);
    panel->Show();  // on an inactive object: activating it enables the panel, which does nothing
    EXPECT_TRUE(object->ActiveSelf());
    // Deactivating the content also disables the panel here, yet the hide reports its completion
    // once and no cancel.
    panel->Hide();
    EXPECT_FALSE(object->ActiveSelf());
    EXPECT_EQ(Journal(), (Lines{"start show (on)", "complete show (on)", "start hide (on)",
                                "complete hide (off)"}));
}

TEST_F(PanelTest, PublishedActionsDriveThePanelThroughAuthoredWiring) {
    auto* panel = MakePanel<InstantPanel>();
    // The enable has already shown the panel; hidden again, it has something to do when the button
    // is tapped.
    panel->Hide();
    // Authored wiring refers to actions by position, so their order matters as much as their
    // names: 0 must stay Show for the wiring below.
    EXPECT_EQ(foundation_test::ActionNames(foundation_test::PublishedActions(*panel)),
              (Lines{"Show", "Hide", "ForceShow", "ForceHide", "CompleteTransition",
                     "CancelTransition"}));
    engine::Button* open = MakeButton("Open", m_Canvas, {0, 0});
    // The click component gets its button while inactive, so the reference is there when it is
    // enabled.
    open->GetSceneObject()->SetActive(false);
    auto* click = open->GetSceneObject()
                      ->AddComponent<Kelm::Framework::UI::ActionsAndEvents::NormalButtonEvent>();
    click->m_Button = open;
    open->GetSceneObject()->SetActive(true);
    Wire(click, 0, panel, 0);  // OnClick -> Show
    auto* counter = engine::SceneObject::Create("Counter")->AddComponent<Counter>();
    Wire(panel, 1, counter, 0);  // complete showing -> Note
    Tap(open);
    EXPECT_TRUE(panel->IsShown());
    // One, not two: the show at creation came before the counter was wired.
    EXPECT_EQ(counter->count, 1);
}

// Panels whose transitions are tween animations, built as a designer sets them up: a scale
// animation of the content for each direction that stays when it ends and does not play by
// itself.
class TweenPanelTest : public PanelTest {
  protected:
    // Scales the content that m_Content names at this moment. The object is inactive while the
    // settings are made, so activating it finds them complete.
    engine::TweenAnimation* MakeAnimation(const glm::vec3& scale, float duration, float delay = 0) {
        auto* object = engine::SceneObject::Create("Animation");
        object->SetActive(false);
        auto* animation = object->AddComponent<engine::TweenAnimation>();
        animation->m_AnimationType = engine::TweenAnimationType::Scale;
        animation->m_Target = m_Content->GetTransform();
        animation->m_EndValue = scale;
        animation->m_Duration = duration;
        animation->m_Delay = delay;
        // A tween that killed itself at its end could not be played again by a second show.
        animation->m_AutoKill = false;
        animation->m_AutoPlay = false;
        object->SetActive(true);
        return animation;
    }
    // A hidden panel: it shows itself on its enable and is hidden before its animations are set.
    TweenAnimationPanel* MakeHiddenPanel(engine::TweenAnimationBase* showing,
                                         engine::TweenAnimationBase* hiding) {
        auto* object = engine::SceneObject::Create("Panel");
        object->SetActive(false);
        auto* panel = object->AddComponent<TweenAnimationPanel>();
        panel->m_Panel = m_Content;
        object->SetActive(true);
        // With no animations set yet, the show and this hide complete at once, so the panel is at
        // rest before its animations and listeners are added and the journal starts empty.
        panel->Hide();
        panel->m_Showing = showing;
        panel->m_Hiding = hiding;
        Note(panel);
        return panel;
    }
    glm::vec3 Scale() const { return m_Content->GetTransform()->LocalScale(); }
};

TEST_F(TweenPanelTest, EachDirectionCompletesWhenItsAnimationEnds) {
    auto* panel =
        MakeHiddenPanel(MakeAnimation({1, 1, 1}, 0.45f, 0.3f), MakeAnimation({0, 0, 0}, 0.25f));
    // The showing animation ends at full scale, so it has to start from another one for the end
    // value to prove anything.
    m_Content->GetTransform()->SetLocalScale({0, 0, 0});
    engine::Button* open = MakeButton("Open", m_Canvas, {0, 0});
    open->GetSceneObject()->SetActive(false);
    auto* click = open->GetSceneObject()
                      ->AddComponent<Kelm::Framework::UI::ActionsAndEvents::NormalButtonEvent>();
    click->m_Button = open;
    open->GetSceneObject()->SetActive(true);
    Wire(click, 0, panel, 0);  // OnClick -> Show
    auto* shown = engine::SceneObject::Create("Counter")->AddComponent<Counter>();
    Wire(panel, 1, shown, 0);  // complete showing -> Note

    Tap(open);
    Frames(5);  // the delay and most of the animation
    EXPECT_TRUE(panel->IsShowing());
    EXPECT_EQ(shown->count, 0);
    // Delay and animation take 0.3 + 0.45 = 0.75 s, which is over within eight frames; these bring
    // the count past that.
    Frames(4);
    EXPECT_TRUE(panel->IsShown());
    EXPECT_FALSE(panel->IsTransitioning());
    EXPECT_EQ(shown->count, 1);
    EXPECT_EQ(Scale(), glm::vec3(1, 1, 1));

    panel->Hide();
    // 0.2 s of a 0.25 s animation: the content has to stay on until it has shrunk away.
    Frames(2);
    EXPECT_TRUE(panel->IsHiding());
    EXPECT_TRUE(m_Content->ActiveSelf());
    Frames(3);
    EXPECT_FALSE(panel->IsTransitioning());
    EXPECT_FALSE(m_Content->ActiveSelf());
    EXPECT_EQ(Scale(), glm::vec3(0, 0, 0));
    EXPECT_EQ(Journal(), (Lines{"start show (on)", "complete show (on)", "start hide (on)",
                                "complete hide (off)"}));

    panel->Show();  // the ended animation plays again from its start, delay included
    // Without the delay the animation would be over after 0.45 s; at 0.6 s the panel is still
    // showing.
    Frames(6);
    EXPECT_TRUE(panel->IsShowing());
    Frames(4);
    EXPECT_TRUE(panel->IsShown());
    EXPECT_EQ(shown->count, 2);
}

TEST_F(TweenPanelTest, ADirectionWithoutAPlayableAnimationCompletesAtOnce) {
    struct Case {
        const char* name;
        bool set;    // an animation is set, but its tween was killed
        int frames;  // until each direction completes
    };
    // With no animation a direction completes inside the call; with a killed tween it takes one
    // frame to notice that there is nothing to wait for.
    const Case cases[] = {{"no animation", false, 0}, {"no tween", true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Journal().clear();
        engine::TweenAnimation* animation = c.set ? MakeAnimation({1, 1, 1}, 1) : nullptr;
        if (c.set) {
            engine::TweenHandle tween = animation->Tween();
            // The component stays assigned to the panel, but its tween can no longer play.
            tween.Kill();
        }
        auto* panel = MakeHiddenPanel(animation, animation);
        panel->Show();
        EXPECT_EQ(panel->IsShowing(), c.frames > 0);
        // Runs no frame in the first case, so the checks after it apply to the call itself.
        Frames(c.frames);
        EXPECT_TRUE(panel->IsShown());
        EXPECT_FALSE(panel->IsTransitioning());
        panel->Hide();
        Frames(c.frames);
        EXPECT_FALSE(panel->IsTransitioning());
        EXPECT_EQ(Journal(), (Lines{"start show (on)", "complete show (on)", "start hide (on)",
                                    "complete hide (off)"}));
        // The next case makes its own panel over the same content, so this one has to go first.
        engine::Destroy(panel->GetSceneObject());
        Frames(1);
    }
}

TEST_F(TweenPanelTest, CompletingMidwayFinishesThePanelOnceAndLeavesTheAnimationPlaying) {
    engine::TweenAnimation* showing = MakeAnimation({1, 1, 1}, 0.5f);
    auto* panel = MakeHiddenPanel(showing, nullptr);
    panel->Show();
    Frames(2);
    // Called 0.2 s into a 0.5 s animation. It ends the panel's wait and leaves the tween alone.
    panel->CompleteTransition();
    EXPECT_TRUE(panel->IsShown());
    EXPECT_TRUE(showing->Tween().IsPlaying());
    Frames(5);  // the animation ends by itself; the panel does not complete again
    EXPECT_TRUE(showing->Tween().IsComplete());
    EXPECT_EQ(Journal(), (Lines{"start show (on)", "complete show (on)"}));
}

TEST_F(TweenPanelTest, DestroyingTheAnimationMidwayEndsTheTransition) {
    engine::TweenAnimation* showing = MakeAnimation({1, 1, 1}, 5);
    auto* panel = MakeHiddenPanel(showing, nullptr);
    panel->Show();
    // The animation would have run for five seconds. Losing it counts as its end, so the journal
    // shows a completed show and not a cancelled one.
    engine::Destroy(showing->GetSceneObject());
    Frames(2);
    EXPECT_TRUE(panel->IsShown());
    EXPECT_FALSE(panel->IsTransitioning());
    EXPECT_EQ(Journal(), (Lines{"start show (on)", "complete show (on)"}));
}

}  // namespace
}  // namespace ui_test
