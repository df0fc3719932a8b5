#include "engine/data/preferences.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/static_state.h"

namespace {
namespace fs = std::filesystem;
using engine::FileStatus;
using engine::LogLevel;
using engine::PreferencesStore;
using testing::HasSubstr;

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files.push_back(entry.path().filename());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<fs::path> AsideFiles(const fs::path& folder) {
    std::vector<fs::path> aside;
    for (const fs::path& name : FilesIn(folder)) {
        if (name.string().find(".corrupt-") != std::string::npos)
            aside.push_back(folder / name);
    }
    return aside;
}

// A step of the file operations that goes wrong. A failure returns an error; a crash throws
// out of the save, so nothing after that step runs, as when the process dies there.
enum class Step { None, Read, Write, Flush, Rename, SyncFolder };
enum class Mode { Fail, Crash };
struct SimulatedCrash {};

class FaultyFileOps : public engine::PosixPreferencesFileOps {
  public:
    Step faultAt = Step::None;
    Mode mode = Mode::Fail;

    ReadResult Read(const fs::path& path) override {
        if (faultAt == Step::Read)
            return {ReadOutcome::Failed, {}, "cannot read: injected"};
        return PosixPreferencesFileOps::Read(path);
    }
    FileStatus Write(const fs::path& path, std::string_view bytes) override {
        if (faultAt == Step::Write) {
            // A torn write: half the text reaches the file before the step fails.
            (void)PosixPreferencesFileOps::Write(path, bytes.substr(0, bytes.size() / 2));
            return Fault("write");
        }
        return PosixPreferencesFileOps::Write(path, bytes);
    }
    FileStatus Flush(const fs::path& path) override {
        return faultAt == Step::Flush ? Fault("flush") : PosixPreferencesFileOps::Flush(path);
    }
    FileStatus Rename(const fs::path& from, const fs::path& to) override {
        return faultAt == Step::Rename ? Fault("rename")
                                       : PosixPreferencesFileOps::Rename(from, to);
    }
    FileStatus SyncFolder(const fs::path& folder) override {
        return faultAt == Step::SyncFolder ? Fault("sync")
                                           : PosixPreferencesFileOps::SyncFolder(folder);
    }

  private:
    FileStatus Fault(std::string_view step) {
        if (mode == Mode::Crash)
            throw SimulatedCrash{};
        return FileStatus::Fail(std::string(step) + ": injected failure");
    }
};

class PreferencesTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kelm-prefs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_Folder = pattern;
        m_Path = m_Folder / "preferences.json";
        m_Ops = std::make_shared<FaultyFileOps>();
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_Folder, ignored);
        engine::StaticState::ResetAll();
    }

    // A saved file holding one value of each kind.
    void SaveInitialFile() {
        PreferencesStore store;
        store.Open(m_Path);
        store.SetInt("coins", 12);
        store.SetFloat("volume", 0.75f);
        store.SetString("name", "Ann");
        ASSERT_TRUE(store.Save());
    }
    static void ExpectInitialValues(const PreferencesStore& store) {
        EXPECT_EQ(store.Entries().size(), 3u);
        EXPECT_EQ(store.GetInt("coins"), 12);
        EXPECT_EQ(store.GetFloat("volume"), 0.75f);
        EXPECT_EQ(store.GetString("name"), "Ann");
    }

    fs::path m_Folder;
    fs::path m_Path;
    std::shared_ptr<FaultyFileOps> m_Ops;
    engine::CapturingLogSink m_Log;
};

