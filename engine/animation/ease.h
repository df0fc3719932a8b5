#pragma once
// The easing curves of tweens.

namespace engine {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InSine, OutSine, InOutSine };

// The easing of a tween that sets none.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// The eased fraction for a fraction t of the duration; t is clamped to [0, 1].
float Evaluate(Ease ease, float t);

}  // namespace engine
