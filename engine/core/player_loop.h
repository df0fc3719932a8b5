#pragma once
// Time and the headless frame loop.
//
// One PlayerLoop::Step(dt) is one frame, in this order:
//   0. The early systems (input: the events fed since the last frame, and the UI's pointer
//      handling), after the frame's time has advanced.
//   1. Start of every active and enabled behaviour not started yet.
//   2. The physics steps due: scaled time accumulates and one step runs per FixedDeltaTime of it,
//      at most ceil(MaximumDeltaTime / FixedDeltaTime) per frame (the rest is dropped). Each step:
//      Starts still due, FixedUpdate, the fixed-step systems (physics and its notices), then
//      routines waiting for the physics step.
//   3. Starts still due, then Update.
//   4. Routines resumed this frame (next frame, seconds, nested routines, conditions), then the
//      animation systems (animators advance and send their clip events).
//   5. LateUpdate.
//   6. The late systems (tweens).
//   7. Deferred destroys, then a requested scene load, then a step of the background load.
//   8. The end-of-frame systems (the preferences store's coalesced save).
// Objects waiting for destruction get no further frame callbacks and their routines do not
// resume.
#include <functional>

#include "engine/core/delegate.h"

namespace engine {

class Time {
  public:
    // Scaled game time in seconds since the start; inside a physics step, the step's time.
    static float GameTime();
    // The scaled length of this frame; inside a physics step, FixedDeltaTime.
    static float DeltaTime();
    static float UnscaledTime();
    static float UnscaledDeltaTime();
    static float FixedTime();
    static float FixedDeltaTime();
    // Throws ArgumentOutOfRangeException unless positive and finite.
    static void SetFixedDeltaTime(float seconds);
    // The longest frame the scaled clock accepts (default 1/3 s); longer frames are cut to it.
    static float MaximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);
    static float TimeScale();
    // 0 stops scaled time (and scaled waits), not real time. Throws ArgumentOutOfRangeException
    // for negative or non-finite values.
    static void SetTimeScale(float scale);
    // Frames begun so far: 0 before the first step, 1 during the first.
    static int FrameCount();
    // Real seconds since the start, from the real-time clock (by default the sum of the frame
    // lengths given to Step, so that a run is deterministic).
    static float RealtimeSinceStartup();
    static bool InFixedTimeStep();
};

enum class PlayerLoopSlot {
    FixedStep,        // after FixedUpdate, before routines waiting for the physics step
    AfterLateUpdate,  // after LateUpdate, before deferred destroys and scene loads
    Animation,        // after the routines resumed this frame, before LateUpdate
    EndOfFrame,       // after the scene load, the last of the frame; also at the end of an
                      // engine reset
    EarlyUpdate,      // first in the frame, after time advanced, before Start and physics
    AfterStart,       // after the Start of every object pending at the frame's beginning, before
                      // physics: event dispatch that must see the whole scene started
};

class PlayerLoop {
  public:
    // Runs one frame of `deltaSeconds` real seconds. Throws ArgumentOutOfRangeException for a
    // negative or non-finite length.
    static void Step(float deltaSeconds);

    // Systems run in the order added; a system that throws is logged at error level. Systems
    // survive engine resets: the system that adds one removes it.
    static void AddSystem(PlayerLoopSlot slot, const Delegate<void()>& system);
    static void RemoveSystem(PlayerLoopSlot slot, const Delegate<void()>& system);

    // Replaces the real-time clock (seconds since the start); null restores the default.
    static void SetRealtimeClock(std::function<double()> clock);
};

// Returns the engine to its initial state: every scene object destroyed (OnDisable and OnDestroy
// run as on shutdown), every data asset disabled and released, every routine stopped, the scene
// registry and its listeners emptied, time back to zero with the default settings, and a new
// empty active scene. Registered with StaticState, so StaticState::ResetAll() includes it.
void ResetEngine();

namespace detail {
// Physics steps run so far (routines waiting for the physics step compare against it).
long FixedStepCount();
}  // namespace detail

}  // namespace engine
