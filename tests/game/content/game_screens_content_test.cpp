// The game's level scene with its screens, played through real taps: only the shown screen takes
// taps (the hidden screens' buttons lie under the play button), the play button starts the level,
// and the boss's health bar wakes with the boss fight and follows the boss until it falls. A new
// player's first play from a fresh store: a tap before the first pointer shows ends the stage and
// leaves nothing of the tutorial over the game, the tutorial's purchase buys what it points at,
// and a player who only follows the tutorial wins the first level. Every stored asset of the
// content has a key of its own.
#include "game/content/game_screens_content.h"

#include <algorithm>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "engine/data/resources.h"
#include "engine/input/input.h"
#include "engine/math/random.h"
#include "engine/ui/event_system.h"
#include "framework/foundation/resources/resource_interfaces.h"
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
        // Not the first play (both done marks stored): no tutorial blocker over the screens.
        content.tutorialDone->SetValue(true);
        engine::Preferences::SetInt(Kelm::Quillmarch::Tutorial::TutorialManager::kDoneKey, 1);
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

// A new player's first play from a fresh store (the fixture's own preferences file), through
// taps only. The follower taps what a player who only does what the tutorial shows taps: the
// button the pointer points at once it shows, the play button and the next-level button; like a
// person it pauses a moment after each tap and each change of screen.
class FirstPlayTest : public level_content_test::LevelTest {
  public:
    static constexpr float kPause = 1.0f;
    static constexpr int kLevelLimit = 60 * 60 * 4;  // four minutes of play

    GameContent& StartFirstPlay(int seed) {
        engine::Random::InitState(seed);
        GameContent& content = CreateGameWithScreens();
        content.levelStart->AddEvent(engine::Bind<&FirstPlayTest::Started>(this));
        content.levelSuccess->AddEvent(engine::Bind<&LevelTest::LevelWon>(this));
        content.levelLose->AddEvent(engine::Bind<&LevelTest::LevelLost>(this));
        content.levels->LoadCurrentLevel();
        engine::PlayerLoop::Step(level_content_test::kFrame);
        return content;
    }
    void TearDown() override {
        if (GameContent* content = CurrentContent())
            content->levelStart->RemoveEvent(engine::Bind<&FirstPlayTest::Started>(this));
        LevelTest::TearDown();
    }

    static bool Up(const engine::Component* element) {
        return element != nullptr && element->GetSceneObject()->ActiveInHierarchy();
    }
    static bool PointerUp() { return Up(CurrentScreens().pointer.Get()); }
    // The button the shown pointer points at.
    static engine::Button* Pointed() {
        const auto& tutorial = *CurrentScreens().tutorial;
        return tutorial.m_Stages.at(static_cast<size_t>(tutorial.m_StageIndex)).button.Get();
    }
    static int ShownScreen() {
        const ScreensScene& screens = CurrentScreens();
        const std::vector<const Kelm::Framework::UI::UIPanel*> panels = {
            screens.startPanel.Get(), screens.gamePlayPanel.Get(), screens.winPanel.Get(),
            screens.losePanel.Get()};
        for (size_t i = 0; i < panels.size(); ++i)
            if (panels[i] != nullptr && panels[i]->IsShown() && Up(panels[i]))
                return static_cast<int>(i);
        return -1;
    }
    void Tap(const engine::Component* element) {
        engine::Input::Tap(engine_test::ScreenCentre(element));
        engine::PlayerLoop::Step(level_content_test::kFrame);
    }
    // Plays as the tutorial-only player until `done` holds (checked each frame) or the limit.
    void FollowTutorial(const std::function<bool()>& done, int limit) {
        float wait = kPause;
        int screen = ShownScreen();
        for (int frame = 0; frame < limit && !done(); ++frame) {
            engine::PlayerLoop::Step(level_content_test::kFrame);
            if (const int now = ShownScreen(); now != screen) {
                screen = now;
                wait = kPause;
            }
            if ((wait -= level_content_test::kFrame) > 0)
                continue;
            const ScreensScene& screens = CurrentScreens();
            const engine::Component* target = nullptr;
            if (PointerUp())
                target = Pointed();
            else if (screen == 0)
                target = screens.play.Get();
            else if (screen == 2 && Up(screens.next.Get()))
                target = screens.next.Get();
            if (target != nullptr) {
                engine::Input::Tap(engine_test::ScreenCentre(target));
                wait = kPause;
            }
        }
    }
    std::string StoreFile() const { return (m_Folder / "preferences.json").string(); }
    void Started() { ++starts; }

    int starts = 0;
};

TEST_F(FirstPlayTest, ATapOnPlayBeforeThePointerShowsStartsTheLevelAndLeavesTheGameFree) {
    GameContent& content = StartFirstPlay(1);
    const ScreensScene& screens = CurrentScreens();
    ASSERT_TRUE(screens.startPanel->IsShown());
    ASSERT_FALSE(PointerUp()) << "the first pointer waits its delay";

    Tap(screens.play.Get());
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(ShownScreen(), 1) << "the game-play screen";
    EXPECT_EQ(screens.tutorial->m_StageIndex, 1) << "the tap ended the first stage";

    // Past the first pointer's delay: nothing of the tutorial comes up over the game.
    for (int frame = 0; frame < 60; ++frame)
        engine::PlayerLoop::Step(level_content_test::kFrame);
    EXPECT_FALSE(PointerUp());
    EXPECT_FALSE(Up(screens.clickBlocker.Get()));
    EXPECT_EQ(starts, 1) << "the level starts once";
    EXPECT_EQ(GameScreensTest::TopmostAt(screens.rage.Get()), screens.rage->GetSceneObject());

    ASSERT_GE(content.energy->GetValue(), 100.0f);
    Tap(screens.rage.Get());
    EXPECT_LT(content.energy->GetValue(), 100.0f) << "the tap reached the rage, which is paid";
    EXPECT_TRUE(Up(screens.rageGray.Get()));
    EXPECT_EQ(Errors(), 0) << FirstError();
}