TEST_F(PreferencesTest, ValuesOfEveryKindSurviveASaveAndReopen) {
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInf = std::numeric_limits<float>::infinity();
    const std::string kAwkward = std::string("quote \" backslash \\ newline \n nul ") + '\0' +
                                 " \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    PreferencesStore store;
    EXPECT_EQ(store.Open(m_Path), PreferencesStore::OpenOutcome::Missing);
    store.SetInt("min", std::numeric_limits<std::int32_t>::min());
    store.SetInt("max", std::numeric_limits<std::int32_t>::max());
    const std::vector<std::pair<std::string, float>> floats = {
        {"tenth", 0.1f},    {"negZero", -0.0f},
        {"big", FLT_MAX},   {"tiny", FLT_TRUE_MIN},
        {"third", 1 / 3.f}, {"nan", kNaN},
        {"inf", kInf},      {"negInf", -kInf},
        {"whole", 3.0f},    {"small", 1.17549435e-38f}};
    for (const auto& [key, value] : floats)
        store.SetFloat(key, value);
    store.SetString(kAwkward, kAwkward);
    store.SetString("", "empty key");
    ASSERT_TRUE(store.Save());

    PreferencesStore reopened;
    ASSERT_EQ(reopened.Open(m_Path), PreferencesStore::OpenOutcome::Loaded);
    EXPECT_EQ(reopened.GetInt("min"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(reopened.GetInt("max"), std::numeric_limits<std::int32_t>::max());
    for (const auto& [key, value] : floats) {
        float read = reopened.GetFloat(key, 42.0f);
        if (std::isnan(value)) {
            EXPECT_TRUE(std::isnan(read)) << key;
        } else {
            EXPECT_EQ(read, value) << key;
            EXPECT_EQ(std::signbit(read), std::signbit(value)) << key;
        }
    }
    EXPECT_EQ(reopened.GetString(kAwkward), kAwkward);
    EXPECT_EQ(reopened.GetString(""), "empty key");
    EXPECT_EQ(reopened.Entries().size(), store.Entries().size());
    EXPECT_EQ(m_Log.Entries().size(), 0u);
}

TEST_F(PreferencesTest, TheFileIsReadableTextWithShortFloats) {
    PreferencesStore store;
    store.Open(m_Path);
    store.SetFloat("volume", 0.1f);
    store.SetFloat("broken", std::numeric_limits<float>::infinity());
    store.SetInt("coins", 12);
    ASSERT_TRUE(store.Save());
    std::string text = ReadBytes(m_Path);
    EXPECT_THAT(text, HasSubstr("\"format\": \"kelm-preferences\""));
    EXPECT_THAT(text, HasSubstr("\"float\": 0.1\n"));
    EXPECT_THAT(text, HasSubstr("\"float\": \"Infinity\""));
    EXPECT_THAT(text, HasSubstr("\"int\": 12"));
    // Nothing but the file is left in the folder.
    EXPECT_EQ(FilesIn(m_Folder), std::vector<fs::path>{"preferences.json"});
}

TEST_F(PreferencesTest, AHandEditedFileInTheAcceptedFormsLoads) {
    WriteBytes(m_Path, R"({ "version": 1, "format": "kelm-preferences", "note": "mine",
      "entries": {
        "whole": {"int": 3.0}, "wide": {"float": 2}, "dup": {"int": 1}, "dup": {"string": "last"},
        "nan": {"float": "NaN"}, "tiny": {"float": 1e-50}
      } })");
    PreferencesStore store;
    ASSERT_EQ(store.Open(m_Path), PreferencesStore::OpenOutcome::Loaded);
    EXPECT_EQ(store.GetInt("whole"), 3);
    EXPECT_EQ(store.GetFloat("wide"), 2.0f);
    EXPECT_EQ(store.GetString("dup"), "last");
    EXPECT_TRUE(std::isnan(store.GetFloat("nan")));
    EXPECT_EQ(store.GetFloat("tiny", 1.0f), 0.0f);
}

TEST_F(PreferencesTest, GettersGiveTheDefaultForMissingKeysAndOtherKinds) {
    PreferencesStore store;
    store.SetInt("n", 5);
    store.SetFloat("f", 2.5f);
    store.SetString("s", "text");
    EXPECT_EQ(store.GetInt("missing", 7), 7);
    EXPECT_EQ(store.GetInt("f", 7), 7);
    EXPECT_EQ(store.GetInt("s"), 0);
    EXPECT_EQ(store.GetFloat("n", 1.5f), 1.5f);
    EXPECT_EQ(store.GetString("n", "fallback"), "fallback");
    EXPECT_EQ(store.GetString("f"), "");

    // Setting another kind replaces the entry.
    store.SetString("n", "now text");
    EXPECT_EQ(store.GetInt("n", -1), -1);
    EXPECT_EQ(store.GetString("n"), "now text");
    EXPECT_TRUE(store.HasKey("n"));
    store.DeleteKey("n");
    store.DeleteKey("never there");
    EXPECT_FALSE(store.HasKey("n"));
    EXPECT_TRUE(store.HasKey("f"));
    store.DeleteAll();
    EXPECT_TRUE(store.Entries().empty());
}

TEST_F(PreferencesTest, TextThatIsNotUtf8IsRefusedWithAnError) {
    PreferencesStore store;
    store.Open(m_Path);
    store.SetString("bad value", "\xC3\x28");
    store.SetInt("bad key \xFF", 1);
    store.SetString("surrogate", "\xED\xA0\x80");
    EXPECT_TRUE(store.Entries().empty());
    EXPECT_EQ(m_Log.Count(LogLevel::Error), 3u);
    EXPECT_TRUE(store.Save());
}

TEST_F(PreferencesTest, SavingWithoutAFileReportsFailure) {
    PreferencesStore store;
    store.SetInt("n", 1);
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(m_Log.Count(LogLevel::Warning), 1u);
}

TEST_F(PreferencesTest, SavingCreatesMissingFolders) {
    PreferencesStore store;
    fs::path nested = m_Folder / "a" / "b" / "prefs.json";
    store.Open(nested);
    store.SetInt("n", 1);
    ASSERT_TRUE(store.Save());
    PreferencesStore reopened;
    ASSERT_EQ(reopened.Open(nested), PreferencesStore::OpenOutcome::Loaded);
    EXPECT_EQ(reopened.GetInt("n"), 1);
}

struct InterruptedSave {
    Step step;
    Mode mode;
};
void PrintTo(const InterruptedSave& save, std::ostream* out) {
    *out << "step " << static_cast<int>(save.step) << ", mode " << static_cast<int>(save.mode);
}

class PreferencesInterruptedSaveTest : public PreferencesTest,
                                       public testing::WithParamInterface<InterruptedSave> {};

TEST_P(PreferencesInterruptedSaveTest, LeavesAWholeReadableFile) {
    SaveInitialFile();
    const std::string before = ReadBytes(m_Path);

    PreferencesStore store(m_Ops);
    ASSERT_EQ(store.Open(m_Path), PreferencesStore::OpenOutcome::Loaded);
    store.SetInt("coins", 99);
    store.DeleteKey("name");
    m_Ops->faultAt = GetParam().step;
    m_Ops->mode = GetParam().mode;
    if (GetParam().mode == Mode::Crash) {
        EXPECT_THROW(store.Save(), SimulatedCrash);
    } else {
        EXPECT_FALSE(store.Save());
        EXPECT_EQ(m_Log.Count(LogLevel::Error), 1u);
        // The values stay in memory for a later save.
        EXPECT_EQ(store.GetInt("coins"), 99);
    }

    // What a fresh run finds on the disk.
    PreferencesStore next;
    ASSERT_EQ(next.Open(m_Path), PreferencesStore::OpenOutcome::Loaded);
    if (GetParam().step == Step::SyncFolder) {
        // The rename had happened: the new file is the whole of it.
        EXPECT_EQ(next.GetInt("coins"), 99);
        EXPECT_FALSE(next.HasKey("name"));
    } else {
        EXPECT_EQ(ReadBytes(m_Path), before);
        ExpectInitialValues(next);
    }
    if (GetParam().mode == Mode::Fail) {
        EXPECT_EQ(FilesIn(m_Folder), std::vector<fs::path>{"preferences.json"});
    }

    // Once the fault is gone the next save goes through, over any leftover temporary file.
    m_Ops->faultAt = Step::None;
    ASSERT_TRUE(store.Save());
    PreferencesStore after;
    ASSERT_EQ(after.Open(m_Path), PreferencesStore::OpenOutcome::Loaded);
    EXPECT_EQ(after.GetInt("coins"), 99);
    EXPECT_EQ(after.Entries().size(), 2u);
}

const InterruptedSave kInterruptions[] = {
    {Step::Write, Mode::Fail},      {Step::Flush, Mode::Fail},       {Step::Rename, Mode::Fail},
    {Step::SyncFolder, Mode::Fail}, {Step::Write, Mode::Crash},      {Step::Flush, Mode::Crash},
    {Step::Rename, Mode::Crash},    {Step::SyncFolder, Mode::Crash},
};

std::string InterruptionName(const testing::TestParamInfo<InterruptedSave>& info) {
    static const char* kSteps[] = {"None", "Read", "Write", "Flush", "Rename", "SyncFolder"};
    return std::string(info.param.mode == Mode::Fail ? "Fail" : "Crash") +
           kSteps[static_cast<int>(info.param.step)];
}

INSTANTIATE_TEST_SUITE_P(EveryStep, PreferencesInterruptedSaveTest,
                         testing::ValuesIn(kInterruptions), InterruptionName);

struct BadFile {
    const char* name;
    std::string bytes;
    const char* reason;  // part of the warning
};
void PrintTo(const BadFile& file, std::ostream* out) {
    *out << file.name;
}

class PreferencesBadFileTest : public PreferencesTest,
                               public testing::WithParamInterface<BadFile> {};

TEST_P(PreferencesBadFileTest, IsMovedAsideWithAWarningAndTheStoreStartsEmpty) {
    WriteBytes(m_Path, GetParam().bytes);
    PreferencesStore store;
    ASSERT_EQ(store.Open(m_Path), PreferencesStore::OpenOutcome::MovedAside);
    EXPECT_TRUE(store.Entries().empty());
    ASSERT_EQ(m_Log.Count(LogLevel::Warning), 1u);
    std::string warning = m_Log.Messages(LogLevel::Warning)[0];
    EXPECT_THAT(warning, HasSubstr(m_Path.string()));
    EXPECT_THAT(warning, HasSubstr(GetParam().reason));

    auto aside = AsideFiles(m_Folder);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadBytes(aside[0]), GetParam().bytes);
    EXPECT_THAT(warning, HasSubstr(aside[0].string()));
    EXPECT_FALSE(fs::exists(m_Path));

    // The store works on, and its saves never touch the file that was moved aside.
    store.SetInt("fresh", 1);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(ReadBytes(aside[0]), GetParam().bytes);
    PreferencesStore reopened;
    ASSERT_EQ(reopened.Open(m_Path), PreferencesStore::OpenOutcome::Loaded);
    EXPECT_EQ(reopened.GetInt("fresh"), 1);
}

