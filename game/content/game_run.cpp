#include "game/content/game_run.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/analytics/report_clients.h"
#include "engine/core/delegate.h"
#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene_object.h"
#include "engine/core/static_state.h"
#include "engine/data/preferences.h"
#include "engine/input/input.h"
#include "engine/math/random.h"
#include "game/content/game_screens_content.h"
#include "game/level_run/analytics/verrit_game_analytics.h"

namespace Kelm::Quillmarch::Content {

namespace {

// The run's log: errors (and with `verbose` every entry) on the error stream, every entry in the
// log file once it is open. Entries before that wait, so that a run refused at the save leaves the
// log of the game that holds it alone; they are dropped if no file is kept.
class RunLog : public engine::LogSink {
  public:
    RunLog(std::ostream& errors, bool verbose) : m_Errors(errors), m_Verbose(verbose) {}
    ~RunLog() override { Close(); }
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    void Write(const engine::LogEntry& entry) override {
        std::string line = fmt::format("{}: {}", engine::LogLevelName(entry.level), entry.message);
        if (const engine::Object* context = entry.context.GetObject())
            line += " [" + context->ToString() + "]";
        line += '\n';
        if (m_Verbose || entry.level == engine::LogLevel::Error ||
            entry.level == engine::LogLevel::Exception)
            m_Errors << line << std::flush;
        if (m_File != nullptr)
            Append(line);
        else if (m_Waiting)
            m_Pending.push_back(std::move(line));
    }

    // Empties the file (or makes it) and writes the waiting entries to it; the reason when it
    // cannot be opened.
    std::optional<std::string> Open(const std::filesystem::path& path) {
        m_Path = path;
        m_File = std::fopen(path.c_str(), "w");
        if (m_File == nullptr) {
            const std::string reason = std::error_code(errno, std::generic_category()).message();
            Drop();
            return reason;
        }
        m_Waiting = false;
        for (const std::string& line : std::exchange(m_Pending, {}))
            Append(line);
        return std::nullopt;
    }
    // No file is kept.
    void Drop() {
        m_Waiting = false;
        m_Pending.clear();
    }
    // The file the log is kept in; absent when none is (or writing it failed).
    std::optional<std::filesystem::path> File() const {
        return m_File != nullptr ? std::optional(m_Path) : std::nullopt;
    }
    void Close() {
        if (m_File != nullptr)
            std::fclose(std::exchange(m_File, nullptr));
    }

  private:
    void Append(const std::string& line) {
        // Flushed per entry, so that the file holds what happened up to a crash.
        if (std::fputs(line.c_str(), m_File) >= 0 && std::fflush(m_File) == 0)
            return;
        const std::string reason = std::error_code(errno, std::generic_category()).message();
        Close();
        m_Errors << fmt::format(
                        "quillmarch: the log cannot be written to {} ({}); it stops here.\n",
                        m_Path.string(), reason)
                 << std::flush;
    }

    std::ostream& m_Errors;
    bool m_Verbose;
    bool m_Waiting = true;
    std::vector<std::string> m_Pending;
    std::filesystem::path m_Path;
    std::FILE* m_File = nullptr;
};

// The point is the element's centre, (0.5, 0.5) in its own normalized space; the world x and y
// serve directly as the tap position and z is dropped.
glm::vec2 ScreenPoint(const engine::Component* element) {
    const glm::vec3 world =
        engine::RectTransform::Of(element)->NormalizedToWorld(glm::vec2(0.5f, 0.5f));
    return {world.x, world.y};
}

// Accepts null, so references to elements that do not exist can be passed straight in and count as
// not visible.
bool Visible(const engine::Component* element) {
    return element != nullptr && element->GetSceneObject()->ActiveInHierarchy();
}

// Both tests matter: a panel may count itself as shown while a parent object is switched off.
bool Shown(const Framework::UI::UIPanel* panel) {
    return panel != nullptr && panel->IsShown() && panel->GetSceneObject()->ActiveInHierarchy();
}

// A price text as a person reads it: the leading digits.
std::optional<int> ReadPrice(std::string_view text) {
    long long value = 0;
    bool any = false;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        any = true;
        value = value * 10 + (c - '0');
        if (value > std::numeric_limits<int>::max())
            return std::nullopt;
    }
    return any ? std::optional<int>(static_cast<int>(value)) : std::nullopt;
}

// Looks at the screens each frame and taps what a player would. After a tap it waits a moment,
// as a person does, which also lets a tutorial stage show its pointer before anything is tapped.
class AutoPlayer {
  public:
    static constexpr float kPause = 1.0f;  // seconds of real time after each tap or screen change

