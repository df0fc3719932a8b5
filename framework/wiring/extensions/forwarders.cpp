/*
 * Publishes the forwarders' events and actions by adding them to the caller's lists, with each
 * action bound to the instance itself. The two behaviours let their base class add its entries
 * first, while BoolEvent, a data asset without that base, adds only its own.
 */
#include "framework/wiring/extensions/forwarders.h"

#include "engine/core/delegate.h"

namespace Kelm::Framework::GenericEventSystem::Extensions {

void EventForwarder::AddEvents(EventList list) {
    EventableBehaviour::AddEvents(list);
    list.Add(&OnDone);
}

void EventForwarder::AddActions(ActionList list) {
    EventableBehaviour::AddActions(list);
    list.Add(engine::Bind<&EventForwarder::Do>(this));
}

void FloatMultiplierForwarder::AddEvents(EventList list) {
    EventableBehaviour::AddEvents(list);
    list.Add(&OnForward);
}

void FloatMultiplierForwarder::AddActions(ActionList list) {
    EventableBehaviour::AddActions(list);
    list.Add(engine::Bind<&FloatMultiplierForwarder::Forward>(this));
}

void BoolEvent::AddActions(ActionList list) {
    list.Add(engine::Bind<&BoolEvent::RaiseEvent>(this));
}

void BoolEvent::AddEvents(EventList list) {
    list.Add(&m_Event);
}

}  // namespace Kelm::Framework::GenericEventSystem::Extensions
