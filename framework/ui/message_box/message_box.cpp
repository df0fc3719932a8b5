/*
 * Runs a message box through a cycle of switching in, waiting and switching out, driven by tween
 * completions. Show and SwitchOut both reset the tally, set the phase and drop any pending wait
 * before they touch the animations, then raise their event. Completions come back through
 * OnSwitchedIn and OnSwitchedOut, which ignore those of the other phase. The last switch-in
 * completion starts the wait that calls SwitchOut, and the last switch-out completion deactivates
 * the object.
 */
#include "framework/ui/message_box/message_box.h"

#include "engine/animation/tween.h"
#include "engine/core/delegate.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "framework/events/custom_action.h"

namespace Kelm::Framework::UI {

namespace {
// The listener goes in as the plain action the delegate overload would make; made here it spares
// g++ 12 a false free-nonheap-object warning.
engine::Rc<GenericEventSystem::CustomAction<>> AsAction(const engine::Delegate<void()>& listener) {
    return engine::MakeRc<GenericEventSystem::CustomAction<>>(listener);
}

// An unset entry counts as an animation without a tween.
engine::TweenAnimationBase* WithTween(const engine::Ref<engine::TweenAnimationBase>& animation) {
    engine::TweenAnimationBase* live = animation.Get();
    return live != nullptr && live->HasTween() ? live : nullptr;
}
}  // namespace

void MessageBox::AddEvents(GenericEventSystem::EventList list) {
    list.Add(&OnSwitchIn);
    list.Add(&OnSwitchOut);
}

void MessageBox::OnEnable() {
    for (const auto& button : m_ButtonEvents)
        button->OnClick.AddListener(AsAction(engine::Bind<&MessageBox::SwitchOut>(this)));
}

// A button may be destroyed before the box, so dead entries are skipped here, whereas OnEnable
// expects every one to be set.
void MessageBox::OnDisable() {
    for (const auto& button : m_ButtonEvents)
        if (ActionsAndEvents::BaseButtonEvent* live = button.Get())
            live->OnClick.RemoveListener(AsAction(engine::Bind<&MessageBox::SwitchOut>(this)));
}

void MessageBox::Show(const glm::vec2& position, const std::string& message) {
    Show(position, message, std::string());
}

void MessageBox::Show(const glm::vec2& position, const std::string& message,
                      const std::string& title) {
    m_Message->SetText(message);
    m_Title->SetText(title);
    m_Message->GetSceneObject()->SetActive(!message.empty());
    m_Title->GetSceneObject()->SetActive(!title.empty());
    m_SwitchedAnimations = 0;
    // Before the switch-out animations are completed below, so their completions count for
    // nothing.
    m_Phase = Phase::SwitchingIn;
    KillWaiting();
    m_Box->GetTransform()->SetPosition({position.x, position.y, GetTransform()->Position().z});
    // Activating the object first lets animations below it make their tweens (on their first
    // activation) before the callbacks are attached.
    GetSceneObject()->SetActive(true);
    // Attached once per box: later shows restart the same tweens, and attaching again is not
    // needed.
    if (!m_IsEventsInitialized.Get()) {
        InitializeEvents();
        m_IsEventsInitialized = true;
    }
    RestartSwitch(m_SwithOutAnimations, m_SwithInAnimations);
    OnSwitchIn.Invoke();
}

// Reached from a button or from the end of the wait. The phase must change before RestartSwitch,
// which completes switch-in tweens that are still playing; otherwise their OnSwitchedIn calls
// would count and could start a new wait.
void MessageBox::SwitchOut() {
    m_SwitchedAnimations = 0;
    m_Phase = Phase::SwitchingOut;
    KillWaiting();
    RestartSwitch(m_SwithInAnimations, m_SwithOutAnimations);
    OnSwitchOut.Invoke();
}

void MessageBox::InitializeEvents() {
    for (const auto& animation : m_SwithInAnimations)
        if (engine::TweenAnimationBase* live = WithTween(animation)) {
            engine::TweenHandle tween = live->Tween();
            tween.OnComplete(engine::Bind<&MessageBox::OnSwitchedIn>(this));
        }
    for (const auto& animation : m_SwithOutAnimations)
        if (engine::TweenAnimationBase* live = WithTween(animation)) {
            engine::TweenHandle tween = live->Tween();
            tween.OnComplete(engine::Bind<&MessageBox::OnSwitchedOut>(this));
        }
}

void MessageBox::RestartSwitch(const std::vector<engine::Ref<Animation>>& from,
                               const std::vector<engine::Ref<Animation>>& to) {
    // The opposite side is finished first, so that its tweens do not go on moving the box against
    // the ones restarted below. Tweens that are not playing are left alone.
    for (const auto& animation : from)
        if (engine::TweenAnimationBase* live = WithTween(animation);
            live != nullptr && live->Tween().IsPlaying()) {
            engine::TweenHandle tween = live->Tween();
            tween.Complete();
        }
    for (const auto& animation : to)
        if (engine::TweenAnimationBase* live = WithTween(animation)) {
            engine::TweenHandle tween = live->Tween();
            tween.Restart(true);
        }
}

// A wait left over from an earlier show would cut the new one short: with a duration of 5 seconds,
// a box shown again 4 seconds into its wait would start to leave 1 second later.
void MessageBox::KillWaiting() {
    engine::TweenHandle& waiting = m_ShowWaiting.Get();
    if (waiting.IsActive())
        waiting.Kill(false);
    waiting = engine::TweenHandle();
}

void MessageBox::OnSwitchedIn() {
    if (m_Phase.Get() != Phase::SwitchingIn)
        return;
    ++m_SwitchedAnimations.Get();
    // With three animations, the first two completions bring the tally to 1 and 2 and return; the
    // third starts the wait. The check for an active wait keeps a further completion from starting
    // a second one.
    if (m_SwitchedAnimations.Get() < static_cast<int>(m_SwithInAnimations.size()) ||
        m_ShowWaiting->IsActive())
        return;
    // Targeted at this component, the wait goes with it when the box is destroyed.
    m_ShowWaiting =
        engine::Tween::DelayedCall(m_ShowDuration, engine::Bind<&MessageBox::SwitchOut>(this))
            .SetTarget(this);
}

void MessageBox::OnSwitchedOut() {
    if (m_Phase.Get() != Phase::SwitchingOut)
        return;
    ++m_SwitchedAnimations.Get();
    if (m_SwitchedAnimations.Get() < static_cast<int>(m_SwithOutAnimations.size()))
        return;
    // The phase is cleared before the object goes inactive, so a late switch-out completion is
    // ignored. Deactivation also takes the listeners off the buttons until the next Show enables
    // them again.
    m_Phase = Phase::None;
    GetSceneObject()->SetActive(false);
}

}  // namespace Kelm::Framework::UI
