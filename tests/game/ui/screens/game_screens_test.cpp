// The level scene's screens: one panel at a time, the energy refill and its bar, the level text,
// the next-level button (tapped) with what it leaves in the store file, and the death reset.
#include "game/ui/screens/game_screens.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/data/preferences.h"
#include "engine/input/input.h"
#include "framework/wiring/action_calling/action_call_utility.h"
#include "tests/engine/ui/ui_test_support.h"
#include "tests/framework/foundation/resources/resource_test_support.h"
#include "tests/game/content/level_content_test_support.h"

namespace game_screens_test {
namespace {

using foundation_test::MakeResource;
using Kelm::Framework::PrimaryResourceSystem::FloatResource;
using Kelm::Framework::PrimaryResourceSystem::IntResource;
using Kelm::Framework::UI::InstantPanel;
using namespace Kelm::Quillmarch::UI;
using Kelm::Quillmarch::Content::GameContent;

// Sets up the level scene's panels and energy for the screen tests. MakeEnabler creates the energy
// resource and four panels, hands them to a PanelEnabler and remembers the panels, so that Shown
// can sum up their state as a string of four digits. The panel and energy tests begin with
// MakeEnabler, since m_Energy and m_Panels are empty before it; the others build just the objects
// they need. Components are mostly added to inactive objects, so that their fields are set before
// they are enabled.
class ScreensTest : public level_content_test::LevelTest {
  protected:
    InstantPanel* MakePanel(const std::string& name) {
        engine::SceneObject* object = engine::SceneObject::Create(name);
        object->SetActive(false);
        auto* panel = object->AddComponent<InstantPanel>();
        // The panel controls the very object it sits on, which is why Shown can check that
        // object's active state as well.
        panel->m_Panel = object;
        object->SetActive(true);
        return panel;
    }
    // Meant to be called once per test: each call appends four more panels to m_Panels and
    // replaces m_Energy.
    PanelEnabler* MakeEnabler(float addEnergy) {
        m_Energy = MakeResource<FloatResource>("Energy");
        engine::SceneObject* object = engine::SceneObject::Create("Panels");
        object->SetActive(false);
        auto* enabler = object->AddComponent<PanelEnabler>();
        enabler->m_EnergyBar = m_Energy;
        enabler->m_AddEnergy = addEnergy;
        // Each pair holds the address of an enabler field, so the loop fills the field and records
        // the same panel. The order here fixes the digit order in Shown.
        for (auto [field, name] :
             {std::pair{&enabler->m_StartPanel, "Start"},
              std::pair{&enabler->m_GamePlayPanel, "GamePlay"},
              std::pair{&enabler->m_WinPanel, "Win"}, std::pair{&enabler->m_LosePanel, "Lose"}}) {
            *field = MakePanel(name);
            m_Panels.push_back(field->Get());
        }
        object->SetActive(true);
        return enabler;
    }
    // "1" for each shown panel, in the order start, game play, win, lose.
    std::string Shown() const {
        std::string shown;
        // A panel counts as shown only if it says so and its object is active too; a mismatch
        // between the two reads as 0.
        for (auto* panel : m_Panels)
            shown += panel->IsShown() && panel->GetSceneObject()->ActiveSelf() ? "1" : "0";
        return shown;
    }

