/*
 * Exercises the preferences store on real files in a temporary folder, checking what it reports
 * and what a later run finds on disk. The fault and repair tests first run an operation to count
 * its file calls, then repeat it from the same state with a fault at each call in turn.
 * FaultyFileSystem injects that fault and Reread reads the result through a separate store. A
 * writing store holds a lock on its path, so it has to be closed or destroyed before another can
 * open that path for writing.
 */
#include "engine/data/preferences.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <sstream>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sched.h>

#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/static_state.h"

namespace {
namespace fs = std::filesystem;
using engine::LogLevel;
using engine::PreferencesStore;
using testing::HasSubstr;

// Binary mode hands the bytes over unchanged, so before-and-after comparisons are exact. A path
// that cannot be opened gives an empty string, not an error.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Bypasses the store: no lock, checksum or backup is involved, which is how the tests plant
// damaged files. The parent folder must exist, or nothing is written and nothing is reported.
void WriteBytes(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Gives bare names, sorted because a directory is iterated in no fixed order; tests can then
// compare the whole list with an expected one. Subfolders are not entered.
std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files.push_back(entry.path().filename());
    std::sort(files.begin(), files.end());
    return files;
}

// Unlike FilesIn this gives full paths, ready for ReadBytes. A damaged file that was set aside is
// recognized by the ".corrupt-" in its name alone.
std::vector<fs::path> AsideFiles(const fs::path& folder) {
    std::vector<fs::path> aside;
    for (const fs::path& name : FilesIn(folder)) {
        if (name.string().find(".corrupt-") != std::string::npos)
            aside.push_back(folder / name);
    }
    return aside;
}

// The real file system with one call made to fail (returning an error, a write tearing half-way)
// or to crash: a crash throws out of the store, so nothing after that call runs, as when the
// process dies there. Calls are counted from 1 so each point of a save can be chosen in turn.
struct SimulatedCrash {};

// Apart from Close, an override asks Fault first and reaches the real file system only when that
// gives 0, so an injected failure replaces the real call.
class FaultyFileSystem : public engine::PosixPreferencesFileSystem {
  public:
    // Tests set this to 0 just before the operation they measure, so that failAt and crashAt are
    // positions within that operation.
    long calls = 0;
    // The count is raised before it is compared, so the first call is 1 and -1 matches none.
    long failAt = -1;
    // Has to be a negative errno value: the overrides test for less than 0, and any other code
    // would let the real call go ahead.
    int failCode = -EIO;
    long crashAt = -1;
    // Every call of this kind fails (0: none).
    enum class Kind { None, Read, Write, Sync, Rename, Lock, Open } failEvery = Kind::None;

    // The paths of files and folders the store asked to create.
    std::vector<std::string> made;

    int Open(const std::string& path, OpenMode mode) override {
        if (int fault = Fault(Kind::Open); fault < 0)
            return fault;
        // Noted before the real call, so an attempt that then fails is recorded as well. The modes
        // that are not listed here are passed on without a record.
        if (mode == OpenMode::CreateNew || mode == OpenMode::Lock)
            made.push_back(path);
        return PosixPreferencesFileSystem::Open(path, mode);
    }
    long Read(int fd, char* buffer, std::size_t size) override {
        if (int fault = Fault(Kind::Read); fault < 0)
            return fault;
        return PosixPreferencesFileSystem::Read(fd, buffer, size);
    }
    long Write(int fd, const char* bytes, std::size_t size) override {
        // A failed write still puts half its bytes in the file, for example 50 of 100, so a store
        // that went on to use the file after the error would be caught. A crash throws inside
        // Fault and leaves none of them.
        if (int fault = Fault(Kind::Write); fault < 0) {
            (void)PosixPreferencesFileSystem::Write(fd, bytes, size / 2);
            return fault;
        }
        return PosixPreferencesFileSystem::Write(fd, bytes, size);
    }
    int Sync(int fd) override {
        if (int fault = Fault(Kind::Sync); fault < 0)
            return fault;
        return PosixPreferencesFileSystem::Sync(fd);
    }
    int Stat(int fd, Status& status) override {
        // Without a kind the call cannot be hit by failEvery, only by its number in failAt or
        // crashAt. The same holds for the other overrides that pass no kind.
        if (int fault = Fault(); fault < 0)
            return fault;
        return PosixPreferencesFileSystem::Stat(fd, status);
    }
    int SetMode(int fd, std::uint32_t mode) override {
        if (int fault = Fault(); fault < 0)
            return fault;
        return PosixPreferencesFileSystem::SetMode(fd, mode);
    }
    int Lock(int fd) override {
        if (int fault = Fault(Kind::Lock); fault < 0)
            return fault;
        return PosixPreferencesFileSystem::Lock(fd);
    }
    int Close(int fd) override {
        // The descriptor is freed even when close reports a failure. Close runs in destructors, so
        // it fails but never crashes.
        int closed = PosixPreferencesFileSystem::Close(fd);
        // Counted here because Fault could throw. When crashAt names a close, the count simply
        // moves past it and the operation runs on to its end, so a crash run does not have to end
        // in an exception.
        ++calls;
        return calls == failAt ? failCode : closed;
    }
    int LinkStatus(const std::string& path, Status& status) override {
        if (int fault = Fault(); fault < 0)
            return fault;
        return PosixPreferencesFileSystem::LinkStatus(path, status);
    }
    int ReadLink(const std::string& path, std::string& target) override {
        if (int fault = Fault(); fault < 0)
            return fault;
        return PosixPreferencesFileSystem::ReadLink(path, target);
    }
    int Rename(const std::string& from, const std::string& to) override {
        if (int fault = Fault(Kind::Rename); fault < 0)
            return fault;
        return PosixPreferencesFileSystem::Rename(from, to);
    }
    int Remove(const std::string& path) override {
        if (int fault = Fault(); fault < 0)
            return fault;
        return PosixPreferencesFileSystem::Remove(path);
    }
    int MakeFolder(const std::string& path) override {
        if (int fault = Fault(); fault < 0)
            return fault;
        // Recorded with the files from Open, so a single list shows whatever the store tried to
        // create, wherever it lies.
        made.push_back(path);
        return PosixPreferencesFileSystem::MakeFolder(path);
    }
    int List(const std::string& folder, std::vector<std::string>& names) override {
        if (int fault = Fault(); fault < 0)
            return fault;
        return PosixPreferencesFileSystem::List(folder, names);
    }

  private:
    // Counts the call first, then looks at the crash before the failure. The test against None
    // keeps calls without a kind from matching failEvery when that is None too, which would
    // otherwise make them all fail by default.
    int Fault(Kind kind = Kind::None) {
        ++calls;
        if (calls == crashAt)
            throw SimulatedCrash{};
        if (calls == failAt || (kind != Kind::None && kind == failEvery))
            return failCode;
        return 0;
    }
};

// Gives each test its own folder, so files and locks of one test cannot reach another. Stores made
// without m_Ops use the default file system and are not touched by its faults or its counter.
class PreferencesTest : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters in place, so the string has to be
        // writable and holds the real folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "kelm-prefs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_Folder = pattern;
        m_Path = m_Folder / "preferences.json";
        m_Ops = std::make_shared<FaultyFileSystem>();
    }
    void TearDown() override {
        // With an error code the removal reports trouble there instead of throwing out of the
        // teardown.
        std::error_code ignored;
        fs::remove_all(m_Folder, ignored);
        // The process-wide store outlives a test; the reset detaches it from the folder just
        // removed and empties it for the next test.
        engine::StaticState::ResetAll();
    }

    // A saved file holding one value of each kind (with a backup of an older generation).
    void SaveInitialFile() {
        PreferencesStore store;
        store.Open(m_Path);
        store.SetInt("coins", 1);
        ASSERT_TRUE(store.Save());
        // The second save turns the first into the backup. Afterwards the file holds coins 12,
        // volume and name, while the backup holds coins 1 and nothing else, so the value of coins
        // tells which of the two was read.
        store.SetInt("coins", 12);
        store.SetFloat("volume", 0.75f);
        store.SetString("name", "Ann");
        ASSERT_TRUE(store.Save());
    }
    // What a fresh run finds on the disk, read without taking the lock.
    PreferencesStore Reread() const {
        // Runs on the default file system, so it neither raises the counter of m_Ops nor trips a
        // fault that is still set.
        PreferencesStore store;
        store.OpenReadOnly(m_Path);
        return store;
    }
    // The size check catches extra entries that the getters would not show. 0.75 is exact in
    // binary, so comparing with == is sound.
    static void ExpectInitialValues(const PreferencesStore& store) {
        EXPECT_EQ(store.Entries().size(), 3u);
        EXPECT_EQ(store.GetInt("coins"), 12);
        EXPECT_EQ(store.GetFloat("volume"), 0.75f);
        EXPECT_EQ(store.GetString("name"), "Ann");
    }

    fs::path m_Folder;
    fs::path m_Path;
    // Shared with the stores built on it, so a test can switch a fault on or off while a store is
    // open.
    std::shared_ptr<FaultyFileSystem> m_Ops;
    // Gathers the lines of every store in the test; tests that check counts in a loop therefore
    // clear it on each pass.
    engine::CapturingLogSink m_Log;
};

