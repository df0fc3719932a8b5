#pragma once
// A state machine that runs designer-defined states strictly one after another, in array
// order: entering a state calls its stored actions, and the state is left when one of its
// stored completion events is raised, or, for a state that completes automatically, on the
// next frame (or at once). After the last state the machine ends.
#include <cstdint>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/rc.h"
#include "engine/core/routine.h"
#include "engine/core/transient.h"
#include "framework/events/base_event.h"
#include "framework/events/custom_event.h"
#include "framework/events/destroy_notice.h"
#include "framework/events/multiple_event.h"
#include "framework/foundation/values/value_interfaces.h"
#include "framework/wiring/registration/register_data.h"

namespace Kelm::Framework::GenericEventSystem::Sequencing {

// [0] OnStart, [1] OnStop, [2] OnEnd; actions [0] StartMachine, [1] StopMachine. Its bool
// value is whether it runs.
class SudoStraightStateMachine : public engine::Behaviour,
                                 public IMultipleEvent,
                                 public IMultipleEventHandler,
                                 public Values::IValueGetter<bool> {
  public:
    struct State {
        std::vector<ActionRegisterData> m_Actions;
        std::vector<EventRegisterData> m_CompleteEvents;
        // If true, state machin moves to the next state after invoking all actions without
        // caring about events.
        bool m_AutoComplete = false;
    };

    // One completion listener of the current state. Its listener holds it alive; it reaches
    // the machine and the event's owner through handles, so a listener that outlives either
    // does nothing.
    class SwitchStateInfo : public engine::RcObject {
      public:
        SwitchStateInfo(SudoStraightStateMachine* stateMachine, int stateIndex, uint64_t run);

        // Adds a zero-argument listener to the event of the live owner.
        void Listen(BaseEvent* completeEvent, engine::Object* eventOwner);
        // Removes it again while the event's owner lives.
        void Unlisten();

      private:
        void OnComplete();

        const engine::FixedRef<SudoStraightStateMachine> m_StateMachine;
        const int m_StateIndex;
        const uint64_t m_Run;
        BaseEvent* m_CompleteEvent = nullptr;
        engine::FixedRef<engine::Object> m_EventOwner;
    };

    void AddEvents(EventList list) override;
    void AddActions(ActionList list) override;
    void AddOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Add(handler); }
    void RemoveOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Remove(handler); }
    bool GetValue() const override { return IsRunning(); }

    // From state 0; nothing while running. A machine without states cannot start: that is
    // logged and it stays idle.
    void StartMachine();
    // Nothing while not running. Cancels the pending switch of an automatic completion. In the
    // last state the machine ends (OnStop, then OnEnd); otherwise it stays on the state where it
    // stopped (OnStop).
    void StopMachine();
    bool IsRunning() const { return *m_IsRunning; }
    int CurrentStateIndex() const { return m_StateIndex; }
    // The editor command "Reset State Machine": removes the completion listeners and sets the
    // index to -1; whether it runs is not changed.
    void ResetStateMachine();

    // Start machine when enabled.
    bool m_AutoStart = true;
    // Stop machine when disabled.
    bool m_AutoStop = true;
    // If true, it will switch to next state on the next frame for the auto complete states. It
    // is recommended to be true to avoid unexpected nested action calling problems.
    bool m_SwitchOnNextFrame = true;
    std::vector<State> m_States;
    // Stored with the scene, set by the machine: -1 before the first start, the number of states
    // after the end.
    int m_StateIndex = -1;

    CustomEvent<> OnStart;
    CustomEvent<> OnStop;
    CustomEvent<> OnEnd;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void RegisterCompletion(int stateIndex);
    void RunState(int stateIndex);
    // Asked by a completion listener or by the next-frame switch; a request of another state,
    // of an earlier run, or after a stop is ignored.
    void GoToNextState(int stateIndex, uint64_t run);
    void RemoveCompletionListeners();
    engine::Routine SwitchOnNextFrame(int stateIndex, uint64_t run);

    // Completion listeners of the current state.
    engine::Transient<std::vector<engine::Rc<SwitchStateInfo>>> m_SwitchInfos;
    // Scratch list for collecting an object's published events.
    engine::Transient<std::vector<BaseEvent*>> m_EachEvents;
    engine::Transient<bool> m_IsRunning;
    // Counts starts and stops, so that a request made in one run is never taken by a later one
    // that happens to be in the same state.
    engine::Transient<uint64_t> m_Run;
    engine::Transient<engine::RoutineHandle> m_PendingSwitch;
    DestroyNotice m_OnDestroy;
};

// Whether the machine is in a given state: number 0 stands for not started (or reset), 1 for
// the first state, the number of states + 1 for ended. True without a machine.
class StraightStateMachineIsInState : public engine::Behaviour, public Values::IValueGetter<bool> {
  public:
    bool GetValue() const override;

    engine::Ref<SudoStraightStateMachine> m_StateMachine;
    // Number to check if state machine is in that state number
    int m_StateNumber = 0;
};

}  // namespace Kelm::Framework::GenericEventSystem::Sequencing
