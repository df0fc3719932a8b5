#pragma once
// A 2D rigid body. The 2D physics (engine/physics/physics_2d.h) simulates it in the x/y plane of
// its transform, rotating about z, while its object is active in the hierarchy; the colliders on
// its object and on descendants without a nearer body make up its shape.
//
// Dynamic bodies move under gravity, forces and contacts, and write their pose back to the
// transform after each physics step. Kinematic bodies move only by their velocity or
// MovePosition and push dynamic bodies without being pushed. Static bodies do not move by
// themselves. Moving the transform of any body in code teleports it there at the next step.
//
// Values that would corrupt the simulation (non-finite numbers, a mass that is not positive) are
// refused with an error in the log and leave the body as it was.
#include <memory>
#include <optional>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/transient.h"

namespace engine {

namespace detail {
class Physics2DWorld;
struct Body2DRuntime;
}  // namespace detail

enum class RigidbodyType2D { Dynamic, Kinematic, Static };

enum class ForceMode2D {
    Force,    // a continuous force, applied through the next physics step and then cleared
    Impulse,  // an instant change of momentum: the velocity changes at once
};

class Rigidbody2D : public Component {
  public:
    Rigidbody2D();
    // Copies the authored settings; velocities, pending forces and the simulated body start fresh.
    Rigidbody2D(const Rigidbody2D& other);
    ~Rigidbody2D() override;

    // Authored settings; setting them directly takes effect at the next physics step (an invalid
    // mass or gravity scale there is logged once and the last valid one is kept).
    RigidbodyType2D m_BodyType = RigidbodyType2D::Dynamic;
    float m_Mass = 1.0f;
    float m_GravityScale = 1.0f;

    RigidbodyType2D BodyType() const { return m_BodyType; }
    void SetBodyType(RigidbodyType2D type);
    float Mass() const { return m_Mass; }
    // Positive and finite, else refused.
    void SetMass(float mass);
    float GravityScale() const { return m_GravityScale; }
    // Finite, else refused.
    void SetGravityScale(float scale);

    // Units per second.
    glm::vec2 Velocity() const;
    void SetVelocity(const glm::vec2& velocity);
    // Degrees per second, counter-clockwise.
    float AngularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);

    // The simulated pose: position in the plane, rotation about z in degrees (the transform's
    // pose while the body is not simulated).
    glm::vec2 Position() const;
    float Rotation() const;

    // Force mode: accumulates until the next physics step applies it (so a force added in every
    // FixedUpdate acts continuously); the step clears it. Impulse mode: changes the velocity by
    // impulse / mass at once. Only dynamic bodies respond.
    void AddForce(const glm::vec2& force, ForceMode2D mode = ForceMode2D::Force);
    // Moves a kinematic (or dynamic) body to the position through the next physics step, sweeping
    // it so that it meets what lies on the way; its velocity afterwards is as before.
    void MovePosition(const glm::vec2& position);

  private:
    friend class detail::Physics2DWorld;

    Transient<std::unique_ptr<detail::Body2DRuntime>> m_Runtime;
    // While not simulated, and as the values given to a body once it is made.
    Transient<glm::vec2> m_Velocity;
    Transient<float> m_AngularVelocity;  // degrees per second
    Transient<glm::vec2> m_PendingForce;
    Transient<std::optional<glm::vec2>> m_MoveTarget;
};

}  // namespace engine
