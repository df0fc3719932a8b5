/*
 * Plays levels without a person and reports how they went. RunGame sets up storage, reporting and
 * the game content, then steps the engine by a fixed frame; after each step AutoPlayer reads the
 * screens and may send a tap, while LevelRecorder turns level events into outcomes that the loop
 * prints and counts. The loop ends once enough outcomes are counted or when one takes too long.
 * The closing summary has to read the content before the final engine reset.
 */
#include "game/content/game_run.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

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
#include "framework/foundation/resources/storable_resource.h"
#include "game/content/game_screens_content.h"
#include "game/level_run/analytics/verrit_game_analytics.h"

namespace Kelm::Quillmarch::Content {

namespace {

// Keeps errors only (quiet runs).
class ErrorsOnlySink : public engine::LogSink {
  public:
    void Write(const engine::LogEntry& entry) override {
        if (entry.level == engine::LogLevel::Error || entry.level == engine::LogLevel::Exception)
            fmt::print(stderr, "{}: {}\n", engine::LogLevelName(entry.level), entry.message);
    }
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
std::optional<int> ReadNumber(const std::string& text) {
    // "250 coins" gives 250, while text that starts with anything but a digit, or is empty, gives
    // no number. The limit is checked after each digit, so value is at most 100000000 before the
    // next one and reaches 1000000009 at the most, which fits an int.
    int value = 0;
    bool any = false;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        any = true;
        value = value * 10 + (c - '0');
        if (value > 100000000)
            return std::nullopt;
    }
    return any ? std::optional<int>(value) : std::nullopt;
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
            // Set before the search, so each visit to the win screen gets one look at the prices,
            // whether or not something is bought. After a purchase the screen number stays 2, the
            // flag stays set, and the next call past the pause goes on to the next-level button.
            m_Bought = true;
            const int coins = m_Content.coins->GetValue();
            int cheapest = -1;
            int cheapestPrice = 0;
            for (size_t i = 0; i < screens.priceTexts.size(); ++i) {
                const engine::Text* text = screens.priceTexts[i].Get();
                // Prices and buy buttons are paired by index, so the two lists must be in the same
                // order. An offer whose button is hidden is passed over.
                if (text == nullptr || !Visible(screens.buy[i].Get()))
                    continue;
                const std::optional<int> price = ReadNumber(text->GetText());
                // With 50 coins and prices 40, 30 and 60, index 0 is taken first, index 1 replaces
                // it and index 2 costs too much. Equal prices keep the earlier one.
                if (price && *price <= coins && (cheapest < 0 || *price < cheapestPrice)) {
                    cheapest = static_cast<int>(i);
                    cheapestPrice = *price;
                }
            }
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

int RunGame(const RunOptions& options, std::ostream& out) {
    engine::StaticState::ResetAll();
    engine::ResetEngine();
    // The sink lives on this function's stack while the log holds a pointer to it, so the earlier
    // sink has to be put back before returning.
    ErrorsOnlySink quietSink;
    engine::LogSink* previousSink = options.quiet ? engine::Log::SetSink(&quietSink) : nullptr;

    const std::filesystem::path save =
        options.saveFile.empty() ? DefaultSaveFile() : options.saveFile;
    const std::filesystem::path report =
        options.reportFile.empty() ? DefaultReportFile(save) : options.reportFile;
    // Passing an error code keeps these file calls from throwing. Removing a file that does not
    // exist is not an error, so a fresh run also works the first time.
    std::error_code error;
    if (save.has_parent_path())
        std::filesystem::create_directories(save.parent_path(), error);
    if (options.fresh) {
        // The store's backup generation would bring the old progress back.
        std::filesystem::remove(save, error);
        std::filesystem::remove(save.string() + ".bak", error);
        std::filesystem::remove(report, error);
    }
    // Opened after the removal above, so a fresh run starts without the old file, and before the
    // content is created, so saved progress is available to it.
    engine::Preferences::Open(save);
    engine::Random::InitState(options.seed);

    // Both clients share this one report file, and the pointer kept here lets the summary read how
    // many reports were written.
    auto reportFile = std::make_shared<engine::ReportFile>(report);
    engine::ReportingServices::SetAnalytics(
        std::make_shared<engine::FileAnalyticsClient>(reportFile));
    engine::ReportingServices::SetAttribution(
        std::make_shared<engine::FileAttributionClient>(reportFile));

    GameContent& content = CreateGameWithScreens();
    {
        engine::SceneObject* object = engine::SceneObject::Create("Analytics");
        // Kept inactive while its fields are filled in, so the component has its events and level
        // list when it is switched on.
        object->SetActive(false);
        auto* analytics = object->AddComponent<VerritGameAnalytics>();
        analytics->m_OnLevelStartEvent = content.levelStart;
        analytics->m_OnLevelSuccessEvent = content.levelSuccess;
        analytics->m_OnLevelLoseEvent = content.levelLose;
        analytics->m_InfiniteLevelList = content.infiniteLevels;
        object->SetActive(true);
    }

    // The rate is held between 10 and 240: 60 gives steps of 1/60 s, while 0 is raised to 10 and
    // gives 0.1 s. This also rules out a division by zero.
    const float frame = 1.0f / std::clamp(options.frameRate, 10.0f, 240.0f);
    int played = 0;
    int won = 0;
    int exitCode = 0;
    // The player and the recorder hold the content's events: they end before the engine's reset.
    {
        AutoPlayer player(content);
        // Created before the first level is loaded, so that level's start event cannot be missed.
        LevelRecorder recorder(content);
        content.levels->LoadCurrentLevel();

        const int levels = std::max(options.levels, 0);
        float idleSince = engine::Time::GameTime();
        while (played < levels) {
            engine::PlayerLoop::Step(frame);
            player.Act(frame);
            // While a level runs, this follows the clock; once it ends, the value stands still and
            // marks when the idle time began.
            if (recorder.Running())
                idleSince = engine::Time::GameTime();
            // A level's line is due once its outcome screen is left (by the next-level or retry
            // button, the player's own tap or the tutorial's).
            const int screen = AutoPlayer::Screen();
            // Screens 2 and 3 are win and lose. Waiting until they are left lets the line include
            // the coins and upgrades after any purchase made there.
            if (recorder.Pending() && screen != 2 && screen != 3) {
                if (std::optional<LevelRecorder::Outcome> outcome = recorder.Take()) {
                    ++played;
                    won += outcome->won ? 1 : 0;
                    out << fmt::format("Level {}: {} in {:.1f} s, coins {}, upgrades {}\n",
                                       outcome->level, outcome->won ? "won" : "lost",
                                       outcome->seconds, content.coins->GetValue(),
                                       Upgrades(content));
                }
            }
            // Measures from the level's start while one runs, otherwise from when the last one
            // ended, so a run stuck between levels stops too. With a limit of 900, a level started
            // at 100 s is given up just after 1000 s.
            const float stuck =
                engine::Time::GameTime() - (recorder.Running() ? recorder.StartedAt() : idleSince);
            if (stuck > options.levelTimeLimit) {
                out << fmt::format("Level {}: no outcome after {:.0f} s; the run stops\n",
                                   content.infiniteLevels->InfiniteLevelNumber(), stuck);
                exitCode = 1;
                break;
            }
        }
    }
    // Whatever is still pending reaches the file.
    Framework::PrimaryResourceSystem::StorableResource::CommitPreferences();
    out << fmt::format("Played {} level{}: {} won, {} lost; coins {}; upgrades {}; next level {}\n",
                       played, played == 1 ? "" : "s", won, played - won, content.coins->GetValue(),
                       Upgrades(content), content.infiniteLevels->InfiniteLevelNumber());
    out << fmt::format("Saved to {}; {} analytics reports in {}\n", save.string(),
                       reportFile->Written(), report.string());

    // Detached so that this run's report file is not left in use by a later run in the same
    // process.
    engine::ReportingServices::SetAnalytics(nullptr);
    engine::ReportingServices::SetAttribution(nullptr);
    engine::ResetEngine();
    engine::StaticState::ResetAll();
    // Comes after the resets, so a quiet run also keeps their messages down to errors.
    if (options.quiet)
        engine::Log::SetSink(previousSink);
    return exitCode;
}

}  // namespace Kelm::Quillmarch::Content
