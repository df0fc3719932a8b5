/*
 * Makes an asset usable as an event: it publishes the event itself and an action that raises it,
 * and Initialize drops the listeners. The one-time variant adds a queue of actions that are
 * removed as they run, and can mark the asset as never unloaded until a raise has worked through
 * them.
 */
#include "framework/world/asset_events/asset_event.h"

#include <algorithm>

#include "framework/foundation/resources/never_unload_flag.h"

namespace Kelm::Framework::AssetEvents {

void BaseAssetEvent::AddEvents(GenericEventSystem::EventList list) {
    BaseResource::AddEvents(list);
    list.Add(InternalEvent());
}

void BaseAssetEvent::AddActions(GenericEventSystem::ActionList list) {
    BaseResource::AddActions(list);
    list.Add(InvokeAction());
}

void BaseAssetEvent::Initialize() {
    InternalEvent()->RemoveAllListeners();
}

void BaseAssetEvent::LogInvoke() const {
    if (m_LogOnInvoke)
        engine::Log::Info("[Asset Event] Invoke => " + Name(), this);
}

engine::Rc<GenericEventSystem::BaseAction> AssetEvent<>::InvokeAction() {
    return engine::MakeRc<GenericEventSystem::CustomAction<>>(
        engine::Bind<&AssetEvent<>::Invoke>(this));
}

void AssetEvent<>::AddEvent(const Listener& listener) {
    m_Event.AddListener(listener);
}

void AssetEvent<>::RemoveEvent(const Listener& listener) {
    m_Event.RemoveListener(listener);
}

void AssetEvent<>::Invoke() {
    LogInvoke();
    m_Event.Invoke();
}

void OneTimeListEvent::Initialize() {
    AssetEvent<>::Initialize();
    m_OneTimeActions.reset();
    PrimaryResourceSystem::NeverUnloadUtility::SetNeverUnload(*this, false);
}

// Ordinary listeners run first, then the queued actions from newest to oldest: A, B, C run as C,
// B, A.
void OneTimeListEvent::Invoke() {
    AssetEvent<>::Invoke();
    if (!m_OneTimeActions)
        return;
    // The list is read again at each step: a running action may queue more (they wait for the
    // next raise) or raise this event again, which empties the list under this pass.
    for (size_t i = m_OneTimeActions->size(); i-- > 0;) {
        // An action may call Initialize, which discards the whole list.
        if (!m_OneTimeActions)
            return;
        std::vector<engine::Rc<OneTimeAction>>& actions = *m_OneTimeActions;
        if (actions.empty())
            break;
        // If a nested raise emptied the list and one action was queued since, an index of 3
        // becomes 0.
        i = std::min(i, actions.size() - 1);
        engine::Rc<OneTimeAction> action = actions[i];
        // Erased before it runs, so a nested raise cannot run it twice; the local reference keeps
        // it alive meanwhile.
        actions.erase(actions.begin() + static_cast<std::ptrdiff_t>(i));
        action->DoAction();
    }
    PrimaryResourceSystem::NeverUnloadUtility::SetNeverUnload(*this, false);
}

void OneTimeListEvent::AddOneTimeAction(engine::Rc<OneTimeAction> action,
                                        bool makeEventPersistent) {
    if (!action)
        return;
    if (!m_OneTimeActions)
        m_OneTimeActions.emplace();
    m_OneTimeActions->push_back(std::move(action));
    if (makeEventPersistent)
        PrimaryResourceSystem::NeverUnloadUtility::SetNeverUnload(*this, true);
}

}  // namespace Kelm::Framework::AssetEvents
