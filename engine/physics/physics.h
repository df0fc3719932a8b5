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
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace engine {

class Transform;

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

    // Two queries of one sphere from one search of the world: writes into resultsA what
    // OverlapSphereNonAlloc(center, radius, resultsA, a.layerMask, a.triggers) would, and into
    // resultsB what the same with b would; returns both counts (a bad sphere is logged twice).
    struct QueryFilter {
        int layerMask = DefaultQueryLayers;
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal;
    };
    static std::pair<int, int> OverlapSphereNonAlloc(const glm::vec3& center, float radius,
                                                     std::span<Collider*> resultsA, QueryFilter a,
                                                     std::span<Collider*> resultsB, QueryFilter b);

    // Brings the world up to date with the components and transforms now (queries do this).
    static void SyncTransforms();
};

}  // namespace engine
