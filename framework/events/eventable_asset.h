#pragma once
// The usual base of data assets that publish events and actions. Its destruction notice runs
// each time the asset is disabled; handlers that stay subscribed run again at the next disable.
#include "engine/core/data_asset.h"
#include "engine/core/delegate.h"
#include "engine/core/transient.h"
#include "framework/events/multiple_event.h"

namespace Kelm::Framework::GenericEventSystem {

class EventableAsset : public engine::DataAsset,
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
    EventableAsset() = default;

    // The destruction notice: calls the handlers subscribed when it starts, in order, once each,
    // with this asset. Overrides call it first. Handlers stay subscribed.
    void OnDisable() override;

  private:
    engine::Transient<engine::MulticastDelegate<void(IMultipleEventHandler*)>> m_OnDestroy;
};

}  // namespace Kelm::Framework::GenericEventSystem
