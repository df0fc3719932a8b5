/*
 * Moves an object along a path tween, choosing the mode on each call from the length of
 * m_ProjectDirection. Plain mode works in path time: it converts the velocity to a time step and
 * adds it to the elapsed time. Projected mode works in space: it starts from the object's current
 * position and has FindFraction search for the matching share of the path. Both modes share
 * m_CurrentVelocity, which carries the smoothing state from one tick to the next.
 */
#include "framework/presentation/controlled_movement/path_mover.h"

#include <cmath>

#include "engine/math/maths.h"
#include "framework/presentation/controlled_movement/chasing_velocity.h"

namespace Kelm::Framework::ControlledMovement {

void PathMover::MoveByVelocity(const glm::vec3& velocity, float deltaTime) {
    engine::PathAnimation* animation = m_Path.Get();
    if (animation == nullptr || !animation->HasTween())
        return;
    engine::PathTween path = animation->Path();
    if (engine::SqrMagnitude(m_ProjectDirection) < engine::kVectorEqualSqr)
        MovePlain(path, velocity, deltaTime);
    else
        MoveProjected(path, velocity, deltaTime);
}

void PathMover::MovePlain(engine::PathTween& path, const glm::vec3& velocity, float deltaTime) {
    const float full = path.Duration(true);
    float step = deltaTime;
    if (m_UseInputSpeed) {
        const float length = path.PathLength();
        // Distance over length gives a share of the path, and the duration turns it into time:
        // speed 2 for 0.5 s on a path of length 10 and duration 5 advances 0.5 s. Only the
        // magnitude counts, so m_MoveForward alone sets the way.
        step = length > 0 ? engine::Magnitude(velocity) * deltaTime / length * full : 0.0f;
    }
    const float time = path.Elapsed(true) + (m_MoveForward ? step : -step);
    if (!m_SmoothMove) {
        path.Goto(time, false);
        return;
    }
    // The path's time moves on too, so the next tick starts from here; only the object's
    // position is smoothed toward the path point (otherwise the mover would chase one fixed
    // point ahead and never get along the path).
    engine::Transform* transform = m_Path->GetTransform();
    // Read before Goto, so that the damping starts from where the object was before the path's
    // time changed.
    const glm::vec3 from = transform->Position();
    path.Goto(time, false);
    const glm::vec3 target = path.PathPoint(full > 0 ? time / full : 1.0f);
    transform->SetPosition(engine::SmoothDamp(from, target, *m_CurrentVelocity, m_SmoothTime,
                                              engine::Magnitude(velocity), deltaTime));
}

// Works on the signed gap between the path's projection and the target, negative while the path
// point falls short along the direction.
float PathMover::FindFraction(const engine::PathTween& path, const glm::vec3& target) const {
    const float precision = std::fabs(m_PathPositionPrecision);
    auto gap = [&](float p) {
        return Along(engine::Project(path.PathPoint(p), m_ProjectDirection) - target,
                     m_ProjectDirection);
    };
    const float g0 = gap(0);
    const float g1 = gap(1);
    if (std::fabs(g0) < precision)
        return 0;
    if (std::fabs(g1) < precision)
        return 1;
    // Both ends lie on the same side, so there is no bracket to bisect and the nearer end is
    // taken.
    if ((g0 < 0) == (g1 < 0))
        return std::fabs(g0) < std::fabs(g1) ? 0.0f : 1.0f;
    // Bisection that keeps the two bounds on opposite sides of the target, whichever way the
    // path runs along the direction, and stops after a bounded number of steps.
    float low = 0;
    float high = 1;
    bool lowShort = g0 < 0;
    float best = std::fabs(g0) < std::fabs(g1) ? 0.0f : 1.0f;
    float bestGap = std::fmin(std::fabs(g0), std::fabs(g1));
    for (int i = 0; i < kMaxSearchSteps; ++i) {
        // For a straight path projecting from 0 to 10 and a target of 7.5, the first middle 0.5
        // has gap -2.5 and becomes low; the next, 0.75, has gap 0 and is returned.
        const float p = 0.5f * (low + high);
        const float g = gap(p);
        if (std::fabs(g) < bestGap) {
            best = p;
            bestGap = std::fabs(g);
        }
        if (std::fabs(g) < precision)
            return p;
        if ((g < 0) == lowShort)
            low = p;
        else
            high = p;
    }
    return best;
}

void PathMover::MoveProjected(engine::PathTween& path, const glm::vec3& velocity, float deltaTime) {
    engine::Transform* transform = m_Path->GetTransform();
    // Only the part of the velocity along the direction moves the target, yet the smoothing below
    // is limited by the full speed.
    const glm::vec3 along = engine::Project(velocity, m_ProjectDirection);
    const glm::vec3 target =
        engine::Project(transform->Position() + along * deltaTime, m_ProjectDirection);
    const float p = FindFraction(path, target);
    if (!m_SmoothMove) {
        path.Goto(p * path.Duration(true), false);
        return;
    }
    // The path's time is left alone here, because the next tick starts from the object's position
    // and not from the elapsed time.
    transform->SetPosition(engine::SmoothDamp(transform->Position(), path.PathPoint(p),
                                              *m_CurrentVelocity, m_SmoothTime,
                                              engine::Magnitude(velocity), deltaTime));
}

}  // namespace Kelm::Framework::ControlledMovement
