#pragma once
// Panels: regions of the screen shown and hidden on request, with an optional transition
// routine between the start and the completion of each direction.
//
// States, from the shown flag and whether a transition runs: hidden (false, none), showing
// (true, running), shown (true, none), hiding (false, running). Cancelling (also a disable) ends
// the transition without the completion hook and event and leaves the flag as it is.
#include <optional>

#include "engine/animation/tween_animation.h"
#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transient.h"
#include "framework/events/custom_event.h"
#include "framework/events/eventable_behaviour.h"

namespace Kelm::Framework::UI {

class UIPanel : public GenericEventSystem::EventableBehaviour {
  public:
    using Listener = engine::Delegate<void()>;

    // Panel to be affected by activation and deactivation on showing and hiding. (Must be set.)
    engine::Ref<engine::SceneObject> m_Panel;
    bool m_DeactivateOnHide = true;

    bool IsShown() const { return m_IsShown.Get(); }
    // A transition started and neither completed nor cancelled. A transition whose routine was
    // stopped by the deactivation of this object still counts until the OnDisable that follows
    // cancels it, so the cancel hook and event run then.
    bool IsTransitioning() const { return static_cast<bool>(m_Transitioning.Get()); }
    bool IsShowing() const { return IsShown() && IsTransitioning(); }
    bool IsHiding() const { return !IsShown() && IsTransitioning(); }

    void AddOnStartShow(const Listener& listener) { m_OnStartShowing.AddListener(listener); }
    void RemoveOnStartShow(const Listener& listener) { m_OnStartShowing.RemoveListener(listener); }
    void AddOnCompleteShow(const Listener& listener) { m_OnCompleteShowing.AddListener(listener); }
    void RemoveOnCompleteShow(const Listener& listener) {
        m_OnCompleteShowing.RemoveListener(listener);
    }
    void AddOnStartHide(const Listener& listener) { m_OnStartHiding.AddListener(listener); }
    void RemoveOnStartHide(const Listener& listener) { m_OnStartHiding.RemoveListener(listener); }
    void AddOnCompleteHide(const Listener& listener) { m_OnCompleteHiding.AddListener(listener); }
    void RemoveOnCompleteHide(const Listener& listener) {
        m_OnCompleteHiding.RemoveListener(listener);
    }
    void AddOnCancelTransition(const Listener& listener) {
        m_OnCancelTransition.AddListener(listener);
    }
    void RemoveOnCancelTransition(const Listener& listener) {
        m_OnCancelTransition.RemoveListener(listener);
    }

    // [0] start showing, [1] complete showing, [2] start hiding, [3] complete hiding,
    // [4] cancel transition; without names.
    void AddEvents(GenericEventSystem::EventList list) override;
    // [0] Show, [1] Hide, [2] ForceShow, [3] ForceHide, [4] CompleteTransition,
    // [5] CancelTransition.
    void AddActions(GenericEventSystem::ActionList list) override;

    // Nothing while shown or transitioning.
    void Show();
    // Nothing while hidden or transitioning.
    void Hide();
    // Cancels a running transition, then runs the whole show (also on a shown panel).
    void ForceShow();
    void ForceHide();
    // Finishes the current direction at once (the process itself is only stopped).
    void CompleteTransition();
    void CancelTransition();

  protected:
    UIPanel() = default;
    UIPanel(const UIPanel&) = default;

    void OnEnable() override;
    void OnDisable() override;
    // The transition of each direction, or none for an instant one.
    virtual std::optional<engine::Routine> ShowProcess() = 0;
    virtual std::optional<engine::Routine> HideProcess() = 0;
    virtual void OnStartShowing() {}
    virtual void OnStartHiding() {}
    virtual void OnCompleteShowing() {}
    virtual void OnCompleteHiding() {}
    virtual void OnCancelShowing() {}
    virtual void OnCancelHiding() {}

  private:
    void StartTransition(engine::Routine transition);
    engine::Routine ShowTransition(engine::Routine process);
    engine::Routine HideTransition(engine::Routine process);
    void CompleteShowing();
    void CompleteHiding();

    GenericEventSystem::CustomEvent<> m_OnStartShowing;
    GenericEventSystem::CustomEvent<> m_OnCompleteShowing;
    GenericEventSystem::CustomEvent<> m_OnStartHiding;
    GenericEventSystem::CustomEvent<> m_OnCompleteHiding;
    GenericEventSystem::CustomEvent<> m_OnCancelTransition;

    engine::Transient<bool> m_IsShown;
    engine::Transient<engine::RoutineHandle> m_Transitioning;
};

// Shows and hides within the call.
class InstantPanel : public UIPanel {
  protected:
    std::optional<engine::Routine> ShowProcess() override { return std::nullopt; }
    std::optional<engine::Routine> HideProcess() override { return std::nullopt; }
};

// Each direction restarts its tween animation (with its delay) and completes when that tween
// does. A direction without an animation completes within the call; one whose animation has no
// tween on the next frame (its process ends at once, and an awaited routine resumes its caller
// no earlier than then). The animations' tweens should not auto-kill, or they play only once.
class TweenAnimationPanel : public UIPanel {
  public:
    // Authored; either may be unset.
    engine::Ref<engine::TweenAnimationBase> m_Showing;
    engine::Ref<engine::TweenAnimationBase> m_Hiding;

  protected:
    std::optional<engine::Routine> ShowProcess() override;
    std::optional<engine::Routine> HideProcess() override;

  private:
    static engine::Routine Play(engine::Ref<engine::TweenAnimationBase> animation);
};

}  // namespace Kelm::Framework::UI
