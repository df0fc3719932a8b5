#pragma once
// Delays that raise an event some seconds after being asked, in scaled or real time, and a
// repeating timer on the scaled game clock.
#include "engine/core/behaviour.h"
#include "engine/core/routine.h"
#include "engine/core/transient.h"
#include "framework/events/custom_event.h"
#include "framework/events/destroy_notice.h"
#include "framework/events/eventable_behaviour.h"
#include "framework/events/multiple_event.h"

namespace Kelm::Framework::GenericEventSystem::Extensions {

class BaseDelayEvent : public EventableBehaviour {
  public:
    // [0] OnAfterDelay.
    void AddEvents(EventList list) override;
    // [0] StartDelay.
    void AddActions(ActionList list) override;

    // Starts one more wait of Delay() seconds, which then raises OnAfterDelay; every call waits
    // on its own. A wait stops without raising when the object is deactivated or destroyed. A
    // NaN or negative delay is logged and read as 0 (the next frame); an infinite one is logged
    // and never raises.
    void StartDelay();

    // Authored: wait in real time instead of scaled time.
    bool m_IgnoreTimeScale = false;

    CustomEvent<> OnAfterDelay;

  protected:
    BaseDelayEvent() = default;

    // Seconds; read once per StartDelay.
    virtual float Delay() = 0;

  private:
    engine::Routine Waiting(float seconds, bool realTime);
};

class DelayEvent : public BaseDelayEvent {
  public:
    float m_Delay = 1;

  protected:
    float Delay() override { return m_Delay; }
};

// Each wait draws its length anew, uniform in [m_MinDelay, m_MaxDelay].
class RandomDelayEvent : public BaseDelayEvent {
  public:
    float m_MinDelay = 0;
    float m_MaxDelay = 1;

  protected:
    float Delay() override;
};

// Raises OnAfterInitialDelay m_InitialDelay seconds after it starts, then OnAfterRepeatingDelay
// every m_RepeatingDelay seconds, on the scaled game clock. At most one notice per frame: the
// reference time moves on by whole periods, so a long frame does not make the period drift and
// the missed periods are caught up one per frame. A NaN or negative length is logged when the
// timer starts and read as 0 (one notice per frame); an infinite one never passes.
class RepeatingDelayEvent : public engine::Behaviour,
                            public IMultipleEvent,
                            public IMultipleEventHandler {
  public:
    // [0] OnAfterInitialDelay, [1] OnAfterRepeatingDelay.
    void AddEvents(EventList list) override;
    // [0] StartDelay, [1] StopDelay.
    void AddActions(ActionList list) override;
    void AddOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Add(handler); }
    void RemoveOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Remove(handler); }

    // Runs from now. Once the initial notice was raised, a restart waits only for the period.
    void StartDelay();
    void StopDelay() { m_IsStarted = false; }

    bool InitialDelayPassed() const { return m_InitialDelayPassed; }

    // Authored, seconds.
    float m_InitialDelay = 1;
    float m_RepeatingDelay = 1;
    // Authored: the timer runs.
    bool m_IsStarted = true;

    CustomEvent<> OnAfterInitialDelay;
    CustomEvent<> OnAfterRepeatingDelay;

  protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override { m_OnDestroy.Fire(this); }

  private:
    void CheckLengths() const;

    // Run-time state: the reference time of the running period, and whether the initial
    // notice was raised.
    engine::Transient<float> m_StartTime;
    engine::Transient<bool> m_InitialDelayPassed;
    DestroyNotice m_OnDestroy;
};

}  // namespace Kelm::Framework::GenericEventSystem::Extensions
