/*
 * Passes a button's clicks on as a published event, with each subclass deciding in OnClicked
 * whether a click goes through. NonStackableButtonEvent asks IsPlayaing first and drops the click
 * if it returns true.
 */
#include "framework/ui/actions_and_events/button_event.h"

#include "engine/core/delegate.h"

namespace Kelm::Framework::UI::ActionsAndEvents {

void BaseButtonEvent::AddEvents(GenericEventSystem::EventList list) {
    list.Add(&OnClick);
}

void BaseButtonEvent::OnEnable() {
    m_Button->OnClick().AddListener(engine::Bind<&BaseButtonEvent::HandleClick>(this));
}

void BaseButtonEvent::OnDisable() {
    // The button may already be destroyed when the component is disabled, so it is checked here.
    if (engine::Button* button = m_Button.Get())
        button->OnClick().RemoveListener(engine::Bind<&BaseButtonEvent::HandleClick>(this));
}

void NormalButtonEvent::OnClicked() {
    OnClick.Invoke();
}

void NonStackableButtonEvent::OnClicked() {
    if (!IsPlayaing())
        OnClick.Invoke();
}

bool AnimationButtonEvent::IsPlayaing() const {
    const engine::TweenAnimationBase* animation = m_Animation.Get();
    return animation != nullptr && animation->HasTween() && animation->Tween().IsPlaying();
}

}  // namespace Kelm::Framework::UI::ActionsAndEvents
