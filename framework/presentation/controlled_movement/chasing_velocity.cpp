/*
 * Turns the gap between two position providers into a velocity along one fixed direction, and
 * supplies two such providers, one reading a path tween and one a 2D body. GetVelocity samples the
 * chasee now and one step ahead to learn its speed, then uses Blend to pick a speed between a
 * minimum and a maximum. Awake takes the curve copy that Blend reads from then on; before that,
 * Blend reads the authored curve.
 */
#include "framework/presentation/controlled_movement/chasing_velocity.h"

#include <cmath>

#include "engine/math/maths.h"

namespace Kelm::Framework::ControlledMovement {

float Sign(float v) {
    return v >= 0 ? 1.0f : -1.0f;
}

float Along(const glm::vec3& v, const glm::vec3& direction) {
    const glm::vec3 projected = engine::Project(v, direction);
    return engine::Magnitude(projected) * Sign(glm::dot(v, direction));
}

void StraightRangeDistanceChasingVelocity::Awake() {
    m_SpeedEaseKeyFrames = engine::Curve(m_SpeedPerDistanceEase.Keys());
    m_Copied = true;
}

float StraightRangeDistanceChasingVelocity::Blend(float ratio) const {
    const engine::Curve& curve = *m_Copied ? *m_SpeedEaseKeyFrames : m_SpeedPerDistanceEase;
    const std::vector<engine::CurveKey>& keys = curve.Keys();
    // front() and back() need at least one key; a blend of 0 leaves GetVelocity at its minimum
    // speed.
    if (keys.empty())
        return 0;
    const engine::CurveKey& first = keys.front();
    const engine::CurveKey& last = keys.back();
    if (ratio >= first.time && ratio <= last.time)
        return curve.Evaluate(ratio);
    // Outside the keys (before the first as well) the blend goes on from the last key.
    return last.value + (ratio - last.time) * m_OutOfFrameSpeedPerDistanceRatio;
}

glm::vec3 StraightRangeDistanceChasingVelocity::GetVelocity(float deltaTime) {
    IChaseInfo* chaser = Chaser();
    IChaseInfo* chasee = Chasee();
    if (chaser == nullptr || chasee == nullptr)
        return glm::vec3(0.0f);
    const glm::vec3 chaseeNow = chasee->GetPosition(0);
    // The step is a divisor here, so deltaTime must not be zero; MoveUpdater::Tick skips such
    // steps.
    const float s = Along(chasee->GetPosition(deltaTime) - chaseeNow, m_Direction) / deltaTime;
    const float x = Along(chaseeNow - chaser->GetPosition(0), m_Direction);
    const float c = std::fabs(m_MaxDistanceSpeed) * Sign(x);
    // The cap holds unless the chasee recedes faster: with a positive gap and a cap of 3, a chasee
    // moving at 5 gives 3 - 5 < 0, so the maximum becomes 5.
    const float maximum = Sign(x) == Sign(c - s) ? c : s;
    const float d = std::fabs(x);
    const float minSpeed = std::fabs(m_MinSpeed) * Sign(x);
    const float minDistance = std::fabs(m_MinSpeedDistance);
    float speed = minSpeed;
    if (d > minDistance) {
        // With the default settings and a slow chasee, a gap of 3.5 gives r = 0.5 and speed 2; a
        // gap of 8 gives r = 2, a blend of 2 and speed 5.
        const float r = (d - minDistance) / (std::fabs(m_MaxDistance) - minDistance);
        speed = engine::LerpUnclamped(minSpeed, maximum, Blend(r));
    }
    return speed * engine::Normalized(m_Direction);
}

engine::Transform* PathChaseInfo::Transform() const {
    engine::PathAnimation* path = m_Path.Get();
    return path != nullptr ? path->GetTransform() : nullptr;
}

glm::vec3 PathChaseInfo::GetPosition(float elapsedTime) {
    engine::PathAnimation* animation = m_Path.Get();
    if (animation == nullptr)
        return glm::vec3(0.0f);
    const engine::PathTween& path = animation->Path();
    const float full = path.Duration(true);
    // A path without a positive duration counts as finished, which also avoids dividing by zero.
    const float fraction = full > 0 ? (path.Elapsed(true) + elapsedTime) / full : 1.0f;
    // The path's own easing turns the share of time into the share of the path.
    return path.PathPoint(engine::Evaluate(animation->m_Ease, fraction));
}

engine::Transform* Body2DChaseInfo::Transform() const {
    engine::Rigidbody2D* body = m_Rigidbody.Get();
    return body != nullptr ? body->GetTransform() : nullptr;
}

glm::vec3 Body2DChaseInfo::GetPosition(float elapsedTime) {
    engine::Rigidbody2D* body = m_Rigidbody.Get();
    if (body == nullptr)
        return glm::vec3(0.0f);
    const glm::vec2 at = body->Position() + body->Velocity() * elapsedTime;
    return {at.x, at.y, body->GetTransform()->Position().z};
}

}  // namespace Kelm::Framework::ControlledMovement
