/*
 * Computes where gizmo shapes lie and how large they are, and passes poses down from a drawer to
 * its data. GizmoDrawer combines its object's pose with an offset and hands the result to the
 * data's Draw. A group composes that pose with each entry's offset and calls Draw again, so groups
 * can nest and each level applies its own show switch.
 */
#include "framework/presentation/gizmos/gizmo_data.h"

#include <algorithm>

namespace Kelm::Framework::GizmoUtilities {

// Components are compared with their signs: (-3, 1, 2) gives 2 as the largest and -3 as the
// smallest.
float GizmoUtility::GetScale(const glm::vec3& scale, bool useMaxFactor) {
    return useMaxFactor ? std::max({scale.x, scale.y, scale.z})
                        : std::min({scale.x, scale.y, scale.z});
}

glm::vec3 GizmoUtility::OffsetPosition(const glm::vec3& position, const GizmoTransform& transform,
                                       const glm::vec3& scale) {
    // Scaling comes before rotation, so it acts on the local axes; the factor is the scale
    // argument, not transform.scale.
    return transform.position + transform.rotation * (position * scale);
}

glm::vec3 CubeGizmoData::Center(const GizmoTransform& transform) const {
    return transform.position + transform.rotation * m_CenterOffset;
}

std::vector<glm::vec3> CubeGizmoData::Corners(const GizmoTransform& transform) const {
    const glm::vec3 half = m_Size * transform.scale * 0.5f;
    const glm::vec3 center = Center(transform);
    std::vector<glm::vec3> corners;
    // z varies fastest and x slowest, so with x, y and z as 0 or 1 a corner's index is 4x + 2y +
    // z.
    for (float x : {-1.0f, 1.0f})
        for (float y : {-1.0f, 1.0f})
            for (float z : {-1.0f, 1.0f})
                corners.push_back(center + transform.rotation * (half * glm::vec3(x, y, z)));
    return corners;
}

float SphereGizmoData::DrawnRadius(const GizmoTransform& transform) const {
    return m_Radius * GizmoUtility::GetScale(transform.scale, m_UseMaxFactorInScale);
}

glm::vec3 LineGizmoData::Start(const GizmoTransform& transform) const {
    // One factor for all three axes keeps the line's local direction when the scale is uneven and
    // the factor positive.
    const float s = GizmoUtility::GetScale(transform.scale, m_UseMaxFactorInScale);
    return transform.position + transform.rotation * (s * m_StartOffset);
}

glm::vec3 LineGizmoData::End(const GizmoTransform& transform) const {
    const float s = GizmoUtility::GetScale(transform.scale, m_UseMaxFactorInScale);
    return transform.position + transform.rotation * (s * m_EndOffset);
}

void GizmoGroupData::DrawGizmo(const GizmoTransform& transform) {
    for (const OffsetGizmo& entry : m_Gizmos) {
        if (GizmoData* gizmo = entry.gizmo.Get())
            gizmo->Draw(ChildTransform(transform, entry.offset));
    }
}

GizmoTransform GizmoGroupData::ChildTransform(const GizmoTransform& group,
                                              const GizmoTransform& entry) {
    // A group at (1, 0, 0) with scale 2, turned 90 degrees about z, puts an entry at (1, 0, 0) at
    // (1, 2, 0).
    return GizmoTransform(group.position + group.rotation * (entry.position * group.scale),
                          group.rotation * entry.rotation, entry.scale * group.scale);
}

void GizmoDrawer::DrawGizmo() {
    GizmoData* data = m_Data.Get();
    if (data == nullptr || !m_CanShow)
        return;
    data->Draw(DrawTransform());
}

GizmoTransform GizmoDrawer::DrawTransform() const {
    const engine::Transform* transform = GetTransform();
    glm::vec3 scale = m_Offset.scale;
    if (m_UseTransformScale)
        scale *= transform->LossyScale();
    // The offset position is turned but not multiplied by the world scale, unlike an entry's
    // position in a group. Without the rotation switch the offset is taken along the world axes.
    if (m_UseTransformRotation)
        return GizmoTransform(transform->Position() + transform->Rotation() * m_Offset.position,
                              transform->Rotation() * m_Offset.rotation, scale);
    return GizmoTransform(transform->Position() + m_Offset.position, m_Offset.rotation, scale);
}

}  // namespace Kelm::Framework::GizmoUtilities
