// Record resources stored as JSON text: saving, loading only the named fields, and every way a
// stored text can be missing, empty or unreadable without touching the record.
#include "framework/foundation/resources/custom_storable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/data/json.h"
#include "engine/data/preferences.h"
#include "framework/foundation/values/runtime_distinguishable.h"
#include "tests/framework/foundation/resources/resource_test_support.h"

namespace records_test {
using namespace Kelm::Framework::PrimaryResourceSystem;
using foundation_test::MakeResource;
using Lines = std::vector<std::string>;

struct Progress {
    int level = 1;
    float ratio = 0;
    std::string name;
    // The names given here are the keys in the stored text, so renaming one would make texts
    // already saved under the old key skip that field.
    static constexpr auto JsonFields() {
        return engine::JsonFieldList(engine::JsonField("level", &Progress::level),
                                     engine::JsonField("ratio", &Progress::ratio),
                                     engine::JsonField("name", &Progress::name));
    }
    friend bool operator==(const Progress&, const Progress&) = default;
};

class DistinguishableProgress : public Kelm::Framework::Values::RuntimeDistinguishable<Progress> {};

// Makes the record readable to the tests and ties the stored state to the preferences.
class ProgressResource : public CustomStorable<Progress, DistinguishableProgress> {
  public:
    // Looks only for the key, so an entry holding empty text still counts as stored here; it is
    // the load that treats such an entry as missing.
    bool IsStored() const override { return engine::Preferences::HasKey(StorageId()); }
    using CustomStorable::Data;
};

constexpr const char* kKey = "progress-key";
// Each field differs from the defaults in Progress, so a record that was reset shows up in a
// comparison.
const Progress kAuthored{3, 0.5f, "north"};

class CustomStorableTest : public foundation_test::ResourceTest {
  protected:
    ProgressResource* Make(std::string key = kKey, bool autoLoad = true) {
        // The key and initial record have to be in place before the resource is enabled, because
        // enabling already loads or stores.
        return MakeResource<ProgressResource>("Progress", [=](ProgressResource& r) {
            r.m_Key = UniqueID(key);
            r.m_Data.m_InitialValue = kAuthored;
            r.m_InitializeOptions.m_AutoLoad = autoLoad;
        });
    }
    static Progress Stored(std::string_view key = kKey) {
        // Starts from values that differ from kAuthored in every field, so a field missing from
        // the stored text makes the comparison fail.
        Progress read{0, 0, ""};
        EXPECT_TRUE(engine::FromJsonOverwrite(engine::Preferences::GetString(key), read));
        return read;
    }
};

TEST_F(CustomStorableTest, EnableWithNothingStoredStoresTheAuthoredRecordAsJson) {
    ProgressResource* progress = Make();
    EXPECT_EQ(progress->Data(), kAuthored);
    EXPECT_EQ(Stored(), kAuthored);
    // The whole record is one text entry under the key, not an entry for each field.
    EXPECT_TRUE(std::holds_alternative<std::string>(OnDisk().at(kKey)));
}

TEST_F(CustomStorableTest, LoadOverwritesOnlyTheFieldsTheStoredTextNames) {
    engine::Preferences::SetString(kKey, R"({"level":7,"unknown":true})");
    ProgressResource* progress = Make();
    // Level 7 comes from the text, while 0.5 and "north" stay from the authored record. The
    // unknown field is ignored and does not make the load fail.
    EXPECT_EQ(progress->Data(), (Progress{7, 0.5f, "north"}));
    EXPECT_EQ(engine::Preferences::GetString(kKey), R"({"level":7,"unknown":true})")
        << "enabling a stored record does not save it";

    // An explicit save writes the full record, including the two fields that the earlier text did
    // not name.
    progress->Save();
    EXPECT_EQ(Stored(), (Progress{7, 0.5f, "north"}));
}

TEST_F(CustomStorableTest, StoredEmptyTextCountsAsNoEntryAndKeepsTheRecord) {
    // The key exists but its text is empty, which is different from having no entry at all.
    engine::Preferences::SetString(kKey, "");
    ProgressResource* progress = Make();
    EXPECT_EQ(progress->Data(), kAuthored);
    const Lines info = m_Log.Messages(engine::LogLevel::Info);
    ASSERT_EQ(info.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix check
    // that leaves the rest of the message open.
    EXPECT_EQ(info[0].rfind("The key \"progress-key\" from object \"Progress "
                            "(records_test.ProgressResource)\" doesn't exist in ",
                            0),
              0u)
        << info[0];
    EXPECT_EQ(m_Log.Count(engine::LogLevel::Error), 0u);
}

TEST_F(CustomStorableTest, UnreadableStoredTextIsReportedAndChangesNothing) {
    const char* texts[] = {
        R"({"level":)",                // malformed
        R"({"level":"seven"})",        // a field of the wrong kind
        R"({"level":2,"ratio":"x"})",  // fails after a good field: nothing is half-applied
        R"([1,2])",                    // not an object
        R"({"level":99999999999})",    // out of the field's range
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // The counts below are for one text, so entries from the previous round have to go first.
        m_Log.Clear();
        engine::Preferences::SetString(kKey, text);
        ProgressResource* progress = Make();
        EXPECT_EQ(progress->Data(), kAuthored);
        EXPECT_EQ(engine::Preferences::GetString(kKey), text) << "the stored text stays for now";
        // Each failed load leaves two entries: the exception itself and an error that quotes the
        // text and names the object.
        EXPECT_EQ(m_Log.Count(engine::LogLevel::Exception), 1u);
        EXPECT_EQ(m_Log.Messages(engine::LogLevel::Error),
                  Lines{std::string("The data string \"") + text +
                        "\" for object \"Progress (records_test.ProgressResource)\" couldn't "
                        "convert from json to object."});
        // Ends this round's resource, so the next text is loaded by a new one that starts from the
        // authored record.
        engine::Destroy(progress);
        engine::PlayerLoop::Step(0.1f);  // its disable saves the authored record over it
        EXPECT_EQ(Stored(), kAuthored);
    }
}

TEST_F(CustomStorableTest, EmptyKeyLogsTheKeyMessagesAndStoresNothing) {
    ProgressResource* progress = Make("");
    const std::string save =
        "The local key of Progress (records_test.ProgressResource) is empty or null! It's value "
        "won't be saved.";
    const std::string load =
        "The local key of Progress (records_test.ProgressResource) is empty or null! It's value "
        "won't be loaded.";
    // Enabling reports only the save, as it would with nothing stored. The explicit calls below
    // then add one message each, in call order.
    EXPECT_EQ(m_Log.Messages(engine::LogLevel::Error), Lines{save});
    m_Log.Clear();
    progress->Load();
    progress->Save();
    EXPECT_EQ(m_Log.Messages(engine::LogLevel::Error), (Lines{load, save}));
    EXPECT_TRUE(engine::Preferences::Store().Entries().empty());
    EXPECT_EQ(progress->Data(), kAuthored);
}

TEST_F(CustomStorableTest, StorageDataIsACopyAndOnlyARecordOfTheSameTypeIsTakenOver) {
    ProgressResource* progress = Make();
    StorageData data = progress->GetStorageData();
    ASSERT_NE(data.As<Progress>(), nullptr);
    EXPECT_EQ(*data.As<Progress>(), kAuthored);
    // Names one field only, so the copy keeps its level and ratio.
    ASSERT_TRUE(data.FromJsonOverwrite(R"({"name":"south"})"));
    EXPECT_EQ(progress->Data(), kAuthored) << "changing the copy leaves the resource alone";
    progress->SetStorageData(data);
    EXPECT_EQ(progress->Data().name, "south");

    // Has a field with the same name and kind as Progress but the value 50. If records were
    // matched by field name, the level would become 50; it stays 3, so the type decides.
    struct Other {
        int level = 50;
        static constexpr auto JsonFields() {
            return engine::JsonFieldList(engine::JsonField("level", &Other::level));
        }
    };
    progress->SetStorageData(StorageData::Of(Other{}));
    // Empty storage data holds no record at all and is ignored in the same way.
    progress->SetStorageData(StorageData());
    EXPECT_EQ(progress->Data().level, 3);
}

TEST_F(CustomStorableTest, PublishesSaveAndLoad) {
    ProgressResource* progress = Make();
    const foundation_test::Actions actions = foundation_test::PublishedActions(*progress);
    // The order matters below, where the second action is called as Load.
    EXPECT_EQ(foundation_test::ActionNames(actions), (Lines{"Save", "Load"}));
    // Replaces the text that enabling stored, so the new ratio can reach the record only through
    // the published action.
    engine::Preferences::SetString(kKey, R"({"ratio":0.75})");
    foundation_test::CallAction(actions[1]);
    EXPECT_FLOAT_EQ(progress->Data().ratio, 0.75f);
    std::vector<Kelm::Framework::GenericEventSystem::BaseEvent*> events;
    progress->AddEvents(Kelm::Framework::GenericEventSystem::EventList(events));
    // The resource adds nothing to the list it is given: it publishes actions but no events.
    EXPECT_TRUE(events.empty());
}

}  // namespace records_test
