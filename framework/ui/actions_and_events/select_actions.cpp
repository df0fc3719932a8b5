/*
 * Applies a selected or deselected look when the matching action is invoked. The colour, sprite
 * and text actions walk their list of entries and set each one to an authored value, while the
 * scale action changes the rect transform it is handed. No selection state is kept, so repeating a
 * call sets the same values again.
 */
#include "framework/ui/actions_and_events/select_actions.h"

#include "engine/core/scene_object.h"

namespace Kelm::Framework::UI::ActionsAndEvents {

void detail::SelectActionBase::OnDestroy() {
    m_OnDestroy.Fire(this);
}

// ---- colours ----

void ColorSwitchSelectAction::AddActions(GenericEventSystem::ActionList list) {
    // These two take no argument, unlike the pairs of the other actions, which receive a rect
    // transform.
    list.Add(engine::Bind<&ColorSwitchSelectAction::Select>(this));
    list.Add(engine::Bind<&ColorSwitchSelectAction::Deselect>(this));
}

void ColorSwitchSelectAction::Select() {
    for (const ColorSwitchInfo& info : m_SwitchInfos)
        info.m_Graphic->SetColor(info.m_SelectedColor);
}

void ColorSwitchSelectAction::Deselect() {
    for (const ColorSwitchInfo& info : m_SwitchInfos)
        info.m_Graphic->SetColor(info.m_DeselectedColor);
}

// ---- sprites ----

void ImageSwitchSelectAction::AddActions(GenericEventSystem::ActionList list) {
    list.Add(engine::Bind<&ImageSwitchSelectAction::Select>(this));
    list.Add(engine::Bind<&ImageSwitchSelectAction::Deselect>(this));
}

void ImageSwitchSelectAction::Select(engine::RectTransform* /*selected*/) {
    // Both looks are authored: the sprite shown before is not remembered, so Deselect sets its own
    // sprite and restores nothing.
    for (const ImageSwitchInfo& info : m_SwitchInfos)
        info.m_Image->SetSprite(info.m_SelectedSprite.Get());
}

void ImageSwitchSelectAction::Deselect(engine::RectTransform* /*deselected*/) {
    for (const ImageSwitchInfo& info : m_SwitchInfos)
        info.m_Image->SetSprite(info.m_DeselectedSprite.Get());
}

// ---- texts ----

void TextSwitchSelectAction::AddActions(GenericEventSystem::ActionList list) {
    list.Add(engine::Bind<&TextSwitchSelectAction::Select>(this));
    list.Add(engine::Bind<&TextSwitchSelectAction::Deselect>(this));
}

void TextSwitchSelectAction::Select(engine::RectTransform* /*selected*/) {
    for (const TextSwitchInfo& info : m_SwitchInfos)
        info.m_Text->SetText(info.m_SelectedText);
}

void TextSwitchSelectAction::Deselect(engine::RectTransform* /*deselected*/) {
    for (const TextSwitchInfo& info : m_SwitchInfos)
        info.m_Text->SetText(info.m_DeselectedText);
}

// ---- scale ----

void ScaleSelectAction::AddActions(GenericEventSystem::ActionList list) {
    list.Add(engine::Bind<&ScaleSelectAction::Select>(this));
    list.Add(engine::Bind<&ScaleSelectAction::Deselect>(this));
}

void ScaleSelectAction::Select(engine::RectTransform* selected) {
    // Unlike the sprite and text actions, this one needs its argument and throws without it.
    if (selected == nullptr)
        throw engine::NullReferenceException();
    // The scale is set, not multiplied: with 1.2 on each axis, two calls leave 1.2, not 1.44. Both
    // scales default to zero, so an unset one shrinks the element to nothing.
    selected->GetTransform()->SetLocalScale(m_SelectScale);
}

void ScaleSelectAction::Deselect(engine::RectTransform* deselected) {
    if (deselected == nullptr)
        throw engine::NullReferenceException();
    deselected->GetTransform()->SetLocalScale(m_DeselectScale);
}

}  // namespace Kelm::Framework::UI::ActionsAndEvents
