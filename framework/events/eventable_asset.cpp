/*
 * Subscriptions go into one multicast delegate, which OnDisable invokes with the asset itself as
 * sender.
 */
#include "framework/events/eventable_asset.h"

namespace Kelm::Framework::GenericEventSystem {

void EventableAsset::AddOnDestroy(const DestroyHandler& handler) {
    m_OnDestroy->Combine(handler);
}

void EventableAsset::RemoveOnDestroy(const DestroyHandler& handler) {
    m_OnDestroy->Remove(handler);
}

void EventableAsset::AddEvents(EventList) {}

void EventableAsset::AddActions(ActionList) {}

void EventableAsset::OnDisable() {
    // With no handler subscribed the delegate tests false, and disabling calls nothing.
    if (*m_OnDestroy)
        (*m_OnDestroy)(this);
}

}  // namespace Kelm::Framework::GenericEventSystem