const std::string kValidFile =
    "{\"format\": \"kelm-preferences\", \"version\": 1, \"entries\": {\"coins\": {\"int\": 12}}}";

const BadFile kBadFiles[] = {
    BadFile{"Empty", "", "parse error"},
    BadFile{"NotJson", "coins=12\n", "parse error"},
    BadFile{"Truncated", kValidFile.substr(0, kValidFile.size() / 2), "parse error"},
    BadFile{"TopLevelArray", "[1, 2]", "not a JSON object"},
    BadFile{"OtherFormat", R"({"format": "x", "version": 1, "entries": {}})", "\"format\""},
    BadFile{"NewerVersion", R"({"format": "kelm-preferences", "version": 2, "entries": {}})",
            "\"version\""},
    BadFile{"EntriesNotAnObject", R"({"format": "kelm-preferences", "version": 1, "entries": []})",
            "\"entries\""},
    BadFile{
        "IntBeyond32Bits",
        R"({"format": "kelm-preferences", "version": 1, "entries": {"n": {"int": 2147483648}}})",
        "entry \"n\""},
    BadFile{"IntHuge",
            R"({"format": "kelm-preferences", "version": 1, "entries": {"n": {"int": 1e300}}})",
            "32-bit range"},
    BadFile{"IntFraction",
            R"({"format": "kelm-preferences", "version": 1, "entries": {"n": {"int": 1.5}}})",
            "whole number"},
    BadFile{"IntAsText",
            R"({"format": "kelm-preferences", "version": 1, "entries": {"n": {"int": "5"}}})",
            "must hold a number"},
    BadFile{"FloatBeyondRange",
            R"({"format": "kelm-preferences", "version": 1, "entries": {"f": {"float": 1e39}}})",
            "float range"},
    BadFile{"FloatOverflowingDouble",
            R"({"format": "kelm-preferences", "version": 1, "entries": {"f": {"float": 1e400}}})",
            "number overflow"},
    BadFile{"FloatBadWord",
            R"({"format": "kelm-preferences", "version": 1, "entries": {"f": {"float": "nan"}}})",
            "\"float\" entry"},
    BadFile{"UnknownKind",
            R"({"format": "kelm-preferences", "version": 1, "entries": {"b": {"bool": true}}})",
            "unknown entry kind"},
    BadFile{
        "TwoKinds",
        R"({"format": "kelm-preferences", "version": 1, "entries": {"b": {"int": 1, "float": 1}}})",
        "one of"},
    BadFile{
        "InvalidUtf8",
        "{\"format\": \"kelm-preferences\", \"version\": 1, \"entries\": {\"\xFF\": {\"int\": 1}}}",
        "parse error"}};

