/*
 * Turns anchors, pivot and size delta into rectangles and points, and turns anchored positions and
 * offsets back into the Transform's local position. Nothing is cached: GetRect asks ParentRect,
 * which asks the parent's GetRect, so a query climbs the chain of parents that have a rect
 * transform. The offset setters change the size delta and the local position together, so that the
 * opposite corner stays put.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>

#include "engine/core/scene_object.h"

namespace engine {

namespace {
glm::vec2 Lerp(const glm::vec2& a, const glm::vec2& b, const glm::vec2& t) {
    return a + (b - a) * t;
}
}  // namespace

RectTransform* RectTransform::Of(const Component* component) {
    return component ? component->GetComponent<RectTransform>() : nullptr;
}

// Looks at the direct parent alone; a parent without a rect transform ends the climb, even if an
// object above it has one.
Rect RectTransform::ParentRect() const {
    const Transform* transform = GetTransform();
    const Transform* parent = transform ? transform->Parent() : nullptr;
    const RectTransform* parentRect = parent ? Of(parent) : nullptr;
    return parentRect ? parentRect->GetRect() : Rect{};
}

glm::vec2 RectTransform::AnchorReference() const {
    const Rect parent = ParentRect();
    // With a parent spanning -100 to 100 in x, anchors 0 and 1 and pivot 0.25, the reference is
    // -100 + 200 * 0.25 = -50.
    return parent.Min() + parent.Size() * Lerp(m_AnchorMin, m_AnchorMax, m_Pivot);
}

glm::vec2 RectTransform::AnchoredPosition() const {
    const glm::vec3 local = GetTransform()->LocalPosition();
    return glm::vec2(local.x, local.y) - AnchorReference();
}

void RectTransform::SetAnchoredPosition(const glm::vec2& position) {
    Transform* transform = GetTransform();
    const glm::vec2 local = AnchorReference() + position;
    transform->SetLocalPosition({local.x, local.y, transform->LocalPosition().z});
}

glm::vec2 RectTransform::OffsetMin() const {
    return AnchoredPosition() - m_SizeDelta * m_Pivot;
}

glm::vec2 RectTransform::OffsetMax() const {
    return AnchoredPosition() + m_SizeDelta * (glm::vec2(1.0f) - m_Pivot);
}

void RectTransform::SetOffsetMin(const glm::vec2& offset) {
    // Measured before the size changes, as OffsetMin depends on it. With pivot 0.5, size delta 100
    // and anchored position 0, moving the offset from -50 to -30 gives size delta 80 and position
    // 10, so OffsetMax stays 10 + 40 = 50.
    const glm::vec2 change = offset - OffsetMin();
    const glm::vec2 anchored = AnchoredPosition();
    m_SizeDelta -= change;
    SetAnchoredPosition(anchored + change * (glm::vec2(1.0f) - m_Pivot));
}

void RectTransform::SetOffsetMax(const glm::vec2& offset) {
    const glm::vec2 change = offset - OffsetMax();
    const glm::vec2 anchored = AnchoredPosition();
    m_SizeDelta += change;
    SetAnchoredPosition(anchored + change * m_Pivot);
}

void RectTransform::Stretch() {
    // Anchors go first because the offset setters place the element relative to them.
    m_AnchorMin = glm::vec2(0.0f);
    m_AnchorMax = glm::vec2(1.0f);
    SetOffsetMin(glm::vec2(0.0f));
    SetOffsetMax(glm::vec2(0.0f));
}

Rect RectTransform::GetRect() const {
    const Rect parent = ParentRect();
    // Anchors 0 and 1 in a parent 200 wide with size delta -20 give a width of 180.
    const glm::vec2 size = m_SizeDelta + (m_AnchorMax - m_AnchorMin) * parent.Size();
    return {-m_Pivot.x * size.x, -m_Pivot.y * size.y, size.x, size.y};
}

std::array<glm::vec3, 4> RectTransform::GetWorldCorners() const {
    const Rect rect = GetRect();
    const Transform* transform = GetTransform();
    const glm::vec2 lo = rect.Min();
    const glm::vec2 hi = rect.Max();
    return {transform->TransformPoint({lo.x, lo.y, 0.0f}),
            transform->TransformPoint({lo.x, hi.y, 0.0f}),
            transform->TransformPoint({hi.x, hi.y, 0.0f}),
            transform->TransformPoint({hi.x, lo.y, 0.0f})};
}

Rect RectTransform::WorldRect() const {
    const auto corners = GetWorldCorners();
    glm::vec2 lo(corners[0].x, corners[0].y);
    glm::vec2 hi = lo;
    for (const glm::vec3& corner : corners) {
        lo = glm::min(lo, glm::vec2(corner.x, corner.y));
        hi = glm::max(hi, glm::vec2(corner.x, corner.y));
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

glm::vec3 RectTransform::NormalizedToWorld(const glm::vec2& normalized) const {
    const Rect rect = GetRect();
    const glm::vec2 local = rect.Min() + rect.Size() * normalized;
    return GetTransform()->TransformPoint({local.x, local.y, 0.0f});
}

}  // namespace engine
