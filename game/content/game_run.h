#pragma once
// The program's main job: the game played headless from the shared content by an automatic
// player that acts only as a person would, through taps fed to the input system. It taps the
// start and next-level buttons, follows the tutorial's pointer, uses the rage when the energy
// allows it and buys the cheapest upgrade the coins cover between levels. Progress is kept in
// the preferences file, so a later run continues where this one stopped.
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>

namespace engine {
class PreferencesFileSystem;
}

namespace Kelm::Quillmarch::Content {

// The program's exit statuses.
enum ExitStatus : int {
    kExitSaved = 0,       // the levels were played (or none asked for) and everything was saved
    kExitStuck = 1,       // a level came to no outcome; the run stopped there
    kExitBadOptions = 2,  // the command line was refused
    kExitCannotSave = 3,  // the save cannot be written: nothing was played
    kExitNotSaved = 4,    // levels were played but some of their progress was not saved
};

struct RunOptions {
    int levels = 5;
    int seed = 1;
    float frameRate = 60;
    // The preferences file; the analytics report and the log go beside it unless given.
    std::filesystem::path saveFile;
    std::filesystem::path reportFile;
    // Forget the saved progress first.
    bool fresh = false;
    // No log file: only the log's errors, on the error stream.
    bool quiet = false;
    // The whole log on the error stream as well.
    bool verbose = false;
    // A level that has no outcome after this much game time stops the run.
    float levelTimeLimit = 900;
    // The file system the save goes through; the real one when absent (tests make it fail).
    std::shared_ptr<engine::PreferencesFileSystem> saveFiles;
};

// The save file in the user's data folder: $XDG_DATA_HOME/quillmarch/save.json, else
// ~/.local/share/quillmarch/save.json, else ./quillmarch-save.json.
std::filesystem::path DefaultSaveFile();
std::filesystem::path DefaultReportFile(const std::filesystem::path& saveFile);
std::filesystem::path DefaultLogFile(const std::filesystem::path& saveFile);

// The upgrade the automatic player buys: of the rows on offer (absent: no such row, or its buy
// button is not shown), the cheapest whose price text reads as a number of coins at most `coins`;
// the first of equal prices. A text reads as its leading digits; one without any, or past the
// int range, is passed over. -1 when none is affordable.
int CheapestAffordableUpgrade(std::span<const std::optional<std::string>> priceTexts, int coins);

// Plays the levels, writing one line per level and a closing summary to `out`; the program's own
// complaints and the log's errors (its whole text with `verbose`) go to `errors`. The log is kept
// in a file beside the save unless `quiet`. Returns an ExitStatus. A save that cannot be written
// (held by another process, read-only, blocked) is refused before anything is played. The engine
// is reset before and after, so runs in one process are independent.
int RunGame(const RunOptions& options, std::ostream& out, std::ostream& errors);

}  // namespace Kelm::Quillmarch::Content
