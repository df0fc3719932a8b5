/*
 * Shows, hides and measures a UI element through its own scene object and transform, as defaults
 * that derived classes can override.
 */
#include "framework/ui/components/ui_component.h"

#include "engine/core/scene_object.h"

namespace Kelm::Framework::UI {

// Stays false after Activate() while a parent object is inactive.
bool UIComponent::IsActivated() const {
    return GetSceneObject()->ActiveInHierarchy();
}

engine::Rect UIComponent::GetRect() const {
    if (const engine::RectTransform* rect = engine::RectTransform::Of(this))
        return rect->GetRect();
    const glm::vec3 position = GetTransform()->Position();
    return {position.x, position.y, 0.0f, 0.0f};
}

void UIComponent::Activate() {
    GetSceneObject()->SetActive(true);
}

void UIComponent::Deactivate() {
    GetSceneObject()->SetActive(false);
}

}  // namespace Kelm::Framework::UI
