// Background and added scene loads, and the build settings' lookups.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/exceptions.h"
#include "engine/core/scene.h"
#include "tests/engine/engine_test_fixture.h"

namespace engine_test {
namespace {

using engine::AsyncOperation;
using engine::LoadSceneMode;
using engine::PlayerLoop;
using engine::Scene;
using engine::SceneManager;
using engine::SceneObject;

// Each notice becomes one line of text in the shared journal, so a test can check which notices
// came, and in what order, by comparing a single list.
struct Notices {
    void Loaded(Scene scene) { Journal().push_back("loaded " + scene.Name()); }
    void Unloaded(Scene scene) { Journal().push_back("unloaded " + scene.Name()); }
    void Changed(Scene from, Scene to) {
        Journal().push_back("active " + from.Name() + " -> " + to.Name());
    }
};

// Every test starts with Menu active and an empty journal. The listeners are bound to the address
// of m_Notices, which is why it is a member and not a local of SetUp.
class SceneLoads : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Three scenes: one plain, one that reports four load steps, one of two steps.
        SceneManager::RegisterScene("Menu", [] { SceneObject::Create("MenuThing"); });
        // Build indexes follow the order of registration: Menu is 0, Level 1 and Shop 2. The tests
        // below use these numbers directly, so a scene registered in between would shift them.
        SceneManager::RegisterScene(
            "Level", [] { SceneObject::Create("LevelThing"); }, 4);
        SceneManager::RegisterScene(
            "Shop", [] { SceneObject::Create("ShopThing"); }, 2);
        SceneManager::SceneLoaded().AddListener(engine::Bind<&Notices::Loaded>(&m_Notices));
        SceneManager::SceneUnloaded().AddListener(engine::Bind<&Notices::Unloaded>(&m_Notices));
        SceneManager::ActiveSceneChanged().AddListener(engine::Bind<&Notices::Changed>(&m_Notices));
        // LoadScene only files a request and the Step carries it out. The journal is cleared after
        // that, or the notices of this first load would show up in each test's expected lines.
        SceneManager::LoadScene("Menu");
        PlayerLoop::Step(0.1f);
        Journal().clear();
    }
    Notices m_Notices;
};

TEST_F(SceneLoads, BuildSettingsNameTheirScenesByIndex) {
    EXPECT_EQ(SceneManager::SceneCountInBuildSettings(), 3);
    EXPECT_EQ(SceneManager::GetBuildIndexByName("Shop"), 2);
    EXPECT_EQ(SceneManager::GetBuildIndexByName("Nowhere"), -1);
    EXPECT_EQ(SceneManager::GetSceneNameByBuildIndex(1), "Level");
    // With three scenes the valid indexes are 0 to 2. The values 3 and -1 lie just outside either
    // end and give an empty name, not an exception.
    EXPECT_EQ(SceneManager::GetSceneNameByBuildIndex(3), "");
    EXPECT_EQ(SceneManager::GetSceneNameByBuildIndex(-1), "");
    // A step count of zero is refused with an exception, unlike the failed lookups above, which
    // return a plain value.
    EXPECT_THROW(SceneManager::RegisterScene(
                     "Bad", [] {}, 0),
                 engine::ArgumentOutOfRangeException);
    EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Menu");
    EXPECT_EQ(SceneManager::GetActiveScene().BuildIndex(), 0);
}

TEST_F(SceneLoads, ABackgroundLoadAdvancesOneStepPerFrameThenActivates) {
    AsyncOperation load = SceneManager::LoadSceneAsync("Level");
    ASSERT_TRUE(load.IsValid());
    EXPECT_FLOAT_EQ(load.Progress(), 0.0f);
    EXPECT_FALSE(load.IsDone());
    // Loading fills the range up to 0.9, so each of Level's four steps adds 0.9 / 4 = 0.225. Three
    // frames give 0.225, 0.45 and 0.675.
    const float expected[] = {0.225f, 0.45f, 0.675f};
    for (float progress : expected) {
        PlayerLoop::Step(0.1f);
        EXPECT_FLOAT_EQ(load.Progress(), progress);
        EXPECT_FALSE(load.IsDone());
        EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Menu");
    }
    EXPECT_TRUE(Journal().empty());
    PlayerLoop::Step(0.1f);  // the fourth step: ready and allowed, so it activates at once
    EXPECT_TRUE(load.IsDone());
    EXPECT_FLOAT_EQ(load.Progress(), 1.0f);
    EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Level");
    // The old scene is gone before the new one is announced, and the change of active scene is
    // reported last.
    EXPECT_EQ(Journal(), (Lines{"unloaded Menu", "loaded Level", "active Menu -> Level"}));
}

TEST_F(SceneLoads, AHeldLoadWaitsAtTheReadyProgressUntilAllowed) {
    // Index 2 is Shop with two steps: the first frame reaches 0.45, the second 0.9.
    AsyncOperation load = SceneManager::LoadSceneAsync(2);
    // The hold must be in place before the second Step, because a load that is ready and allowed
    // activates in that same frame.
    load.SetAllowSceneActivation(false);
    EXPECT_FALSE(load.AllowSceneActivation());
    PlayerLoop::Step(0.1f);
    EXPECT_FLOAT_EQ(load.Progress(), 0.45f);
    for (int frame = 0; frame < 5; ++frame) {
        PlayerLoop::Step(0.1f);
        // This comparison is exact on purpose: a held load rests at 0.9f itself, however many
        // frames pass.
        EXPECT_EQ(load.Progress(), 0.9f);
        EXPECT_FALSE(load.IsDone());
    }
    EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Menu");
    load.SetAllowSceneActivation(true);
    EXPECT_FALSE(load.IsDone()) << "activation waits for the end of the frame";
    PlayerLoop::Step(0.1f);
    EXPECT_TRUE(load.IsDone());
    EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Shop");
}

