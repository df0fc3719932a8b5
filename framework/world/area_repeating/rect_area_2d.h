#pragma once
// 2D area repeating: a backdrop kept filling the camera's view. The view is a rectangle area that
// computes, for each registered repeater, the rectangle the camera sees at the repeater's depth
// (this frame and last frame) and the scale change that a change of depth distance causes.
// Repeaters find the area through a link asset, so they can live in other templates than the
// camera. x runs right, y up, depth along z; the camera looks along the depth axis.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/object.h"
#include "engine/core/transient.h"
#include "engine/render/camera.h"
#include "framework/foundation/links/component_link.h"
#include "framework/foundation/links/data_asset_link.h"

namespace Kelm::Framework::AreaRepeating2D {

// An axis-aligned rectangle in world units at some depth.
struct Rect {
    float x = 0;  // x minimum
    float y = 0;  // y minimum
    float width = 0;
    float height = 0;

    float XMin() const { return x; }
    float YMin() const { return y; }
    float XMax() const { return x + width; }
    float YMax() const { return y + height; }
    glm::vec2 Center() const { return {x + width / 2, y + height / 2}; }
    // The rectangle spanned by two corners, in either order.
    static Rect FromCorners(const glm::vec2& a, const glm::vec2& b);
    static Rect FromCenter(const glm::vec2& center, float width, float height);
};

class IRepeater2D {
  public:
    virtual ~IRepeater2D() = default;
    virtual float CurrentPositionZ() const = 0;
    virtual float PreviousPositionZ() const = 0;
    virtual void Initialize(const Rect& currentRect) = 0;
    virtual void UpdateTransform(const Rect& previousRect, const Rect& currentRect,
                                 float distanceScaleChange) = 0;
};

class IRectArea2D {
  public:
    virtual ~IRectArea2D() = default;
    virtual void Initialize() = 0;
    virtual Rect GetRect(const IRepeater2D& repeater) const = 0;
    virtual void AddRepeater(IRepeater2D* repeater) = 0;
    virtual void RemoveRepeater(IRepeater2D* repeater) = 0;
};

// Menu "KELM/Framework/AreaRepeating2D/RectArea2DAssetLink", file "RectArea2DAssetLink". It
// holds the area component as a behaviour (a link's type must be complete where the area class
// names its link base); Area() gives its area face.
class RectArea2DAssetLink : public ComponentAssetLinking::DataAssetLink<engine::Behaviour> {
  public:
    // The linked area, or null.
    IRectArea2D* Area() const;
};

// An area that registers itself into its link asset as link components do.
class BaseRectArea2D : public ComponentAssetLinking::ComponentLink<engine::Behaviour>,
                       public IRectArea2D {
  public:
    // Authored.
    engine::Ref<RectArea2DAssetLink> m_AssetLink;

    engine::Behaviour* LinkedObject() const override { return const_cast<BaseRectArea2D*>(this); }

    // Appends (duplicates too). A repeater registered after the area's own initialisation is
    // initialised at once, so it never receives updates before its first rectangle.
    void AddRepeater(IRepeater2D* repeater) override;
    // Removes the first occurrence.
    void RemoveRepeater(IRepeater2D* repeater) override;
    // Initialises each registered repeater, in order, with its rectangle.
    void Initialize() override;
    bool IsInitialized() const { return m_Initialized; }

    virtual void GetUpdateRects(const IRepeater2D& repeater, Rect& previousRect, Rect& currentRect,
                                float& distanceScaleChange) = 0;

  protected:
    BaseRectArea2D() = default;
    ComponentAssetLinking::DataAssetLink<engine::Behaviour>* LinkedDataAsset() const override {
        return m_AssetLink.Get();
    }
    // For each live registered repeater, in order: its update rectangles, then its update.
    void UpdateRepeaters();

  private:
    struct Entry {
        IRepeater2D* repeater;
        // A repeater that is an engine object is skipped once destroyed.
        bool isObject;
        engine::Ref<engine::Object> liveness;
    };
    std::vector<Entry> Live() const;

    engine::Transient<std::vector<Entry>> m_Repeaters;
    engine::Transient<bool> m_Initialized;
};

// The area that a camera sees.
class CameraRectArea2D : public BaseRectArea2D {
  public:
    // The depth distance at which a perspective camera's view height is measured.
    static constexpr float FOVDistance = 10.0f;

    // Authored.
    engine::Ref<engine::Camera> m_Camera;

    // Initialises the registered repeaters, then stores the camera values.
    void Initialize() override;
    // The view at the repeater's depth, this frame.
    Rect GetRect(const IRepeater2D& repeater) const override;
    // Last frame's view at the repeater's last depth and the scale change between the two. A
    // repeater at (or, last frame, at) the camera's own depth has no distance ratio; it gets a
    // scale change of 1.
    void GetUpdateRects(const IRepeater2D& repeater, Rect& previousRect, Rect& currentRect,
                        float& distanceScaleChange) override;

  protected:
    void Start() override;
    // After the camera moved (in Update), so the view is this frame's.
    void LateUpdate() override;

  private:
    engine::Camera& CameraOrThrow() const;
    // 2 x the orthographic size, or the perspective view height at FOVDistance.
    float ViewSize(const engine::Camera& camera) const;
    void StoreCameraValues();

    engine::Transient<glm::vec3> m_PrevCameraPosition;
    engine::Transient<float> m_PrevCameraAspect;
    engine::Transient<float> m_PrevCameraSize;
    engine::Transient<bool> m_WarnedAtCameraDepth;
};

}  // namespace Kelm::Framework::AreaRepeating2D
