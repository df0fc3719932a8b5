/*
 * Keeps the 2D world's register of colliders in step with their lifetimes and finds a collider's
 * body by searching upwards at each call.
 */
#include "engine/physics/collider_2d.h"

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

// ---- colliders ----

Collider2D::Collider2D() {
    Physics2DWorld::Get().Register(this);
}

Collider2D::Collider2D(const Collider2D& other)
    : Behaviour(other), m_IsTrigger(other.m_IsTrigger), m_Offset(other.m_Offset) {
    Physics2DWorld::Get().Register(this);
}

Collider2D::~Collider2D() {
    // Members are destroyed after this body, so m_Runtime still exists while the world lets go of
    // the collider.
    Physics2DWorld::Get().Unregister(this);
}

Rigidbody2D* Collider2D::AttachedRigidbody() const {
    return GetComponentInParent<Rigidbody2D>(true);
}

}  // namespace engine
