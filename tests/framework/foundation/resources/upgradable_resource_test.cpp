// Upgradable and item resources against a real preferences file: levels clamped into range and
// stored through their int resource, values and costs of a level, stored levels that are out of
// range or of the wrong kind, missing parts, and the item's forwarded change event.
#include "framework/foundation/resources/upgradable_resource.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/exceptions.h"
#include "engine/core/scene_object.h"
#include "engine/data/preferences.h"
#include "framework/events/custom_action.h"
#include "framework/foundation/resources/item_resource.h"
#include "tests/framework/foundation/resources/resource_test_support.h"

namespace upgradable_test {
using namespace Kelm::Framework::PrimaryResourceSystem;
using namespace Kelm::Framework::GenericEventSystem;
using foundation_test::ChangeJournal;
using foundation_test::MakeResource;
using Lines = std::vector<std::string>;

// Some tests write raw entries under this key before the int resource exists, so that its enable
// finds a level to load.
constexpr const char* kLevelKey = "attack-level";
constexpr const char* kBoughtKey = "sword-bought";

// A test keeps two objects: the int resource that holds and stores the level, and the upgradable
// that clamps it and derives the value and the cost. Each can then be read or changed without
// going through the other.
class UpgradableTest : public foundation_test::ResourceTest {
  protected:
    // The level's int resource (auto-load and auto-save on), enabled with the authored level.
    IntResource* Level(int authored, std::string key = kLevelKey) {
        // The key and the authored level are set inside the callback because enabling already
        // loads or stores under the key; set later, they would miss that first load.
        return MakeResource<IntResource>("AttackLevel", [=](IntResource& r) {
            r.m_Key = UniqueID(key);
            r.m_Value.m_InitialValue = authored;
        });
    }
    // With these numbers level n has the value 10 + 2.5 * (n - 1) and the cost 100 + 50 * (n - 1),
    // so level 3 is worth 15 and level 4 costs 250. The default maximum of 0 means no limit.
    UpgradableResource* Upgradable(IntResource* level, int maxLevel = 0) {
        auto* upgradable = engine::DataAsset::Create<UpgradableResource>("Attack");
        upgradable->m_Level = level;
        upgradable->m_MaxLevel = maxLevel;
        upgradable->m_InitialValue = 10;
        upgradable->m_UpgradeValue = 2.5f;
        upgradable->m_InitialCost = 100;
        upgradable->m_CostIncrease = 50;
        return upgradable;
    }
    // The fallback -99 is a level no test here stores, so a missing entry can't pass for a real
    // one.
    int StoredLevel() const { return engine::Preferences::GetInt(kLevelKey, -99); }
    // A missing key makes at() throw and an entry of another kind makes std::get throw, so the
    // test fails instead of comparing a default.
    int LevelOnDisk() const { return std::get<std::int32_t>(OnDisk().at(kLevelKey)); }
};

TEST_F(UpgradableTest, TheLevelIsClampedIntoOneToTheMaximumAndStoredThroughItsIntResource) {
    struct Step {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*change)(UpgradableResource&);
        int maxLevel;
        int expected;
    };
    // The steps share one resource and build on each other, so their order matters: the level goes
    // 5, 1, 1, 1, 2, 4, 5, 4, 1, 1000, INT_MAX, INT_MAX, 1. The last two start from INT_MAX:
    // adding 1 has to stop at the top instead of wrapping, and adding INT_MIN gives -1, which is
    // clamped to 1.
    const Step steps[] = {
        {"set 9 with max 5", [](UpgradableResource& u) { u.SetLevel(9); }, 5, 5},
        {"set 0", [](UpgradableResource& u) { u.SetLevel(0); }, 5, 1},
        {"set -3", [](UpgradableResource& u) { u.SetLevel(-3); }, 5, 1},
        {"downgrade at 1", [](UpgradableResource& u) { u.Downgrade(); }, 5, 1},
        {"upgrade", [](UpgradableResource& u) { u.Upgrade(); }, 5, 2},
        {"upgrade by 2", [](UpgradableResource& u) { u.Upgrade(2); }, 5, 4},
        {"upgrade past the max", [](UpgradableResource& u) { u.Upgrade(7); }, 5, 5},
        {"downgrade", [](UpgradableResource& u) { u.Downgrade(); }, 5, 4},
        {"reset", [](UpgradableResource& u) { u.ResetUpgrade(); }, 5, 1},
        {"no limit with max 0", [](UpgradableResource& u) { u.SetLevel(1000); }, 0, 1000},
        {"no limit with max -2", [](UpgradableResource& u) { u.SetLevel(INT_MAX); }, -2, INT_MAX},
        {"upgrade at the end of the int range", [](UpgradableResource& u) { u.Upgrade(); }, 0,
         INT_MAX},
        {"a step below the int range", [](UpgradableResource& u) { u.Upgrade(INT_MIN); }, 0, 1},
    };
    IntResource* level = Level(1);
    UpgradableResource* attack = Upgradable(level);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The maximum is written straight to the field and has to count for the very next change,
        // with no new enable in between.
        attack->m_MaxLevel = step.maxLevel;
        step.change(*attack);
        EXPECT_EQ(attack->Level(), step.expected);
        EXPECT_EQ(level->GetValue(), step.expected);
        EXPECT_EQ(LevelOnDisk(), step.expected) << "the int resource's auto-save stores it";
    }
    // The accessor turns a maximum of 0 into INT_MAX, so callers can compare against it without
    // treating "no limit" as a special case.
    attack->m_MaxLevel = 0;
    EXPECT_EQ(attack->MaxLevel(), INT_MAX);
    attack->m_MaxLevel = 1;
    EXPECT_EQ(attack->MaxLevel(), 1);
}

