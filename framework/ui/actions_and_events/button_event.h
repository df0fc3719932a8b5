#pragma once
// Button events: a button's click as a published OnClick event (event 0), for listeners in code
// and for authored wiring. The click listener is on the button while the component is enabled.
#include "engine/animation/tween_animation.h"
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "framework/events/custom_event.h"
#include "framework/events/multiple_event.h"

namespace Kelm::Framework::UI::ActionsAndEvents {

class BaseButtonEvent : public engine::Behaviour, public GenericEventSystem::IMultipleEvent {
  public:
    // Authored; must be set.
    engine::Ref<engine::Button> m_Button;

    engine::Button* Button() const { return m_Button.Get(); }

    GenericEventSystem::CustomEvent<> OnClick;

    // [0] OnClick, without a name.
    void AddEvents(GenericEventSystem::EventList list) override;

  protected:
    BaseButtonEvent() = default;
    BaseButtonEvent(const BaseButtonEvent&) = default;

    void OnEnable() override;
    void OnDisable() override;
    virtual void OnClicked() = 0;

  private:
    void HandleClick() { OnClicked(); }
};

// Every click raises OnClick.
class NormalButtonEvent : public BaseButtonEvent {
  protected:
    void OnClicked() override;
};

// Clicks while something plays are refused.
class NonStackableButtonEvent : public BaseButtonEvent {
  protected:
    void OnClicked() override;
    // (The name is the system's own.)
    virtual bool IsPlayaing() const = 0;
};

// Clicks are refused while its tween animation plays.
class AnimationButtonEvent : public NonStackableButtonEvent {
  public:
    // Authored; unset, nothing counts as playing.
    engine::Ref<engine::TweenAnimationBase> m_Animation;

  protected:
    bool IsPlayaing() const override;
};

}  // namespace Kelm::Framework::UI::ActionsAndEvents