TEST_F(PreferencesTest, ValuesOfEveryKindSurviveASaveAndReopen) {
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInf = std::numeric_limits<float>::infinity();
    // The zero byte is added as a character because the literal would end there. After it come
    // UTF-8 sequences of two, three and four bytes. The string serves as key and as value, so both
    // go through the same escaping.
    const std::string kAwkward = std::string("quote \" backslash \\ newline \n nul ") + '\0' +
                                 " \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    PreferencesStore store;
    // A missing file is a normal start: the store stays tied to the path, and the save below
    // creates the file.
    EXPECT_EQ(store.Open(m_Path), PreferencesStore::OpenOutcome::Missing);
    store.SetInt("min", std::numeric_limits<std::int32_t>::min());
    store.SetInt("max", std::numeric_limits<std::int32_t>::max());
    // Covers the ends of the float range, including the smallest subnormal, and values such as 0.1
    // and 1/3 that have no exact binary form and must come back to the same bits.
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
    ASSERT_EQ(reopened.OpenReadOnly(m_Path), PreferencesStore::OpenOutcome::Loaded);
    EXPECT_EQ(reopened.GetInt("min"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(reopened.GetInt("max"), std::numeric_limits<std::int32_t>::max());
    for (const auto& [key, value] : floats) {
        // 42 is none of the values in the table, so an entry that was lost shows up as a mismatch.
        float read = reopened.GetFloat(key, 42.0f);
        // NaN differs even from itself, so it needs its own check. The sign is compared separately
        // because -0.0 == 0.0 is true and would hide a lost minus.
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
    // Neither the special floats nor the odd keys may cause a log line, be it on writing or on
    // reading.
    EXPECT_EQ(m_Log.Entries().size(), 0u);
}

TEST_F(PreferencesTest, TheFileIsReadableTextWithShortFloats) {
    PreferencesStore store;
    store.Open(m_Path);
    store.SetFloat("volume", 0.1f);
    store.SetFloat("broken", std::numeric_limits<float>::infinity());
    store.SetInt("coins", 12);
    // A first save has no older generation to keep, which is why no backup appears in the folder
    // listing at the end.
    ASSERT_TRUE(store.Save());
    std::string text = ReadBytes(m_Path);
    EXPECT_THAT(text, HasSubstr("\"format\": \"kelm-preferences\""));
    // The newline right after 0.1 proves the short form: the same float widened to double would
    // print as 0.10000000149011612.
    EXPECT_THAT(text, HasSubstr("\"float\": 0.1\n"));
    // JSON has no number for infinity, so the value is stored as a quoted word under the float
    // kind.
    EXPECT_THAT(text, HasSubstr("\"float\": \"Infinity\""));
    EXPECT_THAT(text, HasSubstr("\"int\": 12"));
    EXPECT_THAT(text, HasSubstr("\"checksum\": \"crc32:"));
    // Nothing but the file and its lock is left in the folder.
    EXPECT_EQ(FilesIn(m_Folder),
              (std::vector<fs::path>{"preferences.json", "preferences.json.lock"}));
}

TEST_F(PreferencesTest, AHandEditedFileInTheAcceptedFormsLoads) {
    // Members may stand in any order, the unknown "note" is passed over and no checksum is needed.
    // 3.0 counts as an int because it is whole, 2 as a float, and of the two "dup" entries the
    // later one wins although its kind differs.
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
    // 1e-50 is below the smallest float and becomes 0. The default of 1 shows that the 0 comes
    // from the entry and not from a dropped key.
    EXPECT_EQ(store.GetFloat("tiny", 1.0f), 0.0f);
}

TEST_F(PreferencesTest, GettersGiveTheDefaultForMissingKeysAndOtherKinds) {
    // No file is opened: setting, reading and deleting work purely in memory.
    PreferencesStore store;
    store.SetInt("n", 5);
    store.SetFloat("f", 2.5f);
    store.SetString("s", "text");
    EXPECT_EQ(store.GetInt("missing", 7), 7);
    EXPECT_EQ(store.GetInt("f", 7), 7);
    EXPECT_EQ(store.GetInt("s"), 0);
    // Kinds are not converted: "n" holds the int 5, yet asking for a float gives the default 1.5
    // and not 5.0.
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
    // Three ways to be invalid: 0xC3 must be followed by a continuation byte and 0x28 is none,
    // 0xFF occurs nowhere in UTF-8, and the last is an encoded surrogate, which has the right
    // shape but is not allowed. The second case has the bad byte in the key.
    store.SetString("bad value", "\xC3\x28");
    store.SetInt("bad key \xFF", 1);
    store.SetString("surrogate", "\xED\xA0\x80");
    EXPECT_TRUE(store.Entries().empty());
    EXPECT_EQ(m_Log.Count(LogLevel::Error), 3u);
    // Refused texts leave nothing behind in the store, so they do not spoil a later save.
    EXPECT_TRUE(store.Save());
}

TEST_F(PreferencesTest, SavingWithoutAFileReportsFailure) {
    PreferencesStore store;
    store.SetInt("n", 1);
    // The store was not opened and so has no path. The save fails with a warning, not with the
    // error that a failing disk gives.
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(m_Log.Count(LogLevel::Warning), 1u);
}

TEST_F(PreferencesTest, SavingCreatesMissingFolders) {
    PreferencesStore store;
    fs::path nested = m_Folder / "a" / "b" / "prefs.json";
    // Neither "a" nor "b" exists at this point, and opening there is no failure; both have to
    // exist by the time the save returns.
    store.Open(nested);
    store.SetInt("n", 1);
    ASSERT_TRUE(store.Save());
    PreferencesStore reopened;
    ASSERT_EQ(reopened.OpenReadOnly(nested), PreferencesStore::OpenOutcome::Loaded);
    EXPECT_EQ(reopened.GetInt("n"), 1);
}

// The figures of a run over every failure point: faults injected, saves or opens that came through
// them (the store working on and the disk holding a whole generation), values lost.
struct FaultFigures {
    int injected = 0;
    int survived = 0;
    int valuesLost = 0;
};
// One object for all fault kinds: the totals add up over every instance of the parameterized tests
// and are printed once, when the suite ends.
FaultFigures& Figures() {
    static FaultFigures figures;
    return figures;
}

enum class Mode { Fail, Crash };
struct FaultCase {
    const char* name;
    Mode mode;
    // A negative errno value, handed to the store as the result of the failed call.
    int code;
};
// GoogleTest finds this through the argument's namespace and prints the case by name instead of
// dumping its bytes.
void PrintTo(const FaultCase& fault, std::ostream* out) {
    *out << fault.name;
}

class PreferencesFaultTest : public PreferencesTest, public testing::WithParamInterface<FaultCase> {
  protected:
    static void TearDownTestSuite() {
        std::printf(
            "preferences fault injection: %d faults injected, %d survived, %d values lost\n",
            Figures().injected, Figures().survived, Figures().valuesLost);
    }
    // Restarts the count, so the number refers to the calls made from here on: Inject(3) hits the
    // third call after it. The field for the other mode is set to -1, so one fault at most is
    // armed.
    void Inject(long call) {
        m_Ops->calls = 0;
        m_Ops->failAt = GetParam().mode == Mode::Fail ? call : -1;
        m_Ops->crashAt = GetParam().mode == Mode::Crash ? call : -1;
        m_Ops->failCode = GetParam().code;
        ++Figures().injected;
    }
    // Also needed after a fault has fired, and above all when the operation ended before reaching
    // it; a number still armed could hit a later check. The count itself runs on.
    void Clear() { m_Ops->failAt = m_Ops->crashAt = -1; }
};

TEST_P(PreferencesFaultTest, EveryPointOfASaveKeepsAWholeGeneration) {
    // Count the calls of one save.
    SaveInitialFile();
    long callsPerSave = 0;
    {
        PreferencesStore store(m_Ops);
        store.Open(m_Path);
        store.SetInt("coins", 12);
        // Zeroed after the open, so only the calls of the save are counted.
        m_Ops->calls = 0;
        ASSERT_TRUE(store.Save());
        callsPerSave = m_Ops->calls;
    }
    // Keeps the loop below from passing without having tried anything, should the counter stop
    // seeing the calls.
    ASSERT_GE(callsPerSave, 10);
    for (long call = 1; call <= callsPerSave; ++call) {
        SCOPED_TRACE("call " + std::to_string(call));
        // Each pass starts from the same two generations; otherwise the result of the previous
        // fault would become the starting point of this one.
        fs::remove_all(m_Folder);
        fs::create_directories(m_Folder);
        SaveInitialFile();
        m_Log.Clear();
        auto store = std::make_unique<PreferencesStore>(m_Ops);
        ASSERT_EQ(store->Open(m_Path), PreferencesStore::OpenOutcome::Loaded);
        store->SetInt("coins", 99);
        store->DeleteKey("name");
        // Armed after the open and the edits, matching the way the calls were counted above.
        Inject(call);
        bool reported = false;
        bool crashed = false;
        try {
            reported = store->Save();
        } catch (const SimulatedCrash&) {
            crashed = true;
            store.reset();  // the process is gone; its lock goes with it
        }
        Clear();
        // A save may also come through a fault and report success, and then the disk is checked
        // below without these expectations. After a reported failure the store has to stay dirty,
        // or a later save if dirty would skip the values.
        if (!crashed && !reported) {
            // Reported, logged once, and the values stay for a later save.
            EXPECT_FALSE(store->LastSaveError().empty());
            EXPECT_EQ(m_Log.Count(LogLevel::Error), 1u);
            EXPECT_EQ(store->GetInt("coins"), 99);
            EXPECT_TRUE(store->IsDirty());
        }
        // What a fresh run finds: the old generation or the new one, never less.
        PreferencesStore next = Reread();
        // Both changes are required together: coins at 99 with the name still present would be a
        // mixture of two generations and counts as neither.
        const bool isNew = next.GetInt("coins") == 99 && !next.HasKey("name");
        const bool isOld = next.GetInt("coins") == 12 && next.GetString("name") == "Ann";
        EXPECT_TRUE(isNew || isOld);
        // A value counts as lost when the save claimed success and the disk still has the old
        // generation. After a reported failure the old generation is the right answer.
        if (reported && !isNew)
            ++Figures().valuesLost;
        // Once the fault is gone a save goes through and nothing is left over.
        if (crashed) {
            // After a crash the edits are gone with the old store, so the new one has to make them
            // again before the save below.
            store = std::make_unique<PreferencesStore>(m_Ops);
            store->Open(m_Path);
            store->SetInt("coins", 99);
            store->DeleteKey("name");
        }
        ASSERT_TRUE(store->Save());
        PreferencesStore after = Reread();
        EXPECT_EQ(after.GetInt("coins"), 99);
        // Coins and volume remain of the three entries, since the name was deleted.
        EXPECT_EQ(after.Entries().size(), 2u);
        // Closed before the folder is listed, so that the listing shows what the store leaves
        // behind for good.
        store.reset();
        for (const fs::path& name : FilesIn(m_Folder))
            EXPECT_EQ(name.string().find(".tmp-"), std::string::npos) << name;
        if ((isNew || isOld) && after.GetInt("coins") == 99)
            ++Figures().survived;
    }
}

TEST_P(PreferencesFaultTest, EveryPointOfAnOpenLeavesTheFileAsItWas) {
    SaveInitialFile();
    const std::string before = ReadBytes(m_Path);
    long callsPerOpen = 0;
    {
        PreferencesStore store(m_Ops);
        m_Ops->calls = 0;
        store.Open(m_Path);
        callsPerOpen = m_Ops->calls;
    }
    for (long call = 1; call <= callsPerOpen; ++call) {
        SCOPED_TRACE("call " + std::to_string(call));
        Inject(call);
        try {
            // Built inside the try, so a crash unwinds through its destructor. The lock is
            // therefore free again when the next pass opens the same path.
            PreferencesStore store(m_Ops);
            PreferencesStore::OpenOutcome outcome = store.Open(m_Path);
            Clear();
            // Some faults do not stop the open. Then all values must be there; a partly filled
            // store that calls itself loaded would be the worst result, as its next save would
            // drop the rest.
            if (outcome == PreferencesStore::OpenOutcome::Loaded) {
                ExpectInitialValues(store);
            } else {
                // The failure is reported and nothing is written over the file.
                EXPECT_FALSE(store.Save());
                EXPECT_GT(m_Log.Count(LogLevel::Error), 0u);
            }
        } catch (const SimulatedCrash&) {
        }
        Clear();
        EXPECT_EQ(ReadBytes(m_Path), before);
        ExpectInitialValues(Reread());
        // The starting file has three entries, so changed bytes are booked as three lost values,
        // whatever part of the file changed.
        if (ReadBytes(m_Path) == before)
            ++Figures().survived;
        else
            Figures().valuesLost += 3;
        // Keeps an error of this pass from satisfying the check for a logged error in the next
        // one.
        m_Log.Clear();
    }
}

// The codes are negative because they pass straight through as results of the file calls. The
// crash needs none: it throws before a code would be returned.
const FaultCase kFaults[] = {
    {"FailIo", Mode::Fail, -EIO},
    {"FailNoSpace", Mode::Fail, -ENOSPC},
    {"FailReadOnlyDisk", Mode::Fail, -EROFS},
    {"Crash", Mode::Crash, 0},
};

INSTANTIATE_TEST_SUITE_P(EveryCall, PreferencesFaultTest, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<FaultCase>& info) {
                             // The name becomes part of the test name, so it has to be unique in
                             // its table and made of letters, digits and underscores.
                             return std::string(info.param.name);
                         });

struct BadFile {
    const char* name;
    std::string bytes;
    const char* reason;  // part of the warning
    // Decides the expected outcome: true means nothing could be parsed into entries (MovedAside),
    // false means single entries failed (Salvaged). Cases that leave it out are of the first kind.
    bool broken = true;  // the whole file fails, rather than an entry of it
};
void PrintTo(const BadFile& file, std::ostream* out) {
    *out << file.name;
}

class PreferencesBadFileTest : public PreferencesTest,
                               public testing::WithParamInterface<BadFile> {};

// A broken file gives one warning that names both the reason and the new place. A file with a bad
// entry gives two, first the entry and then the move. Hence the reason is looked for in the first
// warning and the paths in the last, which for a broken file are the same line.
TEST_P(PreferencesBadFileTest, IsMovedAsideWithAWarningAndOnlyGoodEntriesAreKept) {
    WriteBytes(m_Path, GetParam().bytes);
    PreferencesStore store;
    ASSERT_EQ(store.Open(m_Path), GetParam().broken ? PreferencesStore::OpenOutcome::MovedAside
                                                    : PreferencesStore::OpenOutcome::Salvaged);
    // Also holds for the salvaged cases, since the files in the table have no good entry beside
    // the bad one.
    EXPECT_TRUE(store.Entries().empty());
    const std::vector<std::string> warnings = m_Log.Messages(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), GetParam().broken ? 1u : 2u);
    EXPECT_THAT(warnings.front(), HasSubstr(GetParam().reason));
    const std::string& moved = warnings.back();
    EXPECT_THAT(moved, HasSubstr(m_Path.string()));

    auto aside = AsideFiles(m_Folder);
    ASSERT_EQ(aside.size(), 1u);
    // The damaged file is moved as it is, byte for byte, so a user can still recover something
    // from it by hand.
    EXPECT_EQ(ReadBytes(aside[0]), GetParam().bytes);
    EXPECT_THAT(moved, HasSubstr(aside[0].string()));
    EXPECT_FALSE(fs::exists(m_Path));

    // The store works on, and its saves never touch the file that was moved aside.
    store.SetInt("fresh", 1);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(ReadBytes(aside[0]), GetParam().bytes);
    PreferencesStore reopened;
    ASSERT_EQ(reopened.OpenReadOnly(m_Path), PreferencesStore::OpenOutcome::Loaded);
    EXPECT_EQ(reopened.GetInt("fresh"), 1);
}

// Stands before the table that cuts it in half, because globals of one source file are initialized
// in the order they are defined.
const std::string kValidFile =
    "{\"format\": \"kelm-preferences\", \"version\": 1, \"entries\": {\"coins\": {\"int\": 12}}}";

// The limits are taken from both sides. 2147483648 is one more than the largest 32-bit int. 1e39
// fits a double but not a float, so just its entry fails, while 1e400 overflows a double as well
// and the parser gives up on the whole file. "nan" fails because the accepted word is "NaN".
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
        "entry \"n\"", false},
    BadFile{"IntHuge",
            R"({"format": "kelm-preferences", "version": 1, "entries": {"n": {"int": 1e300}}})",
            "32-bit range", false},
    BadFile{"IntFraction",
            R"({"format": "kelm-preferences", "version": 1, "entries": {"n": {"int": 1.5}}})",
            "whole number", false},
    BadFile{"IntAsText",
            R"({"format": "kelm-preferences", "version": 1, "entries": {"n": {"int": "5"}}})",
            "must hold a number", false},
    BadFile{"FloatBeyondRange",
            R"({"format": "kelm-preferences", "version": 1, "entries": {"f": {"float": 1e39}}})",
            "float range", false},
    BadFile{"FloatOverflowingDouble",
            R"({"format": "kelm-preferences", "version": 1, "entries": {"f": {"float": 1e400}}})",
            "number overflow"},
    BadFile{"FloatBadWord",
            R"({"format": "kelm-preferences", "version": 1, "entries": {"f": {"float": "nan"}}})",
            "\"float\" entry", false},
    BadFile{"UnknownKind",
            R"({"format": "kelm-preferences", "version": 1, "entries": {"b": {"bool": true}}})",
            "unknown entry kind", false},
    BadFile{
        "TwoKinds",
        R"({"format": "kelm-preferences", "version": 1, "entries": {"b": {"int": 1, "float": 1}}})",
        "one of", false},
    BadFile{
        "InvalidUtf8",
        "{\"format\": \"kelm-preferences\", \"version\": 1, \"entries\": {\"\xFF\": {\"int\": 1}}}",
        "parse error"}};

