#pragma once
// 3D physics: rigid bodies, colliders on layers, contact and trigger notices, and sphere overlap
// queries, on a physics world that runs in the PlayerLoopSlot::FixedStep slot.
//
// Each physics step: the world takes in the components (new, changed, disabled, deactivated or
// destroyed ones), kinematic bodies and colliders without a body follow their transforms, and a
// dynamic body whose transform was moved by code since the last step is moved there; the world
// steps by Time::FixedDeltaTime(); dynamic bodies write their pose to their transforms; then the
// notices are derived from the touching pairs and sent.
//
// Notices, after each step, in this order: every pair that stopped touching gets its exit, then
// every new pair its enter, then every continuing pair its stay. Within a phase pairs run in the
// creation order of their colliders (the older collider of each pair first, pairs sorted by it,
// then by the younger one). Each notice goes first to the behaviours of one collider's side, then
// to the other's; a side is the collider's object and, when its body sits on another object,
// that object too (behaviours in component order, only live ones: active, enabled and not
// waiting for destruction). A trigger pair sends OnTrigger* with the other collider; a solid pair
// sends OnCollision* with a Collision about the other side.
// A disabled or deactivated collider (or body) leaves the world and its pairs get their exit on
// the next step; a destroyed one leaves silently: no notice names a destroyed collider.
// A collider is in the world while it is enabled, its object is active in the hierarchy and its
// shape and pose are valid (a bad size or a non-finite pose is logged once and keeps it out).
// Which pairs exist: at least one side has a body; two solid colliders touch only when one of
// them belongs to a dynamic body (kinematic and static solids pass through each other silently),
// while a trigger meets any collider with a body, a kinematic one included. A body never meets
// its own colliders. Layers: the solid colliders of one body meet others by the layer of the
// body's object; triggers, static colliders and queries use each collider's own object's layer.
#include <span>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"
#include "engine/core/transient.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

enum class ForceMode {
    Force,           // continuous, mass-dependent: newtons for this step
    Acceleration,    // continuous, mass-independent
    Impulse,         // instant, mass-dependent: changes the velocity at once
    VelocityChange,  // instant, mass-independent
};

enum class QueryTriggerInteraction {
    UseGlobal,  // Physics::QueriesHitTriggers() decides
    Ignore,
    Collide,
};

struct ContactPoint {
    glm::vec3 point{0.0f};   // on the other collider's surface
    glm::vec3 normal{0.0f};  // from the other collider towards this one
    float separation = 0;    // <= 0 while touching
};

// What a collision notice tells one side about the other. Pointers are valid during the notice.
// Listeners may keep the record beyond the notice, so it refers to objects by handle: a handle
// reads absent once its object is destroyed.
struct Collision {
    Ref<Collider> collider;              // the other collider
    Ref<Rigidbody> rigidbody;            // the other collider's body, absent for a static collider
    Ref<Transform> transform;            // the other body's transform, else the other collider's
    glm::vec3 relativeVelocity{0.0f};    // the other's velocity minus this one's, before the step
    std::vector<ContactPoint> contacts;  // empty in an exit notice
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

// A shape on a scene object. Without a body on it or an ancestor it is static.
class Collider : public Component {
  public:
    ~Collider() override;

    bool Enabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    bool IsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger) { m_IsTrigger = trigger; }
    const glm::vec3& Center() const { return m_Center; }
    void SetCenter(const glm::vec3& center) { m_Center = center; }

    // The body on this object or the nearest ancestor that has one.
    Rigidbody* AttachedRigidbody() const;

    // Authored fields; changes take effect at the next physics step or query.
    bool m_Enabled = true;
    bool m_IsTrigger = false;
    glm::vec3 m_Center{0.0f};

  protected:
    Collider();
    Collider(const Collider& other);
};

class BoxCollider final : public Collider {
  public:
    BoxCollider() = default;
    BoxCollider(const BoxCollider&) = default;
    const glm::vec3& Size() const { return m_Size; }
    void SetSize(const glm::vec3& size) { m_Size = size; }
    glm::vec3 m_Size{1.0f};  // every side positive
};

class SphereCollider final : public Collider {
  public:
    SphereCollider() = default;
    SphereCollider(const SphereCollider&) = default;
    float Radius() const { return m_Radius; }
    void SetRadius(float radius) { m_Radius = radius; }
    float m_Radius = 0.5f;  // positive
};

class CapsuleCollider final : public Collider {
  public:
    CapsuleCollider() = default;
    CapsuleCollider(const CapsuleCollider&) = default;
    float Radius() const { return m_Radius; }
    void SetRadius(float radius) { m_Radius = radius; }
    // The full height, caps included; below twice the radius the capsule is a sphere.
    float Height() const { return m_Height; }
    void SetHeight(float height) { m_Height = height; }
    // The axis of the height: 0 x, 1 y, 2 z.
    int Direction() const { return m_Direction; }
    void SetDirection(int direction) { m_Direction = direction; }
    float m_Radius = 0.5f;  // positive
    float m_Height = 2.0f;  // not negative
    int m_Direction = 1;
};

class Physics {
  public:
    static constexpr int AllLayers = -1;
    static constexpr int DefaultQueryLayers = AllLayers;

    static glm::vec3 Gravity();
    static void SetGravity(const glm::vec3& gravity);

    // Whether colliders on layers a and b (0..31) never touch: no contact and no notice. Pairs
    // already touching end (with their exit) on the next step. Bad layers are logged and ignored.
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b);

    // Whether queries with QueryTriggerInteraction::UseGlobal see triggers (default true).
    static bool QueriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);

    // The colliders touching a sphere (each once, in creation order), on layers of the mask.
    // Poses set earlier in the frame count. A radius that is not positive and finite, or a
    // non-finite centre, finds nothing (logged as an error).
    static std::vector<Collider*> OverlapSphere(
        const glm::vec3& center, float radius, int layerMask = DefaultQueryLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The same into `results`: at most results.size() colliders (the first in creation order);
    // returns how many were written.
    static int OverlapSphereNonAlloc(
        const glm::vec3& center, float radius, std::span<Collider*> results,
        int layerMask = DefaultQueryLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Brings the world up to date with the components and transforms now (queries do this).
    static void SyncTransforms();
};

}  // namespace engine
