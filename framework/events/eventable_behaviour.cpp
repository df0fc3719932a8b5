/*
 * Collects destroy handlers in one multicast delegate and runs them from OnDestroy, passing the
 * component as sender.
 */
#include "framework/events/eventable_behaviour.h"

namespace Kelm::Framework::GenericEventSystem {

void EventableBehaviour::AddOnDestroy(const DestroyHandler& handler) {
    m_OnDestroy->Combine(handler);
}

void EventableBehaviour::RemoveOnDestroy(const DestroyHandler& handler) {
    m_OnDestroy->Remove(handler);
}

// Appends nothing, so an override's first entry lands where the list already ended.
void EventableBehaviour::AddEvents(EventList) {}

void EventableBehaviour::AddActions(ActionList) {}

void EventableBehaviour::OnDestroy() {
    if (*m_OnDestroy)
        (*m_OnDestroy)(this);
}

}  // namespace Kelm::Framework::GenericEventSystem