    explicit AutoPlayer(GameContent& content) : m_Content(content) {}

    // Sends at most one tap per call. The screens are looked up anew each time rather than kept,
    // and the checks run in order: screen change, pause, tutorial pointer, then the screen's own
    // button.
    void Act(float frameSeconds) {
        const ScreensScene& screens = CurrentScreens();
        if (!screens.panels)
            return;
        const int screen = CurrentScreen(screens);
        // A new screen restarts the pause and allows one purchase again. The pause begins counting
        // down in this same call; at 60 frames per second it lasts about 60 calls.
        if (screen != m_Screen) {
            m_Screen = screen;
            m_Wait = kPause;
            m_Bought = false;
        }
        if (m_Wait > 0) {
            m_Wait -= frameSeconds;
            return;
        }
        // While the pointer is visible it goes before the screen's own buttons, so the tutorial is
        // followed before any other choice is made.
        if (Visible(screens.pointer.Get())) {
            Tap(screens.pointer.Get());
            return;
        }
        switch (screen) {
            case 0:
                Tap(screens.play.Get());
                break;
            case 1:
                // The rage button can be visible but greyed out; a tap is sent only once the grey
                // element is gone.
                if (Visible(screens.rage.Get()) && !Visible(screens.rageGray.Get()))
                    Tap(screens.rage.Get());
                break;
            case 2:
                OnWinScreen(screens);
                break;
            case 3:
                Leave(screens.retry.Get());
                break;
            default:
                break;
        }
    }

    // 0 start, 1 game play, 2 win, 3 lose; -1 while no level scene shows.
    static int Screen() { return CurrentScreen(CurrentScreens()); }

  private:
    // Returns the index of the first shown panel, so if two are shown at once the earlier in the
    // array wins. The array's order defines the screen numbers used in Act and in RunGame's loop;
    // reordering it breaks both.
    static int CurrentScreen(const ScreensScene& screens) {
        const std::array<const Framework::UI::UIPanel*, 4> panels = {
            screens.startPanel.Get(), screens.gamePlayPanel.Get(), screens.winPanel.Get(),
            screens.losePanel.Get()};
        for (size_t i = 0; i < panels.size(); ++i)
            if (Shown(panels[i]))
                return static_cast<int>(i);
        return -1;
    }

    void OnWinScreen(const ScreensScene& screens) {
        if (!m_Bought) {
            m_Bought = true;
            std::array<std::optional<std::string>, std::tuple_size_v<decltype(screens.buy)>>
                offered;
            for (size_t i = 0; i < offered.size(); ++i) {
                const engine::Text* text = screens.priceTexts[i].Get();
                if (text != nullptr && Visible(screens.buy[i].Get()))
                    offered[i] = text->GetText();
            }
            const int cheapest = CheapestAffordableUpgrade(offered, m_Content.coins->GetValue());
            if (cheapest >= 0) {
                Tap(screens.buy[static_cast<size_t>(cheapest)].Get());
                return;
            }
        }
        Leave(screens.next.Get());
    }

    // Tests visibility first, so a button that is missing or not yet displayed is simply tried
    // again on a later frame.
    void Leave(const engine::Component* button) {
        if (Visible(button))
            Tap(button);
    }

    // The tap goes through the input system at a position; no button handler is called directly.
    // Each tap restarts the pause, which keeps a button from being tapped on consecutive frames.
    void Tap(const engine::Component* element) {
        engine::Input::Tap(ScreenPoint(element));
        m_Wait = kPause;
    }

