/*
 * Moves the content by writing its anchored position, from three sources: drags,
 * normalized-position setters and the per-frame motion in LateUpdate. A drag records the cursor
 * and content position at its start, and each move places the content relative to that pair.
 * LateUpdate derives a velocity from the movement while dragging, then spends it on gliding or
 * springing back after release. It also compares the content and bounds with the values saved at
 * the last notice, so listeners hear of changes from any source once per frame at most.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/player_loop.h"
#include "engine/core/scene_object.h"
#include "engine/math/maths.h"
#include "engine/render/camera.h"

namespace engine {

namespace {
// Maps a distance past the edge to the smaller stretch shown, which keeps the sign and approaches
// the view size without reaching it. In a view of 100, 100 past the edge shows as (1 - 1 / 1.55) *
// 100, about 35.5.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0.0f)
        return 0.0f;
    return (1.0f - 1.0f / (std::abs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize *
           (overStretching < 0.0f ? -1.0f : 1.0f);
}
}  // namespace

RectTransform* ScrollRect::Viewport() const {
    if (RectTransform* viewport = m_Viewport.Get())
        return viewport;
    return RectTransform::Of(this);
}

ScrollRect::Bounds ScrollRect::ViewBounds() const {
    const RectTransform* viewport = Viewport();
    if (viewport == nullptr)
        return {};
    const Rect rect = viewport->GetRect();
    return {rect.Min(), rect.Max()};
}

// Takes the box around the content's corners in the viewport's local space, so rotation and scale
// of the content are accounted for.
ScrollRect::Bounds ScrollRect::ContentBounds() const {
    const RectTransform* content = m_Content.Get();
    const RectTransform* viewport = Viewport();
    if (content == nullptr || viewport == nullptr)
        return {};
    const Transform* view = viewport->GetTransform();
    Bounds bounds;
    bool first = true;
    for (const glm::vec3& corner : content->GetWorldCorners()) {
        const glm::vec3 local = view->InverseTransformPoint(corner);
        const glm::vec2 point(local.x, local.y);
        bounds.min = first ? point : glm::min(bounds.min, point);
        bounds.max = first ? point : glm::max(bounds.max, point);
        first = false;
    }
    // Content smaller than the view counts as the view's size, placed by the content's pivot.
    const Bounds viewBounds = ViewBounds();
    const glm::vec2 pivot = content->Pivot();
    for (int axis = 0; axis < 2; ++axis) {
        // For a view 200 high and content 120 high with pivot y 1, the excess of 80 all goes
        // below. The content's top then rests at the view's top, and nothing counts as hidden.
        const float excess = viewBounds.Size()[axis] - bounds.Size()[axis];
        if (excess > 0.0f) {
            bounds.min[axis] -= excess * pivot[axis];
            bounds.max[axis] += excess * (1.0f - pivot[axis]);
        }
    }
    return bounds;
}

// The delta is an anchored-position change added directly to viewport-space bounds, so the
// content's parent must share the viewport's axes and scale. With the view at 0 to 200 and content
// at 0 to 500, a delta of 30 leaves a gap on the left and gives -30. Gaps up to 0.001 are ignored
// so that rounding does not start a correction, and a disabled axis stays at 0.
glm::vec2 ScrollRect::CalculateOffset(const glm::vec2& delta) const {
    glm::vec2 offset(0.0f);
    if (m_MovementType == MovementType::Unrestricted)
        return offset;
    const Bounds view = ViewBounds();
    const Bounds content = ContentBounds();
    const glm::vec2 min = content.min + delta;
    const glm::vec2 max = content.max + delta;
    if (m_Horizontal) {
        const float minOffset = view.min.x - min.x;
        const float maxOffset = view.max.x - max.x;
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (m_Vertical) {
        const float minOffset = view.min.y - min.y;
        const float maxOffset = view.max.y - max.y;
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

glm::vec2 ScrollRect::NormalizedPosition() const {
    const Bounds view = ViewBounds();
    const Bounds content = ContentBounds();
    glm::vec2 result(0.0f);
    for (int axis = 0; axis < 2; ++axis) {
        const float hidden = content.Size()[axis] - view.Size()[axis];
        // Avoids dividing by a zero or tiny hidden length.
        if (hidden <= 0.0f || Approximately(content.Size()[axis], view.Size()[axis]))
            result[axis] = view.min[axis] > content.min[axis] ? 1.0f : 0.0f;
        else
            result[axis] = (view.min[axis] - content.min[axis]) / hidden;
    }
    return result;
}

// Writes the content directly, so it also works on an axis whose scrolling is turned off, and it
// does not clamp the value. The notice follows from LateUpdate.
void ScrollRect::SetNormalized(float value, int axis) {
    RectTransform* content = m_Content.Get();
    if (content == nullptr || !std::isfinite(value))
        return;
    const Bounds view = ViewBounds();
    const Bounds bounds = ContentBounds();
    const float hidden = bounds.Size()[axis] - view.Size()[axis];
    const float wantedMin = view.min[axis] - value * hidden;
    glm::vec2 anchored = content->AnchoredPosition();
    const float moved = anchored[axis] + wantedMin - bounds.min[axis];
    if (std::abs(anchored[axis] - moved) > 0.01f) {
        anchored[axis] = moved;
        content->SetAnchoredPosition(anchored);
        // Otherwise the old glide would carry the content away from the position just set.
        m_Velocity.Get()[axis] = 0.0f;
    }
}

void ScrollRect::SetNormalizedPosition(const glm::vec2& position) {
    SetNormalized(position.x, 0);
    SetNormalized(position.y, 1);
}
void ScrollRect::SetHorizontalNormalizedPosition(float value) {
    SetNormalized(value, 0);
}
void ScrollRect::SetVerticalNormalizedPosition(float value) {
    SetNormalized(value, 1);
}

// Drags and per-frame motion go through here, which holds a disabled axis at its current position.
void ScrollRect::SetContentAnchoredPosition(glm::vec2 position) {
    RectTransform* content = m_Content.Get();
    if (content == nullptr)
        return;
    const glm::vec2 current = content->AnchoredPosition();
    if (!m_Horizontal)
        position.x = current.x;
    if (!m_Vertical)
        position.y = current.y;
    if (position != current)
        content->SetAnchoredPosition(position);
}

// Pressing stops a glide at once, even if no drag follows.
void ScrollRect::OnInitializePotentialDrag(PointerEventData& /*data*/) {
    m_Velocity = glm::vec2(0.0f);
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    const RectTransform* viewport = Viewport();
    if (viewport == nullptr || m_Content.Get() == nullptr)
        return;
    // From the press, so the content keeps under the finger (the drag threshold is not lost).
    glm::vec2 cursor;
    if (!ScreenPointToLocalPointInRectangle(*viewport, data.pressPosition,
                                            data.pressEventCamera.Get(), cursor))
        return;
    m_PointerStartLocalCursor = cursor;
    m_ContentStartPosition = m_Content->AnchoredPosition();
    // Set last, so a drag whose start could not be found on the viewport's plane is ignored by
    // OnDrag.
    m_Dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
    if (!m_Dragging.Get())
        return;
    const RectTransform* viewport = Viewport();
    RectTransform* content = m_Content.Get();
    if (viewport == nullptr || content == nullptr)
        return;
    glm::vec2 cursor;
    if (!ScreenPointToLocalPointInRectangle(*viewport, data.position, data.pressEventCamera.Get(),
                                            cursor))
        return;
    // Worked from the drag's start rather than the previous move, so the resistance applied below
    // does not build up from move to move.
    glm::vec2 position = m_ContentStartPosition.Get() + (cursor - m_PointerStartLocalCursor.Get());
    const glm::vec2 offset = CalculateOffset(position - content->AnchoredPosition());
    // Brings the content to the edge; elastic views then give back part of the overshoot. 100 too
    // far in a view of 100 has offset -100, and subtracting about -35.5 leaves it 35.5 past the
    // edge.
    position += offset;
    if (m_MovementType == MovementType::Elastic) {
        const Bounds view = ViewBounds();
        for (int axis = 0; axis < 2; ++axis)
            if (offset[axis] != 0.0f)
                position[axis] -= RubberDelta(offset[axis], view.Size()[axis]);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& /*data*/) {
    m_Dragging = false;
}

void ScrollRect::OnEnable() {
    // Takes the current state as the baseline, so enabling alone does not raise a notice.
    UpdatePrevData();
}

void ScrollRect::OnDisable() {
    m_Dragging = false;
    m_Velocity = glm::vec2(0.0f);
}

void ScrollRect::LateUpdate() {
    RectTransform* content = m_Content.Get();
    if (content == nullptr)
        return;
    const float dt = Time::UnscaledDeltaTime();
    const glm::vec2 offset = CalculateOffset(glm::vec2(0.0f));
    glm::vec2& velocity = m_Velocity.Get();
    if (!m_Dragging.Get() && dt > 0.0f &&
        (offset != glm::vec2(0.0f) || velocity != glm::vec2(0.0f))) {
        glm::vec2 position = content->AnchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            if (m_MovementType == MovementType::Elastic && offset[axis] != 0.0f) {
                float speed = velocity[axis];
                // The spring starts from the glide's speed. The floor on m_Elasticity keeps the
                // smoothing time above zero.
                position[axis] = SmoothDamp(position[axis], position[axis] + offset[axis], speed,
                                            std::max(m_Elasticity, 1e-4f), INFINITY, dt);
                if (std::abs(speed) < 1.0f)
                    speed = 0.0f;
                velocity[axis] = speed;
            } else if (m_Inertia) {
                // Raising the rate to dt makes the decay independent of frame rate: at 0.135, a
                // speed of 1000 falls to 135 after one second, however many frames that takes.
                velocity[axis] *= std::pow(std::clamp(m_DecelerationRate, 0.0f, 1.0f), dt);
                if (std::abs(velocity[axis]) < 1.0f)
                    velocity[axis] = 0.0f;
                position[axis] += velocity[axis] * dt;
            } else {
                velocity[axis] = 0.0f;
            }
        }
        if (m_MovementType == MovementType::Clamped)
            position += CalculateOffset(position - content->AnchoredPosition());
        SetContentAnchoredPosition(position);
    }
    if (m_Dragging.Get() && m_Inertia && dt > 0.0f) {
        // Needs the previous position, so it runs before UpdatePrevData. At dt 0.02 the velocity
        // moves a fifth of the way to the measured one; holding the pointer still therefore drains
        // it, and a release after a pause barely glides.
        const glm::vec2 moved = (content->AnchoredPosition() - m_PrevPosition.Get()) / dt;
        velocity = velocity + (moved - velocity) * std::min(1.0f, dt * 10.0f);
    }
    if (ViewBounds() != m_PrevViewBounds.Get() || ContentBounds() != m_PrevContentBounds.Get() ||
        content->AnchoredPosition() != m_PrevPosition.Get()) {
        // Saved before the listeners run, so content moved by a listener is seen as a new change
        // in the next LateUpdate.
        UpdatePrevData();
        m_OnValueChanged.Invoke(NormalizedPosition());
    }
}

void ScrollRect::UpdatePrevData() {
    const RectTransform* content = m_Content.Get();
    m_PrevPosition = content ? content->AnchoredPosition() : glm::vec2(0.0f);
    m_PrevViewBounds = ViewBounds();
    m_PrevContentBounds = ContentBounds();
}

}  // namespace engine
