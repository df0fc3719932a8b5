#pragma once
// The 2D physics: colliders, the contact record, and the world settings. Bodies are in
// engine/physics/rigidbody_2d.h.
//
// One world steps in every physics step (PlayerLoopSlot::FixedStep, after FixedUpdate) over the
// bodies and colliders of objects active in the hierarchy; the plane is the transform's x/y, and
// rotations are about z. A collider belongs to the body on its nearest ancestor (its own object
// first); a collider without one is static and follows its transform.
//
// Notices: after each step the touching pairs are compared with those of the step before. Every
// behaviour that is active and enabled (and not waiting for destruction) on a collider's object,
// and on its body's object when that is another object, gets OnTriggerEnter2D/Stay2D/Exit2D (when
// either collider is a trigger) or OnCollisionEnter2D/Stay2D/Exit2D. Order within a step: all
// exits, then all enters, then all stays; within each, pairs by the instance ids of their colliders
// (lower first), and within a pair the lower id's side first. A pair ends (exit) when its colliders
// part, or when one is disabled or deactivated; a pair with a destroyed collider is dropped without
// notices. Pairs of a kinematic body with a static or kinematic collider are reported only when one
// of them is a trigger; two static colliders never pair.
#include <array>

#include <glm/glm.hpp>

#include "engine/core/object.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/rigidbody_2d.h"

namespace engine {

class Physics2D {
  public:
    // Default (0, -9.81); reset by StaticState::ResetAll(). Non-finite values are refused.
    static glm::vec2 Gravity();
    static void SetGravity(const glm::vec2& gravity);
};

struct ContactPoint2D {
    glm::vec2 point{0.0f};
    // Unit normal pointing from the other collider toward the one receiving the notice.
    glm::vec2 normal{0.0f};
    // Negative while the shapes overlap.
    float separation = 0.0f;
};

// What a contact notice tells the behaviour receiving it. Handles inside read as absent once the
// objects are destroyed, so a record kept beyond the notice is safe to read.
struct Collision2D {
  public:
    // The other object's collider and body (null when the other collider is static).
    Collider2D* Collider() const { return m_Collider.Get(); }
    Rigidbody2D* Rigidbody() const { return m_Rigidbody.Get(); }
    // The other object's transform: its body's when it has one, else its collider's.
    Transform* GetTransform() const;
    SceneObject* GetSceneObject() const;
    // The collider and body of the side receiving the notice.
    Collider2D* OtherCollider() const { return m_OtherCollider.Get(); }
    Rigidbody2D* OtherRigidbody() const { return m_OtherRigidbody.Get(); }
    // The other body's velocity minus this side's, both as they were before the step.
    glm::vec2 RelativeVelocity() const { return m_RelativeVelocity; }
    // The touching points (none for an exit notice).
    int ContactCount() const { return m_ContactCount; }
    // Throws IndexOutOfRangeException for an index outside [0, ContactCount()).
    const ContactPoint2D& GetContact(int index) const;

  private:
    friend class detail::Physics2DWorld;
    Ref<Collider2D> m_Collider;
    Ref<Rigidbody2D> m_Rigidbody;
    Ref<Collider2D> m_OtherCollider;
    Ref<Rigidbody2D> m_OtherRigidbody;
    glm::vec2 m_RelativeVelocity{0.0f};
    std::array<ContactPoint2D, 2> m_Contacts{};
    int m_ContactCount = 0;
};

}  // namespace engine
