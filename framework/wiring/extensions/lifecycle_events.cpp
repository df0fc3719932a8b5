#include "framework/wiring/extensions/lifecycle_events.h"

#include "framework/wiring/action_calling/action_call_utility.h"

namespace Kelm::Framework::GenericEventSystem::Extensions {

namespace {
// The list is read again before each entry, and each entry is copied before its call, since a
// called action may change the component's lists.
void CallEach(const std::vector<ActionRegisterData>& actions, bool checkCast, bool liveOnly) {
    for (size_t i = 0; i < actions.size(); ++i) {
        const ActionRegisterData entry = actions[i];
        if (liveOnly && !entry.m_Action)
            continue;
        ActionCalling::ActionCallUtility::Call(entry, checkCast);
    }
}
}  // namespace

void AwakeEvent::Awake() {
    CallEach(m_Actions, true, false);
}

void StartEvent::AddEvents(EventList list) {
    list.Add(&OnStart);
}

void StartEvent::Start() {
    OnStart.Invoke();
}

void UpdateEvent::AddEvents(EventList list) {
    list.Add(&OnUpdate);
}

void UpdateEvent::Update() {
    OnUpdate.Invoke();
}

}  // namespace Kelm::Framework::GenericEventSystem::Extensions

namespace Kelm::Framework::GenericEventSystem {

void EnableEvent::OnEnable() {
    Extensions::CallEach(m_OnEnableActions, false, true);
}

void EnableEvent::OnDisable() {
    Extensions::CallEach(m_OnDisableActions, false, true);
}

}  // namespace Kelm::Framework::GenericEventSystem
