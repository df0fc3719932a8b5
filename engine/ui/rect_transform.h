#pragma once
// Rectangle transforms: the placement of a UI element in its parent's rectangle. A component
// beside the object's Transform; the Transform's local position is the one truth for where the
// element sits (tweens and slides move it), and the anchored position is read from it:
//   anchor reference = parent rect min + parent rect size * lerp(anchorMin, anchorMax, pivot)
//   anchored position = local position (x, y) - anchor reference
//   size = sizeDelta + (anchorMax - anchorMin) * parent rect size
//   rect = (-pivot * size, size), in the element's local space.
// A change of the parent's size does not move the children (their local positions stay); the
// canvases take their screen size when they are enabled and when the resolution changes, so UI
// built under an enabled canvas is placed against its final size.
#include <array>

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace engine {

// A rectangle by its minimum corner and its size.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    glm::vec2 Min() const { return {x, y}; }
    glm::vec2 Max() const { return {x + width, y + height}; }
    glm::vec2 Size() const { return {width, height}; }
    glm::vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Edges included.
    bool Contains(const glm::vec2& point) const {
        return point.x >= x && point.x <= x + width && point.y >= y && point.y <= y + height;
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

class RectTransform : public Component {
  public:
    // Authored.
    glm::vec2 m_AnchorMin{0.5f, 0.5f};
    glm::vec2 m_AnchorMax{0.5f, 0.5f};
    glm::vec2 m_Pivot{0.5f, 0.5f};
    glm::vec2 m_SizeDelta{100.0f, 100.0f};

    RectTransform() = default;
    RectTransform(const RectTransform&) = default;

    const glm::vec2& AnchorMin() const { return m_AnchorMin; }
    void SetAnchorMin(const glm::vec2& anchor) { m_AnchorMin = anchor; }
    const glm::vec2& AnchorMax() const { return m_AnchorMax; }
    void SetAnchorMax(const glm::vec2& anchor) { m_AnchorMax = anchor; }
    const glm::vec2& Pivot() const { return m_Pivot; }
    void SetPivot(const glm::vec2& pivot) { m_Pivot = pivot; }
    const glm::vec2& SizeDelta() const { return m_SizeDelta; }
    void SetSizeDelta(const glm::vec2& sizeDelta) { m_SizeDelta = sizeDelta; }

    glm::vec2 AnchoredPosition() const;
    void SetAnchoredPosition(const glm::vec2& position);
    // The lower left corner relative to the lower left anchor, and the upper right corner
    // relative to the upper right anchor; setting one keeps the other.
    glm::vec2 OffsetMin() const;
    void SetOffsetMin(const glm::vec2& offset);
    glm::vec2 OffsetMax() const;
    void SetOffsetMax(const glm::vec2& offset);
    // Sets both anchors and both offsets so the element covers the parent rect exactly.
    void Stretch();

    // The element's rectangle in its own local space.
    Rect GetRect() const;
    // The parent's rectangle, or an empty one at the origin when the parent has none.
    Rect ParentRect() const;
    // The four corners in world space: bottom left, top left, top right, bottom right.
    std::array<glm::vec3, 4> GetWorldCorners() const;
    // The box around the world corners, in world x and y.
    Rect WorldRect() const;
    // The world point of a point given in the rect's own normalized space ((0, 0) bottom left,
    // (1, 1) top right).
    glm::vec3 NormalizedToWorld(const glm::vec2& normalized) const;

    // The rect transform of an object, or null.
    static RectTransform* Of(const Component* component);

  private:
    glm::vec2 AnchorReference() const;
};

}  // namespace engine
