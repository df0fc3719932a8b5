/*
 * Connects and disconnects stored pairs of action and event. Both passes go through WalkRecords,
 * which finds the live objects of each record; the action and the event are then picked by
 * position from what the two objects publish. Registering also subscribes a hook to the handler's
 * destruction notice and keeps it in m_Hooks, where unregistering finds it and takes it back. The
 * two scratch lists are static and shared by all instances, so a result must be copied out before
 * the next lookup. An exception inside one record's operation is logged and the walk goes on.
 */
#include "framework/wiring/registration/event_registeror.h"

#include <exception>
#include <string>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/static_state.h"
#include "engine/core/type_info.h"
#include "framework/wiring/registration/event_unregisteror.h"

namespace Kelm::Framework::GenericEventSystem {

namespace {

// LogIndexError fills this message and the next one with the same arguments in the same order, so
// their placeholders must keep the same meaning.
constexpr const char* kActionIndexMessage =
    "The stored action index {0} is not in the range (0-{1}) of added actions by {2}. The "
    "AddActions() code in {3} or the {4} reference in {5} may have changed. Try reselecting the "
    "desired action in registeror.";
constexpr const char* kEventIndexMessage =
    "The stored event index {0} is not in the range (0-{1}) of added events by {2}. The "
    "AddEvents() code in {3} or the {4} reference in {5} may have changed. Try reselecting the "
    "desired event in registeror.";
// Placeholder {6} stands first in the text but is the last argument: the name of the pass that
// failed.
constexpr const char* kFailureMessage =
    "The multiple {6} for MultipleAction \"{0}\" of type {1} with index {2} and MultipleEvent "
    "\"{3}\" of type {4} with index {5} was failed by exception.";

template <class I>
void LogIndexError(const char* format, int32_t index, size_t count, const I* publisher,
                   const std::string& registerorName) {
    // The count is made signed before 1 is subtracted. A list of 3 gives the range 0-2 and an
    // empty one 0--1, where an unsigned 0 - 1 would wrap to a huge number.
    engine::Log::Error(fmt::format(fmt::runtime(format), index, static_cast<long long>(count) - 1,
                                   detail::EngineNameOf(publisher),
                                   detail::FullTypeNameOf(publisher), engine::TypeOf<I>().full_name,
                                   registerorName));
}

}  // namespace

std::vector<BaseEvent*> EventRegisteror::m_EventList;
std::vector<engine::Rc<BaseAction>> EventRegisteror::m_ActionList;
const bool EventRegisteror::m_ResetRegistered = engine::StaticState::Register(
    "GenericEventSystem.EventRegisteror", &EventRegisteror::ResetLists);

// Each lookup clears its list before filling it, not after, so the last actions stay referenced
// until the next lookup or this reset.
void EventRegisteror::ResetLists() {
    m_EventList.clear();
    m_ActionList.clear();
}

void EventRegisteror::RegisterEvents() {
    if (!m_IsActive)
        return;
    WalkRecords(&EventRegisteror::RegisterEvent);
}

// Unlike registering, this does not look at m_IsActive, so listeners added while it was true can
// still be removed after it turns false.
void EventRegisteror::UnregisterEvents() {
    WalkRecords(&EventRegisteror::UnregisterEvent);
}

void EventRegisteror::WalkRecords(RecordOperation operation) {
    // The array is read again before each record: a record's work may run publisher code.
    for (size_t i = 0; i < m_Registers.size(); ++i) {
        // A copy, so the record stays whole if publisher code changes the array while the
        // operation runs.
        const RegisterData record = m_Registers[i];
        engine::Object* actionObject = record.m_Action.Get();
        engine::Object* eventObject = record.m_Event.Get();
        // A record with either side unset or gone is passed over without a log entry.
        if (actionObject == nullptr || eventObject == nullptr)
            continue;
        auto* handler = detail::CastTo<IMultipleEventHandler>(actionObject);
        auto* publisher = detail::CastTo<IMultipleEvent>(eventObject);
        (this->*operation)(handler, record.m_ActionIndex, publisher, record.m_EventIndex);
    }
}

void EventRegisteror::RegisterEvent(IMultipleEventHandler* handler, int32_t actionIndex,
                                    IMultipleEvent* publisher, int32_t eventIndex) {
    try {
        // Both sides are resolved, so both can report a stale position.
        const engine::Rc<BaseAction> action = GetActionReference(handler, actionIndex);
        BaseEvent* event = GetEventReference(publisher, eventIndex);
        if (!action || event == nullptr)
            return;
        event->AddListener(*action);
        // The hook shares ownership of the action, so the very object that was added as listener
        // lives on after this method returns. The publisher is cross-cast from its interface to
        // the engine object, which gives null if it is not one.
        const auto hook = engine::MakeRc<EventUnregisteror>(
            event, action, dynamic_cast<engine::Object*>(publisher));
        handler->AddOnDestroy(EventUnregisteror::Subscription(hook));
        // Recorded last, so m_Hooks lists only hooks whose subscription to the handler went
        // through.
        m_Hooks->push_back({dynamic_cast<engine::Object*>(handler), hook});
    } catch (...) {
        LogRecordFailure("registeration", handler, actionIndex, publisher, eventIndex);
    }
}

void EventRegisteror::UnregisterEvent(IMultipleEventHandler* handler, int32_t actionIndex,
                                      IMultipleEvent* publisher, int32_t eventIndex) {
    try {
        // A new action object, equal to the one added at registration; the hook made then is
        // taken back with it.
        const engine::Rc<BaseAction> action = GetActionReference(handler, actionIndex);
        BaseEvent* event = GetEventReference(publisher, eventIndex);
        if (action && event != nullptr) {
            event->RemoveListener(*action);
            TakeBackHook(handler, event, *action);
        }
    } catch (...) {
        LogRecordFailure("unregisteration", handler, actionIndex, publisher, eventIndex);
    }
}

// Looks for a hook with the same handler object, the same event and an equal action. Actions are
// compared with Equals, because the one passed in was newly made and is not the object the hook
// keeps. Only the first match is taken, so a record registered twice leaves one hook after one
// unregistering.
void EventRegisteror::TakeBackHook(IMultipleEventHandler* handler, BaseEvent* event,
                                   const BaseAction& action) {
    std::vector<Hook>& hooks = *m_Hooks;
    const auto* owner = dynamic_cast<engine::Object*>(handler);
    for (size_t i = 0; i < hooks.size(); ++i) {
        const Hook& entry = hooks[i];
        if (entry.handler.Get() != owner || entry.hook->Event() != event ||
            !entry.hook->Action()->Equals(action))
            continue;
        // Copied before the erase: the entry refers into the vector, and the hook is still needed
        // to name the subscription to remove.
        const engine::Rc<EventUnregisteror> hook = entry.hook;
        hooks.erase(hooks.begin() + static_cast<std::ptrdiff_t>(i));
        handler->RemoveOnDestroy(EventUnregisteror::Subscription(hook));
        return;
    }
}

// Called inside a catch block: logs the failure being handled, then the record it concerns.
void EventRegisteror::LogRecordFailure(const char* pass, IMultipleEventHandler* handler,
                                       int32_t actionIndex, IMultipleEvent* publisher,
                                       int32_t eventIndex) const {
    const auto* context = dynamic_cast<const engine::Object*>(handler);
    try {
        // Throws the exception being handled once more to sort it by type. Outside a catch block a
        // bare throw would end the program.
        throw;
    } catch (const std::exception& failure) {
        engine::Log::Exception(failure, context);
    } catch (...) {
        engine::Log::Write(engine::LogLevel::Exception, "Unknown exception", context);
    }
    engine::Log::Error(fmt::format(fmt::runtime(kFailureMessage), detail::EngineNameOf(handler),
                                   detail::FullTypeNameOf(handler), actionIndex,
                                   detail::EngineNameOf(publisher),
                                   detail::FullTypeNameOf(publisher), eventIndex, pass));
}

// The handler publishes its whole list on each call and one action is picked: of 3 actions, index
// 2 is returned, while index 3 is logged and gives null. The returned reference keeps the action
// alive when the list is next cleared.
engine::Rc<BaseAction> EventRegisteror::GetActionReference(IMultipleEventHandler* handler,
                                                           int32_t actionIndex) const {
    auto& list = m_ActionList;
    list.clear();
    handler->AddActions(ActionList(list));
    if (actionIndex >= 0 && static_cast<size_t>(actionIndex) < list.size())
        return list[static_cast<size_t>(actionIndex)];
    LogIndexError(kActionIndexMessage, actionIndex, list.size(), handler, Name());
    return nullptr;
}

// Works like GetActionReference but returns a plain pointer, which owns nothing: the event must
// outlive its use by the caller. An index out of range is logged here, whereas EventExtractor
// stays silent.
BaseEvent* EventRegisteror::GetEventReference(IMultipleEvent* publisher, int32_t eventIndex) const {
    auto& list = m_EventList;
    list.clear();
    publisher->AddEvents(EventList(list));
    if (eventIndex >= 0 && static_cast<size_t>(eventIndex) < list.size())
        return list[static_cast<size_t>(eventIndex)];
    LogIndexError(kEventIndexMessage, eventIndex, list.size(), publisher, Name());
    return nullptr;
}

}  // namespace Kelm::Framework::GenericEventSystem
