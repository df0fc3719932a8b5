// Path tween cost per frame: 1000 looping path tweens of four waypoints (linear and smooth)
// against 1000 looping transform moves (the baseline, measured in the same run). The summary
// prints each ratio of the fastest times.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/allocation_counter.h"
#include "engine/animation/path_tween.h"
#include "engine/animation/tween.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene_object.h"
#include "engine/core/static_state.h"
#include "engine/core/transform.h"

using bench::g_Allocations;

namespace {

// Tweens looped with -1 don't end by themselves, so each benchmark calls this before it builds its
// world and again after measuring, which keeps its movers out of the next one's frames.
void Fresh() {
    engine::StaticState::ResetAll();
    engine::ResetEngine();
}

void Measure(benchmark::State& state) {
    engine::PlayerLoop::Step(1.0f / 60);
    // Read after the first step, so what that step allocates stays out of the count.
    // kAvgIterations then divides the difference by the iterations: 600 allocations over 300
    // frames show as 2.
    const size_t before = g_Allocations;
    for (auto _ : state)
        engine::PlayerLoop::Step(1.0f / 60);
    state.counters["allocs_per_frame"] = benchmark::Counter(
        static_cast<double>(g_Allocations - before), benchmark::Counter::kAvgIterations);
    state.counters["tweens"] = engine::Tween::Count();
}

engine::Transform* Mover(int i) {
    engine::Transform* transform = engine::SceneObject::Create("Mover")->GetTransform();
    transform->SetPosition({static_cast<float>(i), 0, 0});
    return transform;
}

void BM_Moves(benchmark::State& state) {
    Fresh();
    for (int i = 0; i < 1000; ++i)
        engine::Tween::Move(Mover(i), {0, 5, 5}, 2.0f).SetLoops(-1, engine::LoopType::Yoyo);
    Measure(state);
    Fresh();
}

void BM_PathTweens(benchmark::State& state) {
    Fresh();
    // The argument is the enum value itself, and it also becomes the run's name: "BM_PathTweens/0"
    // or "BM_PathTweens/1".
    const auto type = static_cast<engine::PathType>(state.range(0));
    for (int i = 0; i < 1000; ++i) {
        const float x = static_cast<float>(i);
        // Mover 3 starts at (3, 0, 0) and gets the waypoints (3, 2, 0), (5, 2, 3), (5, 0, 6) and
        // (3, 0, 9).
        engine::PathTween::Make(Mover(i), {{x, 2, 0}, {x + 2, 2, 3}, {x + 2, 0, 6}, {x, 0, 9}},
                                2.0f, type)
            .SetLoops(-1, engine::LoopType::Yoyo);
    }
    Measure(state);
    Fresh();
}

double Fastest(const std::vector<double>& v) {
    // min_element returns end() for an empty vector, which must not be dereferenced.
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

BENCHMARK(BM_Moves)->Repetitions(5)->ComputeStatistics("min", Fastest)->ReportAggregatesOnly();
BENCHMARK(BM_PathTweens)
    ->Arg(static_cast<int>(engine::PathType::Linear))
    ->Arg(static_cast<int>(engine::PathType::CatmullRom))
    ->Repetitions(5)
    ->ComputeStatistics("min", Fastest)
    ->ReportAggregatesOnly();

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // The name must match the "min" statistic registered above. A benchmark without
            // arguments keeps the slash, hence the key "BM_Moves/".
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min")
                m_Fastest[run.run_name.function_name + "/" + run.run_name.args] =
                    run.GetAdjustedCPUTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        // operator[] yields 0 for a missing key, so a filter that leaves out the baseline ends
        // here without a summary or a division by zero. If just a path run is missing, its ratio
        // prints as 0.00.
        const double base = m_Fastest["BM_Moves/"];
        if (!(base > 0))
            return;
        std::printf("\n1000 path tweens / 1000 moves: linear %.2f, smooth %.2f\n",
                    m_Fastest["BM_PathTweens/0"] / base, m_Fastest["BM_PathTweens/1"] / base);
    }

  private:
    std::map<std::string, double> m_Fastest;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    // Passing the reporter here is what gets its ReportRuns and Finalize called, which is why this
    // program has its own main.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
