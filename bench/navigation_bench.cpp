// Navigation costs: one frame of 50 agents walking between the rooms of a level; building the
// surface of a level of 10 rooms joined by bridges again with nothing changed (every tile reused;
// with and without agents to put back); and, on a line of chunks as the endless level lays them,
// the rebuild after the oldest chunk moved to the front as a ratio to building the same surface
// from nothing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene_object.h"
#include "engine/math/maths.h"
#include "engine/navigation/navigation.h"

namespace {

using engine::NavMeshAgent;
using engine::NavMeshSource;
using engine::NavMeshSurface;
using engine::SceneObject;

constexpr int kRooms = 10;
constexpr float kRoomPitch = 20.0f;  // room centres along x
constexpr float kRoomSize = 12.0f;

void Box(const std::string& name, glm::vec3 center, glm::vec2 sizeXZ) {
    SceneObject* object = SceneObject::Create(name);
    object->GetTransform()->SetPosition(glm::vec3(center.x, -0.25f, center.z));
    object->AddComponent<NavMeshSource>()->m_Size = glm::vec3(sizeXZ.x, 0.5f, sizeXZ.y);
}

// Ten rooms in a row, each joined to the next by a bridge 2 m wide; with a pillar in each room so
// that paths bend.
NavMeshSurface* Level() {
    for (int i = 0; i < kRooms; ++i) {
        const float x = i * kRoomPitch;
        Box("Room", {x, 0, 0}, {kRoomSize, kRoomSize});
        SceneObject* pillar = SceneObject::Create("Pillar");
        pillar->GetTransform()->SetPosition({x, 1.0f, 0});
        pillar->AddComponent<NavMeshSource>()->m_Size = {2, 2, 2};
        if (i + 1 < kRooms)
            Box("Bridge", {x + kRoomPitch / 2, 0, (i % 2) ? 3.0f : -3.0f},
                {kRoomPitch - kRoomSize + 2, 2});
    }
    return SceneObject::Create("Navigation")->AddComponent<NavMeshSurface>();
}

struct Lcg {
    unsigned state = 12345;
    float Next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
};

glm::vec3 RandomRoomPoint(Lcg& random, int room) {
    const float half = kRoomSize / 2 - 1.0f;
    float x = room * kRoomPitch + (random.Next() * 2 - 1) * half;
    float z = (random.Next() * 2 - 1) * half;
    if (std::abs(z) < 1.5f && std::abs(x - room * kRoomPitch) < 1.5f)
        z = 3.0f;  // not inside the pillar
    return {x, 0, z};
}

std::vector<NavMeshAgent*> Agents(int count, Lcg& random) {
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < count; ++i) {
        SceneObject* object = SceneObject::Create("Agent");
        object->GetTransform()->SetPosition(RandomRoomPoint(random, i % kRooms));
        agents.push_back(object->AddComponent<NavMeshAgent>());
    }
    return agents;
}

void BM_AgentsWalkingFrame(benchmark::State& state) {
    engine::ResetEngine();
    engine::CapturingLogSink log;
    Lcg random;
    NavMeshSurface* surface = Level();
    surface->BuildNavMesh();
    std::vector<NavMeshAgent*> agents = Agents(static_cast<int>(state.range(0)), random);
    int index = 0;
    for (NavMeshAgent* agent : agents)
        agent->SetDestination(RandomRoomPoint(random, (index++ + 1) % kRooms));
    // Warm up: paths planned, agents under way.
    for (int i = 0; i < 30; ++i)
        engine::PlayerLoop::Step(1.0f / 60.0f);
    long arrivals = 0;
    double speedSum = 0;
    long samples = 0;
    for (auto _ : state) {
        engine::PlayerLoop::Step(1.0f / 60.0f);
        for (NavMeshAgent* agent : agents)
            speedSum += engine::Magnitude(agent->Velocity());
        samples += static_cast<long>(agents.size());
        for (NavMeshAgent* agent : agents)
            if (!agent->PathPending() && agent->Velocity() == glm::vec3(0.0f)) {
                // Arrived (or stuck): off to a neighbouring room.
                int room = static_cast<int>((agent->GetTransform()->Position().x + kRoomPitch / 2) /
                                            kRoomPitch);
                agent->SetDestination(RandomRoomPoint(random, (room + 1) % kRooms));
                ++arrivals;
            }
    }
    state.counters["arrivals"] = static_cast<double>(arrivals);
    state.counters["meanSpeed"] = samples ? speedSum / static_cast<double>(samples) : 0.0;
    state.counters["log"] = static_cast<double>(log.Entries().size());
    engine::ResetEngine();
}
BENCHMARK(BM_AgentsWalkingFrame)->Arg(50)->Unit(benchmark::kMicrosecond);

