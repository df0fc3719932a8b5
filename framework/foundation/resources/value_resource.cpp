/*
 * Appends the subclass's change event and set action after whatever the base lists, so the base
 * entries keep the lower indexes.
 */
#include "framework/foundation/resources/value_resource.h"

namespace Kelm::Framework::PrimaryResourceSystem {

void BaseValueResource::AddEvents(GenericEventSystem::EventList list) {
    StorableResource::AddEvents(list);
    list.Add(ChangeValueEvent());
}

void BaseValueResource::AddActions(GenericEventSystem::ActionList list) {
    StorableResource::AddActions(list);
    list.Add(SetValueAction());
}

}  // namespace Kelm::Framework::PrimaryResourceSystem
