/*
 * Drives one 0-to-1 tween per component and turns its progress into a canvas group's alpha or an
 * outline's colour. A building command goes through InitializeTween, which reads the start value,
 * configures the tween and stores its handle in the slot that Built() returns. Each tick then
 * reaches the subclass's Step through StepTween, while the tween's callbacks are passed on as the
 * wired events. A kill empties the slot, so the next building command starts afresh.
 */
#include "framework/presentation/tweens/canvas_group_fader.h"

#include <algorithm>
#include <cmath>

namespace Kelm::Framework::Tweening {

// The order is the contract: listeners are wired by index, so inserting or moving a line shifts
// the later ones.
void LazyTweener::AddEvents(GenericEventSystem::EventList list) {
    list.Add(&OnStart);
    list.Add(&OnPlay);
    list.Add(&OnPause);
    list.Add(&OnUpdate);
    list.Add(&OnRewind);
    list.Add(&OnComplete);
    list.Add(&OnStepComplete);
    list.Add(&OnKill);
}

void LazyTweener::AddActions(GenericEventSystem::ActionList list) {
    list.Add(engine::Bind<&LazyTweener::Play>(this));
    list.Add(engine::Bind<&LazyTweener::Pause>(this));
    list.Add(engine::Bind<&LazyTweener::TogglePause>(this));
    list.Add(engine::Bind<&LazyTweener::PlayForward>(this));
    list.Add(engine::Bind<&LazyTweener::PlayBackwards>(this));
    list.Add(engine::Bind<&LazyTweener::Flip>(this));
    list.Add(engine::Bind<&LazyTweener::Rewind>(this));
    list.Add(engine::Bind<&LazyTweener::RewindWithoutDelay>(this));
    list.Add(engine::Bind<&LazyTweener::Restart>(this));
    list.Add(engine::Bind<&LazyTweener::RestartWithoutDelay>(this));
    list.Add(engine::Bind<&LazyTweener::Complete>(this));
    list.Add(engine::Bind<&LazyTweener::Kill>(this));
    list.Add(engine::Bind<&LazyTweener::KillAndComplete>(this));
    list.Add(engine::Bind<&LazyTweener::Goto>(this));
    list.Add(engine::Bind<&LazyTweener::GotoFullPosition>(this));
}

// While a tween is active this changes nothing, so edited settings take effect, and the start is
// read again, only after a kill.
void LazyTweener::InitializeTween() {
    if (Built().IsActive())
        return;
    // Read at build time, so a start taken from the target is its value before m_Delay has run,
    // not after.
    ReadStart();
    engine::TweenHandle tween =
        engine::Tween::To(0, 1, m_Duration, engine::Bind<&LazyTweener::StepTween>(this));
    tween.SetEase(m_Ease)
        .SetAutoKill(m_IsAutoKill)
        .SetLoops(m_Loops, m_LoopType)
        .SetDelay(m_Delay)
        .SetSpeedBased(m_IsSpeedBased)
        .SetRelative(m_IsRelative)
        .SetRealTime(m_IgnoreTimeScale);
    if (!m_Id.empty())
        tween.SetId(m_Id);
    tween.SetTarget(this)
        .OnStart(engine::Bind<&LazyTweener::RaiseStart>(this))
        .OnPlay(engine::Bind<&LazyTweener::RaisePlay>(this))
        .OnPause(engine::Bind<&LazyTweener::RaisePause>(this))
        .OnUpdate(engine::Bind<&LazyTweener::RaiseUpdate>(this))
        .OnRewind(engine::Bind<&LazyTweener::RaiseRewind>(this))
        .OnComplete(engine::Bind<&LazyTweener::RaiseComplete>(this))
        .OnStepComplete(engine::Bind<&LazyTweener::RaiseStepComplete>(this))
        .OnKill(engine::Bind<&LazyTweener::OnKilled>(this));
    Built() = tween;
}

// A copy: the kill callback forgets the stored handle while a command on it is under way.
engine::TweenHandle LazyTweener::Handle() {
    return Built();
}

// The slot is emptied before the event is raised, so a listener that calls Play here builds a new
// tween; clearing afterwards would wipe that new handle.
void LazyTweener::OnKilled() {
    Built() = engine::TweenHandle();
    OnKill.Invoke();
}

void LazyTweener::Play() {
    InitializeTween();
    Handle().Play();
}

void LazyTweener::Pause() {
    Handle().Pause();
}

// With no active tween the first toggle builds and plays one; only later toggles switch between
// paused and playing.
void LazyTweener::TogglePause() {
    if (Built().IsActive()) {
        Handle().TogglePause();
        return;
    }
    InitializeTween();
    Handle().Play();
}

void LazyTweener::PlayForward() {
    Handle().PlayForward();
}

void LazyTweener::PlayBackwards() {
    Handle().PlayBackwards();
}

void LazyTweener::Flip() {
    Handle().Flip();
}

void LazyTweener::Rewind() {
    Handle().Rewind(true);
}

void LazyTweener::RewindWithoutDelay() {
    Handle().Rewind(false);
}

// On a live tween the build step returns early, so the replay uses the start value already held,
// not the target's present one.
void LazyTweener::Restart() {
    InitializeTween();
    Handle().Restart(true);
}

void LazyTweener::RestartWithoutDelay() {
    InitializeTween();
    Handle().Restart(false);
}

void LazyTweener::Complete() {
    Handle().Complete();
}

void LazyTweener::Kill() {
    Handle().Kill(false);
}

void LazyTweener::KillAndComplete() {
    Handle().Kill(true);
}

void LazyTweener::Goto(float to) {
    Handle().Goto(to, false);
}

void LazyTweener::GotoFullPosition(float to) {
    Handle().SetFullPosition(to);
}

void LazyTweener::OnDestroy() {
    m_OnDestroy.Fire(this);
}

namespace {
// The finite test comes first because std::clamp passes NaN through. A step of 1.2 becomes 1, and
// an infinite one becomes 0.
float Clamped(float step) {
    return std::isfinite(step) ? std::clamp(step, 0.0f, 1.0f) : 0.0f;
}
}  // namespace

// Overwrites the authored m_StartAlpha; without a group the authored value stays.
void CanvasGroupFader::ReadStart() {
    if (m_StartFromCurrentAlpha && m_CanvasGroup)
        m_StartAlpha = m_CanvasGroup->Alpha();
}

void CanvasGroupFader::Step(float step) {
    if (engine::CanvasGroup* group = m_CanvasGroup.Get()) {
        const float t = Clamped(step);
        // From 1 to 0 at t = 0.25 this gives 1 + (0 - 1) * 0.25 = 0.75.
        group->SetAlpha(m_StartAlpha + (m_EndAlpha - m_StartAlpha) * t);
    }
}

void OutlineColorTweener::ReadStart() {
    if (m_StartFromCurrentColor && m_Outline)
        m_StartColor = m_Outline->EffectColor();
}

void OutlineColorTweener::Step(float step) {
    if (engine::Outline* outline = m_Outline.Get()) {
        const float t = Clamped(step);
        const engine::Color& a = m_StartColor;
        const engine::Color& b = m_EndColor;
        // Alpha is blended like the other channels, so with the default colours, white to
        // transparent white, only the opacity changes.
        outline->SetEffectColor({a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t,
                                 a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t});
    }
}

}  // namespace Kelm::Framework::Tweening
