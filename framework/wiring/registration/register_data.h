#pragma once
// Authored references to published events and actions: an engine object and a position in the
// list that object publishes. The object fields are weak handles, so an unset reference and one
// whose object was destroyed both read as absent.
#include <cstdint>
#include <string>
#include <typeinfo>
#include <utility>

#include "engine/core/exceptions.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "framework/events/multiple_event.h"

namespace Kelm::Framework::GenericEventSystem {

// One wiring record: when event m_EventIndex of m_Event is raised, call action m_ActionIndex of
// m_Action.
struct RegisterData {
    // How the authoring tool addresses the four fields.
    static constexpr int ActionId = 0;
    static constexpr int EventId = 1;
    static constexpr int ActionIndexId = 2;
    static constexpr int EventIndexId = 3;

    engine::Ref<engine::Object> m_Action;  // an IMultipleEventHandler
    int32_t m_ActionIndex = 0;
    engine::Ref<engine::Object> m_Event;  // an IMultipleEvent
    int32_t m_EventIndex = 0;
};

// A reference to one published event.
struct EventRegisterData {
    EventRegisterData() = default;
    EventRegisterData(engine::Ref<engine::Object> event, int32_t eventIndex)
        : m_Event(std::move(event)), m_EventIndex(eventIndex) {}

    engine::Ref<engine::Object> m_Event;  // an IMultipleEvent
    int32_t m_EventIndex = 0;

  private:
    // Authoring-tool state, never read at run time.
    [[maybe_unused]] int32_t m_EventPopupIndex = 0;
};

// A reference to one published action.
struct ActionRegisterData {
    ActionRegisterData() = default;
    ActionRegisterData(engine::Ref<engine::Object> action, int32_t actionIndex)
        : m_Action(std::move(action)), m_ActionIndex(actionIndex) {}

    engine::Ref<engine::Object> m_Action;  // an IMultipleEventHandler
    int32_t m_ActionIndex = 0;

  private:
    // Authoring-tool state, never read at run time.
    [[maybe_unused]] int32_t m_ActionPopupIndex = 0;
};

namespace detail {

// The message of a failed cast of an engine object to an interface.
std::string InvalidCastMessage(const engine::Object& object, const engine::TypeInfo& target);

// A live engine object taken as the interface I; an object that is not one is an invalid cast.
template <class I>
I* CastTo(engine::Object* object) {
    I* result = dynamic_cast<I*>(object);
    if (result == nullptr && object != nullptr)
        throw engine::InvalidCastException(InvalidCastMessage(*object, engine::TypeOf<I>()));
    return result;
}

// The engine name of an interface's object, or "null" when it is not an engine object.
template <class I>
std::string EngineNameOf(const I* value) {
    const auto* object = dynamic_cast<const engine::Object*>(value);
    return object != nullptr ? object->Name() : std::string("null");
}

// The dotted full name of an interface's dynamic type.
template <class I>
std::string FullTypeNameOf(const I* value) {
    if (value == nullptr)
        return "null";
    if (const auto* object = dynamic_cast<const engine::Object*>(value))
        return object->GetType().full_name;
    return engine::TypeOf(typeid(*value)).full_name;
}

}  // namespace detail

}  // namespace Kelm::Framework::GenericEventSystem
