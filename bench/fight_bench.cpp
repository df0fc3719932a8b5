// Frames of a whole fight of N against N in the headless loop (every piece wired as in play:
// navigation agents, physics bodies, animators with impact events, melee hits and pushes, the
// combat controller's pairing). Fighters are made too tough to fall, so every measured frame is
// a frame of fighting. Each size is played several times from a new world (see Plays).
// Counters: frames per second and the cost of one frame (in the fastest pass of 50 frames of
// all plays), that cost over the first size's, plain, per fighter (the growth of the cost per
// fighter from the smallest size) and per fighter-opponent pair (the pairing searches every
// opponent for every member, so the pair-normalised ratio stays near 1 while it dominates); and
// the heap allocations per measured frame of the first play. After each size it prints a
// fingerprint of the fighters' places. A second benchmark counts the allocations of a steady
// fight, long after it began.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "bench/allocation_counter.h"
#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene_object.h"
#include "game/content/fight_world.h"

namespace {

using namespace fight_demo;

constexpr float kFrame = 1.0f / 30.0f;
constexpr int kPerRow = 10;
constexpr float kSpacing = 1.5f;
constexpr int kPass = 50;     // frames per timed pass
constexpr int kFrames = 300;  // measured frames of a play: six passes

// The first measured size's cost of one frame, in seconds, and its number of pairs.
double g_BaseFrameCost = 0;
double g_BasePairs = 0;
double g_BaseFighters = 0;

double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A fingerprint (FNV-1a) of where every fighter stands after the run: two builds that play the
// same fight print the same one, which tells a change that only makes the frame cheaper from one
// that also changes what happens.
void PrintPlaces(int perSide, const std::vector<engine::Ref<Character>>& fighters) {
    std::uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
            hash = (hash ^ bytes[i]) * 1099511628211ull;
    };
    for (const engine::Ref<Character>& fighter : fighters) {
        if (Character* character = fighter.Get()) {
            const glm::vec3 place = character->GetTransform()->Position();
            mix(&place, sizeof place);
        } else {
            mix("gone", 4);
        }
    }
    std::fprintf(stderr, "fight_bench: places after %d per side: %016llx\n", perSide,
                 static_cast<unsigned long long>(hash));
}

double WorldSize(int perSide) {
    const int rows = (perSide + kPerRow - 1) / kPerRow;
    return 2 * (4 + rows * kSpacing) + 10;
}

// Both sides in rows facing each other, started and closed in, so that the next frames are
// frames of the melee.
void SetUpFight(FightWorld& world, int perSide) {
    // No knock-back: in a crowd this dense a knocked-back body (physical while it slides) is
    // shoved by the agents around it onto heads or off the floor and leaves the fight, which
    // would thin out the measured melee.
    const FighterSetup setup{.health = 1e9f, .power = 1, .knockBack = false};
    for (int i = 0; i < perSide; ++i) {
        const float z = (i % kPerRow - (kPerRow - 1) / 2.0f) * kSpacing;
        const float x = 3 + (i / kPerRow) * kSpacing;
        world.AddFighter("Player" + std::to_string(i), Side::Player, {-x, 0, z}, setup);
        world.AddFighter("Enemy" + std::to_string(i), Side::Enemy, {x, 0, z}, setup);
    }
    world.StartFight(kFrame);
    for (int i = 0; i < 90; ++i)
        engine::PlayerLoop::Step(kFrame);
}

// What one play of a fight measured.
struct Play {
    double fastestPass = 0;  // processor seconds of the fastest pass of kPass frames
    size_t allocations = 0;
    size_t lastPassAllocations = 0;
    bool ended = false;
    int errors = 0;
};

