// Upgrade levels: changes and their events, storing against a real preferences file, stored
// levels as outside input, the published lists, and a level kept in a JSON record.
#include "framework/foundation/levels/level_resource.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/data/json.h"
#include "engine/data/preferences.h"
#include "framework/foundation/resources/resource_loader.h"
#include "tests/framework/foundation/resources/resource_test_support.h"

namespace level_resource_test {
using namespace Kelm::Framework::LevelUpgrading;
using namespace Kelm::Framework::PrimaryResourceSystem;
using foundation_test::ChangeJournal;
using foundation_test::MakeResource;
using Lines = std::vector<std::string>;

// One key is shared by the resource and by the direct preference calls, so a test can plant a
// stored level or read back what was saved.
constexpr const char* kKey = "attack-level";

// Builds level resources under one key with chosen auto-load and auto-save options. Tests that
// concern only memory switch both off, so the store changes only when they ask for it.
class NormalLevelResourceTest : public foundation_test::ResourceTest {
  protected:
    // The defaults turn on both options, so a plain Make takes a stored level if there is one and
    // otherwise stores the authored level.
    NormalLevelResource* Make(int authored = 1, bool autoLoad = true, bool autoSave = true) {
        NormalLevelResource* level =
            MakeResource<NormalLevelResource>("Attack", [=](NormalLevelResource& r) {
                r.m_Key = UniqueID(kKey);
                r.m_Level.m_InitialValue = authored;
                r.m_InitializeOptions.m_AutoLoad = autoLoad;
                r.m_InitializeOptions.m_AutoSave = autoSave;
            });
        level->AddOnChange(engine::Bind<&ChangeJournal::Changed<int>>(&m_Changes));
        return level;
    }
    // Throws if the key is absent or holds something other than a 32-bit integer, so a missing
    // save fails the test instead of passing as zero.
    int OnDiskLevel() const { return std::get<std::int32_t>(OnDisk().at(kKey)); }

