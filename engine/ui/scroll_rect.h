#pragma once
// A scroll view: content moved inside a viewport by drags and by setting the normalized position.
// Positions are in the viewport's local space. The normalized position runs from 0 (content's
// left or bottom edge at the viewport's) to 1 (right or top edge at the viewport's); content no
// larger than the viewport reads 0 (1 when it sticks out below or left of the view).
//
// Drags move the content with the pointer (elastic views stretch past the edges with a growing
// resistance, clamped ones stop at them). In LateUpdate, by unscaled time: an elastic view springs
// back inside, a released drag glides on with inertia, and the value-changed notice carries the
// new normalized position whenever the content or the bounds moved since the last notice.
#include <glm/glm.hpp>

#include "engine/core/behaviour.h"
#include "engine/core/transient.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event.h"

namespace engine {

enum class MovementType { Unrestricted, Elastic, Clamped };

class ScrollRect : public Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
  public:
    using ValueChangedEvent = UIEvent<void(glm::vec2)>;

    // Authored.
    Ref<RectTransform> m_Content;
    Ref<RectTransform> m_Viewport;  // unset: the scroll view's own rect
    bool m_Horizontal = true;
    bool m_Vertical = true;
    MovementType m_MovementType = MovementType::Elastic;
    float m_Elasticity = 0.1f;
    bool m_Inertia = true;
    float m_DecelerationRate = 0.135f;  // the share of speed kept after one second

    ScrollRect() = default;
    ScrollRect(const ScrollRect&) = default;

    RectTransform* Content() const { return m_Content.Get(); }
    RectTransform* Viewport() const;
    ValueChangedEvent& OnValueChanged() { return m_OnValueChanged; }

    glm::vec2 NormalizedPosition() const;
    void SetNormalizedPosition(const glm::vec2& position);
    float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
    void SetHorizontalNormalizedPosition(float value);
    float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
    void SetVerticalNormalizedPosition(float value);

    const glm::vec2& Velocity() const { return m_Velocity.Get(); }
    void SetVelocity(const glm::vec2& velocity) { m_Velocity = velocity; }
    void StopMovement() { m_Velocity = glm::vec2(0.0f); }

    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

  private:
    struct Bounds {
        glm::vec2 min{0.0f};
        glm::vec2 max{0.0f};
        glm::vec2 Size() const { return max - min; }
        friend bool operator==(const Bounds&, const Bounds&) = default;
    };
    Bounds ViewBounds() const;
    Bounds ContentBounds() const;
    // How far the content must move to sit inside the view after moving by delta.
    glm::vec2 CalculateOffset(const glm::vec2& delta) const;
    void SetNormalized(float value, int axis);
    void SetContentAnchoredPosition(glm::vec2 position);
    void UpdatePrevData();

    ValueChangedEvent m_OnValueChanged;
    Transient<glm::vec2> m_Velocity;
    Transient<bool> m_Dragging;
    Transient<glm::vec2> m_PointerStartLocalCursor;
    Transient<glm::vec2> m_ContentStartPosition;
    Transient<glm::vec2> m_PrevPosition;
    Transient<Bounds> m_PrevViewBounds;
    Transient<Bounds> m_PrevContentBounds;
};

}  // namespace engine
