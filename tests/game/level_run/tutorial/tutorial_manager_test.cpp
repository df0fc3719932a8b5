// The tutorial on a real canvas with taps: the first run stage by stage, nothing on a run after
// it is done, the flag alone, an early tap during the delay, a pointer shown during the enable,
// and the level end marking it done.
#include "game/level_run/tutorial/tutorial_manager.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/data/preferences.h"
#include "engine/input/input.h"
#include "framework/events/custom_event.h"
#include "framework/events/eventable_behaviour.h"
#include "tests/engine/ui/ui_test_support.h"
#include "tests/game/content/level_content_test_support.h"

namespace tutorial_manager_test {
namespace {

using Kelm::Quillmarch::Tutorial::TutorialManager;
using Stage = TutorialManager::TutorialStage;
using Kelm::Quillmarch::Content::CreateGameContent;
using Kelm::Quillmarch::Content::GameContent;

// Publishes [0] Ping.
class Pinger : public Kelm::Framework::GenericEventSystem::EventableBehaviour {
  public:
    Kelm::Framework::GenericEventSystem::CustomEvent<> Ping;
    void AddEvents(Kelm::Framework::GenericEventSystem::EventList list) override {
        EventableBehaviour::AddEvents(list);
        // Becomes event 0, the index that the first stage's start event names in MakeTutorial().
        list.Add(&Ping);
    }
};

// Builds a canvas with two real buttons, a pointer, a blocker and a full-size click area, and
// counts the clicks on the two buttons. MakeTutorial() then sets up a manager with two stages over
// them.
class TutorialTest : public level_content_test::LevelTest {
  protected:
    void SetUp() override {
        LevelTest::SetUp();
        m_Content = &CreateGameContent();
        m_Canvas = engine_test::MakeCanvas("Canvas");
        m_Pinger = engine::SceneObject::Create("Pinger")->AddComponent<Pinger>();
        m_Play = engine_test::MakeButton("Play", m_Canvas, {0, -500});
        m_Upgrade = engine_test::MakeButton("Upgrade", m_Canvas, {300, 200});
        // Taps land on the click area, so a count that rises here shows that the manager passed
        // the click on to the stage's button.
        m_Play->OnClick().AddListener(engine::Bind<&TutorialTest::PlayClicked>(this));
        m_Upgrade->OnClick().AddListener(engine::Bind<&TutorialTest::UpgradeClicked>(this));
        m_Blocker =
            engine_test::MakeImage("Blocker", m_Canvas, {0, 0}, {1080, 1920})->GetRectTransform();
        m_Pointer =
            engine_test::MakeImage("Pointer", m_Canvas, {0, 0}, {80, 80})->GetRectTransform();
        // A depth unlike that of the other elements, so the first test can tell that placing the
        // pointer over a button changes x and y but not z.
        m_Pointer->GetTransform()->SetLocalPosition({0, 0, 5});
        // On top of everything: the tap that ends a stage lands on it.
        m_ClickArea = engine_test::MakeButton("ClickArea", m_Canvas, {0, 0}, {1080, 1920});
        // Both start hidden, because showing them is the manager's work and PointerUp() must be
        // false before the first stage.
        for (auto* rect : {m_Blocker, m_Pointer})
            rect->GetSceneObject()->SetActive(false);
    }
    void PlayClicked() { ++playClicks; }
    void UpgradeClicked() { ++upgradeClicks; }

