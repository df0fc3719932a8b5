#pragma once
// The two small UI parts of a character's health bar: a colour band that tints an image while
// a value lies in its range, and the slider the bar shows its ratio on.
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/ui/ui_elements.h"

namespace Kelm::Quillmarch::UI {

// Authored inside the effects part.
class ColorRange {
  public:
    engine::Ref<engine::Image> SourceImage;
    // Authored in [0, 1]; both ends belong to the band.
    float MinValue = 0.0f;
    float MaxValue = 0.0f;
    engine::Color Color{0.0f, 0.0f, 0.0f, 0.0f};

    // Tints the image when MinValue <= value <= MaxValue; otherwise leaves it as it is.
    void SetColor(float value) const;
};

class CustomeSlider : public engine::Behaviour {
  public:
    engine::Ref<engine::Slider> m_TargetSlider;

    void UpdateSlider(float value);
};

}  // namespace Kelm::Quillmarch::UI
