#include "framework/wiring/event_unregisteror.h"

#include <memory>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "engine/delegate.h"
#include "engine/log.h"

namespace Kelm::Framework::GenericEventSystem {

namespace {
using DestroyHandler = IMultipleEventHandler::DestroyHandler;

// A bound handler that also owns a count on its hook: a destruction notice keeps plain
// delegates, and once subscribed the hook has no other owner.
class OwningHandler : public DestroyHandler {
  public:
    explicit OwningHandler(const engine::Rc<EventUnregisteror>& hook)
        : DestroyHandler(engine::Bind<&EventUnregisteror::OnActionDestroyed>(hook.Get())) {
        hook->RcRetain();
        m_Closure = std::shared_ptr<void>(hook.Get(), [](EventUnregisteror* h) { h->RcRelease(); });
    }
};
}  // namespace

EventUnregisteror::EventUnregisteror(BaseEvent* event, engine::Rc<BaseAction> action,
                                     engine::Object* eventOwner)
    : m_Event(event),
      m_Action(std::move(action)),
      m_EventOwner(eventOwner),
      m_HasEventOwner(eventOwner != nullptr) {}

DestroyHandler EventUnregisteror::Subscription(const engine::Rc<EventUnregisteror>& hook) {
    return OwningHandler(hook);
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
    sender->RemoveOnDestroy(engine::Bind<&EventUnregisteror::OnActionDestroyed>(this));
}

}  // namespace Kelm::Framework::GenericEventSystem