    GameContent& m_Content;
    // Starts at -2, a value CurrentScreen cannot return, so the first screen seen counts as a
    // change, even -1.
    int m_Screen = -2;
    float m_Wait = 0;
    bool m_Bought = false;
};

// Notes each level's outcome as it happens.
class LevelRecorder {
  public:
    explicit LevelRecorder(GameContent& content) : m_Content(content) {
        content.levelStart->AddEvent(engine::Bind<&LevelRecorder::Started>(this));
        content.levelSuccess->AddEvent(engine::Bind<&LevelRecorder::Won>(this));
        content.levelLose->AddEvent(engine::Bind<&LevelRecorder::Lost>(this));
    }
    ~LevelRecorder() {
        if (auto* e = m_Content.levelStart)
            e->RemoveEvent(engine::Bind<&LevelRecorder::Started>(this));
        if (auto* e = m_Content.levelSuccess)
            e->RemoveEvent(engine::Bind<&LevelRecorder::Won>(this));
        if (auto* e = m_Content.levelLose)
            e->RemoveEvent(engine::Bind<&LevelRecorder::Lost>(this));
    }

    struct Outcome {
        int level = 0;
        bool won = false;
        float seconds = 0;
    };
    const std::optional<Outcome>& Pending() const { return m_Outcome; }
    // Hands over the outcome and empties the slot in one step, so a level cannot be counted twice.
    std::optional<Outcome> Take() { return std::exchange(m_Outcome, std::nullopt); }
    bool Running() const { return m_Running; }
    float StartedAt() const { return m_StartedAt; }

  private:
    void Started() {
        m_Running = true;
        m_StartedAt = engine::Time::GameTime();
        // The number is kept from the start, so the outcome names the level that was played even
        // if the counter has moved on by then.
        m_Level = m_Content.infiniteLevels->InfiniteLevelNumber();
    }
    void Ended(bool won) {
        // Only the first ending after a start counts; a further success or lose event changes
        // nothing until the next start.
        if (!m_Running)
            return;
        m_Running = false;
        m_Outcome = Outcome{m_Level, won, engine::Time::GameTime() - m_StartedAt};
    }
    void Won() { Ended(true); }
    void Lost() { Ended(false); }

    GameContent& m_Content;
    std::optional<Outcome> m_Outcome;
    bool m_Running = false;
    float m_StartedAt = 0;
    int m_Level = 0;
};

std::string Upgrades(const GameContent& content) {
    return fmt::format("attack {} health {} ability {}", content.attackLevel->Level(),
                       content.healthLevel->Level(), content.abilityLevel->Level());
}

}  // namespace

std::filesystem::path DefaultSaveFile() {
    // Only absolute paths are accepted, so an unset, empty or relative variable falls through to
    // the next choice.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/')
        return std::filesystem::path(data) / "quillmarch" / "save.json";
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return std::filesystem::path(home) / ".local" / "share" / "quillmarch" / "save.json";
    return std::filesystem::path("quillmarch-save.json");
}

std::filesystem::path DefaultReportFile(const std::filesystem::path& saveFile) {
    // For a bare file name the parent path is empty, and the report lands in the working
    // directory.
    return saveFile.parent_path() / "analytics.jsonl";
}

std::filesystem::path DefaultLogFile(const std::filesystem::path& saveFile) {
    return saveFile.parent_path() / "quillmarch.log";
}

int CheapestAffordableUpgrade(std::span<const std::optional<std::string>> priceTexts, int coins) {
    int cheapest = -1;
    int cheapestPrice = 0;
    for (size_t i = 0; i < priceTexts.size(); ++i) {
        if (!priceTexts[i])
            continue;
        const std::optional<int> price = ReadPrice(*priceTexts[i]);
        if (price && *price <= coins && (cheapest < 0 || *price < cheapestPrice)) {
            cheapest = static_cast<int>(i);
            cheapestPrice = *price;
        }
    }
    return cheapest;
}

namespace {

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    const std::filesystem::path first = std::filesystem::weakly_canonical(a, error);
    const std::filesystem::path second = std::filesystem::weakly_canonical(b, error);
    return (first.empty() ? a : first) == (second.empty() ? b : second);
}

