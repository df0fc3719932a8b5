/*
 * Enters each collider in the physics world on construction, takes it out on destruction, and
 * looks up its body on demand instead of storing it.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/text.h"
#include "engine/physics/physics_world.h"

namespace engine {

using detail::PhysicsWorld;

// ---- Collider ----

Collider::Collider() {
    // Runs before the derived shape is constructed, so the object is still a plain Collider during
    // this call.
    PhysicsWorld::Get().Register(this);
}
Collider::Collider(const Collider& other)
    : Component(other),
      m_Enabled(other.m_Enabled),
      m_IsTrigger(other.m_IsTrigger),
      m_Center(other.m_Center) {
    PhysicsWorld::Get().Register(this);
}
Collider::~Collider() {
    PhysicsWorld::Get().Unregister(this);
}

Rigidbody* Collider::AttachedRigidbody() const {
    return GetSceneObject() ? GetSceneObject()->GetComponentInParent<Rigidbody>(true) : nullptr;
}

}  // namespace engine
