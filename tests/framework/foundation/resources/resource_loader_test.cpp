// The resource loader: handling its list at once or spread over frames, the JSON storage's
// results, bad entries and what it publishes.
#include "framework/foundation/resources/resource_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/exceptions.h"
#include "engine/core/scene_object.h"
#include "engine/data/json.h"
#include "engine/data/preferences.h"
#include "framework/foundation/resources/int_resource.h"
#include "tests/framework/foundation/resources/resource_test_support.h"

namespace loader_test {
using namespace Kelm::Framework::PrimaryResourceSystem;
using namespace Kelm::Framework::GenericEventSystem;
using foundation_test::ChangeJournal;
using foundation_test::MakeResource;
using Lines = std::vector<std::string>;

// A small value for the JSON storage. The order in JsonFields is the order in the written text, so
// Score{4, 5} becomes {"best":4,"last":5}.
struct Score {
    int best = 0;
    int last = 0;
    static constexpr auto JsonFields() {
        return engine::JsonFieldList(engine::JsonField("best", &Score::best),
                                     engine::JsonField("last", &Score::last));
    }
};

// Gives each test a loader with an empty list on top of the fresh preferences file that
// ResourceTest opens. Tests fill the list themselves and count on the store holding just what they
// put there.
class LoaderTest : public foundation_test::ResourceTest {
  protected:
    void SetUp() override {
        ResourceTest::SetUp();
        m_Loader = engine::SceneObject::Create("Loader")->AddComponent<ResourceLoader>();
    }
    // Made without auto-load, so that enabling touches nothing and the loader does the work.
    IntResource* MakeInt(const std::string& key, int authored) {
        // The key is also the asset's name. Auto-save is off too, so an entry that appears in the
        // store was written by the loader.
        return MakeResource<IntResource>(key, [=](IntResource& r) {
            r.m_Key = UniqueID(key);
            r.m_Value.m_InitialValue = authored;
            r.m_InitializeOptions.m_AutoLoad = false;
            r.m_InitializeOptions.m_AutoSave = false;
        });
    }
    ResourceLoader* m_Loader = nullptr;
};

// For "stored" the saved 70 replaces the run-time 5. "fresh" has no entry, so it is initialised,
// which keeps its 6, and that 6 is then saved.
TEST_F(LoaderTest, LoadsStoredResourcesAndInitialisesAndSavesTheOthers) {
    engine::Preferences::SetInt("stored", 70);
    IntResource* stored = MakeInt("stored", 1);
    IntResource* fresh = MakeInt("fresh", 2);
    stored->m_Value.SetValue(5);
    fresh->m_Value.SetValue(6);  // run-time changes that Initialize does not undo
    ChangeJournal journal;
    // The listeners are added after the run-time changes above, so the journal holds only what the
    // loader raises.
    stored->OnChangeValue.AddListener(engine::Bind<&ChangeJournal::Changed<int>>(&journal));
    fresh->OnChangeValue.AddListener(engine::Bind<&ChangeJournal::Changed<int>>(&journal));
    m_Loader->m_Resources = {stored, fresh};

    m_Loader->LoadDeterminedResources();
    // "fresh" raises a change event although its value stays 6.
    EXPECT_EQ(journal.Take(), (Lines{"70", "6"}));
    EXPECT_EQ(stored->GetValue(), 70);
    EXPECT_EQ(engine::Preferences::GetInt("fresh"), 6);
    // GetInt reads the open store; this reads the file again to show that the value reaches the
    // disk.
    EXPECT_EQ(OnDisk().at("fresh"), engine::PreferenceValue(std::int32_t{6}));
}

// Entries are handled in list order and a bad one throws out of the pass. What came before it
// stays saved and what comes after it is not touched: "first" has an entry, "last" has none.
TEST_F(LoaderTest, AnEntryThatIsNotAStorableResourceEndsThePass) {
    IntResource* first = MakeInt("first", 1);
    IntResource* last = MakeInt("last", 1);
    engine::SceneObject* other = engine::SceneObject::Create("Other");
    m_Loader->m_Resources = {first, other, last};
    EXPECT_THROW(m_Loader->LoadDeterminedResources(), engine::InvalidCastException);
    EXPECT_TRUE(engine::Preferences::HasKey("first"));
    EXPECT_FALSE(engine::Preferences::HasKey("last"));

    // The null entry comes first, so "last" is still without an entry afterwards.
    m_Loader->m_Resources = {nullptr, last};
    EXPECT_THROW(m_Loader->LoadDeterminedResources(), engine::NullReferenceException);
    EXPECT_FALSE(engine::Preferences::HasKey("last"));

    m_Loader->m_Resources.clear();
    EXPECT_NO_THROW(m_Loader->LoadDeterminedResources());
}

// Indices count from 0, so the wait after index 0 comes first. With 2 per frame and 4 entries:
// entry 0, wait; entries 1 and 2, wait; entry 3, end. That gives 1, 3, 4.
TEST_F(LoaderTest, RoutineWaitsAFrameAfterEachEntryWhoseIndexIsAMultipleOfTheCount) {
    struct Case {
        int perFrame;
        int entries;
        // Running totals. With 1 per frame there is also a wait after the last entry, so the final
        // count appears twice: one more frame is needed for the routine to end.
        std::vector<size_t> handledAfterEachFrame;  // from the start call on
    };
    const Case cases[] = {
        {100, 250, {1, 101, 201, 250}},
        {1, 3, {1, 2, 3, 3}},
        {2, 4, {1, 3, 4}},
        {0, 2, {1, 2, 2}},  // 0 would divide by zero: it waits after every entry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("per frame " + std::to_string(c.perFrame));
        // Handled entries are counted by the size of the store, so entries left from the case
        // before would spoil the totals and would also be loaded instead of saved.
        engine::Preferences::DeleteAll();
        m_Loader->m_ResourceLoadPerFrame = c.perFrame;
        m_Loader->m_Resources.clear();
        // Distinct keys with nothing stored: handling one resource adds exactly one entry to the
        // store.
        for (int i = 0; i < c.entries; ++i)
            m_Loader->m_Resources.push_back(MakeInt("r" + std::to_string(i), i));

        engine::RoutineHandle routine =
            m_Loader->StartRoutine(m_Loader->LoadDeterminedResourcesAsync());
        // Read before any frame has run, because the routine already works up to its first wait
        // inside StartRoutine.
        std::vector<size_t> handled{engine::Preferences::Store().Entries().size()};
        // Runs one frame per remaining expected total, so the check below also tells that the
        // routine has ended by the last of them and not later.
        while (handled.size() < c.handledAfterEachFrame.size()) {
            Frames(1, 0.1f);
            handled.push_back(engine::Preferences::Store().Entries().size());
        }
        EXPECT_EQ(handled, c.handledAfterEachFrame);
        EXPECT_FALSE(routine.IsRunning());
    }
}

// With no entry there is nothing to wait after, so the routine is over when StartRoutine returns,
// without a frame.
TEST_F(LoaderTest, RoutineWithNoEntriesEndsAtOnce) {
    engine::RoutineHandle routine =
        m_Loader->StartRoutine(m_Loader->LoadDeterminedResourcesAsync());
    EXPECT_FALSE(routine.IsRunning());
}

// An empty text and an entry of another kind both count as not found. Text that is no valid JSON
// raises an exception instead of giving a result.
TEST_F(LoaderTest, LoadFromPreferencesTellsWhatItFound) {
    engine::Preferences::SetString("good", R"({"best":9})");
    engine::Preferences::SetString("empty", "");
    engine::Preferences::SetString("bad", R"({"best":)");
    engine::Preferences::SetInt("number", 4);
    struct Case {
        const char* key;
        ResourceLoader::LoadResult result;
        // The text that was found, or "" where nothing was loaded.
        std::string dataString;
        int best;
    };
    const Case cases[] = {
        {"", ResourceLoader::LoadResult::InvalidKey, "", 1},
        {"missing", ResourceLoader::LoadResult::KeyNotFound, "", 1},
        {"empty", ResourceLoader::LoadResult::KeyNotFound, "", 1},
        {"number", ResourceLoader::LoadResult::KeyNotFound, "", 1},  // not a text entry
        {"good", ResourceLoader::LoadResult::Succeeded, R"({"best":9})", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Both fields start with values other than the defaults, so a reset would be noticed. The
        // JSON under "good" names only best, and last must keep its 2 even when loading succeeds.
        StorageData data = StorageData::Of(Score{1, 2});
        // Shows that the output text is overwritten on failure as well.
        std::string dataString = "stale";
        EXPECT_EQ(ResourceLoader::LoadFromPreferences(data, c.key, dataString), c.result);
        EXPECT_EQ(dataString, c.dataString);
        EXPECT_EQ(data.As<Score>()->best, c.best);
        EXPECT_EQ(data.As<Score>()->last, 2);
    }
    StorageData data = StorageData::Of(Score{1, 2});
    EXPECT_THROW(ResourceLoader::LoadFromPreferences(data, "bad"), engine::FormatException);
    // The failed parse leaves the data as it was.
    EXPECT_EQ(data.As<Score>()->best, 1);
}

TEST_F(LoaderTest, SaveToPreferencesStoresTheJsonUnlessTheKeyIsEmpty) {
    EXPECT_TRUE(ResourceLoader::SaveToPreferences(StorageData::Of(Score{4, 5}), "score"));
    EXPECT_EQ(engine::Preferences::GetString("score"), R"({"best":4,"last":5})");
    EXPECT_EQ(OnDisk().at("score"), engine::PreferenceValue(std::string(R"({"best":4,"last":5})")));
    // An empty key is refused quietly: the store still has its one entry and nothing is logged.
    EXPECT_FALSE(ResourceLoader::SaveToPreferences(StorageData::Of(Score{}), ""));
    EXPECT_EQ(engine::Preferences::Store().Entries().size(), 1u);
    EXPECT_EQ(m_Log.Entries().size(), 0u);
    // A key the store refuses (not UTF-8) is logged there and not reported as stored.
    EXPECT_FALSE(ResourceLoader::SaveToPreferences(StorageData::Of(Score{}), "bad \xFF key"));
    EXPECT_EQ(m_Log.Count(engine::LogLevel::Error), 1u);
}

// A null argument raises an exception in both directions and is not reported through a return
// value.
TEST_F(LoaderTest, NullStorableFailsWithANullReference) {
    EXPECT_THROW(ResourceLoader::SaveStorable(nullptr), engine::NullReferenceException);
    EXPECT_THROW(ResourceLoader::LoadStorable(nullptr), engine::NullReferenceException);
}

// Keeps the handlers it is told about as pointers, which are only compared and not followed.
struct DestroyJournal {
    std::vector<IMultipleEventHandler*> calls;
    void Destroyed(IMultipleEventHandler* handler) { calls.push_back(handler); }
};

// Actions are reached by their position in the published list, so their order is part of what is
// checked.
TEST_F(LoaderTest, PublishesItsActionsAndItsDestructionNotice) {
    const foundation_test::Actions actions = foundation_test::PublishedActions(*m_Loader);
    EXPECT_EQ(foundation_test::ActionNames(actions),
              (Lines{"LoadDeterminedResources", "SaveStorable", "LoadStorable"}));
    EXPECT_EQ(foundation_test::ActionArgTypes(actions)[0], "");
    // Argument types are compared by the address of their TypeInfo.
    EXPECT_EQ(actions[1]->ArgTypes()->at(0), &engine::TypeOf<ICustomStorable*>());
    EXPECT_EQ(actions[2]->ArgTypes()->at(0), &engine::TypeOf<ICustomStorable*>());

    IntResource* fresh = MakeInt("fresh", 8);
    m_Loader->m_Resources = {fresh};
    foundation_test::CallAction(actions[0]);
    EXPECT_EQ(engine::Preferences::GetInt("fresh"), 8);

    DestroyJournal journal;
    m_Loader->AddOnDestroy(engine::Bind<&DestroyJournal::Destroyed>(&journal));
    // Destroying the scene object takes the loader with it. The notice must arrive once and carry
    // the loader as its handler.
    engine::Destroy(m_Loader->GetSceneObject());
    Frames(1, 0.1f);
    EXPECT_EQ(journal.calls, std::vector<IMultipleEventHandler*>{m_Loader});
}

}  // namespace loader_test
