// The program's main job in the headless loop: the automatic player wins the first levels from
// a fresh save, the same seed and save give the same run line for line, the tutorial runs only on
// the first play, a later run continues where the first stopped, and the analytics report holds
// the level reports.
#include "game/content/game_run.h"

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/data/preferences.h"

namespace game_run_test {
namespace {

using Kelm::Quillmarch::Content::RunGame;
using Kelm::Quillmarch::Content::RunOptions;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class GameRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_Folder = std::filesystem::temp_directory_path() /
                   ("kelm-game-run-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_Folder);
        std::filesystem::create_directories(m_Folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_Folder); }

    std::vector<std::string> Run(int levels, bool fresh, int* code = nullptr) {
        RunOptions options;
        options.levels = levels;
        options.seed = 7;
        options.frameRate = 30;
        options.saveFile = m_Folder / "save.json";
        options.fresh = fresh;
        options.quiet = true;
        std::ostringstream out;
        std::ostringstream errors;
        const int result = RunGame(options, out, errors);
        if (code != nullptr)
            *code = result;
        return Lines(out.str());
    }
    std::string Report() const {
        std::ifstream in(m_Folder / "analytics.jsonl");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path m_Folder;
};

TEST_F(GameRunTest, FreshRunsRepeatLineForLineAndLaterRunsContinue) {
    int code = -1;
    const std::vector<std::string> first = Run(2, true, &code);
    EXPECT_EQ(code, 0);
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[0].rfind("Level 1: won in ", 0), 0u) << first[0];
    EXPECT_EQ(first[1].rfind("Level 2: won in ", 0), 0u) << first[1];
    EXPECT_NE(first[2].find("2 won, 0 lost"), std::string::npos) << first[2];
    const std::string report = Report();
    for (const char* token :
         {"\"Start 001\"", "\"Complete 001\"", "\"Start 002\"", "\"Complete 002\""})
        EXPECT_NE(report.find(token), std::string::npos) << token;

    {
        engine::PreferencesStore file;
        file.Open(m_Folder / "save.json");
        EXPECT_EQ(file.GetInt("Tutorial_IsDone", 0), 1) << "the first play ran the tutorial";
        EXPECT_EQ(file.GetInt("infinite-level-list", -1), 2) << "level 3 is next";
    }

    const std::vector<std::string> again = Run(2, true);
    EXPECT_EQ(again, first) << "same seed, same fresh save: the same run";

    const std::vector<std::string> later = Run(1, false);
    ASSERT_GE(later.size(), 1u);
    EXPECT_EQ(later[0].rfind("Level 3: ", 0), 0u) << later[0];
}

}  // namespace
}  // namespace game_run_test
