/*
 * Checks an ordered list of scene names in which some entries are ignored, so that one position
 * has two numberings: the raw index over the whole list, and the level index within the main or
 * the ignored entries. The tests move the current entry by index, by cyclic change or by following
 * the active scene, then compare both numberings, the chapters built on the main levels, the
 * stored value and the logged errors. A list loads its stored index when it is enabled, so lists
 * that must not affect each other get different keys. Scene loads and the store file are checked
 * after a PlayerLoop step.
 */
#include "framework/world/levels/level_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/exceptions.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene.h"
#include "engine/data/preferences.h"
#include "tests/framework/foundation/resources/resource_test_support.h"

namespace level_list_test {
namespace {

using engine::SceneManager;
using foundation_test::MakeResource;
using Kelm::Framework::LevelManaging::LevelList;
using Kelm::Framework::PrimaryResourceSystem::UniqueID;
using Names = std::vector<std::string>;

// Menu is registered as a scene but put in no list, which gives the tests an active scene that the
// list does not know.
class LevelListTest : public foundation_test::ResourceTest {
  protected:
    void SetUp() override {
        ResourceTest::SetUp();
        for (const char* name : {"Menu", "A", "B", "C", "D", "E"})
            SceneManager::RegisterScene(name, [] {});
    }

    // A list whose entries and start index are authored; the key is fixed so that a second asset
    // can read what the first one stored.
    static LevelList* MakeList(Names names, Names ignored = {}, int start = 0,
                               std::vector<int> chapters = {}, std::string key = "levels") {
        // The start index set here is what the list stores on enable, unless its key already holds
        // a value; then the stored index wins if it lies inside the list.
        return MakeResource<LevelList>("Levels", [=](LevelList& list) {
            list.levelNames = names;
            list.ignoredLevelNames = ignored;
            list.m_RawLevelIndex.m_InitialValue = start;
            list.m_ChapterLengths = chapters;
            list.m_Key = UniqueID(key);
        });
    }

    // LoadScene takes effect at the end of the frame, so without the step the previous scene would
    // still be active.
    static void ActivateScene(const std::string& name) {
        SceneManager::LoadScene(name);
        engine::PlayerLoop::Step(0.1f);
    }

    // Getting a scene this way also makes it the active one, which matters to a test that syncs
    // afterwards.
    static engine::Scene SceneNamed(const std::string& name) {
        ActivateScene(name);
        return SceneManager::GetActiveScene();
    }

