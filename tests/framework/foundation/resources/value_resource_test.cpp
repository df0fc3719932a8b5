// The primary resources against a real preferences file: what enabling loads and saves, sets and
// their change events, disabling, empty keys, corrupt stored values and what they publish.
#include "framework/foundation/resources/int_resource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/data/guid.h"
#include "engine/data/preferences.h"
#include "tests/framework/foundation/resources/resource_test_support.h"

namespace resources_test {
using namespace Kelm::Framework::PrimaryResourceSystem;
using namespace Kelm::Framework::GenericEventSystem;
using foundation_test::Authored;
using foundation_test::ChangeJournal;
using foundation_test::MakeResource;
using Lines = std::vector<std::string>;

constexpr const char* kKey = "coins-key";

class ValueResourceTest : public foundation_test::ResourceTest {
  protected:
    // An int resource with the key kKey, the authored value and options, its change events
    // written to m_Changes from before it is enabled.
    IntResource* MakeInt(int authored, bool autoLoad = true, bool autoSave = true,
                         std::string key = kKey) {
        // The listener is added in the callback because enabling already raises the change; added
        // afterwards, it would miss the first event.
        return MakeResource<IntResource>("Coins", [=, this](IntResource& r) {
            r.m_Key = UniqueID(key);
            r.m_Value.m_InitialValue = authored;
            r.m_InitializeOptions.m_AutoLoad = autoLoad;
            r.m_InitializeOptions.m_AutoSave = autoSave;
            r.OnChangeValue.AddListener(engine::Bind<&ChangeJournal::Changed<int>>(&m_Changes));
        });
    }
    // Also holds the events raised while enabling, so tests interested in later ones call Take()
    // first.
    ChangeJournal m_Changes;
};

TEST_F(ValueResourceTest, EnableWithNothingStoredStartsFromTheAuthoredValueAndStoresIt) {
    IntResource* coins = MakeInt(25);
    EXPECT_EQ(coins->GetValue(), 25);
    EXPECT_EQ(m_Changes.Take(), Lines{"25"});
    EXPECT_EQ(engine::Preferences::GetInt(kKey), 25);
    // Comparing the whole preference value checks its kind as well as its number: a stored float
    // of 25 would not be equal.
    EXPECT_EQ(OnDisk().at(kKey), engine::PreferenceValue(std::int32_t{25}))
        << "the stored value reaches the file";
}

TEST_F(ValueResourceTest, EnableLoadsAStoredValueThatDiffersAndLeavesTheStoreAsItWas) {
    engine::Preferences::SetInt(kKey, 140);
    engine::Preferences::Save();
    // Two events come from one enable, so a listener has to cope with the authored 25 before the
    // stored 140 arrives.
    IntResource* coins = MakeInt(25);
    EXPECT_EQ(coins->GetValue(), 140);
    EXPECT_EQ(m_Changes.Take(), (Lines{"25", "140"})) << "the authored value first, then the load";
    EXPECT_EQ(engine::Preferences::GetInt(kKey), 140);
    EXPECT_EQ(OnDisk().at(kKey), engine::PreferenceValue(std::int32_t{140}));
}

TEST_F(ValueResourceTest, WithoutAutoLoadAnExistingEntryIsNeitherReadNorOverwrittenAtEnable) {
    engine::Preferences::SetInt(kKey, 140);
    // Auto-save is on here, yet 140 survives: enabling stores the authored value only when the key
    // has no entry.
    IntResource* coins = MakeInt(25, /*autoLoad=*/false);
    EXPECT_EQ(coins->GetValue(), 25);
    EXPECT_EQ(engine::Preferences::GetInt(kKey), 140);
    EXPECT_EQ(m_Changes.Take(), Lines{"25"});

    coins->Load();
    EXPECT_EQ(coins->GetValue(), 140);
    EXPECT_EQ(m_Changes.Take(), Lines{"140"});

    engine::Preferences::DeleteKey(kKey);
    coins->Load();  // nothing stored: nothing happens
    EXPECT_EQ(coins->GetValue(), 140);
    EXPECT_EQ(m_Changes.Take(), Lines{});
    // Load doesn't create an entry for a missing key, unlike enabling with auto-save.
    EXPECT_FALSE(engine::Preferences::HasKey(kKey));
}

TEST_F(ValueResourceTest, EverySetRaisesTheChangeAndAutoSaveStoresItEvenWhenUnchanged) {
    IntResource* coins = MakeInt(3);
    // Drops the event raised while enabling.
    m_Changes.Take();
    // With the entry gone, saving an unchanged 3 becomes visible; otherwise the old entry would
    // hide whether the set stored anything.
    engine::Preferences::DeleteKey(kKey);
    coins->SetValue(3);
    EXPECT_EQ(m_Changes.Take(), Lines{"3"});
    EXPECT_EQ(engine::Preferences::GetInt(kKey, -1), 3) << "stored again although unchanged";

    coins->SetValue(8);
    EXPECT_EQ(OnDisk().at(kKey), engine::PreferenceValue(std::int32_t{8}));
}

// Listeners of the change run inside the set, before the auto-save.
struct SaveObserver {
    // Holds what the preferences contained at the moment of each change, with -1 for no entry.
    std::vector<int> storedAtChange;
    void Changed(int) { storedAtChange.push_back(engine::Preferences::GetInt(kKey, -1)); }
};

TEST_F(ValueResourceTest, ChangeListenersRunBeforeTheAutoSave) {
    IntResource* coins = MakeInt(3);
    SaveObserver observer;
    coins->OnChangeValue.AddListener(engine::Bind<&SaveObserver::Changed>(&observer));
    coins->SetValue(9);
    // During the event the store still holds the old 3. A listener has to take the new value from
    // its argument, not from the preferences.
    EXPECT_EQ(observer.storedAtChange, std::vector<int>{3});
    EXPECT_EQ(engine::Preferences::GetInt(kKey), 9);
}

struct DisableObserver {
    // Holds what the preferences contained when the destruction notice arrived.
    std::vector<int> storedAtNotice;
    void Notice(IMultipleEventHandler*) {
        storedAtNotice.push_back(engine::Preferences::GetInt(kKey, -1));
    }
};

TEST_F(ValueResourceTest, WithoutAutoSaveSetsStayInMemoryAndDisableSavesOnlyWithAutoSave) {
    for (bool autoSave : {false, true}) {
        SCOPED_TRACE(autoSave ? "auto-save" : "no auto-save");
        // Both passes use the same key, so the entry is put back to 1, equal to the authored
        // value, before each of them.
        engine::Preferences::SetInt(kKey, 1);
        IntResource* coins = MakeInt(1, /*autoLoad=*/true, autoSave);
        coins->SetValue(50);
        EXPECT_EQ(engine::Preferences::GetInt(kKey), autoSave ? 50 : 1);
        // The 77 differs from both the 50 of the set and the original 1, so finding it in the
        // store later proves a save during disabling.
        coins->m_Value.SetValue(77);  // changed in memory only
        DisableObserver observer;
        // The notice reads the store at the moment it is called, which shows on which side of the
        // final save it falls.
        coins->AddOnDestroy(engine::Bind<&DisableObserver::Notice>(&observer));
        engine::Destroy(coins);
        // Destroy only marks the object; the frame carries out the destruction, and with it the
        // disabling.
        Frames(1, 0.1f);
        EXPECT_EQ(observer.storedAtNotice, std::vector<int>{autoSave ? 50 : 1})
            << "the destruction notice comes before the save";
        EXPECT_EQ(engine::Preferences::GetInt(kKey), autoSave ? 77 : 1);
        m_Changes.Take();
    }
}

TEST_F(ValueResourceTest, EmptyKeyLogsTheKeyMessagesAndStoresNothing) {
    IntResource* coins = MakeInt(4, true, true, /*key=*/"");
    const std::string save =
        "The local key of Coins (Kelm.Framework.PrimaryResourceSystem.IntResource) is empty or "
        "null! It's value won't be saved.";
    const std::string load =
        "The local key of Coins (Kelm.Framework.PrimaryResourceSystem.IntResource) is empty or "
        "null! It's value won't be loaded.";
    // Only the save message appears: an empty key counts as not stored, so enabling doesn't
    // attempt a load.
    EXPECT_EQ(m_Log.Messages(engine::LogLevel::Error), Lines{save})
        << "nothing is stored under an empty key, so enabling tries to save";
    EXPECT_FALSE(coins->IsStored());
    m_Log.Clear();
    coins->SetValue(5);
    coins->Load();
    // The set reports the failed auto-save and the explicit Load its own failure, in the order of
    // the calls.
    EXPECT_EQ(m_Log.Messages(engine::LogLevel::Error), (Lines{save, load}));
    EXPECT_EQ(coins->GetValue(), 5);
    EXPECT_TRUE(engine::Preferences::Store().Entries().empty());
}

TEST_F(ValueResourceTest, StoredValueOfAnotherKindIsReportedAndNotUsed) {
    engine::Preferences::SetString(kKey, "lots");
    IntResource* coins = MakeInt(25);
    EXPECT_EQ(coins->GetValue(), 25) << "the authored value stands";
    EXPECT_EQ(engine::Preferences::GetString(kKey), "lots") << "the entry is not overwritten";
    // The assertion ends the test if there is no warning, which protects the index 0 on the next
    // line.
    ASSERT_EQ(m_Log.Count(engine::LogLevel::Warning), 1u);
    EXPECT_NE(m_Log.Messages(engine::LogLevel::Warning)[0].find("is not an integer"),
              std::string::npos);

    coins->SetValue(30);  // a set replaces it as usual
    EXPECT_EQ(engine::Preferences::GetInt(kKey), 30);
}

TEST_F(ValueResourceTest, FloatResourceStoresAFloatAndRejectsAnIntegerEntry) {
    // The stored 0.25 differs from the authored 1, so the value read below shows that the load
    // took place.
    engine::Preferences::SetFloat("volume", 0.25f);
    auto* volume = MakeResource<FloatResource>("Volume", [](FloatResource& r) {
        r.m_Key = UniqueID("volume");
        r.m_Value.m_InitialValue = 1.0f;
    });
    EXPECT_FLOAT_EQ(volume->GetValue(), 0.25f);
    volume->SetValue(0.5f);
    EXPECT_EQ(OnDisk().at("volume"), engine::PreferenceValue(0.5f));

    // A stored integer 1 would convert to a float without trouble, but Load refuses it by kind:
    // the value stays 0.5 and one warning is logged.
    engine::Preferences::SetInt("volume", 1);
    volume->Load();
    EXPECT_FLOAT_EQ(volume->GetValue(), 0.5f);
    EXPECT_EQ(m_Log.Count(engine::LogLevel::Warning), 1u);
}

TEST_F(ValueResourceTest, BoolResourceStoresOneOrZeroAndReadsAnyOtherIntegerAsTrue) {
    struct Case {
        std::int32_t stored;
        bool expected;
    };
    for (const Case c : {Case{0, false}, Case{1, true}, Case{5, true}, Case{-1, true}}) {
        SCOPED_TRACE(c.stored);
        // Each case gets its own key, such as "flag5", so an entry written back by one can't reach
        // the next.
        const std::string key = "flag" + std::to_string(c.stored);
        engine::Preferences::SetInt(key, c.stored);
        auto* flag = MakeResource<BoolResource>("Flag", [&](BoolResource& r) {
            r.m_Key = UniqueID(key);
            // The authored value is the opposite of the expected one, so the result must come from
            // the stored entry.
            r.m_Value.m_InitialValue = !c.expected;
        });
        EXPECT_EQ(flag->GetValue(), c.expected);
        // A stored 5 or -1 reads as true and is then rewritten as 1, so the original number is
        // lost once the flag has been enabled.
        EXPECT_EQ(engine::Preferences::GetInt(key), c.expected ? 1 : 0)
            << "the load's auto-save writes the value back as 1 or 0";
    }
    auto* flag = MakeResource<BoolResource>("Flag", [](BoolResource& r) {
        r.m_Key = UniqueID("tutorial");
        r.m_Value.m_InitialValue = true;
    });
    // Nothing was stored under this key, so enabling saved the authored true as 1.
    EXPECT_EQ(engine::Preferences::GetInt("tutorial"), 1);
    flag->SetFalse();
    EXPECT_EQ(engine::Preferences::GetInt("tutorial"), 0);
    flag->SetTrue();
    EXPECT_EQ(engine::Preferences::GetInt("tutorial"), 1);
}

TEST_F(ValueResourceTest, PublishesTheChangeEventAndItsActionsInTheirStoredOrder) {
    IntResource* coins = MakeInt(3);
    std::vector<BaseEvent*> events;
    std::vector<std::optional<std::string>> names;
    coins->AddEvents(EventList(events, &names));
    // The addresses are compared: what is published is the resource's own event and not a copy, so
    // listeners added through either route share one list.
    EXPECT_EQ(events, std::vector<BaseEvent*>{&coins->OnChangeValue});
    // The event is published without a name of its own, which appears as an empty optional.
    EXPECT_EQ(names, std::vector<std::optional<std::string>>{std::nullopt});

    const foundation_test::Actions actions = foundation_test::PublishedActions(*coins);
    // The order is part of the contract, as the calls below pick actions by index: 0 saves, 1
    // loads and 2 sets.
    EXPECT_EQ(foundation_test::ActionNames(actions), (Lines{"Save", "Load", "SetValue"}));
    EXPECT_EQ(foundation_test::ActionArgTypes(actions), (Lines{"", "", "int"}));
    foundation_test::CallAction(actions[2], 12);
    EXPECT_EQ(coins->GetValue(), 12);
    engine::Preferences::SetInt(kKey, 40);
    foundation_test::CallAction(actions[1]);
    EXPECT_EQ(coins->GetValue(), 40);
    // Changed in memory only, so the 41 read from the preferences below must come from the
    // published Save.
    coins->m_Value.SetValue(41);
    foundation_test::CallAction(actions[0]);
    EXPECT_EQ(engine::Preferences::GetInt(kKey), 41);

    auto* flag = MakeResource<BoolResource>("Flag");
    const foundation_test::Actions flagActions = foundation_test::PublishedActions(*flag);
    // The two actions of the bool resource come after the three common ones, so the indices of
    // those stay the same.
    EXPECT_EQ(foundation_test::ActionNames(flagActions),
              (Lines{"Save", "Load", "SetValue", "SetTrue", "SetFalse"}));
    EXPECT_EQ(foundation_test::ActionArgTypes(flagActions), (Lines{"", "", "bool", "", ""}));
}

TEST_F(ValueResourceTest, ConstructedResourceHasAFreshKeyAndBothOptionsOn) {
    auto* a = MakeResource<IntResource>("A");
    auto* b = MakeResource<IntResource>("B");
    EXPECT_TRUE(engine::Guid::IsCanonicalText(a->StorageId()));
    // Fresh keys have to differ, or two resources left with their default key would share one
    // entry.
    EXPECT_NE(a->StorageId(), b->StorageId());
    EXPECT_EQ(a->GetHashCode(), a->m_Key.GetHashCode());
    EXPECT_TRUE(a->m_InitializeOptions.m_AutoLoad);
    EXPECT_TRUE(a->m_InitializeOptions.m_AutoSave);
    // With nothing stored and auto-save on, enabling writes an entry even under a generated key.
    EXPECT_TRUE(engine::Preferences::HasKey(a->StorageId()));
}

// Two values: only Save changes the store.
class PairResource : public ValueResource<int, float> {
  public:
    bool IsStored() const override { return engine::Preferences::HasKey(StorageId()); }
    void Save() override {
        // Only the count goes into the store, which is enough to tell whether Save ran.
        engine::Preferences::SetInt(StorageId(), m_Count);
        saves++;
    }
    // Does nothing, so a stored count never replaces the one in memory.
    void Load() override {}
    void GetValue(int& count, float& ratio) const override {
        count = m_Count;
        ratio = m_Ratio;
    }
    // Counts the calls of Save, so a save can be noticed even when it writes the same number
    // again.
    int saves = 0;