// A fight of N against N from a new world: kFrames frames timed in passes of kPass. The thread's
// own processor time: on a shared machine the wall clock also counts the time other programs
// ran. The fastest pass stands for the play: a pass that other programs slowed down (caches,
// shared cores) says little about the frame itself.
Play PlayFight(int perSide, bool printPlaces) {
    Play play;
    engine::ResetEngine();
    engine::CapturingLogSink log;
    {
        FightWorld world(WorldSize(perSide));
        SetUpFight(world, perSide);
        const size_t allocationsBefore = bench::g_Allocations;
        // Pools grow until the fight's peak of live records is reached; the last pass shows the
        // steady frame.
        size_t passAllocationsBegin = allocationsBefore;
        double passBegin = ThreadSeconds();
        for (int frame = 1; frame <= kFrames; ++frame) {
            engine::PlayerLoop::Step(kFrame);
            if (frame % kPass == 0) {
                play.lastPassAllocations = bench::g_Allocations - passAllocationsBegin;
                passAllocationsBegin = bench::g_Allocations;
                const double now = ThreadSeconds();
                if (play.fastestPass == 0 || now - passBegin < play.fastestPass)
                    play.fastestPass = now - passBegin;
                passBegin = now;
            }
        }
        play.allocations = bench::g_Allocations - allocationsBefore;
        if (printPlaces)
            PrintPlaces(perSide, world.fighters);
        play.ended = world.controller->IsFightEnded();
        for (const auto& entry : log.Entries())
            if (entry.level == engine::LogLevel::Error ||
                entry.level == engine::LogLevel::Exception)
                ++play.errors;
    }
    engine::ResetEngine();
    return play;
}

// A small fight's frames last a few milliseconds in all, within one swing of a shared machine's
// speed (the same 5 against 5 frame has read 12 and 26 us in successive runs): each size is
// played several times, each from a new world, and the fastest pass of all plays stands for it,
// so that every size is sought over a similar stretch of time. The plays are the same fight
// (the fingerprint is printed for the first); the allocations are those of the first.
int Plays(int perSide) {
    return perSide <= 5 ? 24 : perSide <= 20 ? 6 : 2;
}

void BM_FightFrame(benchmark::State& state) {
    const int perSide = static_cast<int>(state.range(0));
    Play first;
    double fastestPass = 0;
    for (auto _ : state) {
        for (int i = 0; i < Plays(perSide); ++i) {
            const Play play = PlayFight(perSide, i == 0);
            if (i == 0)
                first = play;
            if (fastestPass == 0 || play.fastestPass < fastestPass)
                fastestPass = play.fastestPass;
        }
    }
    const double frameCost = fastestPass / kPass;
    const double pairs = static_cast<double>(perSide) * perSide;
    if (g_BaseFrameCost == 0) {
        g_BaseFrameCost = frameCost;
        g_BasePairs = pairs;
        g_BaseFighters = perSide;
    }
    const double ratio = frameCost / g_BaseFrameCost;
    state.counters["fps"] = frameCost > 0 ? 1.0 / frameCost : 0;
    state.counters["frame_us"] = frameCost * 1e6;
    state.counters["cost_ratio"] = ratio;
    state.counters["cost_ratio_per_fighter"] = ratio / (perSide / g_BaseFighters);
    state.counters["cost_ratio_per_pair"] = ratio / (pairs / g_BasePairs);
    state.counters["allocs_per_frame"] = static_cast<double>(first.allocations) / kFrames;
    state.counters["allocs_per_frame_last_pass"] =
        static_cast<double>(first.lastPassAllocations) / kPass;
    state.counters["fight_ended"] = first.ended ? 1 : 0;
    state.counters["errors"] = first.errors;
    state.counters["plays"] = Plays(perSide);
}
BENCHMARK(BM_FightFrame)->Arg(5)->Arg(20)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

