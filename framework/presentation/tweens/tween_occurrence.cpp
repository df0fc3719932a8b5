#include "framework/presentation/tweens/tween_occurrence.h"

#include <vector>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/text.h"

namespace Kelm::Framework::Tweening {

using engine::TweenAnimationBase;
using engine::TweenHandle;

namespace {
// The scene object a tween drives: moves, scales and paths target the object itself, fades and
// colour changes a graphic on it.
const engine::Object* DrivenObject(const TweenHandle& tween) {
    const engine::Object* target = tween.Target();
    if (const auto* component = dynamic_cast<const engine::Component*>(target))
        return component->GetSceneObject();
    return target;
}
}  // namespace

TweenOccurrenceHost* TweenOccurrenceHost::Instance() {
    // A Ref: once the engine destroyed the host (a reset), the next need makes a new one.
    static engine::Ref<TweenOccurrenceHost> host;
    if (!host) {
        engine::SceneObject* object = engine::SceneObject::Create(kObjectName);
        object->SetHideFlags(engine::HideFlags::HideInHierarchy);
        engine::KeepAcrossSceneLoads(object);
        host = object->AddComponent<TweenOccurrenceHost>();
    }
    return host.Get();
}

void TweenOccurrence::AddEvents(GenericEventSystem::EventList list) {
    list.Add(&OnStart);
    list.Add(&OnPlay);
    list.Add(&OnPause);
    list.Add(&OnUpdate);
    list.Add(&OnRewind);
    list.Add(&OnComplete);
    list.Add(&OnStepComplete);
    list.Add(&OnKill);
    list.Add(&OnWaypointChange);
}

void TweenOccurrence::AddActions(GenericEventSystem::ActionList list) {
    // Position identifies an action, so a new command belongs at the end, here and in the header's
    // list.
    list.Add(engine::Bind<&TweenOccurrence::Play>(this));
    list.Add(engine::Bind<&TweenOccurrence::Pause>(this));
    list.Add(engine::Bind<&TweenOccurrence::TogglePause>(this));
    list.Add(engine::Bind<&TweenOccurrence::PlayForward>(this));
    list.Add(engine::Bind<&TweenOccurrence::PlayBackwards>(this));
    list.Add(engine::Bind<&TweenOccurrence::Flip>(this));
    list.Add(engine::Bind<&TweenOccurrence::Rewind>(this));
    list.Add(engine::Bind<&TweenOccurrence::RewindNoDelay>(this));
    list.Add(engine::Bind<&TweenOccurrence::Restart>(this));
    list.Add(engine::Bind<&TweenOccurrence::RestartNoDelay>(this));
    list.Add(engine::Bind<&TweenOccurrence::Complete>(this));
    list.Add(engine::Bind<&TweenOccurrence::Kill>(this));
    list.Add(engine::Bind<&TweenOccurrence::KillAndComplete>(this));
    list.Add(engine::Bind<&TweenOccurrence::RestartIfPaused>(this));
    list.Add(engine::Bind<&TweenOccurrence::RestartIfPausedNoDelay>(this));
    list.Add(engine::Bind<&TweenOccurrence::Goto>(this));
    list.Add(engine::Bind<&TweenOccurrence::GotoFullPosition>(this));
    list.Add(engine::Bind<&TweenOccurrence::GotoWaypoint>(this));
}

void TweenOccurrence::Start() {
    TweenAnimationBase* animation = m_ABSAnimation.Get();
    // The animation must have made its tween by now. Otherwise nothing is hooked up, and a tween
    // made later raises none of these events.
    if (animation == nullptr || !animation->HasTween())
        return;
    TweenHandle tween = animation->Tween();
    tween.OnStart(engine::Bind<&TweenOccurrence::RaiseStart>(this))
        .OnPlay(engine::Bind<&TweenOccurrence::RaisePlay>(this))
        .OnPause(engine::Bind<&TweenOccurrence::RaisePause>(this))
        .OnUpdate(engine::Bind<&TweenOccurrence::RaiseUpdate>(this))
        .OnRewind(engine::Bind<&TweenOccurrence::RaiseRewind>(this))
        .OnComplete(engine::Bind<&TweenOccurrence::RaiseComplete>(this))
        .OnStepComplete(engine::Bind<&TweenOccurrence::RaiseStepComplete>(this))
        .OnKill(engine::Bind<&TweenOccurrence::RaiseKill>(this));
    // Only a path animation has waypoints; for other kinds OnWaypointChange is left without a
    // source.
    if (auto* path = dynamic_cast<engine::PathAnimation*>(animation)) {
        engine::PathTween pathTween = path->Path();
        pathTween.OnWaypointChange(engine::Bind<&TweenOccurrence::RaiseWaypointChange>(this));
    }
}

void TweenOccurrence::OnDestroy() {
    m_OnDestroy.Fire(this);
}

TweenHandle TweenOccurrence::RequireTween(const char* command) const {
    TweenAnimationBase* animation = m_ABSAnimation.Get();
    // Covers both an animation that is unset or destroyed and one that has not made its tween yet.
    // The command text only feeds the message, and variants share it: RewindNoDelay reports
    // "Rewind" and KillAndComplete reports "Kill".
    if (animation == nullptr || !animation->HasTween())
        throw NullTweenException(
            "The tween of " + engine::ToText(static_cast<const engine::Object*>(animation)) +
            " is not created yet. You can not call " + command +
            " on it. The call may come in the creation phase, in which the tween is made; make "
            "it later, for example on start.");
    return animation->Tween();
}

void TweenOccurrence::Play() {
    // Leaving a playing tween alone also keeps a repeated call from starting a second pause-others
    // routine.
    if (!RequireTween("Play").IsPlaying())
        PlayWith(PlayStep::Play);
}

void TweenOccurrence::Pause() {
    // Pausing does not end a pause-others routine, which waits for completion: the animations it
    // paused stay paused meanwhile.
    RequireTween("Pause").Pause();
}

void TweenOccurrence::TogglePause() {
    TweenHandle tween = RequireTween("TogglePause");
    if (tween.IsPlaying())
        tween.Pause();
    else
        PlayWith(PlayStep::Play);
}

void TweenOccurrence::PlayForward() {
    // A tween running backwards counts as playing too, so this does not turn it round.
    if (!RequireTween("PlayForward").IsPlaying())
        PlayWith(PlayStep::PlayForward);
}

void TweenOccurrence::PlayBackwards() {
    if (!RequireTween("PlayBackwards").IsPlaying())
        PlayWith(PlayStep::PlayBackwards);
}

void TweenOccurrence::Flip() {
    RequireTween("Flip").Flip();
}

void TweenOccurrence::Rewind() {
    RequireTween("Rewind").Rewind(true);
}

void TweenOccurrence::RewindNoDelay() {
    RequireTween("Rewind").Rewind(false);
}

void TweenOccurrence::Restart() {
    // Called only for its check, so that a missing tween throws here, before any routine starts.
    // RunStep fetches the tween again.
    RequireTween("Restart");
    PlayWith(PlayStep::Restart);
}

void TweenOccurrence::RestartNoDelay() {
    RequireTween("Restart");
    PlayWith(PlayStep::RestartNoDelay);
}

void TweenOccurrence::Complete() {
    RequireTween("Complete").Complete();
}

void TweenOccurrence::Kill() {
    RequireTween("Kill").Kill(false);
}

void TweenOccurrence::KillAndComplete() {
    RequireTween("Kill").Kill(true);
}

void TweenOccurrence::RestartIfPaused() {
    // Anything that is not playing qualifies, not just a tween that was explicitly paused.
    if (!RequireTween("Restart").IsPlaying())
        PlayWith(PlayStep::Restart);
}

void TweenOccurrence::RestartIfPausedNoDelay() {
    if (!RequireTween("Restart").IsPlaying())
        PlayWith(PlayStep::RestartNoDelay);
}

void TweenOccurrence::Goto(float to) {
    RequireTween("Goto").Goto(to, false);
}

void TweenOccurrence::GotoFullPosition(float to) {
    RequireTween("fullPosition").SetFullPosition(to);
}

void TweenOccurrence::GotoWaypoint(int waypointIndex) {
    // The tween is checked before the kind of animation: a missing tween throws, while an
    // animation of the wrong kind only logs a warning.
    RequireTween("GotoWaypoint");
    auto* path = dynamic_cast<engine::PathAnimation*>(m_ABSAnimation.Get());
    if (path == nullptr) {
        engine::Log::Warning(
            "GotoWaypoint needs a path animation; " +
                engine::ToText(static_cast<const engine::Object*>(m_ABSAnimation.Get())) +
                " has no waypoints.",
            this);
        return;
    }
    engine::PathTween tween = path->Path();
    tween.GotoWaypoint(waypointIndex, false);
}

void TweenOccurrence::PlayWith(PlayStep step) {
    if (!m_PauseOtherAnimations) {
        RunStep(step);
        return;
    }
    // The routine gets a Ref instead of this, since it runs on the host and can outlive the
    // component.
    TweenOccurrenceHost::Instance()->StartRoutine(
        PauseOthers(engine::Ref<TweenOccurrence>(this), step));
}

void TweenOccurrence::RunStep(PlayStep step) {
    // Callers must have passed RequireTween first; nothing is checked here.
    TweenHandle tween = m_ABSAnimation->Tween();
    switch (step) {
        case PlayStep::Play:
            tween.Play();
            break;
        case PlayStep::PlayForward:
            tween.PlayForward();
            break;
        case PlayStep::PlayBackwards:
            tween.PlayBackwards();
            break;
        case PlayStep::Restart:
            tween.Restart(true);
            break;
        case PlayStep::RestartNoDelay:
            tween.Restart(false);
            break;
    }
}

engine::Routine TweenOccurrence::PauseOthers(engine::Ref<TweenOccurrence> self, PlayStep step) {
    TweenAnimationBase* own = self->m_ABSAnimation.Get();
    const TweenHandle ownTween = own->Tween();
    const engine::Object* ownObject = DrivenObject(ownTween);
    const bool ownIsPath = dynamic_cast<engine::PathAnimation*>(own) != nullptr;
    const auto* ownTweenAnimation = dynamic_cast<engine::TweenAnimation*>(own);
    std::vector<engine::Ref<TweenAnimationBase>> paused;
    for (TweenAnimationBase* other : self->GetComponents<TweenAnimationBase>()) {
        if (other == own || !other->HasTween() || !other->Tween().IsPlaying())
            continue;
        if (self->m_PauseSameTypes) {
            const auto* otherTween = dynamic_cast<engine::TweenAnimation*>(other);
            if (ownTweenAnimation != nullptr &&
                (otherTween == nullptr ||
                 otherTween->AnimationType() != ownTweenAnimation->AnimationType()))
                continue;
            if (ownIsPath && dynamic_cast<engine::PathAnimation*>(other) == nullptr)
                continue;
        }
        if (DrivenObject(other->Tween()) != ownObject)
            continue;
        TweenHandle otherHandle = other->Tween();
        otherHandle.Pause();
        paused.emplace_back(other);
    }
    self->RunStep(step);
    co_await engine::NextFrame();
    co_await ownTween.WaitForCompletion();
    for (const engine::Ref<TweenAnimationBase>& entry : paused) {
        if (TweenAnimationBase* other = entry.Get()) {
            TweenHandle otherHandle = other->Tween();
            otherHandle.Play();
        }
    }
}

}  // namespace Kelm::Framework::Tweening
