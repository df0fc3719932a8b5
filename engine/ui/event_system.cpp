/*
 * Finds what lies under a screen point and turns press, move and release into handler calls on
 * scene objects. RaycastAll walks the enabled root canvases, casts a ray onto each candidate
 * graphic's plane and sorts the hits front to back. Press, Move and Release share one static
 * pointer state: Press picks the press and drag targets, Move may start a drag and take the press
 * away, and Release decides on the click before clearing the state. Targets are found by climbing
 * from the hit object to the nearest one that handles the event.
 */
#include "engine/ui/event_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/behaviour.h"
#include "engine/core/scene_object.h"
#include "engine/core/static_state.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_elements.h"

namespace engine {

namespace {

struct PointerState {
    PointerEventData data;
    bool pressed = false;
};

PointerState& P() {
    static PointerState state;
    return state;
}

const bool kResetRegistered = StaticState::Register("engine.EventSystem", [] { P() = {}; });

// The ray of a screen point: from the camera (or from far in front of an overlay) into the scene.
void ScreenRay(const glm::vec2& screen, const Camera* camera, glm::vec3& origin,
               glm::vec3& direction) {
    if (camera == nullptr) {
        origin = {screen.x, screen.y, -1.0e6f};
        direction = {0.0f, 0.0f, 1.0f};
        return;
    }
    const glm::vec2 viewport(screen.x / static_cast<float>(Screen::Width()),
                             screen.y / static_cast<float>(Screen::Height()));
    const float nearPlane = camera->m_NearClipPlane;
    origin = camera->ViewportToWorldPoint({viewport.x, viewport.y, nearPlane});
    // The difference of two points one unit of depth apart, not normalised; the plane test divides
    // by the same vector, so its length cancels out.
    direction = camera->ViewportToWorldPoint({viewport.x, viewport.y, nearPlane + 1.0f}) - origin;
}

struct Candidate {
    RaycastResult result;
    bool overlay = false;
    int canvasIndex = 0;
};

// Starts at the graphic's own object and climbs to the scene root; every enabled mask with a rect
// on the way has to contain the point.
bool PassesMasks(const Graphic& graphic, const glm::vec2& screen, const Camera* camera) {
    for (const Transform* t = graphic.GetTransform(); t != nullptr; t = t->Parent()) {
        for (RectMask2D* mask : t->GetSceneObject()->GetComponents<RectMask2D>()) {
            if (!mask->Enabled())
                continue;
            const RectTransform* rect = RectTransform::Of(mask);
            if (rect != nullptr && !RectangleContainsScreenPoint(*rect, screen, camera))
                return false;
        }
    }
    return true;
}

// Walks one root canvas's hierarchy in drawing order.
void CollectHits(const SceneObject* object, Canvas* sortCanvas, int& depth, const glm::vec2& screen,
                 const Camera* camera, bool overlay, int canvasIndex, std::vector<Candidate>& out) {
    if (!object->ActiveInHierarchy())
        return;
    // sortCanvas is passed by value, so an override reaches this object and its descendants but
    // not its siblings, while depth is a reference that runs on through the whole root.
    for (Canvas* nested : object->GetComponents<Canvas>())
        if (nested != sortCanvas && nested->Enabled() && nested->OverrideSorting())
            sortCanvas = nested;
    for (Graphic* graphic : object->GetComponents<Graphic>()) {
        // Counted before the tests, so depth is the place in drawing order even when graphics are
        // skipped: with the second of three not a raycast target, the others keep 0 and 2.
        const int drawn = depth++;
        if (!graphic->Enabled() || !graphic->RaycastTarget())
            continue;
        const RectTransform* rect = graphic->GetRectTransform();
        if (rect == nullptr || !RectangleContainsScreenPoint(*rect, screen, camera))
            continue;
        if (!CanvasGroup::AllowsRaycasts(graphic) || !PassesMasks(*graphic, screen, camera))
            continue;
        Candidate candidate;
        candidate.result.graphic = graphic;
        candidate.result.object = graphic->GetSceneObject();
        candidate.result.canvas = sortCanvas;
        candidate.result.camera = const_cast<Camera*>(camera);
        candidate.result.sortingOrder = sortCanvas->SortingOrder();
        candidate.result.depth = drawn;
        candidate.overlay = overlay;
        candidate.canvasIndex = canvasIndex;
        out.push_back(candidate);
    }
    const Transform* transform = object->GetTransform();
    for (int i = 0; i < transform->ChildCount(); ++i) {
        const SceneObject* child = transform->GetChild(i)->GetSceneObject();
        // A disabled nested canvas hides what is under it.
        bool hidden = false;
        for (Canvas* canvas : child->GetComponents<Canvas>())
            hidden = hidden || !canvas->Enabled();
        if (!hidden)
            CollectHits(child, sortCanvas, depth, screen, camera, overlay, canvasIndex, out);
    }
}

// The nearest object at or above `object` with an active, enabled behaviour implementing H.
template <class H>
SceneObject* HandlerObject(SceneObject* object) {
    for (SceneObject* o = object; o != nullptr;) {
        for (int i = 0; i < o->ComponentCount(); ++i) {
            auto* behaviour = dynamic_cast<Behaviour*>(o->GetComponentAt(i));
            if (behaviour && behaviour->IsActiveAndEnabled() && dynamic_cast<H*>(behaviour))
                return o;
        }
        const Transform* parent = o->GetTransform()->Parent();
        o = parent ? parent->GetSceneObject() : nullptr;
    }
    return nullptr;
}

// Calls every active, enabled handler H on the object, from a snapshot (handlers may change the
// object's components or destroy it).
template <class H, class F>
bool Execute(SceneObject* object, F&& call) {
    if (!IsAlive(object))
        return false;
    std::vector<Ref<Behaviour>> handlers;
    for (int i = 0; i < object->ComponentCount(); ++i)
        if (auto* behaviour = dynamic_cast<Behaviour*>(object->GetComponentAt(i)))
            if (dynamic_cast<H*>(behaviour))
                handlers.emplace_back(behaviour);
    bool any = false;
    for (const Ref<Behaviour>& handler : handlers) {
        Behaviour* behaviour = handler.Get();
        // Checked again just before the call, because an earlier handler in the snapshot may have
        // disabled or destroyed this one.
        if (behaviour == nullptr || !behaviour->IsActiveAndEnabled())
            continue;
        any = true;
        // A throwing handler is logged and the rest still run, and Press, Move and Release get to
        // finish updating the pointer state.
        try {
            call(*dynamic_cast<H*>(behaviour));
        } catch (const std::exception& failure) {
            Log::Error(ExceptionText(failure), behaviour);
        } catch (...) {
            Log::Error("Unknown exception", behaviour);
        }
    }
    return any;
}

void Press(const glm::vec2& screen) {
    PointerState& p = P();
    PointerEventData& data = p.data;
    data = PointerEventData{};
    data.position = screen;
    data.pressPosition = screen;
    data.eligibleForClick = true;
    p.pressed = true;
    const std::vector<RaycastResult> hits = EventSystem::RaycastAll(screen);
    SceneObject* hit = hits.empty() ? nullptr : hits.front().object;
    data.pointerCurrent = hit;
    data.pressEventCamera = hits.empty() ? nullptr : hits.front().camera;
    // The nearest down handler becomes the press target; without one, the nearest click handler
    // does, so that Release has something to compare with. If a nearer object takes the down, a
    // click handler further up is not called.
    SceneObject* press = HandlerObject<IPointerDownHandler>(hit);
    if (press != nullptr)
        Execute<IPointerDownHandler>(press, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    else
        press = HandlerObject<IPointerClickHandler>(hit);
    data.pointerPress = press;
    SceneObject* drag = HandlerObject<IDragHandler>(hit);
    data.pointerDrag = drag;
    if (drag != nullptr)
        Execute<IInitializePotentialDragHandler>(
            drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
}

void Move(const glm::vec2& screen) {
    PointerState& p = P();
    PointerEventData& data = p.data;
    data.delta = screen - data.position;
    data.position = screen;
    if (!p.pressed)
        return;
    SceneObject* drag = data.pointerDrag.Get();
    if (drag == nullptr)
        return;
    if (!data.dragging) {
        const glm::vec2 moved = screen - data.pressPosition;
        // Compares squares to spare a square root: a move of (3, 4) has square 25 and starts a
        // drag if the threshold is 5 or less.
        if (glm::dot(moved, moved) < EventSystem::kDragThreshold * EventSystem::kDragThreshold)
            return;
        Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
        data.dragging = true;
    }
    // A drag target other than the press target, such as a scrolling parent around a button, takes
    // the press over: the pressed object gets its pointer-up and no click follows. When both are
    // the same object, the press stays and release can still click.
    if (data.pointerPress.Get() != drag) {
        if (SceneObject* press = data.pointerPress.Get())
            Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        data.eligibleForClick = false;
        data.pointerPress = nullptr;
    }
    if (SceneObject* live = data.pointerDrag.Get())
        Execute<IDragHandler>(live, [&](IDragHandler& h) { h.OnDrag(data); });
}

void Release(const glm::vec2& screen) {
    PointerState& p = P();
    PointerEventData& data = p.data;
    // Brings a drag to the release point first; this last step can itself cross the threshold and
    // take the press away.
    if (screen != data.position)
        Move(screen);
    const std::vector<RaycastResult> hits = EventSystem::RaycastAll(screen);
    SceneObject* hit = hits.empty() ? nullptr : hits.front().object;
    data.pointerCurrent = hit;
    SceneObject* press = data.pointerPress.Get();
    if (press != nullptr)
        Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    // Looked up after the pointer-up handlers, so a click handler they disabled is not found.
    SceneObject* click = HandlerObject<IPointerClickHandler>(hit);
    press = data.pointerPress.Get();
    // A click needs the release to resolve to the object that was pressed: pressing one button and
    // releasing over another clicks neither.
    if (press != nullptr && press == click && data.eligibleForClick)
        Execute<IPointerClickHandler>(press,
                                      [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    if (SceneObject* drag = data.pointerDrag.Get(); drag != nullptr && data.dragging)
        Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    data.pointerPress = nullptr;
    data.pointerDrag = nullptr;
    data.dragging = false;
    data.eligibleForClick = false;
    p.pressed = false;
}

}  // namespace

bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, const glm::vec2& screenPosition,
                                        const Camera* camera, glm::vec2& localPoint) {
    (void)kResetRegistered;
    glm::vec3 origin;
    glm::vec3 direction;
    ScreenRay(screenPosition, camera, origin, direction);
    const Transform* transform = rect.GetTransform();
    const glm::vec3 normal = transform->Forward();
    const float facing = glm::dot(direction, normal);
    // A ray almost parallel to the plane has no usable crossing, and the division below needs a
    // facing clear of 0.
    if (std::abs(facing) < 1e-8f)
        return false;
    // Solves for the point where the ray meets the plane through the transform's position. For
    // overlay pixel (200, 300), a position at z = 0 and normal (0, 0, 1), along is 1e6 and the hit
    // is (200, 300, 0).
    const float along = glm::dot(transform->Position() - origin, normal) / facing;
    // A plane behind the camera is a miss; an overlay has no such side.
    if (camera != nullptr && along < 0.0f)
        return false;
    const glm::vec3 local = transform->InverseTransformPoint(origin + direction * along);
    localPoint = {local.x, local.y};
    return std::isfinite(localPoint.x) && std::isfinite(localPoint.y);
}

bool RectangleContainsScreenPoint(const RectTransform& rect, const glm::vec2& screenPosition,
                                  const Camera* camera) {
    glm::vec2 local;
    return ScreenPointToLocalPointInRectangle(rect, screenPosition, camera, local) &&
           rect.GetRect().Contains(local);
}

std::vector<RaycastResult> EventSystem::RaycastAll(const glm::vec2& screenPosition) {
    std::vector<Candidate> candidates;
    const std::vector<Canvas*> canvases = detail::EnabledCanvases();
    for (size_t index = 0; index < canvases.size(); ++index) {
        Canvas* canvas = canvases[index];
        // Nested canvases are reached by their root's walk, so starting at them as well would list
        // their graphics twice.
        if (!canvas->IsActiveAndEnabled() || !canvas->IsRootCanvas())
            continue;
        const Camera* camera = canvas->RaycastCamera();
        if (camera == nullptr && canvas->GetRenderMode() == RenderMode::WorldSpace)
            continue;  // nothing sees it
        const bool overlay = camera == nullptr;
        int depth = 0;
        CollectHits(canvas->GetSceneObject(), canvas, depth, screenPosition, camera, overlay,
                    static_cast<int>(index), candidates);
    }
    // Front first: overlays, then higher sorting order, then the canvas enabled later, then the
    // graphic drawn later. Depth restarts at 0 in each root, so it only decides between hits of
    // the same root; there, order 5 at depth 2 beats order 0 at depth 9.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) {
                         if (a.overlay != b.overlay)
                             return a.overlay;
                         if (a.result.sortingOrder != b.result.sortingOrder)
                             return a.result.sortingOrder > b.result.sortingOrder;
                         if (a.canvasIndex != b.canvasIndex)
                             return a.canvasIndex > b.canvasIndex;
                         return a.result.depth > b.result.depth;
                     });
    std::vector<RaycastResult> results;
    results.reserve(candidates.size());
    for (const Candidate& candidate : candidates)
        results.push_back(candidate.result);
    return results;
}

SceneObject* EventSystem::TopmostObject(const glm::vec2& screenPosition) {
    const std::vector<RaycastResult> hits = RaycastAll(screenPosition);
    return hits.empty() ? nullptr : hits.front().object;
}

// Null again once a drag on another object has taken the press, and after release.
SceneObject* EventSystem::PressedObject() {
    return P().data.pointerPress.Get();
}

void detail::BeginUIPointerFrame() {
    Canvas::ForceUpdateCanvases();
}

// Handlers run before this returns. Actions build on one shared state: a release without a press
// calls no handler, and a second press starts over without a pointer-up for the first target.
void detail::HandleUIPointer(PointerAction action, const glm::vec2& screenPosition) {
    switch (action) {
        case PointerAction::Press:
            Press(screenPosition);
            break;
        case PointerAction::Move:
            Move(screenPosition);
            break;
        case PointerAction::Release:
            Release(screenPosition);
            break;
    }
}

}  // namespace engine