std::string Levels(const std::vector<int>& numbers) {
    if (numbers.size() == 1)
        return fmt::format("level {}", numbers.front());
    return fmt::format("levels {}-{}", numbers.front(), numbers.back());
}

// The levels and the summary, once the save is open for writing.
int Play(const RunOptions& options, const std::filesystem::path& save,
         const std::filesystem::path& report, RunLog& log, std::ostream& out) {
    engine::PreferencesStore& store = engine::Preferences::Store();
    engine::Random::InitState(options.seed);

    auto reportFile = std::make_shared<engine::ReportFile>(report);
    engine::ReportingServices::SetAnalytics(
        std::make_shared<engine::FileAnalyticsClient>(reportFile));
    engine::ReportingServices::SetAttribution(
        std::make_shared<engine::FileAttributionClient>(reportFile));

    GameContent& content = CreateGameWithScreens();
    {
        engine::SceneObject* object = engine::SceneObject::Create("Analytics");
        object->SetActive(false);
        auto* analytics = object->AddComponent<VerritGameAnalytics>();
        analytics->m_OnLevelStartEvent = content.levelStart;
        analytics->m_OnLevelSuccessEvent = content.levelSuccess;
        analytics->m_OnLevelLoseEvent = content.levelLose;
        analytics->m_InfiniteLevelList = content.infiniteLevels;
        object->SetActive(true);
    }

    const float frame = 1.0f / std::clamp(options.frameRate, 10.0f, 240.0f);
    std::vector<int> played;  // the level numbers, in the order played
    size_t saved = 0;         // of those, how many have their progress in the file
    int won = 0;
    int status = kExitSaved;
    // The player and the recorder hold the content's events: they end before the engine's reset.
    {
        AutoPlayer player(content);
        LevelRecorder recorder(content);
        content.levels->LoadCurrentLevel();

        const size_t levels = static_cast<size_t>(std::max(options.levels, 0));
        float idleSince = engine::Time::GameTime();
        while (played.size() < levels) {
            engine::PlayerLoop::Step(frame);
            player.Act(frame);
            if (recorder.Running())
                idleSince = engine::Time::GameTime();
            // A level's line is due once its outcome screen is left (by the next-level or retry
            // button, the player's own tap or the tutorial's).
            const int screen = AutoPlayer::Screen();
            if (recorder.Pending() && screen != 2 && screen != 3) {
                if (std::optional<LevelRecorder::Outcome> outcome = recorder.Take()) {
                    played.push_back(outcome->level);
                    won += outcome->won ? 1 : 0;
                    out << fmt::format("Level {}: {} in {:.1f} s, coins {}, upgrades {}\n",
                                       outcome->level, outcome->won ? "won" : "lost",
                                       outcome->seconds, content.coins->GetValue(),
                                       Upgrades(content));
                }
            }
            // The frame's changes reach the file at its end; a store still dirty after it holds
            // changes the file does not.
            if (!store.IsDirty())
                saved = played.size();
            const float stuck =
                engine::Time::GameTime() - (recorder.Running() ? recorder.StartedAt() : idleSince);
            if (stuck > options.levelTimeLimit) {
                out << fmt::format("Level {}: no outcome after {:.0f} s; the run stops\n",
                                   content.infiniteLevels->InfiniteLevelNumber(), stuck);
                status = kExitStuck;
                break;
            }
        }
    }
    // Whatever is still pending reaches the file now, and the summary says whether it did.
    const bool savedAll = !store.IsDirty() || store.Save();
    if (savedAll)
        saved = played.size();
    out << fmt::format("Played {} level{}: {} won, {} lost; coins {}; upgrades {}; next level {}\n",
                       played.size(), played.size() == 1 ? "" : "s", won, played.size() - won,
                       content.coins->GetValue(), Upgrades(content),
                       content.infiniteLevels->InfiniteLevelNumber());
    const std::string logPlace =
        log.File() ? fmt::format("; log in {}", log.File()->string()) : std::string();
    if (savedAll) {
        out << fmt::format("Saved to {}; {} analytics reports in {}{}\n", save.string(),
                           reportFile->Written(), report.string(), logPlace);
    } else {
        const std::vector<int> lost(played.begin() + static_cast<std::ptrdiff_t>(saved),
                                    played.end());
        out << fmt::format(
            "Not saved to {}: {} ({}); {} analytics reports in {}{}\n", save.string(),
            lost.empty() ? std::string("the latest changes") : "the progress of " + Levels(lost),
            store.LastSaveProblem(), reportFile->Written(), report.string(), logPlace);
        status = kExitNotSaved;
    }
    engine::ReportingServices::SetAnalytics(nullptr);
    engine::ReportingServices::SetAttribution(nullptr);
    return status;
}

