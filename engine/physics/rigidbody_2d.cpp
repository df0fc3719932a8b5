/*
 * Keeps a 2D body's settings and reports its motion, reading the simulated Box2D body when there
 * is one and the component's stored values or its transform when there is not. Setters check their
 * input before touching any state. The velocity setters write both the stored value and a live
 * body, while settings, Force-mode forces and move targets are only stored here, for the physics
 * world to use. Angles are in degrees at this interface and in radians inside Box2D.
 */
#include "engine/physics/rigidbody_2d.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/text.h"
#include "engine/physics/physics_2d_world.h"

namespace engine {

using detail::Physics2DWorld;

// ---- Rigidbody2D ----

Rigidbody2D::Rigidbody2D() {
    Physics2DWorld::Get().Register(this);
}

Rigidbody2D::Rigidbody2D(const Rigidbody2D& other)
    : Component(other),
      m_BodyType(other.m_BodyType),
      m_Mass(other.m_Mass),
      m_GravityScale(other.m_GravityScale) {
    // The list above leaves out the runtime, velocities, pending force and move target, so they
    // start empty. The copy has its own address and needs its own registration, which its
    // destructor takes back.
    Physics2DWorld::Get().Register(this);
}

Rigidbody2D::~Rigidbody2D() {
    Physics2DWorld::Get().Unregister(this);
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    m_BodyType = type;
}

void Rigidbody2D::SetMass(float mass) {
    // The first test refuses zero, negatives and NaN, since NaN fails every comparison. Positive
    // infinity gets past it and is caught by isfinite.
    if (!(mass > 0) || !std::isfinite(mass)) {
        Log::Error("A 2D body's mass must be positive and finite, not " + ToText(mass) + ".", this);
        return;
    }
    m_Mass = mass;
}

void Rigidbody2D::SetGravityScale(float scale) {
    if (!std::isfinite(scale)) {
        Log::Error("A 2D body's gravity scale must be finite, not " + ToText(scale) + ".", this);
        return;
    }
    m_GravityScale = scale;
}

glm::vec2 Rigidbody2D::Velocity() const {
    const auto& runtime = m_Runtime.Get();
    // A held restoreVelocity takes precedence over the velocity Box2D reports.
    if (runtime && runtime->body)
        return runtime->restoreVelocity ? *runtime->restoreVelocity
                                        : detail::FromB2(runtime->body->GetLinearVelocity());
    return m_Velocity;
}

void Rigidbody2D::SetVelocity(const glm::vec2& velocity) {
    if (!detail::Finite(velocity)) {
        Log::Error("A 2D body's velocity must be finite; it is left as it was.", this);
        return;
    }
    // Stored before looking for a body, so a velocity set while nothing is simulated is kept and
    // read back by Velocity().
    m_Velocity = velocity;
    const auto& runtime = m_Runtime.Get();
    if (runtime && runtime->body)
        runtime->body->SetLinearVelocity(detail::ToB2(velocity));
}

float Rigidbody2D::AngularVelocity() const {
    const auto& runtime = m_Runtime.Get();
    if (runtime && runtime->body)
        return runtime->body->GetAngularVelocity() * detail::kRadiansToDegrees;
    return m_AngularVelocity;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (!std::isfinite(degreesPerSecond)) {
        Log::Error("A 2D body's angular velocity must be finite; it is left as it was.", this);
        return;
    }
    m_AngularVelocity = degreesPerSecond;
    const auto& runtime = m_Runtime.Get();
    if (runtime && runtime->body)
        runtime->body->SetAngularVelocity(degreesPerSecond / detail::kRadiansToDegrees);
}

glm::vec2 Rigidbody2D::Position() const {
    const auto& runtime = m_Runtime.Get();
    if (runtime && runtime->body)
        return detail::FromB2(runtime->body->GetPosition());
    const Transform* transform = GetTransform();
    return transform ? glm::vec2(transform->Position()) : glm::vec2(0.0f);
}

float Rigidbody2D::Rotation() const {
    const auto& runtime = m_Runtime.Get();
    if (runtime && runtime->body)
        return runtime->body->GetAngle() * detail::kRadiansToDegrees;
    const Transform* transform = GetTransform();
    return transform ? detail::ReadPose(transform).angle * detail::kRadiansToDegrees : 0.0f;
}

void Rigidbody2D::AddForce(const glm::vec2& force, ForceMode2D mode) {
    if (!detail::Finite(force)) {
        Log::Error("A force on a 2D body must be finite; it is ignored.", this);
        return;
    }
    if (mode == ForceMode2D::Force) {
        // Forces add up: (1, 0) followed by (0, 2) leaves (1, 2) pending. The body type is not
        // looked at here, only on the impulse path below.
        m_PendingForce = *m_PendingForce + force;
        return;
    }
    if (m_BodyType != RigidbodyType2D::Dynamic)
        return;
    // Going through the velocity accessors makes an impulse work without a live body too. An
    // impulse of 6 on an effective mass of 2 adds 3 units per second; a sum that overflows is
    // refused by SetVelocity.
    SetVelocity(Velocity() + force / Physics2DWorld::EffectiveMass(*this));
}

void Rigidbody2D::MovePosition(const glm::vec2& position) {
    if (!detail::InRange(position, detail::kMaxCoordinate)) {
        Log::Error("A 2D body's target position must be finite and in range; it is ignored.", this);
        return;
    }
    // Nothing moves yet, and a later call replaces a target still waiting.
    m_MoveTarget = position;
}

}  // namespace engine
