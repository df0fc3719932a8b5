// The program's main job in the headless loop: the automatic player wins the first levels from
// a fresh save, the same seed and save give the same run line for line, the tutorial runs only on
// the first play, a later run continues where the first stopped, and the analytics report holds
// the level reports. A save that cannot be written is refused before anything is played and
// leaves the files of whoever holds it alone; saves failing during the run make the summary name
// the levels whose progress is not in the file; the log goes to a file beside the save. The
// automatic player's choice of upgrade.
#include "game/content/game_run.h"

#include <unistd.h>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/data/preferences.h"
#include "engine/data/preferences_file_system.h"

namespace game_run_test {
namespace {

using Kelm::Quillmarch::Content::RunGame;
using Kelm::Quillmarch::Content::RunOptions;

// Splits captured output into lines. std::getline yields nothing after a final newline, so
// "a\nb\n" gives two lines and empty text gives none; blank lines in between count, which matters
// to the tests that compare exact line counts.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Gives each test an empty folder and runs the whole program inside the test process through
// RunGame. Whatever passes from one run to the next within a test passes through the files in that
// folder.
class GameRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time apart. Tests within one
        // process share the name, so the folder is emptied both before and after each of them.
        m_Folder = std::filesystem::temp_directory_path() /
                   ("kelm-game-run-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_Folder);
        std::filesystem::create_directories(m_Folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_Folder); }

