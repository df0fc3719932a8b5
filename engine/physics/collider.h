#pragma once
// 3D colliders: a box, a sphere and a capsule; engine/physics/physics.h tells which pairs of
// them touch and which notices they send.
#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace engine {

class Rigidbody;

// A shape on a scene object. Without a body on it or an ancestor it is static.
class Collider : public Component {
  public:
    ~Collider() override;

    bool Enabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) {
        m_Enabled = enabled;
        detail::NoteSceneChange();
    }
    bool IsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger) {
        m_IsTrigger = trigger;
        detail::NoteSceneChange();
    }
    const glm::vec3& Center() const { return m_Center; }
    void SetCenter(const glm::vec3& center) {
        m_Center = center;
        detail::NoteSceneChange();
    }

    // The body on this object or the nearest ancestor that has one.
    Rigidbody* AttachedRigidbody() const;

    // Authored fields; changes take effect at the next physics step, and through the setters also
    // at the next query (a query brings the world up to date only when a setter, a transform,
    // an activation, a layer or the components changed since the last update).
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
    void SetSize(const glm::vec3& size) {
        m_Size = size;
        detail::NoteSceneChange();
    }
    glm::vec3 m_Size{1.0f};  // every side positive
};

class SphereCollider final : public Collider {
  public:
    SphereCollider() = default;
    SphereCollider(const SphereCollider&) = default;
    float Radius() const { return m_Radius; }
    void SetRadius(float radius) {
        m_Radius = radius;
        detail::NoteSceneChange();
    }
    float m_Radius = 0.5f;  // positive
};

class CapsuleCollider final : public Collider {
  public:
    CapsuleCollider() = default;
    CapsuleCollider(const CapsuleCollider&) = default;
    float Radius() const { return m_Radius; }
    void SetRadius(float radius) {
        m_Radius = radius;
        detail::NoteSceneChange();
    }
    // The full height, caps included; below twice the radius the capsule is a sphere.
    float Height() const { return m_Height; }
    void SetHeight(float height) {
        m_Height = height;
        detail::NoteSceneChange();
    }
    // The axis of the height: 0 x, 1 y, 2 z.
    int Direction() const { return m_Direction; }
    void SetDirection(int direction) {
        m_Direction = direction;
        detail::NoteSceneChange();
    }
    float m_Radius = 0.5f;  // positive
    float m_Height = 2.0f;  // not negative
    int m_Direction = 1;
};

}  // namespace engine
