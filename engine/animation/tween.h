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

#include "engine/core/delegate.h"
#include "engine/core/object.h"

namespace engine {

class Transform;
struct WaitUntil;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InSine, OutSine, InOutSine };

// The easing of a tween that sets none.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// The eased fraction for a fraction t of the duration; t is clamped to [0, 1].
float Evaluate(Ease ease, float t);

// How loops after the first repeat: from the start again, or back and forth.
enum class LoopType { Restart, Yoyo };

// Refers to one tween by slot and generation: once the tween is killed (or completed with
// auto-kill) its slot's generation moves on, so the handle is inactive and every command through
// it does nothing, even after the slot holds a new tween. A default handle refers to nothing.
class TweenHandle {
  public:
    TweenHandle() = default;

    // The tween is still alive (not killed, and not ended with auto-kill).
    bool IsActive() const;
    // Alive and not paused (it may still be waiting out its delay). A tween in a sequence plays
    // while its outermost sequence does.
    bool IsPlaying() const;
    // It reached its end and is still alive (auto-kill off), or is inside its completion.
    bool IsComplete() const;
    bool IsBackwards() const;
    bool IsInSequence() const;
    // The time past the delay (0 to Duration), with or without the loops done before.
    float Elapsed(bool includeLoops = true) const;
    // One loop, or all loops (infinity when endless). 0 for an inactive handle.
    float Duration(bool includeLoops = true) const;
    float Delay() const;
    int Loops() const;
    int CompletedLoops() const;
    // The target object while it is alive, else null.
    const Object* Target() const;
    // A routine wait that ends once the tween is complete or gone (killed, or ended with
    // auto-kill); include engine/routine.h to use it.
    WaitUntil WaitForCompletion() const;

    void Play();
    void Pause();
    // Pauses a playing tween, plays a paused one.
    void TogglePause();
    void PlayForward();
    void PlayBackwards();
    // Reverses the direction; playing or paused stays as it is.
    void Flip();
    // Back to the start, paused: the step with the start value (if the tween had started), the
    // pause callback if it was playing, then the rewind callback. The start callback runs again
    // when it next plays. Without includeDelay the delay counts as elapsed.
    void Rewind(bool includeDelay = true);
    // Back to the start, forward and playing (play callback if it was paused); nothing is shown at
    // once except a sequence's tweens returning to their start values. The start callback runs
    // again. The delay setting is unchanged; without includeDelay it is skipped this time.
    void Restart(bool includeDelay = true);
    // Jumps to the end, see the file comment. Does nothing on a tween already complete.
    void Complete();
    // Ends the tween; with complete, as Complete() first. The kill callback runs either way.
    void Kill(bool complete = false);
    // Places the tween at a full position (clamped to [0, Duration()]; the delay counts as
    // elapsed): start callback if never started, step, update, and at the end the completion
    // as in an update. Then playing if andPlay, else paused.
    void Goto(float position, bool andPlay = false);
    // Goto keeping the playing state.
    void SetFullPosition(float position);

    // Settings; each does nothing on an inactive handle and returns the handle for chaining.
    TweenHandle& SetEase(Ease ease);
    TweenHandle& SetDelay(float seconds);
    // count: -1 (or any negative) endless; 0 counts as 1.
    TweenHandle& SetLoops(int count, LoopType type = LoopType::Restart);
    // Off: the tween stays alive when it completes (paused, complete), until killed.
    TweenHandle& SetAutoKill(bool autoKill);
    // Relative: the end value is the start value plus `to`, taken when the tween starts.
    TweenHandle& SetRelative(bool relative);
    // Speed-based: the duration given counts as units per second; the duration becomes the
    // distance from start to end over it when the tween starts (0 for a speed <= 0). Not for
    // shakes, delayed calls and sequences, and not inside a sequence.
    TweenHandle& SetSpeedBased(bool speedBased);
    // Real time ignores the time scale.
    TweenHandle& SetRealTime(bool realTime);
    // The tween is dropped once the target is destroyed.
    TweenHandle& SetTarget(Object* target);
    TweenHandle& OnStart(const Delegate<void()>& callback);
    TweenHandle& OnPlay(const Delegate<void()>& callback);
    TweenHandle& OnPause(const Delegate<void()>& callback);
    TweenHandle& OnUpdate(const Delegate<void()>& callback);
    TweenHandle& OnRewind(const Delegate<void()>& callback);
    TweenHandle& OnStepComplete(const Delegate<void()>& callback);
    TweenHandle& OnComplete(const Delegate<void()>& callback);
    TweenHandle& OnKill(const Delegate<void()>& callback);

    friend bool operator==(const TweenHandle&, const TweenHandle&) = default;

  private:
    friend class Tween;
    friend class Sequence;
    TweenHandle(std::uint32_t index, std::uint32_t generation)
        : m_Index(index), m_Generation(generation) {}

    std::uint32_t m_Index = 0;
    std::uint32_t m_Generation = 0;  // 0: refers to nothing; live slots start at 1
};

// A tween made of other tweens, intervals and callbacks placed on one timeline; its duration is
// the end of the latest of them. Content can be added only before the sequence first updates.
// Added tweens must be alive, not yet started and in no sequence; others are refused with an error
// log. The sequence's loops, delay, direction and time mode apply to the whole; its timeline runs
// linearly (its ease setting is not used).
class Sequence : public TweenHandle {
  public:
    Sequence() = default;

    // At the current end.
    Sequence& Append(const TweenHandle& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(const Delegate<void()>& callback);
    // At a time from the sequence's start (negative or NaN: 0).
    Sequence& Insert(float time, const TweenHandle& tween);
    Sequence& InsertCallback(float time, const Delegate<void()>& callback);

  private:
    friend class Tween;
    Sequence(std::uint32_t index, std::uint32_t generation) : TweenHandle(index, generation) {}
};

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
