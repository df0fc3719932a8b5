/*
 * Finds the canvas a graphic belongs to and bounds an image's fill.
 */
#include "engine/ui/ui_elements.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"

namespace engine {

Canvas* Graphic::GetCanvas() const {
    for (const Transform* t = GetTransform(); t != nullptr; t = t->Parent())
        for (Canvas* canvas : t->GetSceneObject()->GetComponents<Canvas>())
            if (canvas->Enabled())
                return canvas;
    return nullptr;
}

void Image::SetFillAmount(float amount) {
    // NaN is tested first because comparisons with it are false, so clamping could not bound it.
    m_FillAmount = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

}  // namespace engine
