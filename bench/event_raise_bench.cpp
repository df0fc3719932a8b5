// Raising a CustomEvent<int> against a plain loop over std::function of the same listeners, and
// adding and removing listeners. Allocations are counted through the global operator new; the
// summary after the run gives the raise/plain ratio at each listener count.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/allocation_counter.h"
#include "engine/core/delegate.h"
#include "framework/events/custom_event.h"

using bench::g_Allocations;

namespace {
using Kelm::Framework::GenericEventSystem::CustomEvent;

struct Sink {
    int total = 0;
    void Add(int value) { total += value; }
};

void BM_EventRaise(benchmark::State& state) {
    const auto count = static_cast<size_t>(state.range(0));
    std::vector<Sink> sinks(count);
    CustomEvent<int> event;
    for (Sink& sink : sinks)
        event.AddListener(engine::Bind<&Sink::Add>(&sink));
    int value = 0;
    const size_t before = g_Allocations;
    for (auto _ : state) {
        event.Invoke(++value);
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_raise"] = benchmark::Counter(
        static_cast<double>(g_Allocations - before), benchmark::Counter::kAvgIterations);
    benchmark::DoNotOptimize(sinks.data());
}

void BM_PlainLoop(benchmark::State& state) {
    const auto count = static_cast<size_t>(state.range(0));
    std::vector<Sink> sinks(count);
    std::vector<std::function<void(int)>> listeners;
    for (Sink& sink : sinks)
        listeners.emplace_back([s = &sink](int v) { s->Add(v); });
    int value = 0;
    const size_t before = g_Allocations;
    for (auto _ : state) {
        ++value;
        for (const auto& listener : listeners)
            listener(value);
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_raise"] = benchmark::Counter(
        static_cast<double>(g_Allocations - before), benchmark::Counter::kAvgIterations);
    benchmark::DoNotOptimize(sinks.data());
}

// Adds the listeners, then removes them oldest first (each removal searches from the newest).
void BM_EventAddRemove(benchmark::State& state) {
    const auto count = static_cast<size_t>(state.range(0));
    std::vector<Sink> sinks(count);
    CustomEvent<int> event;
    const size_t before = g_Allocations;
    for (auto _ : state) {
        for (Sink& sink : sinks)
            event.AddListener(engine::Bind<&Sink::Add>(&sink));
        for (Sink& sink : sinks)
            event.RemoveListener(engine::Bind<&Sink::Add>(&sink));
    }
    state.counters["allocs_per_listener"] =
        benchmark::Counter(static_cast<double>(g_Allocations - before) / static_cast<double>(count),
                           benchmark::Counter::kAvgIterations);
}

// On a shared machine single runs swing widely; the fastest of several short repetitions is the
// steadiest estimate of what a raise costs.
double Fastest(const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
}

BENCHMARK(BM_EventRaise)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Arg(64)
    ->MinTime(0.05)
    ->Repetitions(15)
    ->ComputeStatistics("min", Fastest)
    ->ReportAggregatesOnly();
BENCHMARK(BM_PlainLoop)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Arg(64)
    ->MinTime(0.05)
    ->Repetitions(15)
    ->ComputeStatistics("min", Fastest)
    ->ReportAggregatesOnly();
BENCHMARK(BM_EventAddRemove)->Arg(1)->Arg(4)->Arg(16)->Arg(64);

// Prints the usual table, then the raise/plain ratio of the fastest CPU times per listener
// count.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions, the fastest stands for the size; otherwise the single run.
            const bool fastest = run.run_type == Run::RT_Aggregate && run.aggregate_name == "min";
            if (!fastest && run.run_type != Run::RT_Iteration)
                continue;
            const std::string name = run.run_name.function_name;
            const std::string size = run.run_name.args;
            auto& table = name == "BM_EventRaise" ? m_Raise : m_Plain;
            if (name != "BM_EventRaise" && name != "BM_PlainLoop")
                continue;
            if (fastest || !m_HasFastest[name + size])
                table[size] = run.GetAdjustedCPUTime();
            if (fastest)
                m_HasFastest[name + size] = true;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nraise / plain loop (target: at most 1.5 from 16 listeners on)\n");
        for (const char* size : {"1", "4", "16", "64"}) {
            auto raise = m_Raise.find(size);
            auto plain = m_Plain.find(size);
            if (raise == m_Raise.end() || plain == m_Plain.end() || plain->second <= 0)
                continue;
            std::printf("  %3s listeners: %6.2f\n", size, raise->second / plain->second);
        }
    }

  private:
    std::map<std::string, double> m_Raise;
    std::map<std::string, double> m_Plain;
    std::map<std::string, bool> m_HasFastest;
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
