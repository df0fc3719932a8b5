/*
 * Checks how a growing counter picks a level from a LevelList that mixes main and ignored entries.
 * The tests build both lists in memory, move the counter, and read the outcome from the counter,
 * from the LevelList's current level, from the preference store and from the log. The store links
 * lists that share a key: a list made later starts from the counter saved under that key, so a
 * test that wants its authored counter needs a fresh key or a cleared store. A scene load shows
 * only after a PlayerLoop step.
 */
#include "framework/world/levels/infinite_level_list.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/core/player_loop.h"
#include "engine/core/scene.h"
#include "engine/data/preferences.h"
#include "engine/math/random.h"
#include "tests/framework/foundation/resources/resource_test_support.h"

namespace infinite_level_list_test {
namespace {

using engine::SceneManager;
using foundation_test::MakeResource;
using Kelm::Framework::LevelManaging::InfiniteLevelList;
using Kelm::Framework::LevelManaging::LevelList;
using Kelm::Framework::PrimaryResourceSystem::UniqueID;
using Mode = InfiniteLevelList::InfiniteMode;
using Names = std::vector<std::string>;

// Scenes are registered under the names used as level entries, because a level is loaded by its
// name.
class InfiniteLevelListTest : public foundation_test::ResourceTest {
  protected:
    void SetUp() override {
        ResourceTest::SetUp();
        for (const char* name : {"A", "B", "C", "D"})
            SceneManager::RegisterScene(name, [] {});
    }

