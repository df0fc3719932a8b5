/*
 * Creates tweens by reserving a slot, filling in what its kind needs, and returning a handle made
 * from the slot's index and generation. Nothing is played here: the slots are left for the runner
 * to advance. The transform tweens share one creation helper and differ in their kind and end
 * value. ShakePosition does the most work up front, drawing its whole path as a list of offsets
 * before it returns.
 */
#include "engine/animation/tween.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/animation/tween_runner.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/text.h"
#include "engine/math/random.h"

namespace engine {

using namespace detail::tween;

// --- Tween ------------------------------------------------------------------------------------

TweenHandle Tween::To(float from, float to, float duration, const Delegate<void(float)>& onStep) {
    Key key = NewSlot(Kind::Value, duration);
    // Not tested for null, because the slot was made on the line before.
    Slot* slot = Find(key);
    slot->from = from;
    slot->to = to;
    slot->onStep = onStep;
    return TweenHandle(key.index, key.generation);
}

TweenHandle Tween::Move(Transform* transform, const glm::vec3& to, float duration) {
    Key key = NewTransformSlot(Kind::Position, transform, to, duration, "Move");
    return TweenHandle(key.index, key.generation);
}

TweenHandle Tween::LocalMove(Transform* transform, const glm::vec3& to, float duration) {
    Key key = NewTransformSlot(Kind::LocalPosition, transform, to, duration, "LocalMove");
    return TweenHandle(key.index, key.generation);
}

TweenHandle Tween::Scale(Transform* transform, const glm::vec3& to, float duration) {
    Key key = NewTransformSlot(Kind::Scale, transform, to, duration, "Scale");
    return TweenHandle(key.index, key.generation);
}

TweenHandle Tween::ScaleY(Transform* transform, float to, float duration) {
    // Only y carries a value; the zeros fill the shared vector parameter and are not a target
    // scale for x and z.
    Key key = NewTransformSlot(Kind::ScaleY, transform, glm::vec3(0, to, 0), duration, "ScaleY");
    return TweenHandle(key.index, key.generation);
}

TweenHandle Tween::ShakePosition(Transform* transform, float duration, const glm::vec3& strength,
                                 int vibrato, float randomness, bool fadeOut) {
    Key key = NewTransformSlot(Kind::Shake, transform, glm::vec3(0.0f), duration, "ShakePosition");
    Slot* slot = Find(key);
    // No slot was made for this transform, so there is nothing to fill in.
    if (slot == nullptr)
        return TweenHandle();
    if (vibrato < 1) {
        Log::Error("Tween: ShakePosition vibrato " + ToText(vibrato) + " is below 1; 1 is used.",
                   slot->target.Get());
        vibrato = 1;
    }
    if (!(randomness >= 0 && randomness <= 180)) {
        Log::Error("Tween: ShakePosition randomness " + ToText(randomness) +
                       " is outside 0 to 180; it is clamped.",
                   slot->target.Get());
        // NaN needs its own case, since clamp would hand it back unchanged.
        randomness = std::isnan(randomness) ? 0 : std::clamp(randomness, 0.0f, 180.0f);
    }
    double wanted = static_cast<double>(vibrato) * static_cast<double>(slot->duration);
    // Limited while still a double, because converting a value beyond int's range is undefined.
    // Vibrato 10 over 0.5 seconds gives 5 legs: four drawn points and the return to the start. A
    // product below 1 or NaN gives one leg, which is only the return.
    int legs = wanted >= 1 ? static_cast<int>(std::min(wanted, 10000.0)) : 1;
    slot->shake.reserve(static_cast<size_t>(legs));
    glm::vec3 direction(0.0f);
    for (int i = 1; i < legs; ++i) {
        glm::vec3 random = Random::OnUnitSphere();
        // Drawn for the first point too, although that point ignores it, so each point uses up the
        // same amount of random numbers.
        float angle = Random::Range(0.0f, randomness);
        if (i == 1) {
            direction = random;
        } else {
            // From the opposite of the previous direction, turned toward the random one.
            glm::vec3 back = -direction;
            glm::vec3 axis = glm::cross(back, random);
            // Parallel vectors have no usable cross product, and normalizing it would give NaN.
            // Any perpendicular axis will do then; the x axis is crossed with only when `back`
            // does not lie close to it.
            if (glm::length(axis) < 1e-6f)
                axis = glm::cross(
                    back, std::abs(back.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0));
            direction = glm::angleAxis(glm::radians(angle), glm::normalize(axis)) * back;
        }
        // With 5 legs the factors are 0.8, 0.6, 0.4 and 0.2, leading evenly to the final zero.
        float fade = fadeOut ? static_cast<float>(legs - i) / static_cast<float>(legs) : 1;
        slot->shake.push_back(direction * strength * fade);
    }
    slot->shake.push_back(glm::vec3(0.0f));  // back at the start
    return TweenHandle(key.index, key.generation);
}

TweenHandle Tween::DelayedCall(float seconds, const Delegate<void()>& callback) {
    Key key = NewSlot(Kind::Call, seconds);
    Find(key)->call = callback;
    return TweenHandle(key.index, key.generation);
}

Sequence Tween::NewSequence() {
    // Starts with no length; the duration grows as content is added.
    Key key = NewSlot(Kind::Sequence, 0);
    return Sequence(key.index, key.generation);
}

int Tween::Count() {
    return Reg().live;
}

}  // namespace engine
