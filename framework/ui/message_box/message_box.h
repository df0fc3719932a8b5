#pragma once
// The message box: a box with a title and a message that plays its switch-in animations, switches
// itself out after a time (counted once every switch-in animation completed) or when one of its
// buttons is pressed, and deactivates itself once its switch-out animations completed.
//
// Completions are counted for the phase the box is in: a switch-in animation completed by a
// switch-out, or a switch-out one completed by a new show, counts for nothing. Counted in one
// shared tally, those would start the wait during a switch-out (a second OnSwitchOut later, on a
// box already gone) and deactivate a box that is being shown again.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/animation/tween_animation.h"
#include "engine/animation/tween_handle.h"
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/transient.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_elements.h"
#include "framework/events/custom_event.h"
#include "framework/events/multiple_event.h"
#include "framework/ui/actions_and_events/button_event.h"

namespace Kelm::Framework::UI {

class MessageBox : public engine::Behaviour, public GenericEventSystem::IMultipleEvent {
  public:
    using Animation = engine::TweenAnimationBase;

    // Authored. The box, both texts and every listed button must be set; the animations' tweens
    // should not auto-kill, or they play only once.
    engine::Ref<engine::RectTransform> m_Box;
    engine::Ref<engine::Text> m_Title;
    engine::Ref<engine::Text> m_Message;
    std::vector<engine::Ref<ActionsAndEvents::BaseButtonEvent>> m_ButtonEvents;
    std::vector<engine::Ref<Animation>> m_SwithInAnimations;
    std::vector<engine::Ref<Animation>> m_SwithOutAnimations;
    // Seconds the box stays once all switch-in animations completed.
    float m_ShowDuration = 5.0f;

    GenericEventSystem::CustomEvent<> OnSwitchIn;
    GenericEventSystem::CustomEvent<> OnSwitchOut;

    engine::Text* Title() const { return m_Title.Get(); }
    engine::Text* Message() const { return m_Message.Get(); }

    // [0] OnSwitchIn, [1] OnSwitchOut, without names.
    void AddEvents(GenericEventSystem::EventList list) override;

    // Without a title.
    void Show(const glm::vec2& position, const std::string& message);
    // Places the box at the world position (keeping this component's z), activates this object
    // and plays the switch-in animations; an empty text hides its field. Restarts from the start
    // in any phase.
    void Show(const glm::vec2& position, const std::string& message, const std::string& title);

  protected:
    // The buttons switch the box out while it is enabled.
    void OnEnable() override;
    void OnDisable() override;

  private:
    enum class Phase { None, SwitchingIn, SwitchingOut };

    void SwitchOut();
    void InitializeEvents();
    // Completes the playing animations of `from`, then restarts (with delay) every one of `to`.
    static void RestartSwitch(const std::vector<engine::Ref<Animation>>& from,
                              const std::vector<engine::Ref<Animation>>& to);
    void KillWaiting();
    void OnSwitchedIn();
    void OnSwitchedOut();

    engine::Transient<bool> m_IsEventsInitialized;
    engine::Transient<int> m_SwitchedAnimations;
    engine::Transient<Phase> m_Phase;
    engine::Transient<engine::TweenHandle> m_ShowWaiting;
};

}  // namespace Kelm::Framework::UI
