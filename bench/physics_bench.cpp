// One physics step of a room: N kinematic walkers moved by their transforms over a static floor
// with a trigger zone and N dynamic props, notices included; and the melee area query (a sphere
// overlap into a bounded buffer) over the same room in three forms: at the centre of the crowd
// (its hits grow with the crowd: 2 colliders at 10 walkers, about 20 at 200), around the first
// walker (the same 4 hits at every size: the cost of the world's size alone), and around the
// first walker after another walker moved (the query then brings the world up to date first).
// Each family prints its cost over the cost at 10 walkers, measured in the same run
// (cost_ratio; target for the query around the first walker: at most 2 at 200 walkers). Fixed
// iteration counts: each size runs once, so the first run of a family is its baseline.
#include <benchmark/benchmark.h>

#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "engine/core/player_loop.h"
#include "engine/core/scene_object.h"
#include "engine/core/static_state.h"
#include "engine/physics/physics.h"

namespace {

using namespace engine;

std::vector<SceneObject*> BuildRoom(int count) {
    StaticState::ResetAll();
    std::vector<SceneObject*> walkers;
    SceneObject* floor = SceneObject::Create("Floor");
    floor->GetTransform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({100, 1, 100});
    SceneObject* zone = SceneObject::Create("Zone");
    auto* box = zone->AddComponent<BoxCollider>();
    box->SetSize({20, 4, 20});
    box->SetIsTrigger(true);
    for (int i = 0; i < count; ++i) {
        float x = static_cast<float>(i % 10) * 2.0f - 10.0f;
        float z = static_cast<float>(i / 10) * 2.0f - 10.0f;
        SceneObject* walker = SceneObject::Create("Walker");
        walker->GetTransform()->SetPosition({x, 1, z});
        walker->AddComponent<CapsuleCollider>();
        walker->AddComponent<Rigidbody>()->SetIsKinematic(true);
        walkers.push_back(walker);
        SceneObject* prop = SceneObject::Create("Prop");
        prop->GetTransform()->SetPosition({x + 1, 0.5f, z});
        prop->AddComponent<BoxCollider>();
        prop->AddComponent<Rigidbody>();
    }
    return walkers;
}

double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The cost per iteration at the first size of each family, in seconds.
std::map<std::string, double> g_Base;

template <class F>
void Measure(benchmark::State& state, const std::string& family, F&& iteration) {
    const double begin = ThreadSeconds();
    for (auto _ : state)
        iteration();
    const double cost = (ThreadSeconds() - begin) / static_cast<double>(state.iterations());
    double& base = g_Base[family];
    if (base == 0)
        base = cost;
    state.counters["cost_ns"] = cost * 1e9;
    state.counters["cost_ratio"] = cost / base;
}

void BM_PhysicsStep(benchmark::State& state) {
    BuildRoom(static_cast<int>(state.range(0)));
    PlayerLoop::Step(Time::FixedDeltaTime());
    Measure(state, "step", [] { PlayerLoop::Step(Time::FixedDeltaTime()); });
    StaticState::ResetAll();
}
BENCHMARK(BM_PhysicsStep)->Arg(10)->Arg(50)->Arg(200)->Iterations(300);

void BM_OverlapSphereNonAlloc(benchmark::State& state) {
    BuildRoom(static_cast<int>(state.range(0)));
    PlayerLoop::Step(Time::FixedDeltaTime());
    std::vector<Collider*> buffer(20);
    int found = 0;
    Measure(state, "crowd centre", [&] {
        found = Physics::OverlapSphereNonAlloc({0, 1, 0}, 3, buffer);
        benchmark::DoNotOptimize(found);
    });
    state.counters["hits"] = found;
    StaticState::ResetAll();
}
BENCHMARK(BM_OverlapSphereNonAlloc)->Arg(10)->Arg(50)->Arg(200)->Iterations(300000);

void BM_OverlapSphereFixedHits(benchmark::State& state) {
    BuildRoom(static_cast<int>(state.range(0)));
    PlayerLoop::Step(Time::FixedDeltaTime());
    std::vector<Collider*> buffer(20);
    int found = 0;
    Measure(state, "first walker", [&] {
        found = Physics::OverlapSphereNonAlloc({-10, 1, -10}, 1.2f, buffer);
        benchmark::DoNotOptimize(found);
    });
    state.counters["hits"] = found;
    StaticState::ResetAll();
}
BENCHMARK(BM_OverlapSphereFixedHits)->Arg(10)->Arg(50)->Arg(200)->Iterations(300000);

void BM_OverlapSphereAfterMove(benchmark::State& state) {
    std::vector<SceneObject*> walkers = BuildRoom(static_cast<int>(state.range(0)));
    PlayerLoop::Step(Time::FixedDeltaTime());
    std::vector<Collider*> buffer(20);
    Transform* moved = walkers.back()->GetTransform();
    const glm::vec3 home = moved->Position();
    int found = 0;
    bool away = false;
    Measure(state, "after a move", [&] {
        away = !away;
        moved->SetPosition(home + glm::vec3(0, 0, away ? 0.1f : 0.0f));
        found = Physics::OverlapSphereNonAlloc({-10, 1, -10}, 1.2f, buffer);
        benchmark::DoNotOptimize(found);
    });
    state.counters["hits"] = found;
    StaticState::ResetAll();
}
BENCHMARK(BM_OverlapSphereAfterMove)->Arg(10)->Arg(50)->Arg(200)->Iterations(20000);

}  // namespace

BENCHMARK_MAIN();