// From a fresh store the first won level pays for the upgrade the tutorial's buy stage points
// at; its tap buys it, and the coins, the price level and the stat level are in the store file.
TEST_F(FirstPlayTest, TheTutorialsPurchaseBuysTheUpgradeItPointsAt) {
    GameContent& content = StartFirstPlay(1);
    const ScreensScene& screens = CurrentScreens();
    FollowTutorial([&] { return ShownScreen() == 2 && PointerUp(); }, kLevelLimit);
    ASSERT_EQ(levelsWon, 1) << FirstError();
    ASSERT_TRUE(PointerUp());
    ASSERT_EQ(Pointed(), screens.buy[0].Get()) << "the buy stage points at the first row";
    const int price = std::stoi(screens.priceTexts[0]->GetText());
    const int coins = content.coins->GetValue();
    EXPECT_GE(coins, price) << "the first win pays for the pointed upgrade";

    Tap(Pointed());
    engine::PlayerLoop::Step(level_content_test::kFrame);
    engine::PreferencesStore file;
    file.OpenReadOnly(StoreFile());
    EXPECT_EQ(file.GetInt("coins", -1), coins - price);
    EXPECT_EQ(file.GetInt("attack-price-level", -1), 2);
    EXPECT_NE(file.GetString("attack-level").find("\"currentlevel\":2"), std::string::npos)
        << file.GetString("attack-level");
    EXPECT_EQ(content.attackLevel->Level(), 2);

    // Then the next-level stage: its tap loads the next level.
    FollowTutorial([] { return engine::SceneManager::GetActiveScene().Name() == "Level 2"; },
                   60 * 10);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().Name(), "Level 2");
    EXPECT_EQ(Errors(), 0) << FirstError();
}

// On the win screen too a stage takes its tap from its start: a tap as the win screen shows buys
// the pointed upgrade once, and a tap during the next-level stage's delay (its button still
// hidden) goes on to the next level instead of reaching another row.
TEST_F(FirstPlayTest, TapsBeforeTheWinScreensPointersEndTheirStages) {
    GameContent& content = StartFirstPlay(1);
    const ScreensScene& screens = CurrentScreens();
    FollowTutorial([&] { return ShownScreen() == 2; }, kLevelLimit);
    ASSERT_EQ(levelsWon, 1) << FirstError();
    ASSERT_FALSE(PointerUp());

    Tap(screens.buy[0].Get());
    EXPECT_EQ(screens.tutorial->m_StageIndex, 2) << "the buy stage ended";
    EXPECT_EQ(content.attackLevel->Level(), 2);
    ASSERT_FALSE(PointerUp());
    ASSERT_FALSE(Up(screens.next.Get())) << "shown by its stage";

    Tap(screens.buy[1].Get());
    EXPECT_EQ(content.healthLevel->Level(), 1) << "the tap went to the stage, not to the row";
    engine::PlayerLoop::Step(level_content_test::kFrame);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().Name(), "Level 2");
    for (int frame = 0; frame < 60; ++frame)
        engine::PlayerLoop::Step(level_content_test::kFrame);
    EXPECT_EQ(content.attackLevel->Level(), 2) << "bought once";
    EXPECT_EQ(Errors(), 0) << FirstError();
}

// A player who taps only where the tutorial points (and the play button) never uses the rage,
// whose damage the encounter scaling counts: the first level is won all the same.
class TutorialOnlyPlayerTest : public FirstPlayTest, public testing::WithParamInterface<int> {};

TEST_P(TutorialOnlyPlayerTest, WinsTheFirstLevel) {
    StartFirstPlay(GetParam());
    FollowTutorial([&] { return levelsWon + levelsLost > 0; }, kLevelLimit);
    EXPECT_EQ(levelsWon, 1) << "seed " << GetParam();
    EXPECT_EQ(levelsLost, 0) << "seed " << GetParam();
    EXPECT_EQ(Errors(), 0) << FirstError();
}

INSTANTIATE_TEST_SUITE_P(Seeds, TutorialOnlyPlayerTest, testing::Range(1, 21));

// Two stored assets under one key would load each other's values; the tutorial's fixed done key
// counts as taken too.
TEST_F(GameScreensTest, EveryStoredAssetHasItsOwnKey) {
    CreateGameWithScreens();
    std::map<std::string, std::vector<std::string>> owners;
    owners[std::string(Kelm::Quillmarch::Tutorial::TutorialManager::kDoneKey)].push_back(
        "the tutorial's done mark");
    for (engine::DataAsset* asset : engine::Resources::LoadAll<engine::DataAsset>("")) {
        const auto* stored =
            dynamic_cast<const Kelm::Framework::PrimaryResourceSystem::IStorableResource*>(asset);
        if (stored != nullptr)
            owners[stored->StorageId()].push_back(asset->Name());
    }
    for (const auto& [key, names] : owners) {
        EXPECT_FALSE(key.empty()) << names.front();
        EXPECT_EQ(names.size(), 1u)
            << "key \"" << key << "\" is shared by " << names.front() << " and " << names.back();
    }
    // The collection reaches every kind of stored asset the content makes.
    for (const char* key : {"coins", "energy", "tutorial-done", "level-list", "infinite-level-list",
                            "attack-level", "health-level", "ability-level", "attack-price-level",
                            "health-price-level", "ability-price-level"})
        EXPECT_EQ(owners.count(key), 1u) << key;
}

}  // namespace
}  // namespace game_screens_content_test
