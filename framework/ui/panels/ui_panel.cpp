/*
 * Drives a panel through showing and hiding, with the shown flag and m_Transitioning as its whole
 * state. Show and Hide set the flag, raise the start notifications and ask the subclass for a
 * process; without one they complete within the call, otherwise a wrapper routine awaits it and
 * then completes. Cancelling or completing early stops that wrapper, so its own completion call is
 * not reached. Each notification runs the virtual hook first and then the event.
 */
#include "framework/ui/panels/ui_panel.h"

namespace Kelm::Framework::UI {

void UIPanel::AddEvents(GenericEventSystem::EventList list) {
    EventableBehaviour::AddEvents(list);
    list.Add(&m_OnStartShowing);
    list.Add(&m_OnCompleteShowing);
    list.Add(&m_OnStartHiding);
    list.Add(&m_OnCompleteHiding);
    list.Add(&m_OnCancelTransition);
}

void UIPanel::AddActions(GenericEventSystem::ActionList list) {
    EventableBehaviour::AddActions(list);
    list.Add(engine::Bind<&UIPanel::Show>(this));
    list.Add(engine::Bind<&UIPanel::Hide>(this));
    list.Add(engine::Bind<&UIPanel::ForceShow>(this));
    list.Add(engine::Bind<&UIPanel::ForceHide>(this));
    list.Add(engine::Bind<&UIPanel::CompleteTransition>(this));
    list.Add(engine::Bind<&UIPanel::CancelTransition>(this));
}

void UIPanel::Show() {
    if (m_IsShown.Get() || IsTransitioning())
        return;
    // The flag first: when the panel is this component's own object, its activation runs
    // OnEnable, whose Show must then do nothing.
    m_IsShown = true;
    m_Panel->SetActive(true);
    OnStartShowing();
    m_OnStartShowing.Invoke();
    std::optional<engine::Routine> process = ShowProcess();
    if (!process) {
        m_Transitioning = engine::RoutineHandle();
        CompleteShowing();
        return;
    }
    StartTransition(ShowTransition(std::move(*process)));
}

void UIPanel::Hide() {
    if (!m_IsShown.Get() || IsTransitioning())
        return;
    m_IsShown = false;
    OnStartHiding();
    m_OnStartHiding.Invoke();
    std::optional<engine::Routine> process = HideProcess();
    if (!process) {
        CompleteHiding();
        return;
    }
    StartTransition(HideTransition(std::move(*process)));
}

void UIPanel::StartTransition(engine::Routine transition) {
    // On an inactive object nothing starts (logged by the engine): no transition is stored.
    engine::RoutineHandle handle = StartRoutine(std::move(transition));
    // Stored only while running: a transition already over by now has cleared m_Transitioning
    // through its completion, and its old handle would make the panel count as transitioning.
    if (handle.IsRunning())
        m_Transitioning = handle;
}

engine::Routine UIPanel::ShowTransition(engine::Routine process) {
    co_await std::move(process);
    CompleteShowing();
}

engine::Routine UIPanel::HideTransition(engine::Routine process) {
    co_await std::move(process);
    CompleteHiding();
}

void UIPanel::CompleteShowing() {
    // Cleared before the hook and event, so a listener that calls Hide from here is not refused as
    // transitioning.
    m_Transitioning = engine::RoutineHandle();
    OnCompleteShowing();
    m_OnCompleteShowing.Invoke();
}

void UIPanel::CompleteHiding() {
    // Cleared before the deactivation: if the panel is this component's own object, OnDisable
    // follows, and CancelTransition must find nothing to cancel.
    m_Transitioning = engine::RoutineHandle();
    if (m_DeactivateOnHide)
        m_Panel->SetActive(false);
    OnCompleteHiding();
    m_OnCompleteHiding.Invoke();
}

void UIPanel::CancelTransition() {
    if (!IsTransitioning())
        return;
    StopRoutine(m_Transitioning.Get());
    m_Transitioning = engine::RoutineHandle();
    // The flag was set when the transition began, so true means a show was cut short. It stays
    // true, and a plain Show then does nothing until the panel has been hidden.
    if (m_IsShown.Get())
        OnCancelShowing();
    else
        OnCancelHiding();
    m_OnCancelTransition.Invoke();
}

void UIPanel::ForceShow() {
    CancelTransition();
    // Set to the opposite so that Show's guard lets the call through; the cancel above has removed
    // the other reason to refuse.
    m_IsShown = false;
    Show();
}

void UIPanel::ForceHide() {
    CancelTransition();
    m_IsShown = true;
    Hide();
}

void UIPanel::CompleteTransition() {
    if (!IsTransitioning())
        return;
    // Stopped first, or the wrapper would complete a second time later.
    StopRoutine(m_Transitioning.Get());
    m_Transitioning = engine::RoutineHandle();
    if (!m_IsShown.Get()) {
        CompleteHiding();
    } else {
        OnCompleteShowing();
        m_OnCompleteShowing.Invoke();
    }
}

void UIPanel::OnEnable() {
    Show();
}

void UIPanel::OnDisable() {
    CancelTransition();
}

std::optional<engine::Routine> TweenAnimationPanel::ShowProcess() {
    if (!m_Showing)
        return std::nullopt;
    return Play(m_Showing);
}

std::optional<engine::Routine> TweenAnimationPanel::HideProcess() {
    if (!m_Hiding)
        return std::nullopt;
    return Play(m_Hiding);
}

engine::Routine TweenAnimationPanel::Play(engine::Ref<engine::TweenAnimationBase> animation) {
    engine::TweenAnimationBase* live = animation.Get();
    if (live == nullptr || !live->HasTween())
        co_return;
    engine::TweenHandle tween = live->Tween();
    tween.Restart(true);
    // Also ends when the tween is killed, so a destroyed animation cannot hold the panel.
    co_await tween.WaitForCompletion();
}

}  // namespace Kelm::Framework::UI
