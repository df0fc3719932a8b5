#pragma once
// Activation: anything that can be switched on and off, and a component that switches many of
// them at once.
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "engine/core/transient.h"
#include "framework/events/destroy_notice.h"
#include "framework/events/multiple_event.h"

namespace Kelm::Framework::Activation {

class IActivatable {
  public:
    virtual ~IActivatable() = default;
    virtual bool IsActivated() const = 0;
    virtual void Activate(bool isActivated) = 0;
};

class MultipleActivator : public engine::Behaviour,
                          public IActivatable,
                          public GenericEventSystem::IMultipleEventHandler {
  public:
    // True when every live entry is activated (none: true); stops asking at the first that is
    // not. An entry that is not an IActivatable throws InvalidCastException when reached.
    bool IsActivated() const override;
    // Switches every live entry, in order.
    void Activate(bool isActivated) override;
    void Activate() { Activate(true); }
    void Deactivate() { Activate(false); }

    // [0] Activate(bool), [1] Activate, [2] Deactivate.
    void AddActions(GenericEventSystem::ActionList list) override;
    void AddOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Add(handler); }
    void RemoveOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Remove(handler); }

    // Authored: engine objects that implement IActivatable.
    std::vector<engine::Ref<engine::Object>> m_Activatables;

  protected:
    void OnDestroy() override;

  private:
    // Run-time state: a copy starts without handlers.
    GenericEventSystem::DestroyNotice m_OnDestroy;
};

}  // namespace Kelm::Framework::Activation