    // Main levels A, C, D around the ignored level B.
    static LevelList* MakeLevels(Names names = {"A", "B", "C", "D"}, Names ignored = {"B"}) {
        return MakeResource<LevelList>("Levels", [=](LevelList& list) {
            list.levelNames = names;
            list.ignoredLevelNames = ignored;
            list.m_Key = UniqueID("levels");
        });
    }
    static InfiniteLevelList* MakeInfinite(LevelList* levels, Mode mode, int counter,
                                           std::string key = "infinite") {
        // The callback runs before the list is enabled, so the authored counter is already in the
        // store when this returns. The level list may be null, which one test uses on purpose.
        return MakeResource<InfiniteLevelList>("Infinite", [=](InfiniteLevelList& list) {
            list.m_Levels = levels;
            list.m_Mode = mode;
            list.m_InfiniteLevelIndex.m_InitialValue = counter;
            list.m_Key = UniqueID(key);
        });
    }
};

TEST_F(InfiniteLevelListTest, CycleModeSelectsTheCounterModuloTheMainLevels) {
    // The main levels count as A 0, C 1, D 2, and the increased counter modulo 3 selects one: 5 +
    // 1 = 6 gives 0 and A, 0 + 7 = 7 gives 1 and C. In {4, 0} nothing is added, yet the LevelList
    // still moves from A to C.
    struct Case {
        int counter;
        int increase;
        int expectedCounter;
        std::string expectedLevel;
    };
    const std::vector<Case> cases = {
        {0, 1, 1, "C"}, {1, 1, 2, "D"}, {2, 1, 3, "A"}, {3, 1, 4, "C"},
        {5, 1, 6, "A"}, {0, 7, 7, "C"}, {4, 0, 4, "C"}, {10, 2, 12, "A"},
    };
    for (const Case& c : cases) {
        LevelList* levels = MakeLevels();
        engine::Preferences::DeleteAll();  // each case starts from its authored counter
        // The cases share one key, so with an uncleared store the second case would read the 0
        // stored by the first instead of its authored 1.
        InfiniteLevelList* infinite = MakeInfinite(levels, Mode::Cycle, c.counter);
        infinite->IncreaseLevel(c.increase);
        EXPECT_EQ(infinite->InfiniteLevelIndex(), c.expectedCounter) << c.counter;
        EXPECT_EQ(infinite->InfiniteLevelNumber(), c.expectedCounter + 1);
        EXPECT_EQ(levels->CurrentLevel(), c.expectedLevel) << c.counter << " + " << c.increase;
    }
    EXPECT_TRUE(m_Log.Messages(engine::LogLevel::Error).empty());
}

TEST_F(InfiniteLevelListTest, RandomModePicksAMainLevelPastTheEndAndThePlacesInsideIt) {
    LevelList* levels = MakeLevels();
    InfiniteLevelList* infinite = MakeInfinite(levels, Mode::Random, 0);
    // Two increases take the counter to 1 and 2, which are still main level indices, so C and D
    // follow in order. The next one reaches 3, the first value past the end.
    infinite->IncreaseToNextLevel();
    EXPECT_EQ(levels->CurrentLevel(), "C") << "inside the list the counter selects";
    infinite->IncreaseToNextLevel();
    EXPECT_EQ(levels->CurrentLevel(), "D");

    // Past the end: uniform over the three main levels, from the seeded source.
    engine::Random::InitState(42);
    std::vector<std::string> first;
    std::array<int, 3> counts{};
    for (int i = 0; i < 3000; ++i) {
        infinite->IncreaseToNextLevel();
        const int level = levels->CurrentLevelIndex();
        // This has to come before the count: B is numbered among the ignored levels, so it would
        // report index 0 and be counted as A.
        ASSERT_FALSE(levels->IsIgnoredLevel(levels->CurrentLevel()));
        ++counts[static_cast<size_t>(level)];
        if (first.size() < 20)
            first.push_back(levels->CurrentLevel());
    }
    EXPECT_EQ(infinite->InfiniteLevelIndex(), 3002);
    // The standard deviation of each count is about 26, so 120 leaves more than four deviations of
    // room around 1000.
    for (int count : counts)
        EXPECT_NEAR(count, 1000, 120);

    engine::Random::InitState(42);
    // From 2 the first increase gives 3, so the replay draws from its first step, as the loop
    // above did. Its own key keeps the authored 2 from being replaced by the counter stored under
    // "infinite".
    InfiniteLevelList* again = MakeInfinite(levels, Mode::Random, 2, "again");
    std::vector<std::string> replay;
    for (int i = 0; i < 20; ++i) {
        again->IncreaseToNextLevel();
        replay.push_back(levels->CurrentLevel());
    }
    EXPECT_EQ(replay, first) << "the same seed gives the same continuation";
}

TEST_F(InfiniteLevelListTest, SwitchNextLevelLoadsWithoutSaving) {
    LevelList* levels = MakeLevels();
    InfiniteLevelList* infinite = MakeInfinite(levels, Mode::Cycle, 2);
    EXPECT_EQ(engine::Preferences::GetInt("infinite", -1), 2) << "stored on enable";
    // The counter goes from 2 to 3, and 3 modulo 3 selects A. Both stored values stay as they were
    // on enable, so a caller that wants to keep the step must call Save.
    infinite->SwitchNextLevel();
    engine::PlayerLoop::Step(0.1f);
    EXPECT_EQ(SceneManager::GetActiveScene().Name(), "A");
    EXPECT_EQ(infinite->InfiniteLevelNumber(), 4);
    EXPECT_EQ(engine::Preferences::GetInt("infinite", -1), 2);
    EXPECT_EQ(engine::Preferences::GetInt("levels", -1), 0);

    infinite->Save();
    engine::PlayerLoop::Step(0.1f);
    EXPECT_EQ(OnDisk().at("infinite"), engine::PreferenceValue(std::int32_t{3}));

    // Another run reads the counter from the file.
    engine::Preferences::Open(m_Path);
    // The authored 0 gives way to the stored 3, which shows that the value came from the file.
    InfiniteLevelList* next = MakeInfinite(levels, Mode::Cycle, 0);
    EXPECT_EQ(next->InfiniteLevelIndex(), 3);
    EXPECT_FALSE(next->ToString().empty());
}

TEST_F(InfiniteLevelListTest, LoadReadsZeroWithoutAStoredCounter) {
    LevelList* levels = MakeLevels();
    InfiniteLevelList* infinite = MakeInfinite(levels, Mode::Cycle, 5);
    // Enabling the list stored its 5, so the key must be deleted before Load can find nothing. The
    // counter then becomes 0 and does not stay at 5.
    engine::Preferences::DeleteKey("infinite");
    infinite->Load();
    EXPECT_EQ(infinite->InfiniteLevelIndex(), 0);

    InfiniteLevelList* keyless = MakeInfinite(levels, Mode::Cycle, 5, "");
    keyless->Load();
    EXPECT_EQ(keyless->InfiniteLevelIndex(), 0);
    // Only the newest message is compared, so errors logged earlier do not matter here.
    EXPECT_EQ(m_Log.Messages(engine::LogLevel::Error).back(),
              "The local key of Infinite (Kelm.Framework.LevelManaging.InfiniteLevelList) is "
              "empty or null! It's value won't be loaded.");
}

TEST_F(InfiniteLevelListTest, CountersOutsideTheirRangeAreBroughtIntoIt) {
    // The upper bound is one below the largest int, so that the level number, counter plus one,
    // still fits. Increases stop at both ends: 2147483000 + 2147483647 would overflow an int and
    // ends at 2147483646, while 2 - 10 ends at 0.
    struct Case {
        int stored;
        int increase;
        int expectedLoaded;
        int expectedAfterIncrease;
    };
    const std::vector<Case> cases = {
        {-5, 1, 0, 1},
        {2147483647, 1, 2147483646, 2147483646},
        {2147483646, 1, 2147483646, 2147483646},
        {2147483000, 2147483647, 2147483000, 2147483646},
        {2, -10, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        LevelList* levels = MakeLevels();
        // The value must be stored before the list is made, because enabling the list reads it.
        engine::Preferences::SetInt("infinite", c.stored);
        InfiniteLevelList* infinite = MakeInfinite(levels, Mode::Cycle, 0);
        EXPECT_EQ(infinite->InfiniteLevelIndex(), c.expectedLoaded);
        infinite->IncreaseLevel(c.increase);
        EXPECT_EQ(infinite->InfiniteLevelIndex(), c.expectedAfterIncrease);
        EXPECT_EQ(infinite->InfiniteLevelNumber(), c.expectedAfterIncrease + 1);
        EXPECT_EQ(levels->CurrentLevelIndex(), c.expectedAfterIncrease % 3);
    }
    EXPECT_TRUE(m_Log.Messages(engine::LogLevel::Error).empty());
    EXPECT_EQ(m_Log.Messages(engine::LogLevel::Warning).front(),
              "The stored level counter -5 of Infinite "
              "(Kelm.Framework.LevelManaging.InfiniteLevelList) is outside 0-2147483646; 0 is "
              "used instead.");
}

TEST_F(InfiniteLevelListTest, AListWithoutMainLevelsOrWithoutAListRefusesTheIncrease) {
    LevelList* onlyIgnored = MakeLevels({"A", "B"}, {"A", "B"});
    // Without a main level there is nothing to take the modulo of, so the counter stays at 3 and
    // the level list at raw index 0.
    InfiniteLevelList* infinite = MakeInfinite(onlyIgnored, Mode::Cycle, 3);
    infinite->IncreaseToNextLevel();
    infinite->SwitchNextLevel();
    EXPECT_EQ(infinite->InfiniteLevelIndex(), 3);
    EXPECT_EQ(onlyIgnored->CurrentRawLevelIndex(), 0);

    InfiniteLevelList* unset = MakeInfinite(nullptr, Mode::Random, 1, "unset");
    unset->IncreaseToNextLevel();
    EXPECT_EQ(unset->InfiniteLevelIndex(), 1);
    engine::PlayerLoop::Step(0.1f);
    EXPECT_FALSE(SceneManager::GetActiveScene().IsValid() &&
                 SceneManager::GetActiveScene().BuildIndex() >= 0)
        << "nothing was loaded";
    // Three refused calls give exactly three messages, so SwitchNextLevel reports once and adds no
    // second error for the load it skips.
    EXPECT_EQ(m_Log.Messages(engine::LogLevel::Error),
              (Names{"Infinite (Kelm.Framework.LevelManaging.InfiniteLevelList) has no level list "
                     "with a main level; the level cannot be increased.",
                     "Infinite (Kelm.Framework.LevelManaging.InfiniteLevelList) has no level list "
                     "with a main level; the level cannot be increased.",
                     "Infinite (Kelm.Framework.LevelManaging.InfiniteLevelList) has no level list "
                     "with a main level; the level cannot be increased."}));
}

}  // namespace
}  // namespace infinite_level_list_test