    // Stage 0: on Ping, no delay, over Play (offset (10, -20)); stage 1: right after, with
    // `delay` seconds, over Upgrade. Both buttons hidden until their stage.
    TutorialManager* MakeTutorial(float delay = 0.5f, bool firstWaitsForPing = true) {
        engine::SceneObject* object = engine::SceneObject::Create("Tutorial");
        // Enabling can already run a stage, so the object stays inactive until the stages and
        // references are complete.
        object->SetActive(false);
        auto* manager = object->AddComponent<TutorialManager>();
        manager->m_Pointer = m_Pointer;
        manager->m_ClickBlocker = m_Blocker;
        manager->m_ClickArea = m_ClickArea;
        manager->m_IsDone_Tutorial = m_Content->tutorialDone;
        manager->m_OnLevel_End = m_Content->levelEnd;
        // Without a start event the stage begins as soon as its turn comes: for stage 0 that is
        // inside SetActive(true) below, for stage 1 it is the end of stage 0, with its delay still
        // to pass.
        Stage first;
        if (firstWaitsForPing)
            first.startEvent = {engine::Ref<engine::Object>(m_Pinger), 0};
        first.button = m_Play;
        first.buttonOffset = {10, -20};
        first.disableButtonFromBegining = true;
        Stage second;
        second.delay = delay;
        second.button = m_Upgrade;
        second.disableButtonFromBegining = true;
        manager->m_Stages = {first, second};
        object->SetActive(true);
        return manager;
    }
    // Taps the middle of the 1080 by 1920 area, then runs one frame so that the input is handled
    // before the caller checks anything.
    void Tap() {
        engine::Input::Tap({540, 960});
        Frames(1, 0.1f);
    }
    bool Shown(engine::Component* component) const {
        return component->GetSceneObject()->ActiveSelf();
    }
    // True only with both parts visible, so a false result means that at least one is hidden, not
    // necessarily both.
    bool PointerUp() const { return Shown(m_Pointer) && Shown(m_Blocker); }

