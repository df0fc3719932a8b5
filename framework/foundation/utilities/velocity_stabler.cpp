/*
 * Nudges a 2D body's speed back into a band by a force along its line of motion, on each fixed
 * step. Awake must find the body before FixedUpdate passes its velocity and mass to StablingForce.
 */
#include "framework/foundation/utilities/velocity_stabler.h"

#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/math/maths.h"

namespace Kelm::Framework::Utilities {

glm::vec2 VelocityStabler::StablingForce(const glm::vec2& velocity, float mass) const {
    const float speed = glm::length(velocity);
    const glm::vec2 direction = engine::Normalized(velocity);
    // A zero (or NaN) time would give an infinite force and corrupt the body.
    const float time = m_StablingTime > 0 ? m_StablingTime : engine::Time::FixedDeltaTime();
    // The tolerance only decides when to act; the force aims at the limit itself. With minimum 5,
    // speed 4, tolerance 0.5, mass 2 and time 0.5 it is 2 * 1 / 0.5 = 4.
    if (speed < m_MinSpeed - m_SpeedTolerance)
        return direction * mass * (m_MinSpeed - speed) / time;
    if (speed > m_MaxSpeed + m_SpeedTolerance)
        return -direction * mass * (speed - m_MaxSpeed) / time;
    return glm::vec2(0.0f);
}

void VelocityStabler::Awake() {
    m_Body = engine::Ref<engine::Rigidbody2D>(GetComponent<engine::Rigidbody2D>());
    if (!*m_Body)
        engine::Log::Error("The speed keeper needs a 2D rigid body on its object; it does nothing.",
                           this);
}

void VelocityStabler::FixedUpdate() {
    engine::Rigidbody2D* body = m_Body->Get();
    if (body == nullptr)
        return;
    body->AddForce(StablingForce(body->Velocity(), body->Mass()), engine::ForceMode2D::Force);
}

}  // namespace Kelm::Framework::Utilities