    FloatResource* m_Energy = nullptr;
    std::vector<Kelm::Framework::UI::UIPanel*> m_Panels;
};

TEST_F(ScreensTest, EachShowActionLeavesOnlyItsPanelShown) {
    PanelEnabler* enabler = MakeEnabler(0);
    struct Case {
        void (PanelEnabler::*show)();
        const char* shown;
    };
    // The order jumps between panels so that each call has to hide a different predecessor, and
    // the repeated last row checks that showing a shown panel leaves it shown.
    const std::vector<Case> cases = {
        {&PanelEnabler::ShowWinPanel, "0010"},      {&PanelEnabler::ShowStartPanel, "1000"},
        {&PanelEnabler::ShowGamePlayPanel, "0100"}, {&PanelEnabler::ShowLosePanel, "0001"},
        {&PanelEnabler::ShowWinPanel, "0010"},      {&PanelEnabler::ShowWinPanel, "0010"},
    };
    for (const Case& c : cases) {
        (enabler->*c.show)();
        EXPECT_EQ(Shown(), c.shown);
    }
    // Published in the order start, game play, win, lose.
    using Kelm::Framework::GenericEventSystem::ActionCalling::ActionCallUtility;
    for (auto [index, shown] :
         {std::pair{0, "1000"}, std::pair{1, "0100"}, std::pair{2, "0010"}, std::pair{3, "0001"}}) {
        // Calls the action by its position, so reordering the published actions would open the
        // wrong panel for a caller that holds an index.
        ActionCallUtility::Call(enabler, index);
        EXPECT_EQ(Shown(), shown) << "action " << index;
    }
}

TEST_F(ScreensTest, EnergyStartsFullRefillsUncappedAndTheBarFollows) {
    // Ten energy per second, so a frame of 0.1 seconds adds 1. This also creates m_Energy, which
    // the bar below needs.
    PanelEnabler* enabler = MakeEnabler(10);
    engine::SceneObject* barObject = engine::SceneObject::Create("EnergyBar");
    barObject->SetActive(false);
    auto* image = barObject->AddComponent<engine::Image>();
    auto* bar = barObject->AddComponent<EnergyBar>();
    bar->m_Resource = m_Energy;
    bar->m_Image = image;
    barObject->SetActive(true);
    Frames(1);
    EXPECT_EQ(m_Energy->GetValue(), 100.0f) << "set full at start";

    m_Energy->SetValue(99.5f);
    // Checked before a frame has run: the bar reacts to the change of value itself, and 99.5 of
    // 100 gives 0.995.
    EXPECT_FLOAT_EQ(image->FillAmount(), 0.995f);
    // The refill tests for full before adding and does not cap the sum: 99.5 + 1 = 100.5. The
    // image still stops at 1.
    Frames(1, 0.1f);
    EXPECT_FLOAT_EQ(m_Energy->GetValue(), 100.5f) << "the last step passes the full mark";
    EXPECT_EQ(image->FillAmount(), 1.0f);
    // Already at or above 100, so this frame adds nothing.
    Frames(1, 0.1f);
    EXPECT_FLOAT_EQ(m_Energy->GetValue(), 100.5f) << "nothing added at full energy";

    m_Energy->SetValue(-5);
    EXPECT_EQ(image->FillAmount(), 0.0f) << "a negative energy shows an empty bar";
    // The refill runs on scaled time, so three frames add 0 in total.
    engine::Time::SetTimeScale(0);
    Frames(3, 0.1f);
    EXPECT_EQ(m_Energy->GetValue(), -5.0f) << "a time scale of 0 stops the refill";
    // Back to normal speed, and the refill goes on from the negative value: -5 + 1 = -4.
    engine::Time::SetTimeScale(1);
    Frames(1, 0.1f);
    EXPECT_FLOAT_EQ(m_Energy->GetValue(), -4.0f);

    barObject->SetActive(false);
    // A bar that still followed would show 0.5 here; it keeps the 0 from the negative energy.
    m_Energy->SetValue(50);
    EXPECT_EQ(image->FillAmount(), 0.0f) << "a disabled bar stops following";
    (void)enabler;
}

TEST_F(ScreensTest, LevelNumberTextAndTheNextLevelButtonSaveTheWholePosition) {
    GameContent& content = Start();
    engine::Canvas* canvas = engine_test::MakeCanvas("Canvas");
    engine::Text* text = engine_test::MakeRect("Level", canvas, {0, 800}, {300, 80})
                             ->GetSceneObject()
                             ->AddComponent<engine::Text>();
    engine::SceneObject* displayerObject = engine::SceneObject::Create("LevelNumber");
    displayerObject->SetActive(false);
    auto* displayer = displayerObject->AddComponent<LevelNumberDisplayer>();
    displayer->m_Levels = content.infiniteLevels;
    displayer->m_Text = text;
    engine::Button* next = engine_test::MakeButton("Next", canvas, {0, -600});
    // Switched off while the component gets its button and level list, then on again, so it is
    // enabled with both present.
    next->GetSceneObject()->SetActive(false);
    auto* go = next->GetSceneObject()->AddComponent<GoNextLevelButton>();
    go->m_Button = next;
    go->m_Levels = content.infiniteLevels;
    next->GetSceneObject()->SetActive(true);
    displayerObject->SetActive(true);
    // The displayer's format is left at its default, which gives the text checked next.
    engine::PlayerLoop::Step(level_content_test::kFrame);
    EXPECT_EQ(text->GetText(), "LEVEL 1");

    engine::Input::Tap(engine_test::ScreenCentre(next));
    // Two frames pass before the checks, by which time the click is handled, the next scene is
    // active and the store has been written.
    engine::PlayerLoop::Step(level_content_test::kFrame);
    engine::PlayerLoop::Step(level_content_test::kFrame);
    EXPECT_EQ(content.infiniteLevels->InfiniteLevelNumber(), 2);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().Name(), "Level 2");
    // Both the counter and the list's position are in the file, not only in memory.
    engine::PreferencesStore file;
    // Stops the test if the file did not load, since the values read below would then mean
    // nothing.
    ASSERT_EQ(file.OpenReadOnly(m_Folder / "preferences.json"),
              engine::PreferencesStore::OpenOutcome::Loaded);
    // The file holds the position counted from 0, so level number 2 is stored as 1.
    EXPECT_EQ(file.GetInt("infinite-level-list", -1), 1);
    EXPECT_EQ(file.GetInt("level-list", -1), content.levels->CurrentRawLevelIndex());
    // Pins the value itself, as the comparison above would also pass if file and memory agreed on
    // a wrong index.
    EXPECT_EQ(content.levels->CurrentRawLevelIndex(), 1);
    EXPECT_EQ(Errors(), 0) << FirstError();
}

// Only {0} is a mark: it is replaced wherever it occurs, other braces such as {1} stay as written,
// and a format without it comes back unchanged.
TEST_F(ScreensTest, LevelTextFormatReplacesEveryMark) {
    EXPECT_EQ(FormatWith("LEVEL {0}", "1"), "LEVEL 1");
    EXPECT_EQ(FormatWith("{0}/{0}", "7"), "7/7");
    EXPECT_EQ(FormatWith("no mark", "7"), "no mark");
    EXPECT_EQ(FormatWith("{1} {0}", "7"), "{1} 7");
}

TEST_F(ScreensTest, EnemyDeathResetterSetsTheCountToZero) {
    auto* deaths = MakeResource<IntResource>("Deaths");
    // Set before the journal listens, so the 7 is not recorded and the list below holds only what
    // the reset publishes.
    deaths->SetValue(7);
    auto* resetter = engine::SceneObject::Create("Reset")->AddComponent<EnemyDeathResetter>();
    // Assigned after the component is already live, so ResetDeathes has to read the field when it
    // is called.
    resetter->m_EnemyDeathes = deaths;
    foundation_test::ChangeJournal journal;
    deaths->OnChangeValue.AddListener(
        engine::Bind<&foundation_test::ChangeJournal::Changed<int>>(&journal));
    resetter->ResetDeathes();
    EXPECT_EQ(deaths->GetValue(), 0);
    // One entry means that listeners hear of the reset exactly once, with the new value 0.
    EXPECT_EQ(journal.Take(), std::vector<std::string>{"0"}) << "through the one-value set";
}

}  // namespace
}  // namespace game_screens_test
