#pragma once
// Canvases and what they share with the elements under them: the screen's resolution, the
// canvas's render mode and sorting order, the scaler that sizes a canvas to a reference
// resolution, and canvas groups (alpha, interactable, blocks raycasts).
//
// An enabled root canvas is laid out at once (so UI built under it is placed against it), at the
// start of every frame, when the resolution changes and on ForceUpdateCanvases:
//   - screen overlay (and screen with camera but no camera): its rect is the screen divided by
//     the scale factor, its pivot sits at the screen's centre and its scale is the scale factor,
//     so world x and y under it are screen pixels;
//   - screen with camera: the same rect, placed m_PlaneDistance in front of the camera, facing
//     the way it looks and scaled so that it fills the view;
//   - world space: left where it is.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"

namespace engine {

class RectTransform;

// The screen's resolution in pixels (default 1080 x 1920, a portrait phone).
class Screen {
  public:
    Screen() = delete;
    static int Width();
    static int Height();
    // Both at least 1; canvases are laid out again.
    static void SetResolution(int width, int height);
};

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Behaviour {
  public:
    // Authored.
    RenderMode m_RenderMode = RenderMode::ScreenSpaceOverlay;
    int m_SortingOrder = 0;
    // A nested canvas with this set sorts by its own order instead of its root's.
    bool m_OverrideSorting = false;
    Ref<Camera> m_WorldCamera;  // screen with camera: the camera; world: the raycasting camera
    float m_PlaneDistance = 100.0f;

    Canvas() = default;
    Canvas(const Canvas&) = default;

    RenderMode GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(RenderMode mode);
    int SortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int order) { m_SortingOrder = order; }
    bool OverrideSorting() const { return m_OverrideSorting; }
    void SetOverrideSorting(bool value) { m_OverrideSorting = value; }
    Camera* WorldCamera() const { return m_WorldCamera.Get(); }
    void SetWorldCamera(Camera* camera);

    // No enabled canvas above it.
    bool IsRootCanvas() const;
    Canvas* RootCanvas();
    // The root's scale factor (1 without a scaler).
    float ScaleFactor() const;
    // The camera that sees this canvas: none for an overlay; the world camera, else the main
    // camera, for the others.
    Camera* RaycastCamera() const;

    // Every enabled canvas on an object active in the hierarchy, in creation order.
    static std::vector<Canvas*> AllCanvases();
    // Lays out every root canvas now.
    static void ForceUpdateCanvases();
    // Lays out this canvas's root.
    void UpdateLayout();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    // Sets the root's rect size for the screen (non-world roots only).
    void ApplySize();
};

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

// Sits beside a root canvas and gives it its scale factor.
class CanvasScaler : public Behaviour {
  public:
    // Authored.
    ScaleMode m_UiScaleMode = ScaleMode::ConstantPixelSize;
    float m_ScaleFactor = 1.0f;  // constant pixel size
    glm::vec2 m_ReferenceResolution{800.0f, 600.0f};
    ScreenMatchMode m_ScreenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float m_MatchWidthOrHeight = 0.0f;  // 0 width, 1 height

    CanvasScaler() = default;
    CanvasScaler(const CanvasScaler&) = default;

    // The factor for the current resolution; never below a hair above 0.
    float ComputeScaleFactor() const;

  protected:
    void OnEnable() override;
};

// Settings for an object and everything under it: alpha multiplies down the hierarchy, and
// interactable or blocking switched off in any group above (up to a group that ignores its
// parents) switches them off below.
class CanvasGroup : public Behaviour {
  public:
    // Authored.
    float m_Alpha = 1.0f;
    bool m_Interactable = true;
    bool m_BlocksRaycasts = true;
    bool m_IgnoreParentGroups = false;

    CanvasGroup() = default;
    CanvasGroup(const CanvasGroup&) = default;

    float Alpha() const { return m_Alpha; }
    // Held in [0, 1] (NaN reads as 0).
    void SetAlpha(float alpha);
    bool Interactable() const { return m_Interactable; }
    void SetInteractable(bool value) { m_Interactable = value; }
    bool BlocksRaycasts() const { return m_BlocksRaycasts; }
    void SetBlocksRaycasts(bool value) { m_BlocksRaycasts = value; }
    bool IgnoreParentGroups() const { return m_IgnoreParentGroups; }
    void SetIgnoreParentGroups(bool value) { m_IgnoreParentGroups = value; }

    // What the groups above an object (itself included) allow: every enabled group up to and
    // including the first that ignores its parents.
    static bool AllowsInteraction(const Component* component);
    static bool AllowsRaycasts(const Component* component);
    static float EffectiveAlpha(const Component* component);
};

namespace detail {
// The enabled canvases in the order they were enabled.
const std::vector<Canvas*>& EnabledCanvases();
}  // namespace detail

}  // namespace engine
