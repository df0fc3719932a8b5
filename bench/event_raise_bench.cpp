// Raising a CustomEvent<int> against a plain loop over std::function of the same listeners, and
// adding and removing listeners. The listeners are plain objects, or engine objects (data
// assets), whose delegates also test that their object is alive before each call. Allocations
// are counted through the global operator new; the summary after the run gives the raise/plain
// ratio at each listener count, for both kinds of listener, from the separate runs and from runs
// that alternate the two in short blocks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "bench/allocation_counter.h"
#include "engine/core/data_asset.h"
#include "engine/core/delegate.h"
#include "engine/core/player_loop.h"
#include "framework/events/custom_event.h"

using bench::g_Allocations;

namespace {
using Kelm::Framework::GenericEventSystem::CustomEvent;

struct Sink {
    int total = 0;
    void Add(int value) { total += value; }
};

// The same listener as an engine object, made one by one as the engine makes its objects.
class SinkAsset : public engine::DataAsset {
  public:
    int total = 0;
    void Add(int value) { total += value; }
};

// count listeners of type S; plain sinks sit in one array, engine objects each in its own block.
template <class S>
class Sinks {
  public:
    explicit Sinks(size_t count) {
        if constexpr (std::is_same_v<S, Sink>) {
            m_Plain.resize(count);
            for (Sink& sink : m_Plain)
                m_Sinks.push_back(&sink);
        } else {
            engine::ResetEngine();
            for (size_t i = 0; i < count; ++i)
                m_Sinks.push_back(engine::DataAsset::Create<SinkAsset>("Sink"));
        }
    }
    ~Sinks() {
        if constexpr (!std::is_same_v<S, Sink>)
            engine::ResetEngine();
    }
    const std::vector<S*>& All() const { return m_Sinks; }

  private:
    std::vector<Sink> m_Plain;
    std::vector<S*> m_Sinks;
};

template <class S>
void BM_EventRaise(benchmark::State& state) {
    Sinks<S> sinks(static_cast<size_t>(state.range(0)));
    CustomEvent<int> event;
    for (S* sink : sinks.All())
        event.AddListener(engine::Bind<&S::Add>(sink));
    int value = 0;
    const size_t before = g_Allocations;
    for (auto _ : state) {
        event.Invoke(++value);
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_raise"] = benchmark::Counter(
        static_cast<double>(g_Allocations - before), benchmark::Counter::kAvgIterations);
}

template <class S>
void BM_PlainLoop(benchmark::State& state) {
    Sinks<S> sinks(static_cast<size_t>(state.range(0)));
    std::vector<std::function<void(int)>> listeners;
    for (S* sink : sinks.All())
        listeners.emplace_back([sink](int v) { sink->Add(v); });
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
}

// The raise and the plain loop over the same listeners in alternating blocks, microseconds apart,
// so that both meet the same machine: separate benchmark runs seconds apart swing by up to 2x on
// a shared machine, which hides a ratio near 1. Two figures come of it: the fastest block of each
// side (their quietest moments, which need not be the same moment), and the median of the pairs'
// ratios (each pair of blocks meets one machine, and a pair that straddles a change of speed is
// an outlier either way).
template <class S>
void BM_RaiseOverPlain(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    constexpr int kBlock = 500;  // raises (or plain walks) per timed block
    Sinks<S> sinks(static_cast<size_t>(state.range(0)));
    CustomEvent<int> event;
    std::vector<std::function<void(int)>> listeners;
    for (S* sink : sinks.All()) {
        event.AddListener(engine::Bind<&S::Add>(sink));
        listeners.emplace_back([sink](int v) { sink->Add(v); });
    }
    int value = 0;
    double raise = 0, plain = 0;
    std::vector<double> ratios;
    ratios.reserve(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) {
        const auto begin = Clock::now();
        for (int i = 0; i < kBlock; ++i) {
            event.Invoke(++value);
            benchmark::ClobberMemory();
        }
        const auto middle = Clock::now();
        for (int i = 0; i < kBlock; ++i) {
            ++value;
            for (const auto& listener : listeners)
                listener(value);
            benchmark::ClobberMemory();
        }
        const auto end = Clock::now();
        const double r = std::chrono::duration<double, std::nano>(middle - begin).count() / kBlock;
        const double p = std::chrono::duration<double, std::nano>(end - middle).count() / kBlock;
        raise = raise == 0 ? r : std::min(raise, r);
        plain = plain == 0 ? p : std::min(plain, p);
        if (p > 0)
            ratios.push_back(r / p);
    }
    state.counters["raise_ns"] = raise;
    state.counters["plain_ns"] = plain;
    state.counters["ratio"] = plain > 0 ? raise / plain : 0;
    double median = 0;
    if (!ratios.empty()) {
        const auto middle = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2);
        std::nth_element(ratios.begin(), middle, ratios.end());
        median = *middle;
    }
    state.counters["median_ratio"] = median;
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

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(4)->Arg(16)->Arg(64)->MinTime(0.05)->Repetitions(15);
    b->ComputeStatistics("min", Fastest)->ReportAggregatesOnly();
}

