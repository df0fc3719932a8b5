/*
 * Advances the engine's clocks and runs one frame at a time on the state held in the shared World.
 * Step moves the time fields first, then goes through starts, a capped number of fixed steps,
 * frame callbacks, routines and deferred work, calling the registered systems between these
 * phases. The Time getters read the same fields, and GameTime and DeltaTime switch to the fixed
 * clock while a fixed step runs. A new time scale shows from the next Step on.
 */
#include "engine/core/player_loop.h"

#include <algorithm>
#include <cmath>

#include "engine/core/routine.h"
#include "engine/core/static_state.h"
#include "engine/internal/world.h"

namespace engine {

using detail::World;

namespace {
detail::TimeState& T() {
    return World::Get().time;
}

// The comparison is negated so that NaN, for which value > 0 is false, is refused too.
void CheckPositiveFinite(float value, const char* name) {
    if (!(value > 0.0f) || !std::isfinite(value))
        throw ArgumentOutOfRangeException(name, "The value must be positive and finite.");
}

// Systems may add or remove systems while they run, so each pass works on a copy. The copy reuses
// one buffer per nesting depth, so a steady frame allocates nothing.
void RunSystems(const std::vector<Delegate<void()>>& systems) {
    static std::vector<std::vector<Delegate<void()>>> buffers;
    static size_t depth = 0;
    if (buffers.size() <= depth)
        buffers.emplace_back();
    // Moved out rather than referenced: a nested pass started by a system can grow buffers and
    // relocate its elements.
    std::vector<Delegate<void()>> snapshot = std::move(buffers[depth]);
    snapshot.assign(systems.begin(), systems.end());
    // Raised while the systems run, so that a nested pass takes the next buffer and not this one.
    ++depth;
    for (const auto& system : snapshot)
        World::Guarded(system.TargetObject(), [&system] { system(); });
    --depth;
    snapshot.clear();
    buffers[depth] = std::move(snapshot);
}

std::vector<Delegate<void()>>& SystemsOf(PlayerLoopSlot slot) {
    World& world = World::Get();
    switch (slot) {
        case PlayerLoopSlot::FixedStep:
            return world.fixedSystems;
        case PlayerLoopSlot::Animation:
            return world.animationSystems;
        case PlayerLoopSlot::EndOfFrame:
            return world.endOfFrameSystems;
        case PlayerLoopSlot::EarlyUpdate:
            return world.earlySystems;
        case PlayerLoopSlot::AfterStart:
            return world.afterStartSystems;
        case PlayerLoopSlot::AfterLateUpdate:
            break;
    }
    return world.lateSystems;
}

const bool kRegistered = StaticState::Register("engine", &ResetEngine);
}  // namespace

float Time::GameTime() {
    return static_cast<float>(T().inFixedStep ? T().fixedTime : T().time);
}
float Time::DeltaTime() {
    return T().inFixedStep ? T().fixedDelta : T().delta;
}
float Time::UnscaledTime() {
    return static_cast<float>(T().unscaledTime);
}
float Time::UnscaledDeltaTime() {
    return T().unscaledDelta;
}
float Time::FixedTime() {
    return static_cast<float>(T().fixedTime);
}
float Time::FixedDeltaTime() {
    return T().fixedDelta;
}
void Time::SetFixedDeltaTime(float seconds) {
    CheckPositiveFinite(seconds, "seconds");
    T().fixedDelta = seconds;
}
float Time::MaximumDeltaTime() {
    return T().maximumDelta;
}
void Time::SetMaximumDeltaTime(float seconds) {
    CheckPositiveFinite(seconds, "seconds");
    T().maximumDelta = seconds;
}
float Time::TimeScale() {
    return T().timeScale;
}
void Time::SetTimeScale(float scale) {
    if (!(scale >= 0.0f) || !std::isfinite(scale))
        throw ArgumentOutOfRangeException("scale", "The time scale must be 0 or more and finite.");
    T().timeScale = scale;
}
int Time::FrameCount() {
    return T().frameCount;
}
float Time::RealtimeSinceStartup() {
    const auto& clock = World::Get().realtimeClock;
    return static_cast<float>(clock ? clock() : T().unscaledTime);
}
bool Time::InFixedTimeStep() {
    return T().inFixedStep;
}

long detail::FixedStepCount() {
    return T().fixedStepCount;
}

void PlayerLoop::Step(float deltaSeconds) {
    // Checked before anything changes, so a refused length leaves the clocks as they were. Zero is
    // a valid frame: frameCount still rises, which lets routines waiting for the next frame
    // resume.
    if (!(deltaSeconds >= 0.0f) || !std::isfinite(deltaSeconds))
        throw ArgumentOutOfRangeException("deltaSeconds",
                                          "The frame length must be 0 or more and finite.");
    (void)kRegistered;
    World& world = World::Get();
    detail::TimeState& time = world.time;

    ++time.frameCount;
    time.unscaledDelta = deltaSeconds;
    time.unscaledTime += deltaSeconds;
    // Cut first, scaled second: with a maximum of 0.25 and a scale of 2, a 0.4 s frame gives a
    // delta of 0.5, while the unscaled clock takes the full 0.4.
    time.delta = std::min(deltaSeconds, time.maximumDelta) * time.timeScale;
    time.time += time.delta;

    RunSystems(world.earlySystems);
    world.RunStarts();
    if (!world.afterStartSystems.empty()) {
        RunSystems(world.afterStartSystems);
        world.RunStarts();
    }

    // Physics steps: one per fixed length of scaled time, capped so a long frame or a high time
    // scale never makes the loop run away.
    time.fixedAccumulator += time.delta;
    // Read once per frame: if a callback in the loop sets a new fixed length, DeltaTime reports it
    // at once, but the loop keeps this step and cap.
    const double step = time.fixedDelta;
    // Rounding can leave the sum just under a full step. For a step of 0.02 the tolerance is
    // 0.000002, so 0.019999 still counts as one.
    const double tolerance = step * 1e-4;
    const int cap = std::max(1, static_cast<int>(std::ceil(time.maximumDelta / time.fixedDelta)));
    int steps = 0;
    while (time.fixedAccumulator + tolerance >= step) {
        // Reached only when one more step is still due, so a frame needing exactly the cap keeps
        // its remainder. Otherwise the whole backlog is dropped and fixedTime does not catch up on
        // it.
        if (steps == cap) {
            time.fixedAccumulator = 0;
            break;
        }
        ++steps;
        // Clock and count move before the callbacks: FixedUpdate sees its own step's time, and a
        // routine that suspended in the previous step finds a higher count.
        time.fixedAccumulator -= step;
        time.fixedTime += step;
        ++time.fixedStepCount;
        time.inFixedStep = true;
        world.RunStarts();
        world.RunFrameCallbacks(World::FrameCallback::FixedUpdate);
        RunSystems(world.fixedSystems);
        detail::RunFixedStepRoutines();
        time.inFixedStep = false;
    }
    if (time.fixedAccumulator < 0)
        time.fixedAccumulator = 0;

    world.RunStarts();
    world.RunFrameCallbacks(World::FrameCallback::Update);
    detail::RunFrameRoutines();
    RunSystems(world.animationSystems);
    world.RunFrameCallbacks(World::FrameCallback::LateUpdate);
    RunSystems(world.lateSystems);

    world.ProcessDestroys();
    world.Compact();
    world.ProcessSceneLoad();
    RunSystems(world.endOfFrameSystems);
}

void PlayerLoop::AddSystem(PlayerLoopSlot slot, const Delegate<void()>& system) {
    if (!system)
        return;
    SystemsOf(slot).push_back(system);
}

void PlayerLoop::RemoveSystem(PlayerLoopSlot slot, const Delegate<void()>& system) {
    auto& systems = SystemsOf(slot);
    // Searches from the back and removes one entry: taking A out of A, B, A leaves A, B. A pass
    // already under way uses its copy, so the system may still run in it.
    for (size_t i = systems.size(); i-- > 0;) {
        if (systems[i] == system) {
            systems.erase(systems.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void PlayerLoop::SetRealtimeClock(std::function<double()> clock) {
    World::Get().realtimeClock = std::move(clock);
}

void ResetEngine() {
    World::Get().Reset();
    // What the shutdown saved (assets' disable handlers) reaches the disk as at a frame's end.
    RunSystems(World::Get().endOfFrameSystems);
}

}  // namespace engine
