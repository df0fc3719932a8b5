// Tween costs per frame: 1000 live value tweens, 1000 live transform moves and 100 looping
// sequences of ten tweens, each in an otherwise empty world. Every tween loops without end, so
// the frames measured are the steady state; allocations are counted through the global operator
// new; a steady frame should allocate nothing.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

#include "bench/allocation_counter.h"
#include "engine/animation/tween.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene_object.h"
#include "engine/core/static_state.h"
#include "engine/core/transform.h"

using bench::g_Allocations;

namespace {

using engine::LoopType;
using engine::Tween;

struct Sink {
    float total = 0;
    void Add(float value) { total += value; }
};

// An empty world whose frame runs the tween system (added with the first tween ever made).
void Fresh() {
    engine::StaticState::ResetAll();
    engine::ResetEngine();
    Tween::To(0, 1, 1, nullptr).Kill();
}

// Runs frames of 1/60 s and reports the allocations per frame.
void Measure(benchmark::State& state) {
    engine::PlayerLoop::Step(1.0f / 60);  // the tweens start: their first update is not measured
    const size_t before = g_Allocations;
    for (auto _ : state) {
        engine::PlayerLoop::Step(1.0f / 60);
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_frame"] = benchmark::Counter(
        static_cast<double>(g_Allocations - before), benchmark::Counter::kAvgIterations);
    state.counters["tweens"] = Tween::Count();
}

void BM_ValueTweens(benchmark::State& state) {
    Fresh();
    std::vector<Sink> sinks(static_cast<size_t>(state.range(0)));
    for (size_t i = 0; i < sinks.size(); ++i)
        Tween::To(0, 1, 0.5f + 0.001f * static_cast<float>(i), engine::Bind<&Sink::Add>(&sinks[i]))
            .SetLoops(-1, LoopType::Yoyo);
    Measure(state);
    benchmark::DoNotOptimize(sinks.data());
    Fresh();
}

void BM_TransformMoves(benchmark::State& state) {
    Fresh();
    for (int i = 0; i < state.range(0); ++i) {
        engine::Transform* transform = engine::SceneObject::Create("Mover")->GetTransform();
        Tween::Move(transform, {1, 2, 3}, 0.75f).SetLoops(-1, LoopType::Yoyo);
    }
    Measure(state);
    Fresh();
}

void BM_Sequences(benchmark::State& state) {
    Fresh();
    std::vector<Sink> sinks(10 * static_cast<size_t>(state.range(0)));
    for (int i = 0; i < state.range(0); ++i) {
        engine::Sequence sequence = Tween::NewSequence();
        for (int j = 0; j < 10; ++j)
            sequence.Append(Tween::To(0, 1, 0.1f, engine::Bind<&Sink::Add>(&sinks[i * 10 + j])));
        sequence.SetLoops(-1);
    }
    Measure(state);
    benchmark::DoNotOptimize(sinks.data());
    Fresh();
}

BENCHMARK(BM_ValueTweens)->Arg(0)->Arg(1000);
BENCHMARK(BM_TransformMoves)->Arg(1000);
BENCHMARK(BM_Sequences)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