    std::vector<std::string> Errors() const { return m_Log.Messages(engine::LogLevel::Error); }
};

TEST_F(LevelListTest, MainAndIgnoredLevelsAreNumberedWithinTheirKind) {
    // Main and ignored entries each count from 0 in list order. For B, A, D, C with B and D
    // ignored, the raw indices 0 to 3 give 0, 0, 1, 1: B and A are both first of their kind, D and
    // C both second.
    struct Case {
        Names names;
        Names ignored;
        int levelCount;
        Names main;
        Names ignoredInOrder;
        std::vector<int> levelIndexOfRaw;  // CurrentLevelIndex at each raw index
    };
    const std::vector<Case> cases = {
        {{"A", "B", "C"}, {"B"}, 2, {"A", "C"}, {"B"}, {0, 0, 1}},
        {{"A", "C", "B"}, {"B"}, 2, {"A", "C"}, {"B"}, {0, 1, 0}},
        {{"B", "A", "D", "C"}, {"B", "D"}, 2, {"A", "C"}, {"B", "D"}, {0, 0, 1, 1}},
        {{"A", "C", "E"}, {}, 3, {"A", "C", "E"}, {}, {0, 1, 2}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(::testing::PrintToString(c.names));
        // A key per case stops a list from starting at an index that an earlier case stored.
        LevelList* list = MakeList(c.names, c.ignored, 0, {}, "case" + std::to_string(i));
        EXPECT_EQ(list->RawLevelCount(), static_cast<int>(c.names.size()));
        EXPECT_EQ(list->LevelCount(), c.levelCount);
        EXPECT_EQ(list->LevelNames(), c.main);
        EXPECT_EQ(list->IgnoredLevelNames(), c.ignoredInOrder);
        for (int raw = 0; raw < list->RawLevelCount(); ++raw) {
            list->SetCurrentRawLevelIndex(raw);
            EXPECT_EQ(list->CurrentLevelIndex(), c.levelIndexOfRaw[raw]) << raw;
            EXPECT_EQ(list->CurrentLevelNumber(), c.levelIndexOfRaw[raw] + 1);
            EXPECT_EQ(list->CurrentLevel(), c.names[raw]);
            EXPECT_EQ(list->CurrentRawLevelNumber(), raw + 1);
            const bool ignored = list->IsIgnoredLevel(c.names[raw]);
            // A level index alone is ambiguous, since A and B can both be 0. The ignored flag
            // picks the kind, and with it the conversion leads back to the raw index it came from.
            EXPECT_EQ(list->LevelIndexToRawIndex(c.levelIndexOfRaw[raw], ignored), raw);
        }
        for (int i = 0; i < c.levelCount; ++i) {
            EXPECT_EQ(list->GetLevelByIndex(i), c.main[i]);
            EXPECT_EQ(list->GetLevelByNumber(i + 1), c.main[i]);
        }
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(LevelListTest, IndicesThatNameNoEntryThrowWithTheirMessages) {
    LevelList* list = MakeList({"A", "B", "C"}, {"B"});
    struct Case {
        int levelIndex;
        bool ignored;
    };
    // With two main levels and one ignored level, main index 2 and ignored index 1 are the first
    // values past each end. Negative values are refused for both kinds.
    for (const Case& c : std::vector<Case>{{2, false}, {-1, false}, {1, true}, {-3, true}}) {
        try {
            list->LevelIndexToRawIndex(c.levelIndex, c.ignored);
            // Reached only when the call returns without throwing, so a missing exception fails
            // the test instead of passing unnoticed.
            ADD_FAILURE() << c.levelIndex;
        } catch (const engine::Exception& failure) {
            EXPECT_EQ(std::string(failure.what()),
                      "Level index " + std::to_string(c.levelIndex) +
                          " does not exist in level data. Cannot return raw level index.");
        }
    }
    for (int raw : {-1, 3}) {
        try {
            list->GetLevelByRawIndex(raw);
            ADD_FAILURE() << raw;
        } catch (const engine::Exception& failure) {
            EXPECT_EQ(std::string(failure.what()),
                      "Level raw index " + std::to_string(raw) +
                          " does not exist in level data. Cannot return level name");
        }
    }
    EXPECT_EQ(list->GetLevelByRawNumber(3), "C");
    EXPECT_THROW(list->GetLevelByIndex(2), engine::Exception);
    // The level index setter throws where the raw index setter logs an error and returns. In both
    // cases the current entry stays where it was, here raw index 0.
    EXPECT_THROW(list->SetCurrentLevelIndex(2), engine::Exception);
    EXPECT_EQ(list->CurrentRawLevelIndex(), 0);
}

TEST_F(LevelListTest, TheRawIndexSetterRefusesValuesOutsideTheList) {
    LevelList* list = MakeList({"A", "B", "C"}, {"B"}, 1);
    // Each refused value logs one error and leaves the index at 1, which differs from the default
    // 0 so that a reset would be noticed.
    for (int value : {3, -1, 2147483647}) {
        list->SetCurrentRawLevelIndex(value);
        EXPECT_EQ(list->CurrentRawLevelIndex(), 1);
    }
    // Subtracting one from the smallest int would overflow. The expected message names index -1,
    // so the number is brought to a harmless negative index first. The argument is written as a
    // subtraction because 2147483648 does not fit an int.
    list->SetCurrentRawLevelNumber(-2147483647 - 1);  // no wrap-around into the list
    EXPECT_EQ(list->CurrentRawLevelIndex(), 1);
    EXPECT_EQ(Errors(), (Names{"The index 3 is not in levels range (0-2)",
                               "The index -1 is not in levels range (0-2)",
                               "The index 2147483647 is not in levels range (0-2)",
                               "The index -1 is not in levels range (0-2)"}));
    // Number 3 is raw index 2, the entry C. The level number below counts main levels instead,
    // where 1 is A.
    list->SetCurrentRawLevelNumber(3);
    EXPECT_EQ(list->CurrentLevel(), "C");
    list->SetCurrentLevelNumber(1);
    EXPECT_EQ(list->CurrentLevel(), "A");
}

TEST_F(LevelListTest, ChaptersSplitTheMainLevels) {
    // Chapters divide the four main levels A, C, D, E, and the ignored B takes no place in them.
    // With lengths {2, 5} the first chapter holds levels 0 and 1, and the last one gets the
    // remaining 4 - 2 = 2 rather than 5. With {1, 1, 1} the last chapter takes levels 2 and 3. An
    // empty length list acts as a single chapter of four.
    struct Case {
        std::vector<int> lengths;
        std::vector<int> chapterOfLevel;     // for level indices 0..3
        std::vector<int> chapterLevelIndex;  // for level indices 0..3
        std::vector<int> lengthOfChapter;    // for chapter indices 0..
    };
    // Four main levels, one ignored level between them.
    const std::vector<Case> cases = {
        {{2, 5}, {0, 0, 1, 1}, {0, 1, 0, 1}, {2, 2}},
        {{2}, {0, 0, 0, 0}, {0, 1, 2, 3}, {4}},
        {{}, {0, 0, 0, 0}, {0, 1, 2, 3}, {4}},
        {{1, 1, 1}, {0, 1, 2, 2}, {0, 0, 0, 1}, {1, 1, 2}},
        {{3, 3, 3}, {0, 0, 0, 1}, {0, 1, 2, 0}, {3, 3, -2}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(::testing::PrintToString(c.lengths));
        LevelList* list =
            MakeList({"A", "B", "C", "D", "E"}, {"B"}, 0, c.lengths, "case" + std::to_string(i));
        for (int level = 0; level < 4; ++level) {
            EXPECT_EQ(list->GetChapterIndex(level), c.chapterOfLevel[level]) << level;
            EXPECT_EQ(list->GetChapterNumber(level), c.chapterOfLevel[level] + 1);
            EXPECT_EQ(list->GetChapterLevelIndex(level), c.chapterLevelIndex[level]) << level;
        }
        for (size_t chapter = 0; chapter < c.lengthOfChapter.size(); ++chapter)
            EXPECT_EQ(list->GetChapterLength(static_cast<int>(chapter)),
                      c.lengthOfChapter[chapter]);
        // Level index 3 is E at raw index 4. The getters for the current chapter must agree with
        // the ones that were given index 3 explicitly.
        list->SetCurrentLevelIndex(3);
        EXPECT_EQ(list->CurrentChapterIndex(), c.chapterOfLevel[3]);
        EXPECT_EQ(list->CurrentChapterNumber(), c.chapterOfLevel[3] + 1);
        EXPECT_EQ(list->CurrentChapterLevelIndex(), c.chapterLevelIndex[3]);
        EXPECT_EQ(list->CurrentChapterLength(), c.lengthOfChapter[c.chapterOfLevel[3]]);
    }
}

TEST_F(LevelListTest, ChapterIndicesOutOfRangeThrowWithTheirMessages) {
    // Returns the message of the exception, or a fixed text when nothing is thrown, so each check
    // is one string comparison. An exception of another type is not caught and fails the test.
    auto message = [](auto&& call) {
        try {
            call();
        } catch (const engine::IndexOutOfRangeException& failure) {
            return std::string(failure.what());
        }
        return std::string("no exception");
    };
    // Both lists have two main levels, hence the range 0-1 in the level messages even though there
    // are three entries. Without lengths the chapter range is 0-0 and the message adds an
    // explanation, which the list with two chapters does not get.
    LevelList* plain = MakeList({"A", "B", "C"}, {"B"});
    LevelList* chaptered = MakeList({"A", "B", "C"}, {"B"}, 0, {1, 1}, "chaptered");
    EXPECT_EQ(message([&] { plain->GetChapterIndex(2); }),
              "Level index 2 is out of range of levels (0-1). Cannot return chapter index.");
    EXPECT_EQ(message([&] { chaptered->GetChapterLevelIndex(-1); }),
              "Level index -1 is out of range of levels (0-1). Cannot return chapter index.");
    EXPECT_EQ(message([&] { plain->GetChapterLength(1); }),
              "Chapter index 1 is out of chapters range (0-0). When no chapter length is "
              "specified in level list, only one chapter with index of zero exists");
    EXPECT_EQ(message([&] { chaptered->GetChapterLength(2); }),
              "Chapter index 2 is out of chapters range (0-1)");
    EXPECT_EQ(message([&] { chaptered->GetChapterLength(-1); }),
              "Chapter index -1 is out of chapters range (0-1)");
    // A current ignored entry is numbered among the ignored levels, which chapters do not hold.
    chaptered->SetCurrentRawLevelIndex(1);
    // B has index 0 among the ignored levels, and that 0 is looked up as if it were a main level
    // index, which gives chapter 0.
    EXPECT_EQ(chaptered->CurrentChapterIndex(), 0);
}

TEST_F(LevelListTest, ChangesAreCyclic) {
    // Raw changes wrap over four entries: from 1, plus 5 is 6 and wraps to 2; from 2, minus 6 is
    // -4 and wraps to 0. Level changes wrap over the three main levels and then convert back: from
    // C, level 1, plus 4 is 5, which wraps to level 2, D at raw index 3.
    struct Case {
        int startRaw;
        bool mainLevels;  // ChangeCurrentLevel, else ChangeCurrentRawLevel
        int change;
        int expectedRaw;
    };
    // Entries A, B(ignored), C, D: main levels A 0, C 1, D 2.
    const std::vector<Case> cases =
        {
            {3, false, 1, 0}, {0, false, -1, 3}, {1, false, 5, 2}, {2, false, -6, 0},
            {0, true, 1, 2},  {3, true, 1, 0},   {0, true, -1, 3}, {2, true, 4, 3},
            {1, true, 1, 2},  // from an ignored entry: its ordinal 0 among the ignored, plus one
        };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        LevelList* list =
            MakeList({"A", "B", "C", "D"}, {"B"}, c.startRaw, {}, "case" + std::to_string(i));
        if (c.mainLevels)
            list->ChangeCurrentLevel(c.change);
        else
            list->ChangeCurrentRawLevel(c.change);
        EXPECT_EQ(list->CurrentRawLevelIndex(), c.expectedRaw)
            << c.startRaw << (c.mainLevels ? " level " : " raw ") << c.change;
    }
    // D is the last main level, so the next one is A at the start of the list.
    LevelList* list = MakeList({"A", "B", "C", "D"}, {"B"}, 3);
    list->IncreaseToNextLevel();
    EXPECT_EQ(list->CurrentRawLevelIndex(), 0);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(LevelListTest, AListWithoutMainLevelsRefusesCyclicChanges) {
    // Starting at raw index 1 makes both outcomes visible: the refused level change keeps 1, and
    // the raw change goes from 1 + 1 = 2 around to 0.
    LevelList* onlyIgnored = MakeList({"A", "B"}, {"A", "B"}, 1);
    onlyIgnored->ChangeCurrentLevel(1);
    EXPECT_EQ(onlyIgnored->CurrentRawLevelIndex(), 1);
    onlyIgnored->ChangeCurrentRawLevel(1);  // raw changes still work over the ignored entries
    EXPECT_EQ(onlyIgnored->CurrentRawLevelIndex(), 0);

    LevelList* empty = MakeList({}, {}, 0, {}, "empty");
    empty->ChangeCurrentRawLevel(1);
    empty->ChangeCurrentLevel(-1);
    EXPECT_EQ(empty->CurrentRawLevelIndex(), 0);
    // Asking for the last level has no answer without a main level, so it throws instead of
    // returning false. It logs nothing, since the errors below come from the three refused
    // changes.
    EXPECT_THROW(empty->IsLastLevel(engine::Scene()), engine::InvalidOperationException);
    // The wording depends on which count is zero: a raw change needs some entry, a level change
    // needs a main level. The empty list therefore gives one message of each kind.
    EXPECT_EQ(Errors(),
              (Names{"Levels (Kelm.Framework.LevelManaging.LevelList) has no main level; the "
                     "current level cannot be changed.",
                     "Levels (Kelm.Framework.LevelManaging.LevelList) has no level; the current "
                     "level cannot be changed.",
                     "Levels (Kelm.Framework.LevelManaging.LevelList) has no main level; the "
                     "current level cannot be changed."}));
}

TEST_F(LevelListTest, SearchesByTheScenesName) {
    // A twice, C ignored.
    LevelList* list = MakeList({"A", "B", "A", "C", "D"}, {"C"}, 1);
    const engine::Scene a = SceneNamed("A");
    EXPECT_EQ(list->FindRawLevelIndex(a), 0);
    EXPECT_EQ(list->FindRawLevelNumber(a), 1);
    EXPECT_EQ(list->FindLevelIndex(a), 0) << "the last one at or before raw 1";
    list->SetCurrentRawLevelIndex(2);
    EXPECT_EQ(list->FindLevelIndex(a), 2);
    // At raw index 4 the nearest A at or before the current entry is still the one at raw index 2,
    // so the answer stays 2.
    list->SetCurrentRawLevelIndex(4);
    EXPECT_EQ(list->FindLevelIndex(a), 2);
    EXPECT_EQ(list->FindLevelNumber(a), 3);

    const engine::Scene d = SceneNamed("D");
    list->SetCurrentRawLevelIndex(0);
    EXPECT_EQ(list->FindLevelIndex(d), 3) << "listed only after: counted from the start";
    EXPECT_TRUE(list->IsLastLevel(d));
    EXPECT_FALSE(list->IsLastLevel(a));

    const engine::Scene c = SceneNamed("C");
    // C is the only ignored entry, so its index 0 does not mean the first main level. Callers need
    // IsIgnoredLevel to tell the two apart.
    EXPECT_EQ(list->FindLevelIndex(c), 0) << "among the ignored levels";
    EXPECT_TRUE(list->IsIgnoredLevel(c));
    EXPECT_TRUE(list->IsLevelScene(c));

    const engine::Scene menu = SceneNamed("Menu");
    // A scene that is not listed gives index -1, and the number, being index plus one, gives 0.
    // Valid numbers start at 1.
    EXPECT_EQ(list->FindRawLevelIndex(menu), -1);
    EXPECT_EQ(list->FindRawLevelNumber(menu), 0);
    EXPECT_EQ(list->FindLevelIndex(menu), -1);
    EXPECT_EQ(list->FindLevelNumber(menu), 0);
    EXPECT_FALSE(list->IsLevelScene(menu));
    EXPECT_FALSE(list->IsIgnoredLevel(menu));
}

TEST_F(LevelListTest, SyncFollowsTheActiveSceneWhenItIsListed) {
    LevelList* list = MakeList({"A", "B", "C"}, {"B"}, 0);
    ActivateScene("Menu");
    // The result tells whether the index changed, not whether the scene was found: Menu is not
    // listed, A is already current, and both give false. C moves the index from 0 to 2 and gives
    // true.
    EXPECT_FALSE(list->SyncActiveScene());
    EXPECT_EQ(list->CurrentRawLevelIndex(), 0);
    ActivateScene("A");
    EXPECT_FALSE(list->SyncActiveScene());
    ActivateScene("C");
    EXPECT_TRUE(list->SyncActiveScene());
    EXPECT_EQ(list->CurrentRawLevelIndex(), 2);

    // An authored start index outside the list names no current level.
    LevelList* outside = MakeList({"A", "B", "C"}, {"B"}, 7, {}, "outside");
    // C is still the active scene, so the sync replaces the start index 7 with 2. No error is
    // logged, neither for the authored 7 nor for the sync.
    EXPECT_TRUE(outside->SyncActiveScene());
    EXPECT_EQ(outside->CurrentRawLevelIndex(), 2);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(LevelListTest, PublishesSaveLoadAndTheFourSwitches) {
    LevelList* list = MakeList({"A", "B", "C"}, {"B"});
    foundation_test::Actions actions = foundation_test::PublishedActions(*list);
    // The calls below pick actions by position, so this order has to hold for them to run the
    // intended method.
    EXPECT_EQ(foundation_test::ActionNames(actions),
              (Names{"Save", "Load", "SwitchCurrentLevel", "SyncAndSave", "IncreaseNextAndSave",
                     "SwitchNextLevel"}));
    EXPECT_EQ(foundation_test::ActionArgTypes(actions), (Names{"", "", "", "", "", ""}));

    // The list still points at A while B is active. Only the sync makes B current, and B, as
    // ignored entry 0 plus one, leads to main level 1, C.
    ActivateScene("B");
    foundation_test::CallAction(actions[5]);  // SwitchNextLevel: sync to B, on to C, save, load
    EXPECT_EQ(list->CurrentLevel(), "C");
    EXPECT_EQ(engine::Preferences::GetInt("levels", -1), 2);
    EXPECT_EQ(SceneManager::GetActiveScene().Name(), "B") << "loads at the end of the frame";
    engine::PlayerLoop::Step(0.1f);
    EXPECT_EQ(SceneManager::GetActiveScene().Name(), "C");
    EXPECT_EQ(OnDisk().at("levels"), engine::PreferenceValue(std::int32_t{2}));

    foundation_test::CallAction(actions[4]);  // IncreaseNextAndSave: C is current, on to A
    EXPECT_EQ(list->CurrentLevel(), "A");
    EXPECT_EQ(engine::Preferences::GetInt("levels", -1), 0);
    engine::PlayerLoop::Step(0.1f);
    EXPECT_EQ(SceneManager::GetActiveScene().Name(), "C") << "nothing loaded";

    // The previous action left A current while scene C stayed active. The sync therefore undoes
    // that advance, and the stored index goes from 0 back to 2.
    foundation_test::CallAction(actions[2]);  // SwitchCurrentLevel: sync back to C, save, load
    EXPECT_EQ(list->CurrentLevel(), "C");
    EXPECT_EQ(engine::Preferences::GetInt("levels", -1), 2);
    engine::PlayerLoop::Step(0.1f);
    EXPECT_EQ(SceneManager::GetActiveScene().Name(), "C");
    EXPECT_TRUE(Errors().empty());
}

TEST_F(LevelListTest, SyncAndSaveSavesOnlyWhenTheSyncChangedTheIndex) {
    LevelList* list = MakeList({"A", "B", "C"}, {"B"});
    EXPECT_EQ(engine::Preferences::GetInt("levels", -1), 0) << "stored on enable";
    // No index of this three-entry list is 9, so a save would certainly replace it. The list
    // itself does not see the value, because Load is not called.
    engine::Preferences::SetInt("levels", 9);  // marks what a save would overwrite

    ActivateScene("Menu");
    list->SyncAndSave();
    EXPECT_EQ(engine::Preferences::GetInt("levels", -1), 9) << "not listed: no save";
    ActivateScene("A");
    list->SyncAndSave();
    EXPECT_EQ(engine::Preferences::GetInt("levels", -1), 9) << "already current: no save";
    // C is listed and differs from the current A, so the sync returns true and index 2 is written
    // over the marker.
    ActivateScene("C");
    list->SyncAndSave();
    EXPECT_EQ(engine::Preferences::GetInt("levels", -1), 2);
}

TEST_F(LevelListTest, ThePositionSurvivesThroughTheStoreFile) {
    LevelList* list = MakeList({"A", "B", "C", "D"}, {"B"}, 1);
    // From B at raw index 1 the next main level is C at raw index 2. The position is saved by the
    // separate call, and the step then completes the load before the file is checked.
    list->LoadNextLevel();
    list->Save();
    engine::PlayerLoop::Step(0.1f);
    EXPECT_EQ(SceneManager::GetActiveScene().Name(), "C");
    EXPECT_EQ(OnDisk().at("levels"), engine::PreferenceValue(std::int32_t{2}));

    // Another run: a fresh store read from the file, and the asset enabled anew.
    engine::Preferences::Open(m_Path);
    // The authored 0 differs from the stored 2, so the result can only have come from the file.
    LevelList* again = MakeList({"A", "B", "C", "D"}, {"B"}, 0);
    EXPECT_EQ(again->CurrentRawLevelIndex(), 2);
    EXPECT_EQ(again->CurrentLevel(), "C");

    // A stored index outside the list is refused and the value stays.
    engine::Preferences::SetInt("levels", 10);
    // A loaded index goes through the same range check as the raw index setter and gives the same
    // message.
    again->Load();
    EXPECT_EQ(again->CurrentRawLevelIndex(), 2);
    EXPECT_EQ(Errors(), (Names{"The index 10 is not in levels range (0-3)"}));

    // Nothing stored: nothing changes.
    LevelList* other = MakeList({"A", "B", "C", "D"}, {"B"}, 3, {}, "other");
    // Enabling the list stored its 3, so the key must be removed for Load to find nothing. The
    // list then keeps 3, unlike InfiniteLevelList, whose counter falls to 0.
    engine::Preferences::DeleteKey("other");
    other->Load();
    EXPECT_EQ(other->CurrentRawLevelIndex(), 3);
}

TEST_F(LevelListTest, AnEmptyKeyIsReportedOnSaveAndLoad) {
    LevelList* list = MakeList({"A", "B"}, {}, 1, {}, "");
    list->Save();
    list->Load();
    EXPECT_EQ(list->CurrentRawLevelIndex(), 1);
    // Guards the access to the last two errors, which would be out of bounds with fewer. A minimum
    // is enough because errors logged before Save are not compared.
    ASSERT_GE(Errors().size(), 2u);
    EXPECT_EQ(Errors()[Errors().size() - 2],
              "The local key of Levels (Kelm.Framework.LevelManaging.LevelList) is empty or null! "
              "It's value won't be saved.");
    EXPECT_EQ(Errors().back(),
              "The local key of Levels (Kelm.Framework.LevelManaging.LevelList) is empty or null! "
              "It's value won't be loaded.");
}

}  // namespace
}  // namespace level_list_test
