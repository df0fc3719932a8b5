#pragma once
// Gives an authored tween animation a face in the event system: its playback commands as
// actions and its callbacks as events. In pause-others mode, playing it pauses the other playing
// animations of its object (of the same kind, and always only those driving the same scene
// object, whether through its transform or a graphic on it) until its own tween completes or is
// killed.
#include <string>

#include "engine/animation/tween_animation.h"
#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/core/exceptions.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/transient.h"
#include "framework/events/custom_event.h"
#include "framework/events/destroy_notice.h"
#include "framework/events/multiple_event.h"

namespace Kelm::Framework::Tweening {

class TweenOccurrence : public engine::Behaviour,
                        public GenericEventSystem::IMultipleEvent,
                        public GenericEventSystem::IMultipleEventHandler {
  public:
    // A command that needs the tween came before the animation made it.
    class NullTweenException : public engine::InvalidOperationException {
      public:
        NullTweenException() : InvalidOperationException("The tween is not created yet.") {}
        explicit NullTweenException(const std::string& message)
            : InvalidOperationException(message) {}
    };

    void AddOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Add(handler); }
    void RemoveOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Remove(handler); }
    // [0] OnStart, [1] OnPlay, [2] OnPause, [3] OnUpdate, [4] OnRewind, [5] OnComplete,
    // [6] OnStepComplete, [7] OnKill, [8] OnWaypointChange(int), without names.
    void AddEvents(GenericEventSystem::EventList list) override;
    // [0] Play ... [17] GotoWaypoint(int), in the order of the commands below.
    void AddActions(GenericEventSystem::ActionList list) override;

    engine::TweenAnimationBase* ABSAnimation() const { return m_ABSAnimation.Get(); }

    // Each throws NullTweenException while the animation has no tween. The marked ones run as
    // the play step of the pause-others routine in that mode.
    void Play();  // pause-others; nothing while playing
    void Pause();
    void TogglePause();    // pause-others when it plays
    void PlayForward();    // pause-others; nothing while playing
    void PlayBackwards();  // pause-others; nothing while playing
    void Flip();
    void Rewind();
    void RewindNoDelay();
    void Restart();         // pause-others
    void RestartNoDelay();  // pause-others
    void Complete();
    void Kill();
    void KillAndComplete();
    void RestartIfPaused();         // pause-others; nothing while playing
    void RestartIfPausedNoDelay();  // pause-others; nothing while playing
    void Goto(float to);
    void GotoFullPosition(float to);
    // For a path animation; another animation logs a warning.
    void GotoWaypoint(int waypointIndex);

    // Authored.
    engine::Ref<engine::TweenAnimationBase> m_ABSAnimation;
    bool m_PauseOtherAnimations = false;
    bool m_PauseSameTypes = true;

    GenericEventSystem::CustomEvent<> OnStart;
    GenericEventSystem::CustomEvent<> OnPlay;
    GenericEventSystem::CustomEvent<> OnPause;
    GenericEventSystem::CustomEvent<> OnUpdate;
    GenericEventSystem::CustomEvent<> OnRewind;
    GenericEventSystem::CustomEvent<> OnComplete;
    GenericEventSystem::CustomEvent<> OnStepComplete;
    GenericEventSystem::CustomEvent<> OnKill;
    GenericEventSystem::CustomEvent<int> OnWaypointChange;

  protected:
    void Start() override;
    void OnDestroy() override;

  private:
    enum class PlayStep { Play, PlayForward, PlayBackwards, Restart, RestartNoDelay };

    engine::TweenHandle RequireTween(const char* command) const;
    // Runs the step at once, or inside the pause-others routine in that mode.
    void PlayWith(PlayStep step);
    void RunStep(PlayStep step);
    static engine::Routine PauseOthers(engine::Ref<TweenOccurrence> self, PlayStep step);

    void RaiseStart() { OnStart.Invoke(); }
    void RaisePlay() { OnPlay.Invoke(); }
    void RaisePause() { OnPause.Invoke(); }
    void RaiseUpdate() { OnUpdate.Invoke(); }
    void RaiseRewind() { OnRewind.Invoke(); }
    void RaiseComplete() { OnComplete.Invoke(); }
    void RaiseStepComplete() { OnStepComplete.Invoke(); }
    void RaiseKill() { OnKill.Invoke(); }
    void RaiseWaypointChange(int index) { OnWaypointChange.Invoke(index); }

    GenericEventSystem::DestroyNotice m_OnDestroy;
};

// The persistent host of every pause-others routine (made on first need, kept across scene
// loads), so that disabling a component does not stop its routine.
class TweenOccurrenceHost : public engine::Behaviour {
  public:
    static constexpr const char* kObjectName = "Tween Occurrence Host";
    static TweenOccurrenceHost* Instance();
};

}  // namespace Kelm::Framework::Tweening
