#pragma once
// UI elements. State only, no drawing: canvases, graphics with a colour, images with a fill, the
// value of a slider and the string of a text field, which UI links and the UI services refer to.
#include <string>
#include <utility>

#include "engine/core/behaviour.h"
#include "engine/math/color.h"

namespace engine {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Behaviour {
  public:
    RenderMode GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(RenderMode mode) { m_RenderMode = mode; }
    int SortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int order) { m_SortingOrder = order; }

  private:
    RenderMode m_RenderMode = RenderMode::ScreenSpaceOverlay;
    int m_SortingOrder = 0;
};

// Anything drawn with a colour.
class Graphic : public Behaviour {
  public:
    const Color& GetColor() const { return m_Color; }
    void SetColor(const Color& color) { m_Color = color; }

  private:
    Color m_Color = Color::White();
};

class Image : public Graphic {
  public:
    // The shown share of the picture, held in [0, 1] (NaN reads as 0).
    float FillAmount() const { return m_FillAmount; }
    void SetFillAmount(float amount);

  private:
    float m_FillAmount = 1.0f;
};

class Slider : public Behaviour {
  public:
    float Value() const { return m_Value; }
    void SetValue(float value) { m_Value = value; }

  private:
    float m_Value = 0.0f;
};

class Text : public Graphic {
  public:
    const std::string& GetText() const { return m_Text; }
    void SetText(std::string text) { m_Text = std::move(text); }

  private:
    std::string m_Text;
};

}  // namespace engine
