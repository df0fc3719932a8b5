// The per-frame cost of characters walking on one navigation surface through their movement part
// (agent, kinematic body and capsule, walk routine), against the same number of bare agents on
// the same level, so the part's own share can be read off.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene_object.h"
#include "engine/math/maths.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "game/characters/core/character.h"
#include "game/characters/movement/character_movement.h"

namespace {

using namespace Kelm::Quillmarch::CharacterControlling;
using engine::NavMeshAgent;
using engine::NavMeshSource;
using engine::NavMeshSurface;
using engine::SceneObject;

// Builds a row of rooms, sets walkers going from room to room, and times one player loop step plus
// the scan that sends arrived walkers on to the next room. The character and bare agent runs start
// from the same Lcg state and draw in the same order, so starting points and first destinations
// match; later draws follow the order of arrivals. The engine is reset around each run because the
// objects belong to it and not to the benchmark.
constexpr int kRooms = 4;
constexpr float kRoomPitch = 20.0f;
constexpr float kRoomSize = 12.0f;
constexpr int kGroundLayer = 8;

// Gives the character an animation controller whose Play and ResetValues do nothing, so walkers
// need no animator or clips.
class SilentAnimation : public CharacterAnimationController {
  public:
    void Play(BaseCharacterAnimation* /*animation*/) override {}
    void ResetValues() override {}
};

// Ignores center.y: a 0.5 thick box placed at -0.25 has its top at y = 0, the height of the random
// points.
void Box(const std::string& name, glm::vec3 center, glm::vec2 sizeXZ) {
    SceneObject* object = SceneObject::Create(name);
    object->SetLayer(kGroundLayer);
    object->GetTransform()->SetPosition(glm::vec3(center.x, -0.25f, center.z));
    glm::vec3 size(sizeXZ.x, 0.5f, sizeXZ.y);
    object->AddComponent<NavMeshSource>()->m_Size = size;
    object->AddComponent<engine::BoxCollider>()->SetSize(size);
}

// Rooms in a row joined by bridges 2 m wide.
NavMeshSurface* Level() {
    for (int i = 0; i < kRooms; ++i) {
        const float x = i * kRoomPitch;
        Box("Room", {x, 0, 0}, {kRoomSize, kRoomSize});
        // Rooms leave a gap of 20 - 12 = 8; the bridge is 10 long, so the first one spans x 5 to
        // 15 and overlaps the rooms, which end at 6 and begin at 14, by 1 on either side.
        if (i + 1 < kRooms)
            Box("Bridge", {x + kRoomPitch / 2, 0, 0}, {kRoomPitch - kRoomSize + 2, 2});
    }
    NavMeshSurface* surface = SceneObject::Create("Navigation")->AddComponent<NavMeshSurface>();
    surface->BuildNavMesh();
    return surface;
}

struct Lcg {
    unsigned state = 12345;
    float Next() {
        // Unsigned arithmetic wraps by definition. Dropping the low 8 bits of a 32-bit state
        // leaves 24, which a float holds exactly, so the result stays below 1.
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
};

// Keeps points 1 m inside the walls: room 2 gives x from 35 to 45 and z from -5 to 5. The braces
// fix the order of the draws, x before z.
glm::vec3 RandomRoomPoint(Lcg& random, int room) {
    const float half = kRoomSize / 2 - 1.0f;
    return {room * kRoomPitch + (random.Next() * 2 - 1) * half, 0, (random.Next() * 2 - 1) * half};
}

// Shifting by half a pitch centres each cell on its room and splits a bridge at its middle: x = 9
// gives room 0, x = 11 gives room 1.
int RoomOf(glm::vec3 position) {
    return static_cast<int>((position.x + kRoomPitch / 2) / kRoomPitch);
}

Character* MakeCharacter(glm::vec3 position) {
    SceneObject* object = SceneObject::Create("Walker");
    // Stays inactive until the references below are set, so no part becomes active half wired.
    object->SetActive(false);
    object->GetTransform()->SetPosition(position);
    auto* body = object->AddComponent<engine::Rigidbody>();
    body->m_IsKinematic = true;
    body->m_UseGravity = false;
    auto* capsule = object->AddComponent<engine::CapsuleCollider>();
    capsule->SetCenter({0, 1, 0});
    auto* agent = object->AddComponent<NavMeshAgent>();
    auto* character = object->AddComponent<Character>();
    auto* movement = object->AddComponent<CharacterMovement>();
    movement->m_NavMesh = agent;
    movement->m_RigidBody = body;
    movement->m_Collider = capsule;
    // A layer mask, not a layer index: bit 8 set.
    movement->m_Ground.m_GroundLayer = 1 << kGroundLayer;
    character->m_Fighter = object->AddComponent<CharacterFighter>();
    character->m_Movement = movement;
    character->m_CharacterAnimationController = object->AddComponent<SilentAnimation>();
    character->m_Vfx = object->AddComponent<CharacterVFX>();
    object->SetActive(true);
    return character;
}

void BM_CharactersWalkingFrame(benchmark::State& state) {
    engine::ResetEngine();
    engine::CapturingLogSink log;
    Lcg random;
    Level();
    std::vector<Character*> characters;
    for (int i = 0; i < state.range(0); ++i)
        characters.push_back(MakeCharacter(RandomRoomPoint(random, i % kRooms)));
    engine::PlayerLoop::Step(1.0f / 60.0f);  // Start: parts reset
    int index = 0;
    // Walker i starts in room i % 4 and heads for the next one; walker 7 goes from room 3 back to
    // room 0, over all three bridges.
    for (Character* character : characters)
        character->Move(RandomRoomPoint(random, (index++ + 1) % kRooms));
    // Half a second of game time runs untimed, which keeps the burst of simultaneous first orders
    // out of the measurement.
    for (int i = 0; i < 30; ++i)
        engine::PlayerLoop::Step(1.0f / 60.0f);
    long arrivals = 0;
    for (auto _ : state) {
        engine::PlayerLoop::Step(1.0f / 60.0f);
        for (Character* character : characters)
            if (!character->Movement()->IsMoving()) {
                // Takes the room from where the walker stands, so one that halted short of its
                // goal still gets a valid next room.
                int room = RoomOf(character->GetTransform()->Position());
                character->Move(RandomRoomPoint(random, (room + 1) % kRooms));
                ++arrivals;
            }
    }
    // A total over all timed iterations, so it grows with the iteration count.
    state.counters["arrivals"] = static_cast<double>(arrivals);
    state.counters["log"] = static_cast<double>(log.Entries().size());
    engine::ResetEngine();
}
BENCHMARK(BM_CharactersWalkingFrame)->Arg(50)->Unit(benchmark::kMicrosecond);

// The same level and walks with bare agents: the navigation's own cost.
void BM_BareAgentsWalkingFrame(benchmark::State& state) {
    engine::ResetEngine();
    engine::CapturingLogSink log;
    Lcg random;
    Level();
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < state.range(0); ++i) {
        SceneObject* object = SceneObject::Create("Agent");
        object->GetTransform()->SetPosition(RandomRoomPoint(random, i % kRooms));
        NavMeshAgent* agent = object->AddComponent<NavMeshAgent>();
        agent->SetSpeed(3);
        agent->SetStoppingDistance(0.2f);
        agents.push_back(agent);
    }
    int index = 0;
    for (NavMeshAgent* agent : agents)
        agent->SetDestination(RandomRoomPoint(random, (index++ + 1) % kRooms));
    for (int i = 0; i < 30; ++i)
        engine::PlayerLoop::Step(1.0f / 60.0f);
    long arrivals = 0;
    for (auto _ : state) {
        engine::PlayerLoop::Step(1.0f / 60.0f);
        for (NavMeshAgent* agent : agents)
            if (!agent->PathPending() && agent->RemainingDistance() <= agent->StoppingDistance() &&
                agent->Velocity() == glm::vec3(0.0f)) {
                int room = RoomOf(agent->GetTransform()->Position());
                agent->SetDestination(RandomRoomPoint(random, (room + 1) % kRooms));
                ++arrivals;
            }
    }
    state.counters["arrivals"] = static_cast<double>(arrivals);
    state.counters["log"] = static_cast<double>(log.Entries().size());
    engine::ResetEngine();
}
BENCHMARK(BM_BareAgentsWalkingFrame)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