// Raise and plain loop of one kind run back to back, so that both see the same machine load.
BENCHMARK_TEMPLATE(BM_EventRaise, Sink)->Apply(Sizes);
BENCHMARK_TEMPLATE(BM_PlainLoop, Sink)->Apply(Sizes);
BENCHMARK_TEMPLATE(BM_EventRaise, SinkAsset)->Apply(Sizes);
BENCHMARK_TEMPLATE(BM_PlainLoop, SinkAsset)->Apply(Sizes);
BENCHMARK(BM_EventAddRemove)->Arg(1)->Arg(4)->Arg(16)->Arg(64);
BENCHMARK_TEMPLATE(BM_RaiseOverPlain, Sink)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Iterations(1200);
BENCHMARK_TEMPLATE(BM_RaiseOverPlain, SinkAsset)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Arg(64)
    ->Iterations(1200);

// Prints the usual table, then the raise/plain ratio of the fastest CPU times per listener
// count and kind of listener.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions, the fastest stands for the size; otherwise the single run.
            const bool fastest = run.run_type == Run::RT_Aggregate && run.aggregate_name == "min";
            if (!fastest && run.run_type != Run::RT_Iteration)
                continue;
            // "BM_EventRaise<Sink>": the measurement and the kind of listener.
            const std::string name = run.run_name.function_name;
            const size_t open = name.find('<');
            if (open == std::string::npos)
                continue;
            const std::string what = name.substr(0, open);
            const std::string kind = name.substr(open + 1, name.size() - open - 2);
            if (what == "BM_RaiseOverPlain") {
                auto ratio = run.counters.find("ratio");
                if (ratio != run.counters.end())
                    m_Paired[kind + "/" + run.run_name.args] = ratio->second.value;
                auto median = run.counters.find("median_ratio");
                if (median != run.counters.end())
                    m_Median[kind + "/" + run.run_name.args] = median->second.value;
                continue;
            }
            if (what != "BM_EventRaise" && what != "BM_PlainLoop")
                continue;
            const std::string key = kind + "/" + run.run_name.args;
            auto& table = what == "BM_EventRaise" ? m_Raise : m_Plain;
            if (fastest || !m_HasFastest[name + key])
                table[key] = run.GetAdjustedCPUTime();
            if (fastest)
                m_HasFastest[name + key] = true;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nraise / plain loop (target: at most 1.3 from 16 listeners on)\n");
        for (const char* kind : {"Sink", "SinkAsset"}) {
            std::printf("  %s listeners\n",
                        std::string(kind) == "Sink" ? "plain object" : "engine object");
            for (const char* size : {"1", "4", "16", "64"}) {
                const std::string key = std::string(kind) + "/" + size;
                auto raise = m_Raise.find(key);
                auto plain = m_Plain.find(key);
                if (raise == m_Raise.end() || plain == m_Plain.end() || plain->second <= 0)
                    continue;
                std::printf("    %3s listeners: %6.2f\n", size, raise->second / plain->second);
            }
        }
        std::printf(
            "\nthe same in alternating blocks (BM_RaiseOverPlain: both measured in the same "
            "moments): fastest blocks, median of the pairs\n");
        for (const char* kind : {"Sink", "SinkAsset"}) {
            std::printf("  %s listeners\n",
                        std::string(kind) == "Sink" ? "plain object" : "engine object");
            for (const char* size : {"1", "4", "16", "64"}) {
                const std::string key = std::string(kind) + "/" + size;
                auto paired = m_Paired.find(key);
                auto median = m_Median.find(key);
                if (paired != m_Paired.end() && median != m_Median.end())
                    std::printf("    %3s listeners: %6.2f %6.2f\n", size, paired->second,
                                median->second);
            }
        }
    }

  private:
    std::map<std::string, double> m_Raise;
    std::map<std::string, double> m_Plain;
    std::map<std::string, bool> m_HasFastest;
    std::map<std::string, double> m_Paired;
    std::map<std::string, double> m_Median;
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
