/*
 * Picks the main camera and converts points between world and viewport space. The two conversions
 * mirror each other: both use the transform's pose and the extents from HalfExtents, and a
 * perspective camera also scales by depth.
 */
#include "engine/render/camera.h"

#include <cmath>
#include <numbers>

#include "engine/core/scene_object.h"

namespace engine {

Camera* Camera::Main() {
    for (Camera* camera : FindObjectsOfType<Camera>())
        if (camera->m_IsMainCamera && camera->Enabled())
            return camera;
    return nullptr;
}

glm::vec2 Camera::HalfExtents() const {
    // Dividing by 360 instead of 180 halves the angle while turning it into radians: 60 degrees
    // gives tan(30 degrees), about 0.577, and an aspect of 16/9 then makes the half width about
    // 1.026.
    float halfHeight = m_Orthographic
                           ? m_OrthographicSize
                           : std::tan(m_FieldOfView * std::numbers::pi_v<float> / 360.0f);
    return {halfHeight * m_Aspect, halfHeight};
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    const Transform* transform = GetTransform();
    glm::vec3 local = glm::inverse(transform->Rotation()) * (world - transform->Position());
    glm::vec2 half = HalfExtents();
    float scale = 1.0f;
    if (!m_Orthographic) {
        constexpr float kHair = 1e-6f;
        // Only depths within a hair of zero are replaced. A point behind the camera keeps its
        // negative depth, so its x and y come out mirrored.
        float depth = std::abs(local.z) < kHair ? kHair : local.z;
        scale = 1.0f / depth;
    }
    return {0.5f + 0.5f * local.x * scale / half.x, 0.5f + 0.5f * local.y * scale / half.y,
            local.z};
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& viewport) const {
    const Transform* transform = GetTransform();
    glm::vec2 half = HalfExtents();
    float scale = m_Orthographic ? 1.0f : viewport.z;
    glm::vec3 local((viewport.x - 0.5f) * 2.0f * half.x * scale,
                    (viewport.y - 0.5f) * 2.0f * half.y * scale, viewport.z);
    return transform->Position() + transform->Rotation() * local;
}

}  // namespace engine
