#pragma once
// Tweens: a value (a float with a step callback, or a transform's position, local position or
// scale) moves from a start to an end value over a duration with an easing; shakes, delayed calls
// and sequences of tweens, intervals and callbacks run on the same clock.
//
// Clock. All tweens advance in one PlayerLoopSlot::AfterLateUpdate system, after LateUpdate and
// before deferred destroys. Within a frame they update in creation order; a tween made during that
// pass (from a tween callback) first updates on the next frame, one made earlier in the frame
// (Update, routines, LateUpdate) updates in the same frame by the whole frame's delta. Scaled
// tweens use Time::DeltaTime (time scale 0 holds them), real-time ones Time::UnscaledDeltaTime.
//
// Timeline. A tween waits out its delay, then plays its loops (one by default; -1 endless), each
// `duration` long. Restart loops run start to end each time; yoyo loops run back on odd loops. A
// tween playing backwards runs its loops toward the start. The full position is the time past the
// delay, loops included.
//
// Per update of a playing tween:
// 1. the delay elapses first; on the first update past it (and again after Restart or Rewind) the
//    start callback runs, and transform tweens and shakes read their start value then;
// 2. for each loop end passed (a loop start, playing backwards): the step with that loop's end
//    value, then the step-complete callback;
// 3. the step with the value at the new position, then the update callback;
// 4. if the last loop ended: step-complete, complete, then (auto-kill, the default) the kill
//    callback and the tween is gone; without auto-kill the tween stays, complete and paused
//    (pause callback), so it can be restarted, rewound or played backwards.
//    Playing backwards, reaching the start pauses the tween (pause callback) and runs the rewind
//    callback; that is not a completion.
// At most Tween::kMaxLoopsPerUpdate loop ends are passed per update; the rest of that update's
// time is dropped, so an endless loop with a huge delta or a zero duration cannot hang a frame.
// A zero, negative or NaN duration plays each loop in no time: one loop ends on the first update.
//
// Commands (see TweenHandle) act at once. Play and Pause run the play and pause callbacks when the
// state changes (a new tween plays from the start without a play callback). Complete jumps to the
// end (start first if never started): step with the end value, step-complete, complete, then kill
// or pause. Kill(true) completes first; the kill callback runs on every ending. Rewind and Goto
// place the tween without passing through the positions in between: no loop ends, no sequence
// callbacks. A command issued from one of a tween's own callbacks stops the rest of that update for
// the tween.
//
// Sequences own the tweens added to them: a nested tween moves only with its sequence, and commands
// or timing settings through its handle are ignored with an error log. While the sequence plays
// forward, nested tweens run their own start, update, step-complete and complete callbacks and
// inserted callbacks run when the position passes their time (a callback at the sequence's start
// runs at its first update and at each restart loop). Playing backwards (yoyo odd loops, backwards
// play), nested tweens only show their values and inserted callbacks run as their time is passed.
// At each restart loop, nested tweens return to their start values (last first). Killing a
// sequence kills its tweens: their kill callbacks run, then the sequence's. A nested tween with
// endless loops plays once.
//
// Failures and lifetimes. A callback that throws is logged at error level and its tween is killed
// (the kill callback still runs). Callbacks may start, kill, complete or restart any tween, their
// own included. A tween whose target object is destroyed (for transform tweens: their transform's
// object, by default) is dropped without any callback, since its callbacks usually belong to that
// target; inside a sequence only that tween is dropped and the sequence goes on.
// StaticState::ResetAll() drops every tween without callbacks.
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/animation/ease.h"
#include "engine/animation/sequence.h"
#include "engine/animation/tween_handle.h"
#include "engine/core/delegate.h"
#include "engine/core/object.h"

namespace engine {

class Transform;

class Tween {
  public:
    // Loop ends passed per update at most (the rest of that update's time is dropped).
    static constexpr int kMaxLoopsPerUpdate = 100;

    // Starts a playing tween from `from` to `to` over `duration` seconds (0, negative or NaN: it
    // completes on its first update) with the default easing and scaled time.
    static TweenHandle To(float from, float to, float duration,
                          const Delegate<void(float)>& onStep);
    // Transform tweens: from the value at their start to `to`, written every step; their target is
    // the transform's object. Null transform: an inactive handle and an error log.
    static TweenHandle Move(Transform* transform, const glm::vec3& to, float duration);
    static TweenHandle LocalMove(Transform* transform, const glm::vec3& to, float duration);
    static TweenHandle Scale(Transform* transform, const glm::vec3& to, float duration);
    // The local scale's y only.
    static TweenHandle ScaleY(Transform* transform, float to, float duration);
    // Shakes the world position around its value at the start and returns it there at the end.
    // The path has max(1, vibrato x duration) legs (at most 10000); each of its points lies at
    // `strength` (per axis) from the start, in a direction at most `randomness` degrees (0 to 180)
    // away from the opposite of the previous one, shrinking toward the end with fadeOut. The points
    // are drawn from engine::Random when the shake is made: three draws per point. vibrato below 1
    // is used as 1 and randomness outside [0, 180] is clamped, with an error log.
    static TweenHandle ShakePosition(Transform* transform, float duration,
                                     const glm::vec3& strength, int vibrato = 10,
                                     float randomness = 90, bool fadeOut = true);
    // Calls `callback` after `seconds` of scaled time, before its tween's complete callback; a
    // kill before then cancels it. The handle carries the usual settings (SetRealTime and so on).
    static TweenHandle DelayedCall(float seconds, const Delegate<void()>& callback);
    // An empty, playing sequence (it first updates with the next tween pass).
    static Sequence NewSequence();
    // Live tweens, those inside sequences included.
    static int Count();
};

}  // namespace engine
