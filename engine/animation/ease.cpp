/*
 * Clamps the time fraction, then applies one closed formula per curve; the ends return exactly 0
 * and 1 before a curve is chosen.
 */
#include "engine/animation/ease.h"

#include <cmath>
#include <numbers>

namespace engine {

float Evaluate(Ease ease, float t) {
    // Written as a negation so that NaN also gives 0.
    if (!(t > 0))
        return 0;
    if (t >= 1)
        return 1;
    constexpr float kPi = std::numbers::pi_v<float>;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad: {
            if (t < 0.5f)
                return 2 * t * t;
            // Mirrors the first half: at t = 0.75, u is 0.5 and the result 0.875.
            float u = -2 * t + 2;
            return 1 - u * u / 2;
        }
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
    }
    return t;
}

}  // namespace engine
