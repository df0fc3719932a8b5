// The headless program: plays the game from the shared content with an automatic player that
// acts only through taps, one line per level and a closing summary on the standard output. The
// log goes to a file beside the save; its errors, and the program's own complaints, to the
// standard error.
//
//   quillmarch [--levels N] [--seed S] [--fps F] [--save FILE] [--report FILE] [--fresh]
//              [--quiet | --verbose]
#include <charconv>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "game/content/game_run.h"

namespace {

using Kelm::Quillmarch::Content::kExitBadOptions;

constexpr std::string_view kUsage =
    "usage: quillmarch [--levels N] [--seed S] [--fps F] [--save FILE] [--report FILE] "
    "[--fresh] [--quiet | --verbose]\n"
    "  --levels N     levels to play (default 5, 0..10000)\n"
    "  --seed S       random seed (default 1)\n"
    "  --fps F        frames per second of game time (default 60, 10..240)\n"
    "  --save FILE    the preferences file (default in the user's data folder)\n"
    "  --report FILE  the analytics report (default beside the save file)\n"
    "  --fresh        forget the saved progress and the report first\n"
    "  --quiet        keep no log file (the log's errors still go to standard error)\n"
    "  --verbose      the whole log on standard error too\n"
    "The log is kept in quillmarch.log beside the save file; standard error shows its errors.\n"
    "Exit status: 0 played and saved; 1 a level came to no outcome; 2 bad options; 3 the save\n"
    "cannot be written, nothing was played; 4 played, but some progress was not saved.\n";

// Accepts the text only if from_chars consumes all of it: "12x" stops at the x and yields nullopt,
// as do empty text, a leading space or plus sign, and a number outside T's range.
template <class T>
std::optional<T> Number(std::string_view text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    Kelm::Quillmarch::Content::RunOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // An option's value; the next option is not one (a file named so is given as ./--name).
        auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= argc || std::string_view(argv[i + 1]).starts_with("--"))
                return std::nullopt;
            return std::string_view(argv[++i]);
        };
        bool ok = true;
        if (arg == "--levels") {
            auto v = value();
            auto n = v ? Number<int>(*v) : std::nullopt;
            ok = n && *n >= 0 && *n <= 10000;
            if (ok)
                options.levels = *n;
        } else if (arg == "--seed") {
            auto v = value();
            auto n = v ? Number<int>(*v) : std::nullopt;
            ok = n.has_value();
            if (ok)
                options.seed = *n;
        } else if (arg == "--fps") {
            auto v = value();
            auto n = v ? Number<float>(*v) : std::nullopt;
            ok = n && *n >= 10 && *n <= 240;
            if (ok)
                options.frameRate = *n;
        } else if (arg == "--save") {
            auto v = value();
            ok = v && !v->empty();
            if (ok)
                options.saveFile = std::string(*v);
        } else if (arg == "--report") {
            auto v = value();
            ok = v && !v->empty();
            if (ok)
                options.reportFile = std::string(*v);
        } else if (arg == "--fresh") {
            options.fresh = true;
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else {
            ok = false;
        }
        if (!ok) {
            std::cerr << "quillmarch: bad argument near '" << arg << "'\n" << kUsage;
            return kExitBadOptions;
        }
    }
    if (options.quiet && options.verbose) {
        std::cerr << "quillmarch: --quiet and --verbose exclude each other\n" << kUsage;
        return kExitBadOptions;
    }
    return Kelm::Quillmarch::Content::RunGame(options, std::cout, std::cerr);
}
