#pragma once
// Small components that change a resource from authored wiring: add, subtract or set a unit or
// a given amount.
#include <limits>

#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "framework/events/eventable_behaviour.h"
#include "framework/events/multiple_event.h"
#include "framework/foundation/resources/int_resource.h"

namespace Kelm::Framework::PrimaryResourceSystem {

template <class T>
class BaseResourceManagement : public GenericEventSystem::EventableBehaviour {
  public:
    void AddEvents(GenericEventSystem::EventList list) override {
        GenericEventSystem::EventableBehaviour::AddEvents(list);
    }
    // [0] Increase, [1] Increase(T), [2] Decrease, [3] Decrease(T), [4] Set, [5] Set(T).
    void AddActions(GenericEventSystem::ActionList list) override {
        GenericEventSystem::EventableBehaviour::AddActions(list);
        using Self = BaseResourceManagement;
        list.Add(engine::Bind<static_cast<void (Self::*)()>(&Self::Increase)>(this));
        list.Add(engine::Bind<static_cast<void (Self::*)(T)>(&Self::Increase)>(this));
        list.Add(engine::Bind<static_cast<void (Self::*)()>(&Self::Decrease)>(this));
        list.Add(engine::Bind<static_cast<void (Self::*)(T)>(&Self::Decrease)>(this));
        list.Add(engine::Bind<static_cast<void (Self::*)()>(&Self::Set)>(this));
        list.Add(engine::Bind<static_cast<void (Self::*)(T)>(&Self::Set)>(this));
    }

    virtual void Increase() = 0;
    virtual void Increase(T amount) = 0;
    virtual void Decrease() = 0;
    virtual void Decrease(T amount) = 0;
    virtual void Set() = 0;
    virtual void Set(T value) = 0;

    // Authored.
    T Unit{};

  protected:
    BaseResourceManagement() = default;
};

// Every change goes through the target's one-value SetValue; without a target each operation
// throws NullReferenceException.
class IntResourceManagement : public BaseResourceManagement<int> {
  public:
    IntResource* TargetResource() const { return m_TargetResource.Get(); }

    void Increase() override;
    void Increase(int amount) override;
    void Decrease() override;
    void Decrease(int amount) override;
    void Set() override;
    void Set(int value) override;

    // Authored.
    engine::Ref<IntResource> m_TargetResource;
};

}  // namespace Kelm::Framework::PrimaryResourceSystem