    // Holds the levels raised by the change event as text, in order, until Take empties it.
    ChangeJournal m_Changes;
};

TEST_F(NormalLevelResourceTest, UpgradesAndResetRaiseTheLevelReadAfterTheChange) {
    NormalLevelResource* level = Make(1, false, false);
    EXPECT_EQ(level->Level(), 1);
    level->Upgrade();
    level->Upgrade();
    EXPECT_EQ(level->Level(), 3);
    // An upgrade by 0 leaves the level at 3 but still raises the event, which is why 3 appears
    // twice in the expected lines.
    level->Upgrade(0);
    level->Upgrade(4);
    EXPECT_EQ(level->Level(), 7);
    level->ResetLevel();
    EXPECT_EQ(level->Level(), 1);
    level->Upgrade(-3);  // nothing keeps a level in memory at 1 or more
    EXPECT_EQ(level->GetValue(), -2);
    // One line per call, in order: 1 + 1 = 2, 3, 3 again for the zero increase, 7, 1 for the
    // reset, and 1 - 3 = -2.
    EXPECT_EQ(m_Changes.Take(), (Lines{"2", "3", "3", "7", "1", "-2"}));

    level->RemoveOnChange(engine::Bind<&ChangeJournal::Changed<int>>(&m_Changes));
    level->Upgrade();
    EXPECT_TRUE(m_Changes.Take().empty());

    // Created directly, without the helper's authored value, to show the default of the type
    // itself.
    auto* fresh = engine::DataAsset::Create<NormalLevelResource>("Fresh");
    EXPECT_EQ(fresh->Level(), 1) << "a new level resource starts at level 1";
}

TEST_F(NormalLevelResourceTest, UpgradeStopsAtTheEndsOfTheIntegerRange) {
    const int max = std::numeric_limits<int>::max();
    const int min = std::numeric_limits<int>::min();
    NormalLevelResource* level = Make(max - 1, false, false);
    // One below the maximum plus 5 would overflow a signed int, so the level stops at the maximum.
    level->Upgrade(5);
    EXPECT_EQ(level->Level(), max);
    level->Upgrade(max);
    EXPECT_EQ(level->Level(), max);
    // The maximum plus the minimum is exactly -1, which fits, so no clamping applies. The next
    // upgrade by the minimum would pass the lower end and stops there.
    level->Upgrade(min);
    EXPECT_EQ(level->Level(), -1);
    level->Upgrade(min);
    EXPECT_EQ(level->Level(), min);
}

TEST_F(NormalLevelResourceTest, ChangesReachTheStoreOnlyBySaveOrTheDisableOfAnAutoSaveResource) {
    NormalLevelResource* level = Make(2);
    EXPECT_EQ(OnDiskLevel(), 2) << "an enabled auto-load resource stores its authored level";
    level->Upgrade();
    // Reset goes to level 1, not to the authored 2. That is why the following upgrade by 5 gives
    // 6, the number Save writes.
    level->ResetLevel();
    level->Upgrade(5);
    EXPECT_EQ(OnDiskLevel(), 2);
    level->Save();
    EXPECT_EQ(OnDiskLevel(), 6);
    level->Upgrade();
    // Auto-save writes when the resource is disabled by its destruction; the frame step follows
    // before the file is read. The stored level moves from 6 to 7.
    engine::Destroy(level);
    engine::PlayerLoop::Step(0.1f);
    EXPECT_EQ(OnDiskLevel(), 7);
}

TEST_F(NormalLevelResourceTest, EnableTakesTheStoredLevelWithoutAnEventOrASave) {
    // The value must be in the store before the resource is made, because auto-load reads it on
    // enable. The stored 9 then wins over the authored 2.
    engine::Preferences::SetInt(kKey, 9);
    NormalLevelResource* level = Make(2);
    EXPECT_EQ(level->Level(), 9);
    EXPECT_TRUE(level->IsStored());
    level->Upgrade();
    EXPECT_EQ(m_Changes.Take(), Lines{"10"}) << "the load itself raised nothing";
    // The upgrade to 10 stays in memory. Auto-save does not write on each change, so the store
    // still holds 9.
    EXPECT_EQ(engine::Preferences::GetInt(kKey), 9);
}

TEST_F(NormalLevelResourceTest, WithoutAutoLoadTheStoredLevelWaitsForLoad) {
    engine::Preferences::SetInt(kKey, 9);
    // With both options off, enabling neither reads the stored 9 nor overwrites it with the
    // authored 2; the explicit Load brings it in.
    NormalLevelResource* level = Make(2, false, false);
    EXPECT_EQ(level->Level(), 2);
    EXPECT_EQ(engine::Preferences::GetInt(kKey), 9);
    level->Load();
    EXPECT_EQ(level->Level(), 9);
}

// Any stored integer is taken as it is, with a warning when it is below 1. A value of another type
// is refused with a warning, and the level keeps its authored 3.
TEST_F(NormalLevelResourceTest, StoredLevelsAreOutsideInput) {
    struct Case {
        const char* name;
        // Holds an int, a float or a string, so one table can cover both wrong types and unusual
        // numbers.
        engine::PreferenceValue stored;
        int expected;
        size_t warnings;
    };
    const Case cases[] = {
        {"zero", std::int32_t{0}, 0, 1},
        {"negative", std::int32_t{-40}, -40, 1},
        {"lowest", std::numeric_limits<std::int32_t>::min(), std::numeric_limits<int>::min(), 1},
        {"highest", std::numeric_limits<std::int32_t>::max(), std::numeric_limits<int>::max(), 0},
        {"a float", 4.5f, 3, 1},
        {"a text", std::string("7"), 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's value, since every case writes to the same key.
        engine::Preferences::DeleteAll();
        std::visit(
            [](const auto& value) {
                using V = std::decay_t<decltype(value)>;
                // The branch is chosen at compile time, because each setter must be compiled only
                // for its own value type.
                if constexpr (std::is_same_v<V, std::int32_t>)
                    engine::Preferences::SetInt(kKey, value);
                else if constexpr (std::is_same_v<V, float>)
                    engine::Preferences::SetFloat(kKey, value);
                else
                    engine::Preferences::SetString(kKey, value);
            },
            c.stored);
        // Cleared before the resource is made, so the counts below cover this case only.
        m_Log.Clear();
        NormalLevelResource* level = Make(3, false, false);
        // Auto-load is off, so the stored value is read exactly here, and one warning means one
        // report for one read.
        level->Load();
        EXPECT_EQ(level->Level(), c.expected);
        EXPECT_EQ(m_Log.Count(engine::LogLevel::Warning), c.warnings);
        EXPECT_EQ(m_Log.Count(engine::LogLevel::Error), 0u);
    }
}

TEST_F(NormalLevelResourceTest, EveryLevelItSavesLoadsBackUnchanged) {
    // Upgrade reaches levels below 1 (negative increases) and Save stores them as they are.
    const int increases[] = {0, 4, -1, -41, std::numeric_limits<int>::min()};
    // Starting at 1, these give 1, 5, 0, -40 and the smallest int plus 1, so both ordinary levels
    // and ones below 1 make the round trip.
    for (int increase : increases) {
        SCOPED_TRACE(increase);
        engine::Preferences::DeleteAll();
        NormalLevelResource* saved = Make(1, false, false);
        saved->Upgrade(increase);
        const int level = saved->Level();
        saved->Save();
        // The first resource is destroyed before a second one is made with the same key, so the
        // loaded level can come only from the store.
        engine::Destroy(saved);
        engine::PlayerLoop::Step(0.1f);

        // Authored at 7, a level none of the increases produces, so a Load that did nothing would
        // show.
        NormalLevelResource* loaded = Make(7, false, false);
        loaded->Load();
        EXPECT_EQ(loaded->Level(), level);
        engine::Destroy(loaded);
        engine::PlayerLoop::Step(0.1f);
    }
}

TEST_F(NormalLevelResourceTest, AnEmptyKeyIsReportedAndNothingIsStored) {
    NormalLevelResource* level = MakeResource<NormalLevelResource>(
        "Attack", [](NormalLevelResource& r) { r.m_Key = UniqueID(""); });
    const std::string save =
        "The local key of Attack (Kelm.Framework.LevelUpgrading.NormalLevelResource) is empty or "
        "null! It's value won't be saved.";
    const std::string load =
        "The local key of Attack (Kelm.Framework.LevelUpgrading.NormalLevelResource) is empty or "
        "null! It's value won't be loaded.";
    // The options keep their defaults here, so making the resource already tries to store its
    // level, which gives one save message and no load message.
    EXPECT_EQ(m_Log.Messages(engine::LogLevel::Error), Lines{save});
    m_Log.Clear();
    level->Load();
    level->Save();
    // Each explicit call reports once, in call order, and neither leaves an entry in the store.
    EXPECT_EQ(m_Log.Messages(engine::LogLevel::Error), (Lines{load, save}));
    EXPECT_TRUE(engine::Preferences::Store().Entries().empty());
    EXPECT_FALSE(level->IsStored());
}

TEST_F(NormalLevelResourceTest, PublishesOnChangeAndOnlyTheThreeLevelActions) {
    NormalLevelResource* level = Make(1, false, false);
    std::vector<Kelm::Framework::GenericEventSystem::BaseEvent*> events;
    std::vector<std::optional<std::string>> names;
    level->AddEvents(Kelm::Framework::GenericEventSystem::EventList(events, &names));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(names[0], std::nullopt);

    const foundation_test::Actions actions = foundation_test::PublishedActions(*level);
    // The two Upgrade overloads share a name and differ only in argument types, so the position or
    // the types must be used to tell them apart.
    EXPECT_EQ(foundation_test::ActionNames(actions), (Lines{"ResetLevel", "Upgrade", "Upgrade"}));
    EXPECT_EQ(foundation_test::ActionArgTypes(actions), (Lines{"", "", "int"}));
    // From level 1, the typed overload adds 4 to give 5, the plain one adds 1 to give 6, and the
    // reset returns to 1.
    foundation_test::CallAction(actions[2], 4);
    foundation_test::CallAction(actions[1]);
    EXPECT_EQ(level->Level(), 6);
    foundation_test::CallAction(actions[0]);
    EXPECT_EQ(level->Level(), 1);
    EXPECT_EQ(m_Changes.Take(), (Lines{"5", "6", "1"}));

    // The published event is the one the level's listeners are on.
    ChangeJournal wired;
    auto action = engine::MakeRc<Kelm::Framework::GenericEventSystem::CustomAction<int>>(
        engine::Bind<&ChangeJournal::Changed<int>>(&wired));
    events[0]->AddListener(*action);
    // The level is back at 1 after the reset, so this upgrade raises 2 to the listener added
    // through the published list.
    level->Upgrade();
    EXPECT_EQ(wired.Take(), Lines{"2"});
}

TEST_F(NormalLevelResourceTest, IsOneStorableResourceThatTheResourceLoaderHandles) {
    NormalLevelResource* level = Make(4, false, false);
    ILevelResource* asLevel = level;
    // The cast from the object base succeeds only if the resource contains a single storable
    // interface; two copies would make it ambiguous and yield null. The loader needs the same
    // pointer whichever way it comes.
    EXPECT_EQ(dynamic_cast<IStorableResource*>(static_cast<engine::Object*>(level)),
              static_cast<IStorableResource*>(asLevel));
    EXPECT_EQ(asLevel->StorageId(), kKey);

    auto* loader = engine::SceneObject::Create("Loader")->AddComponent<ResourceLoader>();
    loader->m_Resources = {level};
    loader->LoadDeterminedResources();  // nothing stored: initialised and saved
    EXPECT_EQ(OnDiskLevel(), 4);
    engine::Preferences::SetInt(kKey, 8);
    // The second call finds a stored value, so it loads 8 instead of writing the level in memory
    // over it.
    loader->LoadDeterminedResources();
    EXPECT_EQ(level->Level(), 8);
    EXPECT_EQ(m_Log.Count(engine::LogLevel::Error), 0u);
}

// A level kept in a record, with some other progress beside it.
struct LevelRecord {
    int level = 1;
    // Grows by 10 for each level gained and survives a reset, so it shows whether changing the
    // level disturbs the rest of the record.
    int spent = 0;
    // Maps each JSON name to its member. A name changed here would no longer match the records
    // already stored under the old one.
    static constexpr auto JsonFields() {
        return engine::JsonFieldList(engine::JsonField("level", &LevelRecord::level),
                                     engine::JsonField("spent", &LevelRecord::spent));
    }
};

// Supplies what the generic record resource cannot know: where the level sits in the record and
// how a reset or an upgrade changes it. The events are raised around these hooks, so they only set
// data.
class RecordLevel : public CustomLevelResource<LevelRecord> {
  public:
    bool IsStored() const override { return engine::Preferences::HasKey(StorageId()); }
    int Level() const override { return Data().level; }
    using CustomLevelResource::Data;

  protected:
    // Puts the level back to 1 but carries the spent amount over; a default record would lose it.
    void ResetLevelInternal() override { SetData(LevelRecord{1, Data().spent}); }
    // Works on a copy and hands it back once, so the level and the spent amount change together.
    // An increase of 3 adds 30 to spent.
    void UpgradeInternal(int increase) override {
        LevelRecord record = Data();
        record.level += increase;
        record.spent += increase * 10;
        SetData(record);
    }
};

class CustomLevelResourceTest : public foundation_test::ResourceTest {
  protected:
    // Leaves the initialise options at their defaults, so the authored record is stored as soon as
    // the resource is made. It starts at level 2 with 5 spent.
    RecordLevel* Make() {
        return MakeResource<RecordLevel>("Health", [](RecordLevel& r) {
            r.m_Key = UniqueID("health-level");
            r.m_Data.m_InitialValue = LevelRecord{2, 5};
        });
    }
};

TEST_F(CustomLevelResourceTest, ChangesRaiseTheLevelAndTheRecordIsStoredAsJsonOnlyBySave) {
    RecordLevel* level = Make();
    ChangeJournal changes;
    level->AddOnChange(engine::Bind<&ChangeJournal::Changed<int>>(&changes));
    // Keeps the text stored on creation, so that a write caused by any of the following changes
    // can be detected.
    const std::string authored = engine::Preferences::GetString("health-level");
    level->Upgrade();
    level->Upgrade(0);
    level->ResetLevel();
    level->Upgrade(3);
    // From 2: up to 3, 3 again for the zero increase, 1 after the reset, then 4. The events carry
    // the level, not the record.
    EXPECT_EQ(changes.Take(), (Lines{"3", "3", "1", "4"}));
    EXPECT_EQ(level->GetValue(), 4);
    EXPECT_EQ(engine::Preferences::GetString("health-level"), authored);
    level->Save();
    // The spent amount is 5 + 10 + 0 + 30 = 45, because the reset left it alone.
    EXPECT_EQ(std::get<std::string>(OnDisk().at("health-level")), R"({"level":4,"spent":45})");

    engine::Preferences::SetString("health-level", R"({"level":9})");
    level->Load();
    EXPECT_EQ(level->Level(), 9);
    // The loaded text has no spent field, so the value in memory is kept; it does not fall back to
    // the record's default of 0.
    EXPECT_EQ(level->Data().spent, 45);
}

TEST_F(CustomLevelResourceTest, PublishesOnChangeAndOnlyTheThreeLevelActions) {
    RecordLevel* level = Make();
    std::vector<Kelm::Framework::GenericEventSystem::BaseEvent*> events;
    level->AddEvents(Kelm::Framework::GenericEventSystem::EventList(events));
    EXPECT_EQ(events.size(), 1u);
    const foundation_test::Actions actions = foundation_test::PublishedActions(*level);
    EXPECT_EQ(foundation_test::ActionNames(actions), (Lines{"ResetLevel", "Upgrade", "Upgrade"}));
    EXPECT_EQ(foundation_test::ActionArgTypes(actions), (Lines{"", "", "int"}));
    foundation_test::CallAction(actions[2], 2);
    foundation_test::CallAction(actions[1]);
    // The authored 2 plus 2 plus 1 gives 5. The reset then goes to 1, the level set by the
    // record's own hook.
    EXPECT_EQ(level->Level(), 5);
    foundation_test::CallAction(actions[0]);
    EXPECT_EQ(level->Level(), 1);

    ILevelResource* asLevel = level;
    // As with the plain resource, both routes must reach the same storable interface, now through
    // the record template's bases.
    EXPECT_EQ(dynamic_cast<IStorableResource*>(static_cast<engine::Object*>(level)),
              static_cast<IStorableResource*>(asLevel));
}

}  // namespace level_resource_test
