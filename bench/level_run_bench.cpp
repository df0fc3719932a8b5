// A whole level of the shared content in the headless loop at 60 frames per second, from its
// start until the boss is beaten, reported as a multiple of real time (played seconds over the
// seconds of one core spent on them) next to the target multiple, with the frame cost split
// into fight frames, navigation rebuilds (chunk placement included) and the rest; and 200 levels
// played in a row in one process (each win loads the next level's scene), reporting the growth of
// the live heap, which must stay flat: pools, wiring hooks and listeners must not pile up from
// level to level.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "engine/core/delegate.h"
#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene.h"
#include "engine/core/static_state.h"
#include "game/content/level_content.h"

namespace {

using namespace Kelm::Quillmarch::Content;
// The cost of a level on this core (CPU time of this thread), so that a busy machine does not
// count the time other programs took. Reading it is a system call of about a microsecond, a few
// percent of a frame: it is read once around each level, and the split of the cost into kinds of
// frames comes from the steady clock (tens of nanoseconds a reading).
struct Clock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<Clock, duration>;
    static time_point now() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return time_point(duration(static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec));
    }
};

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kLevelLimit = 60 * 60 * 10;
// The multiple of real time a level must reach on one core.
constexpr double kTargetMultiple = 500;

// Counts only; keeps nothing, so a long run does not grow the log.
class CountingSink : public engine::LogSink {
  public:
    CountingSink() : m_Previous(engine::Log::SetSink(this)) {}
    ~CountingSink() override { engine::Log::SetSink(m_Previous); }
    void Write(const engine::LogEntry& entry) override {
        if (entry.level == engine::LogLevel::Error || entry.level == engine::LogLevel::Exception)
            ++errors;
    }
    int errors = 0;

  private:
    engine::LogSink* m_Previous;
};

struct Outcome {
    int won = 0;
    int lost = 0;
    int rebuilds = 0;
    void Won() { ++won; }
    void Lost() { ++lost; }
    void Rebuilt() { ++rebuilds; }
};

