#pragma once
// A process-wide message bus: code attaches handlers per message type and posts typed message
// objects, delivered at once or queued and delivered each frame within a budget.
#include <concepts>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/rc.h"
#include "engine/core/transient.h"
#include "engine/core/type_info.h"
#include "framework/foundation/singletons/component_singleton.h"

namespace Kelm::Framework::GlobalMessagingSystem {

// The base of every message type. Messages are shared (engine::Rc): the queue holds them until
// they are delivered.
class BaseMessage : public engine::RcObject {
  public:
    ~BaseMessage() override = default;

    // The simple name of the message's own class, without namespace: the key of its handlers,
    // so messages of two classes of one simple name reach the same handlers.
    const std::string& Name() const;

  protected:
    BaseMessage() = default;

  private:
    // Read from the object's own class on first use (a base constructor cannot see it).
    mutable std::string m_Name;
};

// True: handled, deliver to no further handler.
using MessageHandler = engine::Delegate<bool(BaseMessage*)>;

class GlobalMessageSystem : public Singletons::ComponentSingleton<GlobalMessageSystem> {
  public:
    // Adds the handler for messages of type T; false when it is already attached for T (same
    // method on the same object), or absent (logged). There is no detaching.
    template <class T>
    requires std::derived_from<T, BaseMessage>
    bool AttachListener(const MessageHandler& handler) {
        return AttachListener(engine::TypeOf<T>().name, handler);
    }

    // Queues the message for delivery in a later frame step; false, and the message is dropped,
    // when no handler was ever attached for its type (or it is absent, which is logged).
    bool QueueMessage(const engine::Rc<BaseMessage>& msg);
    // Delivers at once: the handlers in attach order until one answers true. Nothing when no
    // handler was attached for its type.
    void TriggerMessage(const engine::Rc<BaseMessage>& msg);

    int QueuedCount() const { return static_cast<int>(m_MessageQueue->size()); }

    // Authored: the per-frame delivery budget in seconds; 0 or less means no budget. Every
    // delivered message counts one frame time step (Time::DeltaTime) against it, so at 1/60 s
    // and the default a frame delivers 11 messages.
    float maxQueueProcessingTime = 0.16667f;

  protected:
    // Delivers the messages queued before this frame's delivery began, oldest first, until the
    // budget is spent. Those queued during the delivery wait for the next frame, so a handler
    // that posts again cannot hold the frame.
    void Update() override;

  private:
    bool AttachListener(const std::string& key, const MessageHandler& handler);
    // A handler that throws is logged and delivery goes on with the next one.
    void Deliver(BaseMessage& msg);

    engine::Transient<std::map<std::string, std::vector<MessageHandler>>> m_Listeners;
    engine::Transient<std::deque<engine::Rc<BaseMessage>>> m_MessageQueue;
};

}  // namespace Kelm::Framework::GlobalMessagingSystem
