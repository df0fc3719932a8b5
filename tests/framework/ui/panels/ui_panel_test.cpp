#include "framework/ui/panels/ui_panel.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/ui/actions_and_events/button_event.h"
#include "tests/framework/foundation/foundation_test_support.h"
#include "tests/framework/ui/ui_framework_test_support.h"

namespace ui_test {
namespace {

using Kelm::Framework::UI::InstantPanel;
using Kelm::Framework::UI::UIPanel;

std::vector<std::string>& Journal() {
    static std::vector<std::string> lines;
    return lines;
}

// A panel whose transitions last until `release` is set, and that writes its hooks down.
class SteppedPanel : public UIPanel {
  public:
    bool release = false;
    bool instant = false;

  protected:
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
        release = false;
        return Wait();
    }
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
        m_Content->SetActive(false);
    }
    template <class P>
    P* MakePanel(bool deactivateOnHide = true) {
        auto* object = engine::SceneObject::Create("Panel");
        object->SetActive(false);
        auto* panel = object->AddComponent<P>();
        panel->m_Panel = m_Content;
        panel->m_DeactivateOnHide = deactivateOnHide;
        Note(panel);
        object->SetActive(true);  // the enable shows it
        return panel;
    }
    // Writes the panel's events and the content's activation at each.
    void Note(UIPanel* panel) {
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
        m_Content->SetActive(false);
        auto* panel = MakePanel<InstantPanel>(deactivate);
        EXPECT_TRUE(panel->IsShown());
        panel->Hide();
        EXPECT_FALSE(panel->IsShown());
        EXPECT_FALSE(panel->IsTransitioning());
        const char* completed = deactivate ? "complete hide (off)" : "complete hide (on)";
        EXPECT_EQ(Journal(),
                  (Lines{"start show (on)", "complete show (on)", "start hide (on)", completed}));
        engine::Destroy(panel->GetSceneObject());
        Frames(1);
    }
}

TEST_F(PanelTest, ATransitionCompletesWhenItsProcessEndsAndRefusesRequestsMeanwhile) {
    auto* panel = MakePanel<SteppedPanel>();
    EXPECT_TRUE(panel->IsShowing());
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
    EXPECT_EQ(Journal(), (Lines{"hook start show", "start show (on)", "hook complete show",
                                "complete show (on)", "hook start hide", "start hide (on)",
                                "hook complete hide", "complete hide (off)"}));
}

TEST_F(PanelTest, ForceHideWhileShowingCancelsTheShowThenRunsTheWholeHide) {
    auto* panel = MakePanel<SteppedPanel>();
    Journal().clear();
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
    panel->CancelTransition();
    EXPECT_FALSE(panel->IsShown());
    EXPECT_FALSE(panel->IsTransitioning());
    EXPECT_TRUE(m_Content->ActiveSelf());
    panel->release = true;
    Frames(2);  // the stopped process completes nothing
    EXPECT_EQ(Journal(), (Lines{"hook cancel hide", "cancel (on)"}));
    panel->CancelTransition();  // nothing runs
    EXPECT_EQ(Journal().size(), 2u);
}

TEST_F(PanelTest, DisablingWhileHidingLeavesItHiddenAndTheNextEnableShowsIt) {
    auto* panel = MakePanel<SteppedPanel>();
    Release(panel);
    panel->Hide();
    Journal().clear();
    panel->SetEnabled(false);
    EXPECT_FALSE(panel->IsShown());
    EXPECT_TRUE(m_Content->ActiveSelf());
    panel->SetEnabled(true);
    EXPECT_TRUE(panel->IsShowing());
    EXPECT_EQ(Journal(),
              (Lines{"hook cancel hide", "cancel (on)", "hook start show", "start show (on)"}));
}

TEST_F(PanelTest, DeactivatingThePanelsObjectMidwayCancelsItsTransition) {
    auto* panel = MakePanel<SteppedPanel>();
    Journal().clear();
    panel->GetSceneObject()->SetActive(false);
    EXPECT_FALSE(panel->IsTransitioning());
    EXPECT_EQ(Journal(), (Lines{"hook cancel show", "cancel (on)"}));
}

TEST_F(PanelTest, CompletingAHideKeepsTheContentWhenItIsNotToBeDeactivated) {
    auto* panel = MakePanel<SteppedPanel>(false);
    panel->CompleteTransition();
    EXPECT_TRUE(panel->IsShown());
    panel->Hide();
    Journal().clear();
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
    m_Content = object;
    Note(panel);
    panel->Show();  // on an inactive object: activating it enables the panel, which does nothing
    EXPECT_TRUE(object->ActiveSelf());
    panel->Hide();
    EXPECT_FALSE(object->ActiveSelf());
    EXPECT_EQ(Journal(), (Lines{"start show (on)", "complete show (on)", "start hide (on)",
                                "complete hide (off)"}));
}

TEST_F(PanelTest, PublishedActionsDriveThePanelThroughAuthoredWiring) {
    auto* panel = MakePanel<InstantPanel>();
    panel->Hide();
    EXPECT_EQ(foundation_test::ActionNames(foundation_test::PublishedActions(*panel)),
              (Lines{"Show", "Hide", "ForceShow", "ForceHide", "CompleteTransition",
                     "CancelTransition"}));
    engine::Button* open = MakeButton("Open", m_Canvas, {0, 0});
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
    EXPECT_EQ(counter->count, 1);
}

}  // namespace
}  // namespace ui_test
