#pragma once
// A sequence of tweens, intervals and callbacks; engine/animation/tween.h tells how it plays.
#include <cstdint>

#include "engine/animation/tween_handle.h"
#include "engine/core/delegate.h"

namespace engine {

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

}  // namespace engine
