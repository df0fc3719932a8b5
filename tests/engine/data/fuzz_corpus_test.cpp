// Replays the fuzzers' seed corpus (valid, truncated and hand-edited files, and every input that
// once broke something) through the same entry points, under the ordinary build.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "fuzz/fuzz_targets.h"

namespace {
namespace fs = std::filesystem;

using Entry = std::string (*)(const std::uint8_t*, std::size_t);

// Pairs a corpus folder with the function that replays it. The function returns an empty string
// when all is well and a message otherwise.
struct Target {
    const char* folder;
    Entry entry;
};
// Found by GoogleTest through the argument's type; it makes failures show the folder instead of
// raw bytes.
void PrintTo(const Target& target, std::ostream* out) {
    *out << target.folder;
}

class FuzzCorpusTest : public testing::TestWithParam<Target> {};

TEST_P(FuzzCorpusTest, EveryInputKeepsTheInvariants) {
    const fs::path folder = fs::path(KELM_FUZZ_CORPUS_DIR) / GetParam().folder;
    // Stops here because iterating over a missing folder would throw.
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    int count = 0;
    for (const auto& file : fs::directory_iterator(folder)) {
        // Binary mode keeps line endings as stored, so the entry point sees the exact bytes. An
        // empty file is passed on too, with size 0.
        std::ifstream in(file.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string input = bytes.str();
        EXPECT_EQ(
            GetParam().entry(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()), "")
            << file.path();
        ++count;
    }
    // Without this an empty folder would pass without testing anything.
    EXPECT_GT(count, 0) << "empty corpus " << folder;
}

// Folder names become test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Targets, FuzzCorpusTest,
    testing::Values(Target{"preferences_load", &engine::fuzzing::PreferencesLoad},
                    Target{"preferences_faults", &engine::fuzzing::PreferencesFaults},
                    Target{"json_record", &engine::fuzzing::JsonRecordLoad}),
    [](const testing::TestParamInfo<Target>& info) { return std::string(info.param.folder); });

}  // namespace
