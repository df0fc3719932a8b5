#pragma once
// Value tweens: a float moves from a start to an end value over a duration with an easing, and a
// step callback receives each new value.
//
// All tweens advance in one PlayerLoopSlot::AfterLateUpdate system, after LateUpdate and before
// deferred destroys. Within a frame they update in creation order; a tween made during that pass
// (from a tween callback) first updates on the next frame, one made earlier in the frame (Update,
// routines, LateUpdate) updates in the same frame by the whole frame's delta.
//
// Per update of a playing tween: the delay elapses first; then, on its first update past the
// delay, the start callback; then the step callback with the eased value and the update callback;
// when the end is reached, the complete callback and then the kill callback, and the tween is gone.
// Scaled tweens use Time::DeltaTime (time scale 0 holds them), real-time ones
// Time::UnscaledDeltaTime.
//
// A callback that throws is logged at error level and its tween is killed (the kill callback
// still runs). Callbacks may start, kill or complete any tween, their own included. A tween whose
// target object is destroyed is dropped without any callback, since its callbacks usually belong
// to that target. StaticState::ResetAll() drops every tween without callbacks.
#include <cstdint>

#include "engine/delegate.h"
#include "engine/object.h"

namespace engine {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InSine, OutSine, InOutSine };

// The easing of a tween that sets none.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// The eased fraction for a fraction t of the duration; t is clamped to [0, 1].
float Evaluate(Ease ease, float t);

// Refers to one tween by slot and generation: once the tween is killed (or completed) its slot's
// generation moves on, so the handle is inactive and every command through it does nothing, even
// after the slot holds a new tween. A default handle refers to nothing.
class TweenHandle {
  public:
    TweenHandle() = default;

    // The tween is still alive (not completed or killed).
    bool IsActive() const;
    // Alive and not paused (it may still be waiting out its delay).
    bool IsPlaying() const;

    void Play();
    void Pause();
    // Back to the start, delay included, and playing; the start callback runs again.
    void Restart();
    // Jumps to the end: the step callback with the end value, then complete and kill callbacks.
    void Complete();
    // Ends the tween; with complete, as Complete(). The kill callback runs either way.
    void Kill(bool complete = false);

    // Settings; each does nothing on an inactive handle and returns the handle for chaining.
    TweenHandle& SetEase(Ease ease);
    TweenHandle& SetDelay(float seconds);
    // Real time ignores the time scale.
    TweenHandle& SetRealTime(bool realTime);
    // The tween is dropped once the target is destroyed.
    TweenHandle& SetTarget(Object* target);
    TweenHandle& OnStart(const Delegate<void()>& callback);
    TweenHandle& OnUpdate(const Delegate<void()>& callback);
    TweenHandle& OnComplete(const Delegate<void()>& callback);
    TweenHandle& OnKill(const Delegate<void()>& callback);

    friend bool operator==(const TweenHandle&, const TweenHandle&) = default;

  private:
    friend class Tween;
    TweenHandle(std::uint32_t index, std::uint32_t generation)
        : m_Index(index), m_Generation(generation) {}

    std::uint32_t m_Index = 0;
    std::uint32_t m_Generation = 0;  // 0: refers to nothing; live slots start at 1
};

class Tween {
  public:
    // Starts a playing tween from `from` to `to` over `duration` seconds (0, negative or NaN: it
    // completes on its first update) with the default easing and scaled time.
    static TweenHandle To(float from, float to, float duration,
                          const Delegate<void(float)>& onStep);
    // Live tweens.
    static int Count();
};

}  // namespace engine
