/*
 * Tints an image while a value lies in a band and passes a value on to a slider; neither part
 * keeps the value.
 */
#include "game/characters/effects/color_range.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/text.h"

namespace Kelm::Quillmarch::UI {

void ColorRange::SetColor(float value) const {
    // NaN lies in no band.
    if (!(MinValue <= value && value <= MaxValue))
        return;
    // Looked up only after the range test, so a missing image is reported only for values inside
    // the band.
    engine::Image* image = SourceImage.Get();
    if (!image) {
        engine::Log::Error("A colour band has no source image to tint.");
        return;
    }
    image->SetColor(Color);
}

void CustomeSlider::UpdateSlider(float value) {
    engine::Slider* slider = m_TargetSlider.Get();
    if (!slider) {
        engine::Log::Error(
            fmt::format("{0}: the target slider is not assigned.", engine::ToText(this)), this);
        return;
    }
    slider->SetValue(value);
}

}  // namespace Kelm::Quillmarch::UI
