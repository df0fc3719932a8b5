#pragma once
// A 3D rigid body; engine/physics/physics.h tells how the physics world steps it.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"
#include "engine/core/transient.h"

namespace engine {

enum class ForceMode {
    Force,           // continuous, mass-dependent: newtons for this step
    Acceleration,    // continuous, mass-independent
    Impulse,         // instant, mass-dependent: changes the velocity at once
    VelocityChange,  // instant, mass-independent
};

namespace detail {
class PhysicsWorld;
}

// A body moved by physics (dynamic) or by its transform (kinematic). Colliders on its object and
// on descendants without a body of their own make up its shape.
class Rigidbody final : public Component {
  public:
    Rigidbody();
    Rigidbody(const Rigidbody& other);
    ~Rigidbody() override;

    float Mass() const { return m_Mass; }
    // Refuses a mass that is not positive and finite (logged as an error).
    void SetMass(float mass);
    bool IsKinematic() const { return m_IsKinematic; }
    void SetIsKinematic(bool kinematic);
    bool UseGravity() const { return m_UseGravity; }
    void SetUseGravity(bool useGravity);

    // World units per second; angular velocity in radians per second about world axes.
    glm::vec3 Velocity() const;
    void SetVelocity(const glm::vec3& velocity);
    glm::vec3 AngularVelocity() const;
    void SetAngularVelocity(const glm::vec3& velocity);

    // Ignored for kinematic bodies. Non-finite values are refused with an error in the log.
    // On a body not in the world yet, they apply when it enters.
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);

    // Moves the transform and the body at once: a kinematic body sweeps there in the next step
    // (touching what lies between by its velocity), a dynamic one is placed there.
    void MovePosition(const glm::vec3& position);
    void MoveRotation(const glm::quat& rotation);

    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

    // Authored fields; direct changes take effect at the next physics step.
    float m_Mass = 1;
    bool m_IsKinematic = false;
    bool m_UseGravity = true;

  private:
    friend class detail::PhysicsWorld;
    // Changes asked for while the body is not in the world.
    Transient<glm::vec3> m_PendingVelocity;
    Transient<glm::vec3> m_PendingAngularVelocity;
    Transient<glm::vec3> m_PendingForce;
    Transient<glm::vec3> m_PendingTorque;
    Transient<bool> m_PendingSleep;
};

}  // namespace engine