    struct Result {
        int code = -1;
        std::vector<std::string> lines;  // the standard output's
        std::string errors;
    };
    // Sets the common options first and calls change last, so a test can override any of them, the
    // quiet default included. The fixed seed and frame rate make separate runs comparable.
    Result RunWith(const std::function<void(RunOptions&)>& change) const {
        RunOptions options;
        options.seed = 7;
        options.frameRate = 30;
        options.saveFile = m_Folder / "save.json";
        options.quiet = true;
        change(options);
        std::ostringstream out;
        std::ostringstream errors;
        Result result;
        result.code = RunGame(options, out, errors);
        result.lines = Lines(out.str());
        result.errors = errors.str();
        return result;
    }
    // Shorthand for quiet runs where only the output lines matter. The error text is dropped, and
    // the exit code is reported only when a pointer is given.
    std::vector<std::string> Run(int levels, bool fresh, int* code = nullptr) {
        const Result result = RunWith([&](RunOptions& options) {
            options.levels = levels;
            options.fresh = fresh;
        });
        if (code != nullptr)
            *code = result.code;
        return result.lines;
    }
    // A missing file reads as an empty string, just like an empty one. A test that compares
    // contents before and after must therefore make sure that there was something to read.
    std::string Read(const std::filesystem::path& name) const {
        std::ifstream in(m_Folder / name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string Report() const { return Read("analytics.jsonl"); }

    std::filesystem::path m_Folder;
};

TEST_F(GameRunTest, FreshRunsRepeatLineForLineAndLaterRunsContinue) {
    int code = -1;
    const std::vector<std::string> first = Run(2, true, &code);
    EXPECT_EQ(code, 0);
    // A finished run prints one line per level and two summary lines, the counts and then the
    // state of the save: 2 + 2 = 4 here. The assertion also guards the indexing below.
    ASSERT_EQ(first.size(), 4u);
    // rfind with position 0 can match only at the very start, so a result of 0 means that the line
    // begins with the text.
    EXPECT_EQ(first[0].rfind("Level 1: won in ", 0), 0u) << first[0];
    EXPECT_EQ(first[1].rfind("Level 2: won in ", 0), 0u) << first[1];
    EXPECT_NE(first[2].find("2 won, 0 lost"), std::string::npos) << first[2];
    const std::string report = Report();
    for (const char* token :
         {"\"Start 001\"", "\"Complete 001\"", "\"Start 002\"", "\"Complete 002\""})
        EXPECT_NE(report.find(token), std::string::npos) << token;

    {
        // The block closes the store before the next run. A store still open for writing would
        // make that run refuse to play.
        engine::PreferencesStore file;
        file.Open(m_Folder / "save.json");
        EXPECT_EQ(file.GetInt("Tutorial_IsDone", 0), 1) << "the first play ran the tutorial";
        // The counter holds the number of levels finished, which is also the zero-based index of
        // the next one: 2 after two levels, so level 3 comes next.
        EXPECT_EQ(file.GetInt("infinite-level-list", -1), 2) << "level 3 is next";
    }

    // The save already points at level 3, so equal output also shows that a fresh run ignores the
    // stored progress and starts again at level 1.
    const std::vector<std::string> again = Run(2, true);
    EXPECT_EQ(again, first) << "same seed, same fresh save: the same run";

    // Continues from the save of the repeated run, whose counter is 2 again. Only the level number
    // is checked, as winning level 3 is not part of this test.
    const std::vector<std::string> later = Run(1, false);
    ASSERT_GE(later.size(), 1u);
    EXPECT_EQ(later[0].rfind("Level 3: ", 0), 0u) << later[0];
}

// Every line on the standard output that starts with "Level ".
int LevelLines(const std::vector<std::string>& lines) {
    int count = 0;
    for (const std::string& line : lines)
        count += line.rfind("Level ", 0) == 0 ? 1 : 0;
    return count;
}

// The real file system, with a full disk for the saves whose level counter is in [from, until);
// a save without the counter counts as at 0.
class FillingFileSystem : public engine::PosixPreferencesFileSystem {
  public:
    FillingFileSystem(int from, int until) : m_From(from), m_Until(until) {}

    // Decides from the bytes of each write alone, so no state is kept between saves. With the
    // range [1, 3), a save holding counter 0 is written, those with 1 and 2 fail, and one with 3
    // is written again. Failure is returned as a negative errno value.
    long Write(int fd, const char* bytes, std::size_t size) override {
        // The \s* lets the value's object be broken over lines or indented. The expression is
        // static so that it is compiled once rather than at every write.
        static const std::regex counter(R"("infinite-level-list": \{\s*"int": (\d+))");
        std::cmatch match;
        const int index =
            std::regex_search(bytes, bytes + size, match, counter) ? std::stoi(match[1].str()) : 0;
        if (index >= m_From && index < m_Until)
            return -ENOSPC;
        return PosixPreferencesFileSystem::Write(fd, bytes, size);
    }

  private:
    int m_From;
    int m_Until;
};

// Each case first plays a normal run to get real files, then blocks the save in one way and runs
// again. The second run must end with code 3, play nothing and leave the earlier files byte for
// byte as they were. Fresh runs are tried too, since they have no need of the old save and could
// otherwise replace it.
TEST_F(GameRunTest, ASaveThatCannotBeWrittenIsRefusedBeforePlayingAndLeftAlone) {
    enum class Kind { Held, Folder, Full };
    struct Case {
        const char* name;
        Kind kind;
        bool fresh;
        const char* problem;
    };
    const Case cases[] = {
        {"held", Kind::Held, false, "another process has it open for writing"},
        {"held, fresh", Kind::Held, true, "another process has it open for writing"},
        {"a folder", Kind::Folder, false, "is not a regular file"},
        {"a folder, fresh", Kind::Folder, true, "is not a regular file"},
        {"a full disk", Kind::Full, false, "No space left on device"},
        {"a full disk, fresh", Kind::Full, true, "No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have left a directory in place of the save, so the folder is
        // rebuilt for each one.
        std::filesystem::remove_all(m_Folder);
        std::filesystem::create_directories(m_Folder);
        ASSERT_EQ(Run(2, true).size(), 4u);
        // The holder's report and log: a refused run must not empty or add to them.
        std::ofstream(m_Folder / "quillmarch.log") << "the holder's log\n";
        const std::string save = Read("save.json");
        const std::string backup = Read("save.json.bak");
        const std::string report = Report();
        // Without this, a report that was never written would compare equal to itself as two empty
        // strings.
        ASSERT_FALSE(report.empty());

        // Declared outside the branches so that in the held case the file stays open through the
        // run and the checks, until the iteration ends. In the other cases it is never opened.
        engine::PreferencesStore holder;
        if (c.kind == Kind::Held) {
            ASSERT_EQ(holder.Open(m_Folder / "save.json"),
                      engine::PreferencesStore::OpenOutcome::Loaded);
        } else if (c.kind == Kind::Folder) {
            // The real save moves aside under another name, so its contents can still be compared
            // after a directory has taken its place.
            std::filesystem::rename(m_Folder / "save.json", m_Folder / "kept.json");
            std::filesystem::create_directory(m_Folder / "save.json");
        }
        const Result result = RunWith([&](RunOptions& options) {
            options.levels = 2;
            options.fresh = c.fresh;
            // A quiet run keeps no log file, so only a run that is not quiet can show that the
            // holder's log is left alone.
            options.quiet = false;
            // The range starts at 0, the value given to saves without a counter, so even the first
            // write fails.
            if (c.kind == Kind::Full)
                options.saveFiles = std::make_shared<FillingFileSystem>(0, 1000);
        });
        EXPECT_EQ(result.code, 3);
        // The message is evaluated only when the expectation fails, that is when there is a first
        // line, so front() is not called on an empty vector.
        EXPECT_TRUE(result.lines.empty()) << result.lines.front();
        EXPECT_NE(result.errors.find("cannot save to " + (m_Folder / "save.json").string()),
                  std::string::npos)
            << result.errors;
        EXPECT_NE(result.errors.find(c.problem), std::string::npos) << result.errors;
        EXPECT_NE(result.errors.find("nothing was played"), std::string::npos) << result.errors;
        // The store's own error line reaches standard error too, with the log kept in a file.
        EXPECT_NE(result.errors.find("Error: Preferences: "), std::string::npos) << result.errors;
        EXPECT_EQ(Read(c.kind == Kind::Folder ? "kept.json" : "save.json"), save);
        EXPECT_EQ(Read("save.json.bak"), backup);
        EXPECT_EQ(Report(), report);
        if (c.kind != Kind::Full) {
            EXPECT_EQ(Read("quillmarch.log"), "the holder's log\n");
        }
    }
}

// Plays three levels while a chosen range of saves fails. Play must go on regardless; only the
// last summary line and the exit code tell whether progress is missing from the file.
TEST_F(GameRunTest, TheSummarySaysWhichLevelsProgressIsNotInTheFile) {
    struct Case {
        const char* name;
        int from;
        int until;
        int code;
        std::string summary;
        int counterInFile;
    };
    const std::string save = (m_Folder / "save.json").string();
    // The save after level n carries counter n. With from = 2, level 1 is stored and the saves of
    // levels 2 and 3 fail, so the file stays at 1 and the summary names levels 2-3. In the last
    // case counters 1 and 2 fail but 3 is written; a later save holds the earlier progress too, so
    // nothing is lost and the code is 0.
    const Case cases[] = {
        {"saves fail from the second level on", 1, 1000, 4,
         "Not saved to " + save + ": the progress of levels 1-3 (", 0},
        {"saves fail from the third level on", 2, 1000, 4,
         "Not saved to " + save + ": the progress of levels 2-3 (", 1},
        {"the last level's save fails", 3, 1000, 4,
         "Not saved to " + save + ": the progress of level 3 (", 2},
        {"the disk is full for a while", 1, 3, 0, "Saved to " + save + ";", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result result = RunWith([&](RunOptions& options) {
            options.levels = 3;
            options.fresh = true;
            options.saveFiles = std::make_shared<FillingFileSystem>(c.from, c.until);
        });
        EXPECT_EQ(result.code, c.code);
        ASSERT_EQ(result.lines.size(), 5u);
        EXPECT_EQ(LevelLines(result.lines), 3);
        EXPECT_EQ(result.lines[4].rfind(c.summary, 0), 0u) << result.lines[4];
        if (c.code != 0) {
            EXPECT_NE(result.lines[4].find("No space left on device"), std::string::npos)
                << result.lines[4];
            // The player's line gives the cause alone, not the log's sentence about it.
            EXPECT_EQ(result.lines[4].find("Preferences:"), std::string::npos) << result.lines[4];
            // Quiet keeps no log file, but its errors still reach standard error.
            EXPECT_NE(result.errors.find("Error: Preferences: saving "), std::string::npos)
                << result.errors;
        }
        engine::PreferencesStore file;
        // The default of -1 tells a missing counter from a stored 0, which the first case expects.
        file.OpenReadOnly(m_Folder / "save.json");
        EXPECT_EQ(file.GetInt("infinite-level-list", -1), c.counterInFile);
    }
}

TEST_F(GameRunTest, TheLogIsKeptBesideTheSaveAndOnlyItsErrorsAreShown) {
    struct Case {
        bool quiet;
        bool verbose;
        bool logFile;
        bool infoShown;
    };
    // Information lines reach standard error only with verbose, and the log file exists only
    // without quiet.
    for (const Case& c : {Case{false, false, true, false}, Case{false, true, true, true},
                          Case{true, false, false, false}}) {
        SCOPED_TRACE(testing::Message() << "quiet " << c.quiet << ", verbose " << c.verbose);
        // The folder is not made again here, so the run itself has to create it for the save and
        // the log.
        std::filesystem::remove_all(m_Folder);
        const Result result = RunWith([&](RunOptions& options) {
            options.levels = 1;
            options.fresh = true;
            options.quiet = c.quiet;
            options.verbose = c.verbose;
        });
        EXPECT_EQ(result.code, 0);
        ASSERT_EQ(result.lines.size(), 3u);
        const std::filesystem::path log = m_Folder / "quillmarch.log";
        EXPECT_EQ(std::filesystem::exists(log), c.logFile);
        // The summary must name the log file exactly when one was kept, so a quiet run may not
        // point to a file that does not exist.
        EXPECT_EQ(result.lines[2].ends_with("; log in " + log.string()), c.logFile)
            << result.lines[2];
        if (c.logFile) {
            EXPECT_NE(Read("quillmarch.log").find("Info: [VerritGameAnalytics] OnStartLevel : 001"),
                      std::string::npos);
        }
        EXPECT_EQ(result.errors.find("Info: ") != std::string::npos, c.infoShown) << result.errors;
        EXPECT_EQ(result.errors.find("Error: "), std::string::npos) << result.errors;
    }
}

// Edits a real save to hold extreme numbers and expects the next level to be played and won all
// the same.
TEST_F(GameRunTest, LevelsAndPricesPastTheirRangeInTheSavePlayOn) {
    ASSERT_EQ(Run(1, true).size(), 3u);
    {
        // The store must be closed again before the run, which needs the save for itself.
        engine::PreferencesStore file;
        ASSERT_EQ(file.Open(m_Folder / "save.json"), engine::PreferencesStore::OpenOutcome::Loaded);
        file.SetString("attack-level",
                       R"({"currentlevel":2147483646,"oldLevel":1,"upgradeGameLevelIndex":0})");
        file.SetString("ability-level",
                       R"({"currentlevel":-2147483648,"oldLevel":1,"upgradeGameLevelIndex":0})");
        file.SetInt("attack-price-level", 100000);
        file.SetInt("health-price-level", 32768);
        // This is the largest int, so a single coin added without a range check would overflow.
        file.SetInt("coins", 2147483647);
        ASSERT_TRUE(file.Save());
    }
    const Result result = RunWith([](RunOptions& options) {
        options.levels = 1;
        options.quiet = false;
    });
    EXPECT_EQ(result.code, 0) << result.errors;
    ASSERT_EQ(result.lines.size(), 3u);
    EXPECT_EQ(result.lines[0].rfind("Level 2: won in ", 0), 0u) << result.lines[0];
    // The stored 2147483646 is shown as 16777215, which is 2^24 - 1. The stored -2147483648 is
    // shown as a number beginning with -1677721, its last digit left open by the search. Health
    // was not given a level here and stays at 1.
    EXPECT_NE(result.lines[0].find("upgrades attack 16777215 health 1 ability -1677721"),
              std::string::npos)
        << result.lines[0];
    // The log must quote the stored values, not the limited ones, so that the reason for the
    // changed level can be found.
    const std::string log = Read("quillmarch.log");
    EXPECT_NE(log.find("The stored level 2147483646 of AttackLevel"), std::string::npos) << log;
    EXPECT_NE(log.find("The stored level -2147483648 of AbilityLevel"), std::string::npos) << log;
}

// The report path may not name a file that the run itself uses. The refusal has its own code, 2,
// apart from the 3 of a save that cannot be written.
TEST_F(GameRunTest, AReportOnTheSaveOrTheLogIsRefused) {
    ASSERT_EQ(Run(1, true).size(), 3u);
    const std::string save = Read("save.json");
    std::ofstream(m_Folder / "quillmarch.log") << "an earlier run's log\n";
    struct Case {
        const char* report;
        const char* refusal;
    };
    // "./save.json" is the save under another spelling, so comparing the paths as plain text would
    // miss it.
    for (const Case& c : {Case{"save.json", "would be written over the save"},
                          Case{"save.json.bak", "would be written over the save"},
                          Case{"./save.json", "would be written over the save"},
                          Case{"quillmarch.log", "would be written over the log"}}) {
        SCOPED_TRACE(c.report);
        const Result result = RunWith([&](RunOptions& options) {
            options.levels = 1;
            // A fresh run would replace the save if it went ahead, so the unchanged contents below
            // show that the refusal comes first.
            options.fresh = true;
            options.quiet = false;
            options.reportFile = m_Folder / c.report;
        });
        EXPECT_EQ(result.code, 2);
        EXPECT_TRUE(result.lines.empty());
        EXPECT_NE(result.errors.find(c.refusal), std::string::npos) << result.errors;
        EXPECT_EQ(Read("save.json"), save);
        EXPECT_EQ(Read("quillmarch.log"), "an earlier run's log\n");
    }
}

TEST(CheapestAffordableUpgrade, TheCheapestPriceTheCoinsCoverTheFirstOfEqualOnes) {
    using Kelm::Quillmarch::Content::CheapestAffordableUpgrade;
    using Texts = std::vector<std::optional<std::string>>;
    struct Case {
        const char* name;
        Texts prices;
        int coins;
        int chosen;
    };
    // The result is the row's position in the whole list, with rows not offered still counted, or
    // -1 for none. With 48 coins, "45 coins" reads as 45, "x30" has no leading digits and 50 is
    // too dear, so row 0 is chosen. A price beyond the int range is passed over rather than cut
    // down to fit, and with negative coins not even a free row is affordable.
    const Case cases[] = {
        {"the cheapest of the affordable", {"40", "25", "30"}, 100, 1},
        {"a price equal to the coins", {"50", "32", "60"}, 32, 1},
        {"one coin short", {"50", "33", "60"}, 32, -1},
        {"none affordable", {"50", "40", "60"}, 10, -1},
        {"no coins, a free row", {"10", "0", "5"}, 0, 1},
        {"equal prices: the first", {"30", "20", "20"}, 100, 1},
        {"only one affordable", {"90", "120", "200"}, 100, 0},
        {"rows not offered are passed over", {std::nullopt, "20", std::nullopt}, 100, 1},
        {"nothing offered", {std::nullopt, std::nullopt, std::nullopt}, 100, -1},
        {"unreadable texts are passed over", {"", "price", "-5"}, 100, -1},
        {"a text reads as its leading digits", {"45 coins", "x30", "50"}, 48, 0},
        {"past the int range", {"99999999999", "70", "80"}, 2147483647, 1},
        {"the int range's end", {"2147483647", "2147483648"}, 2147483647, 0},
        {"negative coins", {"0", "1"}, -5, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheapestAffordableUpgrade(c.prices, c.coins), c.chosen) << c.name;
}

}  // namespace
}  // namespace game_run_test
