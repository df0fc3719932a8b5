#pragma once
// The destruction hook of one registration: when the action's owner goes away, the listener it
// was given is taken off the event again, so a destroyed component's actions stop being called.
#include "engine/core/object.h"
#include "engine/core/rc.h"
#include "framework/events/base_event.h"
#include "framework/events/custom_action.h"
#include "framework/events/multiple_event.h"

namespace Kelm::Framework::GenericEventSystem {

class EventUnregisteror : public engine::RcObject {
  public:
    // eventOwner is the engine object that published the event (null when the publisher is not
    // an engine object). The event is a field of its owner, so the hook must not reach it once
    // the owner is gone: the owner is watched through a handle.
    EventUnregisteror(BaseEvent* event, engine::Rc<BaseAction> action, engine::Object* eventOwner);

    // The destruction-notice handler. Removes one listener equal to the action from the event
    // (when the event's owner still lives), then unsubscribes itself from the sender.
    void OnActionDestroyed(IMultipleEventHandler* sender);

    // A handler over OnActionDestroyed that keeps the hook alive for as long as the handler (or
    // any copy of it) is subscribed; it equals a handler freshly bound to the same hook.
    static IMultipleEventHandler::DestroyHandler Subscription(
        const engine::Rc<EventUnregisteror>& hook);

    BaseEvent* Event() const { return m_Event; }
    const engine::Rc<BaseAction>& Action() const { return m_Action; }
    // False once the event's owner was destroyed.
    bool EventIsAlive() const { return !m_HasEventOwner || static_cast<bool>(m_EventOwner); }

  private:
    BaseEvent* const m_Event;
    const engine::Rc<BaseAction> m_Action;
    // Never remapped: the hook is run-time state, not a copied field.
    const engine::FixedRef<engine::Object> m_EventOwner;
    const bool m_HasEventOwner;
};

}  // namespace Kelm::Framework::GenericEventSystem