INSTANTIATE_TEST_SUITE_P(Cases, PreferencesBadFileTest, testing::ValuesIn(kBadFiles),
                         [](const testing::TestParamInfo<BadFile>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(PreferencesTest, BadFilesInTheSameSecondGetSeparateAsideNames) {
    // Three is as many as the store keeps, so none is pruned here and a missing one would mean
    // that two files had shared a name.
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
    // Moving aside is a rename, so with every rename failing the bad file has to stay where it is.
    m_Ops->failEvery = FaultyFileSystem::Kind::Rename;
    PreferencesStore store(m_Ops);
    ASSERT_EQ(store.Open(m_Path), PreferencesStore::OpenOutcome::SaveBlocked);
    EXPECT_TRUE(store.IsSaveBlocked());
    EXPECT_EQ(m_Log.Count(LogLevel::Error), 1u);
    EXPECT_THAT(m_Log.Messages(LogLevel::Error)[0], HasSubstr("could not be moved aside"));

    // Renames work again, yet the save is still refused: the block belongs to the store since its
    // open and does not depend on the disk's present state.
    m_Ops->failEvery = FaultyFileSystem::Kind::None;
    store.SetInt("n", 1);
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(m_Log.Count(LogLevel::Error), 2u);
    EXPECT_EQ(ReadBytes(m_Path), bytes);
    EXPECT_EQ(FilesIn(m_Folder),
              (std::vector<fs::path>{"preferences.json", "preferences.json.lock"}));
}

TEST_F(PreferencesTest, AFileThatCannotBeReadIsNeverSavedOver) {
    SaveInitialFile();
    const std::string bytes = ReadBytes(m_Path);
    m_Ops->failEvery = FaultyFileSystem::Kind::Read;
    PreferencesStore store(m_Ops);
    ASSERT_EQ(store.Open(m_Path), PreferencesStore::OpenOutcome::SaveBlocked);
    EXPECT_TRUE(store.Entries().empty());
    store.SetInt("coins", 0);
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(ReadBytes(m_Path), bytes);
    // A file that cannot be read is not known to be damaged, so it stays in place, unlike one that
    // was read and did not parse.
    EXPECT_TRUE(AsideFiles(m_Folder).empty());

    // Opening again once the file reads lifts the block.
    m_Ops->failEvery = FaultyFileSystem::Kind::None;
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

TEST_F(PreferencesTest, ASecondWriterIsRefusedAndMayStillRead) {
    SaveInitialFile();
    PreferencesStore first;
    ASSERT_EQ(first.Open(m_Path), PreferencesStore::OpenOutcome::Loaded);
    PreferencesStore second;
    // The lock also works between two stores in one process, not just between processes, which
    // lets this test do without a fork.
    ASSERT_EQ(second.Open(m_Path), PreferencesStore::OpenOutcome::ReadOnly);
    EXPECT_TRUE(second.IsReadOnly());
    ExpectInitialValues(second);
    ASSERT_EQ(m_Log.Count(LogLevel::Error), 1u);
    EXPECT_THAT(m_Log.Messages(LogLevel::Error)[0], HasSubstr("open for writing in another"));
    second.SetInt("coins", 0);
    EXPECT_FALSE(second.Save());
    EXPECT_THAT(second.LastSaveError(), HasSubstr("read-only"));
    EXPECT_EQ(Reread().GetInt("coins"), 12);

    // The lock goes with the first store; then the second may write.
    first.Close();
    ASSERT_EQ(second.Open(m_Path), PreferencesStore::OpenOutcome::Loaded);
    second.SetInt("coins", 5);
    EXPECT_TRUE(second.Save());
}

// Two processes saving the same file: the lock lets one write at a time and every read finds a
// whole file, whichever process wrote it last.
TEST_F(PreferencesTest, TwoProcessesNeverTearTheFile) {
    SaveInitialFile();
    // Each process saves a number of times, retrying while the other holds the lock (on a busy
    // machine one process can win the lock many times in a row).
    auto run = [&](const char* who) {
        // The result is the number of saves, or a negative code for what went wrong: -1 for a torn
        // read or a save that got through without the lock, -2 and below for an unexpected
        // outcome, -20 for a failed save. The limit on attempts ends the run even if the other
        // process keeps winning the lock.
        constexpr int kSaves = 20, kAttempts = 20000;
        int saved = 0;
        for (int i = 0; i < kAttempts && saved < kSaves; ++i) {
            // A new store for each attempt: the lock is released at the end of the pass, so the
            // other process gets its chance.
            PreferencesStore store;
            PreferencesStore::OpenOutcome outcome = store.Open(m_Path);
            if (outcome == PreferencesStore::OpenOutcome::ReadOnly) {
                // Refused, and what it reads is whole.
                if (store.GetString("name") != "Ann" || store.Save())
                    return -1;
                ::sched_yield();
                continue;
            }
            if (outcome != PreferencesStore::OpenOutcome::Loaded)
                return -2 - static_cast<int>(outcome);
            // Each process writes a key of its own and leaves "name" alone, so "Ann" has to
            // survive every save of either side and serves as the sign of a whole file.
            store.SetInt(who, i);
            if (!store.Save())
                return -20;
            ++saved;
        }
        return saved;
    };
    engine::CapturingLogSink quiet;
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must leave through _exit, which skips destructors and exit handlers. Returning
    // from here would let it run the teardown, deleting the folder under the parent, and then go
    // on with the remaining tests.
    if (child == 0) {
        int saved = run("child");
        ::_exit(saved > 0 ? 0 : saved == 0 ? 100 : -saved);
    }
    int saved = run("parent");
    int status = 0;
    // Waited for before the last open below, since a child still holding the lock would turn that
    // open into ReadOnly.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the child's run failed: " << WEXITSTATUS(status);
    EXPECT_GT(saved, 0);
    PreferencesStore last;
    ASSERT_EQ(last.Open(m_Path), PreferencesStore::OpenOutcome::Loaded);
    EXPECT_EQ(last.GetString("name"), "Ann");
    EXPECT_TRUE(AsideFiles(m_Folder).empty());
}

TEST_F(PreferencesTest, AFullDiskIsReportedOnceAndTheValuesWaitInMemory) {
    SaveInitialFile();
    const std::string before = ReadBytes(m_Path);
    PreferencesStore store(m_Ops);
    ASSERT_EQ(store.Open(m_Path), PreferencesStore::OpenOutcome::Loaded);
    // Only writes fail, so the open above has loaded normally and the fault strikes in the middle
    // of a save.
    m_Ops->failEvery = FaultyFileSystem::Kind::Write;
    m_Ops->failCode = -ENOSPC;
    store.SetInt("coins", 40);
    EXPECT_FALSE(store.SaveIfDirty());
    EXPECT_THAT(store.LastSaveError(), HasSubstr("No space left on device"));
    // Later attempts (coalesced ones are spaced out) fail the same way without a new line.
    for (int frame = 0; frame < 20; ++frame) {
        // The last pass sets 40 + 19 = 59, the value that must still be in memory and reach the
        // disk once there is room.
        store.SetInt("coins", 40 + frame);
        EXPECT_FALSE(store.SaveIfDirty());
    }
    EXPECT_FALSE(store.Save());
    // Twenty-two attempts have failed by now, the first one, twenty in the loop and the explicit
    // save, and together they gave one error line.
    EXPECT_EQ(m_Log.Count(LogLevel::Error), 1u);
    EXPECT_EQ(ReadBytes(m_Path), before);
    EXPECT_EQ(store.GetInt("coins"), 59);

    // Space again: the explicit save goes through and says so.
    m_Ops->failEvery = FaultyFileSystem::Kind::None;
    EXPECT_TRUE(store.Save());
    EXPECT_TRUE(store.LastSaveError().empty());
    EXPECT_EQ(m_Log.Count(LogLevel::Info), 1u);
    EXPECT_EQ(Reread().GetInt("coins"), 59);
}

TEST_F(PreferencesTest, ADamagedFileFallsBackToTheBackup) {
    SaveInitialFile();  // the backup holds coins 1, the file coins 12
    // The digit is swapped for one of the same length, so the text stays valid JSON and the entry
    // a valid int.
    std::string bytes = ReadBytes(m_Path);
    // A damaged digit still parses; only the checksum tells.
    bytes.replace(bytes.find("\"int\": 12"), 9, "\"int\": 13");
    WriteBytes(m_Path, bytes);
    PreferencesStore store;
    // A whole older generation is preferred to a newer one with a wrong checksum, because nothing
    // tells which of its entries is damaged.
    ASSERT_EQ(store.Open(m_Path), PreferencesStore::OpenOutcome::Restored);
    EXPECT_EQ(store.GetInt("coins"), 1);
    ASSERT_EQ(m_Log.Count(LogLevel::Warning), 1u);
    EXPECT_THAT(m_Log.Messages(LogLevel::Warning)[0], HasSubstr("checksum does not match"));
    EXPECT_THAT(m_Log.Messages(LogLevel::Warning)[0], HasSubstr("backup"));
    ASSERT_EQ(AsideFiles(m_Folder).size(), 1u);
    EXPECT_EQ(ReadBytes(AsideFiles(m_Folder)[0]), bytes);
    // The restored entries are written back as the file at once: the damaged one is gone.
    EXPECT_FALSE(store.IsDirty());
    EXPECT_EQ(Reread().GetInt("coins"), 1);
}

TEST_F(PreferencesTest, AMissingFileWithABackupLoadsTheBackup) {
    SaveInitialFile();
    fs::remove(m_Path);  // as a crash between the save's two renames leaves it
    PreferencesStore store;
    // Without a look at the backup this would count as Missing, and the next saves would start
    // from an empty store.
    ASSERT_EQ(store.Open(m_Path), PreferencesStore::OpenOutcome::Restored);
    EXPECT_EQ(store.GetInt("coins"), 1);
    EXPECT_EQ(m_Log.Count(LogLevel::Warning), 1u);
}

TEST_F(PreferencesTest, OneBadEntryAmongGoodOnesIsDroppedAlone) {
    WriteBytes(m_Path, R"({"format": "kelm-preferences", "version": 1, "entries": {
        "coins": {"int": 12}, "broken": {"int": "x"}, "name": {"string": "Ann"},
        "odd": {"bool": true}}})");
    PreferencesStore store;
    ASSERT_EQ(store.Open(m_Path), PreferencesStore::OpenOutcome::Salvaged);
    EXPECT_EQ(store.GetInt("coins"), 12);
    EXPECT_EQ(store.GetString("name"), "Ann");
    EXPECT_EQ(store.Entries().size(), 2u);
    const auto warnings = m_Log.Messages(LogLevel::Warning);
    // One warning for each dropped entry and a last one that sums up. The good entries are kept
    // although no backup exists.
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_THAT(warnings[0], HasSubstr("entry \"broken\""));
    EXPECT_THAT(warnings[1], HasSubstr("entry \"odd\""));
    EXPECT_THAT(warnings[2], HasSubstr("2 good entries were kept"));
    EXPECT_EQ(AsideFiles(m_Folder).size(), 1u);
}

// What may stand at the store's path instead of a file.
struct Stranger {
    const char* name;
    std::function<void(const fs::path& path, const fs::path& folder)> make;
    bool writesThrough;  // a link to a regular file (or to none yet) is written through
};
void PrintTo(const Stranger& stranger, std::ostream* out) {
    *out << stranger.name;
}

class PreferencesStrangerTest : public PreferencesTest,
                                public testing::WithParamInterface<Stranger> {};

// Every name under the folder, links not followed.
std::set<std::string> NamesUnder(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.insert(entry.path().string());
    return names;
}

TEST_P(PreferencesStrangerTest, IsNeverReadEndlesslyNorReplaced) {
    GetParam().make(m_Path, m_Folder);
    const std::set<std::string> before = NamesUnder(m_Folder);
    // No fault is set here; m_Ops serves for its record of created paths, which also shows one
    // made outside the folder, where the listing cannot see it.
    PreferencesStore store(m_Ops);
    PreferencesStore::OpenOutcome outcome = store.Open(m_Path);
    if (!GetParam().writesThrough) {
        // Nothing is made beside what is not a file, not even the lock (beside a link to
        // /dev/zero that would be /dev/zero.lock).
        EXPECT_EQ(NamesUnder(m_Folder), before);
        EXPECT_THAT(m_Ops->made, testing::IsEmpty());
    }
    store.SetInt("coins", 3);
    if (GetParam().writesThrough) {
        // One of the two links leads to a file and the other to nothing yet, so the outcomes
        // differ; what they share is that saving stays possible.
        EXPECT_NE(outcome, PreferencesStore::OpenOutcome::SaveBlocked);
        ASSERT_TRUE(store.Save());
        // Renaming a new file over the link's own path would replace the link, so the save has to
        // work at the place the link leads to.
        EXPECT_TRUE(fs::is_symlink(m_Path));
        EXPECT_EQ(Reread().GetInt("coins"), 3);
        return;
    }
    EXPECT_EQ(outcome, PreferencesStore::OpenOutcome::SaveBlocked);
    EXPECT_EQ(m_Log.Count(LogLevel::Error), 1u);
    EXPECT_FALSE(store.Save());
    // Looks at the thing at the path itself. A status that followed links would judge the target
    // and miss that the link had been replaced.
    const fs::file_status status = fs::symlink_status(m_Path);
    EXPECT_FALSE(fs::is_regular_file(status)) << "replaced by a file";
}

// The pipes and the device are traps for a reader: opening a pipe to read can block until someone
// writes to it, and /dev/zero has no end. A store that did not check the type of file first would
// hang the test.
const Stranger kStrangers[] = {
    {"Folder", [](const fs::path& path, const fs::path&) { fs::create_directory(path); }, false},
    {"Pipe",
     [](const fs::path& path, const fs::path&) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); },
     false},
    {"LinkToAnEndlessDevice",
     [](const fs::path& path, const fs::path&) { fs::create_symlink("/dev/zero", path); }, false},
    {"LinkToAPipeElsewhere",
     [](const fs::path& path, const fs::path& folder) {
         // The pipe lies in another folder, so a check of the path's own folder would not find it;
         // the link has to be resolved first.
         fs::create_directory(folder / "other");
         ASSERT_EQ(::mkfifo((folder / "other" / "pipe").c_str(), 0644), 0);
         fs::create_symlink(folder / "other" / "pipe", path);
     },
     false},
    {"LinkLoop",
     [](const fs::path& path, const fs::path& folder) {
         // The two links point at each other, so following them has no end and the store has to
         // stop by itself or on the system's error.
         fs::create_symlink(folder / "b", path);
         fs::create_symlink(path, folder / "b");
     },
     false},
    {"LinkToAFile",
     [](const fs::path& path, const fs::path& folder) {
         fs::create_directory(folder / "real");
         WriteBytes(folder / "real" / "prefs.json",
                    R"({"format": "kelm-preferences", "version": 1, "entries": {}})");
         // A relative target counts from the folder of the link, not from the working directory of
         // the process.
         fs::create_symlink("real/prefs.json", path);
     },
     true},
    {"DanglingLink",
     [](const fs::path& path, const fs::path& folder) {
         fs::create_symlink(folder / "elsewhere.json", path);
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(Cases, PreferencesStrangerTest, testing::ValuesIn(kStrangers),
                         [](const testing::TestParamInfo<Stranger>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(PreferencesTest, AFileLargerThanTheLimitIsNotRead) {
    {
        std::ofstream out(m_Path, std::ios::binary);
        // Moving past the end and writing one byte makes the file one byte larger than the limit
        // without writing the rest.
        out.seekp(static_cast<std::streamoff>(PreferencesStore::kMaxFileBytes));
        out.put('x');
    }
    PreferencesStore store;
    ASSERT_EQ(store.Open(m_Path), PreferencesStore::OpenOutcome::SaveBlocked);
    ASSERT_EQ(m_Log.Count(LogLevel::Error), 1u);
    EXPECT_THAT(m_Log.Messages(LogLevel::Error)[0], HasSubstr("larger than the limit"));

    // Nor is a file written that could not be read back.
    fs::remove(m_Path);
    ASSERT_EQ(store.Open(m_Path), PreferencesStore::OpenOutcome::Missing);
    // The text alone is as long as a whole file may be, so with its key and the surrounding format
    // it is certain to be over.
    store.SetString("huge", std::string(PreferencesStore::kMaxFileBytes, 'a'));
    EXPECT_FALSE(store.Save());
    EXPECT_THAT(store.LastSaveError(), HasSubstr("more than the limit"));
    EXPECT_FALSE(fs::exists(m_Path));
}

TEST_F(PreferencesTest, SavesKeepThePermissionBitsAndLeaveNoTemporaryFiles) {
    SaveInitialFile();
    ASSERT_EQ(::chmod(m_Path.c_str(), 0600), 0);
    // Named like a temporary file of a save that did not finish; the listing below shows that it
    // has been cleared away.
    WriteBytes(m_Path.string() + ".tmp-1-1", "left by a crash");
    PreferencesStore store;
    ASSERT_EQ(store.Open(m_Path), PreferencesStore::OpenOutcome::Loaded);
    store.SetInt("coins", 2);
    ASSERT_TRUE(store.Save());
    struct stat info;
    ASSERT_EQ(::stat(m_Path.c_str(), &info), 0);
    // A save brings a new file into place by a rename, and that file would carry its own mode; the
    // user's 0600 has to be carried over.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(FilesIn(m_Folder), (std::vector<fs::path>{"preferences.json", "preferences.json.bak",
                                                        "preferences.json.lock"}));
}

TEST_F(PreferencesTest, OnlyTheNewestDamagedFilesAreKept) {
    for (int i = 0; i < 5; ++i) {
        WriteBytes(m_Path, "broken " + std::to_string(i));
        PreferencesStore store;
        ASSERT_EQ(store.Open(m_Path), PreferencesStore::OpenOutcome::MovedAside);
    }
    auto aside = AsideFiles(m_Folder);
    // Five damaged files went in and the two oldest, 0 and 1, were removed when newer ones came.
    ASSERT_EQ(aside.size(), static_cast<size_t>(PreferencesStore::kKeptCorruptFiles));
    std::set<std::string> contents;
    for (const auto& path : aside)
        contents.insert(ReadBytes(path));
    EXPECT_EQ(contents, (std::set<std::string>{"broken 2", "broken 3", "broken 4"}));
}

TEST_F(PreferencesTest, AFileWithoutAChecksumStillLoads) {
    // This text has no checksum member, as when someone writes the file by hand; there is nothing
    // to compare, so the entries are taken as they are.
    WriteBytes(m_Path, kValidFile);
    PreferencesStore store;
    ASSERT_EQ(store.Open(m_Path), PreferencesStore::OpenOutcome::Loaded);
    EXPECT_EQ(store.GetInt("coins"), 12);
}

// A damaged name of the checksum would leave a file that looks like one from before checksums,
// whose entries load as they stand: a member holding a text of the checksum's form is still
// taken for the checksum, so damaged entries beside it are found (the backup is read, or else
// the entries salvaged), and intact ones load.
TEST_F(PreferencesTest, AChecksumUnderADamagedNameStillGuardsTheEntries) {
    struct Case {
        const char* name;
        bool entryDamaged, withBackup;
        PreferencesStore::OpenOutcome outcome;
        int coins;
    };
    // In the last case no backup is left, so the damaged 13 is all there is and is accepted, but
    // as Salvaged and with the file kept aside.
    const Case cases[] = {
        {"entries intact", false, true, PreferencesStore::OpenOutcome::Loaded, 12},
        {"an entry damaged too", true, true, PreferencesStore::OpenOutcome::Restored, 1},
        {"an entry damaged, no backup", true, false, PreferencesStore::OpenOutcome::Salvaged, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_Folder);
        fs::create_directories(m_Folder);
        SaveInitialFile();  // the backup holds coins 1, the file coins 12
        if (!c.withBackup)
            fs::remove(m_Path.string() + ".bak");
        std::string bytes = ReadBytes(m_Path);
        // The new name has the same length and the member keeps its value, so the form of that
        // value is the one trace of the checksum.
        bytes.replace(bytes.find("\"checksum\""), 10, "\"checkrum\"");
        if (c.entryDamaged)
            bytes.replace(bytes.find("\"int\": 12"), 9, "\"int\": 13");
        WriteBytes(m_Path, bytes);
        PreferencesStore store;
        EXPECT_EQ(store.Open(m_Path), c.outcome);
        EXPECT_EQ(store.GetInt("coins"), c.coins);
        EXPECT_EQ(AsideFiles(m_Folder).size(), c.entryDamaged ? 1u : 0u);
    }
}

// The process-wide store: sets are written once, at the end of the frame.
TEST_F(PreferencesTest, TheProcessWideStoreSavesOnceAtTheEndOfTheFrame) {
    engine::ResetEngine();
    // Replaced before the open, so that the process-wide store does its file calls through m_Ops,
    // where they can be counted.
    engine::Preferences::Store() = PreferencesStore(m_Ops);
    engine::Preferences::Open(m_Path);
    // The open has made its own calls; from zero, the next checks see those of the sets and the
    // frame alone.
    m_Ops->calls = 0;
    for (int i = 0; i < 1000; ++i)
        engine::Preferences::SetInt("coins", i);
    EXPECT_EQ(m_Ops->calls, 0);
    EXPECT_FALSE(fs::exists(m_Path));
    engine::PlayerLoop::Step(0.1f);
    // The last of the thousand values, written by the single save at the end of the frame.
    EXPECT_EQ(Reread().GetInt("coins"), 999);
    const long callsOfOneSave = m_Ops->calls;
    engine::PlayerLoop::Step(0.1f);
    EXPECT_EQ(m_Ops->calls, callsOfOneSave) << "nothing changed, nothing written";

    // An engine reset (the shutdown) saves what was set last.
    engine::Preferences::SetInt("coins", 5);
    engine::ResetEngine();
    EXPECT_EQ(Reread().GetInt("coins"), 5);
    EXPECT_EQ(m_Log.Count(LogLevel::Error), 0u);
}

// Damaged saves the open repairs: the good entries are written back and the damaged files kept
// aside. Each case is killed at every file call of the repair in turn (nothing after the call
// runs, then a fresh run opens what is on the disk): every kill point must still give the good
// entries, and every damaged file must end up kept aside.
struct RepairCase {
    const char* name;
    const char* file;    // the file's bytes; null when there is none
    const char* backup;  // the backup's bytes; null when there is none
    PreferencesStore::OpenOutcome outcome;
    // The order does not matter, as the test sorts the pairs before comparing.
    std::vector<std::pair<std::string, int>> good;  // what a whole repair gives
};
void PrintTo(const RepairCase& repair, std::ostream* out) {
    *out << repair.name;
}

// This text and the next one parse as JSON and have a valid header; one entry in each is bad. They
// are damaged rather than broken, so good entries can be taken from them.
constexpr const char* kLevel4WithABadEntry =
    R"({"format": "kelm-preferences", "version": 1, "entries": {
        "level": {"int": 4}, "coins": {"int": 30}, "bad": {"int": "x"}}})";
