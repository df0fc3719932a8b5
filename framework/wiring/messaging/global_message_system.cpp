/*
 * Routes each message to the handlers stored under its class name. TriggerMessage delivers within
 * the call, while QueueMessage stores the message until Update drains it; both paths end in
 * Deliver. Attaching comes first, since a message whose name has no handlers is dropped, not kept
 * for later ones.
 */
#include "framework/wiring/messaging/global_message_system.h"

#include <exception>
#include <typeinfo>

#include <fmt/format.h>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/text.h"

namespace Kelm::Framework::GlobalMessagingSystem {

const std::string& BaseMessage::Name() const {
    if (m_Name.empty())
        m_Name = engine::TypeOf(typeid(*this)).name;
    return m_Name;
}

bool GlobalMessageSystem::AttachListener(const std::string& key, const MessageHandler& handler) {
    if (!handler) {
        engine::Log::Error(fmt::format("{0}: an absent handler cannot listen to {1} messages.",
                                       engine::ToText(this), key),
                           this);
        return false;
    }
    // Indexing creates the list for a new key. The absent handler was turned away above, so a key
    // never stays with an empty list, and QueueMessage can take the key's presence as proof of a
    // handler.
    std::vector<MessageHandler>& handlers = (*m_Listeners)[key];
    for (const MessageHandler& attached : handlers)
        if (attached == handler)
            return false;
    handlers.push_back(handler);
    return true;
}

bool GlobalMessageSystem::QueueMessage(const engine::Rc<BaseMessage>& msg) {
    if (!msg) {
        engine::Log::Error(
            fmt::format("{0}: an absent message cannot be queued.", engine::ToText(this)), this);
        return false;
    }
    if (m_Listeners->find(msg->Name()) == m_Listeners->end())
        return false;
    m_MessageQueue->push_back(msg);
    return true;
}

void GlobalMessageSystem::TriggerMessage(const engine::Rc<BaseMessage>& msg) {
    if (!msg) {
        engine::Log::Error(
            fmt::format("{0}: an absent message cannot be delivered.", engine::ToText(this)), this);
        return;
    }
    Deliver(*msg);
}

void GlobalMessageSystem::Deliver(BaseMessage& msg) {
    const auto found = m_Listeners->find(msg.Name());
    if (found == m_Listeners->end())
        return;
    // Handlers attached meanwhile hear the next message; the list only grows, so positions
    // below the count at the start stay the same. Each handler is copied before its call,
    // since an attach may move the list.
    const std::vector<MessageHandler>& handlers = found->second;
    // The list reference survives a handler that attaches under a new name, because inserting into
    // a std::map does not move its other entries.
    const size_t count = handlers.size();
    for (size_t i = 0; i < count; ++i) {
        const MessageHandler handler = handlers[i];
        try {
            if (handler(&msg))
                return;
        } catch (const std::exception& failure) {
            engine::Log::Error(
                fmt::format("{0}: a handler of {1} messages failed: {2}", engine::ToText(this),
                            msg.Name(), engine::ExceptionText(failure)),
                this);
        } catch (...) {
            engine::Log::Error(fmt::format("{0}: a handler of {1} messages failed: Unknown "
                                           "exception",
                                           engine::ToText(this), msg.Name()),
                               this);
        }
    }
}

void GlobalMessageSystem::Update() {
    const float budget = maxQueueProcessingTime;
    const bool budgeted = budget > 0;
    // Each delivery counts one frame step against the budget, whatever it really took, so a
    // frame delivers the same number of messages on any machine.
    const float step = engine::Time::DeltaTime();
    float spent = 0;
    size_t due = m_MessageQueue->size();
    while (due > 0 && !m_MessageQueue->empty()) {
        // Tested before each delivery, so a budgeted frame with messages due delivers at least
        // one, even if a single step exceeds the budget. With budget 0.1 and step 0.04, spent
        // reads 0, 0.04, 0.08, then 0.12, so three go out.
        if (budgeted && spent > budget)
            return;
        // The copied Rc keeps the message alive once it is popped. Popping first means handlers
        // see a queue without it and may queue it again.
        const engine::Rc<BaseMessage> msg = m_MessageQueue->front();
        m_MessageQueue->pop_front();
        --due;
        Deliver(*msg);
        if (budgeted)
            spent += step;
    }
}

}  // namespace Kelm::Framework::GlobalMessagingSystem
