#pragma once
// The program's main job: the game played headless from the shared content by an automatic
// player that acts only as a person would, through taps fed to the input system. It taps the
// start and next-level buttons, follows the tutorial's pointer, uses the rage when the energy
// allows it and buys the cheapest upgrade the coins cover between levels. Progress is kept in
// the preferences file, so a later run continues where this one stopped.
#include <filesystem>
#include <ostream>

namespace Kelm::Quillmarch::Content {

struct RunOptions {
    int levels = 5;
    int seed = 1;
    float frameRate = 60;
    // The preferences file; the analytics report goes beside it unless given.
    std::filesystem::path saveFile;
    std::filesystem::path reportFile;
    // Forget the saved progress first.
    bool fresh = false;
    // Only errors from the log.
    bool quiet = false;
    // A level that has no outcome after this much game time stops the run.
    float levelTimeLimit = 900;
};

// The save file in the user's data folder: $XDG_DATA_HOME/quillmarch/save.json, else
// ~/.local/share/quillmarch/save.json, else ./quillmarch-save.json.
std::filesystem::path DefaultSaveFile();
std::filesystem::path DefaultReportFile(const std::filesystem::path& saveFile);

// Plays the levels, writing one line per level and a closing summary to `out`. Returns the
// program's exit code: 0 when every level came to an outcome. The engine is reset before and
// after, so runs in one process are independent.
int RunGame(const RunOptions& options, std::ostream& out);

}  // namespace Kelm::Quillmarch::Content
