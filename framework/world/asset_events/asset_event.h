#pragma once
// Asset events: data assets that carry one typed event. Every referrer of an asset sees the same
// instance, so objects that cannot refer to each other (a template and a scene, two scenes one
// after the other) meet through it: one side raises, the other listens. An asset event drops
// every listener whenever it is enabled, so no listener survives a reload of the asset.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/log.h"
#include "engine/core/rc.h"
#include "framework/events/custom_action.h"
#include "framework/events/custom_event.h"
#include "framework/events/multiple_event.h"
#include "framework/foundation/resources/storable_resource.h"

namespace Kelm::Framework::AssetEvents {

// Add a listener, remove one, raise; for events of zero to six arguments.
template <class... T>
class IAssetEvent {
    static_assert(sizeof...(T) <= 6, "asset events take at most six arguments");

  public:
    using Listener = engine::Delegate<void(T...)>;

    virtual ~IAssetEvent() = default;
    virtual void AddEvent(const Listener& listener) = 0;
    virtual void RemoveEvent(const Listener& listener) = 0;
    virtual void Invoke(engine::detail::Param<T>... args) = 0;
};

class BaseAssetEvent : public PrimaryResourceSystem::BaseResource {
  public:
    // [0] the carried event, without a name.
    void AddEvents(GenericEventSystem::EventList list) override;
    // [0] the action that raises the event.
    void AddActions(GenericEventSystem::ActionList list) override;
    // Runs each time the asset is enabled: every listener goes.
    void Initialize() override;

    // The carried event, the same object every time.
    virtual GenericEventSystem::BaseEvent* InternalEvent() = 0;
    // A new action that raises the event through the overridable Invoke; actions made on
    // different reads are equal.
    virtual engine::Rc<GenericEventSystem::BaseAction> InvokeAction() = 0;

    // Authored: write a log line each time the event is raised.
    bool m_LogOnInvoke = true;

  protected:
    BaseAssetEvent() = default;

    // "[Asset Event] Invoke => <name>" at info level, when m_LogOnInvoke is set.
    void LogInvoke() const;
};

// AssetEvent<T1..TK> carries a CustomEvent<T1..TK> (K = 1 to 6).
template <class... T>
class AssetEvent : public BaseAssetEvent, public IAssetEvent<T...> {
    static_assert(sizeof...(T) >= 1 && sizeof...(T) <= 6);

  public:
    using typename IAssetEvent<T...>::Listener;

    AssetEvent() = default;

    GenericEventSystem::BaseEvent* InternalEvent() override { return &m_Event; }
    engine::Rc<GenericEventSystem::BaseAction> InvokeAction() override {
        return engine::MakeRc<GenericEventSystem::CustomAction<T...>>(
            engine::Bind<&AssetEvent::Invoke>(this));
    }
    // Appended without a duplicate check: a listener added twice is called twice.
    void AddEvent(const Listener& listener) override { m_Event.AddListener(listener); }
    // The newest equal listener goes.
    void RemoveEvent(const Listener& listener) override { m_Event.RemoveListener(listener); }
    // The log line, then the listeners, newest first.
    void Invoke(engine::detail::Param<T>... args) override {
        LogInvoke();
        m_Event.Invoke(args...);
    }

  private:
    GenericEventSystem::CustomEvent<T...> m_Event;
};

// Menu "KELM/Framework/AssetEvents/AssetEvent", file name "AssetEvent". The event without
// arguments is visible to subclasses.
template <>
class AssetEvent<> : public BaseAssetEvent, public IAssetEvent<> {
  public:
    AssetEvent() = default;

    GenericEventSystem::BaseEvent* InternalEvent() override { return &m_Event; }
    engine::Rc<GenericEventSystem::BaseAction> InvokeAction() override;
    // Out of line: inlined into callers, g++ 12 misreads the action's release as a bad free.
    void AddEvent(const Listener& listener) override;
    void RemoveEvent(const Listener& listener) override;
    void Invoke() override;

  protected:
    GenericEventSystem::CustomEvent<> m_Event;
};

// Menu "KELM/Framework/AssetEvents/Float AssetEvent", file name "Float AssetEvent".
class FloatAssetEvent : public AssetEvent<float> {};

// Menu "KELM/Framework/AssetEvents/OneTimeListEvent", file name "OneTimeListEvent". Besides its
// listeners, it runs queued one-time actions once, after the next raise.
class OneTimeListEvent : public AssetEvent<> {
  public:
    // Work that runs once, after the next raise.
    class OneTimeAction : public engine::RcObject {
      public:
        virtual ~OneTimeAction() = default;
        virtual void DoAction() = 0;

      protected:
        OneTimeAction() = default;
    };

    OneTimeListEvent() = default;

    // Drops the listeners and the queued actions (unrun) and clears the keep-loaded flag.
    void Initialize() override;
    // The log line, the listeners, then the queued actions, last queued first, each once. An
    // action queued by a running action waits for the next raise. The keep-loaded flag is
    // cleared after a pass over a list that exists (also an empty one). A failing action ends
    // the pass: it is already removed, the older ones stay queued and the flag stays.
    void Invoke() override;

    // Queues the action; with makeEventPersistent the asset stays loaded until the next raise
    // plays it (false never clears the flag). An absent action is ignored.
    void AddOneTimeAction(engine::Rc<OneTimeAction> action, bool makeEventPersistent);

  private:
    // Absent until the first one-time action is added.
    std::optional<std::vector<engine::Rc<OneTimeAction>>> m_OneTimeActions;
};

}  // namespace Kelm::Framework::AssetEvents
