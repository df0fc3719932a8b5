#pragma once
// Editor aids that mark places in a scene with simple shapes (cube, sphere, line, mesh, icon, or
// a group of them). The shapes are data assets; a drawer on a scene object combines the object's
// pose with an offset and asks its data to draw. There is no scene editor in this system, so the
// drawing itself does nothing: the data and the pose arithmetic are kept exact, so authored
// scenes and assets load and the composed poses can be checked.
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/behaviour.h"
#include "engine/core/data_asset.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/color.h"
#include "engine/render/mesh.h"

namespace Kelm::Framework::GizmoUtilities {

struct GizmoTransform {
    GizmoTransform() = default;
    GizmoTransform(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale)
        : position(position), rotation(rotation), scale(scale) {}
    GizmoTransform(const glm::vec3& position, const glm::quat& rotation)
        : position(position), rotation(rotation) {}
    explicit GizmoTransform(const glm::vec3& position) : position(position) {}

    // Position zero, identity rotation, scale (1, 1, 1).
    static GizmoTransform Identity() { return GizmoTransform(); }

    glm::vec3 position{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1.0f};

    friend bool operator==(const GizmoTransform&, const GizmoTransform&) = default;
};

class GizmoUtility {
  public:
    static constexpr const char* UseMaxFactorInScaleTooltip =
        "If true, use the maximum factor(x, y, z) in scale as the scale. Otherwise, use minimum "
        "factor.";

    // The largest component of scale with useMaxFactor, else the smallest.
    static float GetScale(const glm::vec3& scale, bool useMaxFactor);
    // The transform's position plus its rotation applied to position x scale.
    static glm::vec3 OffsetPosition(const glm::vec3& position, const GizmoTransform& transform,
                                    const glm::vec3& scale);
};

// Menu "KELM/Framework/GizmoUtilities/<file name>" for each concrete shape.
class GizmoData : public engine::DataAsset {
  public:
    bool CanShow() const { return m_CanShow; }
    // Draws when m_CanShow is on (see the file comment: without an editor nothing is drawn).
    void Draw(const GizmoTransform& transform) {
        if (m_CanShow)
            DrawGizmo(transform);
    }
    virtual void DrawGizmo(const GizmoTransform& transform) = 0;

    bool m_CanShow = true;

  protected:
    GizmoData() = default;
};

class OneColorGizmoData : public GizmoData {
  public:
    const engine::Color& Color() const { return m_Color; }
    // Sets the drawing colour, draws, and restores the previous colour.
    void DrawGizmo(const GizmoTransform& transform) final { DrawGizmoColored(transform); }
    virtual void DrawGizmoColored(const GizmoTransform& transform) = 0;

    engine::Color m_Color = engine::Color::White();

  protected:
    OneColorGizmoData() = default;
};

// File name "CubeGizmo".
class CubeGizmoData : public OneColorGizmoData {
  public:
    bool AlwaysResetRotation() const { return m_AlwaysResetRotation; }
    bool IsWired() const { return m_IsWired; }
    const glm::vec3& CenterOffset() const { return m_CenterOffset; }
    const glm::vec3& Size() const { return m_Size; }
    void DrawGizmoColored(const GizmoTransform&) override {}

    // The centre: position + rotation applied to the centre offset (not scaled).
    glm::vec3 Center(const GizmoTransform& transform) const;
    // The 8 corners of the turned cube (centre + rotation applied to +-size/2 per axis), size =
    // m_Size x scale.
    std::vector<glm::vec3> Corners(const GizmoTransform& transform) const;

    bool m_AlwaysResetRotation = false;
    bool m_IsWired = false;
    glm::vec3 m_CenterOffset{0.0f};
    glm::vec3 m_Size{1.0f};
};

// File name "SphereGizmo".
class SphereGizmoData : public OneColorGizmoData {
  public:
    bool IsWired() const { return m_IsWired; }
    float Radius() const { return m_Radius; }
    bool UseMaxFactorInScale() const { return m_UseMaxFactorInScale; }
    void DrawGizmoColored(const GizmoTransform&) override {}
    // m_Radius x the scale factor.
    float DrawnRadius(const GizmoTransform& transform) const;

