/*
 * Finds an event object from a publisher and a position by letting the publisher write its events
 * into a shared scratch list and picking one. The list is made on demand and dropped by Reset,
 * which is registered with the engine's static state.
 */
#include "framework/wiring/registration/event_extractor.h"

#include "engine/core/static_state.h"

namespace Kelm::Framework::GenericEventSystem {

std::unique_ptr<std::vector<BaseEvent*>> EventExtractor::m_AvailableEvents;
const bool EventExtractor::m_ResetRegistered =
    engine::StaticState::Register("GenericEventSystem.EventExtractor", &EventExtractor::Reset);

void EventExtractor::Reset() {
    m_AvailableEvents.reset();
}

void EventExtractor::InitizeEventList() {
    if (!m_AvailableEvents)
        m_AvailableEvents = std::make_unique<std::vector<BaseEvent*>>();
}

BaseEvent* EventExtractor::GetEvent(const EventRegisterData& data) {
    InitizeEventList();
    engine::Object* object = data.m_Event.Get();
    if (object == nullptr)
        return nullptr;
    return GetEvent(detail::CastTo<IMultipleEvent>(object), data.m_EventIndex);
}

BaseEvent* EventExtractor::GetEvent(IMultipleEvent* publisher, int32_t eventIndex) {
    InitizeEventList();
    std::vector<BaseEvent*>& list = *m_AvailableEvents;
    BaseEvent* event = nullptr;
    if (publisher != nullptr && eventIndex >= 0) {
        // Positions count from 0, so the list must start empty, even if an earlier AddEvents threw
        // before the clearing below.
        list.clear();
        publisher->AddEvents(EventList(list));
        if (static_cast<size_t>(eventIndex) < list.size())
            event = list[static_cast<size_t>(eventIndex)];
    }
    // This drops only the pointers; the events themselves are untouched, so the picked one can
    // still be returned.
    list.clear();
    return event;
}

}  // namespace Kelm::Framework::GenericEventSystem