TEST_F(SceneLoads, EveryStepCountReachesExactlyTheReadyProgress) {
    for (int steps = 1; steps <= 12; ++steps) {
        // A name can be registered only once, so each pass adds a scene of its own.
        const int index = SceneManager::RegisterScene(
            "Steps" + std::to_string(steps), [] {}, steps);
        AsyncOperation load = SceneManager::LoadSceneAsync(index);
        load.SetAllowSceneActivation(false);
        for (int frame = 1; frame <= steps; ++frame) {
            PlayerLoop::Step(0.1f);
            // Progress must not reach 0.9 early through rounding. With three steps it goes 0.3,
            // 0.6 and then exactly 0.9f.
            if (frame < steps) {
                EXPECT_LT(load.Progress(), 0.9f) << steps << " " << frame;
            }
        }
        EXPECT_EQ(load.Progress(), 0.9f) << steps;
        // Loads run one at a time, so this one has to finish before the next pass can make
        // progress.
        load.SetAllowSceneActivation(true);
        PlayerLoop::Step(0.1f);
        EXPECT_TRUE(load.IsDone());
    }
}

TEST_F(SceneLoads, BackgroundLoadsRunOneAfterAnother) {
    AsyncOperation shop = SceneManager::LoadSceneAsync("Shop");
    // Menu was registered without a step count and needs one frame. It starts only after Shop's
    // two, so the pair takes three frames.
    AsyncOperation menu = SceneManager::LoadSceneAsync("Menu");
    PlayerLoop::Step(0.1f);
    EXPECT_FLOAT_EQ(shop.Progress(), 0.45f);
    EXPECT_FLOAT_EQ(menu.Progress(), 0.0f);
    PlayerLoop::Step(0.1f);
    EXPECT_TRUE(shop.IsDone());
    EXPECT_FALSE(menu.IsDone());
    PlayerLoop::Step(0.1f);
    EXPECT_TRUE(menu.IsDone());
    EXPECT_EQ(Journal(), (Lines{"unloaded Menu", "loaded Shop", "active Menu -> Shop",
                                "unloaded Shop", "loaded Menu", "active Shop -> Menu"}));
}

TEST_F(SceneLoads, AnAddedSceneJoinsTheLoadedOnesAndLeavesTheActiveOne) {
    const Scene menu = SceneManager::GetActiveScene();
    SceneManager::LoadScene("Shop", LoadSceneMode::Additive);
    PlayerLoop::Step(0.1f);
    EXPECT_EQ(SceneManager::GetActiveScene(), menu);
    ASSERT_EQ(SceneManager::SceneCount(), 2);
    const Scene shop = SceneManager::GetSceneAt(1);
    EXPECT_EQ(shop.Name(), "Shop");
    ASSERT_EQ(shop.RootCount(), 1);
    EXPECT_EQ(shop.GetRootObjects().front()->Name(), "ShopThing");
    EXPECT_EQ(menu.RootCount(), 1);
    // Nothing was unloaded and the active scene stayed the same, so the added scene's own notice
    // is the only line.
    EXPECT_EQ(Journal(), (Lines{"loaded Shop"}));

    AsyncOperation level = SceneManager::LoadSceneAsync("Level", LoadSceneMode::Additive);
    // Four frames match Level's four steps.
    Frames(4);
    EXPECT_TRUE(level.IsDone());
    EXPECT_EQ(SceneManager::SceneCount(), 3);
    EXPECT_EQ(SceneManager::GetActiveScene(), menu);

    // A single load replaces all of them.
    Journal().clear();
    // The new Menu is a separate load of the same scene, so the old one is still unloaded and the
    // change reads "Menu -> Menu".
    SceneManager::LoadScene("Menu");
    PlayerLoop::Step(0.1f);
    EXPECT_EQ(SceneManager::SceneCount(), 1);
    EXPECT_EQ(Journal(), (Lines{"unloaded Menu", "unloaded Shop", "unloaded Level", "loaded Menu",
                                "active Menu -> Menu"}));
}

TEST_F(SceneLoads, AnUnknownBackgroundLoadIsLoggedAndInvalid) {
    AsyncOperation byName = SceneManager::LoadSceneAsync("Nowhere");
    AsyncOperation byIndex = SceneManager::LoadSceneAsync(3);
    EXPECT_FALSE(byName.IsValid());
    EXPECT_FALSE(byIndex.IsValid());
    // An invalid operation still accepts calls: the setter does nothing visible, and it stays not
    // done at progress zero.
    byIndex.SetAllowSceneActivation(false);
    PlayerLoop::Step(0.1f);
    EXPECT_FALSE(byIndex.IsDone());
    EXPECT_FLOAT_EQ(byIndex.Progress(), 0.0f);
    EXPECT_EQ(
        m_Log.Messages(engine::LogLevel::Error),
        (Lines{"Scene 'Nowhere' couldn't be loaded because it was not registered.",
               "Scene with build index 3 couldn't be loaded because it was not registered."}));
    EXPECT_TRUE(Journal().empty());
}

TEST_F(SceneLoads, AResetDropsPendingBackgroundLoads) {
    AsyncOperation load = SceneManager::LoadSceneAsync("Shop");
    engine::ResetEngine();
    SceneManager::RegisterScene("Other", [] {});
    // Shop needs two frames, so a load that had survived the reset would be done by now.
    Frames(3);
    EXPECT_FALSE(load.IsDone());
    EXPECT_EQ(SceneManager::GetActiveScene().Name(), "");
}

}  // namespace
}  // namespace engine_test
