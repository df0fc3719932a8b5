/*
 * Guards the 2D world's gravity against non-finite values and answers questions about a contact
 * record, resolving its handles anew at each call, so an answer can change once an object is
 * destroyed.
 */
#include "engine/physics/physics_2d.h"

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

// ---- Physics2D ----

glm::vec2 Physics2D::Gravity() {
    return Physics2DWorld::Get().gravity;
}

void Physics2D::SetGravity(const glm::vec2& gravity) {
    if (!detail::Finite(gravity)) {
        Log::Error("The 2D gravity must be finite; it stays " +
                   ToText(Physics2DWorld::Get().gravity) + ".");
        return;
    }
    Physics2DWorld::Get().gravity = gravity;
}

// ---- Collision2D ----

Transform* Collision2D::GetTransform() const {
    if (Rigidbody2D* body = Rigidbody())
        return body->GetTransform();
    // Reached for a static collider, or when the body has been destroyed since the record was
    // made.
    if (Collider2D* collider = Collider())
        return collider->GetTransform();
    return nullptr;
}

SceneObject* Collision2D::GetSceneObject() const {
    Transform* transform = GetTransform();
    return transform ? transform->GetSceneObject() : nullptr;
}

const ContactPoint2D& Collision2D::GetContact(int index) const {
    // Bounded by the count, not the array's two slots: with one contact, index 1 throws.
    if (index < 0 || index >= m_ContactCount)
        throw IndexOutOfRangeException();
    return m_Contacts[static_cast<size_t>(index)];
}

}  // namespace engine
