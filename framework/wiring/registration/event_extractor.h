#pragma once
// Turns a stored event reference into the event object, for components that add and remove
// their own listeners on it.
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/events/base_event.h"
#include "framework/events/multiple_event.h"
#include "framework/wiring/registration/register_data.h"

namespace Kelm::Framework::GenericEventSystem {

class EventExtractor {
  public:
    EventExtractor() = delete;

    // The event at the stored position of a live publisher, or null. An object that does not
    // publish events is an invalid cast.
    static BaseEvent* GetEvent(const EventRegisterData& data);
    // The event at the position, or null when the publisher is null or the position is out of
    // range. Nothing is logged.
    static BaseEvent* GetEvent(IMultipleEvent* publisher, int32_t eventIndex);

  private:
    static void InitizeEventList();
    static void Reset();

    // Made on first use and emptied after every use.
    static std::unique_ptr<std::vector<BaseEvent*>> m_AvailableEvents;
    static const bool m_ResetRegistered;
};

}  // namespace Kelm::Framework::GenericEventSystem