  protected:
    // SetValue reaches the fields through this hook. It only assigns; raising the change event and
    // any saving are left to the base.
    void SetValueInternal(int count, float ratio) override {
        m_Count = count;
        m_Ratio = ratio;
    }

  private:
    int m_Count = 0;
    float m_Ratio = 0;
};

TEST_F(ValueResourceTest, ResourceOfSeveralValuesRaisesTheChangeButNeverSavesOnASet) {
    auto* pair = MakeResource<PairResource>("Pair");
    pair->OnChangeValue.AddListener(engine::Bind<&ChangeJournal::Changed<int, float>>(&m_Changes));
    // Enabling may already have saved, so the checks below compare against this count and not
    // against 0.
    const int savesAtEnable = pair->saves;
    pair->SetValue(3, 0.5f);
    EXPECT_EQ(m_Changes.Take(), Lines{"3 0.5"});
    EXPECT_EQ(pair->saves, savesAtEnable) << "auto-save is on, yet a set of two values never saves";
    int count = 0;
    float ratio = 0;
    pair->GetValue(count, ratio);
    EXPECT_EQ(count, 3);
    EXPECT_FLOAT_EQ(ratio, 0.5f);

    const foundation_test::Actions actions = foundation_test::PublishedActions(*pair);
    EXPECT_EQ(foundation_test::ActionArgTypes(actions), (Lines{"", "", "int, float"}));
    foundation_test::CallAction(actions[2], 4, 0.25f);
    EXPECT_EQ(m_Changes.Take(), Lines{"4 0.25"});
    // The published Save still works for a resource of two values; it is only a set that doesn't
    // trigger it.
    foundation_test::CallAction(actions[0]);
    EXPECT_EQ(pair->saves, savesAtEnable + 1);
    EXPECT_EQ(engine::Preferences::GetInt(pair->StorageId()), 4);
}

}  // namespace resources_test
