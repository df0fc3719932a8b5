#pragma once
// The UI's pointer handling and raycast.
//
// Raycast: the graphics hit at a screen point, topmost first. A graphic is hit when it is
// active and enabled with m_RaycastTarget set, under an enabled canvas, the point falls inside
// its rect (and inside every RectMask2D above it), and every canvas group above it (up to one
// that ignores its parents) blocks raycasts. Order: screen-overlay canvases above the others,
// then the higher sorting order (a nested canvas with m_OverrideSorting uses its own), then the
// canvas enabled later, then the element drawn later (depth-first hierarchy order: later
// siblings and children lie on top).
//
// Pointer handling (one pointer, fed through engine::Input and run at the start of the frame):
//   - press: the topmost hit's nearest object (itself or an ancestor) with a press handler gets
//     OnPointerDown and becomes the pressed object; without one, the nearest with a click
//     handler is the pressed object. The nearest drag handler is the drag object and gets
//     OnInitializePotentialDrag;
//   - move: once the pointer has moved kDragThreshold pixels from the press, the drag object
//     gets OnBeginDrag, then OnDrag on every move. A drag object other than the pressed one
//     takes the gesture over: the pressed object gets OnPointerUp and no click follows;
//   - release: the pressed object gets OnPointerUp, then OnPointerClick when the nearest click
//     handler of the topmost hit under the release point is that same object; a drag in
//     progress gets OnEndDrag.
// Handlers are the active and enabled behaviours of that object that implement the interface.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/object.h"
#include "engine/render/camera.h"

namespace engine {

class Canvas;
class Graphic;
class RectTransform;
class SceneObject;

struct PointerEventData {
    glm::vec2 position{0.0f};
    glm::vec2 delta{0.0f};
    glm::vec2 pressPosition{0.0f};
    Ref<SceneObject> pointerPress;    // the object that took the press
    Ref<SceneObject> pointerDrag;     // the object that takes drags
    Ref<SceneObject> pointerCurrent;  // the object of the topmost hit now
    Ref<Camera> pressEventCamera;     // the camera of the pressed hit's canvas (none: overlay)
    bool dragging = false;
    bool eligibleForClick = false;
};

class IPointerDownHandler {
  public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
class IPointerUpHandler {
  public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
class IPointerClickHandler {
  public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
class IInitializePotentialDragHandler {
  public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};
class IBeginDragHandler {
  public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
class IDragHandler {
  public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};
class IEndDragHandler {
  public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};

struct RaycastResult {
    Graphic* graphic = nullptr;
    SceneObject* object = nullptr;
    Canvas* canvas = nullptr;  // the canvas it sorts by
    Camera* camera = nullptr;  // the camera that sees it (none: overlay)
    int sortingOrder = 0;
    int depth = 0;
};

class EventSystem {
  public:
    EventSystem() = delete;

    // Pixels the pointer moves from its press before a drag begins.
    static constexpr float kDragThreshold = 10.0f;

    // The graphics hit at the screen point, topmost first (valid within the call).
    static std::vector<RaycastResult> RaycastAll(const glm::vec2& screenPosition);
    // The topmost hit's object, or null.
    static SceneObject* TopmostObject(const glm::vec2& screenPosition);
    // The object now pressed by the pointer, or null.
    static SceneObject* PressedObject();
};

// Where a screen point falls on a rect's plane, in the rect's local space; false when the ray
// misses the plane (parallel, or behind the camera). camera null: the screen-overlay space.
bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, const glm::vec2& screenPosition,
                                        const Camera* camera, glm::vec2& localPoint);
bool RectangleContainsScreenPoint(const RectTransform& rect, const glm::vec2& screenPosition,
                                  const Camera* camera);

namespace detail {
enum class PointerAction { Press, Move, Release };
// Called by the input system, in the order events were fed.
void BeginUIPointerFrame();
void HandleUIPointer(PointerAction action, const glm::vec2& screenPosition);
}  // namespace detail

}  // namespace engine
