#pragma once
// Keeps a 2D body's speed between a minimum and a maximum: outside the band (widened by a
// tolerance) a continuous force along the motion pushes the speed back to the nearer bound
// within the stabling time. The body is the 2D rigid body on its object, fetched on creation; the
// force is added in every FixedUpdate, so the physics step right after applies it.
#include <glm/glm.hpp>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/transient.h"
#include "engine/physics/rigidbody_2d.h"

namespace Kelm::Framework::Utilities {

class VelocityStabler : public engine::Behaviour {
  public:
    float m_MinSpeed = 1.0f;
    float m_MaxSpeed = 2.0f;
    float m_SpeedTolerance = 0.2f;
    float m_StablingTime = 0.1f;

    // The force one physics step applies to a body of this velocity and mass: toward the
    // minimum speed below m_MinSpeed - m_SpeedTolerance, toward the maximum above
    // m_MaxSpeed + m_SpeedTolerance, zero in between (and for a body at rest, which has no
    // direction). A stabling time that is not positive reaches the bound in one physics step.
    glm::vec2 StablingForce(const glm::vec2& velocity, float mass) const;

  protected:
    // Fetches the body; without one it logs an error and keeps nothing in check.
    void Awake() override;
    void FixedUpdate() override;

  private:
    engine::Transient<engine::Ref<engine::Rigidbody2D>> m_Body;
};

}  // namespace Kelm::Framework::Utilities