constexpr const char* kLevel2WithABadEntry =
    R"({"format": "kelm-preferences", "version": 1, "entries": {
        "level": {"int": 2}, "odd": {"bool": true}}})";
constexpr const char* kLevel3Whole =
    R"({"format": "kelm-preferences", "version": 1, "entries": {"level": {"int": 3}}})";
constexpr const char* kNotJson = "level=4";

// The cases pin down the order of preference: a whole backup wins over a damaged file, giving
// level 3 although the file has 4 and the coins too. If the backup is damaged as well, the file's
// good entries win, and the backup's are used when the file gives none.
const RepairCase kRepairs[] = {
    {"DamagedFileWithoutBackup",
     kLevel4WithABadEntry,
     nullptr,
     PreferencesStore::OpenOutcome::Salvaged,
     {{"level", 4}, {"coins", 30}}},
    {"DamagedFileAndDamagedBackup",
     kLevel4WithABadEntry,
     kLevel2WithABadEntry,
     PreferencesStore::OpenOutcome::Salvaged,
     {{"level", 4}, {"coins", 30}}},
    {"BrokenFileAndDamagedBackup",
     kNotJson,
     kLevel2WithABadEntry,
     PreferencesStore::OpenOutcome::Salvaged,
     {{"level", 2}}},
    {"MissingFileAndDamagedBackup",
     nullptr,
     kLevel2WithABadEntry,
     PreferencesStore::OpenOutcome::Salvaged,
     {{"level", 2}}},
    {"DamagedFileAndWholeBackup",
     kLevel4WithABadEntry,
     kLevel3Whole,
     PreferencesStore::OpenOutcome::Restored,
     {{"level", 3}}},
    {"BrokenFileAndBrokenBackup",
     kNotJson,
     "level=2",
     PreferencesStore::OpenOutcome::MovedAside,
     {}},
};

