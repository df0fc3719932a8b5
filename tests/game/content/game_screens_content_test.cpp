// The game's level scene with its screens, played through real taps: only the shown screen takes
// taps (the hidden screens' buttons lie under the play button), the play button starts the level,
// and the boss's health bar wakes with the boss fight and follows the boss until it falls.
#include "game/content/game_screens_content.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/ui/event_system.h"
#include "tests/engine/ui/ui_test_support.h"
#include "tests/game/content/level_content_test_support.h"

namespace game_screens_content_test {
namespace {

using namespace Kelm::Quillmarch::Content;
using Kelm::Quillmarch::CharacterControlling::Character;

class GameScreensTest : public level_content_test::LevelTest {
  public:
    GameContent& StartGame() {
        GameContent& content = CreateGameWithScreens();
        content.fightWin->AddEvent(engine::Bind<&LevelTest::FightWon>(this));
        content.levelSuccess->AddEvent(engine::Bind<&LevelTest::LevelWon>(this));
        content.levelLose->AddEvent(engine::Bind<&LevelTest::LevelLost>(this));
        // Not the first play: no tutorial blocker over the screens.
        content.tutorialDone->SetValue(true);
        engine::SceneManager::LoadScene("Level 1");
        engine::PlayerLoop::Step(level_content_test::kFrame);
        return content;
    }
    static engine::SceneObject* TopmostAt(const engine::Component* element) {
        return engine::EventSystem::TopmostObject(engine_test::ScreenCentre(element));
    }
    void Started() { ++starts; }
    void Tap(const engine::Component* element) {
        engine::Input::Tap(engine_test::ScreenCentre(element));
        engine::PlayerLoop::Step(level_content_test::kFrame);
    }

    int starts = 0;
};

TEST_F(GameScreensTest, OnlyTheShownScreenTakesTapsAndPlayStartsTheLevel) {
    GameContent& content = StartGame();
    const ScreensScene& screens = CurrentScreens();
    ASSERT_TRUE(screens.panels);
    EXPECT_TRUE(screens.startPanel->IsShown());
    for (const auto* hidden :
         {screens.gamePlayPanel.Get(), screens.winPanel.Get(), screens.losePanel.Get()}) {
        EXPECT_FALSE(hidden->IsShown()) << hidden->GetSceneObject()->Name();
        EXPECT_FALSE(hidden->GetSceneObject()->ActiveInHierarchy())
            << hidden->GetSceneObject()->Name();
    }
    EXPECT_EQ(TopmostAt(screens.play.Get()), screens.play->GetSceneObject());
    for (const auto* hidden : {screens.next.Get(), screens.retry.Get(), screens.rage.Get()})
        EXPECT_NE(TopmostAt(hidden), hidden->GetSceneObject()) << hidden->GetSceneObject()->Name();

    content.levelStart->AddEvent(engine::Bind<&GameScreensTest::Started>(this));
    Tap(screens.play.Get());
    EXPECT_EQ(starts, 1);
    Tap(screens.play.Get());  // the start screen is gone: a second tap starts nothing
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(screens.gamePlayPanel->IsShown());
    EXPECT_FALSE(screens.startPanel->GetSceneObject()->ActiveInHierarchy());
    content.levelStart->RemoveEvent(engine::Bind<&GameScreensTest::Started>(this));
    EXPECT_EQ(Errors(), 0) << FirstError();
}

TEST_F(GameScreensTest, TheBossBarWakesWithTheBossFightAndFollowsTheBossDown) {
    GameContent& content = StartGame();
    const ScreensScene& screens = CurrentScreens();
    // Tapped in the scene's first frame: the level's objects have all started when it lands.
    Tap(screens.play.Get());
    ASSERT_TRUE(screens.gamePlayPanel->IsShown()) << "one tap starts the level";
    const auto* bar = screens.bossHealth.Get();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->GetSceneObject()->ActiveInHierarchy()) << "no boss before its fight";

    const int limit = 60 * 240;
    RunUntil([&] { return bar->GetSceneObject()->ActiveInHierarchy() || levelsLost > 0; }, limit);
    ASSERT_TRUE(bar->GetSceneObject()->ActiveInHierarchy()) << "the boss fight started";
    engine::PlayerLoop::Step(level_content_test::kFrame);  // its start runs
    Character* boss = content.bossCharacter->GetCharacter();
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(bar->Followed(), boss->Fighter());
    const auto* slider = bar->m_HealthBar.Get();

    float lowest = 1.0f;
    RunUntil(
        [&] {
            lowest = std::min(lowest, slider->Value());
            return levelsWon > 0 || levelsLost > 0;
        },
        limit);
    ASSERT_EQ(levelsWon, 1) << "the default player beats the first level";
    EXPECT_FLOAT_EQ(lowest, 0.0f) << "the bar followed the boss down to nothing";
    EXPECT_EQ(Errors(), 0) << FirstError();
}

}  // namespace
}  // namespace game_screens_content_test