    bool m_IsWired = false;
    float m_Radius = 1;
    bool m_UseMaxFactorInScale = true;
};

// File name "LineGizmo".
class LineGizmoData : public OneColorGizmoData {
  public:
    const glm::vec3& StartOffsset() const { return m_StartOffset; }
    const glm::vec3& EndOffset() const { return m_EndOffset; }
    bool UseMaxFactorInScale() const { return m_UseMaxFactorInScale; }
    void DrawGizmoColored(const GizmoTransform&) override {}
    // position + rotation applied to (scale factor x offset).
    glm::vec3 Start(const GizmoTransform& transform) const;
    glm::vec3 End(const GizmoTransform& transform) const;

    glm::vec3 m_StartOffset{0.0f};
    glm::vec3 m_EndOffset{1.0f};
    bool m_UseMaxFactorInScale = true;
};

// File name "MeshGizmo".
class MeshGizmoData : public OneColorGizmoData {
  public:
    bool IsWired() const { return m_IsWired; }
    engine::Mesh* Mesh() const { return m_Mesh.Get(); }
    int SubmeshIndex() const { return m_SubmeshIndex; }
    void DrawGizmoColored(const GizmoTransform&) override {}

    bool m_IsWired = false;
    engine::Ref<engine::Mesh> m_Mesh;
    int m_SubmeshIndex = -1;  // the whole mesh
};

// File name "IconGizmo".
class IconGizmoData : public OneColorGizmoData {
  public:
    const std::string& IconName() const { return m_IconName; }
    bool AllowScaling() const { return m_AllowScaling; }
    const engine::Color& Tint() const { return m_Tint; }
    void DrawGizmoColored(const GizmoTransform&) override {}

    std::string m_IconName;  // a file in the editor's gizmo icon folder
    bool m_AllowScaling = true;
    engine::Color m_Tint = engine::Color::White();
};

struct OffsetGizmo {
    engine::Ref<GizmoData> gizmo;
    GizmoTransform offset = GizmoTransform::Identity();
};

// File name "GizmoGroup".
class GizmoGroupData : public GizmoData {
  public:
    // Each entry with a gizmo draws (when it can show) at ChildTransform.
    void DrawGizmo(const GizmoTransform& transform) override;
    // rotation = group x entry, scale = entry x group, position = group position + group
    // rotation applied to (entry position x group scale).
    static GizmoTransform ChildTransform(const GizmoTransform& group, const GizmoTransform& entry);

    std::vector<OffsetGizmo> m_Gizmos;
};

// Draws its data at its object's pose combined with the offset.
class GizmoDrawer : public engine::Behaviour {
  public:
    GizmoData* Data() const { return m_Data.Get(); }
    bool CanShow() const { return m_CanShow; }
    const GizmoTransform& Offset() const { return m_Offset; }
    bool UseTransformRotation() const { return m_UseTransformRotation; }
    bool UseTransformScale() const { return m_UseTransformScale; }

    // Nothing without data or with m_CanShow off; else the data draws at DrawTransform().
    void DrawGizmo();
    // The object's pose with the offset: scale = offset scale (x the object's world scale with
    // m_UseTransformScale); with m_UseTransformRotation the object's rotation turns the offset.
    GizmoTransform DrawTransform() const;

    engine::Ref<GizmoData> m_Data;
    bool m_CanShow = true;
    GizmoTransform m_Offset = GizmoTransform::Identity();
    bool m_UseTransformRotation = true;
    bool m_UseTransformScale = true;

  protected:
    GizmoDrawer() = default;
};

// Drawn always / only while selected in the editor.
class AlwaysGizmoDrawer : public GizmoDrawer {};
class SelectedGizmoDrawer : public GizmoDrawer {};

}  // namespace Kelm::Framework::GizmoUtilities