// Kill points over all repair cases, and those after which a fresh run lost entries.
struct KillFigures {
    int points = 0;
    int lost = 0;
};
KillFigures& RepairKills() {
    static KillFigures figures;
    return figures;
}

class PreferencesRepairTest : public PreferencesTest,
                              public testing::WithParamInterface<RepairCase> {
  protected:
    static void TearDownTestSuite() {
        std::printf("preferences repair: killed at %d points, entries lost after %d\n",
                    RepairKills().points, RepairKills().lost);
    }
    // Starts from an empty folder, so neither a lock nor a file set aside by an earlier pass
    // remains. A null means that the file is absent, which is another case than an empty one.
    void PutFiles() {
        fs::remove_all(m_Folder);
        fs::create_directories(m_Folder);
        if (GetParam().file)
            WriteBytes(m_Path, GetParam().file);
        if (GetParam().backup)
            WriteBytes(m_Path.string() + ".bak", GetParam().backup);
    }
    static std::vector<std::pair<std::string, int>> Ints(const PreferencesStore& store) {
        std::vector<std::pair<std::string, int>> ints;
        // A value of another kind becomes -999, which no case expects, so it shows up as a
        // difference instead of being left out.
        for (const auto& [key, value] : store.Entries())
            ints.emplace_back(key, std::holds_alternative<std::int32_t>(value)
                                       ? std::get<std::int32_t>(value)
                                       : -999);
        return ints;
    }
    static std::vector<std::pair<std::string, int>> Sorted(
        std::vector<std::pair<std::string, int>> ints) {
        std::sort(ints.begin(), ints.end());
        return ints;
    }
};

