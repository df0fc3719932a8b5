#pragma once
// Timer components on the stopwatch of scaled game time: they publish start, end and per-frame
// events, and the snapped variant also reports each whole step of a given length once.
#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/core/transient.h"
#include "framework/events/custom_event.h"
#include "framework/events/destroy_notice.h"
#include "framework/events/multiple_event.h"
#include "framework/foundation/values/game_stop_watch.h"
#include "framework/foundation/values/multiple_activator.h"

namespace Kelm::Framework::Timers {

class NormalTimer : public engine::Behaviour,
                    public GenericEventSystem::IMultipleEvent,
                    public GenericEventSystem::IMultipleEventHandler,
                    public Activation::IActivatable {
  public:
    // Whether the stopwatch runs.
    bool IsActivated() const final { return m_StopWatch->IsRunning(); }
    // Resumes when true, pauses when false; no event either way.
    void Activate(bool isActivated) final;

    // [0] RestartTimer, [1] ResumeTimer, [2] PauseTimer, [3] Activate(bool).
    void AddActions(GenericEventSystem::ActionList list) override;
    // [0] OnStartTimer, [1] OnEndTimer, [2] OnUpdateTimer, all without a name.
    void AddEvents(GenericEventSystem::EventList list) override;
    void AddOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Add(handler); }
    void RemoveOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Remove(handler); }

    // Starts from 0: OnStartTimer(duration), then the update for 0.
    void RestartTimer();
    // Runs on from the time measured so far, without OnStartTimer.
    void ResumeTimer() { m_StopWatch->Resume(); }
    void PauseTimer() { m_StopWatch->Pause(); }

    float Duration() const { return m_Duration; }
    float ElapsedTime() const { return m_StopWatch->ElapsedTime(); }

    // Authored, seconds.
    float m_Duration = 10;

    GenericEventSystem::CustomEvent<float> OnStartTimer;
    GenericEventSystem::CustomEvent<float> OnEndTimer;
    GenericEventSystem::CustomEvent<float> OnUpdateTimer;

  protected:
    void Update() override;
    void OnDestroy() override;
    // Reports the elapsed time t of this frame.
    virtual void OnUpdate(float elapsedTime);

    // Run-time state: a copy starts stopped at 0.
    engine::Transient<GameStopWatch> m_StopWatch;

  private:
    // Run-time state: a copy starts without handlers.
    GenericEventSystem::DestroyNotice m_OnDestroy;
};

// Also raises OnSnappedUpdate with the elapsed time cut down to a whole number of snaps, once
// each time that value changes.
class SnappedTimer : public NormalTimer {
  public:
    SnappedTimer() = default;
    // A copy starts with no step reported (-1, which a default Transient would make 0).
    SnappedTimer(const SnappedTimer& other) : NormalTimer(other), m_Snap(other.m_Snap) {}

    // The three of NormalTimer, then [3] OnSnappedUpdate.
    void AddEvents(GenericEventSystem::EventList list) override;

    // Authored, seconds.
    float m_Snap = 1;

    GenericEventSystem::CustomEvent<float> OnSnappedUpdate;

  protected:
    void OnUpdate(float elapsedTime) override;

  private:
    // Not reset by a restart: a restart reports 0 again only when the last report was not 0.
    float m_SnappedTime = -1;
};

class TimeSnapper {
  public:
    // Cuts elapsedTime down to a whole number of snaps; when that differs from
    // previousSnappedTime, stores it there and returns true.
    static bool SnapTime(float elapsedTime, float snap, float& previousSnappedTime);
};

}  // namespace Kelm::Framework::Timers
