/*
 * Runs a list of states one after another. Entering a state subscribes to its completion events
 * and then calls its actions. A completion event or an automatic switch asks GoToNextState to move
 * on, which drops the old listeners and enters the next state or ends the machine. Each request
 * carries the state index and run number it was made for, and is ignored once either has changed.
 * Actions can call back into the machine, so code that continues after an action has to read the
 * state afresh.
 */
#include "framework/wiring/sequencing/straight_state_machine.h"

#include <fmt/format.h>

#include "engine/core/delegate.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/text.h"
#include "framework/events/custom_action.h"
#include "framework/wiring/action_calling/action_call_utility.h"

namespace Kelm::Framework::GenericEventSystem::Sequencing {

// ---- SwitchStateInfo ----

SudoStraightStateMachine::SwitchStateInfo::SwitchStateInfo(SudoStraightStateMachine* stateMachine,
                                                           int stateIndex, uint64_t run)
    : m_StateMachine(stateMachine), m_StateIndex(stateIndex), m_Run(run) {}

void SudoStraightStateMachine::SwitchStateInfo::Listen(BaseEvent* completeEvent,
                                                       engine::Object* eventOwner) {
    const engine::Rc<SwitchStateInfo> self(this);
    // The listener owns this record through the binding, so the record outlives its removal from
    // m_SwitchInfos for as long as the event holds the listener.
    completeEvent->AddListener(
        *engine::MakeRc<CustomAction<>>(engine::BindOwned<&SwitchStateInfo::OnComplete>(self)));
    m_CompleteEvent = completeEvent;
    m_EventOwner = engine::FixedRef<engine::Object>(eventOwner);
}

void SudoStraightStateMachine::SwitchStateInfo::Unlisten() {
    BaseEvent* completeEvent = m_CompleteEvent;
    // Cleared before the checks, so a second call returns without touching the event.
    m_CompleteEvent = nullptr;
    // The event is a field of its owner: once the owner is gone, so is the listener.
    if (completeEvent == nullptr || !m_EventOwner)
        return;
    // A new action over the same method and record is passed, so the removal depends on actions
    // comparing by what they call, not by identity.
    completeEvent->RemoveListener(
        *engine::MakeRc<CustomAction<>>(engine::Bind<&SwitchStateInfo::OnComplete>(this)));
}

void SudoStraightStateMachine::SwitchStateInfo::OnComplete() {
    if (SudoStraightStateMachine* machine = m_StateMachine.Get())
        machine->GoToNextState(m_StateIndex, m_Run);
}

// ---- SudoStraightStateMachine ----

void SudoStraightStateMachine::AddEvents(EventList list) {
    list.Add(&OnStart);
    list.Add(&OnStop);
    list.Add(&OnEnd);
}

void SudoStraightStateMachine::AddActions(ActionList list) {
    list.Add(engine::Bind<&SudoStraightStateMachine::StartMachine>(this));
    list.Add(engine::Bind<&SudoStraightStateMachine::StopMachine>(this));
}

void SudoStraightStateMachine::StartMachine() {
    if (*m_IsRunning)
        return;
    if (m_States.empty()) {
        engine::Log::Error(
            fmt::format("{0} has no states, so it cannot start.", engine::ToText(this)), this);
        return;
    }
    m_StateIndex = 0;
    // The running flag, index and run number are set before anything is called, because an action
    // of state 0 may already complete the state or stop the machine. OnStart comes last, after the
    // actions of state 0; with immediate switching, later states may have run by then too.
    m_IsRunning = true;
    ++*m_Run;
    RegisterCompletion(0);
    RunState(0);
    OnStart.Invoke();
}

void SudoStraightStateMachine::StopMachine() {
    if (!*m_IsRunning)
        return;
    m_IsRunning = false;
    // Makes requests from the stopped run stale. If a request was made in run 5, stopping gives 6
    // and restarting gives 7, so it is refused even when the machine is back in the same state.
    ++*m_Run;
    if (m_PendingSwitch->IsRunning())
        StopRoutine(*m_PendingSwitch);
    RemoveCompletionListeners();
    // With three states, a stop at index 2 moves the index to 3 and raises both events; a stop at
    // index 1 keeps the index at 1 and raises OnStop alone.
    if (m_StateIndex == static_cast<int>(m_States.size()) - 1) {
        ++m_StateIndex;
        OnStop.Invoke();
        OnEnd.Invoke();
    } else {
        OnStop.Invoke();
    }
}

void SudoStraightStateMachine::ResetStateMachine() {
    RemoveCompletionListeners();
    m_StateIndex = -1;
}

void SudoStraightStateMachine::OnEnable() {
    if (m_AutoStart)
        StartMachine();
}

void SudoStraightStateMachine::OnDisable() {
    if (m_AutoStop)
        StopMachine();
}

void SudoStraightStateMachine::OnDestroy() {
    // The notice goes out first, while this object can still be passed as the sender.
    m_OnDestroy.Fire(this);
    RemoveCompletionListeners();
}

void SudoStraightStateMachine::RegisterCompletion(int stateIndex) {
    if (m_States[static_cast<size_t>(stateIndex)].m_AutoComplete)
        return;
    // A copy: a publisher is free to change the machine while it publishes.
    const std::vector<EventRegisterData> entries =
        m_States[static_cast<size_t>(stateIndex)].m_CompleteEvents;
    if (m_SwitchInfos->capacity() == 0)
        m_SwitchInfos->reserve(entries.size());
    for (const EventRegisterData& entry : entries) {
        engine::Object* owner = entry.m_Event.Get();
        // Unusable entries are skipped. If none is usable, no event can complete the state and the
        // machine waits there until it is stopped or reset.
        if (entry.m_EventIndex < 0 || owner == nullptr)
            continue;
        const auto record = engine::MakeRc<SwitchStateInfo>(this, stateIndex, *m_Run);
        m_SwitchInfos->push_back(record);
        IMultipleEvent* publisher = detail::CastTo<IMultipleEvent>(owner);
        m_EachEvents->clear();
        publisher->AddEvents(EventList(*m_EachEvents));
        // An index past the published list leaves the record without a listener, and its Unlisten
        // then does nothing.
        if (static_cast<size_t>(entry.m_EventIndex) < m_EachEvents->size())
            record->Listen((*m_EachEvents)[static_cast<size_t>(entry.m_EventIndex)], owner);
        m_EachEvents->clear();
    }
}

void SudoStraightStateMachine::RunState(int stateIndex) {
    // Taken before the actions run: if one of them stops and restarts the machine, the switch
    // requested below carries the old number and is refused.
    const uint64_t run = *m_Run;
    const auto state = static_cast<size_t>(stateIndex);
    // Actions may change the machine: its states are read again before each entry.
    for (size_t i = 0; state < m_States.size() && i < m_States[state].m_Actions.size(); ++i) {
        // Copied, since the called action may alter the vector that holds the entry.
        const ActionRegisterData entry = m_States[state].m_Actions[i];
        ActionCalling::ActionCallUtility::Call(entry, false);
    }
    if (state >= m_States.size() || !m_States[state].m_AutoComplete)
        return;
    // An inactive object switches at once even when the next frame is asked for. An immediate
    // switch nests: each automatic state enters the next from inside its own RunState call.
    if (m_SwitchOnNextFrame && GetSceneObject()->ActiveInHierarchy())
        m_PendingSwitch = StartRoutine(SwitchOnNextFrame(stateIndex, run));
    else
        GoToNextState(stateIndex, run);
}

engine::Routine SudoStraightStateMachine::SwitchOnNextFrame(int stateIndex, uint64_t run) {
    co_await engine::NextFrame{};
    GoToNextState(stateIndex, run);
}

void SudoStraightStateMachine::GoToNextState(int stateIndex, uint64_t run) {
    // When two requests arrive for state 1, the first moves the index to 2 and the second no
    // longer matches.
    if (!*m_IsRunning || run != *m_Run || stateIndex != m_StateIndex)
        return;
    RemoveCompletionListeners();
    ++m_StateIndex;
    if (m_StateIndex < static_cast<int>(m_States.size())) {
        // Listeners go on before the actions run, so a completion event raised by the state's own
        // actions is not missed.
        RegisterCompletion(m_StateIndex);
        RunState(m_StateIndex);
    } else {
        m_IsRunning = false;
        OnEnd.Invoke();
    }
}

void SudoStraightStateMachine::RemoveCompletionListeners() {
    // Removing a listener calls nothing back, so the list does not change meanwhile.
    for (const engine::Rc<SwitchStateInfo>& record : *m_SwitchInfos)
        record->Unlisten();
    m_SwitchInfos->clear();
}

// ---- StraightStateMachineIsInState ----

bool StraightStateMachineIsInState::GetValue() const {
    const SudoStraightStateMachine* machine = m_StateMachine.Get();
    if (machine == nullptr)
        return true;
    // Compared wide: a stored index of the largest int must not overflow.
    return static_cast<long long>(m_StateNumber) ==
           static_cast<long long>(machine->CurrentStateIndex()) + 1;
}

}  // namespace Kelm::Framework::GenericEventSystem::Sequencing
