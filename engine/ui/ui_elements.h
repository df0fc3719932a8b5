#pragma once
// UI elements. State only, no drawing: graphics with a colour and a raycast-target switch,
// images with a sprite and a fill, text fields, outlines and shadows, rect masks, sliders, and
// sprites as data assets. A renderer reads the same state later: each element's rect transform
// places it in its canvas, its canvas groups give its alpha.
#include <string>
#include <utility>

#include <glm/glm.hpp>

#include "engine/core/behaviour.h"
#include "engine/core/data_asset.h"
#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {

// A picture: a region of a texture, as authored data.
class Sprite : public DataAsset {
  public:
    std::string m_Texture;                    // the texture's resource path
    Rect m_Rect{0.0f, 0.0f, 100.0f, 100.0f};  // the region in texture pixels
    glm::vec2 m_Pivot{0.5f, 0.5f};
    float m_PixelsPerUnit = 100.0f;
};

// Anything drawn with a colour. Only graphics are hit by the UI raycast, when m_RaycastTarget
// is set, and only under an enabled canvas.
class Graphic : public Behaviour {
  public:
    // Authored.
    Color m_Color = Color::White();
    bool m_RaycastTarget = true;

    Graphic() = default;
    Graphic(const Graphic&) = default;

    const Color& GetColor() const { return m_Color; }
    void SetColor(const Color& color) { m_Color = color; }
    bool RaycastTarget() const { return m_RaycastTarget; }
    void SetRaycastTarget(bool value) { m_RaycastTarget = value; }

    // The nearest enabled canvas at or above the graphic, or null.
    Canvas* GetCanvas() const;
    RectTransform* GetRectTransform() const { return RectTransform::Of(this); }
};

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image : public Graphic {
  public:
    // Authored.
    Ref<Sprite> m_Sprite;
    ImageType m_Type = ImageType::Simple;
    FillMethod m_FillMethod = FillMethod::Radial360;
    int m_FillOrigin = 0;
    bool m_FillClockwise = true;
    bool m_PreserveAspect = false;

    Image() = default;
    Image(const Image&) = default;

    Sprite* GetSprite() const { return m_Sprite.Get(); }
    void SetSprite(Sprite* sprite) { m_Sprite = sprite; }
    ImageType Type() const { return m_Type; }
    void SetType(ImageType type) { m_Type = type; }
    // The shown share of the picture, held in [0, 1] (NaN reads as 0).
    float FillAmount() const { return m_FillAmount; }
    void SetFillAmount(float amount);

  private:
    float m_FillAmount = 1.0f;
};

class Text : public Graphic {
  public:
    // Authored.
    int m_FontSize = 14;

    Text() = default;
    Text(const Text&) = default;

    const std::string& GetText() const { return m_Text; }
    void SetText(std::string text) { m_Text = std::move(text); }

  private:
    std::string m_Text;
};

// A shadow drawn behind the graphic on the same object, offset by m_EffectDistance.
class Shadow : public Behaviour {
  public:
    // Authored.
    Color m_EffectColor{0.0f, 0.0f, 0.0f, 0.5f};
    glm::vec2 m_EffectDistance{1.0f, -1.0f};
    bool m_UseGraphicAlpha = true;

    Shadow() = default;
    Shadow(const Shadow&) = default;

    const Color& EffectColor() const { return m_EffectColor; }
    void SetEffectColor(const Color& color) { m_EffectColor = color; }
    const glm::vec2& EffectDistance() const { return m_EffectDistance; }
    void SetEffectDistance(const glm::vec2& distance) { m_EffectDistance = distance; }
};

// The shadow drawn at the four diagonal offsets: an outline.
class Outline : public Shadow {
  public:
    Outline() = default;
    Outline(const Outline&) = default;
};

// Clips the elements under it to its own rect: outside it they are neither drawn nor hit.
class RectMask2D : public Behaviour {
  public:
    RectMask2D() = default;
    RectMask2D(const RectMask2D&) = default;
};

class Slider : public Behaviour {
  public:
    float Value() const { return m_Value; }
    void SetValue(float value) { m_Value = value; }

  private:
    float m_Value = 0.0f;
};

}  // namespace engine