// The heap allocations of a steady fight: a fight of N against N runs 1000 frames (every fighter
// has attacked, walked and been hit by then, so records made once per fighter exist), then the
// allocations of the next 500 frames are counted.
void BM_SteadyFightAllocations(benchmark::State& state) {
    const int perSide = static_cast<int>(state.range(0));
    constexpr int kSettle = 1000, kCounted = 500;
    engine::ResetEngine();
    engine::CapturingLogSink log;
    size_t counted = 0;
    {
        FightWorld world(WorldSize(perSide));
        SetUpFight(world, perSide);
        for (auto _ : state) {
            for (int i = 0; i < kSettle; ++i)
                engine::PlayerLoop::Step(kFrame);
            const size_t before = bench::g_Allocations;
            for (int i = 0; i < kCounted; ++i)
                engine::PlayerLoop::Step(kFrame);
            counted = bench::g_Allocations - before;
        }
        state.counters["allocs_per_frame"] = static_cast<double>(counted) / kCounted;
        state.counters["fight_ended"] = world.controller->IsFightEnded() ? 1 : 0;
    }
    engine::ResetEngine();
}
BENCHMARK(BM_SteadyFightAllocations)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

// The pairing alone: one look of every member of both sides (StartFight), each searching the
// other side for its nearest opponent and ordering a walk; the parts do nothing. The cost per
// fighter-opponent pair should stay flat as the sides grow.
class StillMovement : public CharacterMovementBase {
  public:
    bool IsMoving() const override { return false; }
    float DefaultStoppingDistance() const override { return 0.2f; }
    void StartMoving(engine::Transform*, const glm::vec3&, float) override {}
    void ChangeTarget(engine::Transform*, const glm::vec3&, float) override {}
    void StopMove() override {}
    void Push(const glm::vec3&) override {}
    void EnableNavMesh(bool) override {}
    engine::Transform* LastTarget() const override { return nullptr; }
    glm::vec3 LastTargetPosition() const override { return glm::vec3(0.0f); }
    float StoppingDistance() const override { return 0.2f; }
    void ResetValues() override {}
};

class StillAnimation : public CharacterAnimationController {
  public:
    void Play(BaseCharacterAnimation*) override {}
    void ResetValues() override {}
};

Character* StillCharacter(CharacterFaction* faction, glm::vec3 position) {
    engine::SceneObject* object = engine::SceneObject::Create("Still");
    object->SetActive(false);
    object->GetTransform()->SetPosition(position);
    auto* character = object->AddComponent<Character>();
    character->m_Faction = faction;
    character->m_Fighter = object->AddComponent<CharacterFighter>();
    character->m_Movement = object->AddComponent<StillMovement>();
    character->m_CharacterAnimationController = object->AddComponent<StillAnimation>();
    character->m_Vfx = object->AddComponent<CharacterVFX>();
    object->SetActive(true);
    return character;
}

void BM_PairingLook(benchmark::State& state) {
    const int perSide = static_cast<int>(state.range(0));
    engine::ResetEngine();
    engine::CapturingLogSink log;
    auto* players = engine::DataAsset::Create<CharacterFaction>("Players");
    auto* enemies = engine::DataAsset::Create<CharacterFaction>("Enemies");
    auto* controller = engine::SceneObject::Create("Combat")->AddComponent<CombatController>();
    std::vector<Character*> all;
    for (int i = 0; i < perSide; ++i) {
        // Far apart, so every look orders a walk.
        Character* p = StillCharacter(players, {-50.0f - i, 0, static_cast<float>(i % 7)});
        Character* e = StillCharacter(enemies, {50.0f + i, 0, static_cast<float>(i % 5)});
        controller->AddCharacter(p);
        controller->AddOpponent(e);
        all.push_back(p);
        all.push_back(e);
    }
    engine::PlayerLoop::Step(kFrame);
    for (auto _ : state) {
        state.PauseTiming();
        controller->m_IsFightStarted = false;
        // Each look subscribes its handlers; drop them so every pass starts alike.
        for (Character* c : all) {
            c->Movement()->m_OnEndMoving.RemoveAllListeners();
            c->Fighter()->m_OnDie.RemoveAllListeners();
        }
        state.ResumeTiming();
        controller->StartFight();
    }
    const double pairs = 2.0 * perSide * perSide;
    state.counters["pairs"] = pairs;
    state.counters["ns_per_pair"] =
        benchmark::Counter(pairs * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    engine::ResetEngine();
}
BENCHMARK(BM_PairingLook)->Arg(5)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
