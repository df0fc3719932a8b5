#pragma once
// Value resources: storable resources that hold one to six values and raise OnChangeValue on
// every set, also when the value does not change.
#include "engine/core/delegate.h"
#include "engine/core/rc.h"
#include "framework/events/custom_action.h"
#include "framework/events/custom_event.h"
#include "framework/foundation/resources/storable_resource.h"
#include "framework/foundation/values/value_interfaces.h"

namespace Kelm::Framework::PrimaryResourceSystem {

class BaseValueResource : public StorableResource {
  public:
    // [0] OnChangeValue, without a name.
    void AddEvents(GenericEventSystem::EventList list) override;
    // [0] Save, [1] Load, [2] SetValue.
    void AddActions(GenericEventSystem::ActionList list) override;

  protected:
    BaseValueResource() = default;
    virtual GenericEventSystem::BaseEvent* ChangeValueEvent() = 0;
    // A new action over this resource's SetValue.
    virtual engine::Rc<GenericEventSystem::BaseAction> SetValueAction() = 0;
};

template <class... T>
class ValueResource : public BaseValueResource, public Values::IValue<T...> {
  public:
    // Sets the value and raises OnChangeValue with it. Only the one-value set saves (with
    // auto-save): resources of several values change the store only through Save.
    void SetValue(engine::detail::Param<T>... values) final {
        SetValueInternal(values...);
        OnChangeValue.Invoke(values...);
        if constexpr (sizeof...(T) == 1) {
            if (m_InitializeOptions.m_AutoSave)
                Save();
        }
    }

    GenericEventSystem::CustomEvent<T...> OnChangeValue;

  protected:
    ValueResource() = default;

    GenericEventSystem::BaseEvent* ChangeValueEvent() override { return &OnChangeValue; }
    engine::Rc<GenericEventSystem::BaseAction> SetValueAction() override {
        return engine::MakeRc<GenericEventSystem::CustomAction<T...>>(
            engine::Bind<&ValueResource::SetValue>(this));
    }
    virtual void SetValueInternal(engine::detail::Param<T>... values) = 0;
};

}  // namespace Kelm::Framework::PrimaryResourceSystem
