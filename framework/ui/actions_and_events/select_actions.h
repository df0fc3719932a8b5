#pragma once
// Selection visuals: published actions that tab buttons drive through authored wiring (a tab's
// OnSelect/OnDeselect carry its rect transform). Each swaps something between a selected and a
// deselected look. They keep their own destruction notice.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "engine/core/transient.h"
#include "engine/math/color.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_elements.h"
#include "framework/events/destroy_notice.h"
#include "framework/events/multiple_event.h"

namespace Kelm::Framework::UI::ActionsAndEvents {

namespace detail {
// The destruction notice of a component that implements the handler interface itself.
class SelectActionBase : public engine::Behaviour,
                         public GenericEventSystem::IMultipleEventHandler {
  public:
    void AddOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Add(handler); }
    void RemoveOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Remove(handler); }

  protected:
    SelectActionBase() = default;
    SelectActionBase(const SelectActionBase&) = default;
    void OnDestroy() override;

  private:
    GenericEventSystem::DestroyNotice m_OnDestroy;
};
}  // namespace detail

struct ColorSwitchInfo {
    engine::Ref<engine::Graphic> m_Graphic;
    engine::Color m_SelectedColor;
    engine::Color m_DeselectedColor;
};

struct ImageSwitchInfo {
    engine::Ref<engine::Image> m_Image;
    engine::Ref<engine::Sprite> m_SelectedSprite;
    engine::Ref<engine::Sprite> m_DeselectedSprite;
};

struct TextSwitchInfo {
    engine::Ref<engine::Text> m_Text;
    std::string m_SelectedText;
    std::string m_DeselectedText;
};

// An entry without its graphic, image or text throws when reached (logged by whoever called):
// the entries before it are switched, the rest are not.
class ColorSwitchSelectAction : public detail::SelectActionBase {
  public:
    std::vector<ColorSwitchInfo> m_SwitchInfos;

    // [0] Select, [1] Deselect.
    void AddActions(GenericEventSystem::ActionList list) override;
    void Select();
    void Deselect();
};

// The rect transform argument is not consulted: every entry is switched.
class ImageSwitchSelectAction : public detail::SelectActionBase {
  public:
    std::vector<ImageSwitchInfo> m_SwitchInfos;

    // [0] Select(RectTransform), [1] Deselect(RectTransform).
    void AddActions(GenericEventSystem::ActionList list) override;
    void Select(engine::RectTransform* selected);
    void Deselect(engine::RectTransform* deselected);
};

class TextSwitchSelectAction : public detail::SelectActionBase {
  public:
    std::vector<TextSwitchInfo> m_SwitchInfos;

    // [0] Select(RectTransform), [1] Deselect(RectTransform).
    void AddActions(GenericEventSystem::ActionList list) override;
    void Select(engine::RectTransform* selected);
    void Deselect(engine::RectTransform* deselected);
};

// Scales the argument itself.
class ScaleSelectAction : public detail::SelectActionBase {
  public:
    glm::vec3 m_SelectScale{0.0f};
    glm::vec3 m_DeselectScale{0.0f};

    // [0] Select(RectTransform), [1] Deselect(RectTransform).
    void AddActions(GenericEventSystem::ActionList list) override;
    void Select(engine::RectTransform* selected);
    void Deselect(engine::RectTransform* deselected);
};

}  // namespace Kelm::Framework::UI::ActionsAndEvents