// Opens the save for writing, refusing a run whose progress could not be kept; then plays.
int OpenAndPlay(const RunOptions& options, RunLog& log, std::ostream& out, std::ostream& errors) {
    const std::filesystem::path save =
        options.saveFile.empty() ? DefaultSaveFile() : options.saveFile;
    const std::filesystem::path report =
        options.reportFile.empty() ? DefaultReportFile(save) : options.reportFile;
    const std::filesystem::path logFile = DefaultLogFile(save);
    // The report is appended to and the log emptied: either on the save or its backup would
    // destroy progress.
    for (const std::filesystem::path& other : {report, logFile}) {
        for (const std::filesystem::path& kept :
             {save, std::filesystem::path(save.string() + ".bak")}) {
            if (SameFile(other, kept)) {
                errors << fmt::format(
                    "quillmarch: {} would be written over the save {}; choose another file.\n",
                    other.string(), kept.string());
                return kExitBadOptions;
            }
        }
    }
    if (!options.quiet && SameFile(report, logFile)) {
        errors << fmt::format(
            "quillmarch: the report {} would be written over the log; choose another file.\n",
            report.string());
        return kExitBadOptions;
    }

    std::error_code error;
    if (save.has_parent_path())
        std::filesystem::create_directories(save.parent_path(), error);
    engine::Preferences::Open(save);
    engine::PreferencesStore& store = engine::Preferences::Store();
    if (store.IsReadOnly() || store.IsSaveBlocked()) {
        log.Drop();
        errors << fmt::format("quillmarch: cannot save to {}: {}; nothing was played.\n",
                              save.string(),
                              store.OpenProblem().empty() ? std::string("it cannot be written")
                                                          : store.OpenProblem());
        return kExitCannotSave;
    }
    // The save is ours from here on: so are the log and the report beside it.
    if (options.quiet) {
        log.Drop();
    } else if (std::optional<std::string> problem = log.Open(logFile)) {
        errors << fmt::format(
            "quillmarch: the log cannot be kept in {} ({}); only its errors are "
            "shown.\n",
            logFile.string(), *problem);
    }
    if (options.fresh)
        store.DeleteAll();
    // A first save shows whether progress can be kept at all (a read-only folder, a full disk)
    // before anything is played. With --fresh it makes the old progress the backup generation,
    // which a second one forgets too.
    if (!store.Save() || (options.fresh && !store.Save())) {
        errors << fmt::format("quillmarch: cannot save to {}: {}; nothing was played.\n",
                              save.string(), store.LastSaveProblem());
        return kExitCannotSave;
    }
    if (options.fresh) {
        std::filesystem::remove(report, error);
        if (error)
            engine::Log::Warning(fmt::format("The report {} cannot be removed ({}).",
                                             report.string(), error.message()));
    }
    return Play(options, save, report, log, out);
}

}  // namespace

int RunGame(const RunOptions& options, std::ostream& out, std::ostream& errors) {
    engine::StaticState::ResetAll();
    engine::ResetEngine();
    RunLog log(errors, options.verbose);
    engine::LogSink* previousSink = engine::Log::SetSink(&log);
    if (options.saveFiles)
        engine::Preferences::Store() = engine::PreferencesStore(options.saveFiles);

    const int status = OpenAndPlay(options, log, out, errors);

    engine::ResetEngine();
    engine::StaticState::ResetAll();
    engine::Log::SetSink(previousSink);
    return status;
}

}  // namespace Kelm::Quillmarch::Content
