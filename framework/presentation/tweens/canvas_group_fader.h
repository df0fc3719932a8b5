#pragma once
// Tweens built lazily from authored settings, for event wiring: a canvas group's alpha
// (CanvasGroupFader) and a UI outline's colour (OutlineColorTweener). The tween is built by Play,
// TogglePause, Restart and RestartWithoutDelay; the other commands act only on a built tween.
// Once the tween is killed (with auto-kill, when it completes) the next building command builds a
// new one, reading the start from the target again when asked to.
#include <string>

#include "engine/animation/tween.h"
#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "engine/core/transient.h"
#include "engine/math/color.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_elements.h"
#include "framework/events/custom_event.h"
#include "framework/events/destroy_notice.h"
#include "framework/events/multiple_event.h"

namespace Kelm::Framework::Tweening {

// The settings, commands and events the two share.
class LazyTweener : public engine::Behaviour,
                    public GenericEventSystem::IMultipleEvent,
                    public GenericEventSystem::IMultipleEventHandler {
  public:
    // [0] OnStart ... [7] OnKill, without names.
    void AddEvents(GenericEventSystem::EventList list) override;
    // [0] Play, [1] Pause, [2] TogglePause, [3] PlayForward, [4] PlayBackwards, [5] Flip,
    // [6] Rewind, [7] RewindWithoutDelay, [8] Restart, [9] RestartWithoutDelay, [10] Complete,
    // [11] Kill, [12] KillAndComplete, [13] Goto(float), [14] GotoFullPosition(float).
    void AddActions(GenericEventSystem::ActionList list) override;
    void AddOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Add(handler); }
    void RemoveOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Remove(handler); }

    void Play();
    void Pause();
    void TogglePause();
    void PlayForward();
    void PlayBackwards();
    void Flip();
    void Rewind();
    void RewindWithoutDelay();
    void Restart();
    void RestartWithoutDelay();
    void Complete();
    void Kill();
    void KillAndComplete();
    void Goto(float to);
    void GotoFullPosition(float to);

    // Builds the tween unless one exists.
    void InitializeTween();

    // Authored.
    float m_Duration = 0;
    engine::Ease m_Ease = engine::Ease::OutQuad;
    float m_Delay = 0;
    bool m_IgnoreTimeScale = false;
    int m_Loops = 1;
    engine::LoopType m_LoopType = engine::LoopType::Restart;
    bool m_IsAutoKill = true;
    bool m_IsSpeedBased = false;
    bool m_IsRelative = false;
    // Given to the tween when not empty.
    std::string m_Id;

    GenericEventSystem::CustomEvent<> OnStart;
    GenericEventSystem::CustomEvent<> OnPlay;
    GenericEventSystem::CustomEvent<> OnPause;
    GenericEventSystem::CustomEvent<> OnUpdate;
    GenericEventSystem::CustomEvent<> OnRewind;
    GenericEventSystem::CustomEvent<> OnComplete;
    GenericEventSystem::CustomEvent<> OnStepComplete;
    GenericEventSystem::CustomEvent<> OnKill;

  protected:
    LazyTweener() = default;
    // Takes the start value from the target (when asked to), before a tween is built.
    virtual void ReadStart() = 0;
    // Shows the step, clamped to [0, 1].
    virtual void Step(float step) = 0;
    void OnDestroy() override;
    // The built tween, none until a building command and again once it is killed; each twin keeps
    // it under its own name.
    virtual engine::TweenHandle& Built() = 0;

  private:
    void StepTween(float step) { Step(step); }
    engine::TweenHandle Handle();
    // Forgets the tween, then raises OnKill.
    void OnKilled();
    void RaiseStart() { OnStart.Invoke(); }
    void RaisePlay() { OnPlay.Invoke(); }
    void RaisePause() { OnPause.Invoke(); }
    void RaiseUpdate() { OnUpdate.Invoke(); }
    void RaiseRewind() { OnRewind.Invoke(); }
    void RaiseComplete() { OnComplete.Invoke(); }
    void RaiseStepComplete() { OnStepComplete.Invoke(); }

    GenericEventSystem::DestroyNotice m_OnDestroy;
};

class CanvasGroupFader : public LazyTweener {
  public:
    engine::Ref<engine::CanvasGroup> m_CanvasGroup;
    bool m_StartFromCurrentAlpha = true;
    float m_StartAlpha = 1;  // editor range 0 to 1
    float m_EndAlpha = 0;

    const engine::TweenHandle& Fading() const { return *m_Fading; }

  protected:
    void ReadStart() override;
    void Step(float step) override;
    engine::TweenHandle& Built() override { return *m_Fading; }

  private:
    engine::Transient<engine::TweenHandle> m_Fading;
};

class OutlineColorTweener : public LazyTweener {
  public:
    engine::Ref<engine::Outline> m_Outline;
    bool m_StartFromCurrentColor = true;
    engine::Color m_StartColor{1, 1, 1, 1};
    engine::Color m_EndColor{1, 1, 1, 0};

    const engine::TweenHandle& Tweening() const { return *m_Tweening; }

  protected:
    void ReadStart() override;
    void Step(float step) override;
    engine::TweenHandle& Built() override { return *m_Tweening; }

  private:
    engine::Transient<engine::TweenHandle> m_Tweening;
};

}  // namespace Kelm::Framework::Tweening
