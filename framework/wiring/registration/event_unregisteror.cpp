/*
 * Takes one listener off an event when the object behind its action is destroyed. The hook waits
 * on that object's destruction notice through the handler made by Subscription. When the notice
 * fires, OnActionDestroyed removes the action from the event if the event can still be reached,
 * then takes the hook itself off the notice.
 */
#include "framework/wiring/registration/event_unregisteror.h"

#include <memory>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "engine/core/delegate.h"
#include "engine/core/log.h"

namespace Kelm::Framework::GenericEventSystem {

// The flag keeps apart two cases that a null handle alone would merge: a publisher that never was
// an engine object, and an engine object that has since been destroyed.
EventUnregisteror::EventUnregisteror(BaseEvent* event, engine::Rc<BaseAction> action,
                                     engine::Object* eventOwner)
    : m_Event(event),
      m_Action(std::move(action)),
      m_EventOwner(eventOwner),
      m_HasEventOwner(eventOwner != nullptr) {}

IMultipleEventHandler::DestroyHandler EventUnregisteror::Subscription(
    const engine::Rc<EventUnregisteror>& hook) {
    // The notice list is the hook's only owner once subscribed.
    return engine::BindOwned<&EventUnregisteror::OnActionDestroyed>(hook);
}

void EventUnregisteror::OnActionDestroyed(IMultipleEventHandler* sender) {
    // Unsubscribing may drop the last owner of this hook while it still runs.
    const engine::Rc<EventUnregisteror> self(this);
    if (m_Event != nullptr && m_Action && EventIsAlive())
        m_Event->RemoveListener(*m_Action);
    if (sender == nullptr) {
        engine::Log::Error(fmt::format(
            "The MultiAction's OnDestoryed send null for Registeror. ActionReference: {0}.\n"
            "An implementer that needs no registration should not send a null sender. An "
            "implementer that can be destroyed before the event's owner should fire its "
            "destruction notice from its own destruction.",
            m_Action ? m_Action->ActionName() : std::string("null")));
        return;
    }
    // The non-owning binding equals the owning one from Subscription, so this removes that entry.
    sender->RemoveOnDestroy(engine::Bind<&EventUnregisteror::OnActionDestroyed>(this));
}

}  // namespace Kelm::Framework::GenericEventSystem
