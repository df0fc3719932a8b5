// Sound mixing cost per frame: 32 looping sources mixed by the loopback device in frames of
// 1/60 s (800 stereo frames rendered per frame), against the same frame with the device mixing
// silence (the baseline, measured in the same run). The summary prints the ratio of the fastest
// times and the cost per source.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "bench/allocation_counter.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_source.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene_object.h"
#include "engine/core/static_state.h"

using bench::g_Allocations;

namespace {

void Fresh() {
    engine::StaticState::ResetAll();
    engine::ResetEngine();
    engine::Audio::Open(engine::AudioOutput::Loopback);
}

void BM_MixSources(benchmark::State& state) {
    Fresh();
    std::vector<float> samples(48000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] =
            0.1f * static_cast<float>(std::sin(2 * std::numbers::pi * 220.0 * i / 48000.0));
    engine::AudioClip* clip = engine::AudioClip::Create("Tone", std::move(samples), 1, 48000);
    for (int i = 0; i < state.range(0); ++i) {
        auto* source = engine::SceneObject::Create("Source")->AddComponent<engine::AudioSource>();
        source->m_Clip = clip;
        source->m_Loop = true;
        source->m_Pitch = 0.9f + 0.01f * static_cast<float>(i);  // resampled, as pitched sounds are
        source->Play();
    }
    engine::PlayerLoop::Step(1.0f / 60);
    const size_t before = g_Allocations;
    for (auto _ : state) {
        engine::PlayerLoop::Step(1.0f / 60);
        benchmark::DoNotOptimize(engine::Audio::LastMix().data());
    }
    state.counters["allocs_per_frame"] = benchmark::Counter(
        static_cast<double>(g_Allocations - before), benchmark::Counter::kAvgIterations);
    state.counters["level"] = engine::Audio::LastMixLevel();
    Fresh();
}

double Fastest(const std::vector<double>& v) {
    double best = v.empty() ? 0 : v.front();
    for (double x : v)
        best = std::min(best, x);
    return best;
}
BENCHMARK(BM_MixSources)
    ->Arg(0)
    ->Arg(32)
    ->MinTime(0.1)
    ->Repetitions(5)
    ->ComputeStatistics("min", Fastest)
    ->ReportAggregatesOnly()
    ->Unit(benchmark::kMicrosecond);

// Prints the usual table, then the 32-source frame over the silent frame.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min")
                m_Fastest[run.run_name.args] = run.GetAdjustedCPUTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double silent = m_Fastest["0"];
        const double mixed = m_Fastest["32"];
        if (silent > 0 && mixed > 0)
            std::printf("\n32 sources / silent mix: %.2f (%.2f us per source per frame)\n",
                        mixed / silent, (mixed - silent) / 32);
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
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
