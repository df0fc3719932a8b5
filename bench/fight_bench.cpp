// Frames of a whole fight of N against N in the headless loop (every piece wired as in play:
// navigation agents, physics bodies, animators with impact events, melee hits and pushes, the
// combat controller's pairing). Fighters are made too tough to fall, so every measured frame is
// a frame of fighting. Counters: frames per second, the cost of one frame, and that cost over
// the first size's, plain and per fighter-opponent pair (the pairing searches every opponent for
// every member, so the pair-normalised ratio stays near 1 while it dominates).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "engine/log.h"
#include "engine/player_loop.h"
#include "engine/scene_object.h"
#include "tests/game/characters/fight_fixture.h"

namespace {

using namespace fight_fixture;

constexpr float kFrame = 1.0f / 30.0f;
constexpr int kPerRow = 10;
constexpr float kSpacing = 1.5f;

// The first measured size's cost of one frame, in seconds, and its number of pairs.
double g_BaseFrameCost = 0;
double g_BasePairs = 0;

void BM_FightFrame(benchmark::State& state) {
    const int perSide = static_cast<int>(state.range(0));
    engine::ResetEngine();
    engine::CapturingLogSink log;
    {
        const int rows = (perSide + kPerRow - 1) / kPerRow;
        FightWorld world(2 * (4 + rows * kSpacing) + 10);
        const FighterSetup setup{.health = 1e9f, .power = 1};
        for (int i = 0; i < perSide; ++i) {
            const float z = (i % kPerRow - (kPerRow - 1) / 2.0f) * kSpacing;
            const float x = 3 + (i / kPerRow) * kSpacing;
            world.AddFighter("Player" + std::to_string(i), Side::Player, {-x, 0, z}, setup);
            world.AddFighter("Enemy" + std::to_string(i), Side::Enemy, {x, 0, z}, setup);
        }
        world.StartFight(kFrame);
        // Let both sides close in, so the measured frames are frames of the melee.
        for (int i = 0; i < 90; ++i)
            engine::PlayerLoop::Step(kFrame);

        auto begin = std::chrono::steady_clock::now();
        for (auto _ : state)
            engine::PlayerLoop::Step(kFrame);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();

        const double frameCost = seconds / static_cast<double>(state.iterations());
        const double pairs = static_cast<double>(perSide) * perSide;
        if (g_BaseFrameCost == 0) {
            g_BaseFrameCost = frameCost;
            g_BasePairs = pairs;
        }
        const double ratio = frameCost / g_BaseFrameCost;
        state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
        state.counters["frame_us"] = frameCost * 1e6;
        state.counters["cost_ratio"] = ratio;
        state.counters["cost_ratio_per_pair"] = ratio / (pairs / g_BasePairs);
        state.counters["fight_ended"] = world.controller->IsFightEnded() ? 1 : 0;
        state.counters["errors"] = 0;
        for (const auto& entry : log.Entries())
            if (entry.level == engine::LogLevel::Error ||
                entry.level == engine::LogLevel::Exception)
                state.counters["errors"] += 1;
    }
    engine::ResetEngine();
}
BENCHMARK(BM_FightFrame)->Arg(5)->Arg(20)->Arg(100)->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
