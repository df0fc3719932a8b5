// The storable base: start options, the never-unload flag, and the integer helpers that level
// resources store through.
#include "framework/foundation/resources/storable_resource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/data/preferences.h"
#include "framework/foundation/resources/int_resource.h"
#include "tests/framework/foundation/resources/resource_test_support.h"

namespace storable_test {
using namespace Kelm::Framework::PrimaryResourceSystem;
using engine::HideFlags;
using foundation_test::MakeResource;
using Lines = std::vector<std::string>;

// The constructor turns loading on for SavedValue even when autoLoad is passed as false; the other
// modes keep what was passed.
TEST(ResourceInitializeOptions, StartingFromTheSavedValueTurnsLoadingOn) {
    struct Case {
        StartValueMode mode;
        bool autoLoad, autoSave;
        // Expected both for the load flag and for InitialCanSave(false).
        bool expectLoad;
    };
    const Case cases[] = {
        {StartValueMode::InitialValue, false, false, false},
        {StartValueMode::CurrentValue, false, true, false},
        {StartValueMode::SavedValue, false, false, true},
        {StartValueMode::InitialValue, true, false, true},
    };
    for (const Case& c : cases) {
        const ResourceInitializeOptions options(c.mode, c.autoLoad, c.autoSave);
        EXPECT_EQ(options.m_AutoLoad, c.expectLoad);
        EXPECT_EQ(options.m_AutoSave, c.autoSave);
        EXPECT_TRUE(options.InitialCanInit());
        EXPECT_EQ(options.InitialCanLoad(true), c.expectLoad);
        EXPECT_FALSE(options.InitialCanLoad(false));
        // The initial save goes with loading and not with auto-save: the second row has auto-save
        // on and loading off, and still expects no initial save.
        EXPECT_EQ(options.InitialCanSave(false), c.expectLoad);
        EXPECT_FALSE(options.InitialCanSave(true));
    }
}

// The least object that can carry hide flags.
class Plain : public engine::Object {
  public:
    Plain() : engine::Object("Plain") {}
};

// Turning the flag on replaces the whole value, so HideInHierarchy is lost, unless the flag is
// already contained, as in DontSave. Turning it off takes away one bit: DontSave keeps its editor
// and build parts.
TEST(NeverUnloadUtility, SettingAssignsTheFlagAndClearingRemovesOnlyItsBit) {
    struct Case {
        HideFlags before;
        bool neverUnload;
        HideFlags after;
    };
    const Case cases[] = {
        {HideFlags::None, true, HideFlags::DontUnloadUnusedAsset},
        {HideFlags::HideInHierarchy, true, HideFlags::DontUnloadUnusedAsset},  // assigned
        {HideFlags::DontUnloadUnusedAsset, true, HideFlags::DontUnloadUnusedAsset},
        {HideFlags::DontSave, true, HideFlags::DontSave},  // already holds the flag: unchanged
        {HideFlags::DontSave, false, HideFlags::DontSaveInEditor | HideFlags::DontSaveInBuild},
        {HideFlags::HideInHierarchy, false, HideFlags::HideInHierarchy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.before));
        Plain object;
        object.SetHideFlags(c.before);
        NeverUnloadUtility::SetNeverUnload(object, c.neverUnload);
        EXPECT_EQ(object.GetHideFlags(), c.after);
    }
}

// Initialize applies the authored value, here false, and leaves the object's flags at None.
TEST(NeverUnloadFlag, SetFlagAppliesOnlyAChange) {
    Plain object;
    NeverUnloadFlag flag;
    flag.Initialize(object);
    EXPECT_FALSE(flag.Flag());
    EXPECT_EQ(object.GetHideFlags(), HideFlags::None);
    // Set behind the flag's back, so that a write by the next call would show.
    object.SetHideFlags(HideFlags::HideInHierarchy);
    flag.SetFlag(object, false);  // unchanged: the object's flags are not touched
    EXPECT_EQ(object.GetHideFlags(), HideFlags::HideInHierarchy);
    flag.SetFlag(object, true);
    EXPECT_TRUE(flag.Flag());
    // HideInHierarchy is gone, since turning the flag on assigns the value.
    EXPECT_EQ(object.GetHideFlags(), HideFlags::DontUnloadUnusedAsset);
}

