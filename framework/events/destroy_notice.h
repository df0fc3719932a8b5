#pragma once
// The destruction notice of a component or asset that implements IMultipleEventHandler itself
// instead of deriving from EventableBehaviour: the same contract (handlers in subscription order,
// the same handler possibly several times, removal of the last equal one), fired by its owner.
#include "engine/core/delegate.h"
#include "engine/core/transient.h"
#include "framework/events/multiple_event.h"

namespace Kelm::Framework::GenericEventSystem {

class DestroyNotice {
  public:
    void Add(const IMultipleEventHandler::DestroyHandler& handler) { m_Handlers->Combine(handler); }
    void Remove(const IMultipleEventHandler::DestroyHandler& handler) {
        m_Handlers->Remove(handler);
    }
    // Calls the handlers subscribed now, once each, with the sender; they stay subscribed.
    void Fire(IMultipleEventHandler* sender) const {
        if (*m_Handlers)
            (*m_Handlers)(sender);
    }
    size_t Count() const { return m_Handlers->Count(); }

  private:
    // Run-time state: a copy of the owner starts without handlers.
    engine::Transient<engine::MulticastDelegate<void(IMultipleEventHandler*)>> m_Handlers;
};

}  // namespace Kelm::Framework::GenericEventSystem
