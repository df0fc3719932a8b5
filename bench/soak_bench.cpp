// A long run in one process: 2000 scene loads, and 2000 whole fights each ending with an engine
// reset, as a player's session of many levels does. Counter: the heap in use after the last cycle
// over the heap after the warm-up cycles (target 1: nothing grows with the number of loads), and
// the growth per cycle in bytes.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "game/content/fight_world.h"

namespace {

using namespace fight_demo;

constexpr int kCycles = 2000;
constexpr int kWarmUp = 100;
constexpr float kFrame = 1.0f / 30.0f;

double HeapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

void Report(benchmark::State& state, double warm, double last) {
    state.counters["heap_warm_KiB"] = warm / 1024;
    state.counters["heap_last_KiB"] = last / 1024;
    state.counters["growth_ratio"] = last / warm;
    state.counters["growth_bytes_per_cycle"] = (last - warm) / (kCycles - kWarmUp);
}

// A level scene of a few objects, loaded again and again.
void BM_SoakSceneLoads(benchmark::State& state) {
    engine::ResetEngine();
    engine::CapturingLogSink log;
    engine::SceneManager::RegisterScene("Level", [] {
        for (int i = 0; i < 20; ++i) {
            engine::SceneObject* root = engine::SceneObject::Create("Thing" + std::to_string(i));
            engine::SceneObject::Create("Child")->GetTransform()->SetParent(root->GetTransform());
        }
    });
    double warm = 0;
    double last = 0;
    for (auto _ : state) {
        for (int cycle = 1; cycle <= kCycles; ++cycle) {
            engine::SceneManager::LoadScene("Level");
            engine::PlayerLoop::Step(kFrame);
            engine::PlayerLoop::Step(kFrame);
            log.Clear();
            if (cycle == kWarmUp)
                warm = HeapInUse();
        }
        last = HeapInUse();
    }
    Report(state, warm, last);
    engine::ResetEngine();
}
BENCHMARK(BM_SoakSceneLoads)->Iterations(1)->Unit(benchmark::kMillisecond);

// A two-against-two fight to its end, then an engine reset.
void BM_SoakFights(benchmark::State& state) {
    engine::ResetEngine();
    engine::CapturingLogSink log;
    double warm = 0;
    double last = 0;
    for (auto _ : state) {
        for (int cycle = 1; cycle <= kCycles; ++cycle) {
            {
                FightWorld world(20);
                const FighterSetup setup{.health = 20, .power = 10};
                for (int i = 0; i < 2; ++i) {
                    world.AddFighter("Player" + std::to_string(i), Side::Player, {-2, 0, 1.5f * i},
                                     setup);
                    world.AddFighter("Enemy" + std::to_string(i), Side::Enemy, {2, 0, 1.5f * i},
                                     setup);
                }
                world.StartFight(kFrame);
                world.RunToEnd(kFrame, 900);
            }
            engine::ResetEngine();
            log.Clear();
            if (cycle == kWarmUp)
                warm = HeapInUse();
        }
        last = HeapInUse();
    }
    Report(state, warm, last);
}
BENCHMARK(BM_SoakFights)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
