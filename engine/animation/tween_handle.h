#pragma once
// The handle through which a tween is read, commanded and set up; engine/animation/tween.h tells
// how tweens play.
#include <cstdint>
#include <string>

#include "engine/animation/ease.h"
#include "engine/core/delegate.h"
#include "engine/core/object.h"

namespace engine {

struct WaitUntil;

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
    // The id given with SetId; empty when none was given and for an inactive handle.
    const std::string& Id() const;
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
    // A name kept with the tween and read back by Id(); it changes nothing in how the tween plays.
    TweenHandle& SetId(std::string id);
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

}  // namespace engine