INSTANTIATE_TEST_SUITE_P(Cases, PreferencesBadFileTest, testing::ValuesIn(kBadFiles),
                         [](const testing::TestParamInfo<BadFile>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(PreferencesTest, BadFilesInTheSameSecondGetSeparateAsideNames) {
    for (int i = 0; i < 3; ++i) {
        WriteBytes(m_Path, "broken " + std::to_string(i));
        PreferencesStore store;
        ASSERT_EQ(store.Open(m_Path), PreferencesStore::OpenOutcome::MovedAside);
    }
    auto aside = AsideFiles(m_Folder);
    ASSERT_EQ(aside.size(), 3u);
    std::set<std::string> contents;
    for (const auto& path : aside)
        contents.insert(ReadBytes(path));
    EXPECT_EQ(contents, (std::set<std::string>{"broken 0", "broken 1", "broken 2"}));
}

TEST_F(PreferencesTest, ABadFileThatCannotBeMovedAsideIsNeverSavedOver) {
    const std::string bytes = "not json at all";
    WriteBytes(m_Path, bytes);
    m_Ops->faultAt = Step::Rename;
    PreferencesStore store(m_Ops);
    ASSERT_EQ(store.Open(m_Path), PreferencesStore::OpenOutcome::SaveBlocked);
    EXPECT_TRUE(store.IsSaveBlocked());
    EXPECT_EQ(m_Log.Count(LogLevel::Error), 1u);
    EXPECT_THAT(m_Log.Messages(LogLevel::Error)[0], HasSubstr("could not be moved aside"));

    m_Ops->faultAt = Step::None;
    store.SetInt("n", 1);
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(m_Log.Count(LogLevel::Error), 2u);
    EXPECT_EQ(ReadBytes(m_Path), bytes);
    EXPECT_EQ(FilesIn(m_Folder), std::vector<fs::path>{"preferences.json"});
}

TEST_F(PreferencesTest, AFileThatCannotBeReadIsNeverSavedOver) {
    SaveInitialFile();
    const std::string bytes = ReadBytes(m_Path);
    m_Ops->faultAt = Step::Read;
    PreferencesStore store(m_Ops);
    ASSERT_EQ(store.Open(m_Path), PreferencesStore::OpenOutcome::SaveBlocked);
    EXPECT_TRUE(store.Entries().empty());
    store.SetInt("coins", 0);
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(ReadBytes(m_Path), bytes);
    EXPECT_TRUE(AsideFiles(m_Folder).empty());

    // Opening again once the file reads lifts the block.
    m_Ops->faultAt = Step::None;
    ASSERT_EQ(store.Open(m_Path), PreferencesStore::OpenOutcome::Loaded);
    ExpectInitialValues(store);
    EXPECT_TRUE(store.Save());
}

TEST_F(PreferencesTest, TheProcessWideStoreResetsToEmptyWithoutAFile) {
    engine::Preferences::Open(m_Path);
    engine::Preferences::SetInt("n", 3);
    EXPECT_EQ(engine::Preferences::GetInt("n"), 3);
    engine::StaticState::ResetAll();
    EXPECT_FALSE(engine::Preferences::HasKey("n"));
    EXPECT_FALSE(engine::Preferences::Store().IsOpen());
}

}  // namespace
