/*
 * Works out, for each registered repeater, the rectangle a camera sees at that repeater's depth,
 * both now and at the last update, and passes the two on with a scale change. The base class keeps
 * the registrations and the initialised flag, while the camera class supplies the rectangles.
 * Start hands out first rectangles and then stores the camera's position, aspect and view size;
 * LateUpdate sends updates measured against those stored values and only then replaces them.
 */
#include "framework/world/area_repeating/rect_area_2d.h"

#include <algorithm>
#include <cmath>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace Kelm::Framework::AreaRepeating2D {

Rect Rect::FromCorners(const glm::vec2& a, const glm::vec2& b) {
    const glm::vec2 low = glm::min(a, b);
    const glm::vec2 high = glm::max(a, b);
    return {low.x, low.y, high.x - low.x, high.y - low.y};
}

Rect Rect::FromCenter(const glm::vec2& center, float width, float height) {
    return {center.x - width / 2, center.y - height / 2, width, height};
}

IRectArea2D* RectArea2DAssetLink::Area() const {
    return dynamic_cast<IRectArea2D*>(LinkedObject());
}

// ---- BaseRectArea2D ----

void BaseRectArea2D::AddRepeater(IRepeater2D* repeater) {
    if (repeater == nullptr)
        return;
    auto* object = dynamic_cast<engine::Object*>(repeater);
    // For an engine object the reference shows when it is destroyed. A repeater of another kind
    // gives no such sign, so it stays listed until it is removed.
    m_Repeaters->push_back({repeater, object != nullptr, engine::Ref<engine::Object>(object)});
    if (*m_Initialized)
        repeater->Initialize(GetRect(*repeater));
}

void BaseRectArea2D::RemoveRepeater(IRepeater2D* repeater) {
    auto& repeaters = *m_Repeaters;
    auto found = std::find_if(repeaters.begin(), repeaters.end(), [repeater](const Entry& entry) {
        return entry.repeater == repeater;
    });
    if (found != repeaters.end())
        repeaters.erase(found);
}

// Returns a copy, so a repeater that registers or unregisters others during its own call does not
// disturb the loop running over the result.
std::vector<BaseRectArea2D::Entry> BaseRectArea2D::Live() const {
    std::vector<Entry> live;
    for (const Entry& entry : *m_Repeaters)
        if (!entry.isObject || entry.liveness)
            live.push_back(entry);
    return live;
}

void BaseRectArea2D::Initialize() {
    // Set before the loop, so that a repeater registered from inside one of these calls, and hence
    // absent from the copied list, gets its rectangle at once from AddRepeater.
    m_Initialized = true;
    for (const Entry& entry : Live())
        entry.repeater->Initialize(GetRect(*entry.repeater));
}

void BaseRectArea2D::UpdateRepeaters() {
    for (const Entry& entry : Live()) {
        Rect previous;
        Rect current;
        float distanceScaleChange = 1;
        GetUpdateRects(*entry.repeater, previous, current, distanceScaleChange);
        entry.repeater->UpdateTransform(previous, current, distanceScaleChange);
    }
}

// ---- CameraRectArea2D ----

engine::Camera& CameraRectArea2D::CameraOrThrow() const {
    engine::Camera* camera = m_Camera.Get();
    if (camera == nullptr)
        throw engine::NullReferenceException("The camera of " + ToString() + " is missing.");
    return *camera;
}

float CameraRectArea2D::ViewSize(const engine::Camera& camera) const {
    // The orthographic size is half the view height: a size of 5 gives 10.
    if (camera.Orthographic())
        return 2 * camera.OrthographicSize();
    const glm::vec3 top = camera.ViewportToWorldPoint({0, 1, FOVDistance});
    const glm::vec3 bottom = camera.ViewportToWorldPoint({0, 0, FOVDistance});
    return top.y - bottom.y;
}

void CameraRectArea2D::StoreCameraValues() {
    const engine::Camera& camera = CameraOrThrow();
    m_PrevCameraPosition = camera.GetTransform()->Position();
    m_PrevCameraAspect = camera.Aspect();
    m_PrevCameraSize = ViewSize(camera);
}

void CameraRectArea2D::Initialize() {
    BaseRectArea2D::Initialize();
    StoreCameraValues();
}

void CameraRectArea2D::Start() {
    Initialize();
}

void CameraRectArea2D::LateUpdate() {
    // Updates come first because GetUpdateRects reads the stored values as last frame's; storing
    // earlier would hide the camera's movement.
    UpdateRepeaters();
    StoreCameraValues();
}

Rect CameraRectArea2D::GetRect(const IRepeater2D& repeater) const {
    const engine::Camera& camera = CameraOrThrow();
    const float distance = repeater.CurrentPositionZ() - camera.GetTransform()->Position().z;
    const glm::vec3 bottomLeft = camera.ViewportToWorldPoint({0, 0, distance});
    const glm::vec3 topRight = camera.ViewportToWorldPoint({1, 1, distance});
    return Rect::FromCorners(bottomLeft, topRight);
}

void CameraRectArea2D::GetUpdateRects(const IRepeater2D& repeater, Rect& previousRect,
                                      Rect& currentRect, float& distanceScaleChange) {
    const engine::Camera& camera = CameraOrThrow();
    currentRect = GetRect(repeater);
    float height = *m_PrevCameraSize;
    distanceScaleChange = 1;
    if (!camera.Orthographic()) {
        const float previousDistance = repeater.PreviousPositionZ() - m_PrevCameraPosition->z;
        const float currentDistance =
            repeater.CurrentPositionZ() - camera.GetTransform()->Position().z;
        const float ratio = previousDistance / currentDistance;
        const float currentSize = ViewSize(camera);
        // A current distance of 0 makes the ratio infinite or NaN, a previous distance of 0 makes
        // it 0, and depths on opposite sides of the camera make it negative. All of these take the
        // other branch.
        if (std::isfinite(ratio) && ratio > 0 && currentSize > 0) {
            // Distance falling from 20 to 10 with an unchanged field of view gives ratio 2: a
            // current height of 8 means 16 before, and the scale change is 0.5.
            height = ratio * (*m_PrevCameraSize / currentSize) * currentRect.height;
            distanceScaleChange = 1 / ratio;
        } else {
            // At the camera's own depth (now or last frame) there is no distance to compare.
            if (!*m_WarnedAtCameraDepth) {
                m_WarnedAtCameraDepth = true;
                engine::Log::Warning(ToString() +
                                         ": a repeater lies at the camera's depth (or behind it); "
                                         "it is moved without a change of scale.",
                                     this);
            }
            height = currentRect.height;
        }
    }
    previousRect =
        Rect::FromCenter(glm::vec2(*m_PrevCameraPosition), height * *m_PrevCameraAspect, height);
}

}  // namespace Kelm::Framework::AreaRepeating2D
