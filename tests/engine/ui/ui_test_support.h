#pragma once
// Builders for UI under test: canvases and elements placed as a designer lays them out. With
// the default screen (1080 x 1920) and no scaler, world x and y under an overlay canvas are
// screen pixels and the canvas's centre is (540, 960).
#include <string>

#include <glm/glm.hpp>

#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_elements.h"

namespace engine_test {

inline engine::Canvas* MakeCanvas(const std::string& name, int sortingOrder = 0,
                                  engine::Transform* parent = nullptr) {
    auto* object = engine::SceneObject::Create(name);
    if (parent != nullptr)
        object->GetTransform()->SetParent(parent, false);
    object->AddComponent<engine::RectTransform>();
    auto* canvas = object->AddComponent<engine::Canvas>();
    canvas->SetSortingOrder(sortingOrder);
    engine::Canvas::ForceUpdateCanvases();
    return canvas;
}

// An element of `size` whose centre sits at `centre` relative to its parent's centre.
inline engine::RectTransform* MakeRect(const std::string& name, engine::Component* parent,
                                       const glm::vec2& centre, const glm::vec2& size) {
    auto* object = engine::SceneObject::Create(name);
    object->GetTransform()->SetParent(parent->GetTransform(), false);
    auto* rect = object->AddComponent<engine::RectTransform>();
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(centre);
    return rect;
}

inline engine::Image* MakeImage(const std::string& name, engine::Component* parent,
                                const glm::vec2& centre, const glm::vec2& size) {
    return MakeRect(name, parent, centre, size)->GetSceneObject()->AddComponent<engine::Image>();
}

inline engine::Button* MakeButton(const std::string& name, engine::Component* parent,
                                  const glm::vec2& centre,
                                  const glm::vec2& size = glm::vec2(200.0f, 100.0f)) {
    engine::Image* image = MakeImage(name, parent, centre, size);
    auto* button = image->GetSceneObject()->AddComponent<engine::Button>();
    button->m_TargetGraphic = image;
    return button;
}

// The screen point of an element's centre under an overlay canvas.
inline glm::vec2 ScreenCentre(const engine::Component* element) {
    const glm::vec3 world =
        engine::RectTransform::Of(element)->NormalizedToWorld(glm::vec2(0.5f, 0.5f));
    return {world.x, world.y};
}

}  // namespace engine_test
