// One physics step of a room: N kinematic walkers moved by their transforms over a static floor
// with a trigger zone and N dynamic props, notices included; and the melee area query
// (a sphere overlap into a bounded buffer) over the same crowd.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/player_loop.h"
#include "engine/core/scene_object.h"
#include "engine/core/static_state.h"
#include "engine/physics/physics.h"

namespace {

using namespace engine;

void BuildRoom(int count) {
    StaticState::ResetAll();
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
        SceneObject* prop = SceneObject::Create("Prop");
        prop->GetTransform()->SetPosition({x + 1, 0.5f, z});
        prop->AddComponent<BoxCollider>();
        prop->AddComponent<Rigidbody>();
    }
}

void BM_PhysicsStep(benchmark::State& state) {
    BuildRoom(static_cast<int>(state.range(0)));
    PlayerLoop::Step(Time::FixedDeltaTime());
    for (auto _ : state)
        PlayerLoop::Step(Time::FixedDeltaTime());
    StaticState::ResetAll();
}
BENCHMARK(BM_PhysicsStep)->Arg(10)->Arg(50)->Arg(200);

void BM_OverlapSphereNonAlloc(benchmark::State& state) {
    BuildRoom(static_cast<int>(state.range(0)));
    PlayerLoop::Step(Time::FixedDeltaTime());
    std::vector<Collider*> buffer(20);
    for (auto _ : state)
        benchmark::DoNotOptimize(Physics::OverlapSphereNonAlloc({0, 1, 0}, 3, buffer));
    StaticState::ResetAll();
}
BENCHMARK(BM_OverlapSphereNonAlloc)->Arg(10)->Arg(50)->Arg(200);

}  // namespace

BENCHMARK_MAIN();