void Fresh() {
    engine::StaticState::ResetAll();
    engine::ResetEngine();
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void BM_LevelToBoss(benchmark::State& state) {
    using Split = std::chrono::steady_clock;
    CountingSink log;
    // `total` is processor time; the others are steady-clock time, whose sum is `split`.
    double total = 0, split = 0, fight = 0, rebuildFrames = 0, other = 0;
    int frames = 0, otherFrames = 0, rebuilds = 0, rebuildFrameCount = 0, levels = 0, won = 0;
    for (auto _ : state) {
        Fresh();
        Outcome outcome;
        LevelOptions options;
        options.advanceOnWin = false;  // one level: the win loads no next scene
        GameContent& content = CreateGameContent(options);
        const auto begin = Clock::now();
        const auto splitBegin = Split::now();
        content.levelSuccess->AddEvent(engine::Bind<&Outcome::Won>(&outcome));
        content.levelLose->AddEvent(engine::Bind<&Outcome::Lost>(&outcome));
        engine::SceneManager::LoadScene("Level 1");
        engine::PlayerLoop::Step(kFrame);
        const LevelScene scene = CurrentLevelScene();
        scene.detector->OnGenerate.AddListener(engine::Bind<&Outcome::Rebuilt>(&outcome));
        scene.detector->OnInitialGenerate.AddListener(engine::Bind<&Outcome::Rebuilt>(&outcome));
        split += Seconds(Split::now() - splitBegin);
        int levelFrames = 0;
        while (outcome.won + outcome.lost == 0 && levelFrames < kLevelLimit) {
            const int before = outcome.rebuilds;
            const bool fighting = scene.controller->IsFightStarted();
            const auto start = Split::now();
            engine::PlayerLoop::Step(kFrame);
            const double cost = Seconds(Split::now() - start);
            split += cost;
            if (outcome.rebuilds != before) {
                rebuildFrames += cost;
                ++rebuildFrameCount;
            } else if (fighting || scene.controller->IsFightStarted()) {
                fight += cost;
            } else {
                other += cost;
                ++otherFrames;
            }
            ++levelFrames;
        }
        total += Seconds(Clock::now() - begin);
        frames += levelFrames;
        rebuilds += outcome.rebuilds;
        won += outcome.won;
        ++levels;
    }
    const double played = frames * static_cast<double>(kFrame);
    // A rebuild frame is a walking frame plus the chunk placement and the rebuild: what it costs
    // beyond an ordinary walking frame is the navigation's.
    const double walkingFrame = otherFrames > 0 ? other / otherFrames : 0;
    const double navigation = rebuildFrames - walkingFrame * rebuildFrameCount;
    const double share = split > 0 ? 1 / split : 0;
    state.counters["levels_won"] = won;
    state.counters["frames_per_level"] = static_cast<double>(frames) / levels;
    state.counters["realtime_multiple"] = played / total;
    state.counters["target_multiple"] = kTargetMultiple;
    state.counters["of_target"] = played / total / kTargetMultiple;
    state.counters["frame_us"] = total / frames * 1e6;
    state.counters["fight_share"] = fight * share;
    state.counters["navigation_share"] = navigation * share;
    state.counters["rest_share"] = (split - fight - navigation) * share;
    state.counters["rebuilds_per_level"] = static_cast<double>(rebuilds) / levels;
    // The navigation's share of the processor time, per rebuild.
    state.counters["rebuild_ms"] = rebuilds > 0 ? navigation * share * total / rebuilds * 1e3 : 0;
    state.counters["errors"] = log.errors;
    Fresh();
}
BENCHMARK(BM_LevelToBoss)->Iterations(3)->Unit(benchmark::kMillisecond);

size_t LiveHeap() {
    return mallinfo2().uordblks;
}

// Two hundred levels in a row: each win loads the next level's scene (the level list cycles).
void BM_TwoHundredLevels(benchmark::State& state) {
    CountingSink log;
    for (auto _ : state) {
        Fresh();
        Outcome outcome;
        // Enemies grow with the level number and nobody buys upgrades here, so the player is
        // made strong enough for two hundred levels; what is measured is what stays behind.
        LevelOptions options;
        options.applyUpgradeLevels = false;
        options.player.health = 1e7f;
        options.player.power = 1e5f;
        GameContent& content = CreateGameContent(options);
        content.levelSuccess->AddEvent(engine::Bind<&Outcome::Won>(&outcome));
        content.levelLose->AddEvent(engine::Bind<&Outcome::Lost>(&outcome));
        engine::SceneManager::LoadScene("Level 1");
        engine::PlayerLoop::Step(kFrame);
        size_t heapAt10 = 0, heapAt200 = 0;
        const int levels = static_cast<int>(state.range(0));
        int frames = 0;
        while (outcome.won < levels && outcome.lost == 0 && frames < kLevelLimit * levels) {
            const int before = outcome.won;
            engine::PlayerLoop::Step(kFrame);
            ++frames;
            if (outcome.won != before) {
                // The next scene loads at the end of the following frame.
                engine::PlayerLoop::Step(kFrame);
                engine::PlayerLoop::Step(kFrame);
                frames += 2;
                malloc_trim(0);
                if (outcome.won == 10)
                    heapAt10 = LiveHeap();
                if (outcome.won == levels)
                    heapAt200 = LiveHeap();
            }
        }
        state.counters["levels_won"] = outcome.won;
        state.counters["levels_lost"] = outcome.lost;
        state.counters["heap_after_10_kb"] = static_cast<double>(heapAt10) / 1024;
        state.counters["heap_after_last_kb"] = static_cast<double>(heapAt200) / 1024;
        state.counters["growth_per_level_kb"] =
            (static_cast<double>(heapAt200) - static_cast<double>(heapAt10)) / 1024 / (levels - 10);
        state.counters["errors"] = log.errors;
    }
    Fresh();
}
BENCHMARK(BM_TwoHundredLevels)->Arg(200)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