class StorableTest : public foundation_test::ResourceTest {};

// "Released" is made without a setup and shows the default, which leaves the hide flags at None.
TEST_F(StorableTest, AuthoredNeverUnloadKeepsTheAssetLoaded) {
    auto* kept = MakeResource<IntResource>(
        "Kept", [](IntResource& r) { r.m_NeverUnload.m_NeverUnload.m_InitialValue = true; });
    auto* released = MakeResource<IntResource>("Released");
    EXPECT_EQ(kept->GetHideFlags(), HideFlags::DontUnloadUnusedAsset);
    EXPECT_EQ(released->GetHideFlags(), HideFlags::None);
}

// Goes through a missing entry, a stored integer and an entry of another kind, all under the key
// "level".
TEST_F(StorableTest, TrySaveIntAndTryLoadIntUseTheStorageId) {
    auto* level = MakeResource<IntResource>("Level", [](IntResource& r) {
        r.m_Key = UniqueID("level");
        r.m_InitializeOptions.m_AutoLoad = false;
    });
    // Neither 0 nor a stored value, so it is visible that a failed load writes 0 to the output.
    int value = -1;
    EXPECT_FALSE(StorableResource::TryLoadInt(*level, value));
    EXPECT_EQ(value, 0) << "nothing stored";

    EXPECT_TRUE(StorableResource::TrySaveInt(*level, 12));
    // Checks the file as well as the kind of the entry, a 32-bit integer.
    EXPECT_EQ(OnDisk().at("level"), engine::PreferenceValue(std::int32_t{12}));
    EXPECT_TRUE(StorableResource::TryLoadInt(*level, value));
    EXPECT_EQ(value, 12);

    // Replaces the integer under the same key with a float, which is not converted.
    engine::Preferences::SetFloat("level", 2.5f);
    value = -1;
    EXPECT_FALSE(StorableResource::TryLoadInt(*level, value));
    EXPECT_EQ(value, 0) << "an entry of another kind is not an integer";
    // One warning over both failed loads of this test.
    EXPECT_EQ(m_Log.Count(engine::LogLevel::Warning), 1u);
}

// Both calls return false and log an error, and the load still sets its output to 0. The messages
// name IntResource and not the test's own subclass, because Authored reports the type it wraps.
TEST_F(StorableTest, TrySaveIntAndTryLoadIntRefuseAnEmptyKey) {
    auto* level = MakeResource<IntResource>("Level", [](IntResource& r) {
        r.m_Key = UniqueID("");
        r.m_InitializeOptions.m_AutoLoad = false;
    });
    int value = -1;
    EXPECT_FALSE(StorableResource::TrySaveInt(*level, 3));
    EXPECT_FALSE(StorableResource::TryLoadInt(*level, value));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(
        m_Log.Messages(engine::LogLevel::Error),
        (Lines{"The local key of Level (Kelm.Framework.PrimaryResourceSystem.IntResource) is empty "
               "or null! It's value won't be saved.",
               "The local key of Level (Kelm.Framework.PrimaryResourceSystem.IntResource) is empty "
               "or null! It's value won't be loaded."}));
    EXPECT_TRUE(engine::Preferences::Store().Entries().empty());
}

// The key is not empty, so it gets past the check for empty keys and is turned down by the store.
// The byte FF cannot occur in UTF-8.
TEST_F(StorableTest, AKeyTheStoreRefusesIsNotReportedAsSaved) {
    auto* level = MakeResource<IntResource>("Level", [](IntResource& r) {
        r.m_Key = UniqueID("bad \xFF key");
        r.m_InitializeOptions.m_AutoLoad = false;
    });
    EXPECT_FALSE(StorableResource::TrySaveInt(*level, 3));
    // The refusal is logged once, not a second time by the caller.
    EXPECT_EQ(m_Log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(engine::Preferences::Store().Entries().empty());
}

}  // namespace storable_test
