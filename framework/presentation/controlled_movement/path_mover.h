#pragma once
// Moves an object along a path animation by a velocity: in plain mode by advancing (or going
// back along) the path's time, in projected mode by following the path to where it meets the
// position the velocity reaches, projected on a direction; either optionally smoothed.
// The projected mode and the input speed are exact only for a path with a linear ease.
#include <glm/glm.hpp>

#include "engine/animation/tween_animation.h"
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/transient.h"
#include "framework/presentation/controlled_movement/move_updater.h"

namespace Kelm::Framework::ControlledMovement {

class PathMover : public engine::Behaviour, public IVelocityMover {
  public:
    // Steps the search of the projected mode takes at most; a path whose projection turns back
    // or a precision finer than a float can resolve ends with the closest point found.
    static constexpr int kMaxSearchSteps = 64;

    void MoveByVelocity(const glm::vec3& velocity, float deltaTime) override;

    engine::Ref<engine::PathAnimation> m_Path;
    bool m_MoveForward = true;
    glm::vec3 m_ProjectDirection{0.0f};  // zero: plain mode
    float m_PathPositionPrecision = 0.001f;
    bool m_UseInputSpeed = true;
    bool m_SmoothMove = true;
    float m_SmoothTime = 0.05f;
    engine::Transient<glm::vec3> m_CurrentVelocity;

  private:
    void MovePlain(engine::PathTween& path, const glm::vec3& velocity, float deltaTime);
    void MoveProjected(engine::PathTween& path, const glm::vec3& velocity, float deltaTime);
    // The share of the path at which its projection meets the target.
    float FindFraction(const engine::PathTween& path, const glm::vec3& target) const;
};

}  // namespace Kelm::Framework::ControlledMovement