TEST_P(PreferencesRepairTest, AKillAtAnyStepOfTheRepairLosesNoGoodEntry) {
    // Sorted here, while Ints keeps the order of Entries; the comparisons below thus rely on
    // Entries going through its keys in ascending order.
    const auto good = Sorted(GetParam().good);
    PutFiles();
    long callsPerOpen = 0;
    {
        PreferencesStore store(m_Ops);
        m_Ops->calls = 0;
        // The undisturbed run comes first: it checks the expected outcome and gives the number of
        // calls to kill at.
        ASSERT_EQ(store.Open(m_Path), GetParam().outcome);
        callsPerOpen = m_Ops->calls;
        EXPECT_EQ(Ints(store), good);
        EXPECT_FALSE(store.IsDirty()) << "the repair is written at once";
    }
    for (long call = 1; call <= callsPerOpen; ++call) {
        SCOPED_TRACE("killed at call " + std::to_string(call));
        PutFiles();
        m_Ops->calls = 0;
        m_Ops->crashAt = call;
        try {
            // The exception destroys the store, and its lock goes with it, so the next store can
            // open the path for writing and finish the repair.
            PreferencesStore store(m_Ops);
            (void)store.Open(m_Path);
        } catch (const SimulatedCrash&) {
        }
        m_Ops->crashAt = -1;
        // Opened for writing and without faults, like the next start of the program, so it meets
        // the half-done repair and completes it.
        PreferencesStore next;
        (void)next.Open(m_Path);
        ++RepairKills().points;
        if (Ints(next) != good)
            ++RepairKills().lost;
        EXPECT_EQ(Ints(next), good);
        // A later run still finds them, and a save rotates the repaired file into the backup.
        EXPECT_EQ(Ints(Reread()), good);
        // The first save moves the repaired file into the backup and the second replaces that
        // backup too. After both, a damaged file can survive nowhere but in a file set aside.
        next.SetInt("later", 1);
        ASSERT_TRUE(next.Save());
        next.SetInt("later", 2);
        ASSERT_TRUE(next.Save());
        // Every damaged file is kept aside, whatever the saves after the repair replaced.
        std::set<std::string> aside;
        for (const fs::path& path : AsideFiles(m_Folder))
            aside.insert(ReadBytes(path));
        if (GetParam().file) {
            EXPECT_TRUE(aside.contains(GetParam().file)) << "the damaged file was not kept";
        }
        // With the outcome Restored the backup was whole and its entries are in use, so there is
        // no damaged backup to keep.
        if (GetParam().backup && GetParam().outcome != PreferencesStore::OpenOutcome::Restored) {
            EXPECT_TRUE(aside.contains(GetParam().backup)) << "the damaged backup was not kept";
        }
        for (const fs::path& name : FilesIn(m_Folder))
            EXPECT_EQ(name.string().find(".tmp-"), std::string::npos) << name;
        m_Log.Clear();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PreferencesRepairTest, testing::ValuesIn(kRepairs),
                         [](const testing::TestParamInfo<RepairCase>& info) {
                             return std::string(info.param.name);
                         });

// A save file without its owner's write permission is one the user protected: it is read and
// nothing is written, moved or made beside it, whatever the process may do (tests run as root,
// who may write anywhere).
TEST_F(PreferencesTest, AWriteProtectedFileIsOnlyRead) {
    struct Case {
        const char* name;
        bool damaged;
        fs::perms mode;
        PreferencesStore::OpenOutcome outcome;
    };
    const Case cases[] = {
        {"whole, 0444", false,
         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
         PreferencesStore::OpenOutcome::ReadOnly},
        {"whole, 0400", false, fs::perms::owner_read, PreferencesStore::OpenOutcome::ReadOnly},
        {"damaged, 0444", true,
         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
         PreferencesStore::OpenOutcome::ReadOnly},
        {"whole, 0644", false,
         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
             fs::perms::others_read,
         PreferencesStore::OpenOutcome::Loaded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_Folder);
        fs::create_directories(m_Folder);
        SaveInitialFile();
        // Removed so that the listing taken below has no lock in it, and one made by the open
        // would be noticed.
        fs::remove(m_Path.string() + ".lock");
        if (c.damaged) {
            std::string bytes = ReadBytes(m_Path);
            bytes.replace(bytes.find("\"int\": 12"), 9, "\"int\": 13");
            WriteBytes(m_Path, bytes);
        }
        // Done after the damage is written, since a process without root rights could not write to
        // the file any more.
        fs::permissions(m_Path, c.mode);
        const std::string bytes = ReadBytes(m_Path);
        const auto files = FilesIn(m_Folder);
        m_Log.Clear();

        PreferencesStore store;
        EXPECT_EQ(store.Open(m_Path), c.outcome);
        if (c.outcome == PreferencesStore::OpenOutcome::Loaded) {
            EXPECT_FALSE(store.IsReadOnly());
            EXPECT_TRUE(store.OpenProblem().empty());
            // The writable case is there for contrast: it proves that the mode, and not something
            // else in the setup, causes the refusal.
            continue;
        }
        EXPECT_TRUE(store.IsReadOnly());
        EXPECT_EQ(store.OpenProblem(), "the file is write-protected");
        ASSERT_GE(m_Log.Count(LogLevel::Warning), 1u);
        EXPECT_THAT(m_Log.Messages(LogLevel::Warning)[0], HasSubstr("write-protected"));
        EXPECT_EQ(m_Log.Count(LogLevel::Error), 0u);
        // Even a damaged file gives values: coins 1 comes from the backup, but without moving the
        // file aside or writing the restored entries back.
        EXPECT_EQ(store.GetInt("coins"), c.damaged ? 1 : 12);
        store.SetInt("coins", 0);
        EXPECT_FALSE(store.Save());
        EXPECT_FALSE(store.SaveIfDirty());
        // Closing comes before the last checks because a changed value is pending, and the close
        // must not write it either.
        store.Close();
        EXPECT_EQ(ReadBytes(m_Path), bytes);
        EXPECT_EQ(fs::status(m_Path).permissions() & fs::perms::mask, c.mode);
        EXPECT_EQ(FilesIn(m_Folder), files) << "something was made, moved or removed";
    }
}

// Protected while the store has it open: the save refuses rather than replacing it.
TEST_F(PreferencesTest, AFileProtectedAfterTheOpenIsNotReplaced) {
    SaveInitialFile();
    PreferencesStore store;
    ASSERT_EQ(store.Open(m_Path), PreferencesStore::OpenOutcome::Loaded);
    // A rename asks for write permission on the folder, not on the file it replaces, so the system
    // would not stop the save. The store has to look at the mode again when it saves.
    fs::permissions(m_Path, fs::perms::owner_read);
    const std::string bytes = ReadBytes(m_Path);
    store.SetInt("coins", 0);
    EXPECT_FALSE(store.Save());
    EXPECT_THAT(store.LastSaveError(), HasSubstr("write-protected"));
    EXPECT_EQ(ReadBytes(m_Path), bytes);
    EXPECT_EQ(fs::status(m_Path).permissions() & fs::perms::mask, fs::perms::owner_read);
}

// One limit on one form, the entries' compact text: entries within it always save, the file they
// make always loads, and a file whose entries exceed it is not taken (it could not be saved back).
class PreferencesLimitTest : public PreferencesTest {
  protected:
    // A thousand small entries (so the laid-out text is much longer than the compact one) and a
    // filler text that brings the compact text to the given size.
    static engine::PreferenceEntries EntriesOfSize(std::size_t bytes) {
        engine::PreferenceEntries entries;
        for (int i = 0; i < 1000; ++i)
            entries.emplace("n" + std::to_string(1000 + i), 1);
        entries.emplace("filler", std::string());
        // Measured with an empty filler; each letter added needs no escaping and makes the text
        // one byte longer, so the difference is the filler's length. The size asked for must not
        // be below this base, roughly 18,000 bytes, or the unsigned subtraction would wrap around.
        const std::size_t base = CompactBytes(entries);
        entries["filler"] = std::string(bytes - base, 'a');
        EXPECT_EQ(CompactBytes(entries), bytes);
        return entries;
    }
    static std::size_t CompactBytes(const engine::PreferenceEntries& entries) {
        // Takes the size from the parser, so the tests measure by the same rule as the code they
        // check and do not depend on how the text was laid out.
        return engine::ParsePreferencesText(engine::PreferencesText(entries)).entriesBytes;
    }
    static void Fill(PreferencesStore& store, const engine::PreferenceEntries& entries) {
        // Handles strings and ints, which is all EntriesOfSize makes; a float would make std::get
        // throw.
        for (const auto& [key, value] : entries) {
            if (const auto* text = std::get_if<std::string>(&value))
                store.SetString(key, *text);
            else
                store.SetInt(key, std::get<std::int32_t>(value));
        }
    }
};

TEST_F(PreferencesLimitTest, EntriesWithinTheLimitSaveAndTheirFileLoads) {
    constexpr std::size_t kLimit = PreferencesStore::kMaxEntriesBytes;
    struct Case {
        const char* name;
        std::size_t bytes;
        bool saves;
        bool laidOut;  // the file is laid out for a person
    };
    // The middle case is where both rules meet: the entries are allowed, but the laid-out text
    // would exceed the file limit, so the store has to write them compact.
    const Case cases[] = {
        {"small", 100000, true, true},
        {"at the limit", kLimit, true, false},
        {"a byte over", kLimit + 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_Folder);
        fs::create_directories(m_Folder);
        const engine::PreferenceEntries entries = EntriesOfSize(c.bytes);
        PreferencesStore store;
        store.Open(m_Path);
        Fill(store, entries);
        // Makes sure that filling lost nothing, so the sizes in the table apply to the store as
        // well.
        ASSERT_EQ(store.Entries(), entries);
        EXPECT_EQ(store.Save(), c.saves);
        if (!c.saves) {
            EXPECT_THAT(store.LastSaveError(), HasSubstr("more than the limit"));
            EXPECT_FALSE(fs::exists(m_Path));
            continue;
        }
        EXPECT_LE(fs::file_size(m_Path), PreferencesStore::kMaxFileBytes);
        // The laid-out form puts each entry on an indented line of its own, so a line break and
        // four spaces before a key tell the two forms apart.
        EXPECT_EQ(ReadBytes(m_Path).find("\n    \"n1000\"") != std::string::npos, c.laidOut);
        store.Close();
        PreferencesStore reread;
        ASSERT_EQ(reread.Open(m_Path), PreferencesStore::OpenOutcome::Loaded);
        EXPECT_EQ(reread.Entries(), entries);
        EXPECT_TRUE(reread.Save()) << "what loaded saves unchanged";
    }
}

TEST_F(PreferencesLimitTest, AFileIsTakenOnlyWhenItsEntriesCouldBeSavedBack) {
    // Written compact by hand, without a checksum: within the file limit, while the same
    // entries laid out would not be.
    const engine::PreferenceEntries entries = EntriesOfSize(PreferencesStore::kMaxEntriesBytes);
    std::string compact = R"({"format":"kelm-preferences","version":1,"entries":{)";
    for (const auto& [key, value] : entries) {
        if (const auto* text = std::get_if<std::string>(&value))
            compact += "\"" + key + "\":{\"string\":\"" + *text + "\"},";
        else
            compact +=
                "\"" + key + "\":{\"int\":" + std::to_string(std::get<std::int32_t>(value)) + "},";
    }
    // The last entry left a comma behind; it becomes the brace that closes the entries, and the
    // next line closes the whole object.
    compact.back() = '}';
    compact += "}";
    ASSERT_LE(compact.size(), PreferencesStore::kMaxFileBytes);
    // The layout adds more than the room between the two limits.
    engine::PreferenceEntries small = entries;
    // The filler is one entry whatever its length, so the thousand small ones account for nearly
    // all that the layout adds and are enough for the comparison.
    small.erase("filler");
    ASSERT_GT(
        engine::PreferencesText(small).size(),
        CompactBytes(small) + PreferencesStore::kMaxFileBytes - PreferencesStore::kMaxEntriesBytes);
    WriteBytes(m_Path, compact);
    {
        PreferencesStore store;
        ASSERT_EQ(store.Open(m_Path), PreferencesStore::OpenOutcome::Loaded);
        EXPECT_EQ(store.Entries(), entries);
        // Succeeds only if the save falls back to the compact form, as the check above has shown
        // that the laid-out text has no room.
        EXPECT_TRUE(store.Save()) << store.LastSaveError();
    }
    EXPECT_EQ(Reread().Entries(), entries);

    // Integers written short ("1E9") take more room as the store writes them: the same file size
    // holds entries beyond the limit, which are not taken.
    std::string wide = compact;
    std::string ints;
    // 1E9 takes three characters in the file but ten digits as 1000000000, so each of these
    // entries grows by seven bytes when it is written out.
    for (int i = 0; i < 1000; ++i)
        ints += "\"w" + std::to_string(1000 + i) + "\":{\"int\":1E9},";
    wide.insert(wide.find("\"filler\""), ints);
    // Cuts as many filler letters as were put in, so the file is as long as before. Its entries,
    // exactly at the limit until now, come to about 7,000 bytes over it once written out.
    wide.erase(wide.find("aaaa"), ints.size());
    ASSERT_LE(wide.size(), PreferencesStore::kMaxFileBytes);
    fs::remove_all(m_Folder);
    fs::create_directories(m_Folder);
    WriteBytes(m_Path, wide);
    m_Log.Clear();
    PreferencesStore store;
    EXPECT_EQ(store.Open(m_Path), PreferencesStore::OpenOutcome::SaveBlocked);
    // Nothing is taken, not even the part that would fit: a store with some of the entries could
    // later save over the others.
    EXPECT_TRUE(store.Entries().empty());
    ASSERT_EQ(m_Log.Count(LogLevel::Error), 1u);
    EXPECT_THAT(m_Log.Messages(LogLevel::Error)[0], HasSubstr("more than the limit"));
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(ReadBytes(m_Path), wide);
}

// A store too large to save is not serialized again while it stays too large, and saves as soon
// as enough of it went.
TEST_F(PreferencesLimitTest, ATooLargeStoreIsRetriedOnlyOnceItCanFit) {
    PreferencesStore store;
    store.Open(m_Path);
    // Ten bytes over the limit; the steps below change this figure by known amounts.
    Fill(store, EntriesOfSize(PreferencesStore::kMaxEntriesBytes + 10));
    EXPECT_FALSE(store.SaveIfDirty());
    EXPECT_THAT(store.LastSaveError(), HasSubstr("more than the limit"));
    EXPECT_THAT(store.LastSaveProblem(), HasSubstr("more than the limit"));
    // The refusal names the size it measured: a save that serialized the entries again would
    // name the new size.
    const std::string refusal = store.LastSaveError();
    // Replaced by one a byte shorter: still too large.
    store.SetString("filler", std::string(store.GetString("filler").size() - 1, 'a'));
    for (int frame = 0; frame < 100; ++frame) {
        // The filler is one byte shorter, so frames 0 to 9 leave the entries 9 over; from frame 10
        // on the second digit brings them back to 10 over.
        store.SetInt("n1000", frame);  // a digit more at most: still too large
        EXPECT_FALSE(store.SaveIfDirty());
        EXPECT_EQ(store.LastSaveError(), refusal);
    }
    EXPECT_FALSE(fs::exists(m_Path));
    // An entry fewer (18 bytes, more than the 10 over): it fits, and the very next frame saves.
    store.DeleteKey("n1999");
    // The entries stood at 10 over, and 18 bytes less puts them 8 under the limit. The earlier
    // refusals must not delay this attempt.
    EXPECT_TRUE(store.SaveIfDirty()) << store.LastSaveError();
    EXPECT_FALSE(store.IsDirty());
    EXPECT_EQ(Reread().Entries(), store.Entries());
    // More than a hundred refused saves gave a single error line.
    EXPECT_EQ(m_Log.Count(LogLevel::Error), 1u);
}

}  // namespace