TEST_F(UpgradableTest, ValueAndCostFollowTheLevel) {
    UpgradableResource* attack = Upgradable(Level(3));
    // Level 3 is two steps above the first: 10 + 2 * 2.5 = 15.
    EXPECT_FLOAT_EQ(attack->CalculatedValue(), 15.0f);
    EXPECT_FLOAT_EQ(attack->InitialValue(), 10.0f);
    attack->SetLevel(4);
    // Level 4 costs 100 + 3 * 50 = 250; the first level adds no increase.
    EXPECT_EQ(attack->UpgradeCost(), 250);

    struct Case {
        float value;
        int maxLevel;
        int level;
    };
    // The level is found backwards from the value: (value - 10) / 2.5, rounded down, plus 1, then
    // clamped. For 100 that is 36 + 1 = 37, which a maximum of 5 cuts to 5. For 1e30 the number of
    // steps doesn't fit an int, and C++ leaves such a conversion undefined, so it has to be
    // bounded before the cast.
    const Case cases[] = {
        {16.0f, 0, 3},                      // 2.4 steps, rounded down, plus 1
        {15.0f, 0, 3},                      // exactly two steps
        {10.0f, 0, 1},       {9.0f, 0, 1},  // below the initial value
        {1e30f, 0, INT_MAX},                // beyond the int range: the top
        {1e30f, 5, 5},       {100.0f, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        attack->m_MaxLevel = c.maxLevel;
        attack->SetCalculatedValue(c.value);
        EXPECT_EQ(attack->Level(), c.level);
    }
    // The last case left a maximum of 5, which would cut the 9 below.
    attack->m_MaxLevel = 0;
    // Starting from 9 shows that the call really moves the level to 1 and doesn't just leave it
    // alone.
    attack->SetLevel(9);
    // Dividing by this step would give 15 / 0, an infinity that would clamp to the top level; the
    // expected result is the lowest level.
    attack->m_UpgradeValue = 0;
    attack->SetCalculatedValue(25.0f);
    EXPECT_EQ(attack->Level(), 1) << "with a step of 0 every level has the same value";
    EXPECT_FLOAT_EQ(attack->CalculatedValue(), 10.0f);
}

TEST_F(UpgradableTest, TheCostStaysWithinTheIntRange) {
    UpgradableResource* attack = Upgradable(Level(1));
    attack->m_CostIncrease = 1000000;
    // The exact cost is 100 + 999999 * 1000000 = 999999000100, far beyond INT_MAX, so the product
    // can't be formed in an int and the result has to be limited. The negative increase below
    // tests the other end in the same way.
    attack->SetLevel(1000000);
    EXPECT_EQ(attack->UpgradeCost(), INT_MAX);
    attack->m_CostIncrease = -1000000;
    EXPECT_EQ(attack->UpgradeCost(), INT_MIN);
}

TEST_F(UpgradableTest, EnableLoadSaveAndInitializeWithAStoredLevel) {
    // The entry has to exist before Level() is called, since the load happens while the int
    // resource is enabled.
    engine::Preferences::SetInt(kLevelKey, 4);
    engine::Preferences::Save();
    IntResource* level = Level(1);
    UpgradableResource* attack = Upgradable(level, 5);
    EXPECT_EQ(attack->Level(), 4) << "the int resource loaded the stored level at its enable";
    EXPECT_TRUE(attack->IsStored());
    EXPECT_EQ(attack->StorageId(), kLevelKey);

    attack->Upgrade();
    EXPECT_EQ(LevelOnDisk(), 5);

    // This changes the preferences only; the int resource goes on holding 5 until Load reads the
    // entry.
    engine::Preferences::SetInt(kLevelKey, 2);  // changed behind the resource's back
    attack->Load();
    EXPECT_EQ(attack->Level(), 2);
    // Setting the holder goes past the resource's own SetValue and its auto-save, so the 3 found
    // on disk below comes from Save.
    level->m_Value.SetValue(3);  // changed in memory only
    attack->Save();
    EXPECT_EQ(LevelOnDisk(), 3);

    ChangeJournal changes;
    attack->AddOnChangeLevel(engine::Bind<&ChangeJournal::Changed<int>>(&changes));
    level->m_Value.m_InitialValue = 7;  // as if authored above the maximum
    // The restart takes the 7 from the holder and not the stored 3. Listeners therefore see an
    // unclamped level for a moment, before the second set brings it down to 5.
    attack->Initialize();
    EXPECT_EQ(changes.Take(), (Lines{"7", "5"}))
        << "the int resource starts from its holder, then the level is set again, clamped";
    EXPECT_EQ(LevelOnDisk(), 5);
    // A delegate bound again to the same method and object equals the first one, so the listener
    // can be removed without keeping the original.
    attack->RemoveOnChangeLevel(engine::Bind<&ChangeJournal::Changed<int>>(&changes));
    // The level is already at its maximum of 5, but a set raises the change event even when the
    // value stays the same. The empty journal thus shows that the listener is gone.
    attack->Upgrade();
    EXPECT_EQ(changes.Take(), Lines{});
}

TEST_F(UpgradableTest, AStoredLevelOutOfRangeReadsClampedAndInitializeRepairsIt) {
    struct Case {
        std::int32_t stored;
        int reads;
    };
    // One level above the maximum and three below 1, with INT_MIN as the extreme where careless
    // arithmetic on the level would overflow.
    for (Case c : {Case{12, 5}, Case{0, 1}, Case{-40, 1}, Case{INT_MIN, 1}}) {
        SCOPED_TRACE(c.stored);
        // The entry is written after the reset and before Level() enables the resource that loads
        // it.
        engine::ResetEngine();
        engine::Preferences::SetInt(kLevelKey, c.stored);
        UpgradableResource* attack = Upgradable(Level(1), 5);
        EXPECT_EQ(attack->Level(), c.reads);
        // The value follows the clamped level: a stored 12 counts as 5 and gives 20, where the raw
        // level would give 37.5.
        EXPECT_FLOAT_EQ(attack->CalculatedValue(), 10.0f + 2.5f * static_cast<float>(c.reads - 1));
        // The int resource knows nothing of the maximum, so it holds and stores the raw number;
        // the clamping happens when the upgradable reads it.
        EXPECT_EQ(StoredLevel(), c.stored) << "reading changes nothing stored";
        // Initialize sets the level again through the clamp, and the auto-save of that set
        // replaces the stored 12 with 5, or the -40 with 1.
        attack->Initialize();
        EXPECT_EQ(attack->m_Level->GetValue(), c.reads);
        EXPECT_EQ(StoredLevel(), c.reads);
    }
}

TEST_F(UpgradableTest, AStoredLevelOfAnotherKindLeavesTheAuthoredLevel) {
    engine::Preferences::SetString(kLevelKey, "three");
    // Enabling can't use the text, and since the key has an entry the authored 2 isn't saved over
    // it either.
    UpgradableResource* attack = Upgradable(Level(2), 5);
    EXPECT_EQ(attack->Level(), 2);
    EXPECT_EQ(engine::Preferences::GetString(kLevelKey), "three") << "nothing saved is lost";
    // One warning comes from the load at enable; reading the level afterwards adds no more.
    EXPECT_EQ(m_Log.Count(engine::LogLevel::Warning), 1u);
}

TEST_F(UpgradableTest, WithoutALevelResource) {
    // Without a level resource the upgradable acts as if at level 1: sets, Save, Load and listener
    // changes do nothing. StorageId and Initialize have no such neutral answer and throw.
    UpgradableResource* attack = Upgradable(nullptr, 5);
    EXPECT_EQ(attack->Level(), 1);
    attack->SetLevel(3);
    attack->Upgrade();
    EXPECT_EQ(attack->Level(), 1);
    EXPECT_FALSE(attack->IsStored());
    attack->Save();
    attack->Load();
    ChangeJournal changes;
    attack->AddOnChangeLevel(engine::Bind<&ChangeJournal::Changed<int>>(&changes));
    attack->RemoveOnChangeLevel(engine::Bind<&ChangeJournal::Changed<int>>(&changes));
    EXPECT_EQ(attack->UpgradeCost(), 100);
    EXPECT_THROW(attack->StorageId(), engine::NullReferenceException);
    EXPECT_THROW(attack->Initialize(), engine::NullReferenceException);
    EXPECT_TRUE(engine::Preferences::Store().Entries().empty());

    // Made only after the check for an empty store, because enabling this resource stores its 3.
    IntResource* level = Level(3);
    attack->m_Level = level;
    engine::Destroy(level);
    // Destruction is carried out at the end of a frame. The test doesn't clear m_Level, so the
    // upgradable itself has to tell a destroyed resource from a live one.
    Frames(1, 0.1f);
    EXPECT_EQ(attack->Level(), 1) << "a destroyed level resource is none";
    EXPECT_FALSE(attack->IsStored());
}

// ---- Items ----

struct ItemJournal {
    // One entry for each event, the flag first and then the level, as in "True 3".
    std::vector<std::string> lines;
    void Changed(bool isBought, int level) {
        lines.push_back(engine::ToText(isBought) + " " + engine::ToText(level));
    }
    // Records the same text, but a delegate bound to this method differs from one bound to
    // Changed, so removing one listener can't remove the other.
    void Other(bool isBought, int level) { Changed(isBought, level); }
    // Hands out the entries and leaves the journal empty, so the next check sees only newer
    // events.
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
};

class ItemTest : public UpgradableTest {
  protected:
    ItemResource* Item(bool bought = false) {
        // Each call replaces the three members, which then point at the parts of the item made
        // last.
        m_LevelResource = Level(2);
        m_Upgradable = Upgradable(m_LevelResource, 5);
        m_Bought = MakeResource<BoolResource>("SwordBought", [=](BoolResource& r) {
            r.m_Key = UniqueID(kBoughtKey);
            r.m_Value.m_InitialValue = bought;
        });
        auto* item = engine::DataAsset::Create<ItemResource>("Sword");
        item->m_Item = m_Upgradable;
        item->m_IsBought = m_Bought;
        item->m_BuyCost = 300;
        return item;
    }
    // Builds an equal delegate on every call, so tests can remove a listener without having kept
    // the one they added.
    ItemResource::ItemListener Listener(ItemJournal& journal) {
        return engine::Bind<&ItemJournal::Changed>(&journal);
    }

    IntResource* m_LevelResource = nullptr;
    UpgradableResource* m_Upgradable = nullptr;
    BoolResource* m_Bought = nullptr;
};

TEST_F(ItemTest, ItemPartsComeFromTheUpgradableAndTheFlag) {
    ItemResource* sword = Item();
    EXPECT_EQ(sword->Item(), m_Upgradable);
    EXPECT_EQ(sword->Level(), 2);
    EXPECT_EQ(sword->MaxLevel(), 5);
    EXPECT_EQ(sword->UpgradeCost(), 150);
    EXPECT_EQ(sword->BuyCost(), 300);
    EXPECT_FALSE(sword->IsBought());
    EXPECT_TRUE(sword->IsStored());
    // The two keys are joined without a separator, the level's first.
    EXPECT_EQ(sword->StorageId(), std::string(kLevelKey) + kBoughtKey);
    sword->SetLevel(8);
    EXPECT_EQ(LevelOnDisk(), 5);

    sword->Buy();
    EXPECT_TRUE(sword->IsBought());
    EXPECT_EQ(std::get<std::int32_t>(OnDisk().at(kBoughtKey)), 1);
    EXPECT_EQ(sword->Level(), 5) << "buying takes no payment and leaves the level";

    // The level's entry is still there, so the item reports not stored because of the flag alone.
    engine::Preferences::DeleteKey(kBoughtKey);
    EXPECT_FALSE(sword->IsStored()) << "stored only when both parts are";
}

TEST_F(ItemTest, SaveLoadAndInitializeRunTheItemsFirstThenTheFlags) {
    ItemResource* sword = Item();
    ChangeJournal order;
    // Both parts write to one journal, which turns the order of the two calls into the order of
    // its lines.
    m_LevelResource->OnChangeValue.AddListener(engine::Bind<&ChangeJournal::Changed<int>>(&order));
    m_Bought->OnChangeValue.AddListener(engine::Bind<&ChangeJournal::Changed<bool>>(&order));
    engine::Preferences::SetInt(kLevelKey, 4);
    engine::Preferences::SetInt(kBoughtKey, 1);
    sword->Load();
    EXPECT_EQ(order.Take(), (Lines{"4", "True"}));
    sword->Initialize();
    EXPECT_EQ(order.Take(), (Lines{"4", "4", "True"}))
        << "each starts from its current value; the level is then set again";
    m_LevelResource->m_Value.SetValue(3);
    m_Bought->m_Value.SetValue(true);
    sword->Save();
    EXPECT_EQ(std::get<std::int32_t>(OnDisk().at(kLevelKey)), 3);
    EXPECT_EQ(std::get<std::int32_t>(OnDisk().at(kBoughtKey)), 1);
}

TEST_F(ItemTest, TheFirstAccessorListenerSwitchesForwardingOnAndTheLastOneOff) {
    ItemResource* sword = Item();
    std::vector<BaseEvent*> events;
    sword->AddEvents(EventList(events));
    ASSERT_EQ(events.size(), 1u);
    // The item publishes its event as a base pointer; the typed one is needed to add a delegate
    // directly. The cast gives null for another event type, and the assertion then ends the test
    // before the pointer is used.
    auto* published = dynamic_cast<CustomEvent<bool, int>*>(events[0]);
    ASSERT_NE(published, nullptr);

    ItemJournal wired;
    // Added to the event itself and not through the item's accessor, so the item doesn't start
    // listening to its parts.
    published->AddListener(engine::Bind<&ItemJournal::Other>(&wired));
    sword->Buy();
    EXPECT_EQ(wired.Take(), Lines{}) << "a wired listener switches nothing on";

    ItemJournal first, second;
    sword->AddOnChangeItem(Listener(first));
    // The second accessor listener must not attach the item to its parts again, or each change
    // would reach the listeners twice.
    sword->AddOnChangeItem(Listener(second));
    sword->Upgrade();
    EXPECT_EQ(first.Take(), Lines{"True 3"}) << "each change is forwarded once";
    EXPECT_EQ(second.Take(), Lines{"True 3"});
    EXPECT_EQ(wired.Take(), Lines{"True 3"});
    // Changed on the flag itself, not through the item: forwarding hangs on the parts' own events,
    // so this is reported too.
    m_Bought->SetFalse();
    EXPECT_EQ(first.Take(), Lines{"False 3"});
    second.Take();
    wired.Take();

    sword->RemoveOnChangeItem(Listener(first));
    sword->RemoveOnChangeItem(Listener(second));
    sword->Upgrade();
    EXPECT_EQ(wired.Take(), Lines{"False 4"}) << "the wired listener still keeps it on";
    // Going past the accessor leaves the forwarding on although the event is now empty. It takes
    // the accessor pair below, whose removal finds no listener left, to switch it off.
    published->RemoveListener(engine::Bind<&ItemJournal::Other>(&wired));

    sword->AddOnChangeItem(Listener(first));
    sword->RemoveOnChangeItem(Listener(first));
    sword->Buy();
    sword->Upgrade();
    EXPECT_EQ(first.Take(), Lines{});
    published->AddListener(engine::Bind<&ItemJournal::Other>(&wired));
    sword->Buy();
    EXPECT_EQ(wired.Take(), Lines{}) << "the last accessor listener switched it off";

    sword->AddOnChangeItem(Listener(first));
    // The level went from 2 to 3, 4 and 5 above, with forwarding on or off, so this step brings it
    // to 4.
    sword->Downgrade();
    EXPECT_EQ(first.Take(), Lines{"True 4"}) << "adding again restores it";
}

TEST_F(ItemTest, AListenerRemovedThroughTheEventDoesNotDoubleTheForwarding) {
    ItemResource* sword = Item();
    std::vector<BaseEvent*> events;
    sword->AddEvents(EventList(events));
    ItemJournal journal;
    sword->AddOnChangeItem(Listener(journal));
    // The event is now empty while the item is still attached to its parts. The next add looks
    // like a first one, and it must not attach the item a second time.
    events[0]->RemoveListener(*engine::MakeRc<CustomAction<bool, int>>(Listener(journal)));
    sword->AddOnChangeItem(Listener(journal));
    sword->Buy();
    EXPECT_EQ(journal.Take(), Lines{"True 2"});
}

TEST_F(ItemTest, EveryOperationNeedsBothParts) {
    // Pass 0 leaves out the upgradable and pass 1 the flag, each on an otherwise complete item.
    for (int missing = 0; missing < 2; ++missing) {
        SCOPED_TRACE(missing == 0 ? "no item" : "no flag");
        ItemResource* sword = Item();
        if (missing == 0)
            sword->m_Item = nullptr;
        else
            sword->m_IsBought = nullptr;
        ItemJournal journal;
        EXPECT_THROW(sword->IsStored(), engine::NullReferenceException);
        EXPECT_THROW(sword->StorageId(), engine::NullReferenceException);
        EXPECT_THROW(sword->Save(), engine::NullReferenceException);
        EXPECT_THROW(sword->Load(), engine::NullReferenceException);
        EXPECT_THROW(sword->Initialize(), engine::NullReferenceException);
        EXPECT_THROW(sword->AddOnChangeItem(Listener(journal)), engine::NullReferenceException);
        EXPECT_THROW(sword->RemoveOnChangeItem(Listener(journal)), engine::NullReferenceException);
        // Calls that go to the upgradable are checked with it missing, and those that go to the
        // flag with the flag missing.
        if (missing == 0) {
            EXPECT_THROW(sword->Level(), engine::NullReferenceException);
            EXPECT_THROW(sword->SetLevel(2), engine::NullReferenceException);
            EXPECT_THROW(sword->MaxLevel(), engine::NullReferenceException);
            EXPECT_THROW(sword->UpgradeCost(), engine::NullReferenceException);
        } else {
            EXPECT_THROW(sword->IsBought(), engine::NullReferenceException);
            EXPECT_THROW(sword->Buy(), engine::NullReferenceException);
        }
        // The next pass makes its resources under the same two keys, so the engine is reset in
        // between.
        engine::ResetEngine();
    }
}

}  // namespace upgradable_test