    GameContent* m_Content = nullptr;
    engine::Canvas* m_Canvas = nullptr;
    Pinger* m_Pinger = nullptr;
    engine::Button* m_Play = nullptr;
    engine::Button* m_Upgrade = nullptr;
    engine::RectTransform* m_Blocker = nullptr;
    engine::RectTransform* m_Pointer = nullptr;
    engine::Button* m_ClickArea = nullptr;
    int playClicks = 0;
    int upgradeClicks = 0;
};

TEST_F(TutorialTest, FirstRunGuidesStageByStageAndTheLevelEndMarksItDone) {
    TutorialManager* manager = MakeTutorial();
    // The buttons of waiting stages are hidden when the manager starts, which takes a frame after
    // the enable.
    Frames(1, 0.1f);
    EXPECT_FALSE(Shown(m_Play));
    EXPECT_FALSE(Shown(m_Upgrade));
    EXPECT_FALSE(PointerUp()) << "stage 0 waits for its event";
    Tap();
    EXPECT_EQ(playClicks, 0) << "no stage on screen: the tap does nothing";

    m_Pinger->Ping.Invoke();
    EXPECT_TRUE(PointerUp()) << "no delay: shown in the same call";
    EXPECT_TRUE(Shown(m_Play));
    EXPECT_FALSE(Shown(m_Upgrade));
    const glm::vec3 pointer = m_Pointer->GetTransform()->Position();
    const glm::vec3 play = m_Play->GetTransform()->Position();
    // The stage's offset of (10, -20) is added to the position of Play.
    EXPECT_FLOAT_EQ(pointer.x, play.x + 10);
    EXPECT_FLOAT_EQ(pointer.y, play.y - 20);
    EXPECT_FLOAT_EQ(pointer.z, 5) << "the pointer keeps its own depth";

    Tap();
    EXPECT_EQ(playClicks, 1) << "the tap performs the real button's click once";
    EXPECT_EQ(manager->m_StageIndex, 1);
    EXPECT_FALSE(PointerUp()) << "stage 1 waits its delay";
    EXPECT_TRUE(Shown(m_Play)) << "a finished stage's button stays";
    m_Pinger->Ping.Invoke();
    EXPECT_EQ(manager->m_StageIndex, 1) << "a stage runs once per registration";
    // Five frames of 0.1 seconds cover the 0.5 second delay of stage 1.
    Frames(5, 0.1f);
    EXPECT_TRUE(PointerUp());
    EXPECT_TRUE(Shown(m_Upgrade));
    Tap();
    EXPECT_EQ(upgradeClicks, 1);
    EXPECT_EQ(playClicks, 1);
    EXPECT_FALSE(PointerUp());

    EXPECT_FALSE(m_Content->tutorialDone->GetValue()) << "all stages done is not the level end";
    m_Content->levelEnd->Invoke();
    EXPECT_TRUE(m_Content->tutorialDone->GetValue());
    // The store writes what was set during a frame at its end.
    engine::PlayerLoop::Step(0.0f);
    // A second store reads the file from disk, so the check covers what was written and not just
    // the values in memory. The level end leaves two marks, the Tutorial_IsDone key and the saved
    // flag, and the next test shows that both count.
    engine::PreferencesStore file;
    file.OpenReadOnly(m_Folder / "preferences.json");
    EXPECT_EQ(file.GetInt("Tutorial_IsDone", 0), 1);
    EXPECT_TRUE(file.HasKey("tutorial-done"));
    EXPECT_EQ(Errors(), 0) << FirstError();
}

TEST_F(TutorialTest, StoredMarksDecideWhetherItRunsAndWhetherButtonsHide) {
    struct Case {
        const char* name;
        bool key;
        bool flag;
        bool runs;
        bool hides;
    };
    // The tutorial is skipped only when both marks are set. Hiding the buttons depends on the flag
    // alone: with the flag but no key the stages still run, yet Play stays visible from the start.
    const std::vector<Case> cases = {
        {"both marks", true, true, false, false},
        {"flag only", false, true, true, false},
        {"key only", true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Preferences carry over between the cases; without this, "flag only" would inherit the
        // key set by "both marks".
        engine::Preferences::DeleteKey("Tutorial_IsDone");
        if (c.key)
            engine::Preferences::SetInt("Tutorial_IsDone", 1);
        m_Content->tutorialDone->SetValue(c.flag);
        m_Content->tutorialDone->Save();
        // An earlier manager may have left the buttons hidden, and the check on Play needs a known
        // starting state.
        m_Play->GetSceneObject()->SetActive(true);
        m_Upgrade->GetSceneObject()->SetActive(true);
        TutorialManager* manager = MakeTutorial();
        Frames(1, 0.1f);
        EXPECT_EQ(!Shown(m_Play), c.hides);
        m_Pinger->Ping.Invoke();
        EXPECT_EQ(PointerUp(), c.runs);
        engine::Destroy(manager->GetSceneObject());
        Frames(1, 0.1f);
        // The cases that run end with stage 0 still on screen, and destroying the manager is not
        // relied on to hide its pointer and blocker.
        for (auto* rect : {m_Blocker, m_Pointer})
            rect->GetSceneObject()->SetActive(false);
    }
}

TEST_F(TutorialTest, TapDuringTheDelayFinishesTheStageAndNoPointerFollows) {
    TutorialManager* manager = MakeTutorial(1.0f);
    Frames(1, 0.1f);
    m_Pinger->Ping.Invoke();
    Tap();  // stage 0
    ASSERT_EQ(manager->m_StageIndex, 1);
    // Only about 0.2 of the 1.0 second delay passes here, so the next tap comes before the pointer
    // of stage 1.
    Frames(2, 0.1f);
    Tap();  // stage 1, before its pointer
    EXPECT_EQ(upgradeClicks, 1);
    // With two stages, index 2 is one past the last, which means that the tutorial has run
    // through.
    EXPECT_EQ(manager->m_StageIndex, 2);
    EXPECT_TRUE(Shown(m_Upgrade)) << "the button the pointer would have shown appears";
    // Two seconds, well beyond the delay, so a pointer still pending would have appeared by now.
    Frames(20, 0.1f);
    EXPECT_FALSE(PointerUp()) << "the delayed pointer was stopped with its stage";
    Tap();
    EXPECT_EQ(upgradeClicks, 1);
}

TEST_F(TutorialTest, PointerShownDuringTheEnableKeepsItsButton) {
    MakeTutorial(0.5f, false);  // stage 0 runs at once, in the enable
    // Checked before any frame has run, so the pointer can only come from the enable inside
    // MakeTutorial().
    EXPECT_TRUE(PointerUp());
    Frames(1, 0.1f);  // the start hides the buttons of later stages only
    EXPECT_TRUE(Shown(m_Play));
    EXPECT_FALSE(Shown(m_Upgrade));
    Tap();
    EXPECT_EQ(playClicks, 1);
}

TEST_F(TutorialTest, LevelEndMidStageMarksDoneAndTheStageStaysUntilTapped) {
    MakeTutorial();
    Frames(1, 0.1f);
    m_Pinger->Ping.Invoke();
    // Arrives while stage 0 is on screen. Setting the flag does not stop a manager that is already
    // running: the pointer stays and the tap still clicks Play.
    m_Content->levelEnd->Invoke();
    EXPECT_TRUE(m_Content->tutorialDone->GetValue());
    EXPECT_TRUE(PointerUp());
    Tap();
    EXPECT_EQ(playClicks, 1);
    EXPECT_FALSE(PointerUp());
}

}  // namespace
}  // namespace tutorial_manager_test