void BM_RebuildLevel(benchmark::State& state) {
    engine::ResetEngine();
    engine::CapturingLogSink log;
    Lcg random;
    NavMeshSurface* surface = Level();
    surface->BuildNavMesh();
    std::vector<NavMeshAgent*> agents = Agents(static_cast<int>(state.range(0)), random);
    for (NavMeshAgent* agent : agents)
        agent->SetDestination(RandomRoomPoint(random, kRooms - 1));
    for (auto _ : state)
        benchmark::DoNotOptimize(surface->BuildNavMesh());
    state.counters["log"] = static_cast<double>(log.Entries().size());
    engine::ResetEngine();
}
BENCHMARK(BM_RebuildLevel)->Arg(0)->Arg(50)->Unit(benchmark::kMillisecond);

// This thread's CPU time in seconds, so that a busy machine does not count other programs' time.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Chunks of the endless level's size, end to end along z.
constexpr int kChunks = 12;
constexpr glm::vec3 kChunkSize{10, 1, 16};

void PlaceChunk(SceneObject* chunk, int slot) {
    chunk->GetTransform()->SetPosition({0, -kChunkSize.y / 2, (slot + 0.5f) * kChunkSize.z});
}

void BM_RebuildAfterOneChunkMoved(benchmark::State& state) {
    engine::ResetEngine();
    engine::CapturingLogSink log;
    std::vector<SceneObject*> chunks;
    for (int i = 0; i < kChunks; ++i) {
        chunks.push_back(SceneObject::Create("Chunk"));
        chunks.back()->AddComponent<NavMeshSource>()->m_Size = kChunkSize;
        PlaceChunk(chunks.back(), i);
    }
    NavMeshSurface* surface = SceneObject::Create("Navigation")->AddComponent<NavMeshSurface>();
    surface->BuildNavMesh();
    double moved = 0, full = 0;
    long rounds = 0, built = 0, cached = 0;
    for (auto _ : state) {
        // The oldest chunk goes to the front, as the level's pool reuses it.
        PlaceChunk(chunks[static_cast<size_t>(rounds % kChunks)],
                   kChunks + static_cast<int>(rounds));
        double start = CpuSeconds();
        benchmark::DoNotOptimize(surface->BuildNavMesh());
        moved += CpuSeconds() - start;
        built += surface->TilesBuiltByLastBuild();
        cached += surface->CachedTileCount();

        // The same chunks on a new surface, which has no tiles to reuse.
        SceneObject* fresh = SceneObject::Create("Fresh");
        auto* cold = fresh->AddComponent<NavMeshSurface>();
        start = CpuSeconds();
        benchmark::DoNotOptimize(cold->BuildNavMesh());
        full += CpuSeconds() - start;
        engine::Destroy(fresh);
        engine::PlayerLoop::Step(1.0f / 60.0f);
        ++rounds;
    }
    const double n = static_cast<double>(std::max(rounds, 1L));
    state.counters["moved_ms"] = moved / n * 1e3;
    state.counters["full_ms"] = full / n * 1e3;
    state.counters["moved_over_full"] = full > 0 ? moved / full : 0;
    state.counters["tiles_built"] = static_cast<double>(built) / n;
    state.counters["tiles"] = static_cast<double>(cached) / n;
    state.counters["log"] = static_cast<double>(log.Entries().size());
    engine::ResetEngine();
}
BENCHMARK(BM_RebuildAfterOneChunkMoved)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
