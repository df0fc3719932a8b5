/*
 * Sizes and places root canvases against the screen resolution and works out group settings for
 * the elements under them. Enabling a canvas adds it to a shared list, and an EarlyUpdate system
 * calls UpdateLayout on the roots in that list. UpdateLayout sizes the rect by the root's scale
 * factor, then poses the transform for the overlay or the camera. Group queries climb from an
 * element's own object towards the scene root, gathering flags or alpha.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/player_loop.h"
#include "engine/core/scene_object.h"
#include "engine/core/static_state.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {

struct ScreenState {
    int width = 1080;
    int height = 1920;
};

ScreenState& ScreenS() {
    static ScreenState state;
    return state;
}

const bool kResetRegistered =
    StaticState::Register("engine.Screen", [] { ScreenS() = ScreenState{}; });

// The enabled canvases, in enable order: laid out each frame without a search of the scenes.
std::vector<Canvas*>& EnabledList() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

void LayoutEnabledCanvases() {
    // Iterates a copy, because a canvas enabled or disabled during a layout changes the list and
    // would invalidate the iterators.
    std::vector<Canvas*> canvases = EnabledList();
    for (Canvas* canvas : canvases)
        if (canvas->IsRootCanvas())
            canvas->UpdateLayout();
}

void EnsureLayoutSystem() {
    static bool added = false;
    if (!added) {
        PlayerLoop::AddSystem(PlayerLoopSlot::EarlyUpdate, BindStatic<&LayoutEnabledCanvases>());
        added = true;
    }
}

const SceneObject* ParentObjectOf(const SceneObject* object) {
    const Transform* parent = object->GetTransform()->Parent();
    return parent ? parent->GetSceneObject() : nullptr;
}

// Calls f for every enabled group from the component's object upward, stopping after a group
// that ignores its parents; f returns false to stop early.
template <class F>
void ForEachGroup(const Component* component, F&& f) {
    if (component == nullptr)
        return;
    for (const SceneObject* object = component->GetSceneObject(); object != nullptr;
         object = ParentObjectOf(object)) {
        // Checked only after the object's whole list, so enabled groups beside one that ignores
        // its parents still count.
        bool stop = false;
        for (CanvasGroup* group : object->GetComponents<CanvasGroup>()) {
            if (!group->Enabled())
                continue;
            if (!f(*group))
                return;
            stop = stop || group->IgnoreParentGroups();
        }
        if (stop)
            return;
    }
}

}  // namespace

const std::vector<Canvas*>& detail::EnabledCanvases() {
    return EnabledList();
}

int Screen::Width() {
    (void)kResetRegistered;
    return ScreenS().width;
}
int Screen::Height() {
    return ScreenS().height;
}
void Screen::SetResolution(int width, int height) {
    // At least 1 per side keeps the ratios in ComputeScaleFactor above zero, where log2 is finite:
    // (0, -5) is stored as 1 x 1.
    ScreenS().width = std::max(1, width);
    ScreenS().height = std::max(1, height);
    Canvas::ForceUpdateCanvases();
}

// ---- Canvas ----

void Canvas::SetRenderMode(RenderMode mode) {
    m_RenderMode = mode;
}

void Canvas::SetWorldCamera(Camera* camera) {
    m_WorldCamera = camera;
}

bool Canvas::IsRootCanvas() const {
    const SceneObject* object = GetSceneObject();
    for (const SceneObject* above = object ? ParentObjectOf(object) : nullptr; above != nullptr;
         above = ParentObjectOf(above)) {
        for (Canvas* canvas : above->GetComponents<Canvas>())
            if (canvas->Enabled())
                return false;
    }
    return true;
}

Canvas* Canvas::RootCanvas() {
    Canvas* root = this;
    const SceneObject* object = GetSceneObject();
    for (const SceneObject* above = object ? ParentObjectOf(object) : nullptr; above != nullptr;
         above = ParentObjectOf(above)) {
        for (Canvas* canvas : above->GetComponents<Canvas>())
            if (canvas->Enabled()) {
                // Overwritten at each level, so the topmost enabled canvas wins; the break only
                // leaves this object's component list.
                root = canvas;
                break;
            }
    }
    return root;
}

float Canvas::ScaleFactor() const {
    Canvas* root = const_cast<Canvas*>(this)->RootCanvas();
    if (root->m_RenderMode == RenderMode::WorldSpace)
        return 1.0f;
    for (CanvasScaler* scaler : root->GetComponents<CanvasScaler>())
        if (scaler->Enabled())
            return scaler->ComputeScaleFactor();
    return 1.0f;
}

Camera* Canvas::RaycastCamera() const {
    const Canvas* root = const_cast<Canvas*>(this)->RootCanvas();
    if (root->m_RenderMode == RenderMode::ScreenSpaceOverlay)
        return nullptr;
    if (Camera* camera = root->m_WorldCamera.Get())
        return camera;
    if (root->m_RenderMode == RenderMode::ScreenSpaceCamera)
        return nullptr;  // laid out as an overlay
    return Camera::Main();
}

std::vector<Canvas*> Canvas::AllCanvases() {
    std::vector<Canvas*> canvases = FindObjectsOfType<Canvas>();
    std::erase_if(canvases, [](const Canvas* canvas) { return !canvas->Enabled(); });
    return canvases;
}

void Canvas::ForceUpdateCanvases() {
    LayoutEnabledCanvases();
}

void Canvas::UpdateLayout() {
    Canvas* root = RootCanvas();
    if (root != this) {
        root->UpdateLayout();
        return;
    }
    if (m_RenderMode == RenderMode::WorldSpace)
        return;
    ApplySize();
    const float scale = ScaleFactor();
    const auto width = static_cast<float>(Screen::Width());
    const auto height = static_cast<float>(Screen::Height());
    Transform* transform = GetTransform();
    Camera* camera = m_RenderMode == RenderMode::ScreenSpaceCamera ? m_WorldCamera.Get() : nullptr;
    if (camera == nullptr) {
        // With the pivot in the middle, half the rect times the scale reaches each screen edge: at
        // 1080 x 1920 and scale 1.35 the rect is 800 wide, and 400 * 1.35 = 540 puts its left edge
        // at x = 0.
        transform->SetPosition({width * 0.5f, height * 0.5f, 0.0f});
        transform->SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        transform->SetLocalScale(glm::vec3(scale));
        return;
    }
    const Transform* view = camera->GetTransform();
    const float distance = m_PlaneDistance;
    // World height the camera sees at the plane's distance: a 60 degree field of view at distance
    // 100 gives 2 * 100 * tan(30 degrees), about 115.5.
    const float viewHeight =
        camera->Orthographic()
            ? 2.0f * camera->OrthographicSize()
            : 2.0f * distance * std::tan(glm::radians(camera->FieldOfView()) * 0.5f);
    transform->SetPosition(view->Position() + view->Forward() * distance);
    transform->SetRotation(view->Rotation());
    // height / scale is the rect's height from ApplySize, so this factor brings it to viewHeight:
    // 1920 units at scale 1 into 115.5 gives about 0.06.
    transform->SetLocalScale(glm::vec3(viewHeight / (height / scale)));
}

void Canvas::ApplySize() {
    RectTransform* rect = RectTransform::Of(this);
    if (rect == nullptr)
        rect = GetSceneObject()->AddComponent<RectTransform>();
    const float scale = ScaleFactor();
    rect->m_AnchorMin = glm::vec2(0.0f);
    rect->m_AnchorMax = glm::vec2(0.0f);
    rect->m_Pivot = glm::vec2(0.5f);
    rect->m_SizeDelta = glm::vec2(static_cast<float>(Screen::Width()) / scale,
                                  static_cast<float>(Screen::Height()) / scale);
}

void Canvas::OnEnable() {
    EnsureLayoutSystem();
    // The order matters beyond layout: RaycastAll breaks ties by position in this list, so a
    // canvas disabled and enabled again moves in front of its equals.
    EnabledList().push_back(this);
    if (m_RenderMode != RenderMode::WorldSpace && IsRootCanvas())
        UpdateLayout();
}

void Canvas::OnDisable() {
    std::erase(EnabledList(), this);
}

// ---- CanvasScaler ----

float CanvasScaler::ComputeScaleFactor() const {
    float factor = 1.0f;
    if (m_UiScaleMode == ScaleMode::ConstantPixelSize) {
        factor = m_ScaleFactor;
    } else {
        const glm::vec2 reference = m_ReferenceResolution;
        if (reference.x > 0.0f && reference.y > 0.0f && std::isfinite(reference.x) &&
            std::isfinite(reference.y)) {
            const float w = static_cast<float>(Screen::Width()) / reference.x;
            const float h = static_cast<float>(Screen::Height()) / reference.y;
            switch (m_ScreenMatchMode) {
                case ScreenMatchMode::MatchWidthOrHeight: {
                    const float match = std::clamp(m_MatchWidthOrHeight, 0.0f, 1.0f);
                    const float logW = std::log2(w);
                    const float logH = std::log2(h);
                    // Blending logarithms gives a geometric mean, so twice the width and half the
                    // height cancel to 1 at a match of 0.5, where a plain average gives 1.25. For
                    // 1080 x 1920 against 800 x 600, the ratios 1.35 and 3.2 give about 2.08.
                    factor = std::exp2(logW + (logH - logW) * match);
                    break;
                }
                // The smaller ratio leaves the canvas at least as large as the reference on both
                // axes (1.35 makes it 800 x 1422); Shrink's larger one keeps it within the
                // reference (3.2 makes it 337.5 x 600).
                case ScreenMatchMode::Expand:
                    factor = std::min(w, h);
                    break;
                case ScreenMatchMode::Shrink:
                    factor = std::max(w, h);
                    break;
            }
        }
    }
    // Layout divides by the factor, so it has to be positive: zero, negatives and NaN become 1,
    // and a positive value below 1e-4 is raised to that.
    if (!std::isfinite(factor) || factor < 1e-4f)
        factor = factor > 0.0f ? 1e-4f : 1.0f;
    return factor;
}

void CanvasScaler::OnEnable() {
    // The canvas may already have been laid out without this scaler's factor, so it is laid out
    // again.
    if (Canvas* canvas = GetComponent<Canvas>(); canvas && canvas->IsActiveAndEnabled())
        canvas->UpdateLayout();
}

// ---- CanvasGroup ----

void CanvasGroup::SetAlpha(float alpha) {
    m_Alpha = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f);
}

bool CanvasGroup::AllowsInteraction(const Component* component) {
    bool allowed = true;
    // Returning the flag ends the walk at the first group that forbids, so the last value written
    // is the answer; with no group it stays true.
    ForEachGroup(component, [&](const CanvasGroup& group) {
        allowed = group.Interactable();
        return allowed;
    });
    return allowed;
}

bool CanvasGroup::AllowsRaycasts(const Component* component) {
    bool allowed = true;
    ForEachGroup(component, [&](const CanvasGroup& group) {
        allowed = group.BlocksRaycasts();
        return allowed;
    });
    return allowed;
}

float CanvasGroup::EffectiveAlpha(const Component* component) {
    float alpha = 1.0f;
    ForEachGroup(component, [&](const CanvasGroup& group) {
        alpha *= group.Alpha();
        // Doesn't stop at any alpha, so the factors multiply: 0.5 under 0.5 gives 0.25.
        return true;
    });
    return alpha;
}

}  // namespace engine
