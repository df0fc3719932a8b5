#pragma once
// 2D colliders: a box and a circle; engine/physics/physics_2d.h tells how they pair and which
// notices they send.
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/behaviour.h"
#include "engine/core/transient.h"
#include "engine/physics/rigidbody_2d.h"

namespace engine {

namespace detail {
class Physics2DWorld;
struct Collider2DRuntime;
}  // namespace detail

class Collider2D : public Behaviour {
  public:
    ~Collider2D() override;

    // Authored; changes take effect at the next physics step.
    bool m_IsTrigger = false;
    glm::vec2 m_Offset{0.0f};  // the shape's centre in the object's local x/y

    bool IsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger) { m_IsTrigger = trigger; }
    const glm::vec2& Offset() const { return m_Offset; }
    void SetOffset(const glm::vec2& offset) { m_Offset = offset; }

    // The body on the nearest ancestor (this object first), or null: then the collider is static.
    Rigidbody2D* AttachedRigidbody() const;

  protected:
    Collider2D();
    // Copies the authored fields; the simulated shape is made afresh for the copy.
    Collider2D(const Collider2D& other);

  private:
    friend class detail::Physics2DWorld;
    Transient<std::unique_ptr<detail::Collider2DRuntime>> m_Runtime;
};

class BoxCollider2D final : public Collider2D {
  public:
    // Authored: full width and height, before the transform's scale. Sizes that are not positive
    // and finite leave the collider out of the simulation with an error in the log.
    glm::vec2 m_Size{1.0f};

    const glm::vec2& Size() const { return m_Size; }
    void SetSize(const glm::vec2& size) { m_Size = size; }
};

class CircleCollider2D final : public Collider2D {
  public:
    // Authored, before the transform's scale (the larger of x and y). A radius that is not
    // positive and finite leaves the collider out of the simulation with an error in the log.
    float m_Radius = 0.5f;

    float Radius() const { return m_Radius; }
    void SetRadius(float radius) { m_Radius = radius; }
};

}  // namespace engine
