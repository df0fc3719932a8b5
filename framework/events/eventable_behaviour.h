#pragma once
// The usual base of scene components that publish events and actions. Its destruction notice
// runs when the component is destroyed, so that registrations made on it undo themselves.
#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/core/transient.h"
#include "framework/events/multiple_event.h"

namespace Kelm::Framework::GenericEventSystem {

class EventableBehaviour : public engine::Behaviour,
                           public IMultipleEvent,
                           public IMultipleEventHandler {
  public:
    // Appends the handler (also when it is already subscribed).
    void AddOnDestroy(const DestroyHandler& handler) final;
    // Removes the last subscription equal to the handler; nothing when there is none.
    void RemoveOnDestroy(const DestroyHandler& handler) final;

    // The base publishes nothing; overrides call it first to keep its positions.
    void AddEvents(EventList list) override;
    void AddActions(ActionList list) override;

  protected:
    EventableBehaviour() = default;

    // The destruction notice: calls the handlers subscribed when it starts, in order, once each,
    // with this component. Overrides call it first. Handlers stay subscribed.
    void OnDestroy() override;

  private:
    // Run-time state: a copy of the component starts without handlers.
    engine::Transient<engine::MulticastDelegate<void(IMultipleEventHandler*)>> m_OnDestroy;
};

}  // namespace Kelm::Framework::GenericEventSystem
